// The task record, its stored form and the pure parts of isolation: the
// Windows scripts as text and the parsers of the Windows listings over
// captured samples.

#include "core/tarefas/isolamento_tarefa.h"
#include "core/tarefas/tarefa.h"

#include <gtest/gtest.h>

namespace {

Json doc(const char *t) { return *json::ler(std::string(t)); }

} // namespace

TEST(Tarefa, LeituraTolerante) {
  const Tarefa a = Tarefa::fromJson(doc(R"({"id":"t1","estado":"desconhecido","inicio":12.9,"remota":"sim"})"));
  EXPECT_EQ(a.estado, EstadoTarefa::parada);
  EXPECT_EQ(a.tipo, TipoTarefa::comando);
  EXPECT_EQ(a.inicio, 12);
  EXPECT_FALSE(a.remota);
  EXPECT_EQ(a.politicaRede, QStringLiteral("permissoes"));
  EXPECT_EQ(a.mecanismoIsolamento, QStringLiteral("monitor Vexora"));
  EXPECT_FALSE(a.ferramentasHerdadas);
  // A present but null tool list allows nothing.
  const Tarefa b = Tarefa::fromJson(doc(R"({"id":"a1","tipo":"agente","ferramentas_herdadas":null})"));
  ASSERT_TRUE(b.ferramentasHerdadas);
  EXPECT_FALSE(b.permiteFerramenta(QStringLiteral("ler_arquivo")));
  const Tarefa c = Tarefa::fromJson(
      doc(R"({"id":"a2","perfil_agente":{"nome":"Revisor","ferramentas_permitidas":["ler_arquivo"]}})"));
  EXPECT_TRUE(c.permiteFerramenta(QStringLiteral("ler_arquivo")));
  EXPECT_FALSE(c.permiteFerramenta(QStringLiteral("rodar_comando")));
  EXPECT_EQ(c.resumo(0)["perfil_agente"], "Revisor");
  // Wrong kinds and impossible dates make only this entry unreadable.
  EXPECT_THROW(Tarefa::fromJson(doc(R"({"id":"x","inicio":"ontem"})")), std::runtime_error);
  EXPECT_THROW(Tarefa::fromJson(doc(R"({"id":"x","fim":1e300})")), std::runtime_error);
  EXPECT_THROW(Tarefa::fromJson(doc(R"({"id":"x","fim":9000000000000000})")), std::runtime_error);
}

TEST(Tarefa, IdaEVoltaGuardaOsCamposEASaidaSoDoAgente) {
  Tarefa t;
  t.id = QStringLiteral("t1");
  t.titulo = QStringLiteral("build");
  t.codigoSaida = 2;
  t.pid = 42;
  t.permissoesHerdadas.insert(QStringLiteral("arquivos"), QStringLiteral("perguntar"));
  t._adicionarEvento(QStringLiteral("inicio"), QStringLiteral("Executor iniciado"), {}, 5);
  t._escrever(QStringLiteral("não guardada"));
  const Json j = t.toJson();
  EXPECT_FALSE(j.contains("saida"));
  EXPECT_FALSE(j["eventos"][0].contains("detalhe"));
  const Tarefa v = Tarefa::fromJson(j);
  EXPECT_EQ(v.codigoSaida, 2);
  EXPECT_EQ(v.pid, 42);
  EXPECT_FALSE(v.fim);
  EXPECT_EQ(v.permissoesHerdadas.value(QStringLiteral("arquivos")), QStringLiteral("perguntar"));
  EXPECT_EQ(json::texto(v.toJson()), json::texto(j));
  // The summary's keys in their order, with the optional ones.
  const Json r = v.resumo(3000);
  std::vector<std::string> ordem;
  for (auto it = r.begin(); it != r.end(); ++it) ordem.push_back(it.key());
  EXPECT_EQ(ordem, (std::vector<std::string>{"id", "titulo", "estado", "segundos", "codigo_saida", "tipo", "pid",
                                             "tokens_usados", "eventos", "isolamento", "mecanismo_isolamento",
                                             "politica_rede"}));
}

TEST(Tarefa, SaidaCortadaEEventosLimitados) {
  Tarefa t;
  t._escrever(QString(59999, u'a'));
  t._escrever(QStringLiteral("bc"));
  EXPECT_TRUE(t.saida().startsWith(QStringLiteral("[... início cortado ...]\n")));
  EXPECT_EQ(t.saida().size(), 60000 + 25);
  EXPECT_TRUE(t.saida().endsWith(QStringLiteral("abc")));
  for (int i = 0; i < 201; ++i) t._adicionarEvento(QString::number(i), {}, {}, i);
  EXPECT_EQ(t.eventos.size(), 200);
  EXPECT_EQ(t.eventos.first().tipo, QStringLiteral("1"));
}

TEST(Tarefa, RotuloDaConsulta) {
  struct Caso {
    EstadoTarefa estado;
    std::optional<qint64> codigo;
    const char16_t *esperado;
  };
  const Caso casos[] = {
      {EstadoTarefa::rodando, {}, u"b — rodando"},
      {EstadoTarefa::pausada, {}, u"b — pausada"},
      {EstadoTarefa::terminou, 0, u"b — concluída"},
      {EstadoTarefa::falhou, 3, u"b — falhou (saída 3)"},
      {EstadoTarefa::falhou, {}, u"b — falhou"},
      {EstadoTarefa::parada, {}, u"b — parada"},
  };
  for (const Caso &c : casos) {
    Tarefa t;
    t.titulo = QStringLiteral("b");
    t.estado = c.estado;
    t.codigoSaida = c.codigo;
    EXPECT_EQ(rotuloDaConsultaDeTarefa(t), QString::fromUtf16(c.esperado));
  }
}

TEST(Isolamento, ScriptsDoWindowsComoTexto) {
  const QString s = scriptJobObjectWindows(90, QStringLiteral("C:\\t\\run.cmd"), 4096, QStringLiteral("C:\\it's"), 64);
  EXPECT_TRUE(s.startsWith(QStringLiteral("$ErrorActionPreference = 'Stop'\n")));
  EXPECT_TRUE(s.contains(QStringLiteral("$job = [VexoraJob]::Create(4294967296, 64, 9000)")));
  EXPECT_TRUE(s.contains(QStringLiteral("-WorkingDirectory 'C:\\it''s' -WindowStyle Hidden -PassThru")));
  EXPECT_TRUE(s.contains(QStringLiteral("'/d','/s','/c',\"'C:\\t\\run.cmd'\"")));
  EXPECT_TRUE(s.endsWith(QStringLiteral("$process.WaitForExit()\nexit $process.ExitCode")));
  for (const char *c : {"0x8;", "0x100;", "0x2000;", "0x1;", "0x4;", "job, 9, ptr", "job, 15, ptr"})
    EXPECT_TRUE(s.contains(QString::fromLatin1(c))) << c;
  EXPECT_TRUE(scriptJobObjectWindows(100, {}, 512, {}, 4).contains(QStringLiteral("Create(536870912, 4, 0)")));
  EXPECT_TRUE(scriptJobObjectWindows(50, {}, 64, {}, 4).contains(QStringLiteral("Create(67108864, 4, 5000)")));
  // PowerShell closes a literal at the typographic quotes too.
  EXPECT_EQ(_psLiteral(QStringLiteral("a'b\u2018c\u201Bd")), QStringLiteral("'a''b\u2018\u2018c\u201B\u201Bd'"));
  EXPECT_EQ(_literalShell(QStringLiteral("it's")), QStringLiteral("'it'\"'\"'s'"));
  EXPECT_EQ(scriptRunCmd(QStringLiteral("C:\\c.cmd"), QStringLiteral("C:\\o.log"), QStringLiteral("C:\\exit.code")),
            QStringLiteral("@echo off\r\ncall \"C:\\c.cmd\" >> \"C:\\o.log\" 2>&1\r\nset \"vexora_rc=%errorlevel%\"\r\n"
                           "> \"C:\\exit.code.tmp\" echo %vexora_rc%\r\nmove /Y \"C:\\exit.code.tmp\" \"C:\\exit.code\" "
                           ">nul\r\nexit /b %vexora_rc%\r\n"));
}

TEST(Isolamento, ListagensDoWindows) {
  // Captured: the fenced host 100, its cmd 200 and one program 300; an
  // unrelated 400; a bad entry; a second listing for 300 replaces the first.
  const QString lista = QStringLiteral(
      R"([{"ProcessId":100,"ParentProcessId":4,"WorkingSetSize":1000},{"ProcessId":200,"ParentProcessId":100,"WorkingSetSize":2000},)"
      R"({"ProcessId":300,"ParentProcessId":1,"WorkingSetSize":9},{"ProcessId":300,"ParentProcessId":200,"WorkingSetSize":-5},)"
      R"({"ProcessId":400,"ParentProcessId":4,"WorkingSetSize":7},{"ProcessId":"x","ParentProcessId":100},5])");
  EXPECT_EQ(processosArvoreWindows(lista, 100), 3);
  EXPECT_EQ(memoriaArvoreWindowsBytes(lista, 100), 3000);
  EXPECT_EQ(processosArvoreWindows(QStringLiteral(R"({"ProcessId":7,"ParentProcessId":1})"), 7), 1);
  EXPECT_EQ(processosArvoreWindows(QStringLiteral("[]"), 9), 1);  // the root counts even when unseen
  EXPECT_THROW(processosArvoreWindows(QStringLiteral("Get-CimInstance : acesso negado"), 1), std::runtime_error);
  const QString cpu = QStringLiteral("100 4 10\r\n200 100 12,5\r\n\r\n300 200 -3\n400 4 50\nlixo\n500 100\n");
  EXPECT_DOUBLE_EQ(cpuArvorePercentual(cpu, 100, 2), 11.25);
  EXPECT_DOUBLE_EQ(cpuArvorePercentual(cpu, 100, 0), 22.5);
  EXPECT_DOUBLE_EQ(cpuArvorePercentual(QStringLiteral("1 0 900"), 1, 1), 100.0);
  EXPECT_EQ(_contarArvore({{2, 1}, {3, 2}, {4, 2}, {5, 9}}, 1), 4);
}
