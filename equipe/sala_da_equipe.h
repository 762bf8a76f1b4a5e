#pragma once

#include "core/conversa/temporizador.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/mensagem_da_sala.h"

#include <QAbstractListModel>
#include <QNetworkAccessManager>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class CaixaDaEquipe;

// How far one of the person's own messages got.
enum class EstadoDoTique { enviando, falhou, enviado, entregue, lida };

// From a room's read marks ("leituras"), for a message of `ordem`, against
// the other members: all of them saw it, all received (or saw) it, or not.
EstadoDoTique tiqueDaMensagem(const Json &leituras, qint64 ordem, const QStringList &outros);
// "HH:mm" in local time; empty for 0 or less.
QString horaCurta(qint64 segundos);
// "visto por último hoje às HH:mm", "… ontem às …", "… em dd/MM às …".
QString textoDoVistoPorUltimo(qint64 segundos, const QDateTime &agora = QDateTime::currentDateTime());

class SalaPageState;

// One room reply, read into its parts (off the UI thread for a big one).
struct RespostaDaSala {
  bool completo = false;
  QList<MensagemDaSala> mensagens;
  Json leituras = Json::object();
  QHash<QString, qint64> vistas;
  QList<Json> fila, presenca;
  Json sala = Json::object();
  std::optional<qint64> seq;
  // The older messages of a whole room, left unread: where each lies in
  // the reply's bytes. `mensagens` holds the newest, read first.
  struct PorLer {
    QByteArray corpo;
    QList<std::pair<qsizetype, qsizetype>> trechos;
    // In reply order; a message that is not an object, or not JSON, is left out.
    QList<MensagemDaSala> ler() const;
  };
  std::optional<PorLer> porLer;

  static RespostaDaSala de(const Json &r);
  // Nothing when the bytes are not a JSON object. A whole room ("completo")
  // of more than `pagina` messages reads only the newest `pagina` of them.
  static std::optional<RespostaDaSala> deBytes(const QByteArray &bytes, int pagina = std::numeric_limits<int>::max());
};

// The messages a room shows, in order: the confirmed ones by "ordem" (a
// prompt waiting in the queue left out), then the pending copies in send
// order. Kept in step row by row: a reply signals only what it changed.
class ListaDaSala : public QAbstractListModel {
  Q_OBJECT
public:
  enum Papel {
    IdRole = Qt::UserRole + 1,
    TextoRole,
    TipoRole,
    AutorIdRole,
    AutorNomeRole,
    AutorFotoRole,
    HoraRole,
    MinhaRole,
    TiqueRole,  // the EstadoDoTique of an own message, -1 for others'
    EstadoRole,
    LocalRole,
    ApagadaRole,
    AnexosRole,
    ReacoesRole,
    RespondeARole,
    PrimeiraDoBlocoRole,
    VistoPorRole,  // under the latest own message of a group-like room
    OrdemRole,
  };
  explicit ListaDaSala(SalaPageState &sala);
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The message at a row; null past the end.
  const MensagemDaSala *mensagem(int linha) const;

private:
  friend class SalaPageState;
  struct Linha {
    QString chave;  // the id of a confirmed message, the cid of a pending one
    qint64 ordem = 0;
    bool pendente = false;
    bool operator==(const Linha &o) const { return chave == o.chave && pendente == o.pendente; }
  };
  // Where a confirmed message of `ordem` goes: after those of equal order.
  int _posicao(qint64 ordem) const;
  int _linhaDe(const QString &id, qint64 ordem) const;
  void _inserir(int linha, Linha l);
  void _remover(int linha);
  void _mudouLinha(int linha, const QList<int> &papeis = {});
  void _refazer(QList<Linha> linhas);
  // Puts sorted confirmed rows among those there, before any of equal order.
  void _intercalar(QList<Linha> novas);
  int _posicaoAntes(qint64 ordem, int de) const;
  SalaPageState &_sala;
  QList<Linha> _linhas;
  int _confirmadas = 0;  // rows of confirmed messages, the first ones
};

// Where the room screen reaches what it does not own; a test gives its own.
struct ServicosDaSala {
  Temporizacao temporizacao = temporizacaoDoQt();
  std::function<qint64()> agoraMs;  // the system clock unless set
  CaixaDaEquipe *caixa = nullptr;   // the process's unless set
  // The file picker: a path, or nothing when the person chose none.
  std::function<QCoro::Task<std::optional<QString>>()> escolherArquivo;
  // The system clipboard.
  std::function<void(const QString &)> copiar;
};

// The state of one room screen: the room's messages, marks, presence, queue
// and record kept current by a long poll, the read and typing notices, and
// the composer with its pending sends, attachments and mentions.
class SalaPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString idDaSala READ idDaSala CONSTANT)
  Q_PROPERTY(QString idDaEquipe READ idDaEquipe CONSTANT)
  Q_PROPERTY(bool embutida READ embutida CONSTANT)
  Q_PROPERTY(ListaDaSala *mensagens READ mensagens CONSTANT)
  Q_PROPERTY(bool carregou READ carregou NOTIFY mudou)
  Q_PROPERTY(QString erroDoLaco READ erroDoLaco NOTIFY mudou)
  Q_PROPERTY(bool semAcesso READ semAcesso NOTIFY mudou)
  Q_PROPERTY(QString tipo READ tipo NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString subtitulo READ subtitulo NOTIFY presencaMudou)
  Q_PROPERTY(bool ehIa READ _ehIa NOTIFY mudou)
  Q_PROPERTY(QString pausada READ pausada NOTIFY mudou)
  Q_PROPERTY(QVariantList fila READ fila NOTIFY mudou)
  Q_PROPERTY(QVariantList anexosPendentes READ anexosPendentes NOTIFY composerMudou)
  Q_PROPERTY(QString texto READ texto WRITE definirTexto NOTIFY composerMudou)
  Q_PROPERTY(QVariantList candidatosAMencao READ candidatosAMencao NOTIFY mudou)
  Q_PROPERTY(bool mostrada MEMBER mostrada WRITE definirMostrada NOTIFY mudou)
  Q_PROPERTY(QString respondendoA READ textoRespondido NOTIFY composerMudou)
  Q_PROPERTY(QVariantMap registro READ registro NOTIFY mudou)
  Q_PROPERTY(bool podeConfigurar READ podeConfigurar NOTIFY mudou)
  Q_PROPERTY(QVariantList outrasPessoas READ outrasPessoas NOTIFY mudou)
public:
  SalaPageState(QString idDaSala, QString idDaEquipe, bool embutida, ServicosDaSala servicos = {},
                QObject *parent = nullptr);
  ~SalaPageState() override;

  QString idDaSala() const { return _idDaSala; }
  QString idDaEquipe() const { return _idDaEquipe; }
  bool embutida() const { return _embutida; }
  ListaDaSala *mensagens() { return &_lista; }
  bool carregou() const { return _carregou; }
  QString erroDoLaco() const { return _erroDoLaco.value_or(QString()); }
  bool semAcesso() const { return _semAcessoNaSala; }
  QString tipo() const;
  QString titulo() const;
  QString subtitulo() const;
  QString pausada() const;
  QVariantList fila() const;
  QVariantList anexosPendentes() const;
  QString texto() const { return _campoDeTexto; }
  void definirTexto(const QString &t);
  QVariantList candidatosAMencao() const;
  void definirMostrada(bool m);

  // The room is on screen: hosted, pushed or beside the list. Read marks go
  // only while it is and the window is in front.
  bool mostrada = true;

  Q_INVOKABLE void initState();
  Q_INVOKABLE void dispose();
  Q_INVOKABLE void enviar() { _enviar(); }
  Q_INVOKABLE void reenviar(const QString &cid);
  Q_INVOKABLE void anexar() { _anexar(); }
  Q_INVOKABLE void tirarAnexo(int i);
  Q_INVOKABLE void mencionar(const QString &userId);
  Q_INVOKABLE void cancelarNaFila(const QString &itemId);
  Q_INVOKABLE void reagir(const QString &mensagemId, const QString &emoji);
  Q_INVOKABLE void fechar();

  // ---- the message sheet and the room's settings ----
  QString textoRespondido() const;
  QVariantMap registro() const;
  bool podeConfigurar() const;
  // The record's "pessoas" but the signed-in person ({id, nome, foto}).
  QVariantList outrasPessoas() const;
  // The sheet's rows under the reactions ({valor, rotulo, icone, chave, perigo}).
  Q_INVOKABLE QVariantList linhasDaFolha(const QString &id) const;
  Q_INVOKABLE QStringList reacoesDaFolha() const;
  Q_INVOKABLE QStringList motivosDaDenuncia() const;
  Q_INVOKABLE QStringList modelosDaCasa() const;
  // The images, files and links of the messages held, newest first.
  equipe::MidiasDaConversa midias() const;
  // The read-by sheet's people ({id, nome, foto, lidaEm, entregueEm, hora}).
  Q_INVOKABLE QVariantList lidoPor(const QString &id) const;
  // Carries out a sheet's value; "denunciar" with its chosen reason.
  Q_INVOKABLE void agirNaMensagem(const QString &id, const QString &valor, const QString &motivo = {}) {
    _agirNaMensagem(id, valor, motivo);
  }
  Q_INVOKABLE void limparResposta();
  Q_INVOKABLE void configurar(const QVariantMap &corpo);
  // The model dialog's answer: sent trimmed, nothing when blank.
  Q_INVOKABLE void trocarModelo(const QString &modelo);
  Q_INVOKABLE void carregarUso() { _mostrarUso(); }
  // After a change from the room's menu: the room again, at once.
  Q_INVOKABLE void recarregar() { _recarregarSala(); }
  QCoro::Task<void> _agirNaMensagem(QString id, QString valor, QString motivo);
  QCoro::Task<void> _configurar(Json corpo);
  QCoro::Task<void> _mostrarUso();

  // ---- the room state ----
  QHash<QString, MensagemDaSala> _confirmadasPorId;
  QHash<QString, MensagemDaSala> _pendentesPorCid;
  QStringList _ordemDosPendentes;  // the cids, in send order
  Json _leiturasDaSala = Json::object();
  QHash<QString, qint64> _vistasDaSala;
  QList<Json> _filaDaSala;
  QList<Json> _presencaDaSala;
  Json _registroDaSala = Json::object();
  QList<Json> _membrosCarregados;
  qint64 _seqDaSala = 0;
  bool _doInicio = false;  // the next request asks from the start whatever replies come first
  bool _lacoAtivo = true;
  bool _carregou = false;
  std::optional<QString> _erroDoLaco;
  std::optional<QString> _respondendoA;
  QStringList _mencoesEscolhidas;
  QList<Json> _anexosPendentes;
  bool _digitacaoAvisada = false;
  qint64 _ultimoAvisoDigitando = 0;  // epoch ms
  qint64 _ordemVistaEnviada = 0;
  bool _avisoDePcMostrado = false;
  bool _semAcessoNaSala = false;
  QString _campoDeTexto;

  QCoro::Task<void> _laco();
  void _aplicar(const Json &resposta) { _aplicar(RespostaDaSala::de(resposta)); }
  void _aplicar(RespostaDaSala r);
  void _aplicarSeNovo(quint64 pedido, RespostaDaSala resposta);
  // The older messages of the whole room last applied, read on a worker and
  // put before those shown; dropped when another whole room came meanwhile.
  QCoro::Task<void> _lerAntigas(RespostaDaSala::PorLer porLer);
  void _aplicarAntigas(QList<MensagemDaSala> antigas);
  // Messages of a whole room read first; the rest follow.
  static constexpr int kPrimeiraPagina = 60;
  QCoro::Task<std::optional<Json>> _recarregarSala();
  QCoro::Task<void> _carregarMembros();
  void _marcarVista();
  void _avisoDePc();
  bool _ehIa() const;
  void _digitando(const QString &texto);
  void _avisarDigitando(bool v);
  QCoro::Task<void> _enviar();
  QCoro::Task<void> _mandar(QString cid, Json corpo);
  void _reenviar(const MensagemDaSala &m);
  QCoro::Task<void> _anexar();
  // The picked file: refused before it is read when it is not a regular
  // file or passes 4 MiB; read and encoded on a worker.
  QCoro::Task<void> _anexarArquivo(QString caminho);
  void _mencionar(const Json &candidato);
  static QString _novoCid(qint64 agoraUs);
  QString _novoCid() const;
  EstadoDoTique _tiqueDe(const MensagemDaSala &m) const;
  // The other members: the record's "membros" without the person and "ia".
  QStringList _outros() const;
  // Who of `_outros` saw the latest own message (their names), or nobody.
  // {id, nome, foto} of those who have seen the latest own message.
  QVariantList _vistoPor() const { return _vistoPor(_lista.mensagem(_linhaDaMinha())); }
  QVariantList _vistoPor(const MensagemDaSala *ultima) const;
  // The row of the person's latest message, -1 for none.
  int _linhaDaMinha() const;
  void _indexarMinhas() const;

  static constexpr qint64 kMaiorAnexo = 4'194'304;
  // A whole room may come in one reply: 100,000 messages are some 33 MB.
  static constexpr qint64 kTetoDaResposta = qint64(256) << 20;
  static constexpr std::chrono::seconds kSegurar{20};
  static constexpr std::chrono::seconds kPrazo{40};
  static std::chrono::milliseconds espera(int falhas);
  static inline const QString kAnexoGrande = QStringLiteral("Anexo grande demais (até 4 MB).");
  static inline const QString kSemAcesso = QStringLiteral("Você não está mais nesta conversa.");

Q_SIGNALS:
  void mudou();
  void presencaMudou();
  void composerMudou();
  // A transient notice for the person.
  void aviso(const QString &texto);
  // The other-computer notice, once.
  void avisoDoPc(const QString &titulo, const QString &texto);
  void fecharPedido();
  // The usage sheet's rows ({nome, detalhe, tokens}), once loaded.
  void usoCarregado(const QVariantList &linhas);
  // A reply was chosen: the composer takes the focus.
  void respondendo();

private:
  friend class ListaDaSala;
  qint64 _agoraMs() const;
  QString _eu() const;
  CaixaDaEquipe &_caixa() const;
  // The pending rows after the confirmed ones, in send order, the waiting prompts left out.
  void _sincronizarPendentes();
  void _atualizarTiques();
  bool _emFrente() const;

  QString _idDaSala, _idDaEquipe;
  bool _embutida = false;
  ServicosDaSala _servicos;
  ListaDaSala _lista;
  std::unique_ptr<Temporizador> _timerDigitacao, _timerPresenca;
  // The long poll's own connection: a closed room cuts its held request
  // instead of keeping one of the host's few connections for 20 s.
  std::shared_ptr<QNetworkAccessManager> _conexaoDoLaco;
  quint64 _pedidos = 0;       // requests of the room, numbered as sent
  quint64 _aplicado = 0;      // the newest of them whose reply was applied
  quint64 _salasInteiras = 0; // whole-room replies applied
  // What the ticks were drawn against: the highest order every other member
  // saw, and received; and who the others were.
  qint64 _limiteLida = 0, _limiteEntregue = 0;
  QStringList _outrosDosTiques;
  QVariantList _vistoPorAntes;
  int _linhaDoVistoPor = -1;
  // The ids of the person's confirmed messages (for the account in
  // `_euDasMinhas`), and the largest "ordem" held: kept by each reply, so a
  // reply into a large room does not walk every message.
  mutable QSet<QString> _minhas;
  mutable QString _euDasMinhas;
  qint64 _maiorOrdem = 0;
  QHash<QString, QString> _palavrasDasMencoes;  // id -> the name's first word
  bool _encerrada = false;
  QMetaObject::Connection _frente;
};
