#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;


// The root view's model: what the QML views read of start-up and the root
// view, and how they answer its dialogs. The application installs its own;
// QML reaches it as the singleton ControleDaTela.
class ControleDaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString fase READ fase NOTIFY faseMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY faseMudou)
  Q_PROPERTY(QString pilha READ pilha NOTIFY faseMudou)
  Q_PROPERTY(bool flutuante READ flutuante NOTIFY flutuanteMudou)
  Q_PROPERTY(bool entrou READ entrou NOTIFY aparenciaMudou)
  Q_PROPERTY(QString modoTema READ modoTema NOTIFY aparenciaMudou)
  Q_PROPERTY(bool escuro READ escuro NOTIFY aparenciaMudou)
  Q_PROPERTY(double escalaDaFonte READ escalaDaFonte NOTIFY aparenciaMudou)
  Q_PROPERTY(double escalaDoTexto READ escalaDoTexto NOTIFY aparenciaMudou)
  Q_PROPERTY(QString versao READ versao NOTIFY versaoMudou)
  Q_PROPERTY(QString paginaNoLayout READ paginaNoLayout NOTIFY paginaNoLayoutMudou)
public:
  // No default constructor: Qt 6.4 would prefer it to create() and give QML
  // an instance of its own.
  explicit ControleDaTela(bool flutuante, QObject *parent = nullptr);
  ~ControleDaTela() override;

  // The instance engines get: the one installed, else a process-wide one.
  static ControleDaTela &atual();
  static void instalar(ControleDaTela *controle);
  static ControleDaTela *create(QQmlEngine *, QJSEngine *);

  QString fase() const { return _fase; }
  QString erro() const { return _erro; }
  QString pilha() const { return _pilha; }
  bool flutuante() const { return _flutuante; }
  bool entrou() const { return _entrou; }
  QString modoTema() const { return _modoTema; }
  // "sistema" follows the desktop's colour scheme as it changes.
  bool escuro() const;
  double escalaDaFonte() const { return _escala; }
  // The device's text scale (1 on the desktop) held between the font scale
  // and 1.3 times it.
  double escalaDoTexto() const;
  QString versao() const { return _versao; }
  QString paginaNoLayout() const { return _pagina; }

  void definirFlutuante(bool sim);
  void definirFase(const QString &fase, const QString &erro = {}, const QString &pilha = {});
  // The root rebuilds only when one of the three values changes.
  void definirAparencia(const QString &modo, double escala, bool entrou);
  void definirVersao(const QString &v) {
    _versao = v;
    Q_EMIT versaoMudou();
  }
  Q_INVOKABLE void abrirPagina(const QString &chave) {
    _pagina = chave;
    Q_EMIT paginaNoLayoutMudou();
  }

  // Open the dialog and wait for its answer; the first one counts, a double
  // click answers twice. Empty (no) if the view's model is gone first.
  QCoro::Task<std::optional<bool>> perguntarSaida(int quantidade, QString texto);
  QCoro::Task<bool> perguntarPareamento(QString texto);
  // Whether an SSH key may go to the account's vault: true for "Guardar".
  QCoro::Task<bool> perguntarChaveNaNuvem();

  // The folder picker: the root view shows the platform's folder dialog
  // and answers with the folder, or nothing when it was dismissed. It opens
  // at the given folder (the home folder when none or gone) with the given
  // confirm button ("Escolher pasta" when none).
  QCoro::Task<std::optional<QString>> escolherPasta(QString titulo, QString inicial = {}, QString confirmar = {});
  Q_INVOKABLE void responderPasta(const QUrl &pasta);
  // The files picker: the chosen paths, or none when it was dismissed.
  // Several at once of every type, unless `tipos` names its type groups
  // ("Imagem (*.png *.jpg)"), and `umSo` asks for a single file.
  QCoro::Task<QStringList> escolherArquivos(QString titulo, QStringList tipos = {}, bool umSo = false);
  Q_INVOKABLE void responderArquivos(const QList<QUrl> &arquivos);
  // The open request's type groups (empty: every file) and whether it takes one file.
  Q_INVOKABLE QStringList tiposDosArquivos() const { return _tiposDosArquivos; }
  Q_INVOKABLE bool umArquivoSo() const { return _umArquivoSo; }
  // The save picker: the chosen path, or none when dismissed. It suggests
  // the file name in the downloads folder and offers one file type (its
  // label and extension).
  QCoro::Task<std::optional<QString>> escolherOndeSalvar(QString titulo, QString sugestao, QString tipo,
                                                         QString extensao);
  Q_INVOKABLE void responderOndeSalvar(const QUrl &arquivo);
  Q_INVOKABLE QUrl arquivoSugerido() const;
  Q_INVOKABLE QStringList tiposDeSalvar() const;
  // Where the picker opens, and its confirm button (the source text).
  Q_INVOKABLE QUrl pastaInicial() const;
  Q_INVOKABLE QString rotuloDeEscolha() const;

  // The frameless window's edges and corners hand the resize to the system.
  Q_INVOKABLE bool redimensionarPelaBorda(QWindow *janela, int bordas);

  Q_INVOKABLE void responderAlertaSaida(bool sair) { Q_EMIT alertaSaidaRespondido(sair); }
  Q_INVOKABLE void responderPareamento(bool sim) { Q_EMIT pareamentoRespondido(sim); }
  Q_INVOKABLE void responderChaveNaNuvem(bool guardar) { Q_EMIT chaveNaNuvemRespondida(guardar); }
  Q_INVOKABLE void acaoDaMoldura(const QString &acao) { Q_EMIT acaoPedida(acao); }
  Q_INVOKABLE void fecharPagina() { abrirPagina({}); }
  // The what's-new pop-up has items: the root builds its layer.
  void mostrarNovidades() { Q_EMIT pedirNovidades(); }
  // The person's choice of theme ("claro", "escuro" or "sistema") from the
  // window's menu: shown at once, kept by the application.
  Q_INVOKABLE void escolherTema(const QString &modo);

Q_SIGNALS:
  void faseMudou();
  void flutuanteMudou();
  void aparenciaMudou();
  void versaoMudou();
  void paginaNoLayoutMudou();
  void pedirAlertaSaida(int quantidade, const QString &texto);
  void alertaSaidaRespondido(bool sair);
  void pedirPareamento(const QString &texto);
  void pareamentoRespondido(bool sim);
  void pedirChaveNaNuvem();
  void chaveNaNuvemRespondida(bool guardar);
  void mostrarBarra(const QString &texto);
  void pedirPasta(const QString &titulo);
  void pastaRespondida(const QString &caminho);
  void pedirArquivos(const QString &titulo);
  void arquivosRespondidos(const QStringList &caminhos);
  void pedirOndeSalvar(const QString &titulo);
  void ondeSalvarRespondido(const QString &caminho);
  void redimensionamentoPedido(int bordas);
  void acaoPedida(const QString &acao);
  void temaEscolhido(const QString &modo);
  void pedirNovidades();

private:
  bool _flutuante;
  QString _fase = QStringLiteral("arranque");
  QString _erro, _pilha;
  bool _entrou = false;
  QString _modoTema = QStringLiteral("sistema");
  double _escala = 1.0;
  QString _versao;
  QString _pagina;
  QString _pastaPedida, _rotuloPedido;
  QString _sugestao, _tipo, _extensao;
  QStringList _tiposDosArquivos;
  bool _umArquivoSo = false;
};
