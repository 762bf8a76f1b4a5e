/*
 * Checks with GoogleTest the functions that turn tool-call and task-execution records into the
 * titles, icons, tones and labels of cards, and the store that remembers which sections are open.
 * Most tests are tables: a local struct holds the input and the expected result, and one loop runs
 * the rows and streams the input or case name so that a failure can be traced to its row. The
 * helpers in the unnamed namespace build call records and UTF-8 strings for the tables. The rule
 * tests build their own records and share nothing, while the last test works on static state and
 * clears it before and after.
 */
#include "ui/zade/estado_das_sanfonas.h"
#include "ui/zade/regras_dos_cartoes.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString. Without it a failed comparison would not show the string as readable
// text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace cartoes;

namespace {

// Only the tool name is required. The optional texts come in the order difference, detail, output,
// diff, so a row that needs just a diff must pass empty strings for the ones before it. The label
// copies the tool name, and fromUtf8 keeps accented literals intact.
AcaoDaIa acao(const char *ferramenta, bool ok = true, const char *diferenca = "", const char *detalhe = "",
              const char *saida = "", const char *diff = "") {
  AcaoDaIa a;
  a.ferramenta = QString::fromUtf8(ferramenta);
  a.rotulo = a.ferramenta;
  a.ok = ok;
  a.diferenca = QString::fromUtf8(diferenca);
  a.detalhe = QString::fromUtf8(detalhe);
  a.saida = QString::fromUtf8(saida);
  a.diff = QString::fromUtf8(diff);
  return a;
}

// Needs the parentheses at each call: u8("x") calls this function, while u8"x" would be the
// language's own UTF-8 literal and not a QString.
QString u8(const char *s) { return QString::fromUtf8(s); }

} // namespace

// The order of the rules is what matters here. "mcp_rodar_comando" also contains "rodar_comando",
// yet it must get the hub icon, so the mcp rule has to be tried first. Matching is case-sensitive:
// "LER_ARQUIVO" falls through to the default auto_awesome, as do an empty name and "git_commit".
TEST(RegrasDosCartoes, IconeDaFerramentaPelaPrimeiraLinhaQueCasa) {
  struct Caso {
    const char *ferramenta, *icone, *estilo;
    QRgb cor;
  } casos[] = {
      {"mcp_agente", "hub", "outlined", 0xFF0F8A83},
      {"mcp_rodar_comando", "hub", "outlined", 0xFF0F8A83},
      {"rodar_comando", "terminal", "rounded", 0xFF5872A8},
      {"abrir_terminal", "terminal", "rounded", 0xFF5872A8},
      {"ver_aparelho", "image", "outlined", 0xFFB87534},
      {"gerar_imagem", "image", "outlined", 0xFFB87534},
      {"ler_pagina", "travel_explore", "outlined", 0xFF16858B},
      {"pesquisar_web", "travel_explore", "outlined", 0xFF16858B},
      {"ler_arquivo", "description", "outlined", 0xFF5872A8},
      {"aplicar_patch", "edit_note", "rounded", 0xFF328465},
      {"editar_planilha", "table_chart", "outlined", 0xFF328465},
      {"criar_documento", "article", "outlined", 0xFF5872A8},
      {"criar_apresentacao", "slideshow", "outlined", 0xFFB87534},
      {"listar_pasta", "folder", "outlined", 0xFFB87534},
      {"remover_arquivo", "delete_outline", "rounded", 0xFFB87534},
      {"plano_de_trabalho", "fact_check", "outlined", 0xFF328465},
      {"git_commit", "auto_awesome", "outlined", 0xFF7A68A6},
      {"", "auto_awesome", "outlined", 0xFF7A68A6},
      {"LER_ARQUIVO", "auto_awesome", "outlined", 0xFF7A68A6},
  };
  for (const Caso &c : casos) {
    const Icone i = estiloDaFerramenta(u8(c.ferramenta));
    // The extra parentheses around the expected value are required, because the preprocessor would
    // otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(i, (Icone{u8(c.icone), u8(c.estilo), c.cor})) << c.ferramenta;
  }
  // The first flag makes the fourth argument replace the tool's own colour. The second flag, tried
  // on black, gives an opaque grey of 77 per channel. With neither flag the colour passes through
  // unchanged.
  EXPECT_EQ(corDoIcone(0xFF5872A8, true, false, 0xFFB3261E), 0xFFB3261Eu);
  EXPECT_EQ(corDoIcone(0xFF000000, false, true, 0), qRgb(77, 77, 77));
  EXPECT_EQ(corDoIcone(0xFF5872A8, false, false, 0), 0xFF5872A8u);
}

// The total adds finished and running calls: one action plus two running labels gives "Usando 3
// ferramentas". While closed, the header shows the last running label and spins; once open, it
// does neither. A failure count stays visible when open, as "duas falhas" shows. The icon's tool
// name is filled only in the row with a single finished call and nothing running.
TEST(RegrasDosCartoes, CabecalhoDasFerramentasContaFalhasEChamadasEmCurso) {
  struct Caso {
    const char *nome;
    QList<AcaoDaIa> acoes;
    QStringList emCurso;
    bool aberto;
    const char *titulo, *resumo, *icone;
    bool erro, girando;
  } casos[] = {
      {"uma falhou", {acao("ler_arquivo"), acao("rodar_comando", false)}, {}, false, "2 ferramentas", "1 falha", "",
       true, false},
      {"uma leitura", {acao("ler_arquivo")}, {}, false, "1 ferramenta", "", "ler_arquivo", false, false},
      {"rodando fechado", {acao("ler_arquivo")}, {"Lendo a.txt", "Lendo b.txt"}, false, "Usando 3 ferramentas",
       "Lendo b.txt...", "", false, true},
      {"rodando aberto", {acao("ler_arquivo")}, {"Lendo a.txt", "Lendo b.txt"}, true, "Usando 3 ferramentas", "", "",
       false, false},
      {"nada", {}, {}, false, "0 ferramentas", "", "", false, false},
      {"duas falhas", {acao("a", false), acao("b", false)}, {}, true, "2 ferramentas", "2 falhas", "", true, false},
  };
  for (const Caso &c : casos) {
    const auto h = cabecalhoDeFerramentas(c.acoes, c.emCurso, c.aberto);
    EXPECT_EQ(h.titulo, u8(c.titulo)) << c.nome;
    EXPECT_EQ(h.resumo, u8(c.resumo)) << c.nome;
    EXPECT_EQ(h.ferramentaDoIcone, u8(c.icone)) << c.nome;
    EXPECT_EQ(h.resumoEmErro, c.erro) << c.nome;
    EXPECT_EQ(h.girando, c.girando) << c.nome;
  }
}

TEST(RegrasDosCartoes, ContadorDeLinhasLimitaAlvoEDuracao) {
  // The arguments are the start and the target of the count. A distance of 120 gives 1400 and one
  // of 500 gives 1450, while a single step from 40 to 41 gives 380.
  EXPECT_EQ(duracaoDoContador(0, 120), 1400);
  EXPECT_EQ(duracaoDoContador(0, 500), 1450);
  EXPECT_EQ(duracaoDoContador(40, 41), 380);
  // The largest qint64 must give the same 1450 as a distance of 500, so the arithmetic may neither
  // overflow nor stretch the duration for a huge target.
  EXPECT_EQ(duracaoDoContador(0, std::numeric_limits<qint64>::max()), 1450);
  // Targets are clamped to 0..999999999. Five billion would not fit a 32-bit int, but the upper
  // limit does; a negative count becomes 0.
  EXPECT_EQ(alvoDoContador(5'000'000'000), 999999999);
  EXPECT_EQ(alvoDoContador(-3), 0);
}

TEST(RegrasDosCartoes, LinhaDaAcaoAbreSoComConteudoETestaSoPaginasEditadas) {
  // Detail, output and diff hold only spaces, a newline and a tab, so whitespace must not count as
  // content. The next check shows that a diff alone is enough to make the row open.
  EXPECT_FALSE(acaoExpansivel(acao("ler_arquivo", true, "", "  ", "\n", " \t")));
  EXPECT_TRUE(acaoExpansivel(acao("ler_arquivo", true, "", "", "", "+a")));
  // An edit needs both an editing tool and a difference that is not blank; success plays no part,
  // since the failed write still counts as one. The test button also needs success and a page-like
  // extension, compared without regard to case: "index.HTML" passes, "src/app.js" does not.
  struct Caso {
    AcaoDaIa a;
    bool edicao, testar;
  } casos[] = {
      {acao("escrever_arquivo", true, "+3 -0", "C:\\site\\index.HTML"), true, true},
      {acao("ler_arquivo", true, "+3 -0", "C:\\site\\index.HTML"), false, false},
      {acao("escrever_arquivo", false, "+3 -0", "C:\\site\\index.HTML"), true, false},
      {acao("escrever_arquivo", true, "  ", "index.html"), false, false},
      {acao("editar_arquivo", true, "+1 -1", "src/app.js"), true, false},
      {acao("remover_arquivo", true, "-4", "/tmp/desenho.svg"), true, true},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(acaoEhEdicaoDeArquivo(c.a), c.edicao) << c.a.ferramenta.toStdString() << c.a.detalhe.toStdString();
    EXPECT_EQ(podeTestar(c.a), c.testar) << c.a.ferramenta.toStdString() << c.a.detalhe.toStdString();
  }
}

// The words before a temporary-area path stay on their line.
TEST(RegrasDosCartoes, CaminhoDaAreaTemporariaTrocaSoOCaminho) {
  // The replaced part runs from the path's root through the folder just below areas_de_tarefa, so
  // "/x/areas_de_tarefa/t1/a" keeps only "/a" after the label. The rest of the path keeps its own
  // separators, the folder name matches in any letter case, and each line of a multi-line text is
  // handled. A name with no separator after it is left alone.
  struct Caso {
    const char *entrada, *saida;
  } casos[] = {
      {"C:\\Dados\\tmp\\areas_de_tarefa\\t42\\src\\app.js", "Área temporária do Vexora → Projeto\\src\\app.js"},
      {"Erro em C:\\Dados\\areas_de_tarefa\\t42\\src\\app.js: falhou",
       "Erro em Área temporária do Vexora → Projeto\\src\\app.js: falhou"},
      {"gravado em /home/ana/.vexora/AREAS_DE_TAREFA/t7/lib/a.txt",
       "gravado em Área temporária do Vexora → Projeto/lib/a.txt"},
      {"a: /x/areas_de_tarefa/t1/a\nb: /y/areas_de_tarefa/t2/b",
       "a: Área temporária do Vexora → Projeto/a\nb: Área temporária do Vexora → Projeto/b"},
      {"nada aqui /home/ana/projeto/src", "nada aqui /home/ana/projeto/src"},
      {"areas_de_tarefa sem barra", "areas_de_tarefa sem barra"},
  };
  for (const Caso &c : casos) EXPECT_EQ(caminhoDeAreaParaExibicao(u8(c.entrada)), u8(c.saida)) << c.entrada;
  // A long path without the folder goes through untouched and fast.
  const QString longo = QStringLiteral("/a").repeated(2000) + QStringLiteral("/areas_de_tarefa");
  // The folder name comes last with no separator behind it, so after 4000 characters of "/a" a
  // match can only be ruled out at the very end. That is the costly case for a search that retries
  // from every slash. Only the text is asserted, not the time.
  EXPECT_EQ(caminhoDeAreaParaExibicao(longo), longo);
}

TEST(RegrasDosCartoes, ChipDeDiferencaELinhasDoDiff) {
  // The first token with each sign wins, whatever their order: "-2 +5 +9" gives "+5" and "-2". The
  // parts stay text, so "-x" and a twelve-digit number come back as written, and a missing sign
  // gives an empty string.
  struct Caso {
    const char *texto, *mais, *menos;
  } casos[] = {
      {"+12 -3", "+12", "-3"}, {"+0 -0", "+0", "-0"}, {"+7", "+7", ""},
      {"sem numeros", "", ""}, {"-2 +5 +9", "+5", "-2"}, {"+999999999999 -x", "+999999999999", "-x"},
  };
  for (const Caso &c : casos) {
    const auto [mais, menos] = partesDaDiferenca(u8(c.texto));
    EXPECT_EQ(mais, u8(c.mais)) << c.texto;
    EXPECT_EQ(menos, u8(c.menos)) << c.texto;
  }
  // Only the leading sign decides, so the "+++" and "---" file headers count as added and removed
  // lines. Hunk headers and context lines give 0.
  EXPECT_EQ(tipoDaLinhaDoDiff(QStringLiteral("+++ b/a.txt")), 1);
  EXPECT_EQ(tipoDaLinhaDoDiff(QStringLiteral("--- a/a.txt")), -1);
  EXPECT_EQ(tipoDaLinhaDoDiff(QStringLiteral("@@ -1 +1 @@")), 0);
  EXPECT_EQ(tipoDaLinhaDoDiff(QStringLiteral(" contexto")), 0);
}

TEST(RegrasDosCartoes, TotaisETituloDoCartaoDeEdicoes) {
  // The sums are 3 + 10 = 13 and 1 + 0 = 1; "mudou" has no signed number and adds nothing.
  EXPECT_EQ(totais({acao("editar_arquivo", true, "+3 -1"), acao("editar_arquivo", true, "+10 -0"),
                    acao("editar_arquivo", true, "mudou")}),
            (std::pair<qint64, qint64>{13, 1}));
  // Parts that cannot be used add 0 instead of spoiling the sum. This covers "-x", the run of
  // nines too long for qint64, and also 999999999999, which qint64 could hold. Only the "-2" is
  // left, hence {0, 2}.
  EXPECT_EQ(totais({acao("e", true, "+999999999999 -x"), acao("e", true, "+99999999999999999999999 -2")}),
            (std::pair<qint64, qint64>{0, 2}));
  EXPECT_EQ(tituloDasEdicoes(1), QStringLiteral("Editou 1 arquivo"));
  EXPECT_EQ(tituloDasEdicoes(3), QStringLiteral("Editou 3 arquivos"));

  // The record is filled step by step, and the answer stays false for no execution, no checkpoint,
  // and a checkpoint whose files did not change.
  ExecucaoDaTarefa e;
  EXPECT_FALSE(temRevisaoProfissional(std::nullopt, true));
  EXPECT_FALSE(temRevisaoProfissional(e, true));
  e.checkpoint = CheckpointDoTurno{};
  ArquivoDoCheckpoint igual;
  igual.caminho = QStringLiteral("a.txt");
  // Equal hashes before and after mean the file is unchanged, so listing it in the checkpoint does
  // not make it reviewable.
  igual.hashAntes = igual.hashDepois = QStringLiteral("h");
  e.checkpoint->arquivos = {igual};
  EXPECT_FALSE(temRevisaoProfissional(e, true));
  ArquivoDoCheckpoint mudou = igual;
  mudou.caminho = QStringLiteral("b.txt");
  mudou.hashDepois = QStringLiteral("h2");
  e.checkpoint->arquivos = {igual, mudou};
  // One file with differing hashes is enough. The second argument can still switch the review off,
  // as the next line shows, and arquivosAlterados then lists b.txt but not the unchanged a.txt.
  EXPECT_TRUE(temRevisaoProfissional(e, true));
  EXPECT_FALSE(temRevisaoProfissional(e, false));
  EXPECT_EQ(arquivosAlterados(e), QStringList{QStringLiteral("b.txt")});
}

TEST(RegrasDosCartoes, PlanoDoUltimoPlanoBemSucedido) {
  using Passos = QList<PassoDoPlano>;
  // Builds a plan call with only its output and success flag set, since the plan is parsed from
  // the output text.
  const auto plano = [](const char *saida, bool ok = true) { return acao("plano_de_trabalho", ok, "", "", saida); };
  // The result is an optional. It is empty when the only plan failed, when another tool printed
  // the same text, and when no line yields a step: a mark without text, an uppercase "[X]" or a
  // line with no mark.
  EXPECT_FALSE(PassoDoPlano::doUltimoPlano({plano("[x] A", false)}));
  EXPECT_FALSE(PassoDoPlano::doUltimoPlano({acao("ler_arquivo", true, "", "", "[x] A")}));
  EXPECT_FALSE(PassoDoPlano::doUltimoPlano({plano("[x]\n[ ]\r\n[X] Done\nsem marca")}));
  // A lone \r, \r\n and \n each end a line, and spaces around the mark and the text are trimmed.
  // The marks x, > and blank map to "feito", "fazendo" and "pendente".
  EXPECT_EQ(*PassoDoPlano::doUltimoPlano({plano("[x] Write tests\r  [>]   Build  \r\n[ ] Ship")}),
            (Passos{{u8("Write tests"), u8("feito")}, {u8("Build"), u8("fazendo")}, {u8("Ship"), u8("pendente")}}));
  // A later plan wins; a later failed one does not.
  EXPECT_EQ(*PassoDoPlano::doUltimoPlano({plano("[x] um"), plano("[ ] dois"), plano("[x] três", false)}),
            (Passos{{u8("dois"), u8("pendente")}}));
  QString grande;
  for (int i = 0; i < 10000; ++i) grande += QStringLiteral("[x] passo %1\n").arg(i);
  // The number of steps is not capped. The temporary byte array lives until the end of the full
  // expression, and acao has already converted its text to a QString by then.
  EXPECT_EQ(PassoDoPlano::doUltimoPlano({plano(grande.toUtf8().constData())})->size(), 10000);
}

// Exit code 0 is the only one read as success; "desconhecido" and -9 are both errors and are
// quoted in the text. Outer spaces and the final full stop are dropped. After "OK · " a colon
// splits off a state that overrides the success tone: "parada" becomes neutral and "falhou" a
// failure. A line of unknown shape passes through as neutral.
TEST(RegrasDosCartoes, EvidenciasLidasEmLinhasComTom) {
  struct Caso {
    const char *entrada, *texto;
    TomDaLinha tom;
  } casos[] = {
      {"Tarefa 7f3 terminou com código 0.", "Processo 7f3 terminou bem", TomDaLinha::sucesso},
      {"Tarefa 7f3 terminou com código desconhecido", "Processo 7f3 terminou com erro (saída desconhecido)",
       TomDaLinha::falha},
      {"  Tarefa a1 terminou com código -9.  ", "Processo a1 terminou com erro (saída -9)", TomDaLinha::falha},
      {"OK · npm test", "npm test", TomDaLinha::sucesso},
      {"OK · build: parada", "build — parada", TomDaLinha::neutro},
      {"OK · escrever a.txt:   falhou", "escrever a.txt — falhou", TomDaLinha::falha},
      {"FALHA · npm test", "npm test", TomDaLinha::falha},
      {"qualquer coisa", "qualquer coisa", TomDaLinha::neutro},
  };
  for (const Caso &c : casos) EXPECT_EQ(lerEvidencia(u8(c.entrada)), (Linha{u8(c.texto), c.tom})) << c.entrada;
  // The word is found in any letter case, and a type check such as tsc --noEmit counts as
  // verification too. A plain reading does not, which the criteria test below relies on.
  EXPECT_TRUE(ehVerificacao(QStringLiteral("npm TEST")));
  EXPECT_TRUE(ehVerificacao(QStringLiteral("tsc --noEmit")));
  EXPECT_FALSE(ehVerificacao(QStringLiteral("leitura")));
}

TEST(RegrasDosCartoes, EstadoDosCriteriosPelaPrimeiraLinhaQueCasa) {
  // The order matters, because the checks below address criteria by index: 0 the request, 1 the
  // action, 2 protecting earlier content, 3 verification, 4 the report.
  const QStringList criterios{u8("Atender ao pedido: fazer x"), u8("Executar a ação no projeto desta conversa"),
                              u8("Proteger o conteúdo anterior antes de cada alteração"),
                              u8("Verificar o resultado depois da última alteração"),
                              u8("Relatar somente o que foi realmente concluído")};
  using E = EstadoDoCriterio;
  // Keeps only the state of each criterion, in list order, so that a whole outcome can be compared
  // in one line.
  const auto estados = [&](const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes) {
    QList<E> r;
    for (const auto &c : estadoDosCriterios(e, acoes)) r << c.estado;
    return r;
  };
  // Each scenario starts from a copy of this record, so the stage or evidence set in one does not
  // leak into the next. The exception is the last one, which copies the failed record on purpose.
  ExecucaoDaTarefa base;
  base.criterios = criterios;

  ExecucaoDaTarefa falhou = base;
  falhou.etapa = QStringLiteral("falhou");
  // A failed stage marks the request, the action and the report as not met. Protection and
  // verification remain unverified, because nothing speaks for or against them.
  EXPECT_EQ(estados(falhou, {}),
            (QList<E>{E::naoCumprido, E::naoCumprido, E::naoVerificado, E::naoVerificado, E::naoCumprido}));

  ExecucaoDaTarefa andando = base;
  andando.etapa = QStringLiteral("executando");
  andando.evidencias = {u8("OK · npm test")};
  // One successful action meets criterion 1 and the passing npm test meets criterion 3. The others
  // stay open while the task is running.
  EXPECT_EQ(estados(andando, {acao("ler_arquivo")}),
            (QList<E>{E::naoVerificado, E::cumprido, E::naoVerificado, E::cumprido, E::naoVerificado}));
  andando.pendencias = {u8("As alterações ainda não foram verificadas por teste, análise ou build executado depois "
                           "da última edição.")};
  // The pending note outweighs the "OK · npm test" evidence that is still in the record, so
  // criterion 3 turns from met to not met.
  EXPECT_EQ(estados(andando, {})[3], E::naoCumprido);

  ExecucaoDaTarefa leitura = base;
  leitura.evidencias = {u8("OK · leitura"), u8("FALHA · npm test")};
  // "OK · leitura" passed but is no verification, and the npm test is one but failed. Neither
  // meets the criterion, yet a failed check alone leaves it unverified and not refused.
  EXPECT_EQ(estados(leitura, {})[3], E::naoVerificado);
  leitura.pendencias = {u8("A etapa 2 falhou")};
  // The pending failure of a step is what turns both the request and the verification into not
  // met.
  EXPECT_EQ(estados(leitura, {})[0], E::naoCumprido);
  EXPECT_EQ(estados(leitura, {})[3], E::naoCumprido);

  ExecucaoDaTarefa protegido = base;
  protegido.checkpoint = CheckpointDoTurno{};
  protegido.checkpoint->arquivos = {ArquivoDoCheckpoint{}};
  protegido.diario = {RegistroDoDiario{}};
  protegido.diario[0].estado = QStringLiteral("concluida");
  // No actions are passed in here. The journal entry marked "concluida" and the checkpoint with
  // one file are enough to meet the action and protection criteria.
  EXPECT_EQ(estados(protegido, {})[1], E::cumprido);
  EXPECT_EQ(estados(protegido, {})[2], E::cumprido);

  // Starts from the failed record to show that a valid receipt beats the stage: concluded,
  // persistence confirmed and one confirmed action make all five criteria met.
  ExecucaoDaTarefa valido = falhou;
  valido.comprovante = ComprovanteDaTarefa{};
  valido.comprovante->estado = QStringLiteral("concluida");
  valido.comprovante->persistenciaConfirmada = true;
  valido.comprovante->acoesConfirmadas = 1;
  // The parentheses build a list of five copies of the value.
  EXPECT_EQ(estados(valido, {}), QList<E>(5, E::cumprido));
}

TEST(RegrasDosCartoes, ResumoVerificavelDoComprovante) {
  using T = TomDaLinha;
  ComprovanteDaTarefa c;
  c.tipo = QStringLiteral("alteracao_codigo");
  c.estado = QStringLiteral("concluida");
  // Counts of zero give no line of their own. Missing persistence is a failure, while missing
  // verification of a code change is only a warning.
  EXPECT_EQ(itensDoResumoVerificavel(c),
            (QList<Linha>{{u8("Persistência não confirmada"), T::falha},
                          {u8("Nenhuma verificação aprovada depois da última alteração"), T::atencao}}));
  c.persistenciaConfirmada = true;
  c.acoesConfirmadas = 1;
  c.arquivosPersistidos = {u8("a.txt")};
  c.falhas = {u8("o build quebrou")};
  c.verificacoes = {u8("npm test")};
  // The lines come in a fixed order: persistence, actions, files, verifications, failures. Having
  // one verification removes the earlier warning, and counts of one use the singular form.
  EXPECT_EQ(itensDoResumoVerificavel(c), (QList<Linha>{{u8("Persistência confirmada"), T::sucesso},
                                                       {u8("1 ação confirmada"), T::sucesso},
                                                       {u8("1 arquivo persistido: a.txt"), T::sucesso},
                                                       {u8("Verificado · npm test"), T::sucesso},
                                                       {u8("o build quebrou"), T::falha}}));
  ComprovanteDaTarefa passado;
  passado.tipo = QStringLiteral("alteracao_codigo");
  // This receipt has the same kind as the first and no verification either, yet a transferred task
  // gets the neutral handoff line and no warning.
  passado.estado = QStringLiteral("transferida");
  passado.acoesConfirmadas = 3;
  passado.arquivosPersistidos = {u8("a"), u8("b")};
  EXPECT_EQ(itensDoResumoVerificavel(passado), (QList<Linha>{{u8("Persistência não confirmada"), T::falha},
                                                             {u8("3 ações confirmadas"), T::sucesso},
                                                             {u8("2 arquivos persistidos: a, b"), T::sucesso},
                                                             {u8("Handoff recuperável"), T::neutro}}));
}

// A table of execution records read into the header's icon, title and
// summary.
TEST(RegrasDosCartoes, CabecalhoDoCartaoDeTarefaPorRegistro) {
  // The request text is the summary that appears when there are neither actions nor a valid
  // receipt to report.
  const auto registro = [](const char *etapa, bool retomada = false, const char *pedido = "o pedido") {
    ExecucaoDaTarefa e;
    e.etapa = u8(etapa);
    e.retomadaDisponivel = retomada;
    e.pedido = u8(pedido);
    return e;
  };
  // The stored stage is still "verificando", but the valid receipt makes the effective stage
  // concluded. Its row is marked as streaming and must still show the finished icon without
  // spinning.
  ExecucaoDaTarefa comProva = registro("verificando");
  comProva.comprovante = ComprovanteDaTarefa{};
  comProva.comprovante->estado = QStringLiteral("concluida");
  comProva.comprovante->persistenciaConfirmada = true;
  comProva.comprovante->acoesConfirmadas = 2;
  comProva.comprovante->arquivosPersistidos = {u8("a.txt")};
  // The padded " a.txt " must count as the same file as "a.txt", which gives 3 actions but 2
  // changed files.
  const QList<AcaoDaIa> tres{acao("editar_arquivo", true, "+1 -0", "a.txt"),
                             acao("editar_arquivo", true, "+2 -0", " a.txt "),
                             acao("escrever_arquivo", true, "+3 -0", "b.txt")};
  struct Caso {
    const char *nome;
    ExecucaoDaTarefa e;
    QList<AcaoDaIa> acoes;
    bool transmitindo;
    const char *icone;
    TomDaLinha tom;
    bool girando;
    const char *titulo, *resumo;
  } casos[] = {
      {"rodando", registro("executando"), {}, true, "fact_check", TomDaLinha::neutro, true, "Executando a tarefa",
       "o pedido"},
      {"parou no meio", registro("executando"), {}, false, "pause_circle_outline", TomDaLinha::atencao, false,
       "Parou antes de terminar", "o pedido"},
      {"pronta para retomar", registro("planejando", true), {}, false, "pause_circle_outline", TomDaLinha::atencao,
       false, "Execução pronta para retomar", "o pedido"},
      {"concluida", registro("concluida"), tres, false, "task_alt", TomDaLinha::sucesso, false,
       "Tarefa concluída e verificada", "3 ações confirmadas · 2 arquivos alterados"},
      {"desfeita", registro("desfeita"), {}, false, "undo", TomDaLinha::neutro, false, "Alterações desfeitas",
       "o pedido"},
      {"falhou", registro("falhou"), {acao("ler_arquivo", false)}, false, "error_outline", TomDaLinha::falha, false,
       "A tarefa falhou", "1 falha"},
      {"transferida", registro("transferida"), {}, false, "redo", TomDaLinha::neutro, false,
       "Execução retomada no turno seguinte", "o pedido"},
      {"cancelada", registro("cancelada"), {}, false, "block", TomDaLinha::neutro, false, "Retomada cancelada",
       "o pedido"},
      {"prova válida", comProva, {}, true, "task_alt", TomDaLinha::sucesso, false, "Tarefa concluída e verificada",
       "Persistência confirmada · 1 arquivo persistido"},
  };
  // The stage and the streaming flag decide together: "executando" spins while streaming and reads
  // as stopped halfway when not. A record that can be resumed gets the same pause icon but another
  // title.
  for (const Caso &c : casos) {
    const QString efetiva = c.e.etapaEfetiva();
    // The previous view is seeded with the same stage as the current one, so these rows test the
    // header without any memory of earlier stages. The check after the loop covers that memory.
    const EtapaVista vista = etapaAposReconstruir({efetiva, etapaFinal(efetiva)}, efetiva);
    const auto v = visualDoCabecalho(vista, efetiva, c.transmitindo);
    EXPECT_EQ(v.icone.nome, u8(c.icone)) << c.nome;
    EXPECT_EQ(v.tom, c.tom) << c.nome;
    EXPECT_EQ(v.girando, c.girando) << c.nome;
    EXPECT_EQ(tituloVisivel(c.e, vista, c.transmitindo), u8(c.titulo)) << c.nome;
    EXPECT_EQ(resumoDaTarefa(c.e, c.acoes), u8(c.resumo)) << c.nome;
  }
  // Once seen finished, a later running stage keeps the shown stage.
  const EtapaVista vista = etapaAposReconstruir({QStringLiteral("concluida"), true}, QStringLiteral("executando"));
  // The true in the previous view marks a final stage as already seen. That is why "executando"
  // cannot bring the spinner back, even with streaming on.
  EXPECT_EQ(vista.etapa, QStringLiteral("concluida"));
  EXPECT_EQ(visualDoCabecalho(vista, QStringLiteral("executando"), true).icone.nome, QStringLiteral("task_alt"));
}

TEST(RegrasDosCartoes, RotulosDaPromocaoDoDiarioEDasMudancas) {
  EXPECT_EQ(rotuloDaPromocao(QStringLiteral("conflito")), u8("Conflito preservado"));
  // A promotion state with no label of its own is shown as it is.
  EXPECT_EQ(rotuloDaPromocao(QStringLiteral("outra")), u8("outra"));
  EXPECT_EQ(rotuloEstadoDiario(QStringLiteral("concluida")), u8("Confirmado"));
  EXPECT_EQ(rotuloEstadoDiario(QStringLiteral("incerta")), u8("Estado incerto"));
  EXPECT_EQ(rotuloEstadoDiario(QStringLiteral("iniciada")), u8("Em execução"));
  // The first letter picks the verb: A for created, D for removed, anything else edited. The text
  // is cut at the first tab only, so a rename keeps the tab between its old and new names. Without
  // a tab the whole entry serves as the name, so "D" gives "removido · D".
  struct Caso {
    const char *entrada, *rotulo;
  } casos[] = {
      {"M\tlib/a.txt", "editado · lib/a.txt"}, {"R100\told.txt\tnew.txt", "editado · old.txt\tnew.txt"},
      {"A\tnovo.txt", "criado · novo.txt"},    {"D\tvelho.txt", "removido · velho.txt"},
      {"semtab", "editado · semtab"},          {"A", "criado · A"},
      {"D", "removido · D"},
  };
  for (const Caso &c : casos) EXPECT_EQ(rotuloDaMudanca(u8(c.entrada)), u8(c.rotulo)) << c.entrada;
}

TEST(RegrasDosCartoes, TarefaLongaEstadoETempo) {
  // No state is both paused and running. The three waiting states count as running and reaching
  // the limit counts as paused, while "concluida" and "parada" are neither.
  struct Caso {
    const char *estado, *texto;
    bool pausada, rodando;
  } casos[] = {
      {"ativa", "em andamento", false, true},          {"aguardandoTarefa", "aguardando processo", false, true},
      {"aguardandoRede", "aguardando rede", false, true}, {"aguardandoSsh", "aguardando SSH", false, true},
      {"pausada", "pausada", true, false},             {"concluida", "concluída", false, false},
      {"limiteAtingido", "no limite", true, false},    {"parada", "descartada", false, false},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(estadoDaTarefaLonga(u8(c.estado)), u8(c.texto)) << c.estado;
    EXPECT_EQ(tarefaLongaPausada(u8(c.estado)), c.pausada) << c.estado;
    EXPECT_EQ(tarefaLongaRodando(u8(c.estado)), c.rodando) << c.estado;
  }
  // Input is in milliseconds, and at most two units are shown, so seconds disappear from one hour
  // on.
  EXPECT_EQ(tempo(59'000), u8("59s"));
  EXPECT_EQ(tempo(60'000), u8("1min 0s"));
  EXPECT_EQ(tempo(3'600'000), u8("1h 0min"));
  // This is 10,799 seconds plus 999 ms, one millisecond short of three hours; it must be cut to
  // "2h 59min" and not rounded up. The LL suffix makes the multiplication 64-bit.
  EXPECT_EQ(tempo((2 * 3600 + 59 * 60 + 59) * 1000LL + 999), u8("2h 59min"));
  EXPECT_EQ(tempo(-5), u8("0s"));
}

TEST(EstadoDasSanfonas, LembraPorChaveEEsqueceAMaisAntigaPassandoDoTeto) {
  // The store is static and outlives a single test, so entries left by earlier code in the same
  // process would upset the size checks.
  EstadoDasSanfonas::esquecerTudo();
  // An empty key is never stored: reading it returns the default passed in, and writing it leaves
  // the size at 0. An unknown key also returns the default.
  EXPECT_TRUE(EstadoDasSanfonas::lida(QString(), true));
  EstadoDasSanfonas::grava(QString(), false);
  EXPECT_EQ(EstadoDasSanfonas::tamanho(), 0);
  EXPECT_TRUE(EstadoDasSanfonas::lida(QStringLiteral("m#arquivos"), true));

  // Fills the store exactly to its limit, with k0 as the oldest entry. The checks below need a
  // limit of at least 3, so that k2 exists.
  for (int i = 0; i < EstadoDasSanfonas::teto; ++i) EstadoDasSanfonas::grava(QStringLiteral("k%1").arg(i), true);
  // Setting an old key again makes it the newest.
  EstadoDasSanfonas::grava(QStringLiteral("k0"), false);
  // Rewriting an existing key replaces its value and does not add an entry.
  EXPECT_EQ(EstadoDasSanfonas::tamanho(), EstadoDasSanfonas::teto);
  // This goes one past the limit, so the oldest entry has to go. After k0 was renewed, that is k1.
  EstadoDasSanfonas::grava(QStringLiteral("nova"), true);
  EXPECT_EQ(EstadoDasSanfonas::tamanho(), EstadoDasSanfonas::teto);
  // The default is the opposite of the stored value, so a false here can only come from the store.
  // For k1 the stored value was true, so getting the default false proves that it was dropped.
  EXPECT_FALSE(EstadoDasSanfonas::lida(QStringLiteral("k0"), true));
  EXPECT_FALSE(EstadoDasSanfonas::lida(QStringLiteral("k1"), false));
  EXPECT_TRUE(EstadoDasSanfonas::lida(QStringLiteral("k2"), false));
  EXPECT_TRUE(EstadoDasSanfonas::lida(QStringLiteral("nova"), false));
  // Leaves the shared store empty for whatever test runs next.
  EstadoDasSanfonas::esquecerTudo();
}
