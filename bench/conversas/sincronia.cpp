// Conversations in step with the account against the plain way of doing the
// same work, in one run against the account stand-in on this thread:
//   - a full sync of N conversations (20 messages each, 2% with a picture
//     file; N = 2,000 unless given, 10,000 for the full account) into an
//     empty database, against curl fetching the same list pages in order and
//     the same conversations and files with --parallel --parallel-max 6,
//     plus a bare SQLiteCpp transaction inserting the same rows;
//   - the peak resident memory of a program syncing an account of M MB of
//     history (1,000 conversations, the largest 5% of M; M = 100 unless
//     given, 1024 for the full account), against a bare program that parses
//     that largest conversation with nlohmann and writes it in one
//     transaction (each a child process of this one, the stand-in staying
//     here);
//   - the time from another device's rename on the stand-in to the row
//     changing here, against `curl -N` on the event stream seeing the line.
// Prints the three ratios.
//   bench_conversas_sincronia [N] [M]
#include "../status_do_processo.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "tools/servico/servico_da_conta.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

void esperarProcesso(QProcess &p) {
  while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The program's side: its own folders and vault, the account's profile.
struct Aparelho {
  QTemporaryDir pasta;
  std::shared_ptr<CofreEmMemoria> cofre = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Store> store = std::make_unique<Store>(pasta.path(), cofre);
  std::unique_ptr<Db> db = std::make_unique<Db>(pasta.path());
  std::unique_ptr<AppState> estado;
  Aparelho(const QString &baseUrl, const QString &chave) {
    QCoro::waitFor(store->init());
    estado = std::make_unique<AppState>(*store, *db);
    ProviderProfile p;
    p.id = QStringLiteral("conta");
    p.name = QStringLiteral("Vexora");
    p.baseUrl = baseUrl;
    p.model = QStringLiteral("vexora-zade");
    p.qbSync = true;
    estado->providers = {p};
    QCoro::waitFor(store->writeKey(p.id, chave));
  }
  ~Aparelho() {
    QCoro::waitFor(estado->encerrar());
    estado.reset();
  }
};

// ---- the rows of a database, and inserting them again -------------------

struct Valor {
  int tipo = SQLite::Null;
  long long inteiro = 0;
  double real = 0;
  std::string texto;
};

struct Linhas {
  std::vector<std::string> esquema;  // tables first, then indexes
  std::vector<std::pair<std::string, std::vector<std::vector<Valor>>>> tabelas;
  size_t total = 0;
};

Linhas lerLinhas(const std::string &arquivo) {
  Linhas r;
  SQLite::Database db(arquivo, SQLite::OPEN_READONLY);
  std::vector<std::string> nomes;
  SQLite::Statement q(db, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY type = 'index', rowid");
  while (q.executeStep()) {
    r.esquema.push_back(q.getColumn(2).getString());
    if (q.getColumn(0).getString() == "table") nomes.push_back(q.getColumn(1).getString());
  }
  for (const std::string &nome : nomes) {
    std::vector<std::vector<Valor>> linhas;
    SQLite::Statement s(db, "SELECT * FROM \"" + nome + "\"");
    while (s.executeStep()) {
      std::vector<Valor> linha(size_t(s.getColumnCount()));
      for (int i = 0; i < s.getColumnCount(); ++i) {
        const SQLite::Column c = s.getColumn(i);
        Valor &v = linha[size_t(i)];
        v.tipo = c.getType();
        if (v.tipo == SQLite::INTEGER) v.inteiro = c.getInt64();
        else if (v.tipo == SQLite::FLOAT) v.real = c.getDouble();
        else if (v.tipo != SQLite::Null) v.texto = std::string(static_cast<const char *>(c.getBlob()), size_t(c.getBytes()));
      }
      linhas.push_back(std::move(linha));
    }
    r.total += linhas.size();
    if (!linhas.empty()) r.tabelas.emplace_back(nome, std::move(linhas));
  }
  return r;
}

// The floor's write: the same schema, then every row in one transaction.
double inserirNumaTransacao(const Linhas &l, const std::string &arquivo) {
  SQLite::Database db(arquivo, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("PRAGMA journal_mode = WAL");
  for (const std::string &sql : l.esquema) db.exec(sql);
  return ms([&] {
    SQLite::Transaction t(db);
    for (const auto &[nome, linhas] : l.tabelas) {
      std::string sql = "INSERT INTO \"" + nome + "\" VALUES (";
      for (size_t i = 0; i < linhas.front().size(); ++i) sql += i ? ",?" : "?";
      SQLite::Statement ins(db, sql + ")");
      for (const std::vector<Valor> &linha : linhas) {
        for (size_t i = 0; i < linha.size(); ++i) {
          const Valor &v = linha[i];
          const int n = int(i) + 1;
          if (v.tipo == SQLite::INTEGER) ins.bind(n, static_cast<int64_t>(v.inteiro));
          else if (v.tipo == SQLite::FLOAT) ins.bind(n, v.real);
          else if (v.tipo == SQLite::TEXT) ins.bindNoCopy(n, v.texto);
          else if (v.tipo == SQLite::BLOB) ins.bindNoCopy(n, v.texto.data(), int(v.texto.size()));
          else ins.bind(n);
        }
        ins.exec();
        ins.reset();
      }
    }
    t.commit();
  });
}

// ---- seeding the stand-in ------------------------------------------------

QJsonArray mensagens(int conversa, int quantas, qsizetype tamanho) {
  QJsonArray msgs;
  const QString base = QStringLiteral("mensagem %1 da conversa %2, com algum texto para pesar como uma de verdade. ");
  for (int j = 0; j < quantas; ++j) {
    QString texto = base.arg(j).arg(conversa);
    if (tamanho > texto.size()) texto = texto.repeated(tamanho / texto.size() + 1).left(tamanho);
    msgs.append(QJsonObject{{QStringLiteral("role"), j % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                            {QStringLiteral("content"), texto}});
  }
  return msgs;
}

// A photo-like picture as a data URL (noise does not compress away).
QString fotoComoDados(int semente) {
  QImage img(160, 120, QImage::Format_RGB32);
  quint32 x = 2463534242u + quint32(semente);
  for (int y = 0; y < img.height(); ++y)
    for (int i = 0; i < img.width(); ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      img.setPixel(i, y, 0xff000000u | (x & 0xffffffu));
    }
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPEG", 85);
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The picture filed on the conversation's answer, as the first device's
// mirror does.
bool anexarFoto(QNetworkAccessManager &rede, const ServicoDaConta &s, const QString &chave, const QString &id, int semente) {
  QNetworkRequest req(QUrl(s.baseUrl() + QStringLiteral("/qb/conversations/") + id + QStringLiteral("/media")));
  req.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  const QJsonObject corpo{{QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("data"), fotoComoDados(semente)}}}}};
  QNetworkReply *r = rede.put(req, QJsonDocument(corpo).toJson(QJsonDocument::Compact));
  while (!r->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const bool ok = r->error() == QNetworkReply::NoError;
  r->deleteLater();
  return ok;
}

// ---- the children of the memory comparison ------------------------------

void imprimirPico(long extra) {
  std::printf("pico %.1f %ld\n", statusMb("VmHWM:"), extra);
  std::fflush(stdout);
}

// The program: a sync of the whole account into an empty database.
int filhoSincroniza(const QString &baseUrl, const QString &chave, int paginas) {
  Aparelho a(baseUrl, chave);
  const int aplicadas = QCoro::waitFor(a.estado->sincronizar(paginas));
  imprimirPico(aplicadas);
  return 0;
}

// The bare program: the largest conversation parsed by nlohmann and written
// in one transaction.
int filhoCru(const char *json, const char *banco) {
  std::ifstream f(json, std::ios::binary);
  std::stringstream corpo;
  corpo << f.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(corpo.str());
  corpo.str({});
  SQLite::Database db(banco, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("CREATE TABLE conversations (id TEXT PRIMARY KEY, title TEXT, revision INTEGER)");
  db.exec("CREATE TABLE messages (id TEXT PRIMARY KEY, conversation_id TEXT, role TEXT, content TEXT)");
  SQLite::Transaction t(db);
  const std::string id = doc.value("id", std::string());
  SQLite::Statement c(db, "INSERT INTO conversations VALUES (?, ?, ?)");
  c.bind(1, id);
  c.bind(2, doc.value("title", std::string()));
  c.bind(3, static_cast<int64_t>(doc.value("revision", 0)));
  c.exec();
  SQLite::Statement m(db, "INSERT INTO messages VALUES (?, ?, ?, ?)");
  long n = 0;
  for (const nlohmann::json &msg : doc.value("messages", nlohmann::json::array())) {
    m.bind(1, id + ":" + std::to_string(n++));
    m.bind(2, id);
    m.bind(3, msg.value("role", std::string()));
    m.bind(4, msg.value("content", std::string()));
    m.exec();
    m.reset();
  }
  t.commit();
  imprimirPico(n);
  return 0;
}

// A child's peak resident memory in MB and the number it printed after it.
std::pair<double, long> rodarFilho(const QStringList &args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), args);
  esperarProcesso(p);
  const QList<QByteArray> partes = p.readAllStandardOutput().split('\n');
  for (const QByteArray &l : partes)
    if (l.startsWith("pico ")) {
      const QList<QByteArray> c = l.split(' ');
      return {c.value(1).toDouble(), c.value(2).toLong()};
    }
  return {0, -1};
}

// ---- the three measures ------------------------------------------------------

void sincroniaCompleta(ServicoDaConta &servico, int n) {
  QStringList remotas;
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  QNetworkAccessManager rede;
  int fotos = 0;
  for (int i = 0; i < n; ++i) {
    const QString id = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Conversa %1").arg(i), mensagens(i, 20, 0));
    remotas << id;
    if (i % 50 == 0 && anexarFoto(rede, servico, chave, id, i)) ++fotos;
  }
  auto a = std::make_unique<Aparelho>(servico.baseUrl(), chave);
  servico.limparPedidos();
  const int paginas = std::min(200, (n + 49) / 50);
  int aplicadas = 0;
  const double projeto = ms([&] { aplicadas = QCoro::waitFor(a->estado->sincronizar(paginas)); });

  // The floor: the same pages (in order, each names the next), the same
  // conversations and files, six at a time; then the same rows written.
  QTemporaryFile lista;
  lista.open();
  int arquivos = 0;
  for (const ServicoDaConta::Pedido &pedido : servico.pedidos()) {
    if (pedido.metodo != "GET") continue;
    const bool arquivo = pedido.caminho.startsWith("/v1/qb/library/files/");
    if (!arquivo && !pedido.caminho.startsWith("/v1/qb/conversations")) continue;
    arquivos += arquivo;
    lista.write("url = \"" + servico.raiz().toUtf8() + pedido.alvo + "\"\noutput = \"/dev/null\"\n");
  }
  lista.flush();
  const double curl = ms([&] {
    QProcess c;
    c.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                                     QStringLiteral("6"), QStringLiteral("-H"),
                                     QStringLiteral("Authorization: Bearer ") + chave, QStringLiteral("-K"), lista.fileName()});
    esperarProcesso(c);
  });
  const Linhas linhas = lerLinhas(a->db->caminho().toStdString());
  QTemporaryDir chao;
  const double sqlite = inserirNumaTransacao(linhas, chao.filePath(QStringLiteral("chao.db")).toStdString());
  std::printf("[bench] sincronizar %d conversas (%d aplicadas, %d páginas, %d fotos, %d arquivos baixados, %zu linhas) "
              "contra curl e uma transação: projeto %.1f ms, limite %.1f ms (curl %.1f + SQLite %.1f), razão %.2fx\n",
              n, aplicadas, paginas, fotos, arquivos, linhas.total, projeto, curl + sqlite, curl, sqlite,
              projeto / (curl + sqlite));
  std::fflush(stdout);

  // Live: the program's row against curl's event line, each after a rename
  // on the stand-in; twenty of each, the median.
  const QStringList alvos = remotas.mid(0, std::min<qsizetype>(20, remotas.size()));
  QCoro::waitFor(a->estado->ligarEventos());
  while (!a->estado->tempoRealConectado) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::vector<double> aqui, doCurl;
  for (int i = 0; i < int(alvos.size()); ++i) {
    const QString titulo = QStringLiteral("Renomeada %1").arg(i);
    QElapsedTimer t;
    t.start();
    servico.outroAparelhoRenomeia(chave, alvos[i], titulo);
    for (;;) {
      const std::optional<Conversation> c = QCoro::waitFor(a->db->byRemoteId(alvos[i]));
      if (c && c->title == titulo) break;
      if (t.elapsed() > 30000) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    aqui.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  a->estado->desligarEventos();
  QProcess fluxo;
  QByteArray visto;
  QObject::connect(&fluxo, &QProcess::readyReadStandardOutput, [&] { visto += fluxo.readAllStandardOutput(); });
  fluxo.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-N"), QStringLiteral("-H"),
                                       QStringLiteral("Authorization: Bearer ") + chave,
                                       servico.baseUrl() + QStringLiteral("/qb/conversations/events?cursor=") +
                                           QString::number(servico.cursor(chave))});
  while (!visto.contains("event: ready") && fluxo.state() != QProcess::NotRunning)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (int i = 0; i < int(alvos.size()); ++i) {
    QElapsedTimer t;
    t.start();
    servico.outroAparelhoRenomeia(chave, alvos[i], QStringLiteral("Outra vez %1").arg(i));
    // The event's id is the change's revision.
    const QByteArray linha = "id: " + QByteArray::number(servico.cursor(chave)) + '\n';
    const auto chegou = [&] {
      const qsizetype em = visto.indexOf(linha);
      return em >= 0 && visto.indexOf("\n\n", em) >= 0;
    };
    while (!chegou() && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    doCurl.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  fluxo.kill();
  fluxo.waitForFinished(3000);
  const double p = mediana(aqui), l = mediana(doCurl);
  std::printf("[bench] renomeada noutro aparelho até a linha mudar aqui (mediana de %zu) contra curl -N vendo o evento: "
              "projeto %.2f ms, limite %.2f ms, razão %.2fx\n",
              aqui.size(), p, l, p / l);
  std::fflush(stdout);
}

void memoriaDoHistorico(ServicoDaConta &servico, int mb) {
  const QString chave = servico.criarConta(QStringLiteral("bia@exemplo.test"), QStringLiteral("senha-boa-1"));
  const qsizetype total = qsizetype(mb) << 20, maior = total / 20;
  // The largest in messages of 100 kB; the others share the rest, 20 each.
  const int conversas = 1000;
  const qsizetype porMensagem = std::max<qsizetype>(64, (total - maior) / (conversas - 1) / 20);
  QString grande;
  for (int i = 0; i < conversas; ++i) {
    const bool eAMaior = i == conversas / 2;
    const int n = eAMaior ? int(std::max<qsizetype>(2, maior / 100000)) : 20;
    const QString id = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Histórico %1").arg(i),
                                                         mensagens(i, n, eAMaior ? 100000 : porMensagem));
    if (eAMaior) grande = id;
  }
  QTemporaryDir pasta;
  const QString json = pasta.filePath(QStringLiteral("maior.json"));
  QProcess c;
  c.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), json, QStringLiteral("-H"),
                                   QStringLiteral("Authorization: Bearer ") + chave,
                                   servico.baseUrl() + QStringLiteral("/qb/conversations/") + grande});
  esperarProcesso(c);
  const double tamanho = double(QFileInfo(json).size()) / (1 << 20);
  const auto [programa, aplicadas] =
      rodarFilho({QStringLiteral("--filho-sincroniza"), servico.baseUrl(), chave, QString::number((conversas + 49) / 50)});
  const auto [cru, escritas] =
      rodarFilho({QStringLiteral("--filho-cru"), json, pasta.filePath(QStringLiteral("cru.db"))});
  std::printf("[bench] pico de memória sincronizando %d MB de histórico (%d conversas, %ld aplicadas, a maior %.1f MB) "
              "contra nlohmann e uma transação só da maior (%ld mensagens): projeto %.1f MB, limite %.1f MB, razão %.2fx\n",
              mb, conversas, aplicadas, tamanho, escritas, programa, cru, cru > 0 ? programa / cru : 0.0);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && qstrcmp(argv[1], "--filho-cru") == 0) return filhoCru(argv[2], argv[3]);
  QCoreApplication app(argc, argv);
  if (argc == 5 && qstrcmp(argv[1], "--filho-sincroniza") == 0)
    return filhoSincroniza(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]).toInt());
  const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
  const int mb = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100;
  {
    ServicoDaConta servico;
    servico.ouvir();
    sincroniaCompleta(servico, n);
  }
  {
    // A stand-in of its own, its requests not kept: the history is large.
    ServicoDaConta servico;
    servico.guardarPedidos = false;
    servico.ouvir();
    memoriaDoHistorico(servico, mb);
  }
  return 0;
}
