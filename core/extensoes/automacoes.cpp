/*
 * Keeps the scheduled automations in memory, saves them as one JSON document and starts a worker
 * for those that fall due. Loading reads the file on a pool thread, fills the list and arms a
 * repeating timer; its checks and manual runs both go through _despachar, which marks the record,
 * saves, calls the executor and saves again. Local changes follow one pattern: alter the list,
 * wait for the queued write, announce, then ask for an account sync. The list can change during
 * any wait, so pointers into it are looked up again afterwards. Deleted ids stay as id and
 * revision pairs until a sync settles them.
 */
#include "core/extensoes/automacoes.h"

#include "core/tarefas/tarefas.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------- frequencies

QList<FrequenciaAutomacao> frequencias::todas() {
  // deNome searches only this list, so a frequency left out here could be saved but not read back.
  return {FrequenciaAutomacao::umaVez, FrequenciaAutomacao::aCadaHora, FrequenciaAutomacao::diariamente,
          FrequenciaAutomacao::semanalmente};
}

// These names are what the document stores; renaming one makes existing records with it fail to
// load in fromJson.
QString frequencias::nome(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return QStringLiteral("umaVez");
  case FrequenciaAutomacao::aCadaHora: return QStringLiteral("aCadaHora");
  case FrequenciaAutomacao::diariamente: return QStringLiteral("diariamente");
  case FrequenciaAutomacao::semanalmente: return QStringLiteral("semanalmente");
  }
  return {};
}

// The match is exact and case sensitive; an unknown name gives nullopt, which makes fromJson
// refuse the record.
std::optional<FrequenciaAutomacao> frequencias::deNome(const QString &n) {
  for (FrequenciaAutomacao f : todas())
    if (nome(f) == n) return f;
  return std::nullopt;
}

// Zero means the automation does not repeat, and proximaDepois tests for it before dividing by the
// period.
qint64 frequencias::periodoMs(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return 0;
  case FrequenciaAutomacao::aCadaHora: return 3600LL * 1000;
  case FrequenciaAutomacao::diariamente: return 86400LL * 1000;
  case FrequenciaAutomacao::semanalmente: return 604800LL * 1000;
  }
  return 0;
}

// ---------------------------------------------------------------- records

namespace {

// The widest moment a date can stand for, in milliseconds either side of
// the epoch.
constexpr qint64 kMomentoMaximo = 8640000000000000LL;

QString texto(const Json &j, const char *chave) { return json::comoTexto(j, chave).value_or(QString()); }

// Missing or null: none. Anything else that is not a number stops the read.
std::optional<qint64> numero(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  // A number that cannot be turned into a qint64 ends up as nullopt here and throws like a string
  // would, so a bad value is not mistaken for a missing one.
  const std::optional<qint64> v = it->is_number() ? json::comoInteiro(*it) : std::nullopt;
  if (!v) throw ErroDeAutomacao(QStringLiteral("\"%1\" não é um número inteiro.").arg(QLatin1String(chave)));
  return v;
}

std::optional<qint64> momento(const Json &j, const char *chave) {
  const std::optional<qint64> v = numero(j, chave);
  // Both limits are themselves accepted. The bound also keeps the differences and sums in
  // proximaDepois far from qint64 overflow.
  if (v && (*v > kMomentoMaximo || *v < -kMomentoMaximo))
    throw ErroDeAutomacao(QStringLiteral("\"%1\" está fora do intervalo de datas.").arg(QLatin1String(chave)));
  return v;
}

// True unless the stored value is false.
bool salvoFalso(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && !it->get<bool>();
}

bool salvoVerdadeiro(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

// Refuses a record in two ways: nullopt when a required field is absent, blank or unknown, and
// ErroDeAutomacao when a number is malformed or a date is out of range. lerDocumento catches the
// exception for each record; aplicarSincronia lets it end the whole call.
std::optional<Automacao> Automacao::fromJson(const Json &j, bool recuperarInterrompida) {
  Automacao a;
  a.id = texto(j, "id").trimmed();
  a.conversaId = texto(j, "conversa_id").trimmed();
  a.instrucao = texto(j, "instrucao").trimmed();
  if (a.id.isEmpty() || a.conversaId.isEmpty() || a.instrucao.isEmpty()) return std::nullopt;
  const std::optional<FrequenciaAutomacao> f = frequencias::deNome(texto(j, "frequencia"));
  // A missing date becomes 0 and is refused below together with zero and negative ones. A
  // malformed date throws here, before the frequency is judged.
  a.proximaExecucao = momento(j, "proxima_execucao").value_or(0);
  if (!f || a.proximaExecucao <= 0) return std::nullopt;
  a.frequencia = *f;
  a.titulo = texto(j, "titulo").trimmed();
  a.perfil = texto(j, "perfil").trimmed();
  a.provedorId = texto(j, "provedor_id").trimmed();
  a.modelo = texto(j, "modelo").trimmed();
  // Only a stored false switches the automation off; a missing or non-boolean value leaves it
  // active. pendente_sync below is read the same way.
  a.ativa = !salvoFalso(j, "ativa");
  // Stays optional, so an automation that has not run yet differs from one with a recorded moment.
  a.ultimaExecucao = momento(j, "ultima_execucao");
  a.ultimoEstado = texto(j, "ultimo_estado");
  a.ultimaTarefaId = texto(j, "ultima_tarefa_id");
  a.execucoes = numero(j, "execucoes").value_or(0);
  a.aparelhoId = texto(j, "aparelho_id").trimmed();
  a.revisao = numero(j, "revisao").value_or(0);
  a.pendenteSync = !salvoFalso(j, "pendente_sync");
  a.executarAgoraEm = numero(j, "executar_agora_em").value_or(0);
  a.executarAgoraConfirmadoEm = numero(j, "executar_agora_confirmado_em").value_or(0);
  // Loading from disk passes true for recuperarInterrompida, because no run survives the program;
  // account records pass false and keep the flag as received.
  const bool estavaRodando = salvoVerdadeiro(j, "executando");
  if (recuperarInterrompida) {
    // A run going on when the program stopped is neither resumed nor retried.
    a.executando = false;
    if (estavaRodando) a.ultimoEstado = QStringLiteral("interrompida");
  } else {
    a.executando = estavaRodando;
  }
  return a;
}

// Empty optional texts are left out, and fromJson reads a missing text as empty, so they come back
// the same. The account sync sends this same form.
Json Automacao::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["titulo"] = json::u8(titulo);
  j["instrucao"] = json::u8(instrucao);
  j["conversa_id"] = json::u8(conversaId);
  j["frequencia"] = json::u8(frequencias::nome(frequencia));
  j["proxima_execucao"] = proximaExecucao;
  j["ativa"] = ativa;
  j["executando"] = executando;
  if (ultimaExecucao) j["ultima_execucao"] = *ultimaExecucao;
  if (!ultimoEstado.isEmpty()) j["ultimo_estado"] = json::u8(ultimoEstado);
  if (!ultimaTarefaId.isEmpty()) j["ultima_tarefa_id"] = json::u8(ultimaTarefaId);
  j["execucoes"] = execucoes;
  if (!aparelhoId.isEmpty()) j["aparelho_id"] = json::u8(aparelhoId);
  if (!perfil.isEmpty()) j["perfil"] = json::u8(perfil);
  if (!provedorId.isEmpty()) j["provedor_id"] = json::u8(provedorId);
  if (!modelo.isEmpty()) j["modelo"] = json::u8(modelo);
  j["revisao"] = revisao;
  j["pendente_sync"] = pendenteSync;
  j["executar_agora_em"] = executarAgoraEm;
  j["executar_agora_confirmado_em"] = executarAgoraConfirmadoEm;
  return j;
}

// ---------------------------------------------------------------- the document

namespace {

// Carries everything the pool thread read back to carregar, which alone copies it into the
// service.
struct Leitura {
  QList<Automacao> automacoes;
  // Each pair is the id and the revision the automation had when it was deleted.
  QList<std::pair<QString, qint64>> apagadas;
  // Why the document or some of its records could not be read; each bad
  // record is skipped and the others still load.
  QStringList falhas;
};

// Runs on a pool thread, so it takes only the path and touches no member of the service.
Leitura lerDocumento(const QString &caminho) {
  Leitura l;
  QFile f(caminho);
  // No file is a normal first start: the result is empty and reports no failure, so nothing is set
  // aside or logged.
  if (!f.exists()) return l;
  if (!f.open(QIODevice::ReadOnly)) {
    l.falhas << QStringLiteral("não consegui abrir o arquivo");
    return l;
  }
  const std::optional<Json> doc = json::ler(f.readAll().toStdString());
  if (!doc || !doc->is_object()) {
    l.falhas << QStringLiteral("o arquivo não é um objeto JSON");
    return l;
  }
  const auto lista = doc->find("automacoes");
  if (lista != doc->end() && !lista->is_array()) {
    l.falhas << QStringLiteral("\"automacoes\" não é uma lista");
    return l;
  }
  if (lista != doc->end()) {
    // Counts every element from 1, skipped ones included, so the number in a message is the
    // position in the stored list: a bad third element reads "registro 3".
    int i = 0;
    for (const Json &e : *lista) {
      ++i;
      if (!e.is_object()) continue;
      try {
        if (std::optional<Automacao> a = Automacao::fromJson(e, true)) l.automacoes << *a;
      } catch (const ErroDeAutomacao &x) {
        l.falhas << QStringLiteral("registro %1: %2").arg(i).arg(QString::fromUtf8(x.what()));
      }
    }
  }
  const auto apagadas = doc->find("apagadas");
  if (apagadas != doc->end() && apagadas->is_object())
    for (auto it = apagadas->begin(); it != apagadas->end(); ++it) {
      const QString id = json::qs(it.key()).trimmed();
      if (id.isEmpty()) continue;
      // A null revision counts as 0, while text or any other kind is reported and that deletion
      // skipped.
      const std::optional<qint64> r = it->is_null() ? std::optional<qint64>(0)
                                      : it->is_number() ? json::comoInteiro(*it)
                                                        : std::nullopt;
      if (!r) {
        l.falhas << QStringLiteral("exclusão de %1: a revisão não é um número inteiro").arg(id);
        continue;
      }
      // Keys that differ only in surrounding spaces become the same id once trimmed; the last one
      // read replaces the earlier, leaving one pair per id.
      l.apagadas.removeIf([&](const auto &p) { return p.first == id; });
      l.apagadas.append({id, *r});
    }
  return l;
}

qint64 microssegundosDoSistema() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Periods missed while the program was closed are skipped: the first
// boundary of the same phase strictly after the moment.
qint64 proximaDepois(const Automacao &a, qint64 momento) {
  // Whole periods are added to the old date, never to the current moment, so the phase does not
  // drift. With a period of 3600000, a date of 1000 and a moment of 7300000, the division gives 2,
  // plus 1 is 3, and the next date is 10801000. A moment equal to the date moves it one period on.
  const qint64 periodo = frequencias::periodoMs(a.frequencia);
  if (periodo <= 0 || a.proximaExecucao > momento) return a.proximaExecucao;
  return a.proximaExecucao + ((momento - a.proximaExecucao) / periodo + 1) * periodo;
}

// Rethrowing is how the type behind an exception_ptr is reached; anything not derived from
// std::exception gets the fixed text at the end.
QString erroDe(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
  }
  return QStringLiteral("falha desconhecida");
}

// Both parameters are taken by value, so they live in the coroutine's frame while it waits for the
// worker to start.
QCoro::Task<QString> iniciarTrabalhadorDa(QPointer<Tarefas> tarefas, Automacao a) {
  if (!tarefas) throw ErroDeEstado(QStringLiteral("O serviço de tarefas foi encerrado."));
  OpcoesDoTrabalhador o;
  o.provedorId = a.provedorId;
  o.modelo = a.modelo;
  const Tarefa nova = co_await tarefas->iniciarTrabalhador(a.conversaId, a.instrucao, a.perfil, a.titulo, o);
  co_return nova.id;
}

} // namespace

std::function<QCoro::Task<QString>(Automacao)> executorDeTrabalhadores(Tarefas &tarefas) {
  // The executor may be called after the task service is destroyed; the QPointer is then null and
  // iniciarTrabalhadorDa throws instead of using a dead object.
  QPointer<Tarefas> t(&tarefas);
  // The lambda is not a coroutine itself: it hands its capture over by value, so the running task
  // does not depend on the std::function that held it.
  return [t](Automacao a) { return iniciarTrabalhadorDa(t, std::move(a)); };
}

// ---------------------------------------------------------------- the service

Automacoes::Automacoes() : Automacoes(Servicos{}) {}

Automacoes::Automacoes(Servicos s, QObject *parent) : QObject(parent), _s(std::move(s)) {
  // Clock and timer fall back to the real ones when not supplied. The log and the path have their
  // own fallbacks, resolved on each use.
  if (!_s.agoraUs) _s.agoraUs = microssegundosDoSistema;
  if (!_s.temporizacao) _s.temporizacao = temporizacaoDoQt();
}

Automacoes &Automacoes::instance() {
  // Held through a pointer that is not deleted, so no destructor runs when statics are torn down
  // at exit.
  static auto *a = new Automacoes;
  return *a;
}

qint64 Automacoes::_agoraUs() const { return _s.agoraUs(); }

qint64 Automacoes::_agoraMs() const {
  // Plain division would round negative values toward zero: -1 microsecond must give -1, and (1 +
  // 999) / 1000 negated does, while -1000 also gives -1 and -1001 gives -2.
  const qint64 us = _agoraUs();
  // Toward negative infinity, as the document's moments are.
  return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

LogLocal &Automacoes::_log() const { return _s.log ? *_s.log : LogLocal::instance(); }

QString Automacoes::_arquivo() const {
  // A supplied path wins, then the support folder, then a temporary folder whose name carries the
  // process id, so two processes do not share a document.
  if (!_s.arquivo.isEmpty()) return _s.arquivo;
  const QString suporte = Pastas::atuais().suporte;
  const QString base = !suporte.isEmpty()
                           ? suporte
                           : QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("vexora-automations-test-") +
                                           QString::number(QCoreApplication::applicationPid()));
  return QDir(base).filePath(QStringLiteral("automations/automations.json"));
}

// The pointer is into _lista and is good only until the list changes or the caller suspends. After
// a co_await, look the id up again.
Automacao *Automacoes::_mut(const QString &id) {
  for (Automacao &a : _lista)
    if (a.id == id) return &a;
  return nullptr;
}

// Returns a copy, so unlike _mut the result stays usable across a wait, but changing it does not
// change the list.
std::optional<Automacao> Automacoes::porId(const QString &id) const {
  for (const Automacao &a : _lista)
    if (a.id == id) return a;
  return std::nullopt;
}

QList<Automacao> Automacoes::daConversa(const QString &conversaId) const {
  QList<Automacao> r;
  for (const Automacao &a : _lista)
    if (a.conversaId == conversaId) r << a;
  return r;
}

void Automacoes::_sincronizar() {
  // The callback is optional. aplicarSincronia does not come through here, so taking in account
  // data does not ask for another sync.
  if (sincronizarConta) sincronizarConta();
}

QCoro::Task<void> Automacoes::carregar() {
  Guarda eu(this);
  // Cleared before the read, so the list is empty while the file is being loaded, and a reload
  // does not mix old and new records.
  _lista.clear();
  _apagadas.clear();
  _aPreservar.reset();
  const QString caminho = _arquivo();
  QFuture<Leitura> f = QtConcurrent::run(lerDocumento, caminho);
  GUARDADO(eu, const Leitura l = co_await f);
  _lista = l.automacoes;
  _apagadas = l.apagadas;
  if (!l.falhas.isEmpty()) _registrarInvalido(l.falhas.join(QStringLiteral("; ")));
  // The old timer goes before the new one is made, so loading twice does not leave two checks
  // running.
  _timer.reset();
  // No check at load: the first comes one interval later.
  _timer = _s.temporizacao(kIntervalo, true, [this] { (void)verificarVencidas(); });
  Q_EMIT mudou();
}

void Automacoes::_registrarInvalido(const QString &falha) {
  // Remembered before the copy is tried: if the copy fails, the path stays set and _persistirAgora
  // tries again ahead of the next write.
  _aPreservar = _arquivo();
  Json dados = Json::object();
  dados["erro"] = json::u8(falha);
  try {
    const QString copia = _preservarInvalido();
    if (!copia.isEmpty()) dados["copia_preservada"] = json::u8(copia);
  } catch (const std::exception &x) {
    Json d = Json::object();
    d["erro"] = x.what();
    (void)_log().registrar(QStringLiteral("automacoes_estado_backup_falhou"), QStringLiteral("erro"), d);
  }
  (void)_log().registrar(QStringLiteral("automacoes_estado_invalido"), QStringLiteral("erro"), dados);
}

QString Automacoes::_preservarInvalido() {
  if (!_aPreservar) return {};
  // With the file gone there is nothing left to copy, so later writes need not try.
  if (!QFileInfo::exists(*_aPreservar)) {
    _aPreservar.reset();
    return {};
  }
  const QString copia = ArquivoAtomico::preservarInvalido(*_aPreservar);
  // Still remembered when the copy failed: the next write tries again first.
  if (!QFileInfo::exists(copia)) throw std::runtime_error("não consegui copiar de lado o arquivo ilegível");
  _aPreservar.reset();
  return copia;
}

QCoro::Task<void> Automacoes::_persistir() {
  // Shared between this call and the queued write, which records its failure here for the wait
  // below to find.
  auto erro = std::make_shared<std::exception_ptr>();
  QPointer<Automacoes> eu(this);
  // Writes go through one chain, so they do not overlap. The error is caught inside the link and
  // passed on through erro, which keeps a failed write from reaching the chain.
  _gravacoes.encadear([eu, erro]() -> QCoro::Task<void> {
    if (!eu) co_return;
    try {
      co_await eu->_persistirAgora();
    } catch (...) {
      *erro = std::current_exception();
      console::escrever(QStringLiteral("automacoes"), QStringLiteral("falha ao persistir: ") + erroDe(*erro));
    }
  });
  co_await _gravacoes.esperar();
  // Hands the failure to the caller whose write it was.
  if (*erro) std::rethrow_exception(*erro);
}

QCoro::Task<void> Automacoes::_persistirAgora() {
  // Must come before the write: it throws while an unreadable document has no copy, and that stops
  // the write from replacing the only one.
  _preservarInvalido();
  Json lista = Json::array();
  for (const Automacao &a : _lista) lista.push_back(a.toJson());
  Json apagadas = Json::object();
  // Deletions are stored as an object from id to revision, the form lerDocumento expects.
  for (const auto &[id, revisao] : _apagadas) apagadas[json::u8(id)] = revisao;
  Json doc = Json::object();
  doc["versao"] = 1;
  doc["automacoes"] = std::move(lista);
  doc["apagadas"] = std::move(apagadas);
  // Taken now: a change made while the write runs goes with the next one.
  const QByteArray bytes = QByteArray::fromStdString(json::texto(doc));
  co_await ArquivoAtomico::gravarBytes(_arquivo(), bytes);
}

QCoro::Task<void> Automacoes::encerrar() {
  // The timer stops first, so no new check adds writes while the queued ones are awaited.
  _timer.reset();
  co_await _gravacoes.esperar();
}

// ---------------------------------------------------------------- runs

QCoro::Task<void> Automacoes::verificarVencidas() {
  Guarda eu(this);
  const qint64 agora = _agoraMs();
  // Ids are collected before any run starts, since _despachar suspends and the list may be
  // replaced meanwhile, which would break a loop over it.
  QStringList devidas;
  for (const Automacao &a : _lista)
    if (a.ativa && !a.executando && a.proximaExecucao <= agora) devidas << a.id;
  // Starts go one after another: each waits until the previous worker has been started, not until
  // it has finished. All share the moment taken above.
  for (const QString &id : devidas) {
    GUARDADO(eu, co_await _despachar(id, agora, false));
  }
}

// Ignores the schedule: an inactive automation runs too, and its next date and active flag stay as
// they are. An unknown id does nothing.
QCoro::Task<void> Automacoes::executarAgora(QString id) {
  if (!porId(id)) co_return;
  co_await _despachar(id, _agoraMs(), true);
}

QCoro::Task<void> Automacoes::_despachar(QString id, qint64 momento, bool manual) {
  Guarda eu(this);
  // Without an executor nothing is marked as run. The id stays in _despachando until the start is
  // settled, and no wait separates this test from the insert, so a timer check and a manual
  // request cannot both start it.
  if (!iniciarExecucao || _despachando.contains(id)) co_return;
  Automacao *a = _mut(id);
  if (!a) co_return;
  _despachando.insert(id);
  a->executando = true;
  a->ultimaExecucao = momento;
  a->ultimoEstado = QStringLiteral("iniciando");
  a->execucoes += 1;
  // The schedule moves on before the start, so a failed start is not repeated by the next check.
  // An hourly run due at 10:00 and found at 12:05 moves to 13:00.
  if (!manual) {
    if (a->frequencia == FrequenciaAutomacao::umaVez) a->ativa = false;
    else a->proximaExecucao = proximaDepois(*a, momento);
  }
  // Copied with the marks already set, because the pointer may no longer be valid after the first
  // wait.
  const Automacao pedido = *a;
  // The executor may be assigned anew while this run waits for it.
  const std::function<QCoro::Task<QString>(Automacao)> executor = iniciarExecucao;
  std::exception_ptr falha;
  try {
    // Saved before the worker starts: if the program stops in between, the file says the run was
    // going on and loading turns it into "interrompida".
    GUARDADO(eu, co_await _persistir());
    Q_EMIT mudou();
    _sincronizar();
    GUARDADO(eu, const QString tarefa = co_await executor(pedido));
    // The record may have been replaced or removed while the worker started.
    Automacao *b = _mut(id);
    if (b) {
      b->ultimaTarefaId = tarefa;
      b->ultimoEstado = QStringLiteral("rodando");
    }
    GUARDADO(eu, co_await _persistir());
    Q_EMIT mudou();
    _sincronizar();
  } catch (...) {
    // Only stored here, since C++ does not allow co_await inside a catch handler; the saving and
    // logging happen below.
    falha = std::current_exception();
  }
  if (falha) {
    // Looked up again, and possibly gone by now; the failure is logged even when the record no
    // longer exists.
    Automacao *b = _mut(id);
    if (b) {
      b->executando = false;
      b->ultimoEstado = QStringLiteral("falhou ao iniciar");
    }
    try {
      GUARDADO(eu, co_await _persistir());
    } catch (...) {
      // Printed by the write chain; the state in memory holds the failure.
    }
    Q_EMIT mudou();
    Json dados = Json::object();
    dados["automacao"] = json::u8(id);
    dados["erro"] = json::u8(erroDe(falha));
    (void)_log().registrar(QStringLiteral("automacao_falhou_ao_iniciar"), QStringLiteral("erro"), dados);
  }
  // Reached after success and after a handled failure alike; if the id stayed in the set, the
  // automation could not be started again.
  _despachando.remove(id);
}

QCoro::Task<void> Automacoes::registrarConclusao(QString tarefaId, QString estado) {
  Guarda eu(this);
  // A never-run automation has no task id to match an empty one.
  if (tarefaId.isEmpty()) co_return;
  // Matches the last task started, so the end of an older task, or of one that no automation
  // started, changes nothing.
  Automacao *a = nullptr;
  for (Automacao &x : _lista)
    if (x.ultimaTarefaId == tarefaId) {
      a = &x;
      break;
    }
  if (!a) co_return;
  a->executando = false;
  a->ultimoEstado = estado;
  GUARDADO(eu, co_await _persistir());
  Q_EMIT mudou();
  _sincronizar();
}

// ---------------------------------------------------------------- changes

QCoro::Task<Automacao> Automacoes::criar(NovaAutomacao nova) {
  Guarda eu(this, Automacao());
  const QString instrucao = nova.instrucao.trimmed();
  const QString conversa = nova.conversaId.trimmed();
  // Checked before anything changes, so a refused request leaves the list and the file alone.
  if (instrucao.isEmpty() || conversa.isEmpty())
    throw std::invalid_argument("Automação precisa de conversa e instrução.");
  Automacao a;
  // The id comes from the clock in microseconds: if auto-5 is already listed, the next free one,
  // auto-6, is taken.
  qint64 us = _agoraUs();
  // Two made in one microsecond still get ids of their own.
  while (porId(QStringLiteral("auto-") + QString::number(us))) ++us;
  a.id = QStringLiteral("auto-") + QString::number(us);
  a.titulo = nova.titulo.trimmed().isEmpty() ? QStringLiteral("Automação") : nova.titulo.trimmed();
  a.instrucao = instrucao;
  a.conversaId = conversa;
  a.frequencia = nova.frequencia;
  a.proximaExecucao = nova.quando;
  a.aparelhoId = aparelhoId;
  a.perfil = nova.perfil.trimmed();
  a.provedorId = nova.provedorId.trimmed();
  a.modelo = nova.modelo.trimmed();
  _lista << a;
  // Announced before the write, unlike the other changes, so the new entry shows while the file is
  // still being saved.
  Q_EMIT mudou();
  GUARDADO(eu, co_await _persistir());
  _sincronizar();
  co_return a;
}

// Replaces all the editable fields rather than merging: a blank profile or model clears the old
// one, and a blank title becomes the default. The active flag is not touched, so a one-time
// automation that has already run stays off until definirAtiva turns it on.
QCoro::Task<void> Automacoes::atualizar(QString id, NovaAutomacao campos) {
  Guarda eu(this);
  Automacao *a = _mut(id);
  const QString instrucao = campos.instrucao.trimmed();
  if (!a || instrucao.isEmpty()) throw std::invalid_argument("Automação inválida ou sem instrução.");
  // Refused before the first field is written, so an edit is applied whole or not at all.
  if (a->executando) throw ErroDeEstado(QStringLiteral("Não é possível editar uma automação em execução."));
  a->revisao += 1;
  a->titulo = campos.titulo.trimmed().isEmpty() ? QStringLiteral("Automação") : campos.titulo.trimmed();
  a->instrucao = instrucao;
  a->perfil = campos.perfil.trimmed();
  a->provedorId = campos.provedorId.trimmed();
  a->modelo = campos.modelo.trimmed();
  a->frequencia = campos.frequencia;
  a->proximaExecucao = campos.quando;
  a->pendenteSync = true;
  GUARDADO(eu, co_await _persistir());
  Q_EMIT mudou();
  _sincronizar();
}

QCoro::Task<void> Automacoes::definirAtiva(QString id, bool ativa) {
  Guarda eu(this);
  Automacao *a = _mut(id);
  if (!a) co_return;
  a->ativa = ativa;
  // Marks the change as not yet in the account, which lets aplicarSincronia keep this record when
  // the account does not list it.
  a->pendenteSync = true;
  GUARDADO(eu, co_await _persistir());
  Q_EMIT mudou();
  _sincronizar();
}

QCoro::Task<void> Automacoes::excluir(QString id) {
  Guarda eu(this);
  const Automacao *a = _mut(id);
  if (!a) co_return;
  // Copied out first, because the pointer is invalid once the record is removed from the list.
  const qint64 revisao = a->revisao;
  // Any earlier pair for this id goes first, so an id is listed as deleted only once.
  _apagadas.removeIf([&](const auto &p) { return p.first == id; });
  _apagadas.append({id, revisao});
  _lista.removeIf([&](const Automacao &x) { return x.id == id; });
  GUARDADO(eu, co_await _persistir());
  Q_EMIT mudou();
  _sincronizar();
}

// ---------------------------------------------------------------- account

QList<Json> Automacoes::paraSincronia() const {
  QList<Json> r;
  for (const Automacao &a : _lista) {
    Json j = a.toJson();
    // A record with no device yet is sent under this one; the stored record itself is not changed.
    j["aparelho_id"] = json::u8(a.aparelhoId.isEmpty() ? aparelhoId : a.aparelhoId);
    r << j;
  }
  // Deletions are sent each time until the account answers with the id marked as deleted, or lists
  // it as a live record.
  for (const auto &[id, revisao] : _apagadas) {
    Json j = Json::object();
    j["id"] = json::u8(id);
    j["revisao"] = revisao;
    j["apagada"] = true;
    j["aparelho_id"] = json::u8(aparelhoId);
    r << j;
  }
  return r;
}

QCoro::Task<QStringList> Automacoes::aplicarSincronia(QList<Json> recebidas, QString aparelho) {
  Guarda eu(this, QStringList());
  aparelhoId = aparelho;
  // Worked on copies: an element that cannot be read leaves everything as
  // it was.
  QList<Automacao> lista = _lista;
  QList<std::pair<QString, qint64>> apagadas = _apagadas;
  QList<Automacao> recebidos;
  // Position of each id in recebidos. A repeated id overwrites the earlier record in place: A, B,
  // A2 ends as A2, B.
  QHash<QString, qsizetype> lugar;
  QStringList rodarAgora;
  for (const Json &e : recebidas) {
    if (!e.is_object()) continue;
    if (texto(e, "aparelho_id") != aparelhoId) continue;
    const QString id = texto(e, "id").trimmed();
    if (id.isEmpty()) continue;
    // The account confirms the deletion, so both the record and the remembered pair can go.
    if (salvoVerdadeiro(e, "apagada")) {
      lista.removeIf([&](const Automacao &a) { return a.id == id; });
      apagadas.removeIf([&](const auto &p) { return p.first == id; });
      continue;
    }
    std::optional<Automacao> r = Automacao::fromJson(e, false);
    if (!r) continue;
    r->pendenteSync = false;
    // A run requested at 500 and confirmed at 300 is due: it is returned once and the confirmation
    // rises to 500. Equal stamps, such as 0 and 0 when nothing was requested, ask for no run.
    if (r->executarAgoraConfirmadoEm < r->executarAgoraEm) {
      r->executarAgoraConfirmadoEm = r->executarAgoraEm;
      if (!rodarAgora.contains(id)) rodarAgora << id;
    }
    if (lugar.contains(id)) {
      recebidos[lugar[id]] = *r;
    } else {
      lugar.insert(id, recebidos.size());
      recebidos << *r;
    }
  }
  // Pending local records the account did not send are kept aside, once per id. When the id was
  // received, the received record takes its place instead.
  QList<Automacao> deLado;
  for (const Automacao &a : lista)
    if (a.pendenteSync && !lugar.contains(a.id) &&
        std::none_of(deLado.cbegin(), deLado.cend(), [&](const Automacao &x) { return x.id == a.id; }))
      deLado << a;
  QSet<QString> idsDeLado;
  for (const Automacao &a : deLado) idsDeLado.insert(a.id);
  // Takes out what belongs to this device or to none, so a record already synced that the account
  // no longer lists disappears. Records of other devices stay unless they were set aside, which
  // would duplicate them below.
  lista.removeIf([&](const Automacao &a) {
    return a.aparelhoId == aparelhoId || a.aparelhoId.isEmpty() || idsDeLado.contains(a.id);
  });
  lista << recebidos;
  for (Automacao a : deLado) {
    // A record made before the device had an id gets it now.
    a.aparelhoId = aparelhoId;
    lista << a;
  }
  // A received id is live again, so it must not also be listed as deleted.
  apagadas.removeIf([&](const auto &p) { return lugar.contains(p.first); });
  // No wait lies between taking the copies and this swap, so no local change made meanwhile can be
  // lost.
  _lista = lista;
  _apagadas = apagadas;
  GUARDADO(eu, co_await _persistir());
  Q_EMIT mudou();
  // Nothing is started here: the caller gets the ids whose requested runs are due.
  co_return rodarAgora;
}
