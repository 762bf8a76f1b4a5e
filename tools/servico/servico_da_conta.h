#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QPair>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AdministracaoFalsa;
class CaixaDoExecutorFalsa;
class PainelFalso;
class EquipeFalsa;
class MensageiroFalso;
class SocialFalso;
class QHttpServerRequest;
class QHttpServerResponder;
class QTimer;

// The maker's account service as a stateful loopback stand-in, written from
// its wire contract alone. One listener on 127.0.0.1; the base URL of the
// service is "http://127.0.0.1:<port>/v1", the report desk's is the root.
//
// Routes (paths as sent; {x} one percent-encoded segment):
//   account      POST /v1/qb/auth/signin|signup|dispositivo, POST /v1/qb/senha/esqueci,
//                GET|POST /v1/qb/me, POST /v1/qb/conta/excluir,
//                GET|POST|DELETE /v1/qb/recuperacao
//   conversations GET /v1/qb/conversations?limit=&cursor=, GET /v1/qb/conversations/events?cursor=,
//                GET|PATCH|DELETE /v1/qb/conversations/{id}, PUT|DELETE …/{id}/media,
//                PUT …/{id}/files, POST|DELETE …/{id}/share, GET /v1/qb/link?client_id=,
//                GET /v1/qb/library/files/{id}, GET /v1/qb/storage
//   house model  GET /v1/models, POST /v1/chat/completions (files the exchange named by
//                "X-Vexora-Conversation"; 429 "guest_limit" / "daily_limit_reached")
//   synced data  GET|PUT /v1/qb/espaco, GET|POST /v1/qb/memories, PATCH|DELETE …/memories/{id},
//                GET /v1/qb/mcps, PUT|DELETE /v1/qb/mcps/{slug}, POST /v1/qb/automacoes/sync,
//                any /v1/qb/push/…
//   devices      GET|POST /v1/qb/sessoes, DELETE /v1/qb/sessoes/{id}, GET /v1/qb/atividade,
//                GET /v1/qb/usage, POST /v1/qb/usage/resets/{id}/redeem, GET /v1/qb/creditos,
//                GET /v1/qb/payments, GET /v1/qb/payments/{id}/comprovante,
//                GET /v1/qb/inbox, POST /v1/qb/inbox/lidas, POST /v1/qb/inbox/{id}
//   connections  GET|POST /v1/qb/skills, GET|DELETE /v1/qb/google|github, POST …/iniciar,
//                POST|DELETE /v1/qb/whatsapp|database|email, POST …/whatsapp/coexistencia/iniciar,
//                GET …/whatsapp/coexistencia/status, GET /v1/qb/conectores,
//                POST /v1/qb/conectores/{id}/iniciar, DELETE /v1/qb/conectores/{id}
//   services     GET /v1/qb/nuvem, POST /v1/qb/search, GET /v1/qb/link-preview?url=,
//                POST /v1/qb/uso, POST /v1/qb/uso-modo, POST /v1/qb/telemetry/coding
//   team service /v1/qb/equipe… (tools/servico/equipe_falsa.h)
//   messenger    /v1/qb/mensagens… (tools/servico/mensageiro_falso.h)
//   prefixes     any /v1/qb/admin/… (recorded and answered
//                {"ok": true, "data": []} unless scripted; admin needs the "admin" role)
//   report desk  POST /relato-intake, POST /relato-criar, POST /v1/qb/relato
//   executor     /v1/qb/executor-pairings/… (tools/servico/caixa_do_executor.h)
//   key vault    POST /ssh-nuvem/guardar, POST /ssh-nuvem/desligar: a connection's SSH key
//                kept sealed with `chaveDoCofre` under the account's "cofre_ssh";
//                GET /ssh-nuvem/sessoes lists none
//   social       /v1/qb/social/…, /v1/qb/auth/social, /v1/qb/conta/social…, /social/autorizar,
//                /v1/qb/pareamento… (tools/servico/social_falso.h)
// Anything else answers 404 {"error": {"type": "not_found"}}. A wrong or missing
// key answers 401 {"error": {"type": "invalid_credentials"}}; a stale "If-Match"
// 409 {"error": {"type": "conflict", "message": "revisão atual (N)"}}.
//
// The event stream (chunked "text/event-stream"): "event: ready" with the
// account's cursor, then every change after the asked cursor (or
// "Last-Event-ID") in order, then live ones: "conversation.updated" and
// "conversation.deleted" with "id: <revision>"; "memory.updated",
// "mcps.updated" and "automation.run" without one; ":" keep-alives.
//
// Control (for tests, in-process): scripted answers per route (`roteirizar`,
// by "METHOD /path" or "METHOD /prefix/*"), with a status and body or the
// route's own answer, a delay, silence, or a body that trickles one byte per
// `intervaloDoGotejoMs`; an injected clock (`definirRelogio`); edits made by
// "another device" that raise events; the log of every request (`pedidos`);
// the keep-alive interval of the event stream and raw bytes written to it;
// the house model's answers.
class ServicoDaConta : public QObject {
  Q_OBJECT
public:
  explicit ServicoDaConta(QObject *parent = nullptr);
  ~ServicoDaConta() override;

  // 127.0.0.1 unless told (a test's own network namespace may open it to
  // its other devices); 0 picks a free port. The port, or 0 when it failed.
  quint16 ouvir(quint16 porta = 0, const QHostAddress &endereco = QHostAddress(QHostAddress::LocalHost));
  quint16 porta() const { return _porta; }
  QString raiz() const;     // "http://127.0.0.1:<port>" (the desk's base)
  QString baseUrl() const;  // raiz() + "/v1"

  // ---- accounts -------------------------------------------------------
  // A new account; its key ("vx-" + 32 hex digits), or empty when the
  // e-mail is taken.
  QString criarConta(const QString &email, const QString &senha, const QString &nome = {});
  QString chaveDe(const QString &email) const;
  QString idDe(const QString &chave) const;  // the account's user id; empty when none
  // Requests of the house tool server under the account's keys, and of them
  // the tool calls.
  std::pair<int, int> pedidosDaCasa(const QString &email) const;
  QStringList emails() const;  // accounts with an e-mail, in creation order
  // Plan limit of answers a day (0: none) and the guest identities' limit.
  void definirLimiteDiario(const QString &chave, int limite);
  // Tokens of the plan's month used and its limit (0: none); at the limit
  // an answer is refused with "daily_limit_reached" and the month's usage.
  void definirCotaDoMes(const QString &chave, qint64 usados, qint64 limite);
  // Today's tokens and their limit in "/qb/usage" (by default 1,000 an answer).
  void definirTokensDeHoje(const QString &chave, qint64 usados, qint64 limite);
  int limiteDoConvidado = 10;
  void definirPapel(const QString &chave, const QString &role, const QString &plano = {});
  // A notice in the account's inbox; its id.
  QString avisar(const QString &chave, const QString &titulo, const QString &texto);
  // A usage reset the account may redeem; its id.
  QString darRedefinicao(const QString &chave);
  // The code the recovery e-mail would carry.
  QString codigoDeRecuperacao(const QString &chave) const;
  // A payment in the account's history (its id), the credit balance, and
  // the machine the service hosts for the account ("/qb/nuvem").
  QString registrarPagamento(const QString &chave, qint64 centavos, const QString &descricao);
  void definirCreditos(const QString &chave, qint64 centavos);
  // The credit statement's movements, as the route answers them.
  void definirLancamentos(const QString &chave, const QJsonArray &lancamentos);
  // The picture the account last received (the "foto" of POST /qb/me).
  QString fotoDaConta(const QString &chave) const;
  void definirNuvem(const QString &chave, const QString &baseUrl, const QString &token);
  // The 32-byte key the SSH key vault seals with (random unless given):
  // the state keeps only what it sealed, never a key or passphrase as sent.
  QByteArray chaveDoCofre;
  // The vault's connections as their digests: {id: {"host", "porta",
  // "usuario", "chave_sha256", "senha_sha256"}} ("senha_sha256" empty
  // without a passphrase; both empty when the seal does not open).
  QJsonObject cofreSsh(const QString &chave) const;
  // The whole usage document "/qb/usage" answers from now on; its resets in
  // "redefinicoes_uso"."data" turn "usada" once redeemed.
  void definirUso(const QString &chave, const QJsonObject &documento);
  // Every reset id a redemption named, as it arrived.
  QStringList redefinicoesPedidas(const QString &chave) const;
  // A notice as given (any members); the charges and subscription of
  // "/qb/payments" as given; a charge's receipt.
  void avisarCom(const QString &chave, const QJsonObject &aviso);
  void definirPagamentos(const QString &chave, const QJsonArray &cobrancas, const QJsonObject &assinatura = {});
  void definirComprovante(const QString &chave, const QString &pagamentoId, const QJsonObject &comprovante);
  QJsonArray avisosDe(const QString &chave) const;

  // The team service, its people the accounts above.
  EquipeFalsa &equipe() { return *_equipeFalsa; }
  // The messenger service, its people the accounts above (by user id).
  MensageiroFalso &mensageiro() { return *_mensageiroFalso; }
  // The administration routes (tools/servico/administracao_falsa.h).
  AdministracaoFalsa &administracao() { return *_administracao; }
  // The service panel's routes (tools/servico/painel_falso.h).
  PainelFalso &painel() { return *_painel; }
  // Social sign-in, linked logins and the pairing mailbox
  // (tools/servico/social_falso.h).
  SocialFalso &social() { return *_social; }
  // The executor-pairing mailbox (tools/servico/caixa_do_executor.h): a
  // pairing answers only the key of the account that opened it.
  CaixaDoExecutorFalsa &caixaDoExecutor() { return *_caixa; }
  // A pairing the account of `chave` opened on its panel; false when no
  // account has that key.
  bool abrirPareamento(const QString &chave, const QString &id, const QString &segredo, const QString &conversa = {});

  // ---- "another device" (each raises its event on open streams) --------
  // `id` empty: one of the service's own making.
  QString outroAparelhoCriaConversa(const QString &chave, const QString &titulo,
                                    const QJsonArray &mensagens = {}, const QString &clientId = {},
                                    const QString &id = {});
  bool outroAparelhoRenomeia(const QString &chave, const QString &id, const QString &titulo);
  bool outroAparelhoApaga(const QString &chave, const QString &id);
  // The whole workspace document as another device writes it ("revisao"
  // is the service's and raised by one).
  bool outroAparelhoSalvaEspaco(const QString &chave, const QJsonObject &espaco);
  QString outroAparelhoCriaMemoria(const QString &chave, const QString &texto, const QString &id = {});
  bool outroAparelhoMudaMemoria(const QString &chave, const QString &id, const QString &texto);
  // An empty definition removes the server.
  void outroAparelhoMudaMcp(const QString &chave, const QString &slug, const QJsonObject &definicao);
  bool pedirExecucaoAgora(const QString &chave, const QString &automacaoId);
  // A session of another device in the account's list.
  void outroAparelhoRegistraSessao(const QString &chave, const QString &aparelhoId, const QString &nome,
                                   const QString &plataforma);

  // ---- reading the account back -----------------------------------------
  QJsonObject conversa(const QString &chave, const QString &id) const;  // with messages; empty when none
  QStringList conversas(const QString &chave) const;                     // ids, newest change first
  qint64 cursor(const QString &chave) const;                             // the change counter
  QJsonArray memorias(const QString &chave) const;
  QJsonObject mcps(const QString &chave) const;        // {"data", "revision"}
  QJsonArray automacoes(const QString &chave) const;
  QJsonArray sessoes(const QString &chave) const;
  QJsonObject espaco(const QString &chave) const;
  QJsonObject recursosUsados(const QString &chave) const;  // "/qb/uso" counts by resource
  QJsonArray eventosDePush(const QString &chave) const;
  QJsonArray relatosRecebidos() const;
  QStringList senhasEsquecidas() const;  // e-mails asked for a reset

  // ---- scripted answers ------------------------------------------------
  struct Resposta {
    int status = 200;  // 0: the route's own answer, given the delay or trickle below
    QByteArray corpo;  // empty with a status of 400 or more: {"error": {"type": "scripted"}}
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // "Content-Type" defaults to JSON
    int atrasoMs = 0;
    bool calada = false;   // holds the request and never answers
    bool gotejar = false;  // the body one byte per intervaloDoGotejoMs
    int vezes = 1;         // requests that take it; -1: every one

    static Resposta de(int status, QByteArray corpo = {}) {
      Resposta r;
      r.status = status;
      r.corpo = std::move(corpo);
      return r;
    }
    static Resposta propria() { return de(0); }
    Resposta com(const QByteArray &nome, const QByteArray &valor) const {
      Resposta r = *this;
      r.cabecalhos.append({nome, valor});
      return r;
    }
    Resposta atrasada(int ms) const { Resposta r = *this; r.atrasoMs = ms; return r; }
    Resposta silenciosa() const { Resposta r = *this; r.calada = true; return r; }
    Resposta gotejando() const { Resposta r = *this; r.gotejar = true; return r; }
    Resposta repetida(int n) const { Resposta r = *this; r.vezes = n; return r; }
  };
  // Answers taken before the route's own, front first, by "METHOD /path"
  // (the path as sent, without the query) or "METHOD /prefix/*".
  void roteirizar(const QString &rota, const Resposta &r);
  void limparRoteiros();
  int intervaloDoGotejoMs = 1000;
  // Texts of the house model's next answers, front first; then a fixed one.
  std::deque<QString> respostasDoModelo;
  // Steps of the house model for the requests that offer tools, taken before
  // `respostasDoModelo`: {"texto"} answers it, {"ferramenta", "argumentos"}
  // calls that tool. The bodies of those requests, the last 50.
  std::deque<QJsonObject> passosDoModelo;
  QList<QJsonObject> pedidosComFerramentas;
  // Pieces the streamed answer is cut into, and the wait between them.
  int pedacosDaResposta = 3;
  int intervaloDosPedacosMs = 0;

  // ---- the event stream -------------------------------------------------
  void definirIntervaloDeKeepAlive(int ms);  // 25 s unless set
  int ouvintesDeEventos() const;
  void encerrarEventos();  // ends every open stream
  // Bytes written as they are to the account's open streams (broken lines,
  // huge ones, a burst).
  void escreverNoFluxo(const QString &chave, const QByteArray &bruto);

  // ---- the phone bridge's relay ("/v1/qb/ponte-local") ------------------
  // The computer long-polls "/pc/esperar" (held up to its "espera"), sends on
  // "/pc/enviar" and leaves on "/pc/sair"; a phone uses "/celular/enviar"
  // {"pc", "c", "d"} and "/celular/esperar" {"pc", "c", "espera"} (answered
  // {"itens": [lines], "fim": bool}). All under the account's key.
  // A line the service puts on a channel to the computer ("eq:" channels
  // carry the team request), and a channel's end.
  void ponteParaOPc(const QString &chave, const QString &pc, const QString &canal, const QString &linha);
  void ponteFimDoCanal(const QString &chave, const QString &pc, const QString &canal);
  // What the computer sent on a channel, in order.
  QStringList ponteDoPc(const QString &chave, const QString &canal) const;
  // What a phone sent on a channel through "/celular/enviar", in order.
  QStringList ponteDoCelular(const QString &chave, const QString &canal) const;
  // The body of the computer's last long poll ("nome", "equipes", "espera").
  QJsonObject ponteUltimaEspera(const QString &chave) const;

  // ---- clock -------------------------------------------------------------
  // Epoch milliseconds; the system clock unless set.
  void definirRelogio(std::function<qint64()> agoraMs);
  qint64 agoraMs() const;

  // ---- the request log ----------------------------------------------------
  struct Pedido {
    QByteArray metodo;
    // As sent, but for unreserved characters, which the URL parser decodes
    // ("%2E" reads "."); "%2F", "%3F", "%23", "%20" and UTF-8 stay escaped.
    QByteArray caminho;  // without the query
    QByteArray alvo;     // with the query
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    int status = 0;  // what it was answered (0: held, not answered yet)
    QByteArray cabecalho(const QByteArray &nome) const;  // first of that name, any case
    QJsonObject json() const;  // the body as an object; empty when it is not one
  };
  QList<Pedido> pedidos() const { return _pedidos; }
  QList<Pedido> pedidosDe(const QString &rota) const;  // "METHOD /path" as in roteirizar
  void limparPedidos();
  bool guardarPedidos = true;  // off: requests are signalled but not kept

  // ---- state ---------------------------------------------------------------
  // The whole state as one JSON document, and back (an unreadable document
  // leaves the state empty and answers false).
  QJsonObject estado() const;
  bool restaurar(const QJsonObject &doc);

  struct Conta;
  struct Saida;

Q_SIGNALS:
  // A request answered (or held): method, path and status only.
  void atendido(const QByteArray &metodo, const QByteArray &caminho, int status);
  void pedidoRecebido();
  void estadoMudou();
  void ouvinteConectado();
  void ouvinteSaiu();  // a stream's connection closed

private:
  class Porta;
  struct Ouvinte;
  struct Longa;
  void _segurar(Saida saida, std::shared_ptr<QHttpServerResponder> resp);
  void _soltarLonga(const std::shared_ptr<Longa> &l, bool fim, bool caiu = false);
  void _acordarLongas();
  QList<std::shared_ptr<Longa>> _longas;
  void _atender(const QHttpServerRequest &req, QHttpServerResponder &&resp);
  Saida _rotear(const Pedido &p);
  Saida _rotearQb(const Pedido &p, const QStringList &s);
  Saida _conversas(Conta &c, const Pedido &p, const QStringList &s);
  Saida _conectores(Conta &c, const Pedido &p, const QStringList &s);
  Saida _modelo(const Pedido &p);
  Saida _casa(const Pedido &p);
  Saida _cofreSsh(const Pedido &p, const QString &acao);
  Saida _relato(const Pedido &p, const QStringList &s);
  void _ligarSocial();
  struct Ponte;
  bool _ponteLocal(const Pedido &p, Saida base, const std::shared_ptr<QHttpServerResponder> &resp);
  bool _mensageiro(const Pedido &p, Saida base, const std::shared_ptr<QHttpServerResponder> &resp);
  void _ponteResponder(const QString &contaId, const QString &pc);
  void _ponteResponderCelular(const QString &contaId, const QString &pc, const QString &canal);
  void _entregar(Saida saida, std::shared_ptr<QHttpServerResponder> resp);
  void _escrever(const Saida &saida, const std::shared_ptr<QHttpServerResponder> &resp);
  bool _roteiro(const QString &metodo, const QString &caminho, Resposta &r);
  Conta *_contaDaChave(const QByteArray &autorizacao);
  Conta *_porChave(const QString &chave);
  const Conta *_porChave(const QString &chave) const;
  Conta &_novaConta(const QString &email, const QString &senha, const QString &nome, bool convidado);
  qint64 _mudarConversa(Conta &c, QJsonObject &conversa);
  void _emitir(const Conta &c, const QByteArray &evento, const QJsonObject &dados, qint64 id = 0);
  void _mudou();
  QJsonObject _usoDaConta(const Conta &c) const;
  std::optional<Saida> _recusaDoMes(const Conta &c) const;
  std::pair<qint64, qint64> _tokensDeHoje(const Conta &c, const QJsonObject &uso) const;
  QString _novoId(const char *prefixo);

  std::unique_ptr<Ponte> _ponte;
  std::unique_ptr<EquipeFalsa> _equipeFalsa;
  std::unique_ptr<MensageiroFalso> _mensageiroFalso;
  std::unique_ptr<AdministracaoFalsa> _administracao;
  std::unique_ptr<PainelFalso> _painel;
  std::unique_ptr<SocialFalso> _social;
  std::unique_ptr<CaixaDoExecutorFalsa> _caixa;
  std::unique_ptr<Porta> _http;
  quint16 _porta = 0;
  std::function<qint64()> _relogio;
  QList<std::shared_ptr<Conta>> _contas;
  QHash<QString, std::deque<Resposta>> _roteiros;
  QList<Pedido> _pedidos;
  QList<std::shared_ptr<Ouvinte>> _ouvintes;
  QTimer *_vigiaDosOuvintes = nullptr;
  QJsonArray _relatos;
  QStringList _esquecidas;
  qint64 _sequencia = 0;
  int _limpezas = 0;  // a held answer's log entry is its own only while no clearing came between
};
