// The records of long missions, their file and the store's queries.
#include "core/tarefas/missao_longa.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/pastas.h"
#include "data/base/texto.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <algorithm>

namespace {

// Null until `instance()` creates a store or `instalar` supplies one.
MissoesLongas *instalada = nullptr;

// A missions file past this is no file of this program: it is kept aside
// unread rather than parsed into memory.
constexpr qint64 kMaiorArquivo = 32 * 1024 * 1024;

// `estadoMissaoDeNome` searches only this table, so a state missing from it could be written to
// the file but would not be recognised when read back.
const EstadoMissaoLonga kEstados[] = {
    EstadoMissaoLonga::ativa,     EstadoMissaoLonga::aguardandoTarefa, EstadoMissaoLonga::aguardandoRede,
    EstadoMissaoLonga::aguardandoSsh, EstadoMissaoLonga::pausada,      EstadoMissaoLonga::concluida,
    EstadoMissaoLonga::limiteAtingido, EstadoMissaoLonga::parada};

// Turns a caught exception into the sentence used in logs and failure lists. `ErroDaMissao`
// derives from `std::runtime_error`, so its handler has to come before the `std::exception` one;
// the other order would bypass `frase`.
QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const ErroDaMissao &x) {
    return x.frase;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("falha desconhecida");
  }
}

// Field readers of the file: a missing value reads empty or 0, a value of
// the wrong kind refuses the record it is in.
QString campoTexto(const Json &j, const char *k) { return json::comoTexto(j, k).value_or(QString()); }

// Absent and null both give no value, while any other kind throws. The throw leaves `fromJson` and
// is caught per record in `lerDocumento`, so "ciclo": "3" costs that one record and not the whole
// file.
std::optional<qint64> inteiroOpcional(const Json &j, const char *k) {
  const auto it = j.find(k);
  if (it == j.end() || it->is_null()) return std::nullopt;
  const auto n = it->is_number() ? json::comoInteiro(*it) : std::nullopt;
  if (!n) throw ErroDaMissao(QStringLiteral("\"") + QString::fromLatin1(k) + QStringLiteral("\" não é um número"));
  return n;
}

qint64 inteiro(const Json &j, const char *k) { return inteiroOpcional(j, k).value_or(0); }

std::optional<bool> booleanoOpcional(const Json &j, const char *k) {
  const auto it = j.find(k);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean())
    throw ErroDaMissao(QStringLiteral("\"") + QString::fromLatin1(k) + QStringLiteral("\" não é verdadeiro ou falso"));
  return it->get<bool>();
}

// More lenient than the number readers: a value that is not a list gives an empty list and never
// throws. Nulls and blank entries are dropped, other kinds become their JSON text, and kept
// strings are not trimmed. For example ["a", null, " ", 3] gives "a" and "3".
QStringList textos(const Json &j, const char *k) {
  QStringList r;
  const auto it = j.find(k);
  if (it == j.end() || !it->is_array()) return r;
  for (const Json &v : *it) {
    if (v.is_null()) continue;
    const QString t = v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v);
    if (!t.trimmed().isEmpty()) r << t;
  }
  return r;
}

Json lista(const QStringList &l) {
  Json r = Json::array();
  for (const QString &t : l) r.push_back(json::u8(t));
  return r;
}

// Result of one read: either `documento` is set and `falha` is empty, or there is no document and
// `falha` says why.
struct Lido {
  std::optional<Json> documento;
  QString falha;
};

// Runs on a pool thread from `carregar`, so it takes only the path, returns everything by value
// and touches no member of the store.
Lido lerArquivo(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("não abriu: ") + f.errorString()};
  // The size is checked before `readAll`, so an oversized file never reaches memory. A file of
  // exactly the limit is still read.
  if (f.size() > kMaiorArquivo) return {std::nullopt, QStringLiteral("arquivo grande demais")};
  const QByteArray bytes = f.readAll();
  auto doc = json::ler(bytes.toStdString());
  if (!doc) return {std::nullopt, QStringLiteral("JSON inválido")};
  if (!doc->is_object()) return {std::nullopt, QStringLiteral("o documento não é um objeto")};
  return {std::move(doc), QString()};
}

// A record that does not read is left out alone: the others load, and the
// caller keeps the file aside before the next write replaces it.
QStringList lerDocumento(const Json &d, std::map<QString, MissaoLonga> &missoes,
                         QList<CenarioRegressaoMissao> &regressoes) {
  QStringList falhas;
  // A missing or null list counts as empty and is no failure. A value of another kind adds one
  // failure, and the other list is still read.
  const auto lerLista = [&](const char *chave, const QString &nome, const std::function<void(const Json &)> &ler) {
    const auto it = d.find(chave);
    if (it == d.end() || it->is_null()) return;
    if (!it->is_array()) {
      falhas << QStringLiteral("\"") + QString::fromLatin1(chave) + QStringLiteral("\" não é uma lista");
      return;
    }
    int n = 0;
    for (const Json &x : *it) {
      // Counted before the object check, so the number in a failure message is the entry's 1-based
      // position in the file's list, skipped entries included.
      ++n;
      if (!x.is_object()) continue;
      // Each record has its own try, so one that throws adds a failure and the loop goes on. The
      // reader stores a record only after it was built in full, so a failed one leaves nothing
      // behind in the results.
      try {
        ler(x);
      } catch (...) {
        falhas << nome + QLatin1Char(' ') + QString::number(n) + QStringLiteral(": ") + erroDe(std::current_exception());
      }
    }
  };
  lerLista("missoes", QStringLiteral("missão"), [&](const Json &x) {
    MissaoLonga m = MissaoLonga::fromJson(x);
    // The map is keyed by conversation, which keeps one mission for each: if two records name the
    // same conversation, the later one in the file replaces the earlier. A record with no id or no
    // conversation is passed over without a failure.
    if (!m.id.isEmpty() && !m.conversaId.isEmpty()) missoes[m.conversaId] = m;
  });
  lerLista("regressoes", QStringLiteral("regressão"), [&](const Json &x) {
    if (auto c = CenarioRegressaoMissao::fromJson(x)) regressoes << *c;
  });
  return falhas;
}

} // namespace

// ------------------------------------------------------------------ enums

QString nomeDe(EstadoMissaoLonga e) {
  // These names are what `toJson` writes and `fromJson` looks up. Renaming one makes missions
  // already saved under the old name load as `pausada`.
  switch (e) {
  case EstadoMissaoLonga::ativa: return QStringLiteral("ativa");
  case EstadoMissaoLonga::aguardandoTarefa: return QStringLiteral("aguardandoTarefa");
  case EstadoMissaoLonga::aguardandoRede: return QStringLiteral("aguardandoRede");
  case EstadoMissaoLonga::aguardandoSsh: return QStringLiteral("aguardandoSsh");
  case EstadoMissaoLonga::pausada: return QStringLiteral("pausada");
  case EstadoMissaoLonga::concluida: return QStringLiteral("concluida");
  case EstadoMissaoLonga::limiteAtingido: return QStringLiteral("limiteAtingido");
  case EstadoMissaoLonga::parada: return QStringLiteral("parada");
  }
  // Reached only by a value outside the enum; it gives the same state that `MissaoLonga::fromJson`
  // falls back to.
  return QStringLiteral("pausada");
}

// The match is exact, including case. An unknown or empty name gives no value and the caller picks
// the fallback.
std::optional<EstadoMissaoLonga> estadoMissaoDeNome(const QString &nome) {
  for (EstadoMissaoLonga e : kEstados)
    if (nomeDe(e) == nome) return e;
  return std::nullopt;
}

// The one definition of "in progress": the member `emAndamento`, the store's counts and
// `duracaoMs` all depend on it, so adding a state here changes all of them.
bool emAndamento(EstadoMissaoLonga e) {
  return e == EstadoMissaoLonga::ativa || e == EstadoMissaoLonga::aguardandoTarefa ||
         e == EstadoMissaoLonga::aguardandoRede || e == EstadoMissaoLonga::aguardandoSsh;
}

QString nomeDe(EstadoRevisaoRegressao e) {
  switch (e) {
  case EstadoRevisaoRegressao::aguardando: return QStringLiteral("aguardando");
  case EstadoRevisaoRegressao::aprovada: return QStringLiteral("aprovada");
  case EstadoRevisaoRegressao::descartada: return QStringLiteral("descartada");
  case EstadoRevisaoRegressao::retirada: return QStringLiteral("retirada");
  }
  return QStringLiteral("aguardando");
}

namespace {
// An unknown or missing name falls back to `aguardando`, so such a scenario appears again in
// `aguardandoRevisao` rather than counting as approved or discarded.
EstadoRevisaoRegressao revisaoDeNome(const QString &nome) {
  for (EstadoRevisaoRegressao e : {EstadoRevisaoRegressao::aguardando, EstadoRevisaoRegressao::aprovada,
                                   EstadoRevisaoRegressao::descartada, EstadoRevisaoRegressao::retirada})
    if (nomeDe(e) == nome) return e;
  return EstadoRevisaoRegressao::aguardando;
}
} // namespace

// ------------------------------------------------------------------ records

TarefaDaMissao TarefaDaMissao::concluir(qint64 fim, const QString &r, bool sucesso) const {
  // Builds a new record and leaves this one unchanged; the caller must put the result in its
  // place. Setting `terminouEm` is what ends the pending state, whether the task succeeded or not.
  TarefaDaMissao t;
  t.id = id;
  t.iniciadaEm = iniciadaEm;
  t.terminouEm = fim;
  t.ok = sucesso;
  t.resumo = r;
  return t;
}

Json TarefaDaMissao::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["iniciada_em"] = iniciadaEm;
  if (terminouEm) j["terminou_em"] = *terminouEm;
  // Tests whether `ok` has a value, not what it is: a failed task writes "ok": false, while a task
  // with no result writes no key and reads back without one.
  if (ok) j["ok"] = *ok;
  if (!resumo.isEmpty()) j["resumo"] = json::u8(resumo);
  return j;
}

Json FalhaDaMissao::toJson() const {
  Json j = Json::object();
  j["em"] = em;
  j["motivo"] = json::u8(motivo);
  j["codigo"] = json::u8(codigo);
  j["tipo"] = json::u8(nomeDe(tipo));
  j["acao"] = json::u8(nomeDe(acao));
  return j;
}

int MissaoLonga::tarefasPendentes() const {
  return int(std::count_if(tarefas.begin(), tarefas.end(), [](const TarefaDaMissao &t) { return t.pendente(); }));
}

qint64 MissaoLonga::duracaoMs(qint64 agora) const {
  // For a start at 1000, a last change at 4000 and now at 9000, a mission in progress gives 8000
  // and a paused one 3000. The floor of 0 covers a clock that moved back to before the start.
  return std::max<qint64>(0, (emAndamento() ? agora : atualizadaEm) - iniciadaEm);
}

bool MissaoLonga::podeFecharComSeguranca() const {
  // False for one case only, `ativa` with no pending task. An `ativa` mission with one pending
  // task gives true, and so does every other state.
  return !(estado == EstadoMissaoLonga::ativa && tarefasPendentes() == 0);
}

Json MissaoLonga::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["conversa_id"] = json::u8(conversaId);
  j["pedido"] = json::u8(pedido);
  j["provedor_id"] = json::u8(provedorId);
  j["modelo"] = json::u8(modelo);
  j["iniciada_em"] = iniciadaEm;
  j["atualizada_em"] = atualizadaEm;
  j["estado"] = json::u8(nomeDe(estado));
  j["ciclo"] = ciclo;
  j["plano"] = lista(plano);
  j["ultima_mensagem_id"] = json::u8(ultimaMensagemId);
  j["ultimo_checkpoint"] = json::u8(ultimoCheckpoint);
  j["proximo_passo"] = json::u8(proximoPasso);
  j["executor"] = json::u8(executor);
  j["projeto_id"] = json::u8(projetoId);
  j["executor_id"] = json::u8(executorId);
  // The key is left out when no ceiling was set. Writing 0 instead would read back as a set value,
  // which means "no ceiling" and would hide the policy's own.
  if (orcamentoMaximoCentavos) j["orcamento_maximo_centavos"] = *orcamentoMaximoCentavos;
  j["custo_centavos"] = custoCentavos;
  j["assinatura_progresso"] = json::u8(assinaturaProgresso);
  j["repeticoes_sem_progresso"] = repeticoesSemProgresso;
  Json f = Json::array();
  for (const FalhaDaMissao &x : falhas) f.push_back(x.toJson());
  j["falhas"] = std::move(f);
  Json t = Json::array();
  for (const TarefaDaMissao &x : tarefas) t.push_back(x.toJson());
  j["tarefas"] = std::move(t);
  return j;
}

// Keys missing from the record take empty or zero values, so a record with fewer fields still
// loads. The keys must match those in `toJson`.
MissaoLonga MissaoLonga::fromJson(const Json &j) {
  MissaoLonga m;
  m.id = campoTexto(j, "id");
  m.conversaId = campoTexto(j, "conversa_id");
  m.pedido = campoTexto(j, "pedido");
  m.provedorId = campoTexto(j, "provedor_id");
  m.modelo = campoTexto(j, "modelo");
  m.iniciadaEm = inteiro(j, "iniciada_em");
  m.atualizadaEm = inteiro(j, "atualizada_em");
  // A missing or unknown state becomes `pausada`, which is not in progress, so the mission is not
  // counted by `emAndamento` after loading.
  m.estado = estadoMissaoDeNome(campoTexto(j, "estado")).value_or(EstadoMissaoLonga::pausada);
  m.ciclo = inteiro(j, "ciclo");
  m.plano = textos(j, "plano");
  m.ultimaMensagemId = campoTexto(j, "ultima_mensagem_id");
  m.ultimoCheckpoint = campoTexto(j, "ultimo_checkpoint");
  m.proximoPasso = campoTexto(j, "proximo_passo");
  m.executor = campoTexto(j, "executor");
  m.projetoId = campoTexto(j, "projeto_id");
  m.executorId = campoTexto(j, "executor_id");
  m.orcamentoMaximoCentavos = inteiroOpcional(j, "orcamento_maximo_centavos");
  m.custoCentavos = inteiro(j, "custo_centavos");
  m.assinaturaProgresso = campoTexto(j, "assinatura_progresso");
  m.repeticoesSemProgresso = inteiro(j, "repeticoes_sem_progresso");
  if (const auto it = j.find("falhas"); it != j.end() && it->is_array()) {
    // Entries that are not objects are skipped, but a field of the wrong kind inside an entry
    // throws through this function and refuses the whole mission.
    for (const Json &x : *it) {
      if (!x.is_object()) continue;
      FalhaDaMissao f;
      f.em = inteiro(x, "em");
      f.motivo = campoTexto(x, "motivo");
      f.codigo = json::comoTexto(x, "codigo").value_or(QStringLiteral("falha_nao_classificada"));
      f.tipo = tipoFalhaDeNome(campoTexto(x, "tipo"));
      f.acao = acaoRecuperacaoDeNome(campoTexto(x, "acao"));
      m.falhas << f;
    }
  }
  if (const auto it = j.find("tarefas"); it != j.end() && it->is_array()) {
    for (const Json &x : *it) {
      if (!x.is_object()) continue;
      TarefaDaMissao t;
      t.id = campoTexto(x, "id");
      // Checked before the other fields are read, so a task without an id is dropped even if its
      // numbers are malformed, and does not refuse the mission.
      if (t.id.isEmpty()) continue;
      t.iniciadaEm = inteiro(x, "iniciada_em");
      t.terminouEm = inteiroOpcional(x, "terminou_em");
      t.ok = booleanoOpcional(x, "ok");
      t.resumo = campoTexto(x, "resumo");
      m.tarefas << t;
    }
  }
  return m;
}

CenarioRegressaoMissao CenarioRegressaoMissao::revisar(qint64 agora, EstadoRevisaoRegressao novo) const {
  // Works on a copy, so the identity, content and `criadoEm` stay as they were; only the review
  // state and the change time differ.
  CenarioRegressaoMissao c = *this;
  c.atualizadoEm = agora;
  c.estado = novo;
  return c;
}

Json CenarioRegressaoMissao::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["origem_hash"] = json::u8(origemHash);
  j["motivo"] = json::u8(motivo);
  j["cenario"] = json::u8(cenario);
  j["estado_resposta"] = json::u8(estadoResposta);
  j["estado_missao"] = json::u8(estadoMissao);
  j["ciclo"] = ciclo;
  j["tem_checkpoint"] = temCheckpoint;
  j["codigos_falha"] = lista(codigosFalha);
  j["tarefas_duraveis"] = tarefasDuraveis;
  j["criado_em"] = criadoEm;
  j["atualizado_em"] = atualizadoEm;
  j["estado"] = json::u8(nomeDe(estado));
  return j;
}

std::optional<CenarioRegressaoMissao> CenarioRegressaoMissao::fromJson(const Json &j) {
  CenarioRegressaoMissao c;
  c.id = campoTexto(j, "id").trimmed();
  c.origemHash = campoTexto(j, "origem_hash").trimmed();
  // Both are trimmed first, so an id made only of spaces counts as blank. The check comes before
  // the number fields, so a record without identity gives none instead of throwing.
  if (c.id.isEmpty() || c.origemHash.isEmpty()) return std::nullopt;
  c.motivo = campoTexto(j, "motivo");
  c.cenario = campoTexto(j, "cenario");
  c.estadoResposta = campoTexto(j, "estado_resposta");
  c.estadoMissao = campoTexto(j, "estado_missao");
  c.ciclo = inteiro(j, "ciclo");
  const auto tem = j.find("tem_checkpoint");
  // Unlike the number fields, a value of the wrong kind does not refuse the record here; it reads
  // as false.
  c.temCheckpoint = tem != j.end() && tem->is_boolean() && tem->get<bool>();
  QStringList codigos;
  // Duplicates are removed and the rest sorted, so the order in the file does not affect
  // `operator==` on loaded scenarios. For example ["b", "a", "b"] becomes ["a", "b"].
  for (const QString &t : textos(j, "codigos_falha"))
    if (!codigos.contains(t)) codigos << t;
  std::sort(codigos.begin(), codigos.end());
  c.codigosFalha = codigos;
  c.tarefasDuraveis = inteiro(j, "tarefas_duraveis");
  c.criadoEm = inteiro(j, "criado_em");
  c.atualizadoEm = inteiro(j, "atualizado_em");
  c.estado = revisaoDeNome(campoTexto(j, "estado"));
  return c;
}

PoliticaMissaoLonga politicaTarefasLongas(const Store &store) {
  PoliticaMissaoLonga p;
  p.missoesAtivas = store.tarefasLongasAtivas();
  p.continuarAutomaticamente = store.continuarTarefaLongaAutomaticamente();
  // The preference is in minutes and converts to the milliseconds of `duracaoMaxima`: 480 becomes
  // 28,800,000.
  p.duracaoMaxima = std::chrono::minutes(store.duracaoMaximaTarefaLongaMinutos());
  p.maxSimultaneas = int(store.maxTarefasLongasSimultaneas());
  // Only the exact text "pausar" selects pausing; any other stored value means waiting. The SSH
  // setting follows the same rule.
  p.perdaRede = store.perdaRedeTarefaLonga() == u"pausar" ? ComportamentoPerdaMissao::pausar
                                                          : ComportamentoPerdaMissao::aguardar;
  p.perdaSsh = store.perdaSshTarefaLonga() == u"pausar" ? ComportamentoPerdaMissao::pausar
                                                        : ComportamentoPerdaMissao::aguardar;
  p.orcamentoCentavos = store.orcamentoTarefaLongaCentavos();
  return p;
}

// ------------------------------------------------------------------ store

MissoesLongas::MissoesLongas() : MissoesLongas(Servicos{}) {}

MissoesLongas::MissoesLongas(Servicos s, QObject *parent) : QObject(parent), _s(std::move(s)) {
  // `_agora` calls this function without checking it, and calling an empty `std::function` throws.
  // A clock passed in is kept, which lets a caller control time.
  if (!_s.agora) _s.agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

MissoesLongas &MissoesLongas::instance() {
  // Created on first use with the default services and without a parent. It does not load the
  // file; `carregar` has to be called for that.
  if (!instalada) instalada = new MissoesLongas();
  return *instalada;
}

// Stores the pointer without taking ownership, so the object must outlive its use through
// `instance()`. Passing null makes the next `instance()` create a new store.
void MissoesLongas::instalar(MissoesLongas *m) { instalada = m; }

QString MissoesLongas::_cortar(const QString &t, qsizetype limite) {
  // A text of exactly `limite` passes unchanged. A longer one is cut and then gets an ellipsis,
  // which comes on top of the limit.
  if (t.size() <= limite) return t;
  return texto::cortar(t, limite) + QChar(0x2026);
}

QString MissoesLongas::_raiz() const {
  QString raiz = _s.raiz;
  // The folder given in the services wins, then "long_tasks" under the support folder. With
  // neither, a temporary folder is used whose name holds the process id, so that processes running
  // at the same time do not share a file.
  if (raiz.isEmpty()) {
    const QString suporte = Pastas::atuais().suporte;
    raiz = suporte.isEmpty() ? QString(QDir::tempPath() + QStringLiteral("/vexora-missoes-test-") +
                                       QString::number(QCoreApplication::applicationPid()))
                             : QString(suporte + QStringLiteral("/long_tasks"));
  }
  // Every call creates the folder if needed, so asking for the path also touches the disk, even
  // from a const method.
  QDir().mkpath(raiz);
  return raiz;
}

QString MissoesLongas::_arquivo() const { return _raiz() + QStringLiteral("/missions.json"); }

// The pointer leads into the map. It survives the insertion of other missions but not
// `_missoes.clear()` in `carregar`, so it should not be used again after a `co_await`.
MissaoLonga *MissoesLongas::_missao(const QString &conversaId) {
  const auto it = _missoes.find(conversaId);
  return it == _missoes.end() ? nullptr : &it->second;
}

std::optional<MissaoLonga> MissoesLongas::daConversa(const QString &conversaId) const {
  const auto it = _missoes.find(conversaId);
  if (it == _missoes.end()) return std::nullopt;
  // Returns a copy: changing it does not change the store.
  return it->second;
}

QList<MissaoLonga> MissoesLongas::tudo() const {
  QList<MissaoLonga> r;
  for (const auto &[id, m] : _missoes) r << m;
  // The map yields missions in conversation id order and the sort is stable, so missions with
  // equal times keep that order and the saved list is the same from one write to the next.
  std::stable_sort(r.begin(), r.end(),
                   [](const MissaoLonga &a, const MissaoLonga &b) { return a.atualizadaEm > b.atualizadaEm; });
  return r;
}

int MissoesLongas::emAndamento() const {
  int n = 0;
  for (const auto &[id, m] : _missoes) n += m.emAndamento() ? 1 : 0;
  return n;
}

int MissoesLongas::_emAndamentoFora(const QString &conversaId) const {
  int n = 0;
  // The condition groups as (other conversation and in progress) ? 1 : 0. With A, B and C in
  // progress, asking for B gives 2, and asking for a conversation without a mission gives 3.
  for (const auto &[id, m] : _missoes) n += id != conversaId && m.emAndamento() ? 1 : 0;
  return n;
}

QList<CenarioRegressaoMissao> MissoesLongas::regressoes() const {
  // Sorts a copy; `_regressoes` itself keeps its stored order.
  QList<CenarioRegressaoMissao> r = _regressoes;
  std::stable_sort(r.begin(), r.end(), [](const CenarioRegressaoMissao &a, const CenarioRegressaoMissao &b) {
    return a.atualizadoEm > b.atualizadoEm;
  });
  return r;
}

QList<CenarioRegressaoMissao> MissoesLongas::aguardandoRevisao() const {
  QList<CenarioRegressaoMissao> r;
  for (const CenarioRegressaoMissao &c : regressoes())
    if (c.estado == EstadoRevisaoRegressao::aguardando) r << c;
  return r;
}

QCoro::Task<void> MissoesLongas::carregar() {
  // Cleared before the read, so after a load that finds no file or cannot read it the store is
  // empty and does not keep the earlier contents.
  _missoes.clear();
  _regressoes.clear();
  _ilegivel.reset();
  const QString caminho = _arquivo();
  if (!QFileInfo::exists(caminho)) co_return;
  // The store may be destroyed while the file is being read. The guarded pointer turns null then,
  // and it must be checked after the await before any member is touched.
  QPointer<MissoesLongas> eu(this);
  // Reading and parsing happen on a pool thread; the records are built after the await, so the
  // worker never touches the maps.
  const Lido lido = co_await QtConcurrent::run(lerArquivo, caminho);
  if (!eu) co_return;
  QStringList falhas;
  if (lido.documento) falhas = lerDocumento(*lido.documento, _missoes, _regressoes);
  else falhas << lido.falha;
  if (!falhas.isEmpty()) {
    // Marks the file as one that must be copied before it is overwritten. The copy is tried at
    // once; if that fails the mark stays, and `_persistir` tries again before its next write.
    _ilegivel = caminho;
    QString copia;
    try {
      copia = _preservarEstadoInvalido();
    } catch (...) {
      console::escrever(QStringLiteral("missoes-longas"),
                        QStringLiteral("não foi possível preservar o estado inválido: ") +
                            erroDe(std::current_exception()));
    }
    console::escrever(QStringLiteral("missoes-longas"),
                      QStringLiteral("estado não carregado: ") + falhas.join(QStringLiteral("; ")) +
                          (copia.isEmpty() ? QString() : QStringLiteral(" (cópia: ") + copia + QStringLiteral(")")));
    // With no document there is nothing to show. When only some records failed, the flow goes on
    // to announce those that did load.
    if (!lido.documento) co_return;
  }
  Q_EMIT mudou();
}

QString MissoesLongas::_preservarEstadoInvalido() {
  if (!_ilegivel) return QString();
  const QString caminho = *_ilegivel;
  // If the file is gone there is nothing left to keep, so the mark is cleared and writing may go
  // ahead.
  if (!QFileInfo::exists(caminho)) {
    _ilegivel.reset();
    return QString();
  }
  const QString copia = ArquivoAtomico::preservarInvalido(caminho);
  // The copy is checked on disk before the mark is cleared. The throw leaves the mark set, so the
  // original stays protected from being overwritten on the next attempt too.
  if (!QFileInfo::exists(copia))
    throw ErroDaMissao(QStringLiteral("a cópia de ") + caminho + QStringLiteral(" não foi gravada"));
  _ilegivel.reset();
  return copia;
}

QCoro::Task<void> MissoesLongas::_persistir() {
  // Shared between this coroutine and the queued write, which may run later; it brings the write's
  // exception back to the caller that asked for it.
  auto erro = std::make_shared<std::exception_ptr>();
  QPointer<MissoesLongas> eu(this);
  // The document is taken when its turn comes, so a write that waited
  // carries the newest state.
  _gravacoes.encadear([eu, erro]() -> QCoro::Task<void> {
    if (!eu) co_return;
    try {
      // Has to come before the write: if the unreadable file cannot be copied, this throws,
      // `gravarTexto` is skipped and the file stays as it is.
      eu->_preservarEstadoInvalido();
      Json d = Json::object();
      d["versao"] = 2;
      Json m = Json::array();
      for (const MissaoLonga &x : eu->tudo()) m.push_back(x.toJson());
      d["missoes"] = std::move(m);
      Json r = Json::array();
      for (const CenarioRegressaoMissao &x : eu->regressoes()) r.push_back(x.toJson());
      d["regressoes"] = std::move(r);
      co_await ArquivoAtomico::gravarTexto(eu->_arquivo(), json::qtexto(d));
    } catch (...) {
      *erro = std::current_exception();
      console::escrever(QStringLiteral("missoes-longas"), QStringLiteral("falha ao persistir: ") + erroDe(*erro));
    }
  });
  // Waits for the queue, then reports only this call's own error. The queued function catches its
  // exceptions, so a failed write does not surface in callers whose own write succeeded.
  co_await _gravacoes.esperar();
  if (*erro) std::rethrow_exception(*erro);
}

QCoro::Task<void> MissoesLongas::_gravarENotificar() {
  QPointer<MissoesLongas> eu(this);
  co_await _persistir();
  // The store may have been destroyed during the write, so it is checked before the signal is
  // emitted.
  if (eu) Q_EMIT eu->mudou();
}

QCoro::Task<void> MissoesLongas::migrarProjetoLegado(QString antigo, QString conversaId, QString novo) {
  MissaoLonga *m = _missao(conversaId);
  // Does nothing unless the mission is still bound to `antigo`, compared without surrounding
  // spaces. With "p1" moved to "p2", a second identical call finds "p2" and writes nothing.
  if (!m || antigo.trimmed().isEmpty() || novo.trimmed().isEmpty() || m->projetoId.trimmed() != antigo.trimmed())
    co_return;
  m->projetoId = texto::cortar(novo.trimmed(), 240);
  // `tudo` sorts by this time, so the migrated mission moves towards the front of the list.
  m->atualizadaEm = _agora();
  co_await _gravarENotificar();
}
