// The agent's project tools against the plain way of doing the same work, in
// one run: `rodar_comando` of `true` in the conversation's terminal against
// `true` as a bare process; `validar_projeto` on a pytest fixture against
// `python3 -m pytest` run directly; `consultar_banco` through a Django
// project's database shell against the sqlite3 shell on the same file; a
// semantic rename of a function used by 50 files through
// `linguagem_renomear` (a clangd session of its own, every edited file past
// the gate and the fence, the writes and their checkpoint) against the same
// "textDocument/rename" request sent straight to clangd, in a session started
// for it as the tool does, and in one already open.
#include "../razoes.h"
#include "core/codigo/lsp.h"
#include "core/codigo/sessao_lsp.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/terminal/comandos_das_ferramentas.h"
#include "core/terminal/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

Ferramentas *ferramentas = nullptr;
QString pasta;      // the Python project: pytest and Django
QString renomeada;  // the C++ project of the rename

RespostaFerramenta chamar(const char *nome, Json args, const QString &raiz = pasta, const QString &resposta = {}) {
  PedidoFerramenta p;
  p.id = QStringLiteral("b");
  p.nome = QString::fromUtf8(nome);
  p.argumentos = std::move(args);
  ContextoDaChamada c;
  Projeto projeto;
  projeto.nome = QStringLiteral("bench");
  projeto.caminho = raiz;
  c.projeto = projeto;
  c.conversaId = QStringLiteral("bench");
  c.mensagemId = resposta;
  return QCoro::waitFor(ferramentas->atender(p, c));
}

int processo(const QString &programa, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(programa, args);
  p.waitForFinished(120000);
  return p.exitCode();
}

void escrever(const QString &raiz, const QString &nome, const QByteArray &b) {
  QFile f(raiz + QLatin1Char('/') + nome);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

void BM_RodarComando(benchmark::State &s) {
  for (auto _ : s)
    if (!chamar("rodar_comando", Json{{"comando", "true"}}).ok) s.SkipWithError("o comando falhou");
}

void BM_ProcessoCru(benchmark::State &s) {
  for (auto _ : s)
    if (processo(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("true")}) != 0)
      s.SkipWithError("o processo falhou");
}

void BM_ValidarProjeto(benchmark::State &s) {
  for (auto _ : s)
    if (!chamar("validar_projeto", Json::object()).ok) s.SkipWithError("a validação falhou");
}

void BM_PytestDireto(benchmark::State &s) {
  for (auto _ : s)
    if (processo(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("pytest")}) != 0)
      s.SkipWithError("o pytest falhou");
}

const char *const kConsulta = "SELECT nome FROM pedidos ORDER BY id";

void BM_ConsultarBanco(benchmark::State &s) {
  for (auto _ : s)
    if (!chamar("consultar_banco", Json{{"sql", kConsulta}}).ok) s.SkipWithError("a consulta falhou");
}

void BM_Sqlite3Direto(benchmark::State &s) {
  for (auto _ : s)
    if (processo(QStringLiteral("sqlite3"), {QStringLiteral("db.sqlite3"), QString::fromUtf8(kConsulta)}) != 0)
      s.SkipWithError("o sqlite3 falhou");
}

// ---------------------------------------------------------------- rename

// clangd renames across at most 50 files by default: the header, its source
// and 48 users.
constexpr int kUsuarios = 48;
QString cabecalhoComum;
std::optional<ServidorLsp> clangd;
std::unique_ptr<_SessaoLsp> aberta;
int rodada = 0;

void gerarProjetoCpp() {
  escrever(renomeada, QStringLiteral("comum.h"), "#pragma once\nint soma(int a, int b);\n");
  escrever(renomeada, QStringLiteral("comum.cpp"), "#include \"comum.h\"\nint soma(int a, int b) { return a + b; }\n");
  Json db = Json::array();
  for (int i = -1; i < kUsuarios; ++i) {
    const QString nome = i < 0 ? QStringLiteral("comum.cpp") : QStringLiteral("f%1.cpp").arg(i);
    if (i >= 0)
      escrever(renomeada, nome,
               QStringLiteral("#include \"comum.h\"\nint f%1() { return soma(%1, 2); }\n").arg(i).toUtf8());
    db.push_back(Json{{"directory", json::u8(renomeada)},
                      {"file", json::u8(renomeada + QLatin1Char('/') + nome)},
                      {"command", json::u8(QStringLiteral("clang++ -std=c++17 -c ") + nome)}});
  }
  escrever(renomeada, QStringLiteral("compile_commands.json"), QByteArray::fromStdString(db.dump()));
}

Json pedidoDeRenomear(const QString &novo) {
  Json p = Json::object();
  p["textDocument"]["uri"] = json::u8(uriDeArquivo(cabecalhoComum));
  p["position"]["line"] = 1;
  p["position"]["character"] = 4;
  p["newName"] = json::u8(novo);
  return p;
}

// The tool alternates between two names, so every round renames the same
// 50 places; each round is a turn of its own, with its own checkpoint.
void BM_RenomearPelaFerramenta(benchmark::State &s) {
  for (auto _ : s) {
    const QString novo = (rodada % 2 == 0) ? QStringLiteral("somar") : QStringLiteral("soma");
    const RespostaFerramenta r =
        chamar("linguagem_renomear",
               Json{{"caminho", "comum.h"}, {"linha", 2}, {"coluna", 5}, {"novo_nome", json::u8(novo)}}, renomeada,
               QStringLiteral("resposta-") + QString::number(rodada++));
    if (!r.ok) s.SkipWithError(r.texto.toStdString().c_str());
  }
}

// What the tool's session does before its request: start, open the file,
// wait for the index; then the one request.
void BM_RenomearNoClangdNovo(benchmark::State &s) {
  for (auto _ : s) {
    const bool ok = QCoro::waitFor([]() -> QCoro::Task<bool> {
      std::unique_ptr<_SessaoLsp> sessao = co_await _SessaoLsp::iniciar(*clangd, renomeada, 60000);
      co_await sessao->abrirDocumento(cabecalhoComum);
      const bool indexado = co_await sessao->esperarFimDoProgresso(600000);
      const Json r =
          co_await sessao->pedir(QStringLiteral("textDocument/rename"), pedidoDeRenomear(QStringLiteral("somar")));
      co_await sessao->fechar();
      co_return indexado && r.is_object() && !r.empty();
    }());
    if (!ok) s.SkipWithError("o clangd não renomeou");
  }
}

void BM_RenomearNoClangdAberto(benchmark::State &s) {
  for (auto _ : s) {
    const Json r =
        QCoro::waitFor(aberta->pedir(QStringLiteral("textDocument/rename"), pedidoDeRenomear(QStringLiteral("somar"))));
    if (!r.is_object() || r.empty()) s.SkipWithError("o clangd não renomeou");
  }
}

BENCHMARK(BM_RodarComando)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_ProcessoCru)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_ValidarProjeto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PytestDireto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConsultarBanco)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Sqlite3Direto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RenomearPelaFerramenta)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RenomearNoClangdNovo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RenomearNoClangdAberto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir raiz;
  pasta = raiz.filePath(QStringLiteral("proj"));
  renomeada = caminhoCanonico(raiz.path()) + QStringLiteral("/cpp");
  cabecalhoComum = renomeada + QStringLiteral("/comum.h");
  const QString bin = raiz.filePath(QStringLiteral("bin"));
  for (const QString &p : {pasta, renomeada, bin}) QDir().mkpath(p);
  // The system Python (pytest, Django) first on the shell's path.
  QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python3"));
  QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python"));
  const QString shell = raiz.filePath(QStringLiteral("shell"));
  escrever(raiz.path(), QStringLiteral("shell"),
           "#!/bin/sh\nPATH='" + bin.toUtf8() + "':$PATH\nexport PATH\nexec /bin/bash --norc \"$@\"\n");
  QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  escrever(pasta, QStringLiteral("pyproject.toml"), "[project]\nname = \"bench\"\n");
  escrever(pasta, QStringLiteral("test_conta.py"), "def test_soma():\n    assert 1 + 1 == 2\n");
  escrever(pasta, QStringLiteral("manage.py"),
           "import os, sys\nos.environ.setdefault('DJANGO_SETTINGS_MODULE', 'config')\n"
           "from django.core.management import execute_from_command_line\n"
           "execute_from_command_line(sys.argv)\n");
  escrever(pasta, QStringLiteral("config.py"),
           "from pathlib import Path\nSECRET_KEY = 'bench'\nINSTALLED_APPS = []\n"
           "DATABASES = {'default': {'ENGINE': 'django.db.backends.sqlite3', "
           "'NAME': Path(__file__).parent / 'db.sqlite3'}}\n");
  processo(QStringLiteral("sqlite3"), {QStringLiteral("db.sqlite3"),
                                       QStringLiteral("CREATE TABLE pedidos(id INTEGER PRIMARY KEY, nome TEXT);"
                                                      "INSERT INTO pedidos(nome) VALUES ('bolo'), ('torta');")});
  gerarProjetoCpp();
  clangd = Lsp::descobrir(cabecalhoComum);
  if (!clangd) {
    std::fprintf(stderr, "clangd ausente\n");
    return 1;
  }

  GanchosDePermissoes &g = ganchosDePermissoes();
  g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
  g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
  ServicosDoTerminal s;
  s.shell = shell;
  s.pastaDeTrabalho = [] { return pasta; };
  Terminais terminais(s);
  Projetos projetos(nullptr);
  Checkpoints checkpoints{QString()};
  Ferramentas f(&projetos, &checkpoints);
  ligarComandosAoTerminal(f.ganchos.comandos, terminais);
  // As the program binds it: the service's edits, written by the tool.
  f.ganchos.linguagem.prepararRenomeacao = [](QString arquivo, qint64 linha, qint64 coluna, QString novo,
                                              QString r) -> QCoro::Task<Ferramentas::Ganchos::Linguagem::Renomeacao> {
    const RenomeacaoLsp e = co_await Lsp::instance().prepararRenomeacao(arquivo, linha, coluna, novo, r);
    Ferramentas::Ganchos::Linguagem::Renomeacao l;
    for (const EdicaoLsp &x : e.edicoes) l.edicoes.append({x.caminho, x.texto});
    l.deFora = e.deFora;
    co_return l;
  };
  ferramentas = &f;

  // The open session reads the project once before its requests are timed.
  aberta = QCoro::waitFor(_SessaoLsp::iniciar(*clangd, renomeada, 60000));
  QCoro::waitFor([]() -> QCoro::Task<bool> {
    co_await aberta->abrirDocumento(cabecalhoComum);
    co_return co_await aberta->esperarFimDoProgresso(600000);
  }());

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("rodar_comando(true) no terminal x processo cru", "BM_RodarComando/iterations:100/real_time",
                "BM_ProcessoCru/iterations:100/real_time", 0);
  coletor.linha("validar_projeto (pytest) x python3 -m pytest", "BM_ValidarProjeto/iterations:5/real_time",
                "BM_PytestDireto/iterations:5/real_time", 0);
  coletor.linha("consultar_banco (Django dbshell) x sqlite3", "BM_ConsultarBanco/iterations:10/real_time",
                "BM_Sqlite3Direto/iterations:10/real_time", 0);
  coletor.linha("linguagem_renomear (50 arquivos) x rename num clangd novo",
                "BM_RenomearPelaFerramenta/iterations:6/real_time", "BM_RenomearNoClangdNovo/iterations:6/real_time", 0);
  coletor.linha("linguagem_renomear (50 arquivos) x rename no clangd aberto",
                "BM_RenomearPelaFerramenta/iterations:6/real_time", "BM_RenomearNoClangdAberto/iterations:50/real_time",
                0);
  QCoro::waitFor([]() -> QCoro::Task<bool> {
    co_await aberta->fechar();
    co_return true;
  }());
  aberta.reset();
  QCoro::waitFor(terminais.fecharTodos());
  return 0;
}
