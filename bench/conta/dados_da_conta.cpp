// The account's other data against the plain way of doing the same work, in
// one run against the account stand-in: a memory merge of 5,000 memories
// (2,000 linked and unchanged, 1,000 changed here, 1,000 new on the account,
// 1,000 only here) against curl sending the same requests in the same order
// plus one bare SQLiteCpp transaction writing the same rows; the replay of
// 100 queued MCP entries against curl sending the same 100 conditional PUTs.
// Prints the ratios.
#include "core/extensoes/automacoes.h"
#include "core/extensoes/mcp.h"
#include "core/extensoes/sincronia_da_conta.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/permissoes.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "sync/memorias_da_conta.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdio>

namespace {

// Stops the clock when f returns. Asynchronous work therefore has to be waited for inside f, or
// only its start would be timed.
template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

void esperarCurl(QProcess &p) {
  while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The quotient is project over limit: 300 ms against 200 ms prints 1.50x. Flushing puts the line
// out at once, even if a later measure stops the program.
void razao(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.1f ms, limite %.1f ms, razão %.2fx\n", rotulo, projeto, limite, projeto / limite);
  std::fflush(stdout);
}

// Together 5,000 distinct memories. The account starts with 4,000 of them (linked, changed and new
// there) and the device also with 4,000 (linked, changed and only here).
constexpr int kLigadas = 2000, kMudadas = 1000, kNovasLa = 1000, kSoAqui = 1000;
const QString kConta = QStringLiteral("ana@exemplo.test");

// Both sides build their texts here, so a linked memory has equal text on the account and on the
// device, while "mudada" and "mudada aqui" differ on purpose.
QString texto(const char *tipo, int i) { return QStringLiteral("%1 número %2").arg(QString::fromLatin1(tipo)).arg(i); }

// The account's side: linked ones with their ids, the new ones after.
QString prepararConta(ServicoDaConta &s) {
  const QString chave = s.criarConta(kConta, QStringLiteral("s"));
  for (int i = 0; i < kLigadas; ++i) s.outroAparelhoCriaMemoria(chave, texto("ligada", i), QStringLiteral("mem-l%1").arg(i));
  for (int i = 0; i < kMudadas; ++i) s.outroAparelhoCriaMemoria(chave, texto("mudada", i), QStringLiteral("mem-m%1").arg(i));
  // No local row refers to a mem-n id, which is what makes these new to the device.
  for (int i = 0; i < kNovasLa; ++i) s.outroAparelhoCriaMemoria(chave, texto("nova", i), QStringLiteral("mem-n%1").arg(i));
  return chave;
}

// An empty remoto means the memory is not linked to the account. Revision 1 is also what the curl
// side sends in If-Match for the changed ones. Creation and update times start equal.
Memoria memoria(const QString &id, const QString &t, const QString &estado, std::optional<QString> remoto, qint64 em) {
  Memoria m;
  m.id = id;
  m.texto = t;
  m.conta = kConta;
  m.remoteId = std::move(remoto);
  m.remoteRevision = 1;
  m.syncState = estado;
  m.createdAt = em;
  m.updatedAt = em;
  return m;
}

QCoro::Task<void> prepararLocal(Db &db) {
  // The local id l7 points at mem-l7, and the texts agree, so these rows have nothing to send.
  for (int i = 0; i < kLigadas; ++i)
    co_await db.upsertMemoria(memoria(QStringLiteral("l%1").arg(i), texto("ligada", i), QStringLiteral("synced"),
                                      QStringLiteral("mem-l%1").arg(i), 1000 + i));
  // Linked like the ones above, but with a different text and the state "dirty", which marks a
  // change made here.
  for (int i = 0; i < kMudadas; ++i)
    co_await db.upsertMemoria(memoria(QStringLiteral("m%1").arg(i), texto("mudada aqui", i), QStringLiteral("dirty"),
                                      QStringLiteral("mem-m%1").arg(i), 5000 + i));
  // No remote id and the state "local". The time ranges of the three groups do not overlap: 1000
  // to 2999, 5000 to 5999 and 9000 to 9999.
  for (int i = 0; i < kSoAqui; ++i)
    co_await db.upsertMemoria(memoria(QStringLiteral("a%1").arg(i), texto("só aqui", i), QStringLiteral("local"),
                                      std::nullopt, 9000 + i));
}

// The text goes in as it is, without JSON escaping, so it must contain no quotes, backslashes or
// control characters. The texts made by texto() meet this.
QByteArray corpoDaMemoria(const QString &t) {
  return QByteArray(R"({"texto":")") + t.toUtf8() + R"(","ativa":true,"automatica":true,"origem":""})";
}

// Quotes a value for curl's config file. Backslashes are doubled first; the other order would
// double the ones just added before the quotes. {"a":1} becomes "{\"a\":1}".
QByteArray citado(const QByteArray &b) {
  QByteArray r = b;
  r.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + r + '"';
}

// One curl process, one request after another with "next", each on a new
// connection as the client makes them.
double curlDaLista(const QString &chave, const QList<QByteArray> &pedidos) {
  // The file is removed when this object is destroyed, which happens after the timed lambda has
  // waited for curl to finish.
  QTemporaryFile lista;
  lista.open();
  for (qsizetype i = 0; i < pedidos.size(); ++i) {
    // Written between requests, not before the first. Options after "next" belong to a new
    // request, which is why the headers, silent and output are repeated for each one.
    if (i) lista.write("next\n");
    lista.write("header = \"Connection: close\"\nheader = \"Authorization: Bearer " + chave.toUtf8() +
                "\"\nheader = \"Content-Type: application/json\"\nsilent\noutput = \"/dev/null\"\n" + pedidos[i]);
  }
  // curl opens the file by name, so bytes still in the buffer have to reach it before the process
  // starts.
  lista.flush();
  return ms([&] {
    QProcess p;
    // Passing the requests in a file keeps thousands of them off the command line, whose length is
    // limited. Process start-up is part of the measured time.
    p.start(QStringLiteral("curl"), {QStringLiteral("-K"), lista.fileName()});
    esperarCurl(p);
  });
}

// There is no co_await in the body, so it runs straight through to the end. The path is taken by
// value and lives in the coroutine's frame.
QCoro::Task<void> transacaoCrua(QString arquivo) {
  SQLite::Database base(arquivo.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  base.exec("CREATE TABLE IF NOT EXISTS memories (id TEXT PRIMARY KEY, texto TEXT NOT NULL, remote_id TEXT, "
            "origem TEXT NOT NULL DEFAULT '', ativa INTEGER NOT NULL DEFAULT 1, automatica INTEGER NOT NULL DEFAULT 1, "
            "remote_revision INTEGER NOT NULL DEFAULT 0, sync_state TEXT NOT NULL DEFAULT 'local', conta TEXT NOT NULL "
            "DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");
  // Destroying the transaction without a commit rolls it back, so an exception on the way leaves
  // none of the rows.
  SQLite::Transaction t(base);
  // Prepared once for all 5,000 rows. The INSERT names no columns, so the eleven parameters must
  // follow the order of the CREATE TABLE above.
  SQLite::Statement q(base, "INSERT OR REPLACE INTO memories VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  const auto escrever = [&](const QString &id, const QString &txt, const QString &remoto) {
    q.bind(1, id.toStdString());
    q.bind(2, txt.toStdString());
    q.bind(3, remoto.toStdString());
    q.bind(4, "");
    q.bind(5, 1);
    q.bind(6, 1);
    q.bind(7, 2);
    q.bind(8, "synced");
    q.bind(9, kConta.toStdString());
    q.bind(10, 1);
    q.bind(11, 2);
    q.exec();
    // A statement that has run must be reset before it can be bound and executed again.
    q.reset();
  };
  // All 5,000 rows are written, the 2,000 unchanged ones included, all with the state "synced" and
  // a remote id.
  for (int i = 0; i < kLigadas; ++i) escrever(QStringLiteral("l%1").arg(i), texto("ligada", i), QStringLiteral("mem-l%1").arg(i));
  for (int i = 0; i < kMudadas; ++i) escrever(QStringLiteral("m%1").arg(i), texto("mudada aqui", i), QStringLiteral("mem-m%1").arg(i));
  for (int i = 0; i < kNovasLa; ++i) escrever(QStringLiteral("n%1").arg(i), texto("nova", i), QStringLiteral("mem-n%1").arg(i));
  for (int i = 0; i < kSoAqui; ++i) escrever(QStringLiteral("a%1").arg(i), texto("só aqui", i), QStringLiteral("mem-a%1").arg(i));
  t.commit();
  co_return;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;

  // 1. The memory merge.
  {
    // The block limits the lifetime of both servers and the database, so none of them is still
    // alive during the second measure.
    ServicoDaConta servico;
    servico.ouvir();
    servico.guardarPedidos = false;
    const QString chave = prepararConta(servico);
    Db db(pasta.filePath(QStringLiteral("projeto")));
    // Filling the database stays outside the timer; only the merge itself is measured.
    QCoro::waitFor(prepararLocal(db));
    QbSync qb(servico.baseUrl(), chave);
    int mudancas = 0;
    const double projeto = ms([&] { mudancas = QCoro::waitFor(mesclarMemorias(db, qb, kConta, relogioDaMesclaDoSistema())); });
    std::printf("[bench] mescla: %d mudanças, %lld memórias na conta\n", mudancas, qint64(servico.memorias(chave).size()));

    // The first account has already been through the merge. curl needs one in its initial state,
    // where the changed memories still answer to If-Match: 1.
    ServicoDaConta outro;
    outro.ouvir();
    outro.guardarPedidos = false;
    const QString chave2 = prepararConta(outro);
    const QByteArray base = outro.baseUrl().toUtf8() + "/qb/memories";
    // With neither a method nor data, curl makes a GET. This one fetches the list, and the PATCH
    // and POST requests below bring the total to 2,001.
    QList<QByteArray> pedidos{"url = \"" + base + "\"\n"};
    for (int i = 0; i < kMudadas; ++i)
      pedidos << "request = \"PATCH\"\nheader = \"If-Match: 1\"\nurl = \"" + base + "/mem-m" + QByteArray::number(i) +
                     "\"\ndata = " + citado(corpoDaMemoria(texto("mudada aqui", i))) + "\n";
    for (int i = 0; i < kSoAqui; ++i)
      pedidos << "request = \"POST\"\nurl = \"" + base + "\"\ndata = " + citado(corpoDaMemoria(texto("só aqui", i))) + "\n";
    const double rede = curlDaLista(chave2, pedidos);
    const double banco = ms([&] { QCoro::waitFor(transacaoCrua(pasta.filePath(QStringLiteral("cru.db")))); });
    // The limit is the sum of two separate runs, network first and then database, since the merge
    // does both kinds of work.
    razao("mescla de 5.000 memórias contra curl + uma transação SQLiteCpp", projeto, rede + banco);
  }

  // 2. 100 queued MCP entries.
  {
    ServicoDaConta servico;
    servico.ouvir();
    servico.guardarPedidos = false;
    const QString chave = servico.criarConta(kConta, QStringLiteral("s"));
    Store store(pasta.filePath(QStringLiteral("prefs")), std::make_shared<CofreEmMemoria>());
    QCoro::waitFor(store.init());
    // The same identifier that the access hook below returns as its third value, so the stored
    // owner and the signed-in account agree.
    QCoro::waitFor(store.setMcpContaDona(QStringLiteral("conta")));
    Permissoes permissoes(store);
    Mcp mcp(store, permissoes);
    mcp.gravarRetrato = [](QString) {};
    Automacoes::Servicos sa;
    Automacoes automacoes(sa);
    CatalogoExecutoresExternos executores(pasta.filePath(QStringLiteral("executores.json")));
    SincroniaDaConta sincronia(store, mcp, automacoes, executores);
    // Captures servico and chave by reference. Both are declared before sincronia and so outlive
    // it.
    sincronia.acesso = [&]() -> QCoro::Task<std::optional<AcessoDaConta>> {
      co_return AcessoDaConta{servico.baseUrl(), chave, QStringLiteral("conta")};
    };
    // The house server is another measure.
    sincronia.enderecoDaCasa = [](QString) { return QStringLiteral("https://outra.origem/mcp/casa"); };
    // Queue ids start at 1 while slugs start at s0. Each entry saves a different server, so no two
    // of them touch the same one.
    QList<Json> fila;
    for (int i = 0; i < 100; ++i)
      fila << Json{{"id", i + 1},
                   {"operacao", "salvar"},
                   {"slug", "s" + std::to_string(i)},
                   {"servidor", Json{{"nome", "S" + std::to_string(i)}, {"url", "https://mcp.exemplo/s"}, {"ligado", false}}}};
    QCoro::waitFor(store.setFilaSyncMcp(fila));
    const double projeto = ms([&] { QCoro::waitFor(sincronia.sincronizarMcps()); });
    // The count is read back from the account, so a replay that stopped early shows here and not
    // just as a flattering ratio.
    std::printf("[bench] réplica: %lld servidores na conta, erro \"%s\"\n",
                qint64(servico.mcps(chave).value(QStringLiteral("data")).toArray().size()),
                sincronia.erroDosMcps.toUtf8().constData());

    ServicoDaConta outro;
    outro.ouvir();
    outro.guardarPedidos = false;
    const QString chave2 = outro.criarConta(kConta, QStringLiteral("s"));
    const QByteArray base = outro.baseUrl().toUtf8() + "/qb/mcps/";
    QList<QByteArray> pedidos;
    // The If-Match value is i, the number of PUTs listed before this one: 0 for s0, 99 for s99.
    // The condition depends on this order, so the requests must not be shuffled.
    for (int i = 0; i < 100; ++i)
      pedidos << "request = \"PUT\"\nheader = \"If-Match: " + QByteArray::number(i) + "\"\nurl = \"" + base + "s" +
                     QByteArray::number(i) + "\"\ndata = " +
                     citado(R"({"nome":"S)" + QByteArray::number(i) + R"(","url":"https://mcp.exemplo/s","ligado":false})") +
                     "\n";
    const double rede = curlDaLista(chave2, pedidos);
    // Meant to be compared with the count printed for the replay: the ratio is only meaningful if
    // both accounts ended with the same number of servers.
    std::printf("[bench] curl: %lld servidores na conta\n",
                qint64(outro.mcps(chave2).value(QStringLiteral("data")).toArray().size()));
    razao("réplica de 100 entradas MCP contra 100 PUT condicionais do curl", projeto, rede);
  }
  return 0;
}
