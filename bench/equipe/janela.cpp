// The team space across the window: the chat list's merge of 500 shared
// rooms among 10,000 chats (mesclarCompartilhadas) beside a bare
// std::stable_sort of the same pairs; 1,000 arrivals routed to the top
// banners beside pushing the same records into a bare list model; the
// list's team section from an inbox answer of 2,000 rooms to the redrawn
// section beside a bare ListView of the same rows; and sharing a chat of
// 50,000 messages, from the picker's choice to the request the account
// stand-in receives, beside reading the same rows with SQLite alone.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/caixa_da_equipe.h"
#include "conta_da_bancada.h"
#include "equipe/compartilhar_conversa.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/registros_da_equipe.h"
#include "medidas_de_tela.h"
#include "razoes.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/comum/faixas_do_topo.h"
#include "ui/equipe/avisos_da_equipe.h"
#include "ui/equipe/secao_na_tela.h"
#include "ui/lista/regras_da_lista.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Times the team window's work in two ways. The Google Benchmark functions read these three lists,
// which main fills once through montar before any of them runs, and main then pairs their results
// by name into ratio lines. secaoEPartilha does not use that library: it builds a whole signed-in
// client against a local service, draws real QML offscreen and reads a QElapsedTimer when the
// awaited frame or request turns up. Its measurements share one inbox, one database and one
// service, so their setup and teardown order matters.
QList<lista::Entrada> linhas;
QList<lista::SalaCompartilhada> salas;
QList<ChegadaNaCaixa> chegadas;

// Appends to the shared lists, so it must run exactly once; a second call would double the sizes
// that the labels in main state.
void montar() {
  for (int i = 0; i < 10'000; ++i) {
    lista::Entrada e;
    e.conversa.id = QString::number(i);
    e.conversa.title = QStringLiteral("Conversa %1").arg(i);
    // 7919 shares no factor with 10,000, so the remainders visit every second of the range once,
    // in scattered order: chat 1 lands at 7919 s, chat 2 at 5838 s. The sort therefore gets
    // unsorted input without equal chat times. This field is in milliseconds.
    e.conversa.updatedAt = qint64(1'700'000'000'000) + (i * 7919 % 10'000) * 1000;
    linhas << e;
  }
  // Room activity is in seconds, unlike the chats' milliseconds, but spans the same 10,000
  // seconds, so rooms fall among the chats instead of at one end. Room 1 gets 104729 % 10,000 =
  // 4729 s, a second that one chat also holds, so every room ties with exactly one chat.
  for (int i = 0; i < 500; ++i)
    salas << lista::SalaCompartilhada{QStringLiteral("s%1").arg(i), QStringLiteral("Sala %1").arg(i),
                                      1'700'000'000 + (i * 104729 % 10'000), QStringLiteral("t")};
  // The 1,000 arrivals cycle through 40 rooms, 25 for each. The kind follows the arrival and not
  // the room: sala0 is "direta" at i = 0 and "canal" at i = 40.
  for (int i = 0; i < 1000; ++i) {
    Json c = Json::object();
    c["id"] = json::u8(QStringLiteral("sala%1").arg(i % 40));
    c["tipo"] = i % 3 == 0 ? "direta" : "canal";
    c["nome"] = json::u8(QStringLiteral("canal %1").arg(i % 40));
    c["equipe_nome"] = "Casa";
    chegadas << ChegadaNaCaixa{ConversaDaCaixa(c), QStringLiteral("Ana Souza"), QString(), QStringLiteral("a1"),
                               QStringLiteral("Mensagem %1").arg(i), 1'700'000'000 + i};
  }
}

void mesclar(benchmark::State &s) {
  const auto atividade = [](const Conversation &c) { return c.updatedAt; };
  const auto ancora = [](const lista::Entrada &e) { return e.tipo == lista::TipoDeEntrada::inicioDosChats; };
  for (auto _ : s) {
    // The list hands over rows it owns (linhasParaMostrar moves them in).
    s.PauseTiming();
    QList<lista::Entrada> proprias = linhas;
    // QList shares its data on copy, so without this detach the deep copy of 10,000 rows would
    // happen at the first write inside the merge and be counted in its time.
    proprias.detach();
    s.ResumeTiming();
    const QList<lista::Entrada> r = lista::mesclarCompartilhadas(std::move(proprias), salas, atividade, ancora);
    benchmark::DoNotOptimize(r.size());
  }
}

void ordenacaoCrua(benchmark::State &s) {
  for (auto _ : s) {
    // The vector is built inside the timed loop, so its allocation and filling count as part of
    // the bare side's cost.
    std::vector<std::pair<qint64, int>> pares;
    pares.reserve(size_t(linhas.size() + salas.size()));
    for (int i = 0; i < linhas.size(); ++i) pares.emplace_back(linhas[i].conversa.updatedAt, i);
    // Seconds become milliseconds here to compare with the chats. Rooms carry negative indexes,
    // room 0 as -1 and room 3 as -4, so the sign alone tells a room from a chat.
    for (int i = 0; i < salas.size(); ++i) pares.emplace_back(salas[i].atividade * 1000, -1 - i);
    // Newest first, comparing only the time. Since the sort is stable and chats were added first,
    // a chat stays ahead of the room that shares its second.
    std::stable_sort(pares.begin(), pares.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    benchmark::DoNotOptimize(pares.data());
  }
}

void chegadasNasFaixas(benchmark::State &s) {
  // The factory returns an empty pointer, so no timer object is created while the arrivals are
  // being timed.
  FaixasDoTopo faixas([](std::chrono::milliseconds, std::function<void()>) { return std::unique_ptr<TemporizadorDaFaixa>(); });
  for (auto _ : s) {
    for (const ChegadaNaCaixa &c : chegadas) faixas.mostrar(faixaDaChegada(c, nullptr), true);
    benchmark::DoNotOptimize(faixas.quantidade());
    // Clearing is part of the timed round, as m.clear() is on the bare side, and keeps one
    // iteration's banners out of the next.
    faixas.limpar();
  }
}

void modeloCru(benchmark::State &s) {
  QStandardItemModel m;
  for (auto _ : s) {
    for (const ChegadaNaCaixa &c : chegadas) {
      auto *i = new QStandardItem(c.conversa.nome());
      i->setData(QString(c.autor + QStringLiteral(": ") + c.texto), Qt::UserRole + 1);
      // The model takes ownership of the item, so removeRow and clear free what was allocated
      // above. Inserting at row 0 leaves the oldest at the end, which is the row trimmed once the
      // count passes kMaximo.
      m.insertRow(0, i);
      if (m.rowCount() > FaixasDoTopo::kMaximo) m.removeRow(m.rowCount() - 1);
    }
    benchmark::DoNotOptimize(m.rowCount());
    m.clear();
  }
}

// A fixed iteration count becomes part of the reported name, as in "mesclar/iterations:20". main
// looks results up by that full name, so a count changed here must change there too.
BENCHMARK(mesclar)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ordenacaoCrua)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(chegadasNasFaixas)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(modeloCru)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

namespace {

// Runs a nested event loop until the task ends, so sockets and signals on this thread keep being
// served while the caller waits.
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

// An inbox answer of `n` rooms (channels, groups and direct rooms, each with
// its last message), named with `marca` so that each answer redraws them all.
QByteArray respostaDaCaixa(int n, const QString &equipe, const QString &marca) {
  Json conversas = Json::array();
  for (int i = 0; i < n; ++i) {
    Json c = Json::object();
    c["id"] = json::u8(QStringLiteral("sala%1").arg(i));
    c["tipo"] = i % 3 == 0 ? "canal" : i % 3 == 1 ? "grupo" : "direta";
    c["nome"] = json::u8(QStringLiteral("%1 %2").arg(marca).arg(i));
    c["equipe_id"] = json::u8(equipe);
    // Unread counts run from 0 to 6, so one room in seven has nothing unread: room 8 has 1, room
    // 14 has 0.
    c["nao_lidas"] = i % 7;
    c["ultima"] = Json{{"id", json::u8(QStringLiteral("m%1").arg(i))},
                       {"texto", json::u8(QStringLiteral("Mensagem **%1** do dia").arg(i))},
                       {"autor", "Ana Souza"},
                       {"quando", 1'700'000'000 + i}};
    conversas.push_back(std::move(c));
  }
  return QByteArray::fromStdString(Json{{"conversas", conversas}, {"seq", 1}}.dump());
}

QByteArray janelaDaSecao() {
  return "import QtQuick\nimport Vexora.Comum\nimport Vexora.Equipe\n"
         "Window { width: 300; height: 800; visible: true\n SecaoEquipe { width: parent.width } }\n";
}

// Milliseconds from reading an inbox answer to the first frame in which the
// section shows its first row under the answer's name.
double secaoAte(QQuickWindow &w, CaixaDaEquipe &caixa, const QByteArray &resposta, const QString &nome) {
  // The clock starts before the JSON is parsed, so parsing, applying and drawing are all included.
  QElapsedTimer relogio;
  relogio.start();
  double ms = 0;
  // The row for sala0 already exists from the previous round, so finding it proves nothing; only
  // the new name shows that this answer reached the screen.
  const auto pronto = [&] {
    QQuickItem *l = bancada::achar(w.contentItem(), QStringLiteral("equipe-linha-sala0"));
    return l && l->property("sala").toMap().value(QStringLiteral("nome")).toString() == nome;
  };
  // The handler captures locals by reference, so it has to be disconnected before this function
  // returns. The ms == 0 test keeps the first matching frame and ignores later ones.
  const QMetaObject::Connection c = QObject::connect(&w, &QQuickWindow::frameSwapped, &w, [&] {
    if (ms == 0 && pronto()) ms = relogio.nsecsElapsed() / 1e6;
  });
  const std::optional<Json> j = json::ler(resposta.toStdString());
  // An answer that fails to parse is not applied; the wait below then lasts its full 60 seconds
  // and the result is 0, with a line on stderr.
  if (j) caixa.aplicar(*j);
  w.requestUpdate();
  while (ms == 0 && relogio.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(c);
  if (ms == 0) std::fprintf(stderr, "a seção não mostrou %s\n", qPrintable(nome));
  return ms;
}

// Builds service, store, database, state, access and inbox in that order, because each later
// object leans on earlier ones, and takes them down in reverse. If the service cannot listen, it
// returns with nothing measured.
void secaoEPartilha() {
  QTemporaryDir pasta;
  ServicoDaConta s;
  if (!s.ouvir()) return;
  const QString chave = s.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana"));
  const QString ana = s.idDe(chave);
  const QString casa = s.equipe().criarEquipe(ana, QStringLiteral("Casa"));
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  esperar(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  const QString base = s.baseUrl();
  entrarNaBancada(estado, base, chave, ana);
  EquipeEstado acesso(estado);
  EquipeEstado::instalar(&acesso);
  {
    CaixaDaEquipe caixa(estado);
    CaixaDaEquipe::instalar(&caixa);
    // This static points at a local store, so it is cleared again once the section has been
    // measured.
    SecaoEquipeNaTela::storeDeTeste() = &store;

    // The section of 2,000 rooms, each round a new answer naming them anew.
    QQmlEngine motor;
    prepararMotorQml(motor);
    QQmlComponent c(&motor);
    c.setData(janelaDaSecao(), QUrl(QStringLiteral("qrc:/bancada/Secao.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    if (!w) {
      std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    } else {
      int rodada = 0;
      const auto umaRodada = [&] {
        // The counter makes every name new: round 3 sends "canal3" and waits for the first row to
        // read "canal3 0". A repeated name would match the old row and stop the clock too early.
        const QString marca = QStringLiteral("canal%1").arg(rodada++);
        return secaoAte(*w, caixa, respostaDaCaixa(2000, casa, marca), marca + QStringLiteral(" 0"));
      };
      umaRodada();  // the engine's first use of these types
      const double secao = bancada::vezes(5, umaRodada);
      // At 304 px high with rows of 38 px, the bare list has 8 rows in view out of its 2,000.
      const QByteArray linhas = "import QtQuick\nWindow { width: 300; height: 800; visible: true\n"
                                "ListView { width: parent.width; height: 304; model: 2000\n delegate: Text { "
                                "objectName: \"linha-crua\"; width: ListView.view.width; height: 38; "
                                "text: \"canal \" + index } } }\n";
      bancada::primeiroQuadro(motor, linhas, QStringLiteral("linha-crua"));
      const double cru = bancada::vezes(5, [&] { return bancada::primeiroQuadro(motor, linhas, QStringLiteral("linha-crua")); });
      bancada::razao("seção Equipe de 2.000 salas, da resposta da caixa à seção redesenhada", secao, cru);
      // The window goes now, while the static store is still set, and does not stay open to redraw
      // during the share measurements.
      w.reset();
    }
    SecaoEquipeNaTela::storeDeTeste() = nullptr;

    // A chat of 50,000 messages shared with the whole team.
    constexpr int kMensagens = 50'000;
    Conversation conversa;
    conversa.id = QStringLiteral("chat-grande");
    conversa.title = QStringLiteral("Histórico longo");
    esperar(db.upsertConversation(conversa));
    QList<Message> mensagens;
    mensagens.reserve(kMensagens);
    for (int i = 0; i < kMensagens; ++i) {
      Message m;
      m.id = QStringLiteral("m%1").arg(i);
      m.conversationId = conversa.id;
      m.role = i % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant");
      ContentPart t;
      t.texto = QStringLiteral("Mensagem número %1 de uma conversa bem comprida, com texto de uma linha.").arg(i);
      m.parts = {t};
      // Times rise by one millisecond per message, so ordering by created_at gives one definite
      // order.
      m.createdAt = 1'700'000'000'000 + i;
      m.updatedAt = m.createdAt;
      mensagens << m;
    }
    esperar(db.replaceMessages(conversa.id, mensagens));
    const QString rota = QStringLiteral("POST /v1/qb/equipe/") + casa + QStringLiteral("/salas");
    const auto compartilhar = [&] {
      caixa.feitasNestaExecucao.clear();
      // A request left from the previous round would satisfy the check below as soon as any
      // request arrived, and the clock would stop too early.
      s.limparPedidos();
      compartilhar::Telas telas;
      // The picker answers at once without a screen. The coroutine reads casa from the closure, so
      // telas must outlive the wait, which it does because esperar returns first.
      telas.escolher = [casa](bool) -> QCoro::Task<std::optional<acoes_equipe::DestinoDoCompartilhar>> {
        acoes_equipe::DestinoDoCompartilhar d;
        d.equipeId = casa;
        d.equipeNome = QStringLiteral("Casa");
        co_return d;
      };
      telas.avisar = [](QString) {};
      telas.abrirSala = [](QString, QString) -> QCoro::Task<void> { co_return; };
      telas.abrirPessoas = [](Json) -> QCoro::Task<void> { co_return; };
      QElapsedTimer relogio;
      double ms = 0;
      // Stops at the arrival of the room request, so the reply and whatever the share does
      // afterwards are not counted, though esperar still waits for them.
      const QMetaObject::Connection c = QObject::connect(&s, &ServicoDaConta::pedidoRecebido, &s, [&] {
        if (ms == 0 && !s.pedidosDe(rota).isEmpty()) ms = relogio.nsecsElapsed() / 1e6;
      });
      relogio.start();
      esperar(compartilhar::compartilharConversa(conversa, telas, db, estado, caixa));
      QObject::disconnect(c);
      if (ms == 0) std::fprintf(stderr, "o pedido da sala não chegou\n");
      return ms;
    };
    compartilhar();  // the key in the cache and the service's first room
    const double partilha = bancada::vezes(3, compartilhar);
    const double sqlite = bancada::vezes(3, [&] {
      QElapsedTimer relogio;
      relogio.start();
      // Opening the file and preparing the query are inside the timed part, on a read-only
      // connection separate from db's.
      SQLite::Database crua(db.caminho().toStdString(), SQLite::OPEN_READONLY);
      SQLite::Statement q(crua, "SELECT role, content_json FROM messages WHERE conversation_id = ? ORDER BY created_at");
      q.bind(1, conversa.id.toStdString());
      qint64 n = 0;
      while (q.executeStep()) n += q.getColumn(1).getString().size();
      benchmark::DoNotOptimize(n);
      return relogio.nsecsElapsed() / 1e6;
    });
    bancada::razao("compartilhar um chat de 50.000 mensagens, da escolha ao pedido recebido, contra ler as linhas no SQLite",
                   partilha, sqlite);
    // The inbox is disposed of while the state and access objects still live, then its global
    // pointer is cleared before the scope destroys it.
    caixa.dispose();
    CaixaDaEquipe::instalar(nullptr);
  }
  // Global pointers to locals are cleared first, and the state finishes shutting down before db
  // and store are destroyed.
  EquipeEstado::instalar(nullptr);
  EquipeApi::esquecer();
  EquipeApi::estado() = nullptr;
  esperar(estado.encerrar());
}

} // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin when the application object is built, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  montar();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("mesclarCompartilhadas de 10.000 chats e 500 salas", "mesclar/iterations:20",
                "ordenacaoCrua/iterations:20", 0);
  // One iteration handles 1,000 arrivals, hence the last argument for a figure per arrival.
  coletor.linha("1.000 chegadas nas faixas do topo, por chegada", "chegadasNasFaixas/iterations:20",
                "modeloCru/iterations:20", 0, 1000);
  secaoEPartilha();
  return 0;
}
