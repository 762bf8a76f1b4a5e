#include "tools/servico/servico_da_conta.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/caixa_do_executor.h"
#include "tools/servico/painel_falso.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/mensageiro_falso.h"
#include "tools/servico/social_falso.h"
#include "tools/servico/selo.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <optional>

struct ServicoDaConta::Conta {
  QString id, email, senha, nome, chave;
  QString role = QStringLiteral("user");
  QString plano = QStringLiteral("free");
  QString rotulo = QStringLiteral("Grátis");
  QString papel, avatar, aparelho, indicacao;
  bool convidado = false;
  bool qbMode = true;
  int limiteDiario = 0;
  qint64 contador = 0;  // the one change counter of the account's conversations
  QHash<QString, QJsonObject> conversas;
  QJsonArray apagadas;  // tombstones, each with the revision its deletion took
  QJsonObject espaco;
  qint64 revisaoDoEspaco = 0;
  QJsonArray memorias, mcps, automacoes, sessoes, avisos, atividade, push, pagamentos, atalhos;
  qint64 revisaoDosMcps = 0;
  QStringList redefinicoes;
  int chamadasDaCasa = 0, pedidosDaCasa = 0;
  QJsonObject recursos, usoModo, conexoes, recuperacao, compartilhados, porDia, habilidades, arquivos, nuvem;
  QJsonObject cofreSsh;  // by connection id: host, port, user and the sealed key
  qint64 creditos = 0;
  QJsonArray lancamentos;
  int telemetria = 0;
  qint64 tokensDoMes = 0, limiteDoMes = 0;  // the plan's month of tokens (0: no limit)
  // Today's tokens as the usage route tells them, when a test set them.
  std::optional<std::pair<qint64, qint64>> tokensDeHoje;
  QJsonObject documentoDeUso, assinatura, comprovantes;
  QStringList redefinicoesPedidas;
};

// What a route answers: a whole body, a body written in chunks (a streamed
// answer), or the event stream; with what a script adds on top.
struct ServicoDaConta::Saida {
  int status = 200;
  QByteArray corpo;
  QByteArray tipo = QByteArrayLiteral("application/json");
  QList<QPair<QByteArray, QByteArray>> cabecalhos;
  QList<QByteArray> pedacos;
  bool emPedacos = false;
  bool eventos = false;
  QString contaId;
  qint64 desde = 0;
  int intervaloMs = 0;
  int atrasoMs = 0;
  bool calada = false;
  bool gotejar = false;
  // The request it answers, for the log and the console.
  QByteArray metodo, caminho;
  int indice = -1;
  int limpezas = 0;
  // A team long poll (tools/servico/equipe_falsa.h): held until it answers.
  std::function<std::optional<EquipeFalsa::Saida>(bool fim)> quandoPronta;
  int esperaMs = 0;
  std::function<void()> aoSoltar;
};

struct ServicoDaConta::Longa {
  Saida saida;
  std::shared_ptr<QHttpServerResponder> resp;
  QPointer<QTcpSocket> socket;
  QPointer<QTimer> prazo;
};

struct ServicoDaConta::Ouvinte {
  QString contaId;
  std::shared_ptr<QHttpServerResponder> resp;
  QPointer<QTcpSocket> socket;
};

struct ServicoDaConta::Ponte {
  struct Espera {
    std::shared_ptr<QHttpServerResponder> resp;
    ServicoDaConta::Saida base;
    QPointer<QTimer> prazo;
    QPointer<QTcpSocket> socket;  // a poll whose peer left is dropped, not answered
    bool vivo() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }
  };
  struct DoPc {
    QJsonArray itens;  // {"c", "d"} or {"c", "fim": true} not yet taken
    std::optional<Espera> espera;
    QJsonObject ultima;
  };
  struct Canal {
    QStringList doPc;        // everything the computer sent on it
    QStringList doCelular;   // and everything the phone sent
    qsizetype entregues = 0;  // of those, how many the phone took
    bool fim = false;
    std::optional<Espera> espera;
  };
  QHash<QString, DoPc> pcs;         // account id + "|" + pc id
  QHash<QString, Canal> canais;     // account id + "|" + channel id
  QHash<QString, QString> pcDoCanal;
};


class ServicoDaConta::Porta : public QAbstractHttpServer {
public:
  std::function<void(const QHttpServerRequest &, QHttpServerResponder &&)> atender;
  std::vector<std::shared_ptr<QHttpServerResponder>> calados;

protected:
  bool handleRequest(const QHttpServerRequest &req, QTcpSocket *socket) override {
    atender(req, makeResponder(req, socket));
    return true;
  }
  void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QByteArray metodoDe(QHttpServerRequest::Method m) {
  using M = QHttpServerRequest::Method;
  switch (m) {
  case M::Get: return "GET";
  case M::Post: return "POST";
  case M::Put: return "PUT";
  case M::Delete: return "DELETE";
  case M::Patch: return "PATCH";
  case M::Head: return "HEAD";
  case M::Options: return "OPTIONS";
  default: return "OUTRO";
  }
}

QJsonObject erroDe(const QString &tipo, const QString &mensagem, const QJsonObject &extra = {}) {
  QJsonObject e{{QStringLiteral("type"), tipo}, {QStringLiteral("message"), mensagem}};
  for (auto it = extra.begin(); it != extra.end(); ++it) e.insert(it.key(), it.value());
  return {{QStringLiteral("error"), e}};
}

// A path cut into its segments, each decoded once.
QStringList segmentos(const QByteArray &caminho) {
  QStringList r;
  for (const QByteArray &s : caminho.split('/'))
    if (!s.isEmpty()) r << QUrl::fromPercentEncoding(s);
  return r;
}

QString texto(const QJsonValue &v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

// The text of a chat message's content, a text or a list of parts.
QString textoDaMensagem(const QJsonValue &conteudo) {
  if (conteudo.isString()) return conteudo.toString();
  QStringList partes;
  for (const QJsonValue &p : conteudo.toArray())
    if (p.toObject().value(QStringLiteral("type")).toString() == u"text")
      partes << p.toObject().value(QStringLiteral("text")).toString();
  return partes.join(u'\n');
}

// What the person wrote in a chat message, as the account files it: without
// the text of the attached documents the client adds for the model (in any
// of its languages), since the files themselves come up beside the message.
QString mensagemDaPessoa(const QJsonValue &conteudo) {
  static const QString inicio =
      QStringLiteral("Documento anexado|Attached document|Documento adjunto|") + QString::fromUtf8("添付ドキュメント");
  static const QString fim =
      QStringLiteral("fim do documento|end of document|fin del documento|") + QString::fromUtf8("文書の終わり");
  static const QRegularExpression abre(QStringLiteral("^\\[(?:%1): (.+)\\]$").arg(inicio));
  static const QRegularExpression ilegivel(QStringLiteral("^\\[(?:%1): .+ \u2014 .+\\]$").arg(inicio));
  const QStringList linhas = textoDaMensagem(conteudo).split(u'\n');
  QStringList ficam;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    if (ilegivel.match(linhas[i]).hasMatch()) continue;
    const QRegularExpressionMatch m = abre.match(linhas[i]);
    if (m.hasMatch()) {
      const QRegularExpression fecha(QStringLiteral("^\\[(?:%1): %2\\]$").arg(fim, QRegularExpression::escape(m.captured(1))));
      qsizetype j = i + 1;
      while (j < linhas.size() && !fecha.match(linhas[j]).hasMatch()) ++j;
      if (j < linhas.size()) {
        i = j;
        continue;
      }
    }
    ficam << linhas[i];
  }
  return ficam.join(u'\n').trimmed();
}

QString chaveNova() {
  QByteArray b(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), 4);
  return QStringLiteral("vx-") + QString::fromLatin1(b.toHex());
}

QString normalizarEmail(const QString &e) { return e.trimmed().toLower(); }

// The opaque cursor of the conversation list: the revision the next page
// starts below.
QString cursorDaPagina(qint64 revisao) {
  return QString::fromLatin1(QByteArray("antes:" + QByteArray::number(revisao))
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
std::optional<qint64> revisaoDoCursor(const QString &cursor) {
  const QByteArray b = QByteArray::fromBase64(cursor.toLatin1(), QByteArray::Base64UrlEncoding);
  if (!b.startsWith("antes:")) return std::nullopt;
  bool ok = false;
  const qint64 r = b.mid(6).toLongLong(&ok);
  return ok ? std::optional<qint64>(r) : std::nullopt;
}

QJsonObject semMensagens(QJsonObject c) {
  c.remove(QStringLiteral("messages"));
  return c;
}

QByteArray comoPedaco(const QByteArray &b) { return QByteArray::number(b.size(), 16) + "\r\n" + b + "\r\n"; }
void pedaco(QHttpServerResponder &r, const QByteArray &b) {
  if (!b.isEmpty()) r.writeBody(comoPedaco(b));
}

QByteArray linhaDeEvento(const QByteArray &evento, const QJsonObject &dados, qint64 id) {
  QByteArray t;
  if (id > 0) t += "id: " + QByteArray::number(id) + '\n';
  return t + "event: " + evento + "\ndata: " + js(dados) + "\n\n";
}

constexpr qint64 kDiaMs = 86'400'000;

} // namespace

QByteArray ServicoDaConta::Pedido::cabecalho(const QByteArray &nome) const {
  for (const auto &[k, v] : cabecalhos)
    if (k.compare(nome, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QJsonObject ServicoDaConta::Pedido::json() const { return QJsonDocument::fromJson(corpo).object(); }

ServicoDaConta::ServicoDaConta(QObject *parent)
    : QObject(parent), _equipeFalsa(std::make_unique<EquipeFalsa>()),
      _mensageiroFalso(std::make_unique<MensageiroFalso>()), _administracao(std::make_unique<AdministracaoFalsa>()),
      _painel(std::make_unique<PainelFalso>()), _social(std::make_unique<SocialFalso>()),
      _http(std::make_unique<Porta>()) {
  _ligarSocial();
  chaveDoCofre.resize(32);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(chaveDoCofre.data()), 8);
  _caixa = std::make_unique<CaixaDoExecutorFalsa>();
  // The account's real key, and only on the account's own pairings; an
  // unknown pairing goes on to its 404.
  _caixa->chaveConfere = [this](const QByteArray &autorizacao, const QString &pareamento) {
    const Conta *c = _contaDaChave(autorizacao);
    if (!c || c->convidado) return false;
    const auto p = _caixa->pareamentos.constFind(pareamento);
    return p == _caixa->pareamentos.cend() || p->conta == c->id;
  };
  _administracao->agoraS = [this] { return agoraMs() / 1000; };
  _administracao->aoMudar = [this] { _acordarLongas(); };
  _painel->aoMudar = [this] { _acordarLongas(); };
  _administracao->pessoas = [this] {
    QList<AdministracaoFalsa::Pessoa> r;
    for (const auto &c : std::as_const(_contas))
      if (!c->convidado)
        r << AdministracaoFalsa::Pessoa{c->id, c->email, c->nome, c->role, c->plano,
                                        c->role.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0 ||
                                            c->plano == u"admin"};
    return r;
  };
  _mensageiroFalso->agoraS = [this] { return agoraMs() / 1000; };
  _equipeFalsa->pessoa = [this](const QString &id) -> std::optional<EquipeFalsa::Pessoa> {
    for (const auto &c : std::as_const(_contas))
      if (c->id == id) return EquipeFalsa::Pessoa{c->id, c->nome, c->email};
    return std::nullopt;
  };
  _equipeFalsa->agoraS = [this] { return agoraMs() / 1000; };
  _equipeFalsa->aoMudar = [this] { _acordarLongas(); };
  _http->atender = [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
    _atender(req, std::move(resp));
  };
  _vigiaDosOuvintes = new QTimer(this);
  _vigiaDosOuvintes->setInterval(25'000);
  connect(_vigiaDosOuvintes, &QTimer::timeout, this, [this] {
    for (const auto &o : std::as_const(_ouvintes))
      if (o->socket) pedaco(*o->resp, QByteArrayLiteral(":\n\n"));
  });
  _vigiaDosOuvintes->start();
}

ServicoDaConta::~ServicoDaConta() {
  // The writers of pieces hold answers of the server's connections: gone first.
  _equipeFalsa->aoMudar = nullptr;
  _administracao->aoMudar = nullptr;
  _painel->aoMudar = nullptr;
  for (const auto &l : std::as_const(_longas)) l->saida.aoSoltar = nullptr;
  _longas.clear();
  qDeleteAll(children());
  _ouvintes.clear();
  _http->calados.clear();
}

quint16 ServicoDaConta::ouvir(quint16 porta, const QHostAddress &endereco) {
  const quint16 p = _http->listen(endereco, porta);
  _porta = p;
  return p;
}

QString ServicoDaConta::raiz() const { return QStringLiteral("http://127.0.0.1:") + QString::number(_porta); }
QString ServicoDaConta::baseUrl() const { return raiz() + QStringLiteral("/v1"); }

void ServicoDaConta::definirRelogio(std::function<qint64()> agoraMs) { _relogio = std::move(agoraMs); }
qint64 ServicoDaConta::agoraMs() const { return _relogio ? _relogio() : QDateTime::currentMSecsSinceEpoch(); }

void ServicoDaConta::definirIntervaloDeKeepAlive(int ms) { _vigiaDosOuvintes->start(std::max(ms, 1)); }

int ServicoDaConta::ouvintesDeEventos() const {
  return int(std::count_if(_ouvintes.cbegin(), _ouvintes.cend(), [](const auto &o) { return !o->socket.isNull(); }));
}

void ServicoDaConta::encerrarEventos() {
  const auto ouvintes = std::exchange(_ouvintes, {});
  for (const auto &o : ouvintes) {
    if (!o->socket) continue;
    o->resp->writeBody(QByteArrayLiteral("0\r\n\r\n"));
    o->socket->disconnectFromHost();
  }
}

QString ServicoDaConta::_novoId(const char *prefixo) {
  return QLatin1String(prefixo) + u'-' + QString::number(++_sequencia);
}

void ServicoDaConta::_mudou() { Q_EMIT estadoMudou(); }

// ---- accounts ---------------------------------------------------------------

ServicoDaConta::Conta &ServicoDaConta::_novaConta(const QString &email, const QString &senha, const QString &nome,
                                                  bool convidado) {
  auto c = std::make_shared<Conta>();
  c->id = _novoId("u");
  c->email = normalizarEmail(email);
  c->senha = senha;
  c->nome = nome.trimmed();
  c->chave = chaveNova();
  c->convidado = convidado;
  if (convidado) {
    c->role = QStringLiteral("guest");
    c->plano = QStringLiteral("guest");
    c->rotulo = QStringLiteral("Convidado");
  }
  c->atalhos = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("novidades")},
                                      {QStringLiteral("titulo"), QStringLiteral("Novidades")},
                                      {QStringLiteral("descricao"), QStringLiteral("O que mudou nesta versão.")},
                                      {QStringLiteral("icone"), QStringLiteral("estrela")},
                                      {QStringLiteral("url"), QStringLiteral("vexora://novidades")}}};
  _contas << c;
  return *c;
}

QString ServicoDaConta::criarConta(const QString &email, const QString &senha, const QString &nome) {
  const QString e = normalizarEmail(email);
  for (const auto &c : std::as_const(_contas))
    if (!c->convidado && c->email == e) return {};
  const QString chave = _novaConta(e, senha, nome, false).chave;
  _mudou();
  return chave;
}

QString ServicoDaConta::chaveDe(const QString &email) const {
  const QString e = normalizarEmail(email);
  for (const auto &c : _contas)
    if (!c->convidado && c->email == e) return c->chave;
  return {};
}

std::pair<int, int> ServicoDaConta::pedidosDaCasa(const QString &email) const {
  const QString e = normalizarEmail(email);
  for (const auto &c : _contas)
    if (!c->convidado && c->email == e) return {c->pedidosDaCasa, c->chamadasDaCasa};
  return {};
}

QStringList ServicoDaConta::emails() const {
  QStringList r;
  for (const auto &c : _contas)
    if (!c->convidado) r << c->email;
  return r;
}

QString ServicoDaConta::idDe(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->id : QString();
}

ServicoDaConta::Conta *ServicoDaConta::_porChave(const QString &chave) {
  if (chave.isEmpty()) return nullptr;
  for (const auto &c : std::as_const(_contas))
    if (c->chave == chave) return c.get();
  return nullptr;
}
const ServicoDaConta::Conta *ServicoDaConta::_porChave(const QString &chave) const {
  return const_cast<ServicoDaConta *>(this)->_porChave(chave);
}

bool ServicoDaConta::abrirPareamento(const QString &chave, const QString &id, const QString &segredo,
                                     const QString &conversa) {
  const Conta *c = _porChave(chave);
  if (!c) return false;
  CaixaDoExecutorFalsa::Pareamento p;
  p.segredo = segredo;
  p.conversa = conversa;
  p.conta = c->id;
  _caixa->pareamentos.insert(id, p);
  return true;
}

ServicoDaConta::Conta *ServicoDaConta::_contaDaChave(const QByteArray &autorizacao) {
  if (!autorizacao.startsWith("Bearer ")) return nullptr;
  return _porChave(QString::fromUtf8(autorizacao.mid(7).trimmed()));
}

void ServicoDaConta::definirTokensDeHoje(const QString &chave, qint64 usados, qint64 limite) {
  if (Conta *c = _porChave(chave)) c->tokensDeHoje = std::pair(usados, limite);
}

// Each answer counts 1,000 tokens, and a daily limit of answers 1,000 for
// each (none without a limit).
std::pair<qint64, qint64> ServicoDaConta::_tokensDeHoje(const Conta &c, const QJsonObject &uso) const {
  if (c.tokensDeHoje) return *c.tokensDeHoje;
  const qint64 respostas = uso.value(QStringLiteral("hoje")).toInteger();
  const qint64 limite = uso.value(QStringLiteral("limite")).toInteger();
  return {respostas * 1000, limite * 1000};
}

void ServicoDaConta::definirLimiteDiario(const QString &chave, int limite) {
  if (Conta *c = _porChave(chave)) c->limiteDiario = std::max(limite, 0);
  _mudou();
}

void ServicoDaConta::definirPapel(const QString &chave, const QString &role, const QString &plano) {
  Conta *c = _porChave(chave);
  if (!c) return;
  c->role = role;
  if (!plano.isEmpty()) c->plano = c->rotulo = plano;
  _mudou();
}

QString ServicoDaConta::avisar(const QString &chave, const QString &titulo, const QString &texto) {
  Conta *c = _porChave(chave);
  if (!c) return {};
  const QString id = _novoId("aviso");
  c->avisos.prepend(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("titulo"), titulo},
                                {QStringLiteral("texto"), texto}, {QStringLiteral("lida"), false},
                                {QStringLiteral("em"), agoraMs() / 1000}, {QStringLiteral("criado_em"), agoraMs() / 1000}});
  _mudou();
  return id;
}

QString ServicoDaConta::darRedefinicao(const QString &chave) {
  Conta *c = _porChave(chave);
  if (!c) return {};
  const QString id = _novoId("rd");
  c->redefinicoes << id;
  _mudou();
  return id;
}

QString ServicoDaConta::codigoDeRecuperacao(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->recuperacao.value(QStringLiteral("codigo")).toString() : QString();
}

QString ServicoDaConta::registrarPagamento(const QString &chave, qint64 centavos, const QString &descricao) {
  Conta *c = _porChave(chave);
  if (!c) return {};
  const QString id = _novoId("pg");
  c->pagamentos.prepend(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("valor_centavos"), centavos},
                                    {QStringLiteral("descricao"), descricao}, {QStringLiteral("em"), agoraMs() / 1000}});
  _mudou();
  return id;
}

void ServicoDaConta::definirCreditos(const QString &chave, qint64 centavos) {
  if (Conta *c = _porChave(chave)) c->creditos = centavos;
  _mudou();
}

void ServicoDaConta::definirUso(const QString &chave, const QJsonObject &documento) {
  if (Conta *c = _porChave(chave)) c->documentoDeUso = documento;
}

QStringList ServicoDaConta::redefinicoesPedidas(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->redefinicoesPedidas : QStringList();
}

void ServicoDaConta::avisarCom(const QString &chave, const QJsonObject &aviso) {
  if (Conta *c = _porChave(chave)) c->avisos.append(aviso);
}

QJsonArray ServicoDaConta::avisosDe(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->avisos : QJsonArray();
}

void ServicoDaConta::definirPagamentos(const QString &chave, const QJsonArray &cobrancas, const QJsonObject &assinatura) {
  if (Conta *c = _porChave(chave)) {
    c->pagamentos = cobrancas;
    c->assinatura = assinatura;
  }
}

void ServicoDaConta::definirComprovante(const QString &chave, const QString &pagamentoId, const QJsonObject &comprovante) {
  if (Conta *c = _porChave(chave)) c->comprovantes[pagamentoId] = comprovante;
}

void ServicoDaConta::definirLancamentos(const QString &chave, const QJsonArray &lancamentos) {
  if (Conta *c = _porChave(chave)) c->lancamentos = lancamentos;
  _mudou();
}

QString ServicoDaConta::fotoDaConta(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->avatar : QString();
}

void ServicoDaConta::definirNuvem(const QString &chave, const QString &baseUrl, const QString &token) {
  if (Conta *c = _porChave(chave)) c->nuvem = {{QStringLiteral("base_url"), baseUrl}, {QStringLiteral("token"), token}};
  _mudou();
}

QJsonObject ServicoDaConta::_usoDaConta(const Conta &c) const {
  const qint64 dia = agoraMs() / kDiaMs;
  const int hoje = c.porDia.value(QString::number(dia)).toInt();
  int semana = 0;
  for (auto it = c.porDia.begin(); it != c.porDia.end(); ++it)
    if (it.key().toLongLong() > dia - 7) semana += it.value().toInt();
  const int limite = c.convidado ? limiteDoConvidado : c.limiteDiario;
  return {{QStringLiteral("hoje"), hoje}, {QStringLiteral("semana"), semana}, {QStringLiteral("limite"), limite}};
}

namespace {
QJsonObject contaJson(const ServicoDaConta::Conta &c, const QJsonObject &uso) {
  const int limite = uso.value(QStringLiteral("limite")).toInt();
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("name"), c.nome},
          {QStringLiteral("email"), c.email},
          {QStringLiteral("role"), c.role},
          {QStringLiteral("avatar_url"), c.avatar},
          {QStringLiteral("conversations"), int(c.conversas.size())},
          {QStringLiteral("plan"), c.plano},
          {QStringLiteral("plan_label"), c.rotulo},
          {QStringLiteral("features"), QJsonObject{{QStringLiteral("qb_mode"), c.qbMode}}},
          {QStringLiteral("usage"), QJsonObject{{QStringLiteral("mensagens"), uso.value(QStringLiteral("hoje"))},
                                                {QStringLiteral("limite_mensagens"), limite},
                                                {QStringLiteral("ilimitado"), limite == 0},
                                                {QStringLiteral("semana"), uso.value(QStringLiteral("semana"))},
                                                {QStringLiteral("limite_semana"), limite * 7}}},
          {QStringLiteral("usage_external"), QJsonObject{{QStringLiteral("chamadas"), 0}, {QStringLiteral("limite"), 0}}},
          {QStringLiteral("shortcuts"), c.atalhos},
          {QStringLiteral("papel"), c.papel}};
}

QJsonObject sessaoJson(const ServicoDaConta::Conta &c) {
  return {{QStringLiteral("api_key"), c.chave},
          {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), c.id},
                                               {QStringLiteral("email"), c.email},
                                               {QStringLiteral("name"), c.nome}}}};
}
} // namespace

// ---- another device -----------------------------------------------------------

qint64 ServicoDaConta::_mudarConversa(Conta &c, QJsonObject &conversa) {
  const qint64 rev = ++c.contador;
  conversa[QStringLiteral("revision")] = rev;
  conversa[QStringLiteral("updated_at")] = agoraMs() / 1000;
  conversa[QStringLiteral("message_count")] = conversa.value(QStringLiteral("messages")).toArray().size();
  const QString id = conversa.value(QStringLiteral("id")).toString();
  c.conversas.insert(id, conversa);
  _emitir(c, "conversation.updated",
          {{QStringLiteral("id"), id}, {QStringLiteral("revision"), rev},
           {QStringLiteral("client_id"), conversa.value(QStringLiteral("client_id"))}},
          rev);
  _mudou();
  return rev;
}

QString ServicoDaConta::outroAparelhoCriaConversa(const QString &chave, const QString &titulo,
                                                  const QJsonArray &mensagens, const QString &clientId,
                                                  const QString &id) {
  Conta *c = _porChave(chave);
  if (!c || (!id.isEmpty() && c->conversas.contains(id))) return {};
  const qint64 agora = agoraMs() / 1000;
  QJsonArray msgs;
  for (const QJsonValue &v : mensagens) {
    QJsonObject m = v.toObject();
    if (!m.contains(QStringLiteral("id"))) m[QStringLiteral("id")] = _novoId("m");
    if (!m.contains(QStringLiteral("created_at"))) m[QStringLiteral("created_at")] = agora;
    msgs.append(m);
  }
  QJsonObject conversa{{QStringLiteral("id"), id.isEmpty() ? _novoId("c") : id},
                       {QStringLiteral("title"), titulo},
                       {QStringLiteral("model"), QStringLiteral("vexora-zade")},
                       {QStringLiteral("created_at"), agora},
                       {QStringLiteral("pinned"), false},
                       {QStringLiteral("origem"), QString()},
                       {QStringLiteral("client_id"), clientId},
                       {QStringLiteral("messages"), msgs}};
  _mudarConversa(*c, conversa);
  return conversa.value(QStringLiteral("id")).toString();
}

bool ServicoDaConta::outroAparelhoRenomeia(const QString &chave, const QString &id, const QString &titulo) {
  Conta *c = _porChave(chave);
  if (!c || !c->conversas.contains(id)) return false;
  QJsonObject conversa = c->conversas.value(id);
  conversa[QStringLiteral("title")] = titulo;
  _mudarConversa(*c, conversa);
  return true;
}

namespace {
QJsonObject apagarConversa(ServicoDaConta::Conta &c, const QString &id, qint64 agoraS) {
  const QJsonObject conversa = c.conversas.take(id);
  const qint64 rev = ++c.contador;
  const QJsonObject lapide{{QStringLiteral("id"), id},
                           {QStringLiteral("client_id"), conversa.value(QStringLiteral("client_id"))},
                           {QStringLiteral("deleted_at"), agoraS},
                           {QStringLiteral("revision"), rev}};
  c.apagadas.append(lapide);
  return lapide;
}
} // namespace

bool ServicoDaConta::outroAparelhoApaga(const QString &chave, const QString &id) {
  Conta *c = _porChave(chave);
  if (!c || !c->conversas.contains(id)) return false;
  const QJsonObject lapide = apagarConversa(*c, id, agoraMs() / 1000);
  _emitir(*c, "conversation.deleted", lapide, lapide.value(QStringLiteral("revision")).toInteger());
  _mudou();
  return true;
}

bool ServicoDaConta::outroAparelhoSalvaEspaco(const QString &chave, const QJsonObject &espaco) {
  Conta *c = _porChave(chave);
  if (!c) return false;
  c->espaco = espaco;
  c->espaco.remove(QStringLiteral("revisao"));
  ++c->revisaoDoEspaco;
  _mudou();
  return true;
}

QString ServicoDaConta::outroAparelhoCriaMemoria(const QString &chave, const QString &texto, const QString &id) {
  Conta *c = _porChave(chave);
  if (!c) return {};
  const QJsonObject m{{QStringLiteral("id"), id.isEmpty() ? _novoId("mem") : id},   {QStringLiteral("texto"), texto},
                      {QStringLiteral("ativa"), true},          {QStringLiteral("automatica"), false},
                      {QStringLiteral("origem"), QStringLiteral("outro aparelho")},
                      {QStringLiteral("revisao"), 1},           {QStringLiteral("created_at"), agoraMs()},
                      {QStringLiteral("updated_at"), agoraMs()}};
  c->memorias.append(m);
  _emitir(*c, "memory.updated", {{QStringLiteral("id"), m.value(QStringLiteral("id"))}, {QStringLiteral("revisao"), 1}});
  _mudou();
  return m.value(QStringLiteral("id")).toString();
}

bool ServicoDaConta::outroAparelhoMudaMemoria(const QString &chave, const QString &id, const QString &texto) {
  Conta *c = _porChave(chave);
  if (!c) return false;
  for (qsizetype i = 0; i < c->memorias.size(); ++i) {
    QJsonObject m = c->memorias[i].toObject();
    if (m.value(QStringLiteral("id")).toString() != id) continue;
    const qint64 rev = m.value(QStringLiteral("revisao")).toInteger() + 1;
    m[QStringLiteral("texto")] = texto;
    m[QStringLiteral("revisao")] = rev;
    m[QStringLiteral("updated_at")] = agoraMs();
    c->memorias[i] = m;
    _emitir(*c, "memory.updated", {{QStringLiteral("id"), id}, {QStringLiteral("revisao"), rev}});
    _mudou();
    return true;
  }
  return false;
}

namespace {
// Puts or removes one server of the collection; the collection's revision
// moves once per write.
void escreverMcp(ServicoDaConta::Conta &c, const QString &slug, const QJsonObject *definicao) {
  QJsonArray lista;
  bool posto = false;
  for (const QJsonValue &v : std::as_const(c.mcps)) {
    if (v.toObject().value(QStringLiteral("slug")).toString() != slug) {
      lista.append(v);
    } else if (definicao) {
      lista.append(*definicao);
      posto = true;
    }
  }
  if (definicao && !posto) lista.append(*definicao);
  c.mcps = lista;
  ++c.revisaoDosMcps;
}

QJsonObject colecaoDeMcps(const ServicoDaConta::Conta &c) {
  return {{QStringLiteral("data"), c.mcps}, {QStringLiteral("revision"), c.revisaoDosMcps}};
}
} // namespace

void ServicoDaConta::outroAparelhoMudaMcp(const QString &chave, const QString &slug, const QJsonObject &definicao) {
  Conta *c = _porChave(chave);
  if (!c) return;
  QJsonObject d = definicao;
  d[QStringLiteral("slug")] = slug;
  escreverMcp(*c, slug, definicao.isEmpty() ? nullptr : &d);
  _emitir(*c, "mcps.updated", {{QStringLiteral("revision"), c->revisaoDosMcps}});
  _mudou();
}

namespace {
// The device's session, newest first, replacing its earlier one.
void registrarSessao(ServicoDaConta::Conta &c, const QJsonObject &dados, qint64 agoraS) {
  const QString aparelho = dados.value(QStringLiteral("aparelho_id")).toString().trimmed();
  QJsonObject sessao{{QStringLiteral("aparelho_id"), aparelho},
                     {QStringLiteral("nome"), dados.value(QStringLiteral("nome"))},
                     {QStringLiteral("plataforma"), dados.value(QStringLiteral("plataforma"))},
                     {QStringLiteral("versao"), dados.value(QStringLiteral("versao"))},
                     {QStringLiteral("vista_em"), agoraS}};
  if (dados.contains(QStringLiteral("linguagens"))) sessao[QStringLiteral("linguagens")] = dados.value(QStringLiteral("linguagens"));
  QJsonArray restam{sessao};
  for (const QJsonValue &v : std::as_const(c.sessoes))
    if (v.toObject().value(QStringLiteral("aparelho_id")).toString() != aparelho) restam.append(v);
  c.sessoes = restam;
}
} // namespace

void ServicoDaConta::outroAparelhoRegistraSessao(const QString &chave, const QString &aparelhoId, const QString &nome,
                                                 const QString &plataforma) {
  Conta *c = _porChave(chave);
  if (!c || aparelhoId.trimmed().isEmpty()) return;
  registrarSessao(*c,
                  {{QStringLiteral("aparelho_id"), aparelhoId}, {QStringLiteral("nome"), nome},
                   {QStringLiteral("plataforma"), plataforma}, {QStringLiteral("versao"), QStringLiteral("1.0")}},
                  agoraMs() / 1000);
  _mudou();
}

bool ServicoDaConta::pedirExecucaoAgora(const QString &chave, const QString &automacaoId) {
  Conta *c = _porChave(chave);
  if (!c) return false;
  for (qsizetype i = 0; i < c->automacoes.size(); ++i) {
    QJsonObject a = c->automacoes[i].toObject();
    if (a.value(QStringLiteral("id")).toString() != automacaoId) continue;
    a[QStringLiteral("executar_agora_em")] = agoraMs();
    c->automacoes[i] = a;
    _emitir(*c, "automation.run", {{QStringLiteral("id"), automacaoId}});
    _mudou();
    return true;
  }
  return false;
}

// ---- reading back ---------------------------------------------------------------

QJsonObject ServicoDaConta::conversa(const QString &chave, const QString &id) const {
  const Conta *c = _porChave(chave);
  return c ? c->conversas.value(id) : QJsonObject();
}

QStringList ServicoDaConta::conversas(const QString &chave) const {
  const Conta *c = _porChave(chave);
  if (!c) return {};
  QList<QJsonObject> lista = c->conversas.values();
  std::sort(lista.begin(), lista.end(), [](const QJsonObject &a, const QJsonObject &b) {
    return a.value(QStringLiteral("revision")).toInteger() > b.value(QStringLiteral("revision")).toInteger();
  });
  QStringList r;
  for (const QJsonObject &o : lista) r << o.value(QStringLiteral("id")).toString();
  return r;
}

qint64 ServicoDaConta::cursor(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->contador : 0;
}
QJsonArray ServicoDaConta::memorias(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->memorias : QJsonArray();
}
QJsonObject ServicoDaConta::mcps(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? colecaoDeMcps(*c) : QJsonObject();
}
QJsonArray ServicoDaConta::automacoes(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->automacoes : QJsonArray();
}
QJsonArray ServicoDaConta::sessoes(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->sessoes : QJsonArray();
}
QJsonObject ServicoDaConta::espaco(const QString &chave) const {
  const Conta *c = _porChave(chave);
  if (!c) return {};
  QJsonObject e = c->espaco;
  e[QStringLiteral("revisao")] = c->revisaoDoEspaco;
  return e;
}
QJsonObject ServicoDaConta::recursosUsados(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->recursos : QJsonObject();
}
QJsonArray ServicoDaConta::eventosDePush(const QString &chave) const {
  const Conta *c = _porChave(chave);
  return c ? c->push : QJsonArray();
}
QJsonArray ServicoDaConta::relatosRecebidos() const { return _relatos; }
QStringList ServicoDaConta::senhasEsquecidas() const { return _esquecidas; }

// ---- scripts and the log ------------------------------------------------------------

void ServicoDaConta::roteirizar(const QString &rota, const Resposta &r) { _roteiros[rota].push_back(r); }
void ServicoDaConta::limparRoteiros() { _roteiros.clear(); }

bool ServicoDaConta::_roteiro(const QString &metodo, const QString &caminho, Resposta &r) {
  auto tomar = [&](const QString &rota) {
    auto it = _roteiros.find(rota);
    if (it == _roteiros.end() || it->empty()) return false;
    r = it->front();
    if (r.vezes > 0 && --it->front().vezes == 0) it->pop_front();
    return true;
  };
  if (tomar(metodo + u' ' + caminho)) return true;
  // The longest "METHOD /prefix/*" that covers the path.
  QString prefixo = caminho;
  for (qsizetype barra = prefixo.lastIndexOf(u'/'); barra >= 0; barra = prefixo.lastIndexOf(u'/')) {
    prefixo.truncate(barra);
    if (tomar(metodo + u' ' + prefixo + QStringLiteral("/*"))) return true;
  }
  return false;
}

void ServicoDaConta::limparPedidos() {
  _pedidos.clear();
  ++_limpezas;
}

QList<ServicoDaConta::Pedido> ServicoDaConta::pedidosDe(const QString &rota) const {
  const qsizetype sp = rota.indexOf(u' ');
  const QByteArray metodo = rota.left(sp).toLatin1();
  QString caminho = rota.mid(sp + 1);
  const bool prefixo = caminho.endsWith(QStringLiteral("/*"));
  if (prefixo) caminho.chop(1);
  QList<Pedido> r;
  for (const Pedido &p : _pedidos) {
    const QString c = QString::fromLatin1(p.caminho);
    if (p.metodo == metodo && (prefixo ? c.startsWith(caminho) : c == caminho)) r << p;
  }
  return r;
}

// ---- serving --------------------------------------------------------------------------

void ServicoDaConta::_atender(const QHttpServerRequest &req, QHttpServerResponder &&resp) {
  Pedido p;
  p.metodo = metodoDe(req.method());
  p.caminho = req.url().path(QUrl::FullyEncoded).toLatin1();
  p.alvo = p.caminho;
  if (req.url().hasQuery()) p.alvo += '?' + req.url().query(QUrl::FullyEncoded).toLatin1();
  p.cabecalhos = req.headers();
  p.corpo = req.body();
  const int indice = guardarPedidos ? int(_pedidos.size()) : -1;
  if (guardarPedidos) _pedidos << p;
  Q_EMIT pedidoRecebido();

  Resposta roteiro;
  Saida saida;
  const bool roteirizada = _roteiro(QString::fromLatin1(p.metodo), QString::fromLatin1(p.caminho), roteiro);
  if (roteirizada && roteiro.status != 0) {
    saida.status = roteiro.status;
    saida.corpo = roteiro.corpo;
    if (saida.corpo.isEmpty() && saida.status >= 400)
      saida.corpo = js(erroDe(QStringLiteral("scripted"), QStringLiteral("Resposta do roteiro.")));
  } else {
    saida = _rotear(p);
  }
  if (roteirizada) {
    for (const auto &[k, v] : roteiro.cabecalhos) {
      if (k.compare("content-type", Qt::CaseInsensitive) == 0) saida.tipo = v;
      else saida.cabecalhos << qMakePair(k, v);
    }
    saida.atrasoMs = roteiro.atrasoMs;
    saida.calada = roteiro.calada;
    saida.gotejar = roteiro.gotejar;
  }
  saida.metodo = p.metodo;
  saida.caminho = p.caminho;
  saida.indice = indice;
  saida.limpezas = _limpezas;
  auto responder = std::make_shared<QHttpServerResponder>(std::move(resp));
  if (!roteirizada && _ponteLocal(p, saida, responder)) return;
  if (!roteirizada && _mensageiro(p, saida, responder)) return;
  _entregar(std::move(saida), responder);
}

namespace {
void tomarDaEquipe(ServicoDaConta::Saida &saida, const EquipeFalsa::Saida &r);
} // namespace

void ServicoDaConta::_entregar(Saida saida, std::shared_ptr<QHttpServerResponder> resp) {
  if (saida.quandoPronta) {
    const bool roteirizada = saida.atrasoMs > 0 || saida.calada || saida.gotejar;
    // A scripted delay or trickle takes the answer as it stands now.
    const std::optional<EquipeFalsa::Saida> ja = saida.quandoPronta(roteirizada || saida.esperaMs == 0);
    if (!ja) {
      _segurar(std::move(saida), std::move(resp));
      return;
    }
    tomarDaEquipe(saida, *ja);
  }
  if (saida.calada) {
    _http->calados.push_back(resp);
    Q_EMIT atendido(saida.metodo, saida.caminho, 0);
    return;
  }
  if (saida.atrasoMs > 0) {
    QPointer<QTcpSocket> socket = resp->socket();
    QTimer::singleShot(saida.atrasoMs, this, [this, saida, resp, socket] {
      if (socket && socket->state() == QAbstractSocket::ConnectedState) _escrever(saida, resp);
    });
    return;
  }
  _escrever(saida, resp);
}

namespace {
void tomarDaEquipe(ServicoDaConta::Saida &saida, const EquipeFalsa::Saida &r) {
  saida.status = r.status;
  saida.corpo = r.corpo;
  saida.tipo = r.tipo;
  saida.quandoPronta = nullptr;
  if (auto soltar = std::exchange(saida.aoSoltar, nullptr)) soltar();
}
} // namespace

void ServicoDaConta::_segurar(Saida saida, std::shared_ptr<QHttpServerResponder> resp) {
  auto l = std::make_shared<Longa>();
  l->socket = resp->socket();
  l->resp = std::move(resp);
  l->saida = std::move(saida);
  auto *t = new QTimer(this);
  t->setSingleShot(true);
  l->prazo = t;
  std::weak_ptr<Longa> fraca = l;
  connect(t, &QTimer::timeout, this, [this, fraca] {
    if (auto x = fraca.lock()) _soltarLonga(x, true);
  });
  if (l->socket)
    connect(l->socket, &QTcpSocket::disconnected, this, [this, fraca] {
      if (auto x = fraca.lock()) _soltarLonga(x, false, true);
    });
  t->start(l->saida.esperaMs);
  _longas << l;
  Q_EMIT atendido(l->saida.metodo, l->saida.caminho, 0);
}

void ServicoDaConta::_soltarLonga(const std::shared_ptr<Longa> &l, bool fim, bool caiu) {
  if (!_longas.contains(l)) return;
  std::optional<EquipeFalsa::Saida> r;
  if (!caiu) {
    r = l->saida.quandoPronta(fim);
    if (!r) return;
  }
  _longas.removeAll(l);
  if (l->prazo) l->prazo->deleteLater();
  if (caiu || !l->socket || l->socket->state() != QAbstractSocket::ConnectedState) {
    if (auto soltar = std::exchange(l->saida.aoSoltar, nullptr)) soltar();
    return;
  }
  Saida saida = l->saida;
  tomarDaEquipe(saida, *r);
  l->saida.aoSoltar = nullptr;
  _escrever(saida, l->resp);
}

void ServicoDaConta::_acordarLongas() {
  const auto longas = _longas;
  for (const auto &l : longas) _soltarLonga(l, false);
}

namespace {
// Writes pieces one after another, `intervalo` apart, then the body's end
// (a chunked body's closing chunk); gone with its connection.
class Escoador : public QObject {
public:
  Escoador(std::shared_ptr<QHttpServerResponder> resp, QList<QByteArray> pedacos, QByteArray fim, int intervalo,
           QObject *dono)
      : QObject(dono), _resp(std::move(resp)), _pedacos(std::move(pedacos)), _fim(std::move(fim)),
        _socket(_resp->socket()) {
    connect(&_timer, &QTimer::timeout, this, &Escoador::_proximo);
    _timer.start(intervalo);
    _proximo();
  }

private:
  void _proximo() {
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState || _pedacos.isEmpty()) {
      if (_socket && _socket->state() == QAbstractSocket::ConnectedState) _resp->writeBody(_fim);
      _timer.stop();
      deleteLater();
      return;
    }
    _resp->writeBody(_pedacos.takeFirst());
  }
  std::shared_ptr<QHttpServerResponder> _resp;
  QList<QByteArray> _pedacos;
  QByteArray _fim;
  QPointer<QTcpSocket> _socket;
  QTimer _timer;
};
} // namespace

void ServicoDaConta::_escrever(const Saida &saida, const std::shared_ptr<QHttpServerResponder> &resp) {
  if (saida.indice >= 0 && saida.limpezas == _limpezas) _pedidos[saida.indice].status = saida.status;
  Q_EMIT atendido(saida.metodo, saida.caminho, saida.status);
  auto st = QHttpServerResponder::StatusCode(saida.status);
  if (saida.eventos || saida.emPedacos) {
    resp->writeStatusLine(st);
    resp->writeHeader("Content-Type", saida.eventos ? QByteArrayLiteral("text/event-stream") : saida.tipo);
    resp->writeHeader("Cache-Control", "no-cache");
    for (const auto &[k, v] : saida.cabecalhos) resp->writeHeader(k, v);
    resp->writeHeader("Transfer-Encoding", "chunked");
    if (saida.eventos) {
      resp->writeBody(QByteArray());
      auto o = std::make_shared<Ouvinte>(Ouvinte{saida.contaId, resp, resp->socket()});
      _ouvintes << o;
      connect(resp->socket(), &QTcpSocket::disconnected, this, [this, o] {
        if (_ouvintes.removeAll(o)) Q_EMIT ouvinteSaiu();
      });
      Conta *c = nullptr;
      for (const auto &x : std::as_const(_contas))
        if (x->id == saida.contaId) c = x.get();
      if (!c) return;
      pedaco(*resp, linhaDeEvento("ready", {{QStringLiteral("cursor"), c->contador}}, 0));
      // Every change after the asked cursor, in the order the changes took.
      QList<QPair<qint64, QByteArray>> depois;
      for (const QJsonObject &conv : std::as_const(c->conversas)) {
        const qint64 rev = conv.value(QStringLiteral("revision")).toInteger();
        if (rev > saida.desde)
          depois.append({rev, linhaDeEvento("conversation.updated",
                                             {{QStringLiteral("id"), conv.value(QStringLiteral("id"))},
                                              {QStringLiteral("revision"), rev},
                                              {QStringLiteral("client_id"), conv.value(QStringLiteral("client_id"))}},
                                             rev)});
      }
      for (const QJsonValue &v : std::as_const(c->apagadas)) {
        const qint64 rev = v.toObject().value(QStringLiteral("revision")).toInteger();
        if (rev > saida.desde) depois.append({rev, linhaDeEvento("conversation.deleted", v.toObject(), rev)});
      }
      std::sort(depois.begin(), depois.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
      for (const auto &d : std::as_const(depois)) pedaco(*resp, d.second);
      Q_EMIT ouvinteConectado();
      return;
    }
    // A streamed answer: its pieces one by one, then the closing chunk.
    QList<QByteArray> pedacos;
    for (const QByteArray &x : saida.pedacos) pedacos << comoPedaco(x);
    resp->writeBody(QByteArray());
    new Escoador(resp, pedacos, QByteArrayLiteral("0\r\n\r\n"), saida.intervaloMs, this);
    return;
  }
  if (!saida.gotejar) {
    resp->writeStatusLine(st);
    resp->writeHeader("Content-Type", saida.tipo);
    for (const auto &[k, v] : saida.cabecalhos) resp->writeHeader(k, v);
    resp->writeHeader("Content-Length", QByteArray::number(saida.corpo.size()));
    resp->writeBody(saida.corpo);
    return;
  }
  // A body that trickles: the head at once, then one byte at a time.
  resp->writeStatusLine(st);
  resp->writeHeader("Content-Type", saida.tipo);
  for (const auto &[k, v] : saida.cabecalhos) resp->writeHeader(k, v);
  resp->writeHeader("Content-Length", QByteArray::number(saida.corpo.size()));
  resp->writeBody(QByteArray());
  QList<QByteArray> bytes;
  for (char b : saida.corpo) bytes << QByteArray(1, b);
  new Escoador(resp, bytes, {}, std::max(intervaloDoGotejoMs, 1), this);
}

void ServicoDaConta::escreverNoFluxo(const QString &chave, const QByteArray &bruto) {
  const Conta *c = _porChave(chave);
  if (!c) return;
  for (const auto &o : std::as_const(_ouvintes))
    if (o->socket && o->contaId == c->id) pedaco(*o->resp, bruto);
}

void ServicoDaConta::_emitir(const Conta &c, const QByteArray &evento, const QJsonObject &dados, qint64 id) {
  const QByteArray linha = linhaDeEvento(evento, dados, id);
  for (const auto &o : std::as_const(_ouvintes))
    if (o->socket && o->contaId == c.id) pedaco(*o->resp, linha);
}

// Route helpers.
namespace {
ServicoDaConta::Saida ok(const QJsonObject &o, int status = 200) {
  ServicoDaConta::Saida s;
  s.status = status;
  s.corpo = js(o);
  return s;
}
ServicoDaConta::Saida falha(int status, const QString &tipo, const QString &mensagem, const QJsonObject &extra = {}) {
  return ok(erroDe(tipo, mensagem, extra), status);
}
ServicoDaConta::Saida naoHa() { return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); }
ServicoDaConta::Saida semChave() {
  return falha(401, QStringLiteral("invalid_credentials"), QStringLiteral("Chave inválida ou expirada."));
}
ServicoDaConta::Saida pedidoRuim(const QString &m) { return falha(400, QStringLiteral("invalid_request"), m); }
ServicoDaConta::Saida okSimples() { return ok({{QStringLiteral("ok"), true}}); }
ServicoDaConta::Saida doSocial(const SocialFalso::Saida &r) {
  ServicoDaConta::Saida s;
  s.status = r.status;
  s.corpo = r.corpo;
  s.tipo = r.tipo;
  return s;
}

// The conditional write's check: none without "If-Match", else a 409 that
// names the current revision.
std::optional<ServicoDaConta::Saida> conflito(const ServicoDaConta::Pedido &p, qint64 atual) {
  const QByteArray h = p.cabecalho("If-Match").trimmed();
  if (h.isEmpty()) return std::nullopt;
  bool lido = false;
  const qint64 dado = h.toLongLong(&lido);
  if (lido && dado == atual) return std::nullopt;
  return falha(409, QStringLiteral("conflict"), QStringLiteral("revisão atual (%1)").arg(atual));
}

bool corpoRuim(const ServicoDaConta::Pedido &p) {
  if (p.corpo.trimmed().isEmpty()) return false;
  return !QJsonDocument::fromJson(p.corpo).isObject();
}

QString consulta(const ServicoDaConta::Pedido &p, const QString &chave) {
  const qsizetype q = p.alvo.indexOf('?');
  if (q < 0) return {};
  return QUrlQuery(QString::fromLatin1(p.alvo.mid(q + 1))).queryItemValue(chave, QUrl::FullyDecoded);
}
bool temConsulta(const ServicoDaConta::Pedido &p, const QString &chave) {
  const qsizetype q = p.alvo.indexOf('?');
  return q >= 0 && QUrlQuery(QString::fromLatin1(p.alvo.mid(q + 1))).hasQueryItem(chave);
}
} // namespace

// The house tool server: streamable HTTP in JSON mode, two tools, the
// account key as its bearer.
namespace {
constexpr qsizetype kMaiorChaveDoCofre = 65536;
} // namespace

// The account's SSH key vault: the key and its passphrase sealed as one
// document under a fresh nonce, beside what names the connection.
ServicoDaConta::Saida ServicoDaConta::_cofreSsh(const Pedido &p, const QString &acao) {
  Conta *c = _contaDaChave(p.cabecalho("Authorization"));
  if (!c) return semChave();
  // It keeps no session open for the account.
  if (acao == u"sessoes" && p.metodo == "GET") return ok({{QStringLiteral("data"), QJsonArray()}});
  if (p.metodo != "POST") return naoHa();
  if (corpoRuim(p)) return pedidoRuim(QStringLiteral("O corpo precisa ser um objeto JSON."));
  const QJsonObject corpo = p.json();
  const QString id = corpo.value(QStringLiteral("conexao_id")).toString();
  if (id.isEmpty() || id.size() > 200) return pedidoRuim(QStringLiteral("Informe a conexão."));
  if (acao == u"desligar") {
    c->cofreSsh.remove(id);
    _mudou();
    return okSimples();
  }
  if (acao != u"guardar") return naoHa();
  const QString pem = corpo.value(QStringLiteral("chave_pem")).toString();
  if (!pem.startsWith(QLatin1String("-----BEGIN")) || pem.size() > kMaiorChaveDoCofre)
    return pedidoRuim(QStringLiteral("A chave precisa estar em PEM."));
  QJsonObject segredo{{QStringLiteral("chave_pem"), pem}};
  if (corpo.contains(QStringLiteral("senha_chave"))) segredo[QStringLiteral("senha_chave")] = corpo.value(QStringLiteral("senha_chave"));
  QByteArray nonce(12, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 3);
  bool selou = false;
  const QByteArray selado = gcm(true, chaveDoCofre, nonce, QJsonDocument(segredo).toJson(QJsonDocument::Compact), &selou);
  if (!selou) return falha(500, QStringLiteral("internal"), QStringLiteral("Não consegui guardar a chave."));
  c->cofreSsh[id] = QJsonObject{{QStringLiteral("host"), corpo.value(QStringLiteral("host")).toString()},
                                {QStringLiteral("porta"), corpo.value(QStringLiteral("porta")).toInt(22)},
                                {QStringLiteral("usuario"), corpo.value(QStringLiteral("usuario")).toString()},
                                {QStringLiteral("selada"), QString::fromLatin1(QByteArray(nonce + selado).toBase64())},
                                {QStringLiteral("guardada_em"), agoraMs() / 1000}};
  _mudou();
  return okSimples();
}

QJsonObject ServicoDaConta::cofreSsh(const QString &chave) const {
  const Conta *c = _porChave(chave);
  if (!c) return {};
  const auto digest = [](const QString &t) {
    return t.isEmpty() ? QString()
                       : QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex());
  };
  QJsonObject r;
  for (auto it = c->cofreSsh.begin(); it != c->cofreSsh.end(); ++it) {
    const QJsonObject o = it.value().toObject();
    const QByteArray selada = QByteArray::fromBase64(o.value(QStringLiteral("selada")).toString().toLatin1());
    bool abriu = false;
    const QByteArray aberto = selada.size() > 12 ? gcm(false, chaveDoCofre, selada.left(12), selada.mid(12), &abriu) : QByteArray();
    const QJsonObject segredo = abriu ? QJsonDocument::fromJson(aberto).object() : QJsonObject();
    r[it.key()] = QJsonObject{{QStringLiteral("host"), o.value(QStringLiteral("host"))},
                              {QStringLiteral("porta"), o.value(QStringLiteral("porta"))},
                              {QStringLiteral("usuario"), o.value(QStringLiteral("usuario"))},
                              {QStringLiteral("chave_sha256"), digest(segredo.value(QStringLiteral("chave_pem")).toString())},
                              {QStringLiteral("senha_sha256"), digest(segredo.value(QStringLiteral("senha_chave")).toString())}};
  }
  return r;
}

ServicoDaConta::Saida ServicoDaConta::_casa(const Pedido &p) {
  Conta *c = _contaDaChave(p.cabecalho("Authorization"));
  if (!c) return semChave();
  ++c->pedidosDaCasa;
  const QJsonObject pedido = p.json();
  const QString metodo = pedido.value(QStringLiteral("method")).toString();
  if (!pedido.contains(QStringLiteral("id"))) {
    Saida vazia;
    vazia.status = 202;
    return vazia;
  }
  const auto resposta = [&](const QJsonObject &resultado) {
    return ok({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
               {QStringLiteral("id"), pedido.value(QStringLiteral("id"))},
               {QStringLiteral("result"), resultado}});
  };
  if (metodo == u"initialize")
    return resposta({{QStringLiteral("protocolVersion"),
                      pedido.value(QStringLiteral("params")).toObject().value(QStringLiteral("protocolVersion"))},
                     {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
                     {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("vexora-casa")},
                                                               {QStringLiteral("version"), QStringLiteral("1.0")}}}});
  const auto ferramenta = [](const QString &nome, const QString &descricao) {
    return QJsonObject{{QStringLiteral("name"), nome},
                       {QStringLiteral("description"), descricao},
                       {QStringLiteral("inputSchema"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                    {QStringLiteral("properties"),
                                     QJsonObject{{QStringLiteral("texto"),
                                                  QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}}}}}};
  };
  if (metodo == u"tools/list")
    return resposta({{QStringLiteral("tools"),
                      QJsonArray{ferramenta(QStringLiteral("previsao_do_tempo"), QStringLiteral("A previsão do tempo de uma cidade.")),
                                 ferramenta(QStringLiteral("cotacao"), QStringLiteral("A cotação de uma moeda."))}}});
  if (metodo == u"tools/call") {
    const QJsonObject params = pedido.value(QStringLiteral("params")).toObject();
    ++c->chamadasDaCasa;
    const QString texto = params.value(QStringLiteral("name")).toString() + QStringLiteral(": ") +
                          params.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("texto")).toString();
    return resposta({{QStringLiteral("content"),
                      QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), texto}}}}});
  }
  return ok({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
             {QStringLiteral("id"), pedido.value(QStringLiteral("id"))},
             {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32601}, {QStringLiteral("message"), QStringLiteral("Method not found")}}}});
}

ServicoDaConta::Saida ServicoDaConta::_rotear(const Pedido &p) {
  const QStringList s = segmentos(p.caminho);
  const bool post = p.metodo == "POST";
  if (s == QStringList{QStringLiteral("social"), QStringLiteral("autorizar")} && p.metodo == "GET") {
    const qsizetype q = p.alvo.indexOf('?');
    return doSocial(_social->pagina(q < 0 ? QByteArray() : p.alvo.mid(q + 1)));
  }
  if (s == QStringList{QStringLiteral("mcp"), QStringLiteral("casa")} && post) return _casa(p);
  if (s.size() == 2 && s[0] == u"ssh-nuvem") return _cofreSsh(p, s[1]);
  if (s.size() == 1 && (s[0] == u"relato-intake" || s[0] == u"relato-criar") && post) return _relato(p, s);
  if (s.size() >= 2 && s[0] == u"v1") {
    if (s.size() == 2 && s[1] == u"models" && p.metodo == "GET") return _modelo(p);
    if (s.size() == 3 && s[1] == u"chat" && s[2] == u"completions" && post) return _modelo(p);
    if (s[1] == u"qb" && s.size() >= 3) return _rotearQb(p, s.mid(2));
  }
  return naoHa();
}

ServicoDaConta::Saida ServicoDaConta::_rotearQb(const Pedido &p, const QStringList &s) {
  const QByteArray &m = p.metodo;
  const QJsonObject corpo = p.json();
  // The reset answers the same whatever it is given: it never tells whether
  // an account exists.
  if (s == QStringList{QStringLiteral("senha"), QStringLiteral("esqueci")} && m == "POST") {
    _esquecidas << normalizarEmail(corpo.value(QStringLiteral("email")).toString());
    _mudou();
    return okSimples();
  }
  if (corpoRuim(p) && m != "GET") return pedidoRuim(QStringLiteral("O corpo precisa ser um objeto JSON."));

  // Without a key: social sign-in and the pairing mailbox.
  if (s[0] == u"social" || s[0] == u"pareamento" || s == QStringList{QStringLiteral("auth"), QStringLiteral("social")}) {
    const Saida r = doSocial(_social->atender(m, s, corpo, {}));
    if (m != "GET") _mudou();
    return r;
  }
  // Without a key: sign-in, sign-up and the guest device.
  if (s.size() == 2 && s[0] == u"auth" && m == "POST") {
    const QString acao = s[1];
    if (acao == u"signin") {
      const QString email = normalizarEmail(corpo.value(QStringLiteral("email")).toString());
      for (const auto &c : std::as_const(_contas))
        if (!c->convidado && c->email == email && c->senha == corpo.value(QStringLiteral("password")).toString())
          return ok(sessaoJson(*c));
      return falha(401, QStringLiteral("invalid_credentials"), QStringLiteral("E-mail ou senha incorretos."));
    }
    if (acao == u"signup") {
      const QString email = normalizarEmail(corpo.value(QStringLiteral("email")).toString());
      const QString senha = corpo.value(QStringLiteral("password")).toString();
      if (!email.contains(u'@') || senha.isEmpty())
        return pedidoRuim(QStringLiteral("Informe um e-mail e uma senha."));
      if (!chaveDe(email).isEmpty())
        return falha(409, QStringLiteral("email_taken"), QStringLiteral("Este e-mail já tem uma conta."));
      Conta &c = _novaConta(email, senha, corpo.value(QStringLiteral("name")).toString(), false);
      c.indicacao = corpo.value(QStringLiteral("indicacao")).toString();
      _mudou();
      return ok(sessaoJson(c));
    }
    if (acao == u"dispositivo") {
      const QString aparelho = corpo.value(QStringLiteral("device_id")).toString().trimmed();
      if (aparelho.isEmpty()) return pedidoRuim(QStringLiteral("Informe o aparelho."));
      for (const auto &c : std::as_const(_contas))
        if (c->convidado && c->aparelho == aparelho) return ok(sessaoJson(*c));
      Conta &c = _novaConta({}, {}, {}, true);
      c.aparelho = aparelho;
      _mudou();
      return ok(sessaoJson(c));
    }
    return naoHa();
  }
  Conta *conta = _contaDaChave(p.cabecalho("Authorization"));
  if (!conta) return semChave();
  Conta &c = *conta;
  const QString raizDaRota = s[0];
  const qint64 agoraS = agoraMs() / 1000;

  if (raizDaRota == u"relato" && s.size() == 1 && m == "POST") return _relato(p, s);
  if (s.size() >= 2 && s[0] == u"conta" && s[1] == u"social") {
    const Saida r = doSocial(_social->atender(m, s, corpo, c.id));
    if (m != "GET") _mudou();
    return r;
  }
  if (raizDaRota == u"conversations") return _conversas(c, p, s);
  if (raizDaRota == u"executor-pairings") {
    const qsizetype q = p.alvo.indexOf('?');
    const CaixaDoExecutorFalsa::Resposta r =
        _caixa->atender(m, s.mid(1), QUrlQuery(q < 0 ? QString() : QString::fromLatin1(p.alvo.mid(q + 1))),
                        p.cabecalho("Authorization"), p.corpo);
    if (r.status == 0) return naoHa();
    Saida saida;
    saida.status = r.status;
    saida.corpo = r.corpo;
    return saida;
  }
  if (QStringList{QStringLiteral("skills"), QStringLiteral("google"), QStringLiteral("github"),
                  QStringLiteral("whatsapp"), QStringLiteral("database"), QStringLiteral("email"),
                  QStringLiteral("conectores")}
          .contains(raizDaRota))
    return _conectores(c, p, s);

  if (raizDaRota == u"me" && s.size() == 1) {
    // A guest device's key has no account behind it: the client's account
    // probe reads this refusal as a guest key.
    if (c.convidado) return falha(403, QStringLiteral("guest_no_account"), QStringLiteral("Entre com uma conta para ver a conta."));
    if (m == "GET") return ok(contaJson(c, _usoDaConta(c)));
    if (m == "POST") {
      if (corpo.contains(QStringLiteral("nome"))) c.nome = corpo.value(QStringLiteral("nome")).toString().trimmed();
      if (corpo.contains(QStringLiteral("foto"))) c.avatar = corpo.value(QStringLiteral("foto")).toString();
      _mudou();
      return ok(contaJson(c, _usoDaConta(c)));
    }
  }
  if (s == QStringList{QStringLiteral("conta"), QStringLiteral("excluir")} && m == "POST") {
    if (corpo.value(QStringLiteral("confirmar")) != QJsonValue(true))
      return pedidoRuim(QStringLiteral("Confirme a exclusão."));
    if (!c.convidado && corpo.value(QStringLiteral("senha")).toString() != c.senha)
      return falha(401, QStringLiteral("invalid_credentials"), QStringLiteral("Senha incorreta."));
    for (const auto &o : std::as_const(_ouvintes))
      if (o->contaId == c.id && o->socket) o->socket->disconnectFromHost();
    const QString id = c.id;
    _contas.removeIf([&id](const auto &x) { return x->id == id; });
    _mudou();
    return okSimples();
  }
  if (raizDaRota == u"recuperacao" && s.size() == 1) {
    if (m == "GET")
      return ok({{QStringLiteral("email"), c.recuperacao.value(QStringLiteral("email"))},
                 {QStringLiteral("confirmado"), c.recuperacao.value(QStringLiteral("confirmado")).toBool()},
                 {QStringLiteral("pendente"), c.recuperacao.contains(QStringLiteral("codigo"))}});
    if (m == "DELETE") {
      c.recuperacao = {};
      _mudou();
      return okSimples();
    }
    if (m == "POST" && corpo.contains(QStringLiteral("email"))) {
      const QString email = normalizarEmail(corpo.value(QStringLiteral("email")).toString());
      if (!email.contains(u'@')) return pedidoRuim(QStringLiteral("E-mail inválido."));
      c.recuperacao = {{QStringLiteral("email"), email}, {QStringLiteral("confirmado"), false},
                       {QStringLiteral("codigo"), QString::number(100000 + QRandomGenerator::global()->bounded(900000))}};
      _mudou();
      return ok({{QStringLiteral("ok"), true}, {QStringLiteral("enviado"), true}});
    }
    if (m == "POST" && corpo.contains(QStringLiteral("codigo"))) {
      if (!c.recuperacao.contains(QStringLiteral("codigo")) ||
          texto(corpo.value(QStringLiteral("codigo"))) != c.recuperacao.value(QStringLiteral("codigo")).toString())
        return falha(400, QStringLiteral("invalid_code"), QStringLiteral("Código incorreto."));
      c.recuperacao.remove(QStringLiteral("codigo"));
      c.recuperacao[QStringLiteral("confirmado")] = true;
      _mudou();
      return ok({{QStringLiteral("ok"), true}, {QStringLiteral("confirmado"), true}});
    }
    return pedidoRuim(QStringLiteral("Informe o e-mail ou o código."));
  }
  if (raizDaRota == u"link" && s.size() == 1 && m == "GET") {
    const QString cliente = consulta(p, QStringLiteral("client_id"));
    for (const QJsonObject &conv : std::as_const(c.conversas))
      if (!cliente.isEmpty() && conv.value(QStringLiteral("client_id")).toString() == cliente)
        return ok({{QStringLiteral("conversation_id"), conv.value(QStringLiteral("id"))}});
    return naoHa();
  }
  if (s.size() == 3 && s[0] == u"library" && s[1] == u"files" && m == "GET") {
    const QJsonObject a = c.arquivos.value(s[2]).toObject();
    if (a.isEmpty()) return naoHa();
    Saida saida;
    saida.corpo = QByteArray::fromBase64(a.value(QStringLiteral("base64")).toString().toLatin1());
    saida.tipo = a.value(QStringLiteral("mime")).toString().toLatin1();
    return saida;
  }
  if (raizDaRota == u"storage" && s.size() == 1 && m == "GET") {
    qint64 usado = 0;
    for (auto it = c.arquivos.begin(); it != c.arquivos.end(); ++it)
      usado += it.value().toObject().value(QStringLiteral("size")).toInteger();
    return ok({{QStringLiteral("unlimited"), false}, {QStringLiteral("used_bytes"), usado},
               {QStringLiteral("limit_bytes"), qint64(1) << 30}});
  }
  if (raizDaRota == u"espaco" && s.size() == 1) {
    if (m == "PUT") {
      c.espaco = corpo;
      c.espaco.remove(QStringLiteral("revisao"));
      ++c.revisaoDoEspaco;
      _mudou();
    } else if (m != "GET") {
      return naoHa();
    }
    QJsonObject e = c.espaco;
    e[QStringLiteral("revisao")] = c.revisaoDoEspaco;
    return ok(e);
  }
  if (raizDaRota == u"memories") {
    if (s.size() == 1 && m == "GET") return ok({{QStringLiteral("data"), c.memorias}});
    if (s.size() == 1 && m == "POST") {
      const QString t = corpo.value(QStringLiteral("texto")).toString();
      if (t.trimmed().isEmpty()) return pedidoRuim(QStringLiteral("A memória precisa de um texto."));
      const QJsonObject mem{{QStringLiteral("id"), _novoId("mem")},
                            {QStringLiteral("texto"), t},
                            {QStringLiteral("ativa"), corpo.value(QStringLiteral("ativa")).toBool(true)},
                            {QStringLiteral("automatica"), corpo.value(QStringLiteral("automatica")).toBool(false)},
                            {QStringLiteral("origem"), corpo.value(QStringLiteral("origem")).toString()},
                            {QStringLiteral("revisao"), 1},
                            {QStringLiteral("created_at"), agoraMs()},
                            {QStringLiteral("updated_at"), agoraMs()}};
      c.memorias.append(mem);
      _mudou();
      return ok(mem);
    }
    if (s.size() == 2) {
      for (qsizetype i = 0; i < c.memorias.size(); ++i) {
        QJsonObject mem = c.memorias[i].toObject();
        if (mem.value(QStringLiteral("id")).toString() != s[1]) continue;
        if (m == "DELETE") {
          c.memorias.removeAt(i);
          _mudou();
          return okSimples();
        }
        if (m != "PATCH") return naoHa();
        if (auto recusa = conflito(p, mem.value(QStringLiteral("revisao")).toInteger())) return *recusa;
        for (const char *k : {"texto", "ativa", "automatica", "origem"})
          if (corpo.contains(QLatin1String(k))) mem[QLatin1String(k)] = corpo.value(QLatin1String(k));
        mem[QStringLiteral("revisao")] = mem.value(QStringLiteral("revisao")).toInteger() + 1;
        mem[QStringLiteral("updated_at")] = agoraMs();
        c.memorias[i] = mem;
        _mudou();
        return ok(mem);
      }
      return naoHa();
    }
  }
  if (raizDaRota == u"mcps") {
    if (s.size() == 1 && m == "GET") return ok(colecaoDeMcps(c));
    if (s.size() == 2 && (m == "PUT" || m == "DELETE")) {
      if (auto recusa = conflito(p, c.revisaoDosMcps)) return *recusa;
      QJsonObject d = corpo;
      d[QStringLiteral("slug")] = s[1];
      escreverMcp(c, s[1], m == "PUT" ? &d : nullptr);
      _mudou();
      return ok(colecaoDeMcps(c));
    }
  }
  if (s == QStringList{QStringLiteral("automacoes"), QStringLiteral("sync")} && m == "POST") {
    const QString aparelho = corpo.value(QStringLiteral("aparelho_id")).toString();
    for (const QJsonValue &v : corpo.value(QStringLiteral("automacoes")).toArray()) {
      QJsonObject a = v.toObject();
      const QString id = texto(a.value(QStringLiteral("id"))).trimmed();
      if (id.isEmpty()) continue;
      if (!a.contains(QStringLiteral("aparelho_id"))) a[QStringLiteral("aparelho_id")] = aparelho;
      qsizetype onde = -1;
      for (qsizetype i = 0; i < c.automacoes.size(); ++i)
        if (texto(c.automacoes[i].toObject().value(QStringLiteral("id"))) == id) onde = i;
      if (onde < 0) {
        c.automacoes.append(a);
        continue;
      }
      // A run another device asked for stays asked until this device's
      // confirmation reaches it.
      const qint64 pedida = c.automacoes[onde].toObject().value(QStringLiteral("executar_agora_em")).toInteger();
      if (pedida > a.value(QStringLiteral("executar_agora_em")).toInteger())
        a[QStringLiteral("executar_agora_em")] = pedida;
      c.automacoes[onde] = a;
    }
    _mudou();
    return ok({{QStringLiteral("data"), c.automacoes}});
  }
  if (raizDaRota == u"push" && s.size() >= 2) {
    c.push.append(QJsonObject{{QStringLiteral("caminho"), s.mid(1).join(u'/')},
                              {QStringLiteral("metodo"), QString::fromLatin1(m)},
                              {QStringLiteral("corpo"), corpo},
                              {QStringLiteral("em"), agoraS}});
    while (c.push.size() > 200) c.push.removeFirst();
    _mudou();
    return okSimples();
  }
  if (raizDaRota == u"sessoes") {
    if (s.size() == 1 && m == "POST") {
      if (corpo.value(QStringLiteral("aparelho_id")).toString().trimmed().isEmpty())
        return pedidoRuim(QStringLiteral("Informe o aparelho."));
      registrarSessao(c, corpo, agoraS);
      _mudou();
      return okSimples();
    }
    if (s.size() == 1 && m == "GET") {
      const QString este = QString::fromUtf8(p.cabecalho("x-vexora-aparelho"));
      QJsonArray lista;
      for (const QJsonValue &v : std::as_const(c.sessoes)) {
        QJsonObject o = v.toObject();
        o[QStringLiteral("este")] = !este.isEmpty() && o.value(QStringLiteral("aparelho_id")).toString() == este;
        lista.append(o);
      }
      return ok({{QStringLiteral("data"), lista}});
    }
    if (s.size() == 2 && m == "DELETE") {
      QJsonArray restam;
      for (const QJsonValue &v : std::as_const(c.sessoes))
        if (v.toObject().value(QStringLiteral("aparelho_id")).toString() != s[1]) restam.append(v);
      if (restam.size() == c.sessoes.size()) return naoHa();
      c.sessoes = restam;
      _mudou();
      return okSimples();
    }
  }
  if (raizDaRota == u"atividade" && s.size() == 1 && m == "GET") return ok({{QStringLiteral("data"), c.atividade}});
  if (raizDaRota == u"usage") {
      const QJsonObject uso = _usoDaConta(c);
    if (s.size() == 1 && m == "GET" && !c.documentoDeUso.isEmpty()) return ok(c.documentoDeUso);
    if (s.size() == 4 && s[1] == u"resets" && s[3] == u"redeem" && m == "POST" && !c.documentoDeUso.isEmpty()) {
      c.redefinicoesPedidas << s[2];
      QJsonObject r = c.documentoDeUso.value(QStringLiteral("redefinicoes_uso")).toObject();
      QJsonArray lista = r.value(QStringLiteral("data")).toArray();
      for (qsizetype i = 0; i < lista.size(); ++i) {
        QJsonObject e = lista[i].toObject();
        if (e.value(QStringLiteral("id")).toVariant().toString() != s[2] ||
            e.value(QStringLiteral("estado")).toString() != u"disponivel")
          continue;
        e[QStringLiteral("estado")] = QStringLiteral("usada");
        lista[i] = e;
        r[QStringLiteral("data")] = lista;
        c.documentoDeUso[QStringLiteral("redefinicoes_uso")] = r;
        return okSimples();
      }
      return naoHa();
    }
    if (s.size() == 1 && m == "GET") {
      const int limite = uso.value(QStringLiteral("limite")).toInt();
      const qint64 resto = kDiaMs - agoraMs() % kDiaMs;
      return ok({{QStringLiteral("ilimitado"), limite == 0 && !c.tokensDeHoje},
                 {QStringLiteral("hoje"), QJsonObject{{QStringLiteral("respostas"), uso.value(QStringLiteral("hoje"))},
                                                      {QStringLiteral("limite"), limite},
                                                      {QStringLiteral("tokens"), _tokensDeHoje(c, uso).first},
                                                      {QStringLiteral("limite_tokens"), _tokensDeHoje(c, uso).second}}},
                 {QStringLiteral("semana"), QJsonObject{{QStringLiteral("respostas"), uso.value(QStringLiteral("semana"))},
                                                        {QStringLiteral("limite"), limite * 7}}},
                 {QStringLiteral("plano"), QJsonObject{{QStringLiteral("nome"), c.rotulo}}},
                 {QStringLiteral("creditos"), QJsonObject{{QStringLiteral("saldo_centavos"), c.creditos}}},
                 {QStringLiteral("reinicia"), QJsonObject{{QStringLiteral("dia_em"), resto / 1000}}},
                 {QStringLiteral("redefinicoes"), QJsonArray::fromStringList(c.redefinicoes)}});
    }
    if (s.size() == 4 && s[1] == u"resets" && s[3] == u"redeem" && m == "POST") {
      if (!c.redefinicoes.removeOne(s[2])) return naoHa();
      c.porDia.remove(QString::number(agoraMs() / kDiaMs));
      _mudou();
      return okSimples();
    }
  }
  if (raizDaRota == u"creditos" && s.size() == 1 && m == "GET")
    return ok({{QStringLiteral("saldo_centavos"), c.creditos}, {QStringLiteral("lancamentos"), c.lancamentos}});
  if (raizDaRota == u"payments" && m == "GET") {
    if (s.size() == 1) return ok({{QStringLiteral("data"), c.pagamentos}, {QStringLiteral("assinatura"), c.assinatura}});
    if (s.size() == 3 && s[2] == u"comprovante" && c.comprovantes.contains(s[1]))
      return ok(c.comprovantes.value(s[1]).toObject());
    if (s.size() == 3 && s[2] == u"comprovante") {
      for (const QJsonValue &v : std::as_const(c.pagamentos))
        if (v.toObject().value(QStringLiteral("id")).toString() == s[1])
          return ok({{QStringLiteral("id"), s[1]},
                     {QStringLiteral("url"), QString(raiz() + QStringLiteral("/comprovantes/") +
                                                         QString::fromLatin1(QUrl::toPercentEncoding(s[1])))}});
      return naoHa();
    }
  }
  if (raizDaRota == u"inbox") {
    auto contagem = [&c] {
      int n = 0;
      for (const QJsonValue &v : std::as_const(c.avisos)) n += v.toObject().value(QStringLiteral("lida")).toBool() ? 0 : 1;
      return n;
    };
    if (s.size() == 1 && m == "GET") return ok({{QStringLiteral("data"), c.avisos}, {QStringLiteral("nao_lidas"), contagem()}});
    if (s.size() == 2 && m == "POST") {
      bool achou = false;
      for (qsizetype i = 0; i < c.avisos.size(); ++i) {
        QJsonObject a = c.avisos[i].toObject();
        if (s[1] != u"lidas" && a.value(QStringLiteral("id")).toString() != s[1]) continue;
        a[QStringLiteral("lida")] = true;
        c.avisos[i] = a;
        achou = true;
      }
      if (!achou && s[1] != u"lidas") return naoHa();
      _mudou();
      return ok({{QStringLiteral("ok"), true}, {QStringLiteral("nao_lidas"), contagem()}});
    }
  }
  if (raizDaRota == u"nuvem" && s.size() == 1 && m == "GET")
    return ok({{QStringLiteral("base_url"), c.nuvem.value(QStringLiteral("base_url")).toString()},
               {QStringLiteral("token"), c.nuvem.value(QStringLiteral("token")).toString()}});
  if (raizDaRota == u"search" && s.size() == 1 && m == "POST") {
    const QString q = corpo.value(QStringLiteral("query")).toString().trimmed();
    if (q.isEmpty()) return pedidoRuim(QStringLiteral("Informe a pesquisa."));
    const int limite = std::clamp(corpo.value(QStringLiteral("limit")).toInt(5), 1, 10);
    QJsonArray resultados;
    for (int i = 1; i <= limite; ++i)
      resultados.append(QJsonObject{
          {QStringLiteral("title"), QStringLiteral("Resultado %1 sobre %2").arg(i).arg(q)},
          {QStringLiteral("url"), QStringLiteral("https://exemplo.invalid/%1?q=%2")
                                      .arg(i)
                                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(q)))},
          {QStringLiteral("snippet"), QStringLiteral("Trecho do resultado %1.").arg(i)}});
    return ok({{QStringLiteral("results"), resultados}});
  }
  if (raizDaRota == u"link-preview" && s.size() == 1 && m == "GET") {
    const QString url = consulta(p, QStringLiteral("url"));
    if (url.isEmpty()) return pedidoRuim(QStringLiteral("Informe o endereço."));
    return ok({{QStringLiteral("url"), url}, {QStringLiteral("titulo"), QStringLiteral("Página de exemplo")},
               {QStringLiteral("descricao"), QString()}});
  }
  if (raizDaRota == u"uso" && s.size() == 1 && m == "POST") {
    const QString recurso = corpo.value(QStringLiteral("recurso")).toString().trimmed();
    if (recurso.isEmpty()) return pedidoRuim(QStringLiteral("Informe o recurso."));
    c.recursos[recurso] = c.recursos.value(recurso).toInt() + 1;
    _mudou();
    return okSimples();
  }
  if (raizDaRota == u"uso-modo" && s.size() == 1 && m == "POST") {
    const QString modo = corpo.value(QStringLiteral("modo")).toString();
    QJsonObject u = c.usoModo.value(modo).toObject();
    for (const char *k : {"entrada", "saida", "chamadas"})
      u[QLatin1String(k)] = u.value(QLatin1String(k)).toInteger() + corpo.value(QLatin1String(k)).toInteger();
    c.usoModo[modo] = u;
    _mudou();
    return okSimples();
  }
  if (s == QStringList{QStringLiteral("telemetry"), QStringLiteral("coding")} && m == "POST") {
    ++c.telemetria;
    _mudou();
    return okSimples();
  }
  // The team space and the messenger own their payloads: recorded, and
  // answered by scripts; the administration asks for the role.
  if (raizDaRota == u"equipe") {
    const qsizetype q = p.alvo.indexOf('?');
    const EquipeFalsa::Saida r = _equipeFalsa->atender(m, s.mid(1), q < 0 ? QByteArray() : p.alvo.mid(q + 1), p.corpo,
                                                       {c.id, c.nome, c.email});
    if (m != "GET") _mudou();
    Saida saida;
    saida.status = r.status;
    saida.corpo = r.corpo;
    saida.tipo = r.tipo;
    saida.quandoPronta = r.quandoPronta;
    saida.esperaMs = r.esperaMs;
    saida.aoSoltar = r.aoSoltar;
    return saida;
  }
  if (raizDaRota == u"admin") {
    if (c.role.compare(QStringLiteral("admin"), Qt::CaseInsensitive) != 0 && c.plano != u"admin")
      return falha(403, QStringLiteral("forbidden"), QStringLiteral("Só administradores."));
    const qsizetype q = p.alvo.indexOf('?');
    const EquipeFalsa::Saida r =
        s.value(1) == u"painel"
            ? _painel->atender(m, s.mid(2), p.corpo, c.id)
            : _administracao->atender(m, s.mid(1), q < 0 ? QByteArray() : p.alvo.mid(q + 1), p.corpo, c.email);
    if (m != "GET") _mudou();
    Saida saida;
    saida.status = r.status;
    saida.corpo = r.corpo;
    saida.quandoPronta = r.quandoPronta;
    saida.esperaMs = r.esperaMs;
    saida.aoSoltar = r.aoSoltar;
    return saida;
  }
  return naoHa();
}

ServicoDaConta::Saida ServicoDaConta::_conversas(Conta &c, const Pedido &p, const QStringList &s) {
  const QByteArray &m = p.metodo;
  const QJsonObject corpo = p.json();
  const qint64 agoraS = agoraMs() / 1000;
  if (s.size() == 1 && m == "GET") {
    const QString limiteTexto = consulta(p, QStringLiteral("limit"));
    const int limite = limiteTexto.isEmpty() ? 50 : std::clamp(limiteTexto.toInt(), 1, 50);
    std::optional<qint64> antes;
    const QString cur = consulta(p, QStringLiteral("cursor"));
    if (!cur.isEmpty()) {
      antes = revisaoDoCursor(cur);
      if (!antes) return falha(400, QStringLiteral("invalid_cursor"), QStringLiteral("Cursor inválido."));
    }
    QList<QJsonObject> lista;
    for (const QJsonObject &conv : std::as_const(c.conversas))
      if (!antes || conv.value(QStringLiteral("revision")).toInteger() < *antes) lista << conv;
    std::sort(lista.begin(), lista.end(), [](const QJsonObject &a, const QJsonObject &b) {
      return a.value(QStringLiteral("revision")).toInteger() > b.value(QStringLiteral("revision")).toInteger();
    });
    QJsonArray dados;
    for (qsizetype i = 0; i < lista.size() && i < limite; ++i) dados.append(semMensagens(lista[i]));
    const bool mais = lista.size() > limite;
    QJsonArray apagadas;
    if (!antes)
      for (const QJsonValue &v : std::as_const(c.apagadas)) {
        QJsonObject l = v.toObject();
        l.remove(QStringLiteral("revision"));
        apagadas.append(l);
      }
    const QJsonValue proximo = mais ? QJsonValue(cursorDaPagina(lista[limite - 1].value(QStringLiteral("revision")).toInteger()))
                                    : QJsonValue(QJsonValue::Null);
    return ok({{QStringLiteral("data"), dados},
               {QStringLiteral("next_cursor"), proximo},
               {QStringLiteral("has_more"), mais},
               {QStringLiteral("deleted"), apagadas}});
  }
  if (s.size() == 2 && s[1] == u"events" && m == "GET") {
    Saida saida;
    saida.eventos = true;
    saida.contaId = c.id;
    QString desde = consulta(p, QStringLiteral("cursor"));
    if (!temConsulta(p, QStringLiteral("cursor"))) desde = QString::fromLatin1(p.cabecalho("Last-Event-ID"));
    saida.desde = desde.toLongLong();
    return saida;
  }
  if (s.size() < 2) return naoHa();
  const QString id = s[1];
  if (!c.conversas.contains(id)) return falha(404, QStringLiteral("not_found"), QStringLiteral("Conversa não encontrada."));
  QJsonObject conv = c.conversas.value(id);
  const qint64 rev = conv.value(QStringLiteral("revision")).toInteger();
  if (s.size() == 2) {
    if (m == "GET") return ok(conv);
    if (m == "PATCH") {
      if (auto recusa = conflito(p, rev)) return *recusa;
      for (const char *k : {"title", "model", "pinned"})
        if (corpo.contains(QLatin1String(k))) conv[QLatin1String(k)] = corpo.value(QLatin1String(k));
      _mudarConversa(c, conv);
      return ok(conv);
    }
    if (m == "DELETE") {
      if (auto recusa = conflito(p, rev)) return *recusa;
      const QJsonObject lapide = apagarConversa(c, id, agoraS);
      _emitir(c, "conversation.deleted", lapide, lapide.value(QStringLiteral("revision")).toInteger());
      _mudou();
      return ok({{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}, {QStringLiteral("deleted_at"), agoraS}});
    }
    return naoHa();
  }
  QJsonArray msgs = conv.value(QStringLiteral("messages")).toArray();
  // The next free position among a message's media.
  const auto proximoIndice = [](const QJsonObject &msg) {
    qint64 n = 0;
    for (const char *k : {"files", "images"})
      for (const QJsonValue &v : msg.value(QLatin1String(k)).toArray())
        n = std::max(n, v.toObject().value(QStringLiteral("index")).toInteger() + 1);
    for (const QJsonValue &v : msg.value(QStringLiteral("deleted_media")).toArray()) n = std::max(n, v.toInteger() + 1);
    return n;
  };
  const auto guardar = [this, &c](const QString &nome, const QString &mime, const QByteArray &bytes) {
    // The service names its files by 32 hexadecimal digits.
    const QString arq = QString::fromLatin1(QCryptographicHash::hash(QByteArray(_novoId("arq").toUtf8() + c.id.toUtf8()),
                                                                     QCryptographicHash::Md5).toHex());
    c.arquivos[arq] = QJsonObject{{QStringLiteral("nome"), nome}, {QStringLiteral("mime"), mime},
                                  {QStringLiteral("size"), qint64(bytes.size())},
                                  {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}};
    return arq;
  };
  if (s.size() == 3 && s[2] == u"media" && m == "PUT") {
    if (auto recusa = conflito(p, rev)) return *recusa;
    qsizetype alvo = -1;
    for (qsizetype i = 0; i < msgs.size(); ++i)
      if (msgs[i].toObject().value(QStringLiteral("role")).toString() == u"assistant") alvo = i;
    if (alvo < 0) return pedidoRuim(QStringLiteral("A conversa não tem resposta para receber imagens."));
    QJsonObject msg = msgs[alvo].toObject();
    QJsonArray arquivos = msg.value(QStringLiteral("files")).toArray();
    for (const QJsonValue &v : corpo.value(QStringLiteral("images")).toArray()) {
      const QString dados = v.toObject().value(QStringLiteral("data")).toString();
      const qsizetype virgula = dados.indexOf(u',');
      if (!dados.startsWith(QStringLiteral("data:image/")) || virgula < 0)
        return pedidoRuim(QStringLiteral("Imagem inválida."));
      const QString mime = dados.mid(5, dados.indexOf(u';') - 5);
      const QByteArray bytes = QByteArray::fromBase64(dados.mid(virgula + 1).toLatin1());
      const qint64 indice = proximoIndice(msg);
      const bool sensivel = v.toObject().value(QStringLiteral("sensitive")).toBool();
      const QJsonObject f{{QStringLiteral("id"), guardar(QString(QStringLiteral("imagem.") + mime.section(u'/', 1)), mime, bytes)},
                          {QStringLiteral("name"), QString(QStringLiteral("imagem.") + mime.section(u'/', 1))},
                          {QStringLiteral("mime"), mime},
                          {QStringLiteral("size"), qint64(bytes.size())},
                          {QStringLiteral("index"), indice},
                          {QStringLiteral("type"), QStringLiteral("image")},
                          {QStringLiteral("sensitive"), sensivel}};
      arquivos.append(f);
      msg[QStringLiteral("files")] = arquivos;
    }
    msgs[alvo] = msg;
    conv[QStringLiteral("messages")] = msgs;
    _mudarConversa(c, conv);
    return ok(conv);
  }
  if (s.size() == 3 && s[2] == u"files" && m == "PUT") {
    if (auto recusa = conflito(p, rev)) return *recusa;
    const QString msgId = corpo.value(QStringLiteral("message_id")).toString();
    const QString papel = corpo.value(QStringLiteral("target_role")).toString(QStringLiteral("user"));
    qsizetype alvo = -1;
    for (qsizetype i = 0; i < msgs.size(); ++i) {
      const QJsonObject o = msgs[i].toObject();
      if (msgId.isEmpty() ? o.value(QStringLiteral("role")).toString() == papel
                          : o.value(QStringLiteral("id")).toString() == msgId)
        alvo = i;
    }
    if (alvo < 0) return naoHa();
    QJsonObject msg = msgs[alvo].toObject();
    QJsonArray arquivos = msg.value(QStringLiteral("files")).toArray();
    QJsonArray subidos;
    for (const QJsonValue &v : corpo.value(QStringLiteral("files")).toArray()) {
      const QJsonObject f = v.toObject();
      const QByteArray bytes = QByteArray::fromBase64(f.value(QStringLiteral("base64")).toString().toLatin1());
      const QString mime = f.value(QStringLiteral("mime")).toString(QStringLiteral("application/octet-stream"));
      const QString nome = f.value(QStringLiteral("name")).toString(QStringLiteral("arquivo"));
      const qint64 indice = proximoIndice(msg);
      const QString arq = guardar(nome, mime, bytes);
      arquivos.append(QJsonObject{{QStringLiteral("id"), arq}, {QStringLiteral("name"), nome},
                                  {QStringLiteral("mime"), mime}, {QStringLiteral("size"), qint64(bytes.size())},
                                  {QStringLiteral("index"), indice},
                                  {QStringLiteral("type"), mime.startsWith(QStringLiteral("image/")) ? QStringLiteral("image")
                                                                                                     : QStringLiteral("file")}});
      msg[QStringLiteral("files")] = arquivos;
      subidos.append(QJsonObject{{QStringLiteral("client_index"), f.value(QStringLiteral("client_index"))},
                                 {QStringLiteral("id"), arq}, {QStringLiteral("index"), indice},
                                 {QStringLiteral("size"), qint64(bytes.size())}});
    }
    msgs[alvo] = msg;
    conv[QStringLiteral("messages")] = msgs;
    _mudarConversa(c, conv);
    return ok({{QStringLiteral("uploaded"), subidos}, {QStringLiteral("conversation"), semMensagens(conv)}});
  }
  if (s.size() == 3 && s[2] == u"media" && m == "DELETE") {
    if (auto recusa = conflito(p, rev)) return *recusa;
    for (const QJsonValue &v : corpo.value(QStringLiteral("items")).toArray()) {
      const QString msgId = v.toObject().value(QStringLiteral("message_id")).toString();
      const qint64 indice = v.toObject().value(QStringLiteral("index")).toInteger();
      for (qsizetype i = 0; i < msgs.size(); ++i) {
        QJsonObject msg = msgs[i].toObject();
        if (msg.value(QStringLiteral("id")).toString() != msgId) continue;
        for (const char *k : {"files", "images"}) {
          QJsonArray restam;
          for (const QJsonValue &x : msg.value(QLatin1String(k)).toArray()) {
            if (x.toObject().value(QStringLiteral("index")).toInteger() != indice) restam.append(x);
            else c.arquivos.remove(x.toObject().value(QStringLiteral("id")).toString());
          }
          msg[QLatin1String(k)] = restam;
        }
        QJsonArray apagadas = msg.value(QStringLiteral("deleted_media")).toArray();
        apagadas.append(indice);
        msg[QStringLiteral("deleted_media")] = apagadas;
        msgs[i] = msg;
      }
    }
    conv[QStringLiteral("messages")] = msgs;
    _mudarConversa(c, conv);
    return ok({{QStringLiteral("ok"), true}, {QStringLiteral("conversation"), semMensagens(conv)}});
  }
  if (s.size() == 3 && s[2] == u"share") {
    if (m == "POST") {
      QString ficha = c.compartilhados.value(id).toString();
      if (ficha.isEmpty()) ficha = QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 16));
      c.compartilhados[id] = ficha;
      _mudou();
      return ok({{QStringLiteral("url"), QString(raiz() + QStringLiteral("/c/") + ficha)},
                 {QStringLiteral("aberto"), true},
                 {QStringLiteral("exige_conta"), false}});
    }
    if (m == "DELETE") {
      c.compartilhados.remove(id);
      _mudou();
      return okSimples();
    }
  }
  return naoHa();
}

ServicoDaConta::Saida ServicoDaConta::_conectores(Conta &c, const Pedido &p, const QStringList &s) {
  const QByteArray &m = p.metodo;
  const QJsonObject corpo = p.json();
  const auto ligado = [&c](const QString &id) { return c.conexoes.value(id).toObject().value(QStringLiteral("conectado")).toBool(); };
  const auto marcar = [this, &c](const QString &id, const QJsonObject &info) {
    if (info.isEmpty()) c.conexoes.remove(id);
    else c.conexoes[id] = info;
    _mudou();
  };
  const QString r = s[0];
  if (r == u"skills" && s.size() == 1) {
    // The catalogue: the service's own skills and the other services'
    // accounts, each with its state for this account.
    const auto catalogo = [&] {
      struct Item { const char *id, *nome, *categoria, *conexao; bool padrao; };
      static const Item itens[] = {
          {"pesquisa_web", "Pesquisa na web", "habilidade", nullptr, true},
          {"gerar_imagem", "Gerar imagens", "habilidade", nullptr, true},
          {"planilhas", "Planilhas", "habilidade", nullptr, false},
          {"google_gmail", "Gmail", "conexao", "google", false},
          {"google_agenda", "Google Agenda", "conexao", "google", false},
          {"github", "GitHub", "conexao", "github", false},
          {"email_privado", "E-mail", "conexao", "email", false},
          {"database_read", "Banco de dados", "conexao", "database", false},
          {"whatsapp", "WhatsApp", "conexao", "whatsapp", false},
      };
      QJsonArray lista;
      for (const Item &i : itens) {
        const QString id = QLatin1String(i.id);
        QJsonObject e{{QStringLiteral("id"), id}, {QStringLiteral("nome"), QString::fromUtf8(i.nome)},
                      {QStringLiteral("categoria"), QLatin1String(i.categoria)},
                      {QStringLiteral("ligada"), c.habilidades.value(id).toBool(i.padrao)}};
        if (i.conexao) e[QStringLiteral("conectado")] = ligado(QLatin1String(i.conexao));
        lista.append(e);
      }
      return lista;
    };
    if (m == "POST") {
      const QString id = corpo.value(QStringLiteral("id")).toString();
      bool existe = false;
      for (const QJsonValue &v : catalogo()) existe = existe || v.toObject().value(QStringLiteral("id")).toString() == id;
      if (!existe) return falha(404, QStringLiteral("not_found"), QStringLiteral("Habilidade não encontrada."));
      c.habilidades[id] = corpo.value(QStringLiteral("ligar")).toBool();
      _mudou();
    } else if (m != "GET") {
      return naoHa();
    }
    return ok({{QStringLiteral("data"), catalogo()}});
  }
  if ((r == u"google" || r == u"github") && s.size() <= 2) {
    if (s.size() == 2 && s[1] == u"iniciar" && m == "POST") {
      // No consent page here: the account counts as connected from the next check.
      marcar(r, {{QStringLiteral("conectado"), false}, {QStringLiteral("pendente"), true}});
      return ok({{QStringLiteral("url"), QString(raiz() + QStringLiteral("/autorizar/") + r)}});
    }
    if (s.size() == 1 && m == "GET") {
      QJsonObject info = c.conexoes.value(r).toObject();
      if (info.value(QStringLiteral("pendente")).toBool())
        marcar(r, info = {{QStringLiteral("conectado"), true}, {QStringLiteral("email"), c.email}});
      return ok({{QStringLiteral("conectado"), info.value(QStringLiteral("conectado")).toBool()},
                 {QStringLiteral("email"), info.value(QStringLiteral("email"))}});
    }
    if (s.size() == 1 && m == "DELETE") {
      marcar(r, {});
      return okSimples();
    }
    return naoHa();
  }
  const auto portaBoa = [](const QJsonValue &v) { return v.isDouble() && v.toInteger() >= 1 && v.toInteger() <= 65535; };
  if (r == u"whatsapp") {
    if (s.size() == 1 && m == "POST") {
      const QString numero = corpo.value(QStringLiteral("numero")).toString();
      const QString id = corpo.value(QStringLiteral("phone_number_id")).toString();
      if (numero.isEmpty() || id.isEmpty() || corpo.value(QStringLiteral("token")).toString().isEmpty())
        return pedidoRuim(QStringLiteral("Informe o número, o Phone Number ID e o token permanente."));
      // The token stays out of the stored state: only what a list shows.
      QJsonObject info = c.conexoes.value(r).toObject();
      QJsonArray numeros = info.value(QStringLiteral("numeros")).toArray();
      numeros.append(QJsonObject{{QStringLiteral("phone_number_id"), id}, {QStringLiteral("pista"), numero.right(4)}});
      marcar(r, {{QStringLiteral("conectado"), true}, {QStringLiteral("numeros"), numeros}});
      return okSimples();
    }
    if (s.size() == 1 && m == "DELETE") {
      const QString id = consulta(p, QStringLiteral("phone_number_id"));
      QJsonArray restam;
      for (const QJsonValue &n : c.conexoes.value(r).toObject().value(QStringLiteral("numeros")).toArray())
        if (!id.isEmpty() && n.toObject().value(QStringLiteral("phone_number_id")).toString() != id) restam.append(n);
      marcar(r, restam.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("conectado"), true}, {QStringLiteral("numeros"), restam}});
      return okSimples();
    }
    if (s.size() == 3 && s[1] == u"coexistencia" && s[2] == u"iniciar" && m == "POST")
      return ok({{QStringLiteral("url"), QString(raiz() + QStringLiteral("/autorizar/whatsapp"))},
                 {QStringLiteral("state"), _novoId("coex")}});
    if (s.size() == 3 && s[1] == u"coexistencia" && s[2] == u"status" && m == "GET")
      return ok({{QStringLiteral("status"), QStringLiteral("pending")}});
    return naoHa();
  }
  if ((r == u"database" || r == u"email") && s.size() == 1) {
    if (m == "DELETE") {
      marcar(r, {});
      return okSimples();
    }
    if (m != "POST") return naoHa();
    if (r == u"database") {
      if (!portaBoa(corpo.value(QStringLiteral("port")))) return pedidoRuim(QStringLiteral("A porta precisa ficar entre 1 e 65535."));
      if (corpo.value(QStringLiteral("host")).toString().isEmpty())
        return pedidoRuim(QStringLiteral("Não consegui alcançar o banco: informe o servidor."));
      marcar(r, {{QStringLiteral("conectado"), true}, {QStringLiteral("host"), corpo.value(QStringLiteral("host"))},
                 {QStringLiteral("engine"), corpo.value(QStringLiteral("engine"))},
                 {QStringLiteral("label"), corpo.value(QStringLiteral("label"))}});
      return okSimples();
    }
    if (!portaBoa(corpo.value(QStringLiteral("imap_port"))) || !portaBoa(corpo.value(QStringLiteral("smtp_port"))))
      return pedidoRuim(QStringLiteral("A porta precisa ficar entre 1 e 65535."));
    if (corpo.value(QStringLiteral("password")).toString().isEmpty())
      return pedidoRuim(QStringLiteral("O servidor de e-mail recusou o usuário ou a senha."));
    marcar(r, {{QStringLiteral("conectado"), true}, {QStringLiteral("email"), corpo.value(QStringLiteral("email"))}});
    return okSimples();
  }
  if (r == u"conectores") {
    if (s.size() == 1 && m == "GET") {
      QJsonArray lista;
      struct Conector { const char *slug, *nome, *descricao; };
      static const Conector conectores[] = {{"notion", "Notion", "Páginas e bases do seu espaço."},
                                            {"slack", "Slack", "Canais e mensagens do seu time."},
                                            {"drive", "Google Drive", "Arquivos da sua conta Google."}};
      for (const Conector &k : conectores) {
        const QString chave = QStringLiteral("conector:") + QLatin1String(k.slug);
        QJsonObject info = c.conexoes.value(chave).toObject();
        if (info.value(QStringLiteral("pendente")).toBool()) marcar(chave, info = {{QStringLiteral("conectado"), true}});
        lista.append(QJsonObject{{QStringLiteral("slug"), QLatin1String(k.slug)},
                                 {QStringLiteral("nome"), QString::fromUtf8(k.nome)},
                                 {QStringLiteral("descricao"), QString::fromUtf8(k.descricao)},
                                 {QStringLiteral("conectado"), info.value(QStringLiteral("conectado")).toBool()}});
      }
      return ok({{QStringLiteral("conectores"), lista}});
    }
    if (s.size() == 3 && s[2] == u"iniciar" && m == "POST") {
      marcar(QStringLiteral("conector:") + s[1], {{QStringLiteral("conectado"), false}, {QStringLiteral("pendente"), true}});
      // The service's sign-in page is always https; nothing here serves it,
      // the list turns "conectado" at its next reading.
      return ok({{QStringLiteral("url"), QString(QStringLiteral("https://conectores.vexora.test/autorizar/") +
                                                 QString::fromLatin1(QUrl::toPercentEncoding(s[1])))},
                 {QStringLiteral("conectado"), false}});
    }
    if (s.size() == 2 && m == "DELETE") {
      marcar(QStringLiteral("conector:") + s[1], {});
      return okSimples();
    }
  }
  return naoHa();
}

void ServicoDaConta::definirCotaDoMes(const QString &chave, qint64 usados, qint64 limite) {
  if (Conta *c = _porChave(chave)) {
    c->tokensDoMes = std::max<qint64>(usados, 0);
    c->limiteDoMes = std::max<qint64>(limite, 0);
  }
  _mudou();
}

std::optional<ServicoDaConta::Saida> ServicoDaConta::_recusaDoMes(const Conta &c) const {
  if (c.convidado || c.limiteDoMes <= 0 || c.tokensDoMes < c.limiteDoMes) return std::nullopt;
  const QJsonObject usage{{QStringLiteral("tokens_month"), c.tokensDoMes},
                          {QStringLiteral("token_limit_month"), c.limiteDoMes},
                          {QStringLiteral("tokens"), 0},
                          {QStringLiteral("token_limit"), 0}};
  return falha(429, QStringLiteral("daily_limit_reached"),
               QStringLiteral("Você usou toda a cota de tokens do seu plano neste mês; ela volta no dia 1."),
               {{QStringLiteral("code"), QStringLiteral("daily_limit_reached")}, {QStringLiteral("usage"), usage}});
}

ServicoDaConta::Saida ServicoDaConta::_modelo(const Pedido &p) {
  Conta *conta = _contaDaChave(p.cabecalho("Authorization"));
  if (!conta) return semChave();
  Conta &c = *conta;
  const qint64 agoraS = agoraMs() / 1000;
  if (p.metodo == "GET") {
    QJsonArray modelos;
    for (const char *id : {"vexora-zade", "vexora-zade-code"})
      modelos.append(QJsonObject{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("object"), QStringLiteral("model")},
                                 {QStringLiteral("created"), 1718000000}, {QStringLiteral("owned_by"), QStringLiteral("vexora")}});
    return ok({{QStringLiteral("object"), QStringLiteral("list")}, {QStringLiteral("data"), modelos}});
  }
  if (!QJsonDocument::fromJson(p.corpo).isObject()) return pedidoRuim(QStringLiteral("O corpo precisa ser um objeto JSON."));
  const QJsonObject corpo = p.json();
  if (std::optional<Saida> recusa = _recusaDoMes(c)) return *recusa;
  const QJsonObject uso = _usoDaConta(c);
  const int limite = uso.value(QStringLiteral("limite")).toInt();
  const int hoje = uso.value(QStringLiteral("hoje")).toInt();
  if (limite > 0 && hoje >= limite) {
    const QJsonObject usage{{QStringLiteral("messages"), hoje}, {QStringLiteral("message_limit"), limite},
                            {QStringLiteral("tokens"), 0}, {QStringLiteral("token_limit"), 0}};
    if (c.convidado)
      return falha(429, QStringLiteral("guest_limit"),
                   QStringLiteral("Você usou as %1 respostas de hoje sem conta. Crie uma conta para continuar.").arg(limite),
                   {{QStringLiteral("code"), QStringLiteral("guest_limit")}, {QStringLiteral("usage"), usage}});
    return falha(429, QStringLiteral("daily_limit_reached"),
                 QStringLiteral("Você chegou às %1 respostas do seu plano hoje. Elas voltam amanhã.").arg(limite),
                 {{QStringLiteral("code"), QStringLiteral("daily_limit_reached")}, {QStringLiteral("usage"), usage}});
  }
  // One more answer today; days older than the week are forgotten.
  const qint64 dia = agoraMs() / kDiaMs;
  QJsonObject dias{{QString::number(dia), c.porDia.value(QString::number(dia)).toInt() + 1}};
  for (auto it = c.porDia.begin(); it != c.porDia.end(); ++it)
    if (it.key().toLongLong() > dia - 7 && it.key().toLongLong() != dia) dias.insert(it.key(), it.value());
  c.porDia = dias;

  QString pergunta;
  QJsonValue daPessoa;
  for (const QJsonValue &v : corpo.value(QStringLiteral("messages")).toArray())
    if (v.toObject().value(QStringLiteral("role")).toString() == u"user") {
      daPessoa = v.toObject().value(QStringLiteral("content"));
      pergunta = textoDaMensagem(daPessoa);
    }
  QString resposta = QStringLiteral("Certo! Esta é a resposta do serviço local da Vexora.");
  QJsonObject chamada;
  const bool comFerramentas = !corpo.value(QStringLiteral("tools")).toArray().isEmpty();
  if (comFerramentas) {
    pedidosComFerramentas << corpo;
    while (pedidosComFerramentas.size() > 50) pedidosComFerramentas.removeFirst();
  }
  if (comFerramentas && !passosDoModelo.empty()) {
    const QJsonObject passo = passosDoModelo.front();
    passosDoModelo.pop_front();
    if (passo.contains(QStringLiteral("ferramenta"))) {
      const QString argumentos =
          QString::fromUtf8(QJsonDocument(passo.value(QStringLiteral("argumentos")).toObject()).toJson(QJsonDocument::Compact));
      chamada = {{QStringLiteral("id"), QString(QStringLiteral("call_") + _novoId("f"))},
                 {QStringLiteral("type"), QStringLiteral("function")},
                 {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), passo.value(QStringLiteral("ferramenta")).toString()},
                                                          {QStringLiteral("arguments"), argumentos}}}};
    } else {
      resposta = passo.value(QStringLiteral("texto")).toString();
    }
  } else if (!respostasDoModelo.empty()) {
    resposta = respostasDoModelo.front();
    respostasDoModelo.pop_front();
  }
  // A question asking for a web search, while the client offers its search
  // tool, gets a call of that tool; the tool's answer gets a sentence citing
  // the first result's address.
  static const QString kPedidoDeBusca = QStringLiteral("Pesquise na internet: ");
  const QJsonArray historico = corpo.value(QStringLiteral("messages")).toArray();
  const QJsonObject ultima = historico.isEmpty() ? QJsonObject() : historico.last().toObject();
  bool ofereceBusca = false;
  for (const QJsonValue &t : corpo.value(QStringLiteral("tools")).toArray())
    ofereceBusca = ofereceBusca || t.toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("name")) ==
                                       QStringLiteral("pesquisar_internet");
  if (chamada.isEmpty() && pergunta.startsWith(kPedidoDeBusca) && ultima.value(QStringLiteral("role")) == QStringLiteral("user") && ofereceBusca) {
    const QJsonObject argumentos{{QStringLiteral("consulta"), pergunta.mid(kPedidoDeBusca.size()).trimmed()}};
    chamada = {{QStringLiteral("id"), QStringLiteral("call_busca_1")},
               {QStringLiteral("type"), QStringLiteral("function")},
               {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), QStringLiteral("pesquisar_internet")},
                                                        {QStringLiteral("arguments"), QString::fromUtf8(js(argumentos))}}}};
  } else if (pergunta.startsWith(kPedidoDeBusca) && ultima.value(QStringLiteral("role")) == QStringLiteral("tool")) {
    const QJsonObject achado = QJsonDocument::fromJson(textoDaMensagem(ultima.value(QStringLiteral("content"))).toUtf8()).object();
    const QString url = achado.value(QStringLiteral("resultados")).toArray().first().toObject().value(QStringLiteral("url")).toString();
    resposta = url.isEmpty() ? QStringLiteral("A pesquisa não trouxe nada.") : QStringLiteral("Segundo a pesquisa: ") + url;
  }
  const QString modelo = corpo.value(QStringLiteral("model")).toString(QStringLiteral("vexora-zade"));
  c.atividade.prepend(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("resposta")},
                                  {QStringLiteral("modelo"), modelo}, {QStringLiteral("em"), agoraS}});
  while (c.atividade.size() > 50) c.atividade.removeLast();

  // Filing the exchange: the conversation with that id, else the one whose
  // client id it is, else a new one that takes it as its client id.
  const QString espelho = QString::fromUtf8(p.cabecalho("X-Vexora-Conversation")).trimmed();
  // A tool call is no exchange yet: the answer after the tool's result is.
  if (!espelho.isEmpty() && chamada.isEmpty()) {
    QJsonObject conv = c.conversas.value(espelho);
    if (conv.isEmpty())
      for (const QJsonObject &x : std::as_const(c.conversas))
        if (x.value(QStringLiteral("client_id")).toString() == espelho) conv = x;
    const QString falada = mensagemDaPessoa(daPessoa);
    if (conv.isEmpty())
      conv = {{QStringLiteral("id"), _novoId("c")},
              {QStringLiteral("title"), falada.isEmpty() ? QStringLiteral("Nova conversa") : falada.left(60)},
              {QStringLiteral("model"), modelo},
              {QStringLiteral("created_at"), agoraS},
              {QStringLiteral("pinned"), false},
              {QStringLiteral("origem"), QString::fromUtf8(p.cabecalho("X-Vexora-Origem-Zade"))},
              {QStringLiteral("client_id"), espelho},
              {QStringLiteral("messages"), QJsonArray()}};
    QJsonArray msgs = conv.value(QStringLiteral("messages")).toArray();
    msgs.append(QJsonObject{{QStringLiteral("id"), _novoId("m")}, {QStringLiteral("role"), QStringLiteral("user")},
                            {QStringLiteral("content"), falada}, {QStringLiteral("created_at"), agoraS}});
    msgs.append(QJsonObject{{QStringLiteral("id"), _novoId("m")}, {QStringLiteral("role"), QStringLiteral("assistant")},
                            {QStringLiteral("content"), resposta}, {QStringLiteral("model"), modelo},
                            {QStringLiteral("created_at"), agoraS}});
    conv[QStringLiteral("messages")] = msgs;
    conv[QStringLiteral("model")] = modelo;
    _mudarConversa(c, conv);
  } else {
    _mudou();
  }

  const QString idDaResposta = QStringLiteral("chatcmpl-") + _novoId("r");
  if (!chamada.isEmpty()) {
    if (!corpo.value(QStringLiteral("stream")).toBool())
      return ok({{QStringLiteral("id"), idDaResposta},
                 {QStringLiteral("object"), QStringLiteral("chat.completion")},
                 {QStringLiteral("created"), agoraS},
                 {QStringLiteral("model"), modelo},
                 {QStringLiteral("choices"),
                  QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                         {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                                 {QStringLiteral("content"), QJsonValue::Null},
                                                                                 {QStringLiteral("tool_calls"), QJsonArray{chamada}}}},
                                         {QStringLiteral("finish_reason"), QStringLiteral("tool_calls")}}}}});
    QJsonObject noPedaco = chamada;
    noPedaco[QStringLiteral("index")] = 0;
    const auto pedaco = [&](const QJsonObject &delta, const QJsonValue &fim) -> QByteArray {
      return "data: " +
             js({{QStringLiteral("id"), idDaResposta},
                 {QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                 {QStringLiteral("created"), agoraS},
                 {QStringLiteral("model"), modelo},
                 {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                    {QStringLiteral("delta"), delta},
                                                                    {QStringLiteral("finish_reason"), fim}}}}}) +
             "\n\n";
    };
    Saida saida;
    saida.emPedacos = true;
    saida.tipo = QByteArrayLiteral("text/event-stream");
    saida.pedacos << pedaco({{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QJsonValue::Null},
                             {QStringLiteral("tool_calls"), QJsonArray{noPedaco}}},
                            QJsonValue::Null)
                  << pedaco(QJsonObject(), QStringLiteral("tool_calls")) << QByteArrayLiteral("data: [DONE]\n\n");
    return saida;
  }
  const QJsonObject contagem{{QStringLiteral("prompt_tokens"), int(pergunta.size() / 4 + 1)},
                             {QStringLiteral("completion_tokens"), int(resposta.size() / 4 + 1)},
                             {QStringLiteral("total_tokens"), int((pergunta.size() + resposta.size()) / 4 + 2)}};
  if (!corpo.value(QStringLiteral("stream")).toBool()) {
    return ok({{QStringLiteral("id"), idDaResposta},
               {QStringLiteral("object"), QStringLiteral("chat.completion")},
               {QStringLiteral("created"), agoraS},
               {QStringLiteral("model"), modelo},
               {QStringLiteral("choices"), QJsonArray{QJsonObject{
                                               {QStringLiteral("index"), 0},
                                               {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                                       {QStringLiteral("content"), resposta}}},
                                               {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
               {QStringLiteral("usage"), contagem}});
  }
  const auto chunk = [&](const QJsonObject &delta, const QJsonValue &fim, bool comUso) -> QByteArray {
    QJsonObject o{{QStringLiteral("id"), idDaResposta},
                  {QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                  {QStringLiteral("created"), agoraS},
                  {QStringLiteral("model"), modelo},
                  {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                     {QStringLiteral("delta"), delta},
                                                                     {QStringLiteral("finish_reason"), fim}}}}};
    if (comUso) o[QStringLiteral("usage")] = contagem;
    return "data: " + js(o) + "\n\n";
  };
  Saida saida;
  saida.emPedacos = true;
  saida.tipo = QByteArrayLiteral("text/event-stream");
  saida.intervaloMs = intervaloDosPedacosMs;
  saida.pedacos << chunk({{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QString()}},
                         QJsonValue::Null, false);
  const int n = std::max(pedacosDaResposta, 1);
  const qsizetype passo = (resposta.size() + n - 1) / n;
  for (qsizetype i = 0; i < resposta.size(); i += std::max<qsizetype>(passo, 1))
    saida.pedacos << chunk({{QStringLiteral("content"), resposta.mid(i, passo)}}, QJsonValue::Null, false);
  saida.pedacos << chunk(QJsonObject(), QStringLiteral("stop"), true) << QByteArrayLiteral("data: [DONE]\n\n");
  return saida;
}

ServicoDaConta::Saida ServicoDaConta::_relato(const Pedido &p, const QStringList &s) {
  const QJsonObject corpo = p.json();
  if (s.first() == u"relato-intake") {
    if (!QJsonDocument::fromJson(p.corpo).isObject()) return pedidoRuim(QStringLiteral("O corpo precisa ser um objeto JSON."));
    QStringList falas;
    for (const QJsonValue &v : corpo.value(QStringLiteral("messages")).toArray())
      if (v.toObject().value(QStringLiteral("role")).toString() == u"user")
        falas << v.toObject().value(QStringLiteral("content")).toString();
    // Two questions, then the ticket.
    if (falas.size() <= 1)
      return ok({{QStringLiteral("ready"), false},
                 {QStringLiteral("reply"), QStringLiteral("Entendi. O que você estava fazendo quando aconteceu?")}});
    if (falas.size() == 2)
      return ok({{QStringLiteral("ready"), false},
                 {QStringLiteral("reply"), QStringLiteral("Isso acontece sempre ou só de vez em quando?")}});
    return ok({{QStringLiteral("ready"), true},
               {QStringLiteral("reply"), QStringLiteral("Obrigado! Já tenho o que preciso para registrar.")},
               {QStringLiteral("ticket"), QJsonObject{{QStringLiteral("titulo"), falas.first().left(80)},
                                                      {QStringLiteral("resumo"), falas.join(u'\n')},
                                                      {QStringLiteral("categoria"), QStringLiteral("problema")}}}});
  }
  QString conta;
  if (s.first() == u"relato") {
    const Conta *c = _contaDaChave(p.cabecalho("Authorization"));
    if (!c) return semChave();
    conta = c->id;
  }
  if (!QJsonDocument::fromJson(p.corpo).isObject())
    return ok({{QStringLiteral("ok"), false}, {QStringLiteral("erro"), QStringLiteral("Pedido inválido.")}}, 400);
  if (corpo.value(QStringLiteral("descricao")).toString().trimmed().isEmpty())
    return ok({{QStringLiteral("ok"), false}, {QStringLiteral("erro"), QStringLiteral("Conte o que aconteceu.")}}, 400);
  QJsonObject r = corpo;
  const QString id = _novoId("relato");
  r[QStringLiteral("id")] = id;
  r[QStringLiteral("conta")] = conta;
  r[QStringLiteral("recebido_em")] = agoraMs() / 1000;
  _relatos.append(r);
  _mudou();
  return ok({{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}});
}

// ---- state --------------------------------------------------------------------------------

namespace {
// One table of an account's plain fields, so that writing and reading the
// state are the same list.
template <typename F> void camposDeTexto(ServicoDaConta::Conta &c, F f) {
  f("id", c.id); f("email", c.email); f("senha", c.senha); f("nome", c.nome); f("chave", c.chave);
  f("role", c.role); f("plano", c.plano); f("rotulo", c.rotulo); f("papel", c.papel); f("avatar", c.avatar);
  f("aparelho", c.aparelho); f("indicacao", c.indicacao);
}
template <typename F> void camposDeJson(ServicoDaConta::Conta &c, F f) {
  f("apagadas", c.apagadas); f("memorias", c.memorias); f("mcps", c.mcps); f("automacoes", c.automacoes);
  f("sessoes", c.sessoes); f("avisos", c.avisos); f("atividade", c.atividade); f("push", c.push);
  f("pagamentos", c.pagamentos); f("atalhos", c.atalhos);
}
template <typename F> void camposDeObjeto(ServicoDaConta::Conta &c, F f) {
  f("espaco", c.espaco); f("recursos", c.recursos); f("uso_modo", c.usoModo); f("conexoes", c.conexoes);
  f("recuperacao", c.recuperacao); f("compartilhados", c.compartilhados); f("por_dia", c.porDia);
  f("habilidades", c.habilidades); f("arquivos", c.arquivos); f("nuvem", c.nuvem); f("cofre_ssh", c.cofreSsh);
}
template <typename F> void camposDeNumero(ServicoDaConta::Conta &c, F f) {
  f("contador", c.contador); f("revisao_do_espaco", c.revisaoDoEspaco); f("revisao_dos_mcps", c.revisaoDosMcps);
  f("creditos", c.creditos); f("tokens_do_mes", c.tokensDoMes); f("limite_do_mes", c.limiteDoMes);
}
} // namespace

QJsonObject ServicoDaConta::estado() const {
  QJsonArray contas;
  for (const auto &x : _contas) {
    Conta &c = *x;
    QJsonObject o;
    camposDeTexto(c, [&o](const char *k, QString &v) { o[QLatin1String(k)] = v; });
    camposDeJson(c, [&o](const char *k, QJsonArray &v) { o[QLatin1String(k)] = v; });
    camposDeObjeto(c, [&o](const char *k, QJsonObject &v) { o[QLatin1String(k)] = v; });
    camposDeNumero(c, [&o](const char *k, qint64 &v) { o[QLatin1String(k)] = v; });
    o[QStringLiteral("convidado")] = c.convidado;
    o[QStringLiteral("qb_mode")] = c.qbMode;
    o[QStringLiteral("limite_diario")] = c.limiteDiario;
    o[QStringLiteral("telemetria")] = c.telemetria;
    o[QStringLiteral("redefinicoes")] = QJsonArray::fromStringList(c.redefinicoes);
    QJsonArray lista;
    for (const QString &id : conversas(c.chave)) lista.append(c.conversas.value(id));
    o[QStringLiteral("conversas")] = lista;
    contas.append(o);
  }
  return {{QStringLiteral("versao"), 1},
          {QStringLiteral("sequencia"), _sequencia},
          {QStringLiteral("contas"), contas},
          {QStringLiteral("relatos"), _relatos},
          {QStringLiteral("senhas_esquecidas"), QJsonArray::fromStringList(_esquecidas)}};
}

bool ServicoDaConta::restaurar(const QJsonObject &doc) {
  _contas.clear();
  _relatos = {};
  _esquecidas.clear();
  _sequencia = 0;
  if (doc.value(QStringLiteral("versao")).toInt() != 1) return false;
  _sequencia = doc.value(QStringLiteral("sequencia")).toInteger();
  _relatos = doc.value(QStringLiteral("relatos")).toArray();
  for (const QJsonValue &v : doc.value(QStringLiteral("senhas_esquecidas")).toArray()) _esquecidas << v.toString();
  for (const QJsonValue &v : doc.value(QStringLiteral("contas")).toArray()) {
    const QJsonObject o = v.toObject();
    auto x = std::make_shared<Conta>();
    Conta &c = *x;
    camposDeTexto(c, [&o](const char *k, QString &f) { f = o.value(QLatin1String(k)).toString(f); });
    camposDeJson(c, [&o](const char *k, QJsonArray &f) { f = o.value(QLatin1String(k)).toArray(); });
    camposDeObjeto(c, [&o](const char *k, QJsonObject &f) { f = o.value(QLatin1String(k)).toObject(); });
    camposDeNumero(c, [&o](const char *k, qint64 &f) { f = o.value(QLatin1String(k)).toInteger(); });
    c.convidado = o.value(QStringLiteral("convidado")).toBool();
    c.qbMode = o.value(QStringLiteral("qb_mode")).toBool(true);
    c.limiteDiario = o.value(QStringLiteral("limite_diario")).toInt();
    c.telemetria = o.value(QStringLiteral("telemetria")).toInt();
    for (const QJsonValue &r : o.value(QStringLiteral("redefinicoes")).toArray()) c.redefinicoes << r.toString();
    for (const QJsonValue &conv : o.value(QStringLiteral("conversas")).toArray())
      c.conversas.insert(conv.toObject().value(QStringLiteral("id")).toString(), conv.toObject());
    if (c.chave.isEmpty()) continue;
    _contas << x;
  }
  return true;
}

// ---- the phone bridge's relay ------------------------------------------------------

namespace {
QString chaveDaPonte(const QString &a, const QString &b) { return a + u'|' + b; }
QString textoJson(const QJsonValue &v) {
  return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : QString();
}
} // namespace

bool ServicoDaConta::_ponteLocal(const Pedido &p, Saida base, const std::shared_ptr<QHttpServerResponder> &resp) {
  const QStringList s = segmentos(p.caminho);
  if (s.size() != 5 || s[0] != u"v1" || s[1] != u"qb" || s[2] != u"ponte-local") return false;
  if (!_ponte) _ponte = std::make_unique<Ponte>();
  const auto responder = [&](const Saida &saida) {
    Saida r = saida;
    r.metodo = base.metodo;
    r.caminho = base.caminho;
    r.indice = base.indice;
    r.limpezas = base.limpezas;
    _entregar(std::move(r), resp);
  };
  Conta *c = _contaDaChave(p.cabecalho("Authorization"));
  if (!c) {
    responder(semChave());
    return true;
  }
  if (p.metodo != "POST" || corpoRuim(p)) {
    responder(pedidoRuim(QStringLiteral("O corpo precisa ser um objeto JSON.")));
    return true;
  }
  const QJsonObject corpo = p.json();
  const QString pc = textoJson(corpo.value(QStringLiteral("pc")));
  const QString lado = s[3], acao = s[4];
  Ponte::DoPc &doPc = _ponte->pcs[chaveDaPonte(c->id, pc)];
  // How long a poll may be held: what it asked, at most 25 s.
  const auto prazoDe = [&] {
    return int(std::clamp(corpo.value(QStringLiteral("espera")).toDouble(0) * 1000.0, 0.0, 25000.0));
  };
  const auto segurar = [&](std::optional<Ponte::Espera> &lugar, std::function<void()> aoVencer) {
    if (lugar && lugar->vivo()) {
      // A newer poll replaces the held one, which answers empty.
      Saida vazia = ok(QJsonObject{{QStringLiteral("itens"), QJsonArray()}});
      vazia.metodo = lugar->base.metodo;
      vazia.caminho = lugar->base.caminho;
      vazia.indice = lugar->base.indice;
      vazia.limpezas = lugar->base.limpezas;
      if (lugar->prazo) lugar->prazo->deleteLater();
      _entregar(vazia, lugar->resp);
    }
    auto *t = new QTimer(this);
    t->setSingleShot(true);
    connect(t, &QTimer::timeout, this, aoVencer);
    connect(t, &QTimer::timeout, t, &QObject::deleteLater);
    t->start(prazoDe());
    lugar = Ponte::Espera{resp, base, t, resp->socket()};
  };
  if (lado == u"pc" && acao == u"esperar") {
    doPc.ultima = corpo;
    _mudou();
    if (!doPc.itens.isEmpty() || prazoDe() == 0) {
      responder(ok(QJsonObject{{QStringLiteral("itens"), std::exchange(doPc.itens, QJsonArray())}}));
      return true;
    }
    const QString contaId = c->id;
    segurar(doPc.espera, [this, contaId, pc] { _ponteResponder(contaId, pc); });
    return true;
  }
  if (lado == u"pc" && (acao == u"enviar" || acao == u"sair")) {
    for (const QJsonValue &v : corpo.value(QStringLiteral("itens")).toArray()) {
      const QJsonObject item = v.toObject();
      const QString canal = textoJson(item.value(QStringLiteral("c")));
      Ponte::Canal &k = _ponte->canais[chaveDaPonte(c->id, canal)];
      k.doPc << item.value(QStringLiteral("d")).toString();
      _ponteResponderCelular(c->id, pc, canal);
    }
    if (acao == u"sair") _ponteResponder(c->id, pc);
    responder(okSimples());
    return true;
  }
  if (lado == u"celular" && (acao == u"enviar" || acao == u"esperar")) {
    const QString canal = textoJson(corpo.value(QStringLiteral("c")));
    if (canal.isEmpty()) {
      responder(pedidoRuim(QStringLiteral("Informe o canal.")));
      return true;
    }
    _ponte->pcDoCanal[chaveDaPonte(c->id, canal)] = pc;
    if (acao == u"enviar") {
      _ponte->canais[chaveDaPonte(c->id, canal)].doCelular << corpo.value(QStringLiteral("d")).toString();
      ponteParaOPc(c->chave, pc, canal, corpo.value(QStringLiteral("d")).toString());
      responder(okSimples());
      return true;
    }
    Ponte::Canal &k = _ponte->canais[chaveDaPonte(c->id, canal)];
    if (k.entregues < k.doPc.size() || k.fim || prazoDe() == 0) {
      _ponteResponderCelular(c->id, pc, canal);
      const QStringList novas = k.doPc.mid(k.entregues);
      k.entregues = k.doPc.size();
      responder(ok(QJsonObject{{QStringLiteral("itens"), QJsonArray::fromStringList(novas)},
                               {QStringLiteral("fim"), k.fim}}));
      return true;
    }
    const QString contaId = c->id;
    segurar(k.espera, [this, contaId, pc, canal] { _ponteResponderCelular(contaId, pc, canal); });
    return true;
  }
  responder(naoHa());
  return true;
}

bool ServicoDaConta::_mensageiro(const Pedido &p, Saida base, const std::shared_ptr<QHttpServerResponder> &resp) {
  const QStringList s = segmentos(p.caminho);
  if (s.size() < 3 || s[0] != u"v1" || s[1] != u"qb" || s[2] != u"mensagens") return false;
  const MensageiroFalso::Responder responder = [this, base, resp](const MensageiroFalso::Saida &saida) {
    Saida r = base;
    r.status = saida.status;
    r.corpo = saida.corpo;
    r.tipo = saida.tipo;
    _entregar(std::move(r), resp);
  };
  const Conta *c = _contaDaChave(p.cabecalho("Authorization"));
  if (!c) {
    const Saida recusa = semChave();
    responder({recusa.status, recusa.corpo});
    return true;
  }
  const qsizetype q = p.alvo.indexOf('?');
  const QUrlQuery consulta(q < 0 ? QString() : QString::fromLatin1(p.alvo.mid(q + 1)));
  QPointer<QTcpSocket> socket = resp->socket();
  _mensageiroFalso->atender(p.metodo, s.mid(3), consulta, p.corpo, c->id, c->nome, responder,
                            [socket] { return socket && socket->state() == QAbstractSocket::ConnectedState; });
  return true;
}

void ServicoDaConta::_ponteResponder(const QString &contaId, const QString &pc) {
  if (!_ponte) return;
  Ponte::DoPc &d = _ponte->pcs[chaveDaPonte(contaId, pc)];
  if (!d.espera) return;
  Ponte::Espera e = *std::exchange(d.espera, std::nullopt);
  if (e.prazo) e.prazo->deleteLater();
  if (!e.vivo()) return;
  Saida saida = ok(QJsonObject{{QStringLiteral("itens"), std::exchange(d.itens, QJsonArray())}});
  saida.metodo = e.base.metodo;
  saida.caminho = e.base.caminho;
  saida.indice = e.base.indice;
  saida.limpezas = e.base.limpezas;
  _entregar(saida, e.resp);
}

void ServicoDaConta::_ponteResponderCelular(const QString &contaId, const QString &pc, const QString &canal) {
  Q_UNUSED(pc);
  if (!_ponte) return;
  Ponte::Canal &k = _ponte->canais[chaveDaPonte(contaId, canal)];
  if (!k.espera) return;
  Ponte::Espera e = *std::exchange(k.espera, std::nullopt);
  if (e.prazo) e.prazo->deleteLater();
  if (!e.vivo()) return;
  const QStringList novas = k.doPc.mid(k.entregues);
  k.entregues = k.doPc.size();
  Saida saida = ok(QJsonObject{{QStringLiteral("itens"), QJsonArray::fromStringList(novas)},
                               {QStringLiteral("fim"), k.fim}});
  saida.metodo = e.base.metodo;
  saida.caminho = e.base.caminho;
  saida.indice = e.base.indice;
  saida.limpezas = e.base.limpezas;
  _entregar(saida, e.resp);
}

void ServicoDaConta::ponteParaOPc(const QString &chave, const QString &pc, const QString &canal, const QString &linha) {
  const Conta *c = _porChave(chave);
  if (!c) return;
  if (!_ponte) _ponte = std::make_unique<Ponte>();
  _ponte->pcs[chaveDaPonte(c->id, pc)].itens.append(QJsonObject{{QStringLiteral("c"), canal}, {QStringLiteral("d"), linha}});
  _ponteResponder(c->id, pc);
}

void ServicoDaConta::ponteFimDoCanal(const QString &chave, const QString &pc, const QString &canal) {
  const Conta *c = _porChave(chave);
  if (!c) return;
  if (!_ponte) _ponte = std::make_unique<Ponte>();
  _ponte->pcs[chaveDaPonte(c->id, pc)].itens.append(QJsonObject{{QStringLiteral("c"), canal}, {QStringLiteral("fim"), true}});
  _ponte->canais[chaveDaPonte(c->id, canal)].fim = true;
  _ponteResponder(c->id, pc);
}

QStringList ServicoDaConta::ponteDoPc(const QString &chave, const QString &canal) const {
  const Conta *c = _porChave(chave);
  if (!c || !_ponte) return {};
  return _ponte->canais.value(chaveDaPonte(c->id, canal)).doPc;
}

QStringList ServicoDaConta::ponteDoCelular(const QString &chave, const QString &canal) const {
  const Conta *c = _porChave(chave);
  if (!c || !_ponte) return {};
  return _ponte->canais.value(chaveDaPonte(c->id, canal)).doCelular;
}

QJsonObject ServicoDaConta::ponteUltimaEspera(const QString &chave) const {
  const Conta *c = _porChave(chave);
  if (!c || !_ponte) return {};
  for (auto it = _ponte->pcs.cbegin(); it != _ponte->pcs.cend(); ++it)
    if (it.key().startsWith(c->id + u'|') && !it->ultima.isEmpty()) return it->ultima;
  return {};
}

// ---- social sign-in -----------------------------------------------------------

void ServicoDaConta::_ligarSocial() {
  SocialFalso::Contas &c = _social->contas;
  c.idPorEmail = [this](const QString &email) {
    for (const auto &x : std::as_const(_contas))
      if (!x->convidado && x->email == normalizarEmail(email)) return x->id;
    return QString();
  };
  const auto porId = [this](const QString &id) -> Conta * {
    for (const auto &x : std::as_const(_contas))
      if (x->id == id) return x.get();
    return nullptr;
  };
  c.temSenha = [porId](const QString &id) {
    const Conta *x = porId(id);
    return x && !x->senha.isEmpty();
  };
  c.senhaConfere = [porId](const QString &id, const QString &senha) {
    const Conta *x = porId(id);
    return x && !x->senha.isEmpty() && x->senha == senha;
  };
  c.criar = [this](const QString &email) { return _novaConta(email, {}, {}, false).id; };
  c.sessao = [porId](const QString &id) {
    const Conta *x = porId(id);
    return x ? sessaoJson(*x) : QJsonObject();
  };
  c.agoraMs = [this] { return agoraMs(); };
  c.raiz = [this] { return raiz(); };
}
