/*
 * Drives a language server over its pipes: iniciar starts the process and does the initialize
 * exchange, and from then on requests, notifications and opened documents go out through
 * _escrever. Output comes back through _lerSaida, which cuts it into messages that _receber hands
 * to the waiting request, the diagnostics map or the progress set. The waiting coroutines suspend
 * on an Espera that a session signal or a time limit ends, then look at the stored state again.
 * _encerrar is the one way into the ended state: it fails what is pending and wakes the waiters.
 */
#include "core/codigo/sessao_lsp.h"

#include "data/base/espera.h"
#include "data/base/espera_de_processo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A missing key gives an empty string. The value is rendered instead of read as a string because a
// progress token may also be a number.
QString textoDe(const Json &v, const char *chave) {
  if (!v.is_object() || !v.contains(chave)) return {};
  return renderizarLsp(v[chave]);
}

} // namespace

void PedidoEmCurso::cancelar() {
  // The pointer is null once the session is destroyed, so a handle may outlive it.
  if (_sessao) _sessao->_cancelar(_id);
}

_SessaoLsp::_SessaoLsp(ServidorLsp servidor, QString raiz, int prazoMs)
    : _servidor(std::move(servidor)), _raiz(std::move(raiz)), _processo(new QProcess), _prazo(prazoMs) {}

_SessaoLsp::~_SessaoLsp() {
  if (!_processo) return;
  // The process lives on for a moment after this object; with its signals cut, none of the
  // handlers set in iniciar can run on a destroyed session.
  QObject::disconnect(_processo.get(), nullptr, this, nullptr);
  // Killed and reaped by the event loop: QProcess's destructor would wait.
  ProcessoFilho(_processo.release());
}

qint64 _SessaoLsp::pid() const { return _processo ? _processo->processId() : 0; }

QCoro::Task<std::unique_ptr<_SessaoLsp>> _SessaoLsp::iniciar(ServidorLsp servidor, QString raiz, int prazoMs) {
  std::unique_ptr<_SessaoLsp> s(new _SessaoLsp(servidor, raiz, prazoMs));
  QProcess *p = s->_processo.get();
  _SessaoLsp *eu = s.get();
  // The handlers are connected before the start, so that no early output or exit goes unseen.
  connect(p, &QProcess::readyReadStandardOutput, eu, &_SessaoLsp::_lerSaida);
  connect(p, &QProcess::readyReadStandardError, eu, [eu, p] {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString bruto = utf8.decode(p->readAllStandardError());
    Q_EMIT eu->erroLido(bruto);
    const QString pedaco = bruto.trimmed();
    // Holds the tail of the latest piece that is not blank, not of the whole log: a piece of 5000
    // characters leaves its last 4000.
    if (!pedaco.isEmpty()) eu->_ultimoErro = pedaco.right(4000);
  });
  connect(p, &QProcess::finished, eu, [eu] {
    // What is still in the pipe is read first, so a reply sent just before the exit reaches its
    // request instead of being failed by _encerrar.
    eu->_lerSaida();
    eu->_encerrar(eu->_ultimoErro.isEmpty() ? QStringLiteral("O servidor de linguagem encerrou antes de responder.")
                                            : eu->_ultimoErro);
  });
  p->setProgram(servidor.executavel);
  p->setArguments(servidor.argumentos);
  p->setWorkingDirectory(raiz);
  p->start(QIODevice::ReadWrite);
  const bool iniciou = co_await processoIniciado(p, 10000);
  if (!iniciou)
    throw ErroDeEstadoLsp(QStringLiteral("Não consegui iniciar ") + servidor.nome + QStringLiteral(": ") +
                          p->errorString());

  Json params = Json::object();
  params["processId"] = QCoreApplication::applicationPid();
  QString uriDaRaiz = uriDeArquivo(raiz);
  if (!uriDaRaiz.endsWith(QLatin1Char('/'))) uriDaRaiz += QLatin1Char('/');
  params["rootUri"] = json::u8(uriDaRaiz);
  params["capabilities"] = Json::parse(
      R"({"textDocument":{"publishDiagnostics":{},"documentSymbol":{},"references":{},"definition":{},)"
      R"("hover":{"contentFormat":["markdown","plaintext"]},"completion":{"completionItem":{}},"codeAction":{},)"
      R"("formatting":{},"callHierarchy":{},"rename":{"prepareSupport":false}},)"
      R"("workspace":{"workspaceEdit":{"documentChanges":true},"symbol":{},"configuration":true},)"
      R"("window":{"workDoneProgress":true}})");
  params["clientInfo"] = Json::parse(R"({"name":"Vexora","version":"vexora.lsp.v1"})");
  if (!servidor.configuracao.is_null()) params["initializationOptions"] = servidor.configuracao;
  // A failure here drops `s`: the server is killed, not left running.
  const Json r = co_await s->pedir(QStringLiteral("initialize"), params);
  if (r.is_object() && r.contains("capabilities") && r["capabilities"].is_object())
    s->_capacidades = r["capabilities"];
  s->notificar(QStringLiteral("initialized"));
  co_return s;
}

PedidoEmCurso _SessaoLsp::enviar(const QString &metodo, const Json &params, AoResponder aoResponder,
                                 AoFalhar aoFalhar) {
  const qint64 id = _proximoId++;
  if (_encerrada) {
    // The failure handler runs before this method returns, which is why pedir looks at feito
    // before it waits.
    if (aoFalhar) aoFalhar(std::make_exception_ptr(ErroDeEstadoLsp(_motivoDoFim)));
    return PedidoEmCurso(this, id);
  }
  // The entry is in place before the bytes go out, so that the reply finds its handler.
  _pendentes[id] = Pendente{metodo, std::move(aoResponder), std::move(aoFalhar)};
  _escrever(PedidoLsp{id, metodo, params}.paraJson());
  return PedidoEmCurso(this, id);
}

void _SessaoLsp::_cancelar(qint64 id) {
  // Erasing first makes a second cancel, or one after the reply, do nothing. Neither handler of a
  // cancelled request is called.
  if (_pendentes.erase(id) == 0) return;
  Json p = Json::object();
  p["id"] = id;
  notificar(QStringLiteral("$/cancelRequest"), p);
}

QCoro::Task<Json> _SessaoLsp::pedir(QString metodo, Json params, int prazoMs) {
  struct Estado {
    bool feito = false;
    Json resultado;
    std::exception_ptr erro;
  };
  // Shared with the two handlers, which stay in _pendentes and could outlive this coroutine's
  // frame.
  auto estado = std::make_shared<Estado>();
  const AoResponder aoResponder = [estado](RespostaLsp &r) {
    estado->feito = true;
    if (r.erro)
      estado->erro = std::make_exception_ptr(ErroDeEstadoLsp(renderizarLsp(*r.erro)));
    else
      estado->resultado = std::move(r.resultado);
  };
  const AoFalhar aoFalhar = [estado](std::exception_ptr e) {
    estado->feito = true;
    estado->erro = e;
  };
  PedidoEmCurso pedido = enviar(metodo, params, aoResponder, aoFalhar);
  const qint64 id = pedido.id();
  if (!estado->feito) {
    const std::function<void(QObject *, Espera::Chegou)> ligar = [this, id](QObject *ctx, Espera::Chegou chegou) {
      // The signal carries the id of whichever request was settled, so each waiter filters for its
      // own.
      connect(this, &_SessaoLsp::respondeu, ctx, [id, chegou](qint64 i) {
        if (i == id) chegou();
      });
    };
    const std::function<bool()> pronto = [estado] { return estado->feito; };
    Espera espera(this, prazoMs < 0 ? _prazo : prazoMs, ligar, pronto);
    co_await espera;
  }
  // _receber and _encerrar run the handler before they emit respondeu, so a wake by the signal
  // finds feito set; still false means no answer came. No member is read after the wait, as the
  // session may be gone by then; the handle checks that for itself.
  if (!estado->feito) {
    pedido.cancelar();
    throw ErroDeTempoLsp(QStringLiteral("O servidor de linguagem não respondeu a ") + metodo + QLatin1Char('.'));
  }
  if (estado->erro) std::rethrow_exception(estado->erro);
  Json resultado = std::move(estado->resultado);
  co_return resultado;
}

void _SessaoLsp::notificar(const QString &metodo, const Json &params) {
  _escrever(NotificacaoLsp{metodo, params}.paraJson());
}

void _SessaoLsp::_escrever(const Json &m) {
  // The message is dropped in silence when the process is not running. A request dropped here
  // stays in _pendentes until it is cancelled or the session ends.
  if (_encerrada || !_processo || _processo->state() != QProcess::Running) return;
  _processo->write(emQuadro(m));
}

QCoro::Task<void> _SessaoLsp::abrirDocumento(QString caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly))
    throw ErroDeEstadoLsp(QStringLiteral("Não consegui ler ") + caminho + QStringLiteral(": ") + f.errorString());
  if (f.size() > tetoDoDocumento)
    throw ErroDeEntradaLsp(QStringLiteral("O arquivo é grande demais para o servidor de linguagem: ") + caminho);
  // Bounds the read even if the file grows after the size check.
  const QByteArray bytes = f.read(tetoDoDocumento + 1);
  // Stateless makes a sequence cut off at the end of the file an error, instead of a remainder
  // kept for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = utf8.decode(bytes);
  // A zero byte is valid UTF-8, so the decoder alone would let many binary files through.
  if (utf8.hasError() || bytes.contains('\0'))
    throw ErroDeEntradaLsp(QStringLiteral("O arquivo não é texto UTF-8: ") + caminho);
  Json doc = Json::object();
  doc["uri"] = json::u8(uriDeArquivo(caminho));
  doc["languageId"] = json::u8(linguagemLsp(caminho));
  doc["version"] = 1;
  doc["text"] = json::u8(texto);
  Json params = Json::object();
  params["textDocument"] = doc;
  notificar(QStringLiteral("textDocument/didOpen"), params);
  co_return;
}

void _SessaoLsp::_lerSaida() {
  if (!_processo || _encerrada) return;
  _leitor.acrescentar(_processo->readAllStandardOutput());
  // One read may bring several messages or only part of one; the part stays in _leitor for the
  // next read. Handlers run between messages, so _encerrada is tested on every turn.
  while (!_encerrada) {
    std::optional<Json> m = _leitor.proximo();
    if (!m) break;
    _receber(std::move(*m));
  }
  if (_leitor.quebrado() && !_encerrada) {
    // A broken stream cannot be trusted any further: the waiting requests
    // fail now, not at their limit, and the server goes.
    _encerrar(QStringLiteral("O servidor de linguagem ") + _servidor.nome +
              QStringLiteral(" mandou uma mensagem inválida (") + _leitor.falha() + QStringLiteral(")."));
    // The finished signal that follows finds _encerrada set, so the reason given above is the one
    // that stays.
    _processo->kill();
  }
}

void _SessaoLsp::_receber(Json m) {
  MensagemDoServidor msg = lerMensagem(std::move(m));
  if (auto *r = std::get_if<RespostaLsp>(&msg)) {
    auto it = _pendentes.find(r->id);
    if (it == _pendentes.end()) return;
    // Moved out and erased before the handler runs, since the handler may send or cancel requests
    // and so change the map.
    const Pendente p = std::move(it->second);
    _pendentes.erase(it);
    if (p.aoResponder) p.aoResponder(*r);
    Q_EMIT respondeu(r->id);
  } else if (const auto *p = std::get_if<PedidoDoServidor>(&msg)) {
    _responderAoServidor(*p);
  } else if (const auto *n = std::get_if<NotificacaoDoServidor>(&msg)) {
    if (n->metodo == QLatin1String("textDocument/publishDiagnostics") && n->params.is_object()) {
      const QString uri = textoDe(n->params, "uri");
      const auto local = caminhoDeUri(uri);
      // A server may spell a file's URI differently from uriDeArquivo; the canonical path gives
      // the same key that esperarDiagnosticos builds. A URI with no local path is its own key.
      const QString chave = local ? caminhoCanonico(*local) : uri;
      // A missing or null list is stored as an empty one, and still counts as a publication.
      Json d = n->params.contains("diagnostics") && !n->params["diagnostics"].is_null() ? n->params["diagnostics"]
                                                                                       : Json::array();
      Publicacao &pub = _diagnosticos[chave];
      pub.diagnosticos = std::move(d);
      // The count lets a waiter notice a new publication even when its list equals the one before.
      ++pub.vezes;
      Q_EMIT publicou(chave);
    } else if (n->metodo == QLatin1String("$/progress") && n->params.is_object()) {
      const QString token = textoDe(n->params, "token");
      const Json &valor = n->params.contains("value") ? n->params["value"] : Json();
      const QString tipo = textoDe(valor, "kind");
      if (tipo == QLatin1String("begin")) {
        _progressos.insert(token);
        _progressoVisto = true;
      } else if (tipo == QLatin1String("end")) {
        _progressos.remove(token);
      }
      // Also sent for a plain report; the waiter looks at the set itself, so an extra wake does no
      // harm.
      Q_EMIT progressoMudou();
    }
  }
}

void _SessaoLsp::_responderAoServidor(const PedidoDoServidor &p) {
  // A request must be answered: a server may wait for it before going on.
  RespostaAoServidor r;
  r.id = p.id;
  if (p.metodo == QLatin1String("window/workDoneProgress/create") ||
      p.metodo == QLatin1String("client/registerCapability")) {
    r.resultado = nullptr;
    // The token's work has begun as far as a rename is concerned: its
    // "begin" may come after the rename is asked.
    if (p.metodo == QLatin1String("window/workDoneProgress/create")) {
      _progressos.insert(textoDe(p.params, "token"));
      _progressoVisto = true;
    }
  } else if (p.metodo == QLatin1String("workspace/configuration")) {
    r.resultado = Json::array();
    if (p.params.is_object() && p.params.contains("items") && p.params["items"].is_array())
      for (const Json &item : p.params["items"]) {
        // The reply holds one entry per item, in the order asked. If the first item names this
        // server's section and the second another one, the result is the configuration followed by
        // null.
        const bool nossa = !_servidor.secao.isEmpty() && item.is_object() && item.contains("section") &&
                           item["section"].is_string() && json::qs(item["section"].get<std::string>()) == _servidor.secao;
        r.resultado.push_back(nossa ? _servidor.configuracao : Json(nullptr));
      }
  } else {
    r.codigoDeErro = -32601;
    r.mensagemDeErro = QStringLiteral("Method not found");
  }
  _escrever(r.paraJson());
}

void _SessaoLsp::_encerrar(const QString &motivo) {
  if (_encerrada) return;
  // Set before any handler runs, so a request made from inside one fails at once with this reason
  // and is not added to the map.
  _encerrada = true;
  _motivoDoFim = motivo;
  std::map<qint64, Pendente> pendentes;
  // The walk goes over a private copy, because a handler may call back into the session while it
  // runs.
  pendentes.swap(_pendentes);
  for (auto &[id, p] : pendentes) {
    if (p.aoFalhar) p.aoFalhar(std::make_exception_ptr(ErroDeEstadoLsp(motivo)));
    Q_EMIT respondeu(id);
  }
  // With the set empty, an ended server counts as having finished: esperarFimDoProgresso returns
  // true.
  _progressos.clear();
  Q_EMIT progressoMudou();
  Q_EMIT terminou();
}

QCoro::Task<Json> _SessaoLsp::esperarDiagnosticos(QString caminho, int prazoMs, int assentarMs) {
  const QString chave = caminhoCanonico(caminho);
  // One limit covers both loops, the wait for a first list and the settling after it.
  const QDeadlineTimer limite(prazoMs);
  const std::function<void(QObject *, Espera::Chegou)> ligar = [this, chave](QObject *ctx, Espera::Chegou chegou) {
    connect(this, &_SessaoLsp::publicou, ctx, [chave, chegou](const QString &c) {
      if (c == chave) chegou();
    });
    connect(this, &_SessaoLsp::terminou, ctx, chegou);
  };
  // The session may be destroyed during a wait; this pointer must be tested before a member is
  // read again.
  QPointer<_SessaoLsp> vivo(this);
  // A list already stored for the file ends this loop without a wait, but still goes through the
  // settling below.
  while (!_diagnosticos.count(chave) && !_encerrada && !limite.hasExpired()) {
    Espera espera(this, int(limite.remainingTime()), ligar);
    co_await espera;
    if (!vivo) co_return Json::array();
  }
  if (!_diagnosticos.count(chave)) {
    if (_encerrada) throw ErroDeEstadoLsp(_motivoDoFim);
    throw ErroDeTempoLsp(QStringLiteral("O servidor ") + _servidor.nome +
                         QStringLiteral(" não publicou os diagnósticos de ") + QFileInfo(caminho).fileName() +
                         QStringLiteral(" a tempo."));
  }
  // A server may publish an early list (often empty) and the real one just
  // after: the last one within the settling window wins.
  while (!_encerrada && !limite.hasExpired()) {
    // Each new list restarts the window. With assentarMs 800 and prazoMs 10000, lists at 3000 ms
    // and 3500 ms give a return at about 4300 ms, with the second one.
    const int vezes = _diagnosticos[chave].vezes;
    const int ms = int(std::min<qint64>(assentarMs, limite.remainingTime()));
    Espera espera(this, ms, ligar);
    co_await espera;
    if (!vivo) co_return Json::array();
    if (_diagnosticos[chave].vezes == vezes) break;
  }
  co_return Json(_diagnosticos[chave].diagnosticos);
}

QCoro::Task<bool> _SessaoLsp::esperarFimDoProgresso(int prazoMs) {
  const QDeadlineTimer limite(prazoMs);
  const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou chegou) {
    connect(this, &_SessaoLsp::progressoMudou, ctx, chegou);
  };
  QPointer<_SessaoLsp> vivo(this);
  // The signal also comes when one token ends while others go on, hence the loop. If no work has
  // begun yet the answer is true at once; progressoVisto tells that case apart.
  while (!_progressos.isEmpty() && !limite.hasExpired()) {
    Espera espera(this, int(limite.remainingTime()), ligar);
    co_await espera;
    if (!vivo) co_return false;
  }
  co_return _progressos.isEmpty();
}

QCoro::Task<void> _SessaoLsp::fechar() {
  QPointer<_SessaoLsp> vivo(this);
  if (!_encerrada) {
    try {
      // A time-out, an error reply or the end of the session is swallowed here, since the process
      // is killed below in any case.
      co_await pedir(QStringLiteral("shutdown"), Json::object(), 2000);
      if (!vivo) co_return;
      notificar(QStringLiteral("exit"));
    } catch (...) {
    }
  }
  if (!vivo || !_processo) co_return;
  _processo->kill();
  co_await processoTerminado(_processo.get(), 2000);
}
