// 10,000 sealed events in 100 queue answers applied by `processarLote`
// (open, apply, store, confirm to the stand-in on the loopback), beside
// opening the same envelopes alone (the floor), and python3-cryptography
// opening them (its own time, printed beside).
#include "core/conversa/sinal.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/texto.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "mensagens/cripto_mensagens.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "razoes.h"
#include "tools/servico/mensageiro_falso.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include "../esperar_ate.h"

namespace {

// 100 batches of 100 make the 10,000 events that each iteration of both benchmarks goes through.
constexpr int kLotes = 100, kPorLote = 100;
const QString kAparelho = QStringLiteral("ap-bench");

MensagensEstado *estado = nullptr;
QList<Json> lotes;
QByteArray privada;
// Raised before each timed run, so those use 1, 2, 3 and so on. Run 0 belongs to the batches main
// builds for soAbrir.
int rodada = 0;

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
void esperar(QCoro::Task<void> &&t) { QCoro::waitFor(std::move(t)); }
// Wraps a value that is already known as a task, for hooks that must return one. The string is
// taken by value so that the coroutine owns it.
QCoro::Task<QString> devolver(QString s) { co_return s; }

// Each run stores new messages: the ids carry the run.
QList<Json> montar(ServicoDaConta &s, const QString &pessoa, int r) {
  const QByteArray publica = s.mensageiro().chaveDe(pessoa, kAparelho);
  QList<Json> r_;
  // Doesn't restart with each batch: batch 0 holds ids 1 to 100, batch 1 holds 101 to 200, up to
  // 10,000.
  qint64 id = 1;
  for (int l = 0; l < kLotes; ++l) {
    Json eventos = Json::array();
    for (int i = 0; i < kPorLote; ++i, ++id) {
      // i % 50 spreads a batch over 50 conversations, two messages each. The first event of run 1
      // has the id "r1-m1" and the time 1,700,000,001.
      const QJsonObject ev{{QStringLiteral("t"), QStringLiteral("msg")},
                           {QStringLiteral("conta"), QStringLiteral("whatsapp:1")},
                           {QStringLiteral("conversa"), QStringLiteral("55119%1").arg(i % 50, 7, 10, QLatin1Char('0'))},
                           {QStringLiteral("id"), QStringLiteral("r%1-m%2").arg(r).arg(id)},
                           {QStringLiteral("ts"), 1'700'000'000 + id},
                           {QStringLiteral("origem"), QStringLiteral("webhook")},
                           {QStringLiteral("texto"), QStringLiteral("Mensagem de teste número %1 com algum texto").arg(id)},
                           {QStringLiteral("nome"), QStringLiteral("Cliente %1").arg(i % 50)}};
      const QString env = MensageiroFalso::selar(kAparelho, publica, QJsonDocument(ev).toJson(QJsonDocument::Compact));
      // The queue's id travels outside the envelope, in the clear; the message's own id is sealed
      // inside.
      eventos.push_back(Json{{"id", id}, {"envelope", json::u8(env)}});
    }
    r_ << Json{{"versao", l}, {"presenca", Json::object()}, {"eventos", eventos}};
  }
  return r_;
}

ServicoDaConta *servico = nullptr;
QString pessoa;

void lotePeloEstado(benchmark::State &st) {
  for (auto _ : st) {
    // Building and sealing 10,000 new events is kept off the clock. They must be new on each pass,
    // or the store would meet ids it already holds.
    st.PauseTiming();
    const QList<Json> meus = montar(*servico, pessoa, ++rodada);
    st.ResumeTiming();
    // Each batch is awaited before the next is handed over, so the time is that of batches in
    // sequence, with no overlap.
    for (const Json &l : meus) esperar(estado->processarLote(l));
  }
}

void soAbrir(benchmark::State &st) {
  // Reads the same run 0 envelopes on each pass. That works here because opening stores nothing.
  for (auto _ : st)
    for (const Json &l : lotes)
      for (const Json &e : l["eventos"])
        benchmark::DoNotOptimize(CriptoMensagens::_abrirEnvelope(kAparelho, json::qs(e["envelope"]), privada));
}

// An envelope is read as 32 bytes of public key, 12 of nonce, then the ciphertext, with the device
// id as associated data. b() restores the base64 padding: 43 characters give -43 % 4 = 1, so one
// "=" is added. The clock starts after the input is loaded, which leaves interpreter start and
// file reading out of the time.
const char *kPython = R"(
import base64, json, sys, time
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
d = json.load(open(sys.argv[1]))
def b(t): return base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))
k = X25519PrivateKey.from_private_bytes(b(d["privada"]))
a = d["aparelho"].encode()
t0 = time.perf_counter()
for e in d["envelopes"]:
    x = b(e)
    c = k.exchange(X25519PublicKey.from_public_bytes(x[:32]))
    ch = HKDF(algorithm=hashes.SHA256(), length=32, salt=b"dezira-boletins/w42", info=b"fila|" + a).derive(c)
    json.loads(AESGCM(ch).decrypt(x[32:44], x[44:], a))
print(time.perf_counter() - t0)
)";

std::optional<double> segundosDoPython() {
  // Holds the script and its input, which includes the bench device's private key; the folder is
  // removed when the function returns.
  QTemporaryDir pasta;
  // The same envelopes as soAbrir, in the same order, so the two times cover equal work.
  Json envelopes = Json::array();
  for (const Json &l : lotes)
    for (const Json &e : l["eventos"]) envelopes.push_back(e["envelope"]);
  QFile f(pasta.filePath(QStringLiteral("d.json")));
  if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
  // The three field names are the ones the script reads, so they have to change together.
  f.write(QByteArray::fromStdString(json::texto(
      Json{{"privada", json::u8(CanalExecutorCrypto::_b64(privada))}, {"aparelho", json::u8(kAparelho)}, {"envelopes", envelopes}})));
  // Closing flushes the buffer. The child process opens the file by path and would otherwise find
  // it cut short.
  f.close();
  QFile s(pasta.filePath(QStringLiteral("abrir.py")));
  if (!s.open(QIODevice::WriteOnly)) return std::nullopt;
  s.write(kPython);
  s.close();
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {s.fileName(), f.fileName()});
  // Ten minutes at most. A Python that can't start, lacks the library or fails to open an envelope
  // ends here too, and then the comparison is simply not printed.
  if (!p.waitForFinished(600000) || p.exitCode() != 0) return std::nullopt;
  bool ok = false;
  const double t = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(t) : std::nullopt;
}

} // namespace

BENCHMARK(lotePeloEstado)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(soAbrir)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;
  ServicoDaConta s;
  servico = &s;
  // The server has to be listening before the provider hook asks for its base URL.
  if (!s.ouvir()) return 1;
  s.guardarPedidos = false;
  s.mensageiro().esperaMaximaMs = 600000;
  const QString chave = s.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana"));
  pessoa = s.idDe(chave);
  s.mensageiro().definirContas(pessoa, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("whatsapp:1")},
                                                              {QStringLiteral("canal"), QStringLiteral("whatsapp")}}});
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  esperar(store.init());
  Sinalizador sinal;
  // These hooks are shared by the whole process, and some of the lambdas below refer to locals of
  // main. That is why they are cleared before main returns.
  GanchosDoMensageiro &g = MensagensApi::ganchos();
  g.minhaConta = [] { return std::optional<QString>(pessoa); };
  g.provedor = [&s] { return std::optional<GanchosDoMensageiro::Provedor>({QStringLiteral("casa"), s.baseUrl()}); };
  g.chaveDe = [chave](QString) { return devolver(chave); };
  g.idDoAparelho = [] { return devolver(kAparelho); };
  // c is the context of the connection, so Qt drops it by itself when that object is destroyed.
  g.ouvir = [&sinal](QObject *c, std::function<void()> f) { return QObject::connect(&sinal, &Sinalizador::mudou, c, f); };
  MensagensEstado::Opcoes o;
  o.lugar = LugarDoBanco{pasta.filePath(QStringLiteral("mensagens")), {&store}};
  MensagensEstado e(o);
  estado = &e;
  // Started only after the hooks are in place, as they supply the account, the server, the key and
  // the device id.
  e.ligar();
  // Registered, its own poll held: the batches below go straight in.
  if (!esperarAte([&s] { return s.mensageiro().pollsEmEspera() == 1; }, 30000)) return 1;
  // The device's private key is read from the in-memory vault, under a name ending in a hash of
  // the person's id. at() throws when there is no such entry, so this has to follow the wait
  // above.
  privada = *CanalExecutorCrypto::_deB64(
      cofre->entradas.at(QStringLiteral("mensagens_aparelho_") + QString::number(texto::fnv1a(pessoa))));
  // Sealed for the public key just registered; privada is its other half, which soAbrir and the
  // Python script open these with.
  lotes = montar(s, pessoa, 0);

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("10.000 eventos em 100 lotes aplicados e confirmados, por lote", "lotePeloEstado/iterations:3",
                "soAbrir/iterations:3", 3, kLotes);
  // A single pass over the 10,000 envelopes, compared with the time per iteration of soAbrir.
  const std::optional<double> py = segundosDoPython();
  const std::optional<double> nosso = coletor.segundos("soAbrir/iterations:3");
  if (py && nosso)
    std::printf("[bench] abrir 10.000 envelopes: nosso %.1f ms, python3-cryptography %.1f ms, razão %.2fx\n",
                *nosso * 1e3, *py * 1e3, *nosso / *py);
  estado = nullptr;
  // Drops the lambdas that refer to the server and the signal while both still exist.
  MensagensApi::ganchos() = {};
  MensagensApi::esquecer();
  return 0;
}
