// The agent's command tools against the plain way of doing the same work:
// `rodar_comando` of `true` in the conversation's terminal against `true`
// as a bare process; `validar_projeto` on a pytest fixture against
// `python3 -m pytest` run directly; `consultar_banco` through a Django
// project's database shell against the sqlite3 shell on the same file.
#include "../razoes.h"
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
QString pasta;

RespostaFerramenta chamar(const char *nome, Json args) {
  PedidoFerramenta p;
  p.id = QStringLiteral("b");
  p.nome = QString::fromUtf8(nome);
  p.argumentos = std::move(args);
  ContextoDaChamada c;
  Projeto projeto;
  projeto.nome = QStringLiteral("bench");
  projeto.caminho = pasta;
  c.projeto = projeto;
  c.conversaId = QStringLiteral("bench");
  return QCoro::waitFor(ferramentas->atender(p, c));
}

int processo(const QString &programa, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(programa, args);
  p.waitForFinished(120000);
  return p.exitCode();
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

BENCHMARK(BM_RodarComando)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_ProcessoCru)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_ValidarProjeto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PytestDireto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConsultarBanco)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Sqlite3Direto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void escrever(const QString &nome, const QByteArray &b) {
  QFile f(pasta + QLatin1Char('/') + nome);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir raiz;
  pasta = raiz.filePath(QStringLiteral("proj"));
  const QString bin = raiz.filePath(QStringLiteral("bin"));
  QDir().mkpath(pasta);
  QDir().mkpath(bin);
  // The system Python (pytest, Django) first on the shell's path.
  QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python3"));
  QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python"));
  const QString shell = raiz.filePath(QStringLiteral("shell"));
  {
    QFile f(shell);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nPATH='" + bin.toUtf8() + "':$PATH\nexport PATH\nexec /bin/bash --norc \"$@\"\n");
  }
  QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  escrever(QStringLiteral("pyproject.toml"), "[project]\nname = \"bench\"\n");
  escrever(QStringLiteral("test_conta.py"), "def test_soma():\n    assert 1 + 1 == 2\n");
  escrever(QStringLiteral("manage.py"), "import os, sys\nos.environ.setdefault('DJANGO_SETTINGS_MODULE', 'config')\n"
                                        "from django.core.management import execute_from_command_line\n"
                                        "execute_from_command_line(sys.argv)\n");
  escrever(QStringLiteral("config.py"), "from pathlib import Path\nSECRET_KEY = 'bench'\nINSTALLED_APPS = []\n"
                                        "DATABASES = {'default': {'ENGINE': 'django.db.backends.sqlite3', "
                                        "'NAME': Path(__file__).parent / 'db.sqlite3'}}\n");
  processo(QStringLiteral("sqlite3"), {QStringLiteral("db.sqlite3"),
                                       QStringLiteral("CREATE TABLE pedidos(id INTEGER PRIMARY KEY, nome TEXT);"
                                                      "INSERT INTO pedidos(nome) VALUES ('bolo'), ('torta');")});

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
  ferramentas = &f;

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("rodar_comando(true) no terminal x processo cru", "BM_RodarComando/iterations:100/real_time",
                "BM_ProcessoCru/iterations:100/real_time", 0);
  coletor.linha("validar_projeto (pytest) x python3 -m pytest", "BM_ValidarProjeto/iterations:5/real_time",
                "BM_PytestDireto/iterations:5/real_time", 0);
  coletor.linha("consultar_banco (Django dbshell) x sqlite3", "BM_ConsultarBanco/iterations:10/real_time",
                "BM_Sqlite3Direto/iterations:10/real_time", 0);
  QCoro::waitFor(terminais.fecharTodos());
  return 0;
}
