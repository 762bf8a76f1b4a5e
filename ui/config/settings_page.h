#pragma once

#include "ui/config/regras_dos_ajustes.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class Store;

// One row of the inline sections: a section marker ("secao") or a row the
// hub shows ("conta", "idioma", "provedor", "acao", "chave", "segmentos",
// "tema", "escala", "atualizacao", "info", "link").
struct LinhaDeAjuste {
  QString tipo;
  QString chave;   // stable key, the row's objectName
  QString titulo;  // already translated
  QString subtitulo;
  QString icone;
  QString destino;      // the page a tap opens ("perfil", "provedor-<id>")
  QString preferencia;  // the stored key a switch or a segment writes
  QVariant valor;
  QVariantList opcoes;  // {rotulo, valor}
  QString selo;
  QString endereco;  // a web page outside
  bool operator==(const LinhaDeAjuste &) const = default;
};

// The rows of the one section on screen; rows that stay are signalled
// one by one, a different section resets the list.
class ConteudoDosAjustes : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  enum Papel { Tipo = Qt::UserRole + 1, Chave, Titulo, Subtitulo, Icone, Destino, Preferencia, Valor, Opcoes, Selo, Endereco };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  void definir(const QString &secao, const QList<LinhaDeAjuste> &linhas);
  const QList<LinhaDeAjuste> &linhas() const { return _linhas; }

private:
  QString _secao;
  QList<LinhaDeAjuste> _linhas;
};

// The state of the settings hub (`_SettingsPageState`): search, group
// filter, current destination, the open section of the narrow layout and
// the content area's page generations. Nothing of it is stored.
class SettingsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString destinoInicial READ destinoInicial WRITE setDestinoInicial NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(QString grupo READ grupo WRITE setGrupo NOTIFY mudou)
  Q_PROPERTY(bool largo READ largo WRITE setLargo NOTIFY mudou)
  Q_PROPERTY(QString destinoAtualId READ destinoAtualId NOTIFY mudou)
  Q_PROPERTY(QString secaoAberta READ secaoAberta NOTIFY mudou)
  Q_PROPERTY(QString tituloAberto READ tituloAberto NOTIFY mudou)
  Q_PROPERTY(QString adminAtual READ adminAtual NOTIFY mudou)
  Q_PROPERTY(bool adminAberto READ adminAberto WRITE setAdminAberto NOTIFY mudou)
  Q_PROPERTY(int geracao READ geracao NOTIFY mudou)
  Q_PROPERTY(ConteudoDosAjustes *menu READ menu CONSTANT)
  Q_PROPERTY(QString inicial READ inicial NOTIFY mudou)
  Q_PROPERTY(QVariantList atalhos READ atalhos NOTIFY mudou)
  Q_PROPERTY(QStringList chips READ chips NOTIFY mudou)
  Q_PROPERTY(bool nadaEncontrado READ nadaEncontrado NOTIFY mudou)
  Q_PROPERTY(bool blocoAberto READ blocoAberto NOTIFY mudou)
  Q_PROPERTY(bool cabecalhoTocavel READ cabecalhoTocavel NOTIFY mudou)
  Q_PROPERTY(QString secaoMostrada READ secaoMostrada NOTIFY mudou)
  Q_PROPERTY(QString tituloDaBarra READ tituloDaBarra NOTIFY mudou)
  Q_PROPERTY(bool temSecaoMostrada READ temSecaoMostrada NOTIFY mudou)
  Q_PROPERTY(bool versaoNova READ versaoNova NOTIFY mudou)
  Q_PROPERTY(ConteudoDosAjustes *conteudo READ conteudo CONSTANT)

public:
  explicit SettingsPageState(QObject *parent = nullptr);
  ~SettingsPageState() override;

  QString destinoInicial() const { return _destinoInicial; }
  void setDestinoInicial(const QString &id);
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString grupo() const { return _grupo; }
  void setGrupo(const QString &g);
  bool largo() const { return _largo; }
  void setLargo(bool l);
  QString destinoAtualId() const { return _destinoAtualId; }
  QString secaoAberta() const { return _secaoAberta; }
  QString tituloAberto() const { return _tituloAberto; }
  QString adminAtual() const { return _adminAtual; }
  bool adminAberto() const { return _adminAberto; }
  void setAdminAberto(bool a);
  int geracao() const { return _pilha.geracao(); }
  ConteudoDosAjustes *menu() { return &_menu; }
  QString inicial() const;
  QVariantList atalhos() const;
  QStringList chips() const;
  bool nadaEncontrado() const;
  bool blocoAberto() const;
  bool cabecalhoTocavel() const;
  QString secaoMostrada() const;
  QString tituloDaBarra() const;
  bool temSecaoMostrada() const;
  bool versaoNova() const;
  ConteudoDosAjustes *conteudo() { return &_conteudo; }

  static Q_INVOKABLE bool larguraLarga(bool hospedado, double larguraDisponivel, double larguraDaJanela) {
    return ajustes::largo(hospedado, larguraDisponivel > 0 ? std::optional<double>(larguraDisponivel) : std::nullopt,
                          larguraDaJanela);
  }

  // Opens a destination: a section is shown at once (answers {acao:
  // "secao"}); a page answers {acao: "pagina", pagina, titulo, destinoId}
  // for the view to push; a destination not present answers {acao: ""}.
  Q_INVOKABLE QVariantMap abrirDestino(const QString &id);
  // The start: the first destination, once the first frame is up.
  Q_INVOKABLE QVariantMap abrirInicial();
  // A row's page ("perfil", "tecnologia", "provedor-<id>"): {pagina, titulo}.
  Q_INVOKABLE QVariantMap paginaDaLinha(const QString &destino) const;
  // An administration shortcut, by its index in `atalhos`.
  Q_INVOKABLE QVariantMap abrirAtalho(int indice);
  // The view pushed a page: its generation. With a destination the wide
  // layout marks it current.
  Q_INVOKABLE int paginaAberta(const QString &destinoId);
  // The page of that generation was closed.
  Q_INVOKABLE void paginaFechada(int geracao, const QString &destinoId);
  Q_INVOKABLE void voltarAoTopo();
  // Narrow layout: back from a section to the menu.
  Q_INVOKABLE void fecharSecao();
  Q_INVOKABLE void limparBusca() { setBusca(QString()); }
  // The first destination the search shows; empty without a search or a match.
  Q_INVOKABLE QString primeiroDestinoDaBusca() const;

  // The rows' actions: each waits for its write, then notifies the
  // application state where the row says so, then reads the rows again.
  Q_INVOKABLE void alternar(const QString &preferencia, bool valor);
  Q_INVOKABLE void escolher(const QString &preferencia, const QString &valor);
  Q_INVOKABLE void escolherTema(const QString &modo);
  Q_INVOKABLE void escolherEscala(double escala);
  Q_INVOKABLE void escolherIdioma(const QString &codigo);
  Q_INVOKABLE bool abrirEndereco(const QString &endereco);
  // A row that runs something instead of opening a page ("sincronizar-agora").
  Q_INVOKABLE void executar(const QString &comando);
  // The update row: in phase "pronto" with a newer version it installs,
  // otherwise it runs a forced check.
  Q_INVOKABLE void procurarAtualizacao();
  // The update status row from the updater's reading.
  static LinhaDeAjuste linhaDaAtualizacao(const GanchosDosAjustes::Atualizacao &a, const QString &versao, qint64 agoraMs,
                                          const std::function<QString(const QString &)> &tr);
  // "Apagar do servidor": the SSH keys already in the account vault go.
  Q_INVOKABLE void apagarChaves();
  Q_INVOKABLE void reconstruir();

  // The whole inline content, markers included (`_conteudo`).
  QList<LinhaDeAjuste> conteudoCompleto() const;
  QList<ajustes::Destino> destinosAgora() const;
  // The search's index of `destinosAgora()`, kept while the language and
  // the rows that come and go stay the same.
  const ajustes::IndiceDaBusca &indiceDaBusca() const;
  QList<ajustes::Destino> destinosDaBusca() const;

Q_SIGNALS:
  void mudou();
  // The hub should show a transient bar.
  void aviso(const QString &texto);
  // The SSH key switch was turned off: ask whether the uploaded keys go.
  void perguntarChaves();

private:
  QCoro::Task<void> _gravar(QString preferencia, QVariant valor, bool notifica);
  QCoro::Task<void> _sincronizarAgora();
  // What the last "Sincronizar agora" of this screen brought.
  QString _resultadoDaSync;
  QCoro::Task<void> _tema(QString modo);
  QCoro::Task<void> _apagarChaves();
  QList<std::pair<int, AtalhoDosAjustes>> _atalhosVisiveis() const;
  QList<LinhaDeAjuste> _linhasDoMenu() const;
  void _aoMudar();

  QString _destinoInicial = QStringLiteral("conta");
  QString _busca;
  mutable QString _chaveDoIndice;
  mutable ajustes::IndiceDaBusca _indice;
  QString _grupo = ajustes::todos();
  bool _largo = true;
  QString _destinoAtualId = QStringLiteral("conta");
  QString _secaoAberta, _tituloAberto, _adminAtual;
  bool _adminAberto = false;
  ajustes::PilhaDoConteudo _pilha;
  ConteudoDosAjustes _conteudo;
  ConteudoDosAjustes _menu;
  QList<LinhaDeAjuste> _linhas;  // the last build
  bool _iniciou = false;
};
