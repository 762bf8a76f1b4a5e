/*
 * Keeps the execution records in memory, mirrors the whole list to one JSON file and drives
 * records through an executor client built by fabrica. carregar fills the list; submeter,
 * atualizar and cancelar take an executor's answer into the record with the matching localId and
 * save through _gravarENotificar, which then emits mudou. reconciliar feeds unfinished records
 * back through submeter and atualizar. The list can change while a coroutine is suspended, so
 * records are found again by id after a wait. fabrica must be set before any call that needs an
 * executor.
 */
#include "core/ferramentas/execucoes_externas.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"
#include "data/base/texto.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

namespace {

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// Tells three outcomes apart: no file (existe false), a history that was read, or a file that
// could not be used (existe true, falha filled, no records).
struct Leitura {
  QList<RegistroExecucaoExterna> registros;
  bool existe = false;
  QString falha;
};

// Past the cap the finished records go first, oldest first: an execution
// still running at its executor must stay where it can be followed.
void limitar(QList<RegistroExecucaoExterna> &l) {
  // With 203 records sobra is 3, and the first three final ones met from the front go. The index
  // moves on only past a kept record, because removeAt shifts the next one into the same place.
  qsizetype sobra = l.size() - ExecucoesExternas::kMaximoDeRegistros;
  for (qsizetype i = 0; i < l.size() && sobra > 0;) {
    if (estadoExternoFinal(l[i].state)) {
      l.removeAt(i);
      --sobra;
    } else {
      ++i;
    }
  }
  // Still above zero only when no final record is left, so the oldest unfinished ones go too. With
  // 205 records of which 2 are final, the loop removes 2 and this removes the first 3.
  if (sobra > 0) l.remove(0, sobra);
}

// Runs on a worker thread for carregar, so it works on its argument alone and hands everything
// back by value. A standard exception inside the try becomes the text in falha instead of leaving
// the function.
Leitura lerHistorico(const QString &caminho) {
  Leitura l;
  QFile f(caminho);
  if (!f.exists()) return l;
  l.existe = true;
  try {
    if (!f.open(QIODevice::ReadOnly)) throw ErroDeFormato(QStringLiteral("Não consegui ler o histórico de executor."));
    const std::optional<Json> doc = json::ler(f.readAll().toStdString());
    if (!doc || !doc->is_object()) throw ErroDeFormato(QStringLiteral("Histórico de executor ilegível."));
    const auto schema = doc->find("schema");
    // A missing or different schema rejects the whole file, while a bad entry further down is
    // merely skipped.
    if (schema == doc->end() || !schema->is_string() ||
        json::qs(schema->get<std::string>()) != ExecucoesExternas::kSchema)
      throw ErroDeFormato(QStringLiteral("Histórico de executor incompatível."));
    const auto lista = doc->find("executions");
    // An absent or null list counts as an empty history; any other value that is not an array
    // rejects the file.
    if (lista != doc->end() && !lista->is_null()) {
      if (!lista->is_array()) throw ErroDeFormato(QStringLiteral("Histórico de executor incompatível."));
      QSet<QString> vistos;
      for (const Json &e : *lista) {
        if (!e.is_object()) continue;
        RegistroExecucaoExterna r = RegistroExecucaoExterna::fromJson(e);
        // Our own writes never repeat an id; a file that does keeps its first.
        if (r.localId.isEmpty() || r.executorId.isEmpty() || vistos.contains(r.localId)) continue;
        vistos.insert(r.localId);
        l.registros << std::move(r);
      }
    }
    // The cap is applied on reading. submeter appends without trimming, so the list may hold more
    // than kMaximoDeRegistros until the next load.
    limitar(l.registros);
  } catch (const std::exception &e) {
    // Entries read before the failure are dropped, so falha never comes together with a partial
    // list.
    l.registros.clear();
    l.falha = QString::fromUtf8(e.what());
  }
  return l;
}

// Never empty: toJson writes the error key only for a non-empty text, so a failure without a
// message would otherwise leave no trace in the saved record.
QString falhaDe(const std::exception &e) {
  const QString t = QString::fromUtf8(e.what()).trimmed();
  return t.isEmpty() ? QStringLiteral("Falha no executor externo.") : t;
}

// Blanks are trimmed before the cut, so they don't use up the limit.
QString cortado(const Json &j, const char *chave, qsizetype limite) {
  return texto::cortar(textoDe(j, chave).trimmed(), limite);
}

} // namespace

Json RegistroExecucaoExterna::toJson() const {
  Json j = Json::object();
  j["localId"] = json::u8(localId);
  j["executorId"] = json::u8(executorId);
  j["request"] = request.toJson();
  j["remoteId"] = json::u8(remoteId);
  j["state"] = json::u8(nomeDe(state));
  j["createdAt"] = createdAt;
  j["updatedAt"] = updatedAt;
  j["estimatedCostCents"] = estimatedCostCents;
  Json a = Json::array();
  for (const Json &x : artifacts) a.push_back(x);
  j["artifacts"] = std::move(a);
  if (!error.isEmpty()) j["error"] = json::u8(error);
  return j;
}

// Expects an object, which lerHistorico has checked. Missing or mistyped fields fall back to
// defaults here, and the caller then discards records whose localId or executorId came out empty.
RegistroExecucaoExterna RegistroExecucaoExterna::fromJson(const Json &j) {
  RegistroExecucaoExterna r;
  r.localId = textoDe(j, "localId");
  r.executorId = textoDe(j, "executorId");
  const auto pedido = j.find("request");
  r.request = PedidoExecucaoExterna::fromJson(pedido != j.end() && pedido->is_object() ? *pedido : Json::object());
  r.remoteId = textoDe(j, "remoteId");
  const auto estado = j.find("state");
  // A state that is absent or not text is read as falhou, not as the aguardando a newly made
  // record starts with.
  r.state = estado != j.end() && estado->is_string() ? estadoExternoDeNome(json::qs(estado->get<std::string>()))
                                                      : EstadoExecucaoExterna::falhou;
  r.createdAt = json::inteiro(j, "createdAt", 0);
  r.updatedAt = json::inteiro(j, "updatedAt", 0);
  r.estimatedCostCents = json::inteiro(j, "estimatedCostCents", 0);
  const auto artefatos = j.find("artifacts");
  if (artefatos != j.end() && artefatos->is_array())
    for (const Json &a : *artefatos)
      if (a.is_object()) r.artifacts << a;
  r.error = textoDe(j, "error");
  return r;
}

// Settles the path and nothing else: the list stays empty until carregar is called.
ExecucoesExternas::ExecucoesExternas(QString arquivo, QObject *parent)
    : QObject(parent),
      _arquivo(arquivo.isEmpty() ? QDir(Pastas::atuais().suporte).filePath(QStringLiteral("executores/execucoes.json"))
                                 : arquivo) {}

ExecucoesExternas &ExecucoesExternas::instance() {
  // Made on the first call and never deleted, so no destructor of it runs while the program's
  // other statics are being torn down.
  static auto *e = new ExecucoesExternas();
  return *e;
}

qint64 ExecucoesExternas::_agora() const { return agora ? agora() : QDateTime::currentMSecsSinceEpoch(); }

QList<RegistroExecucaoExterna> ExecucoesExternas::registros() const {
  QList<RegistroExecucaoExterna> r = _registros;
  std::reverse(r.begin(), r.end());
  return r;
}

// The pointer leads into _registros itself, so writing through it edits the stored record.
// Appending to the list or replacing it can leave the pointer dangling: don't carry it across a
// co_await.
RegistroExecucaoExterna *ExecucoesExternas::_porLocalId(const QString &id) {
  for (auto &r : _registros)
    if (r.localId == id) return &r;
  return nullptr;
}

// Throws when no factory is set. submeter and atualizar call it inside their try, so that failure
// is written to the record; from preparar and cancelar it goes straight to the caller.
std::shared_ptr<ClienteExecutorExterno> ExecucoesExternas::_cliente(const ConfiguracaoExecutorExterno &c) const {
  if (!fabrica) throw ErroDeEstado(QStringLiteral("Transporte de executor externo indisponível."));
  return fabrica(c);
}

// Empties the list at once and replaces it whole when the read ends, so it has to finish before
// anything is submitted.
QCoro::Task<void> ExecucoesExternas::carregar() {
  Guarda eu(this);
  _registros.clear();
  QFuture<Leitura> f = QtConcurrent::run(lerHistorico, _arquivo);
  GUARDADO(eu, const Leitura l = co_await f);
  if (!l.existe) co_return;
  if (!l.falha.isEmpty()) {
    // Done before any later save, since _gravarENotificar writes to this same path and would
    // replace the content that could not be read. The load then goes on with an empty list.
    const QString copia = ArquivoAtomico::preservarInvalido(_arquivo);
    console::escrever(QStringLiteral("executores"),
                      QStringLiteral("histórico posto de lado (%1): %2").arg(l.falha, copia));
  }
  _registros = l.registros;
  Q_EMIT mudou();
}

// The list is turned into text before the wait, so a record changed during the write is not half
// in this snapshot. mudou follows the write, so listeners hear of a state that has already been
// saved.
QCoro::Task<void> ExecucoesExternas::_gravarENotificar() {
  Guarda eu(this);
  Json lista = Json::array();
  for (const auto &r : _registros) lista.push_back(r.toJson());
  Json doc = Json::object();
  doc["schema"] = json::u8(kSchema);
  doc["executions"] = std::move(lista);
  const QString texto = json::qtexto(doc);
  GUARDADO(eu, co_await ArquivoAtomico::gravarTexto(_arquivo, texto));
  Q_EMIT mudou();
}

// A dry run: it creates no record and saves nothing. After the first wait it uses its own locals
// and no member, which is why it carries no Guarda.
QCoro::Task<PreparacaoExecucaoExterna> ExecucoesExternas::preparar(ConfiguracaoExecutorExterno config,
                                                                   PedidoExecucaoExterna pedido) {
  pedido.validar();
  const std::shared_ptr<ClienteExecutorExterno> cliente = _cliente(config);
  const CapacidadesExecutorExterno c = co_await cliente->capacidades();
  if (!c.platforms.contains(pedido.platform))
    throw ErroDeEstado(QStringLiteral("O executor não oferece a plataforma solicitada."));
  PreparacaoExecucaoExterna p;
  if (c.costEstimate) {
    const std::optional<qint64> estimativa = co_await cliente->estimar(pedido);
    p.estimatedCostCents = estimativa;
  }
  // A budget of 0 sets no limit, and without an estimate there is nothing to compare. An estimate
  // of 500 passes with a budget of 500 and is refused with 499.
  if (p.estimatedCostCents && pedido.budgetCents > 0 && pedido.budgetCents < *p.estimatedCostCents)
    throw ErroDeEstado(QStringLiteral("A estimativa excede o orçamento informado."));
  co_return p;
}

// The end of a call on a record: a failure's text stays in the record, the
// history is saved, and the failure goes on to the caller.
QCoro::Task<RegistroExecucaoExterna> ExecucoesExternas::_encerrarChamada(QString id, std::exception_ptr falha,
                                                                        QString texto) {
  Guarda eu(this, [] { return RegistroExecucaoExterna(); });
  RegistroExecucaoExterna *falhado = falha ? _porLocalId(id) : nullptr;
  if (falhado) {
    falhado->error = texto;
    falhado->updatedAt = _agora();
  }
  // Saved before the rethrow, so the failure's text has been written by the time the caller sees
  // the exception.
  GUARDADO(eu, co_await _gravarENotificar());
  if (falha) std::rethrow_exception(falha);
  // Looked up again because the save suspended. If the record is gone by now, the caller gets an
  // empty one.
  RegistroExecucaoExterna *r = _porLocalId(id);
  co_return r ? RegistroExecucaoExterna(*r) : RegistroExecucaoExterna();
}

QCoro::Task<RegistroExecucaoExterna> ExecucoesExternas::submeter(ConfiguracaoExecutorExterno config,
                                                                 PedidoExecucaoExterna pedido) {
  Guarda eu(this, [] { return RegistroExecucaoExterna(); });
  pedido.validar();
  const QString id = pedido.id;
  RegistroExecucaoExterna *existente = _porLocalId(id);
  if (existente) {
    RegistroExecucaoExterna *r = existente;
    // Repeating an id is allowed only for the same request to the same executor. The requests are
    // compared by their JSON text, so a field that toJson leaves out would not count as a
    // difference.
    if (json::texto(r->request.toJson()) != json::texto(pedido.toJson()) || r->executorId != config.id)
      throw ErroDeEstado(QStringLiteral("O identificador pertence a outra execução externa."));
    // A remote id or a final state means there is nothing left to send. Otherwise the record comes
    // from an unconfirmed attempt, and the request goes out again under the same id.
    if (!r->remoteId.trimmed().isEmpty() || estadoExternoFinal(r->state)) co_return RegistroExecucaoExterna(*r);
  } else {
    RegistroExecucaoExterna novo;
    novo.localId = id;
    novo.executorId = config.id;
    novo.request = pedido;
    novo.createdAt = novo.updatedAt = _agora();
    _registros << novo;
    GUARDADO(eu, co_await _gravarENotificar());
  }
  std::exception_ptr falha;
  QString texto;
  try {
    const std::shared_ptr<ClienteExecutorExterno> cliente = _cliente(config);
    GUARDADO(eu, const ExecucaoExterna e = co_await cliente->submeter(pedido));
    // A filled remoteId is what marks a submission as confirmed, here and in reconciliar, so an
    // answer without one has to count as a failure.
    if (e.id.trimmed().isEmpty()) throw ErroDeFormato(QStringLiteral("Executor não devolveu o id da execução."));
    RegistroExecucaoExterna *r = _porLocalId(id);
    if (!r) throw ErroDeEstado(QStringLiteral("A execução externa saiu do histórico."));
    r->remoteId = e.id;
    r->state = e.estado;
    r->queuePosition = e.queuePosition;
    r->estimatedCostCents = e.estimatedCostCents;
    r->updatedAt = _agora();
    r->error.clear();
  } catch (const std::exception &e) {
    // C++ forbids co_await inside a handler, so the exception is carried out of it and
    // _encerrarChamada is awaited after the try.
    falha = std::current_exception();
    texto = falhaDe(e);
  }
  if (!eu) co_return eu.fim();
  // A named task: a temporary holding the failure inside the co_await is
  // destroyed twice by GCC 12.
  QCoro::Task<RegistroExecucaoExterna> fim = _encerrarChamada(id, falha, texto);
  GUARDADO(eu, RegistroExecucaoExterna r = co_await std::move(fim));
  co_return r;
}

// The record passed in supplies the ids; the answer is written to the stored record, not to this
// copy.
QCoro::Task<RegistroExecucaoExterna> ExecucoesExternas::atualizar(RegistroExecucaoExterna registro,
                                                                  ConfiguracaoExecutorExterno config) {
  Guarda eu(this, [] { return RegistroExecucaoExterna(); });
  const QString remoto = registro.remoteId.trimmed();
  if (remoto.isEmpty()) throw ErroDeEstado(QStringLiteral("A execução ainda aguarda confirmação do executor."));
  const QString id = registro.localId;
  if (!_porLocalId(id)) throw ErroDeEstado(QStringLiteral("A execução externa saiu do histórico."));
  std::exception_ptr falha;
  QString texto;
  try {
    const std::shared_ptr<ClienteExecutorExterno> cliente = _cliente(config);
    GUARDADO(eu, const ExecucaoExterna e = co_await cliente->estado(registro.remoteId));
    RegistroExecucaoExterna *r = _porLocalId(id);
    if (!r) throw ErroDeEstado(QStringLiteral("A execução externa saiu do histórico."));
    r->state = e.estado;
    r->queuePosition = e.queuePosition;
    // An estimate below 1 keeps the figure already held: with 350 stored, an answer of 0 leaves
    // 350 and one of 420 replaces it.
    if (e.estimatedCostCents >= 1) r->estimatedCostCents = e.estimatedCostCents;
    r->updatedAt = _agora();
    r->error.clear();
    if (e.estado == EstadoExecucaoExterna::concluida) {
      // State and error are already set at this point. If fetching the artefacts fails, the record
      // stays concluida and its error takes the text of that failure.
      GUARDADO(eu, const QList<Json> itens = co_await cliente->artefatos(registro.remoteId));
      RegistroExecucaoExterna *depois = _porLocalId(id);
      if (depois) depois->artifacts = _sanitizarArtefatos(itens);
    }
  } catch (const std::exception &e) {
    falha = std::current_exception();
    texto = falhaDe(e);
  }
  if (!eu) co_return eu.fim();
  // A named task: a temporary holding the failure inside the co_await is
  // destroyed twice by GCC 12.
  QCoro::Task<RegistroExecucaoExterna> fim = _encerrarChamada(id, falha, texto);
  GUARDADO(eu, RegistroExecucaoExterna r = co_await std::move(fim));
  co_return r;
}

// A record without a remote id is cancelled locally alone. With one, the executor is asked first,
// and an exception from it leaves the record as it was, because there is no try here.
QCoro::Task<RegistroExecucaoExterna> ExecucoesExternas::cancelar(RegistroExecucaoExterna registro,
                                                                 ConfiguracaoExecutorExterno config) {
  Guarda eu(this, [] { return RegistroExecucaoExterna(); });
  const QString id = registro.localId;
  if (!_porLocalId(id)) throw ErroDeEstado(QStringLiteral("A execução externa saiu do histórico."));
  if (!registro.remoteId.trimmed().isEmpty()) {
    const std::shared_ptr<ClienteExecutorExterno> cliente = _cliente(config);
    GUARDADO(eu, co_await cliente->cancelar(registro.remoteId));
  }
  RegistroExecucaoExterna *r = _porLocalId(id);
  if (!r) throw ErroDeEstado(QStringLiteral("A execução externa saiu do histórico."));
  r->state = EstadoExecucaoExterna::cancelada;
  r->updatedAt = _agora();
  GUARDADO(eu, co_await _gravarENotificar());
  r = _porLocalId(id);
  co_return r ? RegistroExecucaoExterna(*r) : RegistroExecucaoExterna();
}

// The catalogue is held by reference across the waits, so the caller must keep it alive until the
// task ends.
QCoro::Task<void> ExecucoesExternas::reconciliar(const CatalogoExecutoresExternos &catalogo) {
  if (_reconciliando) co_return;
  Guarda eu(this);
  // No wait lies between the test above and this line, so a second call on the same thread can't
  // slip in between.
  _reconciliando = true;
  QStringList pendentes;
  // Ids are collected instead of pointers, because each wait below may change the list.
  for (const auto &r : _registros)
    if (!estadoExternoFinal(r.state)) pendentes << r.localId;
  try {
    for (const QString &id : pendentes) {
      RegistroExecucaoExterna *r = _porLocalId(id);
      if (!r) continue;
      const std::optional<ConfiguracaoExecutorExterno> config = catalogo.porId(r->executorId);
      // The executor is no longer in the catalogue: the record stays unfinished and is tried again
      // on a later pass.
      if (!config) continue;
      if (r->remoteId.trimmed().isEmpty()) {
        const PedidoExecucaoExterna pedido = r->request;
        try {
          GUARDADO(eu, co_await submeter(*config, pedido));
        } catch (const std::exception &) {
          // The record holds the failure's text.
        }
        if (!eu) co_return;
      }
      r = _porLocalId(id);
      // A submission that has just succeeded filled remoteId, so the same pass goes on to ask for
      // its state. One that failed left it empty and stops here.
      if (!r || r->remoteId.trimmed().isEmpty() || estadoExternoFinal(r->state)) continue;
      const RegistroExecucaoExterna atual = *r;
      try {
        GUARDADO(eu, co_await atualizar(atual, *config));
      } catch (const std::exception &) {
      }
      if (!eu) co_return;
    }
  } catch (...) {
    if (eu) _reconciliando = false;
    throw;
  }
  if (eu) _reconciliando = false;
}

QList<Json> ExecucoesExternas::_sanitizarArtefatos(const QList<Json> &itens) {
  QList<Json> r;
  // The cap counts kept entries, so one that is not an object takes no place.
  for (qsizetype i = 0; i < itens.size() && r.size() < kMaximoDeArtefatos; ++i) {
    const Json &a = itens[i];
    if (!a.is_object()) continue;
    // Built up from nothing instead of deleting keys from the original, so a key not named below
    // can't get through.
    Json s = Json::object();
    const QString id = cortado(a, "id", 160);
    if (!id.isEmpty()) s["id"] = json::u8(id);
    const QString nome = cortado(a, "name", 240);
    if (!nome.isEmpty()) s["name"] = json::u8(nome);
    const QUrl url(cortado(a, "url", 500), QUrl::TolerantMode);
    if (url.isValid() && !url.host().isEmpty()) {
      QUrl limpo;
      limpo.setScheme(url.scheme());
      limpo.setHost(url.host());
      if (url.port() != -1) limpo.setPort(url.port());
      // The path is read encoded and set in TolerantMode, because the default DecodedMode would
      // turn each % of an escape into %25.
      limpo.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
      s["url"] = json::u8(limpo.toString(QUrl::FullyEncoded));
    }
    const auto tamanho = a.find("size");
    if (tamanho != a.end() && tamanho->is_number()) {
      const auto n = json::comoInteiro(*tamanho);
      if (n) s["size"] = *n;
    }
    const QString sha = cortado(a, "sha256", 128);
    if (!sha.isEmpty()) s["sha256"] = json::u8(sha);
    r << std::move(s);
  }
  return r;
}
