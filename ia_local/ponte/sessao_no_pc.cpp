/*
 * Serves one phone over one line channel, from its first message to the close. The first line must
 * be `ola`, which sets up the session cipher, or `parear`, which tries the live invitations and
 * then ends the connection. After a hello, sealed `q` lines are opened and sent on to `_operar`,
 * which answers state and ping requests and starts or cancels chats with the local engine. Each
 * line runs in its own coroutine, so several can be waiting at once; they share the cipher, the
 * table of running chats and the `_encerrada` flag. The session must be owned by a shared_ptr,
 * because its coroutines keep it alive with `shared_from_this`.
 */
#include "ia_local/ponte/sessao_no_pc.h"

#include "core/conversa/sinal.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/console.h"
#include "ia_local/ponte/motor_da_ponte.h"
#include "ia_local/ponte/ponte_cripto.h"
#include "ia_local/ponte/rotulos_da_ponte.h"
#include "llm/llm_transport.h"  // Cancelamento

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QStringDecoder>

namespace {

// These words go to the phone as the reason in a "recusa" line, so they are part of the wire
// format.
const QString kOutroPc = QStringLiteral("outro_pc"), kRevogado = QStringLiteral("revogado"),
              kConvite = QStringLiteral("convite");

QString textoDe(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

// Gives for instance "parear|pc|phone". With both ids in the text, a key or seal made for one pair
// does not fit another.
QString rotulo(const char *palavra, const QString &pc, const QString &aparelho) {
  return QLatin1String(palavra) + u'|' + pc + u'|' + aparelho;
}

} // namespace

SessaoNoPc::SessaoNoPc(PonteDoPc *ponte, CanalDaPonte *canal)
    : _ponte(ponte), _canal(canal), _fimDoCanal(std::make_shared<Conclusao>()) {
  // Over the relay there is no LAN address, and `_origem` stays null.
  if (auto *tcp = qobject_cast<CanalTcp *>(canal)) _origem = tcp->enderecoDoPar();
  _semOla.setSingleShot(true);
  _ocioso.setSingleShot(true);
  connect(&_semOla, &QTimer::timeout, this, [this] {
    if (!_sessao) encerrar();
  });
  connect(&_ocioso, &QTimer::timeout, this, [this] { encerrar(); });
  connect(canal, &CanalDaPonte::linha, this, &SessaoNoPc::_mensagem);
  connect(canal, &CanalDaPonte::fechado, this, [f = _fimDoCanal] { f->completar(); });
  // A channel that closed before the connections above will not emit `fechado` again; without
  // this, `rodar` would wait for ever.
  if (!canal->aberto()) _fimDoCanal->completar();
}

SessaoNoPc::~SessaoNoPc() {
  // Cancels directly instead of calling `encerrar`, because `shared_from_this` throws once
  // destruction has begun.
  for (auto &[id, c] : _chats) c->cancelar();
}

QString SessaoNoPc::idDoAparelho() const { return _aparelho ? _aparelho->id : QString(); }

QCoro::Task<void> SessaoNoPc::rodar() {
  // Keeps the session alive until its channel ends, even if the other owners let it go.
  auto eu = shared_from_this();
  if (_ponte) _semOla.start(_ponte->ajustes().tempos.semOla);
  co_await _fimDoCanal->esperar();
  _semOla.stop();
  co_await encerrar();
}

void SessaoNoPc::_tocar() {
  // Starting a running timer restarts it. Only incoming lines come through here, so text streamed
  // to the phone does not count as activity: with the default of 180 seconds, a phone following a
  // longer answer has to send something, such as a `ping`.
  if (_ponte) _ocioso.start(_ponte->ajustes().tempos.ocioso);
}

void SessaoNoPc::_mensagem(const QString &linha) {
  if (_encerrada) return;
  _tocar();
  // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
  // while captures would die with the temporary lambda at the first wait.
  [](std::shared_ptr<SessaoNoPc> eu, QString linha) -> QCoro::Task<void> {
    bool falhou = false;
    try {
      co_await eu->_tratar(std::move(linha));
    } catch (const PonteCifraErro &) {
      // The wrong key: nothing worth a line.
      falhou = true;
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("ponte"), QStringLiteral("sessão: ") + QString::fromUtf8(e.what()));
      falhou = true;
    }
    // A catch block cannot contain a co_await, so the handlers only raise the flag and the closing
    // happens here.
    if (falhou) co_await eu->encerrar();
  }(shared_from_this(), linha);
}

QCoro::Task<void> SessaoNoPc::_tratar(QString linha) {
  const std::optional<Json> j = PonteProtocolo::lerLinha(linha);
  if (!j || !_ponte) {
    co_await encerrar();
    co_return;
  }
  const Json t = j->value("t", Json());
  if (!_sessao) {
    if (t == "ola" || t == "parear") {
      // One attempt per connection, and a minute's share per LAN address,
      // before any cryptography.
      if (std::exchange(_tentou, true) || !_ponte->_tentativaPermitida(_origem)) {
        co_await encerrar();
        co_return;
      }
      if (t == "ola") co_await _ola(*j);
      else co_await _parear(*j);
      co_return;
    }
    co_await encerrar();
    co_return;
  }
  // Once the cipher exists, a plain line of any other kind ends the session, a repeated hello
  // included.
  if (t != "q") {
    co_await encerrar();
    co_return;
  }
  auto sessao = _sessao;
  const QString selado = textoDe(j->value("d", Json()));
  // Text that does not open throws, and `_mensagem` then closes the session; nothing unsealed
  // reaches `_operar`.
  const Json aberto = co_await sessao->abrir(selado);
  co_await _operar(aberto);
}

QCoro::Task<void> SessaoNoPc::_ola(Json j) {
  auto eu = shared_from_this();
  if (textoDe(j.value("pc", Json())) != _ponte->idDoPc()) co_return co_await _recusar(kOutroPc);
  const std::optional<AparelhoPareado> a = _ponte->_aparelho(textoDe(j.value("ap", Json())));
  if (!a) co_return co_await _recusar(kRevogado);
  const QByteArray nc = PonteCripto::_deB64(textoDe(j.value("nc", Json())));
  // Malformed input is closed without a word, while a wrong computer or an unknown phone gets a
  // reason it can act on.
  if (nc.size() != 16) co_return co_await encerrar();
  // A fresh value for each connection, so the session keys differ even if a phone repeats its own
  // `nc`.
  const QByteArray ns = PonteCripto::aleatorio(16);
  const QByteArray privada = _ponte->_privada(), publica = a->chavePublica();
  const QString idDoPc = _ponte->idDoPc();
  const QByteArray segredo = co_await PonteCripto::segredoDoAparelho(a->id, privada, idDoPc, publica);
  _sessao = co_await SessaoCifrada::criar(nc, ns, segredo, true);
  _aparelho = a;
  // The session may have been closed during the derivations above.
  if (!_canal || _encerrada) co_return;
  // Sent unsealed, because the phone needs `ns` before it can derive the same keys. The state that
  // follows is the first sealed line.
  _canal->enviar(QString::fromStdString(json::texto(Json{{"t", "ola"}, {"ns", json::u8(CanalExecutorCrypto::_b64(ns))}})));
  const Json estado = co_await _estado(false);
  co_await _enviar(estado);
  if (_ponte && _canal) co_await _ponte->_registrarVisto(a->id, _canal->via());
}

QCoro::Task<void> SessaoNoPc::_parear(Json j) {
  auto eu = shared_from_this();
  if (textoDe(j.value("pc", Json())) != _ponte->idDoPc()) co_return co_await _recusar(kOutroPc);
  const QString id = textoDe(j.value("ap", Json()));
  const QByteArray chave = PonteCripto::_deB64(textoDe(j.value("pub", Json())));
  if (id.isEmpty() || id.size() > 64 || chave.size() != 32) co_return co_await encerrar();
  const QString pedido = rotulo(rotulos_da_ponte::kPedidoDePareamento, _ponte->idDoPc(), id);
  const QString selo = textoDe(j.value("selo", Json()));
  // The request does not say which invitation it used, so each secret is tried until one opens the
  // seal. With three invitations, the first expired and the third matching, the first and third
  // are removed and the second stays usable.
  for (const ConviteDaPonte &c : _ponte->_convitesVivos()) {
    if (!_ponte) co_return;
    if (c.expira < _ponte->agora()) {
      _ponte->_tirarConvite(c.segredo);
      continue;
    }
    const QByteArray privada = _ponte->_privada();
    const QByteArray chaveDoPar = co_await PonteCripto::derivar(pedido, privada, chave, c.segredo);
    Json aberto;
    try {
      aberto = co_await PonteCripto::abrir(chaveDoPar, selo, pedido);
    } catch (const PonteCifraErro &) {
      // Failing to open only means that this was not the invitation used; the next one is tried.
      continue;
    }
    if (!_ponte) co_return;
    // Removed before the wait for saving, so that a second phone cannot use the same invitation
    // meanwhile.
    _ponte->_tirarConvite(c.segredo);
    QString nome = textoDe(aberto.value("nome", Json())).trimmed();
    if (nome.isEmpty()) nome = QStringLiteral("Celular");
    nome.truncate(60);
    const qint64 agora = _ponte->agora();
    AparelhoPareado a{id, nome, CanalExecutorCrypto::_b64(chave), agora, agora, _canal ? _canal->via() : QString()};
    // Stored before the answer goes out: a phone that hears "pareado" is already on the list. If
    // saving throws, no answer is sent and the session closes.
    co_await _ponte->_guardarPareado(a);
    if (!_ponte || !_canal) co_return;
    const QString resposta = rotulo(rotulos_da_ponte::kRespostaDePareamento, _ponte->idDoPc(), id);
    const Json aceito{{"ok", true}, {"nome", json::u8(_ponte->nome())}};
    const QString selado = co_await PonteCripto::selar(chaveDoPar, aceito, resposta);
    if (_canal) _canal->enviar(QString::fromStdString(json::texto(Json{{"t", "pareado"}, {"selo", json::u8(selado)}})));
    // A pairing connection never becomes a session: the phone must connect again and say hello.
    // The delay leaves it time to read the answer.
    _encerrarDepois(_ponte->ajustes().tempos.depoisDoPareado);
    co_return;
  }
  co_await _recusar(kConvite);
}

QCoro::Task<void> SessaoNoPc::_recusar(QString motivo) {
  // Goes out unsealed, since refusals happen before any session key exists.
  if (_canal) _canal->enviar(QString::fromStdString(json::texto(Json{{"t", "recusa"}, {"motivo", json::u8(motivo)}})));
  if (_ponte) _encerrarDepois(_ponte->ajustes().tempos.depoisDaRecusa);
  co_return;
}

void SessaoNoPc::_encerrarDepois(std::chrono::milliseconds t) {
  // With `this` as its context the timer is dropped if the session is destroyed first; if it is
  // already closed, `encerrar` returns at once.
  QTimer::singleShot(t, this, [this] { encerrar(); });
}

QCoro::Task<void> SessaoNoPc::_operar(Json j) {
  auto eu = shared_from_this();
  // The pairing is looked up again for each operation, so a phone removed from the list is turned
  // away at its next request.
  if (!_ponte || !_aparelho || !_ponte->_aparelho(_aparelho->id)) co_return co_await revogar();
  // An `op` not listed below is ignored and the session goes on, unlike an unknown `t`, which
  // closes it.
  const Json op = j.value("op", Json());
  if (op == "estado") {
    const Json estado = co_await _estado(true);
    co_await _enviar(estado);
  } else if (op == "ping") {
    const Json pong{{"op", "pong"}};
    co_await _enviar(pong);
  } else if (op == "cancelar") {
    const auto it = _chats.find(textoDe(j.value("id", Json())));
    if (it != _chats.end()) {
      auto c = it->second;
      // Taken out of the table before cancelling, so the chat finds itself no longer current and
      // sends neither an error nor an end.
      _chats.erase(it);
      c->cancelar();
    }
  } else if (op == "zade") {
    _zade(textoDe(j.value("id", Json())), j.value("corpo", Json()));
  }
}

// The model is named only while the engine is on and has an address. `porta` is null when nothing
// listens, though the addresses are then built with the default port.
QCoro::Task<Json> SessaoNoPc::_estado(bool comEnderecos) {
  const MotorParaPonte m = _ponte ? _ponte->_motor() : MotorParaPonte{};
  const auto porta = _ponte ? _ponte->portaEmUso() : std::nullopt;
  Json j{{"op", "estado"},
         {"nome", json::u8(_ponte ? _ponte->nome() : QString())},
         {"motor", json::u8(m.motor)},
         {"modelo", m.motor == QStringLiteral("ligado") && m.baseUrl ? json::u8(m.modelo) : std::string()},
         {"porta", porta ? Json(*porta) : Json()}};
  if (comEnderecos) {
    Json e = Json::array();
    for (const QString &x : co_await PonteProtocolo::enderecosLocais(porta.value_or(PonteDoPc::kPortaTcp)))
      e.push_back(json::u8(x));
    j["enderecos"] = e;
  }
  co_return j;
}

QCoro::Task<void> SessaoNoPc::_enviar(Json j) {
  if (!_sessao || _encerrada) co_return;
  auto sessao = _sessao;
  // The channel may disappear while the text is being sealed, so the sender holds a guarded
  // pointer to it and not the session's member.
  QPointer<CanalDaPonte> canal = _canal;
  // Named: a capturing lambda built inside a co_await is destroyed twice.
  const SessaoCifrada::Envio escrever = [canal](QString selado) -> QCoro::Task<void> {
    if (canal) canal->enviar(QString::fromStdString(json::texto(Json{{"t", "q"}, {"d", json::u8(selado)}})));
    co_return;
  };
  co_await sessao->selarEEnviar(std::move(j), escrever);
}

bool SessaoNoPc::_cabe() {
  const qint64 agora = _ponte ? _ponte->agora() : 0;
  while (!_inicios.empty() && agora - _inicios.front() > 60000) _inicios.pop_front();
  // A start at 1000 ms still counts at 61000 and leaves the window at 61001. Refused chats are not
  // recorded, so retrying does not lengthen the wait.
  if (_chats.size() >= size_t(kChatsJuntos) || _inicios.size() >= size_t(kChatsPorMinuto)) return false;
  _inicios.push_back(agora);
  return true;
}

QCoro::Task<void> SessaoNoPc::_zade(QString id, Json corpo) {
  auto eu = shared_from_this();
  if (id.isEmpty() || !corpo.is_object()) co_return;
  const std::string idJson = json::u8(id);
  if (!_cabe()) {
    const Json limite{{"op", "erro"}, {"id", idJson}, {"st", 429}, {"tipo", "limite"}};
    co_return co_await _enviar(limite);
  }
  const MotorParaPonte motor = _ponte ? _ponte->_motor() : MotorParaPonte{};
  if (motor.motor != QStringLiteral("ligado") || !motor.baseUrl) {
    const Json desligado{{"op", "erro"}, {"id", idJson}, {"st", 503}, {"tipo", "motor_desligado"}};
    co_return co_await _enviar(desligado);
  }
  // Replaces whatever model the phone asked for with the one the engine reports.
  corpo["model"] = json::u8(motor.modelo);
  auto cancelamento = std::make_shared<Cancelamento>();
  _chats[id] = cancelamento;
  // Compares the token as well as the id: if the phone reuses an id, the older chat sees another
  // token in its place and stops sending.
  const auto vivo = [this, id, cancelamento] {
    const auto it = _chats.find(id);
    return it != _chats.end() && it->second == cancelamento;
  };
  // Copied because the bridge may be destroyed while the answer is still streaming.
  const TemposDaPonte tempos = _ponte ? _ponte->ajustes().tempos : TemposDaPonte{};
  bool falhou = false;
  try {
    QElapsedTimer desde;
    desde.start();
    std::unique_ptr<RespostaHttp> r = co_await ponte::pedirAoMotor(motor, corpo, cancelamento, tempos.cabecaDoMotor);
    if (r->status() == 200 && r->cabecalho("content-type").contains("event-stream")) {
      QStringDecoder utf8(QStringDecoder::Utf8);
      QString juntado;
      for (;;) {
        const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(tempos.cabecaDoMotor);
        if (!vivo()) co_return;
        if (!pedaco) break;
        juntado += utf8.decode(*pedaco);
        // Small pieces are joined into fewer sealed lines. With pieces at 20, 45 and 70 ms and
        // little text, all three leave together at 70. The test runs only when a piece arrives, so
        // the remainder is sent after the loop.
        if (juntado.size() > kJuntarAte || desde.elapsed() >= 60) {
          desde.restart();
          const Json sse{{"op", "sse"}, {"id", idJson}, {"x", json::u8(std::exchange(juntado, QString()))}};
          co_await _enviar(sse);
        }
      }
      if (!juntado.isEmpty()) {
        const Json sse{{"op", "sse"}, {"id", idJson}, {"x", json::u8(juntado)}};
        co_await _enviar(sse);
      }
    } else {
      const int status = r->status();
      const QByteArray corpoDaResposta = co_await r->lerTudo(tempos.cabecaDoMotor);
      if (!vivo()) co_return;
      // An answer that is not an event stream, errors included, is passed on whole with the
      // engine's own status.
      const Json resp{{"op", "resp"}, {"id", idJson}, {"st", status}, {"x", json::u8(QString::fromUtf8(corpoDaResposta))}};
      co_await _enviar(resp);
    }
    if (vivo()) {
      const Json fim{{"op", "fim"}, {"id", idJson}};
      co_await _enviar(fim);
    }
  } catch (const std::exception &e) {
    // A chat cancelled or ended with its session was stopped, not failed.
    if (vivo())
      console::escrever(QStringLiteral("ponte"), QStringLiteral("chat %1: %2").arg(id, QString::fromUtf8(e.what())));
    falhou = true;
  }
  if (falhou && vivo()) {
    const Json erro{{"op", "erro"}, {"id", idJson}, {"st", 502}, {"tipo", "motor"}};
    co_await _enviar(erro);
  }
  // Erases only its own entry; a newer chat under the same id must keep its place.
  if (vivo()) _chats.erase(id);
  cancelamento->cancelar();
}

QCoro::Task<void> SessaoNoPc::revogar() {
  auto eu = shared_from_this();
  if (_sessao && !_encerrada) {
    const Json revogado{{"op", "revogado"}};
    try {
      co_await _enviar(revogado);
    } catch (...) {
    }
  }
  co_await encerrar();
}

QCoro::Task<void> SessaoNoPc::encerrar() {
  if (_encerrada) co_return;
  auto eu = shared_from_this();
  // Set before anything is cancelled or closed: `_enviar` then sends nothing more, and closing the
  // channel wakes `rodar`, whose own call to `encerrar` returns at once.
  _encerrada = true;
  _ocioso.stop();
  _semOla.stop();
  // The table is emptied first, so chats woken by the cancellation see that they have ended and
  // cannot alter the map being walked.
  for (auto &[id, c] : std::exchange(_chats, {})) c->cancelar();
  if (_canal) co_await _canal->fechar();
}
