// The completion audit: what a turn must show before it is reported done,
// and the receipt it leaves.
#include "core/conversa/retomada_duravel.h"
#include "core/tarefas/conclusao_deterministica.h"

#include <gtest/gtest.h>

namespace {

// The id is the name followed by the detail, so two answers of the same tool with the same detail
// share one id.
RespostaFerramenta r(const char *nome, bool ok, const QString &detalhe = {}, const QString &texto = {}) {
  RespostaFerramenta x;
  x.id = QString::fromLatin1(nome) + detalhe;
  x.nome = QString::fromLatin1(nome);
  x.ok = ok;
  x.detalhe = detalhe;
  x.texto = texto;
  return x;
}

PedidoFerramenta pedido(const char *id, const char *nome, Json args) {
  PedidoFerramenta p;
  p.id = QString::fromLatin1(id);
  p.nome = QString::fromLatin1(nome);
  p.argumentos = std::move(args);
  return p;
}

// Turns a tool's answer into the form that finalizar and evidenciaDaAcao take. The text becomes
// saida, which is where the exit code of a viewed task is read from.
AcaoDaIa acao(const RespostaFerramenta &x) {
  AcaoDaIa a;
  a.ferramenta = x.nome;
  a.rotulo = x.nome;
  a.ok = x.ok;
  a.detalhe = x.detalhe;
  a.saida = x.texto;
  return a;
}

// What "ver_tarefas" prints first: the task's summary.
QString tarefaVista(const char *estado, std::optional<int> codigo) {
  // The JSON is followed by a line of plain output, so a reader has to cope with text after the
  // summary. Without a code the key is absent, not null.
  Json j{{"id", "t1"}, {"estado", estado}};
  if (codigo) j["codigo_saida"] = *codigo;
  return json::qtexto(j) + QStringLiteral("\nsaída...");
}

// The tests look for this sentence whole in pendencias, so a change of wording in the audit has to
// be made here too.
const QString kSemVerificar = QStringLiteral("As alterações ainda não foram verificadas por teste, análise ou build "
                                             "executado depois da última edição.");

} // namespace

TEST(Auditoria, EdicaoPrecisaDeVerificacaoDepoisDaUltimaAlteracao) {
  const auto editar = r("editar_arquivo", true, QStringLiteral("src/a.py"));
  const auto testar = r("rodar_comando", true, QStringLiteral("python3 -m unittest discover -s tests"));
  const auto leia = r("escrever_arquivo", true, QStringLiteral("LEIAME.md"));
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({editar}, true, true).pendencias.contains(kSemVerificar));
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({editar, testar}, true, true).pendencias.isEmpty());
  // The same two answers in the other order: a test that ran before the last edit does not cover
  // it.
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({testar, editar}, true, true).pendencias.contains(kSemVerificar));
  // Notes and documents need no test, alone too.
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({editar, testar, leia}, true, true).pendencias.isEmpty());
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({leia}, true, true).pendencias.isEmpty());
  // The command that ran is listed as the verification and the edited path as the change, each
  // exactly as the tool's detail gave it.
  const AuditoriaDaTarefa a = ConclusaoDeterministica::auditarRespostas({editar, testar}, true, true);
  EXPECT_EQ(a.verificacoes, QStringList{QStringLiteral("python3 -m unittest discover -s tests")});
  EXPECT_EQ(a.alteracoes, QStringList{QStringLiteral("src/a.py")});
  EXPECT_TRUE(a.acaoMaterial && a.alterouProjeto && !a.transferiuTrabalho);
}

// A task viewer's output counts as the test only for a task that finished
// with exit code 0; any other code is a failure, not only those starting with 1.
TEST(Auditoria, TarefaVistaSoVerificaQuandoTerminouSemFalhar) {
  const auto editar = r("editar_arquivo", true, QStringLiteral("src/a.py"));
  // The tool call itself has ok = true in each of these cases, so the outcome depends on the
  // printed summary alone. A running task has no code yet, and text that is not JSON proves
  // nothing.
  const std::pair<QString, bool> casos[] = {
      {tarefaVista("terminou", 0), true},   {tarefaVista("terminou", 2), false},
      {tarefaVista("terminou", -1), false}, {tarefaVista("terminou", 20), false},
      {tarefaVista("terminou", 1), false},  {tarefaVista("falhou", std::nullopt), false},
      {tarefaVista("rodando", std::nullopt), false}, {QStringLiteral("não é json"), false},
  };
  for (const auto &[saida, verifica] : casos) {
    SCOPED_TRACE(saida.toStdString());
    const auto ver = r("ver_tarefas", true, QStringLiteral("t1"), saida);
    // The table says whether the view verifies the edit, which is the opposite of the sentence
    // being pending, hence the negation.
    EXPECT_EQ(!ConclusaoDeterministica::auditarRespostas({editar, ver}, true, true).pendencias.contains(kSemVerificar),
              verifica);
  }
  // Looking at the task worked, but the task ended with code 2, so the evidence is labelled a
  // failure. The detail is empty, which leaves the tool's name alone in the label.
  EXPECT_EQ(ConclusaoDeterministica::evidenciaDaAcao(acao(r("ver_tarefas", true, {}, tarefaVista("terminou", 2)))),
            QStringLiteral("FALHA · ver_tarefas"));
}

TEST(Auditoria, FalhaSemRecuperacaoFicaPendente) {
  const auto falhou = r("rodar_comando", false, QStringLiteral("make test"));
  const auto repetiu = r("rodar_comando", true, QStringLiteral("make test"));
  const AuditoriaDaTarefa a = ConclusaoDeterministica::auditarRespostas({falhou}, true, false);
  // The message names the tool and its detail. An unrecovered failure is listed in falhas and is
  // also pending, so it blocks completion.
  EXPECT_EQ(a.falhas, QStringList{QStringLiteral("A falha em rodar_comando (make test) não foi recuperada.")});
  EXPECT_TRUE(a.pendencias.contains(a.falhas.first()));
  // A later success of the same tool with the same detail clears the failure.
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas({falhou, repetiu}, true, false).pendencias.isEmpty());
  // A diagnostic tool's failure is excused by any verification of the turn.
  EXPECT_TRUE(ConclusaoDeterministica::auditarRespostas(
                  {r("linguagem_diagnosticar", false, QStringLiteral("a.py")), repetiu}, true, false)
                  .pendencias.isEmpty());
  // Discovery is no implementation.
  EXPECT_EQ(ConclusaoDeterministica::auditarRespostas({r("ler_arquivo", true, QStringLiteral("a.py"))}, true, true)
                .pendencias.size(),
            2);
}

TEST(Auditoria, FinalizarEscreveORecibo) {
  auto e = *ConclusaoDeterministica::iniciar(1, false, true, QStringLiteral("corrija o parser"));
  QList<AcaoDaIa> acoes{acao(r("editar_arquivo", true, QStringLiteral("/proj/src/a.py")))};
  FinalizacaoDaTarefa f;
  // finalizar changes e in place, setting its stage, pending items, evidence and receipt, and
  // returns the audit as well. The same execution is finalised three times below, with more
  // actions or another outcome each time.
  AuditoriaDaTarefa a = ConclusaoDeterministica::finalizar(e, acoes, 5, f);
  EXPECT_EQ(e.etapa, QStringLiteral("bloqueada"));
  EXPECT_EQ(a.pendencias, QStringList{kSemVerificar});
  // A blocked execution gets a receipt too, so its presence proves nothing: valido() tells whether
  // the work counts as done.
  ASSERT_TRUE(e.comprovante);
  EXPECT_FALSE(e.comprovante->valido());

  // Being blocked is not final. With a test run added after the edit, the next call ends the
  // execution as concluded.
  acoes << acao(r("rodar_comando", true, QStringLiteral("python3 -m unittest discover -s tests")));
  a = ConclusaoDeterministica::finalizar(e, acoes, 6, f);
  EXPECT_EQ(e.etapa, QStringLiteral("concluida"));
  EXPECT_TRUE(e.comprovante->valido());
  EXPECT_EQ(e.comprovante->tipo, QStringLiteral("alteracao_codigo"));
  // Absolute paths leave only their names in the receipt.
  EXPECT_EQ(e.comprovante->arquivosPersistidos, QStringList{QStringLiteral("a.py")});
  EXPECT_TRUE(e.evidencias.contains(QStringLiteral("Verificado · python3 -m unittest discover -s tests")));

  // The actions are the ones that passed just before. If saving their result is not confirmed,
  // that error becomes the one pending item and the receipt lists no persisted file.
  f.persistenciaConfirmada = false;
  f.erroDePersistencia = QStringLiteral("A área isolada não foi aplicada.");
  ConclusaoDeterministica::finalizar(e, acoes, 7, f);
  EXPECT_EQ(e.pendencias, QStringList{f.erroDePersistencia});
  EXPECT_TRUE(e.comprovante->arquivosPersistidos.isEmpty());
}

// The journal is what the audit reads once it has entries; an answer given
// from it proves nothing.
TEST(Auditoria, RespostaReutilizadaDoDiarioNaoVerifica) {
  ExecucaoDaTarefa e = *ConclusaoDeterministica::iniciar(1, false, true, QStringLiteral("corrija o parser"));
  const PedidoFerramenta teste = pedido("t1", "rodar_comando", Json{{"comando", "python3 -m unittest discover -s tests"}});
  const PedidoFerramenta edicao = pedido("e1", "editar_arquivo", Json{{"caminho", "a.py"}});
  // Writes a request into the journal as started and then as finished, as a real tool call would
  // be. The answer takes the request's id in place of the one r composes, so both ends of the
  // entry match.
  auto concluir = [&](const PedidoFerramenta &p, const QString &detalhe) {
    iniciarNoDiario(e, p, 1, p.nome, true);
    RespostaFerramenta x = r(p.nome.toLatin1().constData(), true, detalhe);
    x.id = p.id;
    concluirNoDiario(e, p, x, 2);
    return x;
  };
  // The test runs first and the edit second, so this run does not cover the edit.
  const RespostaFerramenta testou = concluir(teste, QStringLiteral("python3 -m unittest discover -s tests"));
  concluir(edicao, QStringLiteral("a.py"));
  PedidoFerramenta outraVez = teste;
  outraVez.id = QStringLiteral("t2");
  // The same command is asked again under the id t2 and answered from the first run. Counted as a
  // new run after the edit, it would clear the pending item.
  registrarReutilizacaoNoDiario(e, outraVez, respostaProtegida(outraVez, testou), 3, true);
  // The list of answers is empty, so what the audit finds here comes from the journal.
  EXPECT_TRUE(ConclusaoDeterministica::auditarExecucao(e, {}).pendencias.contains(kSemVerificar));
  ConclusaoDeterministica::finalizar(e, {}, 4, FinalizacaoDaTarefa{});
  // The first test run and the edit count as confirmed actions; the reused answer is not a third
  // one.
  EXPECT_EQ(e.comprovante->acoesConfirmadas, 2);
}
