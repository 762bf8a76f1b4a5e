#pragma once

#include "core/conversa/temporizador.h"
#include "data/registros/message.h"

#include <QAbstractListModel>
#include <QObject>
#include <QSet>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

// The text pieces and work cards of an answer, in reading order. Rows keep
// their place (and their items' state) while later pieces arrive.
class ModeloDePecas : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pela mensagem")
public:
  using QAbstractListModel::QAbstractListModel;
  void atualizar(const QList<QVariantMap> &novas);
  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<QVariantMap> &linhas() const { return _linhas; }

private:
  QList<QVariantMap> _linhas;
};

// What the owner of a message view gives besides the message (the chat page
// and the side panel fill it from AppState and the preferences).
struct CamposDaMensagem {
  bool aoVivo = false;
  bool continuaAnterior = false;
  bool fechaSequencia = true;
  std::optional<QString> textoDaSequencia;
  QList<std::pair<qint64, QString>> ferramentasEmCurso;
  std::optional<QString> escrevendoAgora;  // the file being written, for the live answer
  qint64 linhasEscritas = 0;              // of that file, received so far
  QString densidade;
  QString estiloDosLinks;
  bool mostrarFontes = true;
  QString tamanhoDasFontes;
  bool podeParar = false;
  // Edit, regenerate and delete are offered (not in a side panel, which
  // has no way to carry them out).
  bool editavel = true;
  // The undo of the answer's turn is offered in its menu.
  bool podeDesfazer = false;
};

// The view model of one message in every role and status. QML draws what
// it says; actions for the owner leave through `acao`.
class ModeloDaMensagem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString layout READ layout NOTIFY mudou)
  Q_PROPERTY(QString id READ id NOTIFY mudou)
  Q_PROPERTY(QString conversaId READ conversaId NOTIFY mudou)
  Q_PROPERTY(QString papel READ papel NOTIFY mudou)
  Q_PROPERTY(QString status READ status NOTIFY mudou)
  Q_PROPERTY(QString textoPublico READ textoPublico NOTIFY mudou)
  Q_PROPERTY(bool transmitindo READ transmitindo NOTIFY mudou)
  Q_PROPERTY(bool continuaAnterior READ continuaAnterior NOTIFY mudou)
  Q_PROPERTY(bool fechaSequencia READ fechaSequencia NOTIFY mudou)
  Q_PROPERTY(bool naFila READ naFila NOTIFY mudou)
  Q_PROPERTY(bool editavel READ editavel NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoModelo READ rotuloDoModelo NOTIFY mudou)
  Q_PROPERTY(QString marca READ marca NOTIFY mudou)
  Q_PROPERTY(QString hora READ hora NOTIFY mudou)
  Q_PROPERTY(QString linhaDeInformacao READ linhaDeInformacao NOTIFY mudou)
  Q_PROPERTY(bool mostrarRaciocinio READ mostrarRaciocinio NOTIFY mudou)
  Q_PROPERTY(QString raciocinio READ raciocinio NOTIFY mudou)
  Q_PROPERTY(bool falhou READ falhou NOTIFY mudou)
  Q_PROPERTY(QString textoDaFalha READ textoDaFalha NOTIFY mudou)
  Q_PROPERTY(QString diagnostico READ diagnostico NOTIFY mudou)
  // A quota refusal of the account, and when its quota comes back.
  Q_PROPERTY(bool recusada READ recusada NOTIFY mudou)
  Q_PROPERTY(QString retornoDaRecusa READ retornoDaRecusa NOTIFY mudou)
  Q_PROPERTY(bool faltaDeSaldo READ faltaDeSaldo NOTIFY mudou)
  Q_PROPERTY(bool cancelada READ cancelada NOTIFY mudou)
  Q_PROPERTY(bool interrompidaAoFechar READ interrompidaAoFechar NOTIFY mudou)
  Q_PROPERTY(bool mostrarAvaliacao READ mostrarAvaliacao NOTIFY mudou)
  Q_PROPERTY(QString avaliacao READ avaliacao NOTIFY mudou)
  Q_PROPERTY(bool mostrarAcoes READ mostrarAcoes NOTIFY mudou)
  Q_PROPERTY(bool podeRevisar READ podeRevisar NOTIFY mudou)
  Q_PROPERTY(bool mostrarParar READ mostrarParar NOTIFY mudou)
  Q_PROPERTY(int midiasExcluidas READ midiasExcluidas NOTIFY mudou)
  Q_PROPERTY(QString textoDasMidiasExcluidas READ textoDasMidiasExcluidas NOTIFY mudou)
  Q_PROPERTY(QVariantList arquivosProntos READ arquivosProntos NOTIFY mudou)
  Q_PROPERTY(ModeloDePecas *pecas READ pecas CONSTANT)
  Q_PROPERTY(bool temCorpo READ temCorpo NOTIFY mudou)
  Q_PROPERTY(bool compacta READ compacta NOTIFY mudou)
  Q_PROPERTY(bool linksEmEtiqueta READ linksEmEtiqueta NOTIFY mudou)
  Q_PROPERTY(bool internetIndisponivel READ internetIndisponivel NOTIFY mudou)
  Q_PROPERTY(QString textoDoResumo READ textoDoResumo NOTIFY mudou)
  // The web sources (citacoes::mapaDaFonte) and their strip under the answer.
  Q_PROPERTY(QVariantList fontes READ fontes NOTIFY mudou)
  // The message's pictures: "caminho", "posicao" (among the parts), "mime",
  // "sensivel", "naNuvem".
  Q_PROPERTY(QVariantList imagens READ imagens NOTIFY mudou)
  // The attached documents: "nome", "caminho", "tamanho", "lido", "motivo".
  Q_PROPERTY(QVariantList documentos READ documentos NOTIFY mudou)
  // The job ids of the generated videos, in part order, and the video
  // documents that are not a generated video's copy ("caminho", "sensivel").
  Q_PROPERTY(QStringList videosGerados READ videosGerados NOTIFY mudou)
  Q_PROPERTY(QVariantList videosDeDocumento READ videosDeDocumento NOTIFY mudou)
  Q_PROPERTY(bool mostrarFontes READ mostrarFontes NOTIFY mudou)
  Q_PROPERTY(bool fontesPequenas READ fontesPequenas NOTIFY mudou)
  // The waiting placeholder's inputs.
  Q_PROPERTY(bool semTexto READ semTexto NOTIFY mudou)
  Q_PROPERTY(bool comRaciocinio READ comRaciocinio NOTIFY mudou)
  Q_PROPERTY(bool pesquisando READ pesquisando NOTIFY mudou)
  Q_PROPERTY(int forja READ forja NOTIFY mudou)
  Q_PROPERTY(QString passo READ passo NOTIFY mudou)
public:
  explicit ModeloDaMensagem(QObject *parent = nullptr);

  // The owner's seam: the message and its fields, on every rebuild.
  void definir(const Message &m, const CamposDaMensagem &campos = {});
  // The same from QML or a test: the message's stored JSON row and the
  // fields as a map ("aoVivo", "continuaAnterior", …).
  Q_INVOKABLE void definirDeJson(const QString &mensagemJson, const QVariantMap &campos = {});
  const Message &mensagem() const { return _m; }

  QString layout() const;
  QString id() const { return _m.id; }
  QString conversaId() const { return _m.conversationId; }
  QString papel() const { return _m.role; }
  QString status() const { return _m.status; }
  QString textoPublico() const { return _publico; }
  bool transmitindo() const { return _transmitindo; }
  bool editavel() const { return _c.editavel; }
  bool continuaAnterior() const { return _c.continuaAnterior; }
  bool fechaSequencia() const { return _c.fechaSequencia; }
  bool naFila() const { return _m.naFila(); }
  QString rotuloDoModelo() const;
  QString marca() const;
  QString hora() const;
  QString linhaDeInformacao() const;
  bool mostrarRaciocinio() const;
  QString raciocinio() const { return _m.reasoning; }
  bool falhou() const { return _m.status == u"failed"; }
  QString textoDaFalha() const;
  QString diagnostico() const;
  bool recusada() const;
  QString retornoDaRecusa() const;
  bool faltaDeSaldo() const;
  bool cancelada() const { return _m.status == u"cancelled"; }
  // Left half-way when the program ended (a crash, a kill): start-up marks it.
  bool interrompidaAoFechar() const {
    return _m.status == u"blocked" && _m.error && _m.error->startsWith(u"execucao_interrompida");
  }
  bool mostrarAvaliacao() const { return _m.status == u"completed"; }
  QString avaliacao() const { return _m.avaliacaoResposta(); }
  bool mostrarAcoes() const { return !_transmitindo && _c.fechaSequencia; }
  // The turn's checkpoint holds a file the turn changed.
  bool podeRevisar() const;
  bool mostrarParar() const { return _transmitindo && _c.podeParar; }
  int midiasExcluidas() const;
  QString textoDasMidiasExcluidas() const;
  QVariantList arquivosProntos() const;
  ModeloDePecas *pecas() { return &_pecas; }
  bool temCorpo() const;
  bool compacta() const { return _c.densidade == u"compact"; }
  bool linksEmEtiqueta() const { return _c.estiloDosLinks == u"tag"; }
  bool internetIndisponivel() const { return _m.error.value_or(QString()) == u"internet_indisponivel"; }
  QString textoDoResumo() const { return _m.text(); }
  QVariantList fontes() const { return _fontes; }
  QVariantList imagens() const;
  QVariantList documentos() const;
  QStringList videosGerados() const;
  QVariantList videosDeDocumento() const;
  bool mostrarFontes() const { return _c.mostrarFontes && !_m.sources.isEmpty(); }
  bool fontesPequenas() const { return _c.tamanhoDasFontes == u"small"; }
  // Width of one card of the strip for the width the row has.
  Q_INVOKABLE double larguraDoCartaoDeFonte(double largura) const;
  bool semTexto() const { return _publico.isEmpty(); }
  bool comRaciocinio() const { return !_m.reasoning.trimmed().isEmpty(); }
  bool pesquisando() const { return !_m.sources.isEmpty() && _publico.isEmpty(); }
  int forja() const;
  QString passo() const;

  // Actions.
  Q_INVOKABLE void agir(const QString &nome);
  // The text "Copiar" and the menu copy: the run's text when given.
  Q_INVOKABLE QString textoParaCopiar() const;
  Q_INVOKABLE void copiar();
  Q_INVOKABLE void revisar();
  Q_INVOKABLE QVariantList itensDoMenu() const;
  // "copy" copies, "edit" and "regenerate" go to the owner; "delete" is
  // sent by QML after the confirmation.
  Q_INVOKABLE void escolherNoMenu(const QString &valor);
  // "up" or "down" with a reason; a repeated rating does nothing.
  Q_INVOKABLE void avaliar(const QString &avaliacao, const QString &motivo = {});
  Q_INVOKABLE bool jaAvaliada(const QString &avaliacao) const { return _m.avaliacaoResposta() == avaliacao; }
  Q_INVOKABLE QVariantList motivosDeAvaliacao() const;
  Q_INVOKABLE void abrirCreditos();
  Q_INVOKABLE void baixar(const QString &endereco);
  // Saves an edit of an editable block; answers through `blocoSalvo`.
  Q_INVOKABLE void salvarBloco(const QString &pedido, const QString &antigo, const QString &novo, int ocorrencia);
  Q_INVOKABLE void abrirPrevia(const QString &linguagem, const QString &codigo);

Q_SIGNALS:
  void mudou();
  void acao(const QString &nome);
  void avaliacaoSalva();
  void blocoSalvo(const QString &pedido, bool ok);

private:
  QCoro::Task<void> _avaliar(QString avaliacao, QString motivo);
  QCoro::Task<void> _salvarBloco(QString pedido, QString antigo, QString novo, int ocorrencia);
  QCoro::Task<void> _abrirPrevia(QString linguagem, QString codigo);
  void montarPecas();
  void contarAoLado(const QString &texto);
  static QStringList editaveisDe(const QString &texto);

  Message _m;
  CamposDaMensagem _c;
  QString _publico;
  QVariantList _fontes;
  bool _transmitindo = false;
  ModeloDePecas _pecas;
  // Editable blocks of each stretch already counted, by its text: a streamed
  // delta must not parse the settled stretches again.
  QHash<QString, QStringList> _editaveis;
  QSet<QString> _contando;
};

// The waiting placeholder's clock and words (`_Estado`).
class ModeloDeEspera : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool semTexto MEMBER _semTexto NOTIFY mudou)
  Q_PROPERTY(bool comRaciocinio MEMBER _comRaciocinio NOTIFY mudou)
  Q_PROPERTY(bool pesquisando MEMBER _pesquisando NOTIFY mudou)
  Q_PROPERTY(int forja MEMBER _forja NOTIFY mudou)
  Q_PROPERTY(QString passo MEMBER _passo NOTIFY mudou)
  Q_PROPERTY(QString texto READ texto NOTIFY mudou)
  Q_PROPERTY(QString relogio READ relogio NOTIFY mudou)
  Q_PROPERTY(bool mostrarRelogio READ mostrarRelogio NOTIFY mudou)
  Q_PROPERTY(double fracao READ fracao NOTIFY mudou)
  Q_PROPERTY(int porcento READ porcento NOTIFY mudou)
  Q_PROPERTY(QString quantoFalta READ quantoFalta NOTIFY mudou)
  Q_PROPERTY(QString tituloDaForja READ tituloDaForja NOTIFY mudou)
public:
  explicit ModeloDeEspera(QObject *parent = nullptr);
  QString texto() const;
  QString relogio() const;
  bool mostrarRelogio() const { return segundos() >= 3; }
  double fracao() const;
  int porcento() const;
  QString quantoFalta() const;
  QString tituloDaForja() const;
  // Called by the 1 s timer; tests call it after moving the clock.
  Q_INVOKABLE void atualizar();

Q_SIGNALS:
  void mudou();

private:
  qint64 segundos() const { return _decorridoMs / 1000; }
  bool _semTexto = true, _comRaciocinio = false, _pesquisando = false;
  int _forja = 0;
  QString _passo;
  qint64 _inicio = 0;
  qint64 _decorridoMs = 0;
  std::unique_ptr<Temporizador> _timer;
};

// An editable text block of an answer: viewing, editing, saving, and the
// undo and redo of saved edits (`_BlocoDeTextoEditavel`).
class ModeloDoBlocoEditavel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString textoDoBloco READ textoDoBloco WRITE setTextoDoBloco NOTIFY mudou)
  Q_PROPERTY(ModeloDaMensagem *mensagem READ mensagem WRITE setMensagem NOTIFY mudou)
  Q_PROPERTY(int ocorrencia MEMBER _ocorrencia NOTIFY mudou)
  Q_PROPERTY(QString texto READ texto NOTIFY mudou)
  Q_PROPERTY(bool podeEditar READ podeEditar NOTIFY mudou)
  Q_PROPERTY(bool editando READ editando NOTIFY mudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudou)
  Q_PROPERTY(bool podeDesfazer READ podeDesfazer NOTIFY mudou)
  Q_PROPERTY(bool podeRefazer READ podeRefazer NOTIFY mudou)
public:
  explicit ModeloDoBlocoEditavel(QObject *parent = nullptr);
  QString textoDoBloco() const { return _doBloco; }
  void setTextoDoBloco(const QString &t);
  ModeloDaMensagem *mensagem() const { return _mensagem; }
  void setMensagem(ModeloDaMensagem *m);
  QString texto() const { return _texto; }
  bool podeEditar() const;
  bool editando() const { return _editando; }
  bool salvando() const { return _salvando; }
  bool podeDesfazer() const { return !_desfazer.isEmpty(); }
  bool podeRefazer() const { return !_refazer.isEmpty(); }

  Q_INVOKABLE void comecarEdicao();
  Q_INVOKABLE void cancelarEdicao();
  Q_INVOKABLE void salvar(const QString &novo);
  Q_INVOKABLE void desfazer();
  Q_INVOKABLE void refazer();
  Q_INVOKABLE void copiar(const QString &doCampo);

  // Lines the editing field spans: its text's lines within 3..8.
  Q_INVOKABLE int linhasDoCampo(const QString &t) const;

Q_SIGNALS:
  void mudou();

private:
  enum class Passo { salvar, desfazer, refazer };
  void persistir(const QString &texto, Passo passo);

  QString _doBloco, _texto;
  QPointer<ModeloDaMensagem> _mensagem;
  int _ocorrencia = 0;
  bool _editando = false, _salvando = false;
  QStringList _desfazer, _refazer;
  QString _pedido;
  QString _emCurso;
  Passo _passo = Passo::salvar;
  QMetaObject::Connection _ligacao;
};
