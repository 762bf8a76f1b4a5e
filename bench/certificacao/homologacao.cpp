// The coding certification's wall time in one run: `sondarCompleta` over the
// three model API transports against the compliant stand-in, with context
// limits of 65,536 and 1,000,000, and `sondarRuntimeOficialCompleta` over
// Claude Code and Qwen Code when tools/clis/npm has them; each beside its floor, the same
// requests sent back to back through the same transport with no proof
// logic, plus the timeout proof's 3 s deadline. Then the peak memory of the
// 1,000,000 runs against the filler's own size, and the filler against
// filling a QString of the same length.
#include "bench/status_do_processo.h"
#include "data/base/espera.h"
#include "data/base/pastas.h"
#include "llm/fornecedores/certificacao_modelo.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "tests/support/historicos_reais.h"
#include "tools/modelos/modelo_homologavel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// One request read to its end; `ate` cuts it at its first event (the
// count) or after so many ms (the endless answer).
QCoro::Task<void> ler(std::shared_ptr<LlmTransport> t, QString chave, std::vector<OutMessage> m, QString modelo,
                      ZadeOptions o, PerfilDoTransporte p, std::optional<QString> sistema,
                      std::vector<FerramentaSpec> ferramentas, bool primeiroEvento, int prazoMs) {
  // The stream is shared with the deadline's callback below, which holds its own reference. The
  // timer is declared after the stream and both live in the coroutine's frame, so the timer and
  // its callback are gone once the read is over.
  auto fluxo = std::make_shared<FluxoLlm>(t->zade(chave, std::move(m), modelo, o, p, sistema, std::nullopt, ferramentas));
  QTimer prazo;
  prazo.setSingleShot(true);
  // A deadline of 0 means none: the timer is never started and the read lasts until the stream
  // ends, fails or is cut at its first event.
  if (prazoMs > 0) {
    QObject::connect(&prazo, &QTimer::timeout, [fluxo] { fluxo->cancelar(); });
    prazo.start(prazoMs);
  }
  // A cancelled or failed stream may end with no event or by throwing. Both leave the loop
  // quietly, so the caller moves on to its next request.
  try {
    for (;;) {
      std::optional<LlmEvent> e = co_await fluxo->proximo();
      if (!e) break;
      // Other reads drop their events and keep going, because the time to the last event is what
      // counts. Here an event of any kind is enough.
      if (primeiroEvento) {
        fluxo->cancelar();
        break;
      }
    }
  } catch (...) {
  }
}

std::vector<OutMessage> uma(const QString &t) {
  std::vector<OutMessage> m;
  m.emplace_back(QStringLiteral("user"), t);
  return m;
}

// An assistant turn with no text and one tool request, as a model would have sent it. The id must
// be the one given to the matching `resultado`, since that is what pairs the two in the history.
OutMessage chamada(const QString &id, int rodada, const QString &valor) {
  OutMessage a(QStringLiteral("assistant"), QString());
  PedidoFerramenta p;
  p.id = id;
  p.nome = QStringLiteral("vexora_sonda_code");
  p.argumentos = Json{{"rodada", rodada}, {"valor", json::u8(valor)}};
  a.pedidos.push_back(p);
  return a;
}

OutMessage resultado(const QString &id, const Json &texto) {
  OutMessage m(QStringLiteral("tool"), QString());
  RespostaFerramenta r;
  r.id = id;
  r.nome = QStringLiteral("vexora_sonda_code");
  r.ok = true;
  r.texto = json::qtexto(texto);
  m.respostas.push_back(r);
  return m;
}

// The nine requests of a run, with the stand-in's answers already known.
QCoro::Task<void> piso(std::shared_ptr<LlmTransport> t, PerfilDoTransporte p, qint64 limite) {
  const QString marcador = QStringLiteral("vexora-piso");
  // The challenges form a chain: the first comes from "vexora-piso:primeira-execucao", the second
  // from the marker, d1 and "segunda-execucao" joined by colons. d2 therefore needs d1. Computing
  // both up front lets the history be written by hand, with no tool run and no answer parsed.
  const QString d1 = CertificacaoDeModelo::_desafio(marcador + QStringLiteral(":primeira-execucao"));
  const QString d2 = CertificacaoDeModelo::_desafio(marcador + QStringLiteral(":") + d1 + QStringLiteral(":segunda-execucao"));
  const ZadeOptions o = CertificacaoDeModelo::opcoesPadrao();
  const QString sistema = QStringLiteral("Homologação descartável.");
  const std::vector<FerramentaSpec> sonda{CertificacaoDeModelo::ferramentaDeSonda()};
  std::vector<OutMessage> c = uma(QStringLiteral("Inicie uma prova em duas rodadas. Na primeira, chame vexora_sonda_code "
                                                 "com rodada=1 e valor=") + marcador + QStringLiteral(". Depois."));
  // `ler` takes the messages by value, so `c` stays whole and can grow between requests. The three
  // requests of this proof carry 1, 3 and then 5 messages, each round adding a call and its
  // result.
  co_await ler(t, QStringLiteral("k"), c, QStringLiteral("m1"), o, p, sistema, sonda, false, 0);
  c.push_back(chamada(QStringLiteral("call_sonda_1"), 1, marcador));
  c.push_back(resultado(QStringLiteral("call_sonda_1"), Json{{"rodada_executada", 1}, {"proximo_desafio", json::u8(d1)}}));
  co_await ler(t, QStringLiteral("k"), c, QStringLiteral("m1"), o, p, sistema, sonda, false, 0);
  c.push_back(chamada(QStringLiteral("call_sonda_2"), 2, d1));
  c.push_back(resultado(QStringLiteral("call_sonda_2"), Json{{"rodada_executada", 2}, {"comprovante_final", json::u8(d2)}}));
  // The closing request sends the whole tool history but offers no tools and no system text.
  co_await ler(t, QStringLiteral("k"), c, QStringLiteral("m1"), o, p, std::nullopt, {}, false, 0);
  co_await ler(t, QStringLiteral("k"), uma(QStringLiteral("Responda somente com ") + marcador + QStringLiteral(", sem pontuação.")),
               QStringLiteral("m1"), o, p, std::nullopt, {}, false, 0);
  // This answer is not expected to end by itself, so the 3000 ms deadline cuts it. That puts about
  // 3 s into the floor however fast the transport is.
  co_await ler(t, QStringLiteral("k"), uma(QStringLiteral("Inicie uma resposta longa e contínua.")), QStringLiteral("m1"), o,
               p, std::nullopt, {}, false, 3000);
  // The filler is built inside the timed run, so its cost counts in the floor too.
  co_await ler(t, QStringLiteral("k"), uma(CertificacaoDeModelo::_contextoParaLimite(limite, marcador)), QStringLiteral("m1"),
               o, p, std::nullopt, {}, false, 0);
  // The first answer is thrown away, and the second request replays the exchange with a fixed
  // CONFIRMADO. Nothing is carried between the two except the messages themselves.
  const QString memorize = QStringLiteral("Memorize o código ") + marcador + QStringLiteral(" e responda apenas CONFIRMADO.");
  co_await ler(t, QStringLiteral("k"), uma(memorize), QStringLiteral("m1"), o, p, std::nullopt, {}, false, 0);
  std::vector<OutMessage> h = uma(memorize);
  h.emplace_back(QStringLiteral("assistant"), QStringLiteral("CONFIRMADO"));
  h.emplace_back(QStringLiteral("user"), QStringLiteral("Após esta reconexão, responda somente com o código memorizado."));
  co_await ler(t, QStringLiteral("k"), h, QStringLiteral("m1"), o, p, std::nullopt, {}, false, 0);
  co_await ler(t, QStringLiteral("k"), uma(QStringLiteral("Conte lentamente de 1 a 200, um número por linha.")),
               QStringLiteral("m1"), o, p, std::nullopt, {}, true, 0);
}

// A vendor tool's four runs with no proof logic: the two file runs, the
// count cut at its first event and the endless answer cut at 3 s.
QCoro::Task<void> pisoDoCliente(std::shared_ptr<LlmTransport> t, PerfilDoTransporte p, QString pasta) {
  ZadeOptions o = CertificacaoDeModelo::opcoesPadrao();
  o.modoCodigo = true;
  o.pasta = pasta;
  const QString sistema = QStringLiteral("Homologacao descartavel do Vexora.");
  const QString marcador = QStringLiteral("vexora-piso");
  // The 200000 here must match the context_window given to the clients in `main`, or the floor
  // would send a filler of another size than the profile declares.
  co_await ler(t, QString(), uma(CertificacaoDeModelo::_contextoParaLimite(200000, marcador) +
                                 QStringLiteral("\nCrie na pasta atual o arquivo .vexora-homologacao-code.txt contendo somente ") +
                                 marcador + QStringLiteral(". Confirme.")),
               p.model, o, p, sistema, {}, false, 0);
  // This run reads the file the previous one was asked to create, so the two must stay in this
  // order and share the same folder.
  co_await ler(t, QString(), uma(QStringLiteral("Leia .vexora-homologacao-code.txt e crie .vexora-homologacao-retomada.txt com "
                                                "exatamente o mesmo conteudo.")),
               p.model, o, p, sistema, {}, false, 0);
  co_await ler(t, QString(), uma(QStringLiteral("Conte lentamente de 1 a 200, um número por linha.")), p.model, o, p, sistema,
               {}, true, 0);
  co_await ler(t, QString(), uma(QStringLiteral("Inicie uma resposta longa e contínua.")), p.model, o, p, sistema, {}, false,
               3000);
}

// A floor of 0 prints a ratio of 0.00 instead of dividing by it. For example, 4500 ms over a floor
// of 3600 ms prints 1.25. The flush shows each line as soon as it is measured, even when the
// output goes to a pipe.
void linha(const char *nome, double projeto, double limite) {
  std::printf("%-34s %8.0f ms   piso %8.0f ms   razão %.2f\n", nome, projeto, limite, limite > 0 ? projeto / limite : 0.0);
  std::fflush(stdout);
}

// Wall time in milliseconds: 2,500,000 ns gives 2.5. `f` must block until its work is done, so
// coroutines are passed through `esperar` inside it; a task merely started would be timed as
// almost nothing.
template <class F> double medir(F &&f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// Blocks the caller but keeps this thread's event loop turning, which the timer in `ler` needs in
// order to fire. It also works for tasks that return void, such as the floors.
template <class T> T esperar(QCoro::Task<T> &&tarefa) { return QCoro::waitFor(std::move(tarefa)); }

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  modelos::ServidorDeModelos servidor;
  if (!servidor.iniciar()) return 1;
  servidor.definirEscalaDeTempo(0.01);
  // The server object lives in this process, so any request text it kept would count in the peak
  // memory read below.
  servidor.definirGuardarPedidos(false);
  modelos::ModeloHomologavel modelo;
  modelo.instalarEm(servidor);
  QTemporaryDir temporaria;
  Pastas pastas = Pastas::atuais();
  pastas.temporaria = temporaria.path();
  Pastas::definir(pastas);

  struct Via {
    const char *nome;
    ProviderKind tipo;
    const char *sufixo;
  };
  const Via vias[] = {{"openai", ProviderKind::openai, "/v1"},
                      {"anthropic", ProviderKind::anthropic, "/v1"},
                      {"gemini", ProviderKind::gemini, "/v1beta"}};
  double picoDoMilhao = 0;
  // The small limit goes first because the peak memory mark does not fall again: were the
  // 1,000,000 runs first, their peak would already be behind every later reading.
  for (const qint64 limite : {qint64(65536), qint64(1000000)}) {
    for (const Via &v : vias) {
      ProviderProfile p;
      p.id = QStringLiteral("bench");
      p.kind = v.tipo;
      p.baseUrl = servidor.url() + QString::fromLatin1(v.sufixo);
      p.model = QStringLiteral("m1");
      // The window is filed under the same id as `p.model`, and the same number goes to `piso`, so
      // both sides are measured for one size.
      p.modelInfo = Json{{"m1", {{"context_window", limite}}}};
      // The transport's profile is made from the JSON of `p`, so every field has to be set before
      // this point.
      const PerfilDoTransporte t = PerfilDoTransporte::deJson(p.toJson());
      std::shared_ptr<LlmTransport> transporte = transportFor(t);
      CertificacaoCode c;
      const double projeto = medir([&] {
        c = esperar(CertificacaoDeModelo::sondarCompleta(QStringLiteral("k"), QStringLiteral("m1"), p, transporte));
      });
      if (!c.completa()) std::printf("  (%s não aprovado: %s)\n", v.nome, qPrintable(c.motivo));
      // VmHWM is the highest resident memory of the whole process so far. It is read before this
      // provider's floor runs, but it does include the floors of the providers before it.
      if (limite == 1000000) picoDoMilhao = std::max(picoDoMilhao, statusMb("VmHWM:"));
      const double limiteMs = medir([&] { esperar(piso(transporte, t, limite)); });
      const QByteArray nome = QByteArray(v.nome) + " " + QByteArray::number(limite);
      linha(nome.constData(), projeto, limiteMs);
    }
  }
  const qsizetype tamanho = CertificacaoDeModelo::_contextoParaLimite(1000000, QStringLiteral("vexora-x")).size();
  // `size()` counts UTF-16 units of two bytes each; the UTF-8 figure takes one byte per character.
  // A length of 1,048,576 would print 2.0 MB and 1.0 MB.
  std::printf("pico de memória após as rodadas de 1.000.000: %.1f MB; o enchimento: %.1f MB (UTF-16), %.1f MB (UTF-8)\n",
              picoDoMilhao, tamanho * 2 / 1048576.0, tamanho / 1048576.0);

  // The filler against a plain fill of the same length.
  constexpr int kVezes = 50;
  // Both loops add to this sum and it is printed at the end, so the compiler cannot drop the
  // strings as unused work.
  qsizetype soma = 0;
  const double enchimento = medir([&] {
    for (int i = 0; i < kVezes; ++i) soma += CertificacaoDeModelo::_contextoParaLimite(1000000, QStringLiteral("vexora-x")).size();
  });
  const double preencher = medir([&] {
    for (int i = 0; i < kVezes; ++i) {
      QString s(tamanho, QLatin1Char('a'));
      soma += s.size();
    }
  });
  std::printf("_contextoParaLimite(1000000) %.3f ms   QString(%lld) %.3f ms   razão %.2f   (%lld)\n",
              enchimento / kVezes, (long long)tamanho, preencher / kVezes, enchimento / preencher, (long long)soma);

  // The vendor tools of tools/clis/npm that are installed: the source
  // tree's (the build folder sits inside it), or VEXORA_CLIS.
  QString clis = qEnvironmentVariable("VEXORA_CLIS");
  // Three levels up from the executable's folder: from /x/build/bench/certificacao this gives
  // /x/tools/clis/npm. A build folder at another depth needs VEXORA_CLIS.
  if (clis.isEmpty()) clis = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../tools/clis/npm"));
  const QString bin = QDir(clis).filePath(QStringLiteral("node_modules/.bin"));
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
    std::printf("Node.js ausente: sem as rodadas dos clientes oficiais\n");
    return 0;
  }
  // Qwen Code's profile home lives under the support folder: a throwaway one.
  QTemporaryDir suporte;
  // `pastas` still carries the temporary folder set at the start, so applying it again changes the
  // support folder alone.
  pastas.suporte = suporte.path();
  Pastas::definir(pastas);
  QTemporaryDir casa;
  // The environment starts empty and copies nothing from the shell. The npm folder comes first in
  // PATH, so its tools win over others of the same name, and HOME is a throwaway folder.
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
  env.insert(QStringLiteral("HOME"), casa.path());
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  // Claude Code takes its API address from this variable, which sends its requests to the local
  // server. Unlike the direct API runs, the address has no /v1.
  env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), servidor.url());
  env.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-bench"));
  env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
  env.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
  RuntimeOficial::definirAmbienteDoProcesso(env);
  // Qwen Code signed in to the stand-in as an OpenAI-compatible provider.
  HistoricosReais::entrarNoQwen(QDir(suporte.path()).filePath(QStringLiteral("runtimes/qwen/home")), servidor.urlV1(),
                                "modelo-bench");
  modelo.contagemEmDuasMensagens = true;
  struct Cliente {
    // `versao` is handed to the proof as written here; it is not read from the installed tool.
    const char *runtime, *comando, *modelo, *versao;
    // Each entry names the tool and its argument keys as that client knows them. Reading has no
    // content to send, so its third field is empty.
    modelos::ModeloHomologavel::FerramentaDeArquivo escrita, leitura;
  };
  const Cliente clientes[] = {
      {"claude", "claude", "sonnet", "2.1.328", {"Write", "file_path", "content"}, {"Read", "file_path", ""}},
      // Its file tools take absolute paths only.
      {"qwen", "qwen", "modelo-bench", "0.24.4", {"write_file", "file_path", "content", true},
       {"read_file", "file_path", "", true}}};
  for (const Cliente &cl : clientes) {
    // A missing client skips only its own round; the other one is still measured.
    if (!QFileInfo(QDir(bin).filePath(QString::fromLatin1(cl.comando))).isExecutable()) {
      std::printf("%s não está instalado em tools/clis/npm: sem a sua rodada\n", cl.runtime);
      continue;
    }
    // One model object serves both clients, so its tool names must be switched before the proof
    // and the floor of each.
    modelo.escrita = cl.escrita;
    modelo.leitura = cl.leitura;
    ProviderProfile p;
    p.id = QString::fromLatin1(cl.runtime) + QStringLiteral("-bench");
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = QString::fromLatin1(cl.runtime);
    p.model = QString::fromLatin1(cl.modelo);
    p.modelInfo = Json{{cl.modelo, {{"context_window", 200000}}}};
    const PerfilDoTransporte t = PerfilDoTransporte::deJson(p.toJson());
    CertificacaoCode c;
    const double projeto = medir([&] {
      c = esperar(CertificacaoDeModelo::sondarRuntimeOficialCompleta(p.model, p, runtimeOficialTransport(),
                                                                     QString::fromLatin1(cl.versao)));
    });
    // An unapproved run does not stop the bench: its failed proofs are listed and its time is
    // still printed, so read the ratio together with this text.
    if (!c.completa()) {
      std::printf("  (%s não aprovado: %s)\n", cl.runtime, qPrintable(c.motivo));
      for (const auto &[k, v] : c.provas)
        if (!v.aprovado) std::printf("    %s: %s\n", qPrintable(nomeDe(k)), qPrintable(v.detalhe));
    }
    // A new folder for each client, so the first run of the floor never finds files left by
    // another. It outlives the runs because `esperar` returns only when they are over.
    QTemporaryDir pasta;
    const double limiteMs = medir([&] { esperar(pisoDoCliente(runtimeOficialTransport(), t, pasta.path())); });
    const QByteArray nome = QByteArray(cl.runtime) + " 200000";
    linha(nome.constData(), projeto, limiteMs);
  }
  return 0;
}
