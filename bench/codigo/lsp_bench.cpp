// bench_codigo [arquivos]: prints, for a generated C++ project, each request's
// time through the session beside clangd's own time for it (from its log
// line "--> reply:<method>(<id>) N ms"), one whole operation beside the same
// request in an open session, and a 5 MiB answer of the stand-in beside the
// raw pipe. No assertion: the ratios are for a person to read.
#include "tests/support/rodar.h"
#include "core/codigo/lsp.h"
#include "core/codigo/sessao_lsp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include "../esperar_ate.h"

namespace {

// Opening with WriteOnly truncates, so a second call with the same path replaces the content. The
// folder must already exist, since QFile creates none.
void escrever(const QString &caminho, const QByteArray &b) {
  QFile f(caminho);
  if (f.open(QIODevice::WriteOnly)) f.write(b);
}

QString gerar(const QString &raiz, int n) {
  escrever(raiz + QStringLiteral("/comum.h"), "#pragma once\nint soma(int a, int b);\nstruct Ponto { int x, y; };\n");
  escrever(raiz + QStringLiteral("/comum.cpp"), "#include \"comum.h\"\nint soma(int a, int b) { return a + b; }\n");
  Json db = Json::array();
  for (int i = -1; i < n; ++i) {
    const QString nome = i < 0 ? QStringLiteral("comum.cpp") : QStringLiteral("f%1.cpp").arg(i);
    // Round -1 only adds comum.cpp to the database; its text was written above.
    if (i >= 0)
      escrever(raiz + QLatin1Char('/') + nome,
               QStringLiteral("#include \"comum.h\"\nint f%1() {\n  Ponto p{%1, 2};\n  return soma(p.x, p.y);\n}\n")
                   .arg(i)
                   .toUtf8());
    Json e = Json::object();
    e["directory"] = json::u8(raiz);
    e["file"] = json::u8(raiz + QLatin1Char('/') + nome);
    e["command"] = json::u8(QStringLiteral("clang++ -std=c++17 -c ") + nome);
    db.push_back(e);
  }
  // clangd looks for this file name in the folders above a source, and takes from it the flags and
  // the list of files to index.
  escrever(raiz + QStringLiteral("/compile_commands.json"), QByteArray::fromStdString(db.dump()));
  return raiz + QStringLiteral("/f0.cpp");
}

// Line and column count from zero, as the protocol does. Indexing a missing key creates the nested
// object.
Json posicao(const QString &arquivo, int linha, int coluna) {
  Json p = Json::object();
  p["textDocument"]["uri"] = json::u8(uriDeArquivo(arquivo));
  p["position"]["line"] = linha;
  p["position"]["character"] = coluna;
  return p;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 300;
  const int pedidos = 300;
  QTemporaryDir pasta;
  const QString raiz = caminhoCanonico(pasta.path());
  const QString alvo = gerar(raiz, n);
  const auto clangd = Lsp::descobrir(alvo);
  if (!clangd) {
    std::fprintf(stderr, "clangd ausente\n");
    return 1;
  }

  // 1. The client's overhead per request, against clangd's own log times.
  auto s = rodar(_SessaoLsp::iniciar(*clangd, raiz, 60000));
  // Keyed by id, so each request counts once in the sum however often its line is seen.
  std::map<qint64, int> doClangd;  // id -> ms
  QString log;
  static const QRegularExpression resposta(QStringLiteral("--> reply:([^(]+)\\((\\d+)\\) (\\d+) ms"));
  QObject::connect(s.get(), &_SessaoLsp::erroLido, [&](const QString &pedaco) {
    // A chunk can end in the middle of a line, so the unfinished tail stays in the buffer until a
    // later chunk brings its line break.
    log += pedaco;
    qsizetype fim;
    while ((fim = log.indexOf(QLatin1Char('\n'))) >= 0) {
      const auto m = resposta.match(log.left(fim));
      // For example, "--> reply:textDocument/hover(7) 3 ms" stores 3 under id 7.
      if (m.hasMatch()) doClangd[m.captured(2).toLongLong()] = m.captured(3).toInt();
      log.remove(0, fim + 1);
    }
  });
  // The session and path are parameters rather than captures: a coroutine copies its parameters
  // into its own frame, while captures stay in the lambda object.
  rodar([](_SessaoLsp *s, QString alvo) -> QCoro::Task<bool> {
    co_await s->abrirDocumento(alvo);
    (void)co_await s->esperarDiagnosticos(alvo, 60000, 0);
    // Waits up to ten minutes for indexing, so that its work does not weigh on the requests timed
    // below.
    const bool fim = co_await s->esperarFimDoProgresso(600000);
    co_return fim;
  }(s.get(), alvo));
  // Line -1 marks a method that takes only the document, with no position.
  for (const auto &[metodo, linha, coluna] :
       std::vector<std::tuple<QString, int, int>>{{QStringLiteral("textDocument/hover"), 3, 10},
                                                  {QStringLiteral("textDocument/definition"), 3, 10},
                                                  {QStringLiteral("textDocument/references"), 3, 10},
                                                  {QStringLiteral("textDocument/documentSymbol"), -1, -1}}) {
    double nosso = 0;
    qint64 deles = 0;
    std::vector<qint64> ids;
    for (int i = 0; i < pedidos; ++i) {
      Json p = linha < 0 ? Json{{"textDocument", {{"uri", json::u8(uriDeArquivo(alvo))}}}} : posicao(alvo, linha, coluna);
      // The protocol requires this context for references; the other methods have no such field.
      if (metodo.endsWith(QStringLiteral("references"))) p["context"]["includeDeclaration"] = true;
      QElapsedTimer t;
      t.start();
      (void)rodar(s->pedir(metodo, p));
      nosso += double(t.nsecsElapsed()) / 1e6;
    }
    // The log lags the answers a little.
    QElapsedTimer espera;
    // The log arrives through a slot, so the wait has to keep processing events instead of
    // sleeping.
    espera.start();
    while (espera.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    int contados = 0;
    for (const auto &[id, ms] : doClangd) {
      deles += ms;
      ++contados;
    }
    // The next method must sum only its own replies.
    doClangd.clear();
    // clangd logs whole milliseconds: a request it answers in less logs 0,
    // and a ratio over those is no measure; the time added per request is.
    const double aMais = (nosso - double(deles)) / pedidos;
    // A ratio needs an average of at least 1 ms per logged reply, which also keeps the divisor
    // above zero. With 300 replies, 450 ms in the log and 540 ms here, it prints 1.20 and 0.300 ms
    // more per request; with 120 ms in the log it prints no ratio.
    if (deles >= contados && contados > 0)
      std::printf("%-28s %4d pedidos: pedir %.1f ms, clangd %lld ms (%d no log), razão %.2f, %.3f ms a mais por pedido\n",
                  metodo.toUtf8().constData(), pedidos, nosso, static_cast<long long>(deles), contados,
                  nosso / double(deles), aMais);
    else
      std::printf("%-28s %4d pedidos: pedir %.1f ms, clangd %lld ms (%d no log, abaixo de 1 ms por pedido: sem razão), "
                  "%.3f ms a mais por pedido\n",
                  metodo.toUtf8().constData(), pedidos, nosso, static_cast<long long>(deles), contados, aMais);
  }

  // 2. One session per request beside the same request in the open one.
  {
    QElapsedTimer t;
    t.start();
    // Position 4, 11 is the 3, 10 of the open session counted from one. Five rounds are enough
    // here, as each pays for a whole session.
    for (int i = 0; i < 5; ++i) (void)rodar(Lsp::instance().hover(alvo, 4, 11, raiz));
    const double inteira = double(t.nsecsElapsed()) / 1e6 / 5;
    t.restart();
    for (int i = 0; i < 50; ++i) (void)rodar(s->pedir(QStringLiteral("textDocument/hover"), posicao(alvo, 3, 10)));
    const double aberta = double(t.nsecsElapsed()) / 1e6 / 50;
    std::printf("hover pelo Lsp (sessão nova) %.1f ms, na sessão aberta %.2f ms, razão %.0f\n", inteira, aberta,
                aberta > 0 ? inteira / aberta : 0.0);
  }
  rodar([](_SessaoLsp *s) -> QCoro::Task<bool> {
    co_await s->fechar();
    co_return true;
  }(s.get()));
  // The log slot holds references to log and doClangd, which are declared after s and would be
  // destroyed before it. Ending the session here keeps them alive for as long as it can emit.
  s.reset();

  // 3. A 5 MiB answer through the framing beside the raw pipe.
  {
    // Started before the timer, so the ten answers do not include the server's start.
    auto f = rodar(_SessaoLsp::iniciar(ServidorLsp{QStringLiteral("falso"), QStringLiteral(VEXORA_LSP_FALSO), {QStringLiteral("normal")}},
                                        raiz, 60000));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 10; ++i) (void)rodar(f->pedir(QStringLiteral("cincoMega"), Json::object()));
    const double quadro = double(t.nsecsElapsed()) / 1e6 / 10;
    escrever(raiz + QStringLiteral("/cinco"), QByteArray(5 * 1024 * 1024, 'x'));
    // Restarting here leaves the writing of the file out of the raw time.
    t.restart();
    for (int i = 0; i < 10; ++i) {
      QProcess cat;
      QByteArray lido;
      QObject::connect(&cat, &QProcess::readyReadStandardOutput, [&] { lido += cat.readAllStandardOutput(); });
      cat.start(QStringLiteral("cat"), {raiz + QStringLiteral("/cinco")});
      // Both conditions are needed: the process can end while its last bytes still wait to be
      // read. Each round also includes the start of a cat.
      esperarAte([&] { return cat.state() == QProcess::NotRunning && lido.size() >= 5 * 1024 * 1024; });
    }
    const double cru = double(t.nsecsElapsed()) / 1e6 / 10;
    std::printf("5 MiB: pelo quadro e JSON %.1f ms, pelo cano cru %.1f ms, razão %.2f\n", quadro, cru,
                cru > 0 ? quadro / cru : 0.0);
  }
  return 0;
}
