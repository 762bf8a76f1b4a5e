// bench_pareamento: one package sealed (`cifrar`), opened (`decifrar`) and
// its code turned into a mailbox id (`idDaCaixa`), each the median of five,
// beside python3-cryptography timing its own work on the same inputs; then
// the longest interval between two frames of a window whose animation runs
// while a code rotation's two derivations are under way, beside the same
// window idle. Prints the ratios.
#include "bench/medidas_de_tela.h"
#include "sync/pareamento.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>

#include <cstdio>

namespace {

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

double ms(const std::function<void()> &f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

Json pelaPython(const Json &ops) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VEXORA_PAR_PAREAMENTO)});
  p.write(QByteArray::fromStdString(json::texto(ops)));
  p.closeWriteChannel();
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    std::fprintf(stderr, "python: %s\n", p.readAllStandardError().constData());
    return Json::array();
  }
  const std::optional<Json> r = json::ler(p.readAllStandardOutput().toStdString());
  return r && r->is_array() ? *r : Json::array();
}

// The longest gap between two frames over `duracaoMs`, with `trabalho`
// started after the first frame.
double maiorIntervalo(QQuickWindow &v, int duracaoMs, const std::function<void()> &trabalho) {
  QElapsedTimer relogio;
  double anterior = -1, maior = 0;
  const auto conexao = QObject::connect(&v, &QQuickWindow::frameSwapped, &v, [&] {
    const double agora = double(relogio.nsecsElapsed()) / 1e6;
    if (anterior >= 0) maior = std::max(maior, agora - anterior);
    anterior = agora;
    v.update();
  });
  relogio.start();
  v.update();
  if (trabalho) trabalho();
  while (relogio.elapsed() < duracaoMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(conexao);
  return maior;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  ProviderProfile p;
  p.id = QStringLiteral("bancada");
  p.name = QStringLiteral("Provedor da bancada");
  p.baseUrl = QStringLiteral("https://api.exemplo.test/v1");
  p.systemPrompt = QString(600, u'x');
  const Pacote pacote = Pacote::deProvedor(p, QStringLiteral("sk-descartavel"), QStringLiteral("bancada"));
  const QString codigo = Pareamento::novoCodigo();

  QString envelope;
  const double cifrar = bancada::vezes(5, [&] { return ms([&] { envelope = esperar(Pareamento::cifrar(pacote, codigo)); }); });
  const double decifrar = bancada::vezes(5, [&] { return ms([&] { esperar(Pareamento::decifrar(envelope, codigo)); }); });
  const double id = bancada::vezes(5, [&] { return ms([&] { esperar(Pareamento::idDaCaixa(codigo)); }); });

  Json ops = Json::array();
  const std::string claro = json::texto(pacote.toJson());
  for (int i = 0; i < 5; ++i) {
    ops.push_back({{"op", "selar"}, {"codigo", json::u8(codigo)}, {"claro", claro}, {"x", pacote.expiraEm}});
    ops.push_back({{"op", "abrir"}, {"codigo", json::u8(codigo)}, {"envelope", json::u8(envelope)}});
    ops.push_back({{"op", "id"}, {"codigo", json::u8(codigo)}});
  }
  const Json r = pelaPython(ops);
  if (r.size() != ops.size()) return 1;
  std::vector<double> selar, abrir, caixa;
  for (size_t i = 0; i < r.size(); ++i) {
    const double s = r[i]["segundos"].get<double>() * 1e3;
    (i % 3 == 0 ? selar : i % 3 == 1 ? abrir : caixa).push_back(s);
  }
  bancada::razao("cifrar contra python3-cryptography", cifrar, bancada::mediana(selar));
  bancada::razao("decifrar contra python3-cryptography", decifrar, bancada::mediana(abrir));
  bancada::razao("idDaCaixa contra python3-cryptography", id, bancada::mediana(caixa));

  // A window that animates every frame: a rotation's derivations must not
  // hold it.
  QQuickWindow v;
  v.setColor(Qt::white);
  v.resize(400, 300);
  v.show();
  QCoreApplication::processEvents();
  const double parada = maiorIntervalo(v, 1500, {});
  bool pronto = false;
  auto giro = [&]() -> QCoro::Task<void> {
    auto selo = Pareamento::cifrar(pacote, codigo);
    co_await selo;
    auto derivacao = Pareamento::idDaCaixa(codigo);
    co_await derivacao;
    pronto = true;
  };
  QCoro::Task<void> tarefa;
  const double girando = maiorIntervalo(v, 1500, [&] { tarefa = giro(); });
  if (!pronto) std::printf("[bench] a rotação não terminou em 1,5 s\n");
  bancada::razao("maior intervalo entre quadros durante a rotação contra a janela parada", girando, parada);
  return 0;
}
