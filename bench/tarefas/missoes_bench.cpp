// The completion audit and the progress signature of a turn of 10,000
// actions and a journal of 10,000 entries, beside a bare SHA-256 of the same
// serialised journal; the restart recovery of 8 missions with their
// messages, beside reading the same rows from the database alone.
#include "tests/support/rodar.h"
#include "../razoes.h"

#include "core/conversa/app_state.h"
#include "core/conversa/retomada_duravel.h"
#include "core/tarefas/conclusao_deterministica.h"
#include "core/tarefas/missao_longa.h"
#include "data/banco/db.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

// Together they give 1,600 message rows, the amount both restart benchmarks read.
constexpr int kConversas = 8;
constexpr int kMensagensPorConversa = 200;

// montarTurno fills these three once and the first two benchmarks only read them, so each round
// works on the same turn.
ExecucaoDaTarefa execucao;
QList<AcaoDaIa> acoes;
std::string diarioSerializado;

QTemporaryDir *pasta = nullptr;
Store *store = nullptr;
Db *db = nullptr;
AppState *estado = nullptr;
MissoesLongas *missoes = nullptr;
QByteArray arquivoDasMissoes;
QList<Message> interrompidas;

// Edits and test runs taking turns, each one confirmed.
void montarTurno() {
  execucao.pedido = QStringLiteral("corrija o parser e rode os testes");
  execucao.exigeAcao = execucao.exigeAlteracao = true;
  for (int i = 0; i < 10000; ++i) {
    // Even indexes edit and odd ones run the tests, so the last action, i = 9999, is a test run
    // that follows the last edit. BM_AuditoriaEAssinatura needs this turn to pass the audit with
    // nothing pending.
    const bool edita = i % 2 == 0;
    PedidoFerramenta p;
    p.id = QStringLiteral("call_%1").arg(i);
    p.nome = edita ? QStringLiteral("editar_arquivo") : QStringLiteral("rodar_comando");
    // The edits cycle through 97 files: i = 0 and i = 194 both touch src/m0.py. The same
    // expression is used for the result's detail below, so call and result name the same file.
    p.argumentos = edita ? Json{{"caminho", QStringLiteral("src/m%1.py").arg(i % 97).toStdString()}, {"antes", "a"}, {"depois", "b"}}
                         : Json{{"comando", "python3 -m unittest discover -s tests"}};
    // Each call is opened in the journal before it is concluded, under one id and with times 1,000
    // apart. An entry without the second step would count as interrupted, which montarReinicio
    // uses on purpose.
    iniciarNoDiario(execucao, p, 1000 + i, p.nome, true);
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = edita ? QStringLiteral("Arquivo editado.") : QStringLiteral("exit code: 0\nRan 12 tests\nOK");
    r.detalhe = edita ? QStringLiteral("src/m%1.py").arg(i % 97) : QStringLiteral("python3 -m unittest discover -s tests");
    concluirNoDiario(execucao, p, r, 2000 + i);
    AcaoDaIa a;
    a.ferramenta = p.nome;
    a.rotulo = p.nome;
    a.detalhe = r.detalhe;
    a.saida = r.texto;
    acoes << a;
  }
  // Serialised once, after the journal is complete, so BM_Sha256DoDiario times the hash alone and
  // not the conversion to JSON.
  diarioSerializado = execucao.toJson().dump();
}

void BM_AuditoriaEAssinatura(benchmark::State &s) {
  for (auto _ : s) {
    // Both results go to DoNotOptimize, so the compiler cannot drop the work. The check on the
    // pending list is part of the timed round, but it only tests for emptiness.
    const AuditoriaDaTarefa a = ConclusaoDeterministica::auditarExecucao(execucao, acoes);
    const QString assinatura = MissoesLongas::_assinaturaDoProgresso(execucao);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(assinatura);
    if (!a.pendencias.isEmpty()) s.SkipWithError("o turno verificado não passou na auditoria");
  }
}

void BM_Sha256DoDiario(benchmark::State &s) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : s) {
    EVP_Digest(diarioSerializado.data(), diarioSerializado.size(), md, &n, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(md);
  }
}

// Eight code conversations, each with a long history whose last answer was
// cut mid-write, and their eight missions in progress.
void montarReinicio() {
  // The order follows the dependencies: the store and the database live in the folder, and
  // AppState is built on references to both. main deletes them in reverse.
  pasta = new QTemporaryDir;
  store = new Store(pasta->path(), nullptr);
  rodar(store->init());
  db = new Db(pasta->path());
  estado = new AppState(*store, *db);
  QList<MissaoLonga> lista;
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int c = 0; c < kConversas; ++c) {
    Conversation conversa;
    conversa.id = QStringLiteral("c%1").arg(c);
    conversa.title = conversa.id;
    conversa.codigo = true;
    conversa.createdAt = conversa.updatedAt = agora;
    rodar(db->upsertConversation(conversa));
    for (int i = 0; i < kMensagensPorConversa; ++i) {
      Message m;
      m.id = QStringLiteral("%1-m%2").arg(conversa.id).arg(i);
      m.conversationId = conversa.id;
      m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
      m.parts = {ContentPart::text(QStringLiteral("mensagem %1 da conversa").arg(i))};
      m.status = QStringLiteral("completed");
      // The messages are one second apart and all in the past: i = 0 is 200 seconds before `agora`
      // and i = 199 one second before. This gives them a definite order in time.
      m.createdAt = m.updatedAt = agora - (kMensagensPorConversa - i) * 1000;
      // The last index, 199, is odd and so belongs to the assistant. The message is left as
      // streaming with a tool call that was started and never concluded, the state of an answer
      // cut off midway.
      if (i == kMensagensPorConversa - 1) {
        m.status = QStringLiteral("streaming");
        ExecucaoDaTarefa e;
        e.pedido = QStringLiteral("corrija");
        e.retomadaDisponivel = true;
        PedidoFerramenta p;
        p.id = QStringLiteral("call_w");
        p.nome = QStringLiteral("escrever_arquivo");
        p.argumentos = Json{{"caminho", "a.py"}, {"conteudo", "x"}};
        iniciarNoDiario(e, p, agora, p.nome, true);
        m.execucao = e;
        // A copy is kept because the recovery changes the stored row, and voltarAoEstadoDoCorte
        // has to put this version back.
        interrompidas << m;
      }
      rodar(db->upsertMessage(m));
    }
    MissaoLonga ml;
    ml.conversaId = conversa.id;
    ml.id = QStringLiteral("ml-%1").arg(c);
    ml.estado = EstadoMissaoLonga::ativa;
    ml.iniciadaEm = ml.atualizadaEm = agora;
    ml.ciclo = 2;
    ml.pedido = QStringLiteral("corrija");
    lista << ml;
  }
  Json m = Json::array();
  for (const MissaoLonga &x : lista) m.push_back(x.toJson());
  // The mission file is kept in memory and not written here; voltarAoEstadoDoCorte writes it
  // before each round.
  arquivoDasMissoes = json::qtexto(Json{{"versao", 2}, {"missoes", m}, {"regressoes", Json::array()}}).toUtf8();
  missoes = new MissoesLongas(MissoesLongas::Servicos{pasta->filePath(QStringLiteral("long_tasks")), [] {
                                return QDateTime::currentMSecsSinceEpoch();
                              }});
}

// The run before left everything as it was when the program died.
void voltarAoEstadoDoCorte() {
  // Only the interrupted messages are written again, under the same ids, since they are the rows
  // saved for this purpose. The mission file is replaced whole, and it is closed on return, so
  // carregar finds it complete.
  for (const Message &m : interrompidas) rodar(db->upsertMessage(m));
  QDir().mkpath(pasta->filePath(QStringLiteral("long_tasks")));
  QFile f(pasta->filePath(QStringLiteral("long_tasks/missions.json")));
  f.open(QIODevice::WriteOnly);
  f.write(arquivoDasMissoes);
}

void BM_RecuperarOitoMissoes(benchmark::State &s) {
  PoliticaMissaoLonga p;
  p.missoesAtivas = p.continuarAutomaticamente = true;
  for (auto _ : s) {
    s.PauseTiming();
    voltarAoEstadoDoCorte();
    s.ResumeTiming();
    // The steps follow a restart: interrupted answers are recovered first, then the missions are
    // loaded, and each mission is decided from the last message of its conversation. That message
    // is read after the recovery, so the decision sees the recovered row.
    const int n = rodar(estado->recuperarExecucoesInterrompidas());
    rodar(missoes->carregar());
    int decididas = 0;
    for (const MissaoLonga &m : missoes->tudo()) {
      // The list is read again for each mission, and `last()` requires it not to be empty; each
      // conversation here has 200 messages.
      const QList<Message> l = rodar(db->listMessages(m.conversaId));
      decididas += rodar(missoes->prepararRetomadaAposReinicio(QDateTime::currentMSecsSinceEpoch(), m.conversaId,
                                                               l.last(), p))
                       .has_value();
    }
    // Waiting here counts the pending writes in the time and keeps them from landing on top of the
    // files that the next round restores.
    rodar(missoes->aguardarGravacoes());
    // Both counts must be 8, so a round that recovered the messages but left a mission undecided
    // is reported as an error.
    if (n != kConversas || decididas != kConversas) s.SkipWithError("a recuperação não decidiu as oito missões");
  }
}

void BM_LerAsMesmasLinhas(benchmark::State &s) {
  for (auto _ : s) {
    s.PauseTiming();
    // The same reset as in the recovery, so both benchmarks start from identical rows. Without it,
    // the query for messages in progress could find none after a recovery.
    voltarAoEstadoDoCorte();
    s.ResumeTiming();
    benchmark::DoNotOptimize(rodar(db->listMessagesEmAndamento()));
    for (int c = 0; c < kConversas; ++c) benchmark::DoNotOptimize(rodar(db->listMessages(QStringLiteral("c%1").arg(c))));
  }
}

} // namespace

// With no fixed iteration count the library chooses one, so the reported names end in "/real_time"
// alone, as the strings in main expect.
BENCHMARK(BM_AuditoriaEAssinatura)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256DoDiario)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecuperarOitoMissoes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LerAsMesmasLinhas)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  montarTurno();
  montarReinicio();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("auditar e assinar 10.000 ações", "BM_AuditoriaEAssinatura/real_time", "BM_Sha256DoDiario/real_time", 0);
  coletor.linha("recuperar 8 missões no reinício", "BM_RecuperarOitoMissoes/real_time", "BM_LerAsMesmasLinhas/real_time", 0);
  benchmark::Shutdown();
  // Reverse order of creation: AppState refers to the store and the database, and the folder is
  // removed only after everything that uses its files is gone.
  delete missoes;
  delete estado;
  delete db;
  delete store;
  delete pasta;
  return 0;
}
