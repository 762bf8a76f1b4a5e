/*
 * Keeps the signed-in account's messenger state in step with the server and the local store, and
 * emits `mudou` when screens should read it again. `ligar` starts it; a change of account clears
 * the state and runs `carregar`, which lists the accounts and starts `_receber`. That loop polls
 * the queue and hands each answer to `processarLote`, which opens, applies and then confirms the
 * events. These are coroutines sharing the same members, so what may change during a wait is
 * checked again after it: `geracao` tells whether the account is still the same, `eu` whether the
 * object still exists.
 */
#include "mensagens/mensagens_estado.h"

#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/console.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "llm/llm_exception.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>

using namespace std::chrono;

namespace {

// A request whose answer nobody waits for: its failure is dropped.
QCoro::Task<void> postarSemEsperar(QString caminho, Json corpo) {
  try {
    auto envio = MensagensApi::pedir("POST", caminho, OpcoesDeMensagens{std::move(corpo), {}, {}});
    co_await envio;
  } catch (...) {
  }
}

// The arguments are taken by value because the caller goes on at once, and its own variables may
// be gone before the answer arrives.
QCoro::Task<void> marcarLidaSemEsperar(ContaMensageiro conta, QString conversa, QString ultima, QString aparelho) {
  try {
    auto envio = Mensageiros::de(conta.canal())->marcarLida(conta, conversa, ultima, aparelho);
    co_await envio;
  } catch (...) {
  }
}

// Members that are not objects are left out: {"a": {}, "b": 3} gives only "a". Anything but an
// object gives an empty map.
QHash<QString, Json> mapaDeObjetos(const Json &j) {
  QHash<QString, Json> r;
  if (!j.is_object()) return r;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_object()) r.insert(json::qs(it.key()), it.value());
  return r;
}

int limiteDe(const Json &r) {
  const std::optional<qint64> n = json::inteiroOpt(r, "limite_por_canal");
  // Clamped before the narrowing to int: 5000 becomes 1000, -1 becomes 0, and a missing limit
  // becomes 3.
  return n ? int(std::clamp<qint64>(*n, 0, 1000)) : 3;
}

// Account id, then conversation id, then the object describing who is there. An answer without
// "presenca" gives an empty map, which clears the presence shown before.
QHash<QString, QHash<QString, Json>> presencaDe(const Json &r) {
  QHash<QString, QHash<QString, Json>> p;
  const auto it = r.find("presenca");
  if (it != r.end() && it->is_object())
    for (auto c = it->begin(); c != it->end(); ++c) p.insert(json::qs(c.key()), mapaDeObjetos(c.value()));
  return p;
}

// Keeps the order of the answer, since events are applied one after another.
QList<Json> eventosDe(const Json &r) {
  QList<Json> eventos;
  const auto it = r.find("eventos");
  if (it != r.end() && it->is_array())
    for (const Json &e : *it)
      if (e.is_object()) eventos << e;
  return eventos;
}

// The mark may be in the exception's own type or in the server's details, so both are looked at.
// True makes `_receber` register the device again.
bool ehErroDeAparelho(const std::exception &e) {
  const auto *l = dynamic_cast<const LlmException *>(&e);
  if (!l) return false;
  if (l->tipo && *l->tipo == u"mensagens_aparelho") return true;
  return l->detalhes && l->detalhes->is_object() && json::str(*l->detalhes, "type") == u"mensagens_aparelho";
}

} // namespace

MensagensEstado::MensagensEstado(Opcoes opcoes, QObject *parent) : QObject(parent), _op(std::move(opcoes)) {
  if (!_op.agoraMs) _op.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

MensagensEstado::~MensagensEstado() { dispose(); }

// Returned by reference so that the program can assign it; it starts null and owns nothing.
MensagensEstado *&MensagensEstado::instance() {
  static MensagensEstado *e = nullptr;
  return e;
}

qint64 MensagensEstado::_agoraS() const { return _op.agoraMs() / 1000; }

QString MensagensEstado::meuId() const {
  const GanchosDoMensageiro &g = MensagensApi::ganchos();
  return g.minhaConta ? g.minhaConta().value_or(QString()) : QString();
}

void MensagensEstado::ligar() {
  if (_ligado) return;
  // Set before anything starts, because the receiver's loop runs only while it is true.
  _ligado = true;
  const GanchosDoMensageiro &g = MensagensApi::ganchos();
  if (g.ouvir) _ouvinte = g.ouvir(this, [this] { _contaMudou(); });
  // The periodic reload is also the retry: it repeats a load that failed and restarts a receiver
  // that left for lack of accounts.
  _relogio = _op.temporizacao(_op.tempos.recarga, true, [this] { carregar(); });
  // The hook reports only later changes, so an account already signed in is taken up here.
  _contaMudou();
}

void MensagensEstado::dispose() {
  _relogio.reset();
  disconnect(_ouvinte);
}

void MensagensEstado::_contaMudou() {
  const GanchosDoMensageiro &g = MensagensApi::ganchos();
  const std::optional<QString> minha = g.minhaConta ? g.minhaConta() : std::nullopt;
  // The hook fires on every change of application state, so most calls end here. The outer
  // optional is empty only before the first call, which tells "never looked" from "looked and
  // signed out".
  if (_vinculada && *_vinculada == minha) return;
  _vinculada = minha;
  // Raised before anything is dropped: coroutines still waiting for the former account see a
  // different number and discard what they bring.
  ++geracao;
  // Credential, private key and store all belong to the former account and must go before
  // `carregar` asks for them again.
  MensagensApi::esquecer();
  _privada.reset();
  _banco.reset();
  BancoMensagens::fechar();
  limpar();
  if (minha) carregar();
}

void MensagensEstado::limpar() {
  contas.clear();
  carregado = false;
  naoLidas = 0;
  presenca.clear();
  atribuicoes.clear();
  estadoDasContas.clear();
  Q_EMIT mudou();
}

QSet<QString> MensagensEstado::idsDasContas() const {
  QSet<QString> r;
  for (const ContaMensageiro &c : contas) r << c.id();
  return r;
}

std::optional<ContaMensageiro> MensagensEstado::conta(const QString &id) const {
  for (const ContaMensageiro &c : contas)
    if (c.id() == id) return c;
  return std::nullopt;
}

// Replaces the list of accounts, deletes stored history of those no longer listed, recounts the
// unread and starts the receiver. A failed request leaves the state as it was.
QCoro::Task<void> MensagensEstado::carregar() {
  Guarda eu(this);
  if (meuId().isEmpty()) co_return;
  const quint64 gen = geracao;
  Json r;
  try {
    auto pedido = MensagensApi::pedir("GET", QStringLiteral("/"));
    GUARDADO(eu, r = co_await pedido);
  } catch (...) {
    co_return;
  }
  // Without this, an answer asked for by the former account would fill the list of the new one.
  if (gen != geracao) co_return;
  // Only a list prunes: an answer without one must not delete history that
  // no other device can give back.
  const auto lista = r.find("contas");
  if (lista == r.end() || !lista->is_array()) co_return;
  QList<ContaMensageiro> novas;
  for (const Json &c : *lista)
    if (c.is_object()) novas << ContaMensageiro{c};
  contas = novas;
  limitePorCanal = limiteDe(r);
  carregado = true;
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  if (gen != geracao) co_return;
  if (b) {
    try {
      GUARDADO(eu, const QSet<QString> guardadas = co_await b->contasGuardadas());
      // With A and B stored and only A listed, B's history is deleted; an empty list deletes all
      // of it.
      const QSet<QString> listadas = idsDasContas();
      for (const QString &c : guardadas) {
        if (listadas.contains(c)) continue;
        GUARDADO(eu, co_await b->apagarConta(c));
      }
    } catch (const std::exception &e) {
      // A failed cleanup does not stop the load; the next one compares the two sets again.
      console::escrever(QStringLiteral("mensagens"), QStringLiteral("limpeza não concluída: ") + QString::fromUtf8(e.what()));
    }
  }
  // The catch above may also have ended a wait during which the object or the account went, so
  // both are tested before members are touched.
  if (!eu || gen != geracao) co_return;
  GUARDADO(eu, co_await _recontar());
  Q_EMIT mudou();
  if (!contas.isEmpty()) {
    // Neither task is awaited: the list is already shown while details and events come in.
    _metaDasContas();
    _garantirReceptor();
  }
}

// Asks for assignments and reply windows one account at a time. A failure skips the rest of that
// account and goes on to the next.
QCoro::Task<void> MensagensEstado::_metaDasContas() {
  Guarda eu(this);
  const quint64 gen = geracao;
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  // Walks a copy, since `contas` may be replaced or shortened during the waits below.
  const QList<ContaMensageiro> lista = contas;
  for (const ContaMensageiro &c : lista) {
    if (gen != geracao) co_return;
    try {
      const QString base = MensagensApi::caminhoDaConta(c.id());
      auto pa = MensagensApi::pedir("GET", base + QStringLiteral("/atribuicoes"));
      GUARDADO(eu, const Json a = co_await pa);
      if (gen != geracao) co_return;
      atribuicoes[c.id()] = mapaDeObjetos(a.contains("atribuicoes") ? a["atribuicoes"] : Json::object());
      auto pj = MensagensApi::pedir("GET", base + QStringLiteral("/janelas"));
      GUARDADO(eu, const Json j = co_await pj);
      if (gen != geracao) co_return;
      // The import's progress comes by events of its own: a windows answer
      // without it does not end it (the banner left at every page opening).
      Json estado = j.is_object() ? j : Json::object();
      const auto antes = estadoDasContas.constFind(c.id());
      if (!estado.contains("historico_progresso") && antes != estadoDasContas.cend() && antes->is_object() &&
          antes->contains("historico_progresso"))
        estado["historico_progresso"] = (*antes)["historico_progresso"];
      estadoDasContas[c.id()] = estado;
      const qint64 agora = _agoraS();
      const auto janelas = j.find("janelas");
      if (b && janelas != j.end() && janelas->is_object()) {
        for (auto it = janelas->begin(); it != janelas->end(); ++it) {
          // A window never spans more than a day, whatever the answer says.
          const qint64 resta = std::clamp<qint64>(json::comoInteiro(it.value()).value_or(0), 0, 86400);
          // The server gives the seconds left, while the store takes the moment the window began.
          // With `agora` 1000000 and 3600 left, that is 1000000 + 3600 - 86400 = 917200, 23 hours
          // ago. Nothing left gives exactly one day ago.
          GUARDADO(eu, co_await b->janelaDoServidor(c.id(), json::qs(it.key()), agora + resta - 86400));
        }
      }
    } catch (...) {
      // The next turn of the loop reads members, so a vanished object must end it here.
      if (!eu) co_return;
    }
  }
  ++revisao;
  Q_EMIT mudou();
}

// Keeps one receiver per generation, however often `carregar` runs. The number is noted before the
// call because the coroutine runs at once up to its first wait.
void MensagensEstado::_garantirReceptor() {
  if (_receptor && *_receptor == geracao) return;
  _receptor = geracao;
  _receber(geracao);
}

// Registers the device, then repeats request, batch and pause until the account changes or no
// account is left. Failures lead to a longer pause, not to the end of the loop.
QCoro::Task<void> MensagensEstado::_receber(quint64 gen) {
  Guarda eu(this);
  bool registrado = false;
  int falhas = 0;
  while (_ligado && geracao == gen) {
    if (contas.isEmpty()) break;
    // `co_await` is not allowed inside a catch handler, so a failure is only noted there and the
    // back-off is awaited after the try.
    bool falhou = false;
    try {
      if (!registrado) {
        GUARDADO(eu, co_await _registrarAparelho());
        registrado = true;
      }
      Consulta q;
      q.append({QStringLiteral("aparelho"), aparelho});
      q.append({QStringLiteral("versao"), QString::number(versao)});
      q.append({QStringLiteral("espera"), QStringLiteral("25")});
      // The queue request brings its own timeout in place of the default `kPrazo`.
      auto pedido = MensagensApi::pedir("GET", QStringLiteral("/fila"),
                                        OpcoesDeMensagens{std::nullopt, _op.tempos.prazoDaFila, q});
      GUARDADO(eu, Json resposta = co_await pedido);
      // Cleared by the answer, not by the batch: a batch that keeps failing is retried at the
      // short interval, since its count returns to 1 each time.
      falhas = 0;
      if (geracao != gen) break;
      GUARDADO(eu, co_await processarLote(std::move(resposta)));
      auto pausa = _op.pausa(_op.tempos.pausa);
      GUARDADO(eu, co_await pausa);
    } catch (const std::exception &e) {
      // Only a device error calls for a new registration; after other failures the present one is
      // kept.
      if (ehErroDeAparelho(e)) registrado = false;
      falhou = true;
    } catch (...) {
      falhou = true;
    }
    // A failed wait resumes here even when the object went meanwhile.
    if (!eu) co_return;
    if (!falhou) continue;
    if (geracao != gen) break;
    ++falhas;
    // Failures 1 to 5 in a row wait `recuo`; from the sixth on, `recuoLongo`.
    auto recuo = _op.pausa(falhas > 5 ? _op.tempos.recuoLongo : _op.tempos.recuo);
    GUARDADO(eu, co_await recuo);
  }
  // Cleared only if it still holds this loop's number, since a receiver of a newer generation may
  // have put its own there.
  if (_receptor && *_receptor == gen) _receptor.reset();
}

QCoro::Task<QByteArray> MensagensEstado::_chavePrivada() {
  if (_privada) co_return QByteArray(*_privada);
  Guarda eu(this, [] { return QByteArray(); });
  const quint64 gen = geracao;
  // The name is derived from the account id, so accounts on the same device do not share a key.
  const QString nome = QStringLiteral("mensagens_aparelho_") + QString::number(texto::fnv1a(meuId()));
  auto leitura = segredo32DoAparelho(_op.lugar.cofre, nome, QDir(_op.lugar.pasta).filePath(nome + ".par"));
  GUARDADO(eu, const QByteArray k = co_await leitura);
  // Storing the key now would undo the reset made by `_contaMudou` and leave the new account with
  // the former one's key.
  if (gen != geracao) throw ErroDeEstado(QStringLiteral("a conta mudou"));
  _privada = k;
  co_return k;
}

// Publishes the public half of the device's key pair; the private half opens the envelopes that
// `processarLote` receives. Throws when it cannot finish, and `_receber` then tries again.
QCoro::Task<void> MensagensEstado::_registrarAparelho() {
  Guarda eu(this);
  const GanchosDoMensageiro &g = MensagensApi::ganchos();
  if (!g.idDoAparelho) throw ErroDeEstado(QStringLiteral("sem id do aparelho"));
  auto id = g.idDoAparelho();
  GUARDADO(eu, const QString a = co_await id);
  // Registered under no id, every device of the account would share a queue.
  if (a.trimmed().isEmpty()) throw ErroDeEstado(QStringLiteral("sem id do aparelho"));
  aparelho = a;
  GUARDADO(eu, const QByteArray privada = co_await _chavePrivada());
  auto pub = CriptoMensagens::publicaDe(privada);
  const QByteArray publica = co_await pub;
  auto envio = MensagensApi::pedir("POST", QStringLiteral("/aparelho"),
                                   OpcoesDeMensagens{Json{{"aparelho", json::u8(aparelho)},
                                                          {"chave_publica", json::u8(CanalExecutorCrypto::_b64(publica))},
                                                          {"plataforma", "windows"}},
                                                     {}, {}});
  GUARDADO(eu, co_await envio);
}

// Applies the events inside one store batch and confirms them only once that batch is concluded.
// Presence is replaced by every answer, even one without events.
QCoro::Task<void> MensagensEstado::processarLote(Json r) {
  Guarda eu(this);
  if (!r.is_object()) r = Json::object();
  // An answer without a version keeps the last one, which the next request sends back.
  versao = json::inteiroOpt(r, "versao").value_or(versao);
  presenca = presencaDe(r);
  const QList<Json> eventos = eventosDe(r);
  if (!eventos.isEmpty()) {
    GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
    // Throwing, rather than returning, sends the receiver to its back-off with no event confirmed.
    if (!b) throw ErroDeEstado(QStringLiteral("banco local indisponível"));
    GUARDADO(eu, const QByteArray privada = co_await _chavePrivada());
    GUARDADO(eu, co_await b->comecarLote());
    // However the batch ends, its transaction does (queued, not awaited, on an early end).
    struct FimDoLote {
      std::shared_ptr<BancoMensagens> b;
      ~FimDoLote() {
        if (b) b->concluirLote();
      }
    } fim{b};
    std::vector<qint64> confirmados;
    confirmados.reserve(size_t(eventos.size()));
    for (const Json &e : std::as_const(eventos)) {
      const std::optional<qint64> id = e.contains("id") ? json::comoInteiro(e["id"]) : std::nullopt;
      // Without an id an event can be neither confirmed nor counted as failed, so it is passed
      // over.
      if (!id) continue;
      const QString envelope = json::comoTexto(e, "envelope", QString());
      std::optional<Json> aberto;
      try {
        aberto = CriptoMensagens::_abrirEnvelope(aparelho, envelope, privada);
      } catch (const EnvelopeInvalido &) {
        // Another try with the same key would end the same way, so an envelope that does not open
        // is confirmed at once.
        confirmados.push_back(*id);
        continue;
      }
      QString falha;
      try {
        GUARDADO(eu, co_await aplicar(std::move(*aberto)));
        falhasPorEvento.remove(*id);
        confirmados.push_back(*id);
        continue;
      } catch (const std::exception &x) {
        falha = QString::fromUtf8(x.what());
      } catch (...) {
        falha = QStringLiteral("falha desconhecida");
      }
      if (!eu) co_return;
      // Failures are counted per event across batches: the first and second leave it unconfirmed,
      // the third gives up and confirms it, so that one bad event does not come back for good. The
      // others in the batch go on.
      const int n = falhasPorEvento.value(*id, 0) + 1;
      falhasPorEvento[*id] = n;
      console::escrever(QStringLiteral("mensagens"),
                        QStringLiteral("evento não aplicado (%1): %2").arg(n).arg(falha));
      if (n >= 3) {
        falhasPorEvento.remove(*id);
        confirmados.push_back(*id);
      }
    }
    // Disarms the guard, so the batch is not concluded a second time on leaving the scope.
    fim.b.reset();
    // Awaited before confirming: confirmed first, events could be lost if the program stopped
    // before the store had them.
    GUARDADO(eu, co_await b->concluirLote());
    if (!confirmados.empty()) {
      Json ids = Json::array();
      for (const qint64 i : confirmados) ids.push_back(i);
      auto envio = MensagensApi::pedir("POST", QStringLiteral("/fila/confirmar"),
                                       OpcoesDeMensagens{Json{{"aparelho", json::u8(aparelho)}, {"ids", std::move(ids)}},
                                                         {}, {}});
      GUARDADO(eu, co_await envio);
    }
    GUARDADO(eu, co_await _recontar());
    ++revisao;
  }
  Q_EMIT mudou();
}

// Applies one opened event according to its "t". A type not listed here changes nothing and
// returns normally, so it is confirmed like the others; a throw makes `processarLote` count a
// failure.
QCoro::Task<void> MensagensEstado::aplicar(Json e) {
  Guarda eu(this);
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  if (!b) throw ErroDeEstado(QStringLiteral("sem banco local"));
  const QString contaId = textoDoCampo(e, "conta");
  const QString conversa = textoDoCampo(e, "conversa");
  const bool aberta = contaAberta == contaId && conversaAberta == conversa;
  const QString t = e.contains("t") && e["t"].is_string() ? json::qs(e["t"].get<std::string>()) : QString();
  if (t == u"msg") {
    const MensagemMsg m = MensagemMsg::deEvento(e);
    const QString nome = textoDoCampo(e, "nome");
    GUARDADO(eu, const bool nova = co_await b->gravarMensagem(m, meuId(), nome, !aberta));
    const std::optional<ContaMensageiro> c = conta(contaId);
    // The read mark goes out only for a message that is new to the store, so a repeated delivery
    // does not send it again, and only for one from the other side in the conversation now open.
    if (nova && aberta && !m.minha && c) marcarLidaSemEsperar(*c, conversa, m.id, aparelho);
  } else if (t == u"nota") {
    const MensagemMsg m = MensagemMsg::deEvento(e);
    GUARDADO(eu, co_await b->gravarMensagem(m, meuId()));
  } else if (t == u"status") {
    GUARDADO(eu, co_await b->atualizarStatus(contaId, textoDoCampo(e, "id"), textoDoCampo(e, "status"),
                                             textoDoCampo(e, "erro")));
  } else if (t == u"reacao") {
    GUARDADO(eu, co_await b->reagir(contaId, textoDoCampo(e, "alvo"), textoDoCampo(e, "emoji")));
  } else if (t == u"contato") {
    GUARDADO(eu, co_await b->nomeDaAgenda(contaId, conversa, textoDoCampo(e, "nome_agenda")));
  } else if (t == u"lida") {
    GUARDADO(eu, co_await b->zerarNaoLidas(contaId, conversa));
  } else if (t == u"atribuicao") {
    const auto para = e.find("para");
    // Absent or null means nobody is assigned, and an object names the new assignee. Any other
    // value throws and counts as a failed event.
    if (para == e.end() || para->is_null()) atribuicoes[contaId].remove(conversa);
    else if (para->is_object()) atribuicoes[contaId][conversa] = *para;
    else throw ErroDeEstado(QStringLiteral("\"para\" não é um objeto"));
  } else if (t == u"conta_estado") {
    Json &estado = estadoDasContas[contaId];
    if (!estado.is_object()) estado = Json::object();
    // Only the progress is replaced; the other members, from the windows answer, stay.
    estado["historico_progresso"] = e.contains("historico_progresso") ? e["historico_progresso"] : Json();
  } else if (t == u"conta_removida") {
    GUARDADO(eu, co_await b->apagarConta(contaId));
    // Removed from the list at once, so screens do not wait for the reload started below.
    contas.erase(std::remove_if(contas.begin(), contas.end(), [&](const ContaMensageiro &c) { return c.id() == contaId; }),
                 contas.end());
    carregar();
  }
}

QCoro::Task<void> MensagensEstado::_recontar() {
  Guarda eu(this);
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  if (!b) {
    // With no store there is nothing to count, and a number from before would mislead.
    naoLidas = 0;
    co_return;
  }
  GUARDADO(eu, const qint64 n = co_await b->naoLidas(idsDasContas()));
  naoLidas = n;
}

// Gives the store of the signed-in account, opening it when needed. The result is null when signed
// out, when opening fails or when the account changed meanwhile, so each caller tests it.
QCoro::Task<std::shared_ptr<BancoMensagens>> MensagensEstado::banco() {
  Guarda eu(this, [] { return std::shared_ptr<BancoMensagens>(); });
  const QString eu_ = meuId();
  if (eu_.isEmpty()) co_return std::shared_ptr<BancoMensagens>();
  // An open store is reused only if it belongs to the account signed in now.
  if (_banco && _banco->contaServico() == eu_) co_return _banco;
  std::shared_ptr<BancoMensagens> b;
  try {
    auto abertura = BancoMensagens::de(_op.lugar, eu_);
    GUARDADO(eu, b = co_await abertura);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("mensagens"), QStringLiteral("banco local não abriu: ") + QString::fromUtf8(e.what()));
    co_return std::shared_ptr<BancoMensagens>();
  }
  // The account may have changed while it opened: that store is not ours.
  if (meuId() != eu_) co_return std::shared_ptr<BancoMensagens>();
  _banco = b;
  co_return b;
}

QCoro::Task<void> MensagensEstado::abrir(QString contaId, QString conversa) {
  Guarda eu(this);
  // Set before the first wait, so that a message arriving during it already finds the conversation
  // open.
  contaAberta = contaId;
  conversaAberta = conversa;
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  if (!b) co_return;
  GUARDADO(eu, const std::optional<ConversaMsg> c = co_await b->conversa(contaId, conversa));
  // With nothing unread there is no mark to send and no change to announce.
  if (!c || c->naoLidas <= 0) co_return;
  GUARDADO(eu, co_await b->zerarNaoLidas(contaId, conversa));
  const std::optional<ContaMensageiro> k = conta(contaId);
  if (k && !c->ultimaEntradaId.isEmpty())
    marcarLidaSemEsperar(*k, conversa, c->ultimaEntradaId, aparelho);
  GUARDADO(eu, co_await _recontar());
  ++revisao;
  Q_EMIT mudou();
}

void MensagensEstado::fechar(const QString &contaId, const QString &conversa) {
  // Clears only its own pair: when a screen opens B before closing A, the late close of A must not
  // clear B.
  if (contaAberta == contaId && conversaAberta == conversa) {
    contaAberta.reset();
    conversaAberta.reset();
  }
}

// Puts a message sent from here into the store. Without a store it still recounts and announces
// the change.
QCoro::Task<void> MensagensEstado::guardarEnviada(MensagemMsg m) {
  Guarda eu(this);
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await banco());
  if (b) {
    GUARDADO(eu, co_await b->gravarMensagem(m, meuId()));
  }
  GUARDADO(eu, co_await _recontar());
  ++revisao;
  Q_EMIT mudou();
}

void MensagensEstado::avisarMudanca() {
  ++revisao;
  Q_EMIT mudou();
}

// Looks up without inserting, so asking about an unknown account or conversation leaves the maps
// as they are and gives none.
std::optional<Json> MensagensEstado::atribuidaA(const QString &contaId, const QString &conversa) const {
  const auto c = atribuicoes.constFind(contaId);
  if (c == atribuicoes.cend()) return std::nullopt;
  const auto a = c->constFind(conversa);
  if (a == c->cend()) return std::nullopt;
  return *a;
}

// The same lookup over presence, which lasts only until the next queue answer replaces it.
std::optional<Json> MensagensEstado::quemResponde(const QString &contaId, const QString &conversa) const {
  const auto c = presenca.constFind(contaId);
  if (c == presenca.cend()) return std::nullopt;
  const auto a = c->constFind(conversa);
  if (a == c->cend()) return std::nullopt;
  return *a;
}

void MensagensEstado::digitando(const ContaMensageiro &c, const QString &conversa, bool ativo) {
  if (!c.compartilhada() || !c.possoResponder()) return;
  const QString chave = c.id() + u'|' + conversa;
  const qint64 agora = _op.agoraMs();
  // Repeated typing in one conversation is announced once per interval. With an interval of 5000
  // ms and a notice at 10000, a call at 14000 is dropped and one at 15000 is sent.
  if (ativo && chave == _chaveDigitando && _horaDigitando && agora - *_horaDigitando < _op.tempos.digitando.count())
    return;
  // A stop counts only for the conversation last announced. The key is emptied below, so a second
  // stop ends here too.
  if (!ativo && chave != _chaveDigitando) return;
  _chaveDigitando = ativo ? chave : QString();
  _horaDigitando = ativo ? std::optional<qint64>(agora) : std::nullopt;
  QString caminho;
  try {
    caminho = Mensageiro::caminhoBase(c.id(), conversa) + QStringLiteral("/respondendo");
  } catch (...) {
    // A path that cannot be built only costs the notice; typing itself goes on.
    return;
  }
  postarSemEsperar(caminho, Json{{"ativo", ativo}});
}

bool MensagensEstado::temCompartilhada() const {
  return std::any_of(contas.begin(), contas.end(), [](const ContaMensageiro &c) { return c.compartilhada(); });
}

// Each channel once: registered ones in the registry's order, then the rest in the order of the
// accounts. With only b registered, accounts on a, b and a give b, a.
QStringList MensagensEstado::canaisConectados() const {
  QStringList vistos;
  for (const ContaMensageiro &c : contas)
    if (!vistos.contains(c.canal())) vistos << c.canal();
  QStringList r;
  for (const auto &m : Mensageiros::registro())
    if (vistos.contains(m->canal())) r << m->canal();
  for (const QString &c : vistos)
    if (!r.contains(c)) r << c;
  return r;
}
