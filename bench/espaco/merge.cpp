// The account's workspace merge against the plain way, in one run against
// the account stand-in on this thread: one sincronizarEspaco over 10,000
// conversations, 200 folders and 100 projects (a document of about 1 MB)
// against the floor of parsing that document with nlohmann, serialising the
// merged one and moving both bodies with curl; then a burst of 100 folder
// actions (their merges coalesced) against the same 100 preference writes
// done directly. Prints the two ratios.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// The ratio is project over floor: 30 ms against 20 ms prints 1.50x, and a value below 1 means the
// project's side was faster.
void razao(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.1f ms, limite %.1f ms, razão %.2fx\n", rotulo, projeto, limite, projeto / limite);
  std::fflush(stdout);
}

// waitFor runs a nested event loop until the task ends. That lets the service on this same thread
// answer the requests the task is waiting for.
template <typename T> T esperar(QCoro::Task<T> t) { return QCoro::waitFor(std::move(t)); }
void esperar(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }

// The state is built from references to the store and the database, so both must outlive it. The
// folder is declared first and is therefore removed last, after everything that was given its
// path.
struct Aparelho {
  QTemporaryDir pasta;
  std::shared_ptr<CofreEmMemoria> cofre = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Store> store = std::make_unique<Store>(pasta.path(), cofre);
  std::unique_ptr<Db> db = std::make_unique<Db>(pasta.path());
  std::unique_ptr<AppState> estado;
  // The store finishes its initialisation before the state is built on top of it.
  Aparelho() {
    esperar(store->init());
    estado = std::make_unique<AppState>(*store, *db);
  }
  // Shutdown is a coroutine and a destructor cannot co_await, so it is run to its end here. Only
  // then is the state released, while the store and database it refers to still exist.
  ~Aparelho() {
    esperar(estado->encerrar());
    estado.reset();
  }
  // Replaces the whole provider list with one profile that points at the service. The account key
  // is stored under the profile's id, so the two must stay equal for the key to belong to this
  // profile.
  void entrar(const ServicoDaConta &s, const QString &chave) {
    ProviderProfile p;
    p.id = QStringLiteral("casa");
    p.name = QStringLiteral("Vexora");
    p.baseUrl = s.baseUrl();
    p.qbSync = true;
    estado->providers = {p};
    esperar(store->writeKey(p.id, chave));
  }
};

QCoro::Task<void> semear(Db &db, int conversas) {
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int i = 0; i < conversas; ++i) {
    Conversation c;
    c.id = QStringLiteral("c%1").arg(i);
    c.title = QStringLiteral("Conversa %1").arg(i);
    // Padded to eight digits exactly as the keys of the account's chats are: i = 42 gives
    // conversa-remota-00000042 on both sides. A different width would leave the merge with no
    // conversations in common.
    c.remoteId = QStringLiteral("conversa-remota-%1").arg(i, 8, 10, QLatin1Char('0'));
    // Every third conversation has no folder. The others use i % 200 while the account uses (i *
    // 7) % 200, so most disagree: conversation 1 is in folder 1 here and in folder 7 there.
    c.projeto = i % 3 == 0 ? QString() : QStringLiteral("Pasta de trabalho do cliente %1").arg(i % 200);
    c.createdAt = c.updatedAt = agora - i * 1000;
    co_await db.upsertConversation(c);
    Message m;
    m.id = c.id + QStringLiteral("-m");
    m.conversationId = c.id;
    m.role = QStringLiteral("user");
    m.parts = {ContentPart::text(QStringLiteral("oi"))};
    m.createdAt = m.updatedAt = c.createdAt;
    co_await db.upsertMessage(m);
  }
}

QCoro::Task<void> burst(AppState &a, int n) {
  std::vector<QCoro::Task<void>> acoes;
  // A QCoro task starts running when it is called, so all the actions are under way before the
  // first one is awaited. Awaiting inside this loop would make them sequential and leave no burst
  // to coalesce.
  for (int i = 0; i < n; ++i) acoes.push_back(a.criarPasta(QStringLiteral("Rajada %1").arg(i)));
  for (auto &t : acoes) co_await t;
  // One last merge is awaited inside the measured time, after the actions themselves have
  // finished.
  co_await a.sincronizarEspaco();
}

QCoro::Task<void> escritas(Store &s, int n) {
  QStringList pastas = s.pastas();
  for (int i = 0; i < n; ++i) {
    // The list grows by one name per turn and is written whole each time, with each write awaited
    // before the next begins.
    pastas << QStringLiteral("Direta %1").arg(i);
    co_await s.setPastas(pastas);
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Declared before the device and so destroyed after it: the service is still there while the
  // device shuts down.
  ServicoDaConta servico;
  servico.ouvir();
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));

  // The account's document: 200 folders, 100 projects, a mark for each
  // conversation, some newer than this device's.
  QJsonObject doc;
  QJsonArray pastas, projetos;
  QJsonObject pastasEm, projetosEm, chats;
  for (int i = 0; i < 200; ++i) {
    pastas.append(QStringLiteral("Pasta de trabalho do cliente %1").arg(i));
    pastasEm[QStringLiteral("Pasta de trabalho do cliente %1").arg(i)] = 1000 + i;
  }
  for (int i = 0; i < 100; ++i) {
    const QString nome = QStringLiteral("projeto-%1").arg(i);
    projetos.append(QJsonObject{{QStringLiteral("nome"), nome},
                                {QStringLiteral("caminho"), QString(QStringLiteral("/home/ana/projetos/") + nome)},
                                {QStringLiteral("onde"), QStringLiteral("local")},
                                {QStringLiteral("dono"), QStringLiteral("outro-pc")}});
    projetosEm[nome] = 2000 + i;
  }
  const qint64 agoraSeg = QDateTime::currentSecsSinceEpoch();
  // Odd conversations carry a mark ten seconds ahead of now, and even ones the very old mark 1000.
  // The merge therefore meets both outcomes: number 3 is newer in the account, number 4 is older.
  for (int i = 0; i < 10000; ++i)
    chats[QStringLiteral("conversa-remota-%1").arg(i, 8, 10, QLatin1Char('0'))] =
        QJsonObject{{QStringLiteral("pasta"), QStringLiteral("Pasta de trabalho do cliente %1").arg((i * 7) % 200)},
                    {QStringLiteral("em"), i % 2 ? agoraSeg + 10 : qint64(1000)}};
  doc[QStringLiteral("pastas")] = pastas;
  doc[QStringLiteral("pastas_em")] = pastasEm;
  doc[QStringLiteral("projetos")] = projetos;
  doc[QStringLiteral("projetos_em")] = projetosEm;
  doc[QStringLiteral("chats")] = chats;
  servico.outroAparelhoSalvaEspaco(chave, doc);
  // Read back from the service before the merge changes it; these are the bytes the floor parses
  // as the downloaded document.
  const QByteArray bytesDaConta = QJsonDocument(servico.espaco(chave)).toJson(QJsonDocument::Compact);
  std::printf("[bench] documento da conta: %.2f MB\n", double(bytesDaConta.size()) / 1e6);

  Aparelho ap;
  ap.entrar(servico, chave);
  esperar(semear(*ap.db, 10000));

  // 1. One merge.
  const double merge = ms([&] { esperar(ap.estado->sincronizarEspaco()); });
  // The document as the merge left it, which the floor sends back as its upload body.
  const QByteArray mesclado = QJsonDocument(servico.espaco(chave)).toJson(QJsonDocument::Compact);
  // The floor also pays for its string conversions, the temporary file and the start of curl. The
  // merged text is parsed first because dump needs a Json value to serialise.
  const double piso = ms([&] {
    const Json lido = Json::parse(bytesDaConta.toStdString());
    const std::string escrito = Json::parse(mesclado.toStdString()).dump();
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("corpo.json")));
    f.open(QIODevice::WriteOnly);
    f.write(escrito.data(), qint64(escrito.size()));
    f.close();
    const QString url = servico.baseUrl() + QStringLiteral("/qb/espaco");
    const QString auth = QStringLiteral("Authorization: Bearer ") + chave;
    QProcess p;
    // One curl process does the GET and then the PUT. Options do not carry over --next, so
    // silence, output and authorisation are given again for the second request.
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("-H"), auth, url, QStringLiteral("--next"), QStringLiteral("-s"),
                                     QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
                                     QStringLiteral("PUT"), QStringLiteral("-H"), auth, QStringLiteral("-H"),
                                     QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
                                     QStringLiteral("@") + f.fileName(), url});
    // The stand-in answers on this thread while curl runs.
    while (p.state() != QProcess::NotRunning) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    (void)lido;
  });
  razao("uma mesclagem do espaço (10.000 conversas, 200 pastas, 100 projetos) contra nlohmann + curl", merge, piso);

  // 2. A burst of folder actions against the same writes.
  const double rajada = ms([&] { esperar(burst(*ap.estado, 100)); });
  // Runs after the burst, so its list starts from the folders the store holds by then.
  const double diretas = ms([&] { esperar(escritas(*ap.store, 100)); });
  razao("100 ações de pasta com as mesclagens agrupadas contra 100 gravações diretas", rajada, diretas);
  std::printf("[bench] leituras do espaço na rajada: %d\n",
              int(servico.pedidosDe(QStringLiteral("GET /v1/qb/espaco")).size()));
  return 0;
}
