// The team client's GET "/acesso" against the account stand-in on the
// loopback, beside the same GET through a bare QNetworkAccessManager; and a
// member photo fetched and decoded at 40 px (read at 120) through the
// team's provider path, beside decoding the same bytes with a bare
// QImageReader at 120 px.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/equipe_api.h"
#include "razoes.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/equipe/fotos_da_equipe.h"

#include <QBuffer>
#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Compares the team client with plain Qt networking and image reading, all against one service
// that main starts in this process. The globals carry the service, the account key and the encoded
// photo from main to the benchmarks, so main fills them before running any. The service is a local
// of main, and this pointer is valid only while main runs.
ServicoDaConta *servico = nullptr;
QString chave;
QByteArray foto;

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

void pedirPeloCliente(benchmark::State &s) {
  for (auto _ : s) {
    const Json r = esperar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
    benchmark::DoNotOptimize(r);
  }
}

void pedirCru(benchmark::State &s) {
  // The manager and request are made once, outside the loop, so connections can be reused and
  // setup is not charged to each GET.
  QNetworkAccessManager qnam;
  QNetworkRequest req(QUrl(servico->baseUrl() + QStringLiteral("/qb/equipe/acesso")));
  req.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
  for (auto _ : s) {
    QNetworkReply *r = qnam.get(req);
    QEventLoop laco;
    // Connecting after get() loses nothing, because the reply reports its end only once an event
    // loop runs.
    QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();
    benchmark::DoNotOptimize(r->readAll());
    r->deleteLater();
  }
}

void fotoPeloProvedor(benchmark::State &s) {
  // A credential must already be cached here; main makes one request through the client before the
  // benchmarks start.
  const auto c = EquipeApi::credencialEmCache();
  const QUrl url = EquipeApi::enderecoNoServico(c->baseUrl, QStringLiteral("/qb/equipe/foto/") + servico->idDe(chave));
  for (auto _ : s) {
    const QByteArray bytes = esperar(EquipeApi::buscarComChave(*c, url, FotosDaEquipe::kTetoDaFoto));
    // The timed work is the request, the decoding and the circle step, while fotoCrua only
    // decodes, so the ratio includes the loopback trip.
    const QImage i = ProvedorDeFotosDaEquipe::emCirculo(ProvedorDeFotosDaEquipe::decodificar(bytes, QSize(120, 120)), 120);
    benchmark::DoNotOptimize(i.constBits());
  }
}

void fotoCrua(benchmark::State &s) {
  for (auto _ : s) {
    QBuffer b;
    b.setData(foto);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b);
    // Set before read(), so the JPEG reader can shrink while decoding instead of first producing
    // the full 512 by 512 image.
    r.setScaledSize(QSize(120, 120));
    const QImage i = r.read();
    benchmark::DoNotOptimize(i.constBits());
  }
}

} // namespace

// The count enters the reported name, "pedirPeloCliente/iterations:2000", which main repeats when
// it pairs the results.
BENCHMARK(pedirPeloCliente)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(pedirCru)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(fotoPeloProvedor)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(fotoCrua)->Iterations(400)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  ServicoDaConta s;
  servico = &s;
  if (!s.ouvir()) return 1;
  chave = s.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana"));
  QImage img(512, 512, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  // The encoder writes straight into the global photo, so the service and fotoCrua work from
  // identical bytes.
  QBuffer b(&foto);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPEG", 85);
  s.equipe().definirFoto(s.idDe(chave), foto, "image/jpeg");
  s.guardarPedidos = false;

  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  esperar(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("casa");
  p.qbSync = true;
  p.baseUrl = s.baseUrl();
  estado.providers = {p};
  // The session key is stored under the profile's own id, and the account below gets the id the
  // service gave for that key. Profile, key and account together stand for a signed-in user
  // without a login exchange.
  AppState::chavesDaSessao[p.id] = chave;
  Json conta = Json::object();
  conta["id"] = json::u8(s.idDe(chave));
  estado.conta = QbAccount::fromJson(conta);
  // The client reads its state through this global, so it is set before the first request.
  EquipeApi::estado() = &estado;
  esperar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("GET /acesso pelo cliente da equipe, por pedido", "pedirPeloCliente/iterations:2000",
                "pedirCru/iterations:2000", 0);
  coletor.linha("foto buscada e decodificada a 120 px, por foto", "fotoPeloProvedor/iterations:400",
                "fotoCrua/iterations:400", 0);
  // The client lets go of the local state before that state shuts down, and the shutdown is
  // awaited while db and store still exist.
  EquipeApi::esquecer();
  EquipeApi::estado() = nullptr;
  esperar(estado.encerrar());
  return 0;
}
