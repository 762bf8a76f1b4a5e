// The vendor tools' updates beside the plain way of doing the same work:
// - checking every tool in use of 8 official profiles (5 commands) against
//   the npm registry stand-in, against the five version checks run back to
//   back with nothing around them;
// - the settings list with 50 provider cards while one update prints
//   10,000 lines, against the same list with no update running: the
//   screens' redraws per second and the frame times.
// Run by hand: ./build/bench/provedores/bench_provedores_atualizacoes
#include "bench/medidas_de_tela.h"
#include "core/conversa/app_state.h"
#include "core/provedores/atualizador_de_provedores.h"
#include "data/preferencias/cofre_seguro.h"
#include "llm/fornecedores/regras_oficiais.h"
#include "tools/npm/registro_npm_falso.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/modulos_qml.h"
#include "ui/provedores/atualizacao_dos_provedores.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QColor>
#include <QTimer>
#include <cstdio>

namespace {

using bancada::razao;
using bancada::vezes;

constexpr int kRodadas = 5;

// Each id serves as both runtime and profile id; these seven plus main's "codex-2" make the 8
// profiles.
const char *const kTodos[] = {"codex", "claude", "gemini", "copilot", "qwen", "qwen-zai", "qwen-deepseek"};

// A tool that prints its version, as the vendors' do.
void ferramenta(const QString &pasta, const QString &comando) {
  QFile f(pasta + QLatin1Char('/') + comando);
  f.open(QIODevice::WriteOnly);
  // The script reports 1.0.0, below the 1.1.0 that main publishes, so the check has a newer
  // version to find.
  f.write("#!/bin/sh\necho \"" + comando.toUtf8() + " 1.0.0\"\n");
  f.close();
  // A file newly created by QFile has no execute bit, and without it the script could not be
  // started as a command.
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// An official-account profile: it is tied to its tool by `runtime` and has no base URL, unlike the
// filler cards added later. For "codex" the preset becomes "conta-codex".
ProviderProfile oficial(const QString &id, const QString &runtime) {
  ProviderProfile p;
  p.id = id;
  p.name = id;
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = runtime;
  p.presetId = QStringLiteral("conta-") + runtime;
  p.models = {QStringLiteral("modelo-a"), QStringLiteral("modelo-b")};
  return p;
}

const QByteArray kAjustes = R"(import QtQuick
import QtQuick.Window
import Vexora.Config
Window { width: 1280; height: 900; SettingsPage { anchors.fill: parent; Component.onCompleted: abrirEm("provedores") } })";

// `porSegundo` and `redesenhos` are rates per second; `pior` is the longest gap between two
// frames, in milliseconds.
struct Quadros {
  double porSegundo = 0;
  double pior = 0;
  double redesenhos = 0;
};

// Frames of `janela` for `ms`, each one asked for by a change of the
// window's colour, while `trabalho` (given the elapsed milliseconds) runs
// between them.
Quadros medirQuadros(QQuickWindow &janela, int ms, const std::function<void(qint64)> &trabalho) {
  QElapsedTimer relogio, ultimo;
  int quadros = 0;
  double pior = 0;
  int redesenhos = 0;
  const auto conexao = QObject::connect(&janela, &QQuickWindow::frameSwapped, &janela, [&] {
    // The first frame only starts the clock, as it has no frame before it. Frames at 10, 26 and 60
    // ms give a worst gap of 34 ms.
    if (ultimo.isValid()) pior = std::max(pior, ultimo.nsecsElapsed() / 1e6);
    ultimo.start();
    ++quadros;
  });
  // Counts emissions of `mudou`, not frames drawn, so several can fall within one frame.
  const auto contagem = QObject::connect(&AtualizacaoDosProvedores::instance(), &AtualizacaoDosProvedores::mudou,
                                         &janela, [&] { ++redesenhos; });
  const QColor cor = janela.color();
  relogio.start();
  // `trabalho` runs on the same thread as the events, so the time it takes widens the gap between
  // frames.
  for (int i = 0; relogio.elapsed() < ms; ++i) {
    if (trabalho) trabalho(relogio.elapsed());
    // Setting an equal colour would ask for no frame, so each pass flips the lowest bit of blue:
    // 255 becomes 254 on even passes and goes back on odd ones.
    janela.setColor(i % 2 ? cor : QColor(cor.red(), cor.green(), cor.blue() ^ 1));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  janela.setColor(cor);
  // Both lambdas hold references to this function's locals, while the window and the singleton
  // live on; a later signal would write to dead variables.
  QObject::disconnect(conexao);
  QObject::disconnect(contagem);
  // Divides by the time really spent, since the last pass may run beyond `ms`: 120 frames in 2.01
  // s are 59.7 per second.
  const double s = relogio.elapsed() / 1000.0;
  return {quadros / s, pior, redesenhos / s};
}

} // namespace

int main(int argc, char **argv) {
  // Chosen before any window exists, because Qt Quick picks its render loop once. The basic loop
  // draws on the GUI thread, inside the processEvents calls of medirQuadros.
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  const QString bin = pasta.path() + QStringLiteral("/bin");
  QDir().mkpath(bin);
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  // `bin` comes first so that the scripts win over installed tools of the same name; the other
  // directories of the user's PATH are dropped.
  ambiente.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
  ambiente.insert(QStringLiteral("HOME"), pasta.path());
  RuntimeOficial::definirAmbienteDoProcesso(ambiente);

  RegistroNpmFalso registro;
  registro.ouvir();
  RuntimeOficial::enderecos().registroNpm = registro.baseUrl();
  for (const char *id : kTodos) {
    const QString runtime = QString::fromLatin1(id);
    ferramenta(bin, RuntimeOficial::comando(runtime));
    // Runtimes without an official npm package publish nothing here.
    if (const auto pacote = RuntimeOficial::pacoteNpmOficial(runtime))
      registro.publicar(*pacote, QStringLiteral("1.1.0"), QByteArrayLiteral("tarball"));
  }

  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  for (const char *id : kTodos) estado.providers << oficial(QString::fromLatin1(id), QString::fromLatin1(id));
  // Repeats a runtime already in the list, so there are more profiles than tools to check.
  estado.providers << oficial(QStringLiteral("codex-2"), QStringLiteral("codex"));
  ServicosDosProvedores::instance().ganchos.estado = [&]() -> AppState & { return estado; };
  ServicosDosAjustes::instance().ganchos.estado = [&]() -> AppState & { return estado; };

  AtualizadorDeProvedores atualizador(estado);
  const QStringList emUso = atualizador.runtimesEmUso();
  std::printf("[bench] %lld perfis oficiais, %lld comandos\n", qlonglong(estado.providers.size()), qlonglong(emUso.size()));
  const double todos = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    QCoro::waitFor(atualizador.conferirTodos(false));
    return r.nsecsElapsed() / 1e6;
  });
  const double sozinhas = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    // Each check ends before the next one starts, so this time is the sum of them all.
    for (const QString &id : emUso) QCoro::waitFor(RuntimeOficial::conferirVersao(id));
    return r.nsecsElapsed() / 1e6;
  });
  int disponiveis = 0;
  // Reads what the conferirTodos runs left in the updater; the bare checks above do not go through
  // it. Each true adds 1.
  for (const QString &id : emUso) disponiveis += atualizador.estadoDe(id).disponivel;
  std::printf("[bench] %d atualizações encontradas\n", disponiveis);

  // The list: 50 cards, Codex's with its version block.
  for (int i = estado.providers.size(); i < 50; ++i) {
    // Added only after the timed checks, so those see official profiles alone. Starting from 8
    // profiles, this adds p8 to p49.
    ProviderProfile p;
    p.id = QStringLiteral("p%1").arg(i);
    p.name = QStringLiteral("Provedor %1").arg(i);
    p.baseUrl = QStringLiteral("https://api%1.example/v1").arg(i);
    p.models = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4"), QStringLiteral("m5")};
    p.model = QStringLiteral("m3");
    estado.providers << p;
  }
  AtualizacaoDosProvedores::instance().ligar(&atualizador);
  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  c.setData(kAjustes, QUrl(QStringLiteral("qrc:/bancada/Ajustes.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  // Null when the QML fails to load or its root is not a window.
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 1;
  }
  janela->show();
  // Three seconds of events let the page load and settle, so that its start-up does not count as
  // slow frames.
  QElapsedTimer espera;
  espera.start();
  while (espera.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  // The idle measure comes first, before any progress line has touched the updater's state.
  const Quadros parado = medirQuadros(*janela, 2000, nullptr);
  int linha = 0;
  EstadoAtualizacaoProvedor codex = atualizador.estadoDe(QStringLiteral("codex"));
  codex.atualizando = true;
  // Five lines are due per elapsed millisecond: 80 by 16 ms, 10,000 by 2,000 ms. After a slow pass
  // the next one posts the whole backlog. A last pass at 1,990 ms would stop at 9,950, which is
  // why the real count is printed.
  const Quadros atualizando = medirQuadros(*janela, 2000, [&](qint64 decorrido) {
    // Ten thousand lines over the two seconds.
    for (; linha < 10000 && linha < decorrido * 5; ++linha) {
      codex.linha = QStringLiteral("added %1 packages, audited %2 in 3s").arg(linha).arg(linha * 7);
      atualizador._por(QStringLiteral("codex"), codex);
    }
  });
  std::printf("[bench] linhas impressas: %d\n", linha);
  std::printf("[bench] redesenhos por segundo: com atualização %.1f, parada %.1f\n", atualizando.redesenhos, parado.redesenhos);
  std::printf("[bench] quadros por segundo: com atualização %.1f, parada %.1f\n", atualizando.porSegundo, parado.porSegundo);

  razao("conferir 8 perfis (5 comandos) / 5 conferências de versão em sequência", todos, sozinhas);
  razao("pior quadro da lista de 50 cartões: com atualização / parada", atualizando.pior, parado.pior);
  // The singleton outlives main's local updater, so it must let go of the pointer first.
  AtualizacaoDosProvedores::instance().ligar(nullptr);
  return 0;
}
