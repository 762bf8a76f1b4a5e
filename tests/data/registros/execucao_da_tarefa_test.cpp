/*
 * Checks the record of a task's execution, which is kept as JSON text, along with its nested
 * parts: proof of completion, diary entries, engine switches and the checkpoint of changed files.
 * Reading either gives no record at all or repairs small faults with defaults. A valid proof then
 * overrides the stored stage, both when text is read and when an object in memory is asked for its
 * effective stage. Writing has a fixed key order and leaves out optional parts that are unset, so
 * the tests compare whole strings.
 */
#include "data/registros/execucao_da_tarefa.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<ExecucaoDaTarefa> ler(const char *t) { return ExecucaoDaTarefa::fromJson(QString::fromUtf8(t)); }

// With no files or checks listed, this is enough for the type "acao"; the same proof as
// "alteracao_codigo" is rejected in the table below.
const char *const provaAcao =
    R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":2,"tipo":"acao"})";

} // namespace

TEST(ExecucaoDaTarefa, TextoIlegivelNaoDaRegistro) {
  // Blank text, broken JSON and anything but an object give no record. So does an object in which
  // one of these fields has the wrong type, such as a list given as text or a count given as "2".
  const char *casos[] = {
      "", "   ", "[]", "nao é json", "5", "null",
      R"({"criterios":"um só"})",
      R"({"tentativas_retomada":"2"})",
      R"({"atualizada_em":true})",
      R"({"origem_retomada_id":5})",
      R"({"diario":{"id":"x"}})",
      R"({"trocas_de_motor":"nenhuma"})",
  };
  for (const char *c : casos) EXPECT_FALSE(ler(c)) << c;
  EXPECT_FALSE(ExecucaoDaTarefa::fromJson(std::optional<QString>()));
}

TEST(ExecucaoDaTarefa, LeituraTolerante) {
  // These faults are milder than those above and cost just the value concerned. A list of the
  // right type may hold bad entries, and a checkpoint or proof of the wrong shape is dropped while
  // the record survives.
  auto e = ler(R"({"criterios":[3," ","a ",null,{"k":1}],"exige_acao":"nao","exige_alteracao":1,
                   "tentativas_retomada":2.8,"pedido":42,"checkpoint":"x","comprovante":[1],
                   "diario":[7,{"ferramenta":"bash","id":"t1"},{"ferramenta":"x","ok":"sim"}],
                   "trocas_de_motor":[{"motivo":"402"},"x"]})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etapa, u"analisando"_s);
  EXPECT_EQ(e->pedido, u"42"_s);
  // Null and blank entries are dropped, other values become text, and "a " keeps its trailing
  // space.
  EXPECT_EQ(e->criterios, (QStringList{u"3"_s, u"a "_s, u"{\"k\":1}"_s}));
  // A value that isn't a boolean leaves the default in place: "nao" still gives true here, and 1
  // still gives false for exigeAlteracao.
  EXPECT_TRUE(e->exigeAcao);
  EXPECT_FALSE(e->exigeAlteracao);
  // The fraction is cut off, not rounded: 2.8 gives 2.
  EXPECT_EQ(e->tentativasRetomada, 2);
  EXPECT_FALSE(e->checkpoint);
  EXPECT_FALSE(e->comprovante);
  // Entries of the wrong shape are skipped, the rest kept.
  ASSERT_EQ(e->diario.size(), 1);
  // With no label stored, the tool's name serves as one, and a missing state reads as "incerta",
  // which doesn't count as finished.
  EXPECT_EQ(e->diario[0].rotulo, u"bash"_s);
  EXPECT_EQ(e->diario[0].estado, u"incerta"_s);
  EXPECT_TRUE(e->diario[0].estadoIncerto());
  EXPECT_FALSE(e->diario[0].terminou());
  // No result is known, which differs from a stored false; the writer omits the key in that case.
  EXPECT_FALSE(e->diario[0].ok);
  ASSERT_EQ(e->trocasDeMotor.size(), 1);
  EXPECT_EQ(e->trocasDeMotor[0].motivo, u"402"_s);
  EXPECT_TRUE(e->emAndamento());
  EXPECT_FALSE(ler(R"({"exige_acao":false})")->exigeAcao);
}

TEST(ExecucaoDaTarefa, ProvaValidaEncerraORegistro) {
  struct Caso {
    const char *prova;
    bool valida;
  };
  // A proof needs the state "concluida", persistence confirmed by a real boolean, at least one
  // confirmed action and no failures. A code change must also bring its files and checks. The
  // pending item " " does no harm because blank entries are dropped on reading, and a proof
  // without a state takes the default "bloqueada".
  const Caso casos[] = {
      {provaAcao, true},
      {R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":2,"tipo":"alteracao_codigo"})", false},
      {R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":2,"tipo":"alteracao_codigo",
           "arquivos_persistidos":["a.c"],"verificacoes":["make test"]})", true},
      {R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":0})", false},
      {R"({"estado":"concluida","persistencia_confirmada":"true","acoes_confirmadas":2})", false},
      {R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":1,"falhas":["x"]})", false},
      {R"({"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":1,"pendencias":[" "]})", true},
      {R"({"persistencia_confirmada":true,"acoes_confirmadas":1})", false},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.prova);
    // Each proof is placed in a record that is still running and offers a resume, so the checks
    // below show what a valid proof changes: the stage becomes "concluida", the resume offer is
    // withdrawn and the safe point is emptied. With an invalid proof all three stay as stored.
    const std::string t = std::string(R"({"etapa":"executando","retomada_disponivel":true,"ponto_seguro":"p","comprovante":)") +
                          c.prova + "}";
    auto e = ler(t.c_str());
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->comprovante);
    EXPECT_EQ(e->comprovante->valido(), c.valida);
    EXPECT_EQ(e->etapa, c.valida ? u"concluida"_s : u"executando"_s);
    EXPECT_EQ(e->retomadaDisponivel, !c.valida);
    EXPECT_EQ(e->pontoSeguro, c.valida ? QString() : u"p"_s);
    EXPECT_EQ(e->terminou(), c.valida);
  }
  // In memory the proof wins over the stage as well.
  ExecucaoDaTarefa e;
  e.etapa = u"verificando"_s;
  // Set directly, the proof doesn't pass through the record's reader, so etapaEfetiva has to weigh
  // it against the stage itself.
  e.comprovante = ComprovanteDaTarefa::fromJson(Json::parse(provaAcao));
  EXPECT_EQ(e.etapaEfetiva(), u"concluida"_s);
  EXPECT_FALSE(e.emAndamento());
  // The effective stage is what gets written, not the "verificando" held in the field.
  EXPECT_EQ(e.toJson()["etapa"], "concluida");
  // The person's undo after it, done or refused, holds in memory and on disk.
  for (const QString &desfazer : {u"desfeita"_s, u"bloqueada"_s}) {
    // The proof stays valid during this loop, so these two stages must be exempt from its
    // override; otherwise an undone task would read as completed again.
    e.etapa = desfazer;
    EXPECT_EQ(e.etapaEfetiva(), desfazer);
    const std::optional<ExecucaoDaTarefa> lida = ExecucaoDaTarefa::fromJson(json::qtexto(e.toJson()));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->etapaEfetiva(), desfazer);
    EXPECT_FALSE(lida->terminou());
  }
}

TEST(ExecucaoDaTarefa, EscritaMinimaEOrdemDasChaves) {
  ExecucaoDaTarefa e;
  // Empty lists and zero are written for the basic fields, while checkpoint, diary, proof and the
  // other optional parts are left out entirely.
  EXPECT_EQ(json::texto(e.toJson()),
            R"({"etapa":"analisando","pedido":"","criterios":[],"evidencias":[],"pendencias":[],"exige_acao":true,)"
            R"("exige_alteracao":false,"exige_verificacao":false,"atualizada_em":0})");

  // Every key must sit in the order the writer uses, because the text is compared exactly. The
  // proof in it is "bloqueada" and therefore invalid, which is why the stage "interrompida", the
  // resume offer and the safe point survive reading.
  const char *completo =
      R"({"etapa":"interrompida","pedido":"p","criterios":["c"],"evidencias":["e"],"pendencias":["x"],)"
      R"("exige_acao":false,"exige_alteracao":true,"exige_verificacao":true,)"
      R"("checkpoint":{"id":"k","criado_em":5,"estado":"parcial","arquivos":[{"caminho":"a","caminho_destino":"b",)"
      R"("referencia":"r","existia":true,"hash_antes":"h1","hash_depois":"h2","restaurado":false,"revisao":"aceita",)"
      R"("erro":"e"}],"restaurado_em":9},)"
      R"("trocas_de_motor":[{"provedor_anterior":"a","modelo_anterior":"m1","provedor_novo":"b","modelo_novo":"m2",)"
      R"("motivo":"402","ocorreu_em":7}],)"
      R"("diario":[{"id":"t","assinatura":"s","ferramenta":"bash","rotulo":"Rodando","estado":"concluida",)"
      R"("iniciou_em":1,"concluiu_em":2,"tem_efeito":true,"ok":false,"saida":"o","detalhe":"d","diferenca":"df",)"
      R"("diff":"u"}],)"
      R"("retomada_disponivel":true,"ponto_seguro":"ps","origem_retomada_id":"m0","tentativas_retomada":2,)"
      R"("assinatura_bloqueio_anterior":"ab","assinatura_progresso_anterior":"ap","tipo_area_isolada":"worktree",)"
      R"("rotulo_area_isolada":"ra","destino_da_tarefa":"/p","estado_da_promocao":"trabalhando",)"
      R"("mudancas_na_area":["f.c"],"edicao_direta":true,)"
      R"("comprovante":{"estado":"bloqueada","tipo":"delegacao","persistencia_confirmada":false,)"
      R"("acoes_confirmadas":0,"gerado_em":3,"arquivos_persistidos":["a"],"verificacoes":["v"],"falhas":["f"],)"
      R"("pendencias":["p"],"id_handoff":"h"},"atualizada_em":11})";
  auto lido = ler(completo);
  ASSERT_TRUE(lido);
  EXPECT_EQ(json::texto(lido->toJson()), completo);
  EXPECT_EQ(ExecucaoDaTarefa::fromJson(json::qtexto(lido->toJson())), lido);
  // The state "parcial" still permits an undo, as its one file has differing hashes and isn't
  // restored yet.
  EXPECT_TRUE(lido->checkpoint->podeDesfazer());
}

TEST(ExecucaoDaTarefa, PartesDoRegistroEscrevemSoOQueTem) {
  EXPECT_EQ(json::texto(RegistroDoDiario::fromJson(Json::parse(R"({"id":"t","ferramenta":"f"})"))->toJson()),
            R"({"id":"t","assinatura":"","ferramenta":"f","rotulo":"f","estado":"incerta","iniciou_em":0,"tem_efeito":false})");
  // The review state "pendente" is the default and is left out, whereas "aceita" was written in
  // the full record above.
  EXPECT_EQ(json::texto(ArquivoDoCheckpoint::fromJson(Json::parse(R"({"caminho":"a","revisao":"pendente"})"))->toJson()),
            R"({"caminho":"a","referencia":"","existia":false,"hash_antes":"","hash_depois":"","restaurado":false})");
  // A link's kind and target and a file's permission bits come back as kept.
  const char *link = R"({"caminho":"l","referencia":"r","existia":true,"hash_antes":"link:9","hash_depois":"3",)"
                     R"("restaurado":false,"tipo_antes":"link","alvo_antes":"../alvo.txt"})";
  EXPECT_EQ(json::texto(ArquivoDoCheckpoint::fromJson(Json::parse(link))->toJson()), link);
  const auto modo = ArquivoDoCheckpoint::fromJson(Json::parse(R"({"caminho":"x","modo_antes":493})"));
  // Permission bits are stored as a decimal number: 493 = 7*64 + 5*8 + 5, which is octal 0755.
  EXPECT_EQ(modo->modoAntes, 0755);
  EXPECT_EQ(modo->tipoAntes, u"arquivo"_s);
  // The kind "arquivo" is implied when absent and isn't written back, so the mode directly follows
  // "restaurado".
  EXPECT_TRUE(json::texto(modo->toJson()).ends_with(R"("restaurado":false,"modo_antes":493})"));
  // An empty object still yields a proof, with defaults that can't pass as completed; a value that
  // isn't an object yields none.
  EXPECT_EQ(json::texto(ComprovanteDaTarefa::fromJson(Json::object())->toJson()),
            R"({"estado":"bloqueada","tipo":"acao","persistencia_confirmada":false,"acoes_confirmadas":0,"gerado_em":0})");
  EXPECT_EQ(json::texto(TrocaDeMotor::fromJson(Json::object())->toJson()),
            R"({"provedor_anterior":"","modelo_anterior":"","provedor_novo":"","modelo_novo":"","motivo":"","ocorreu_em":0})");
  EXPECT_FALSE(ComprovanteDaTarefa::fromJson(Json("x")));
  EXPECT_TRUE(ComprovanteDaTarefa::fromJson(Json::parse(R"({"estado":"transferida"})"))->transferido());
}

TEST(ExecucaoDaTarefa, CheckpointDoTurno) {
  // A checkpoint needs an id that isn't blank. Unlike the criteria, the id is trimmed, so " k "
  // below becomes "k".
  EXPECT_FALSE(CheckpointDoTurno::fromJson(Json::parse(R"({"id":"   "})")));
  EXPECT_FALSE(CheckpointDoTurno::fromJson(Json::parse(R"({"estado":"ativo"})")));
  EXPECT_FALSE(CheckpointDoTurno::fromJson(Json::array()));
  auto c = CheckpointDoTurno::fromJson(Json::parse(
      R"({"id":" k ","arquivos":[{"caminho":"a","hash_antes":"1","hash_depois":"1"},5,{"caminho":"b","hash_depois":"2"}]})"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, u"k"_s);
  EXPECT_EQ(c->estado, u"ativo"_s);
  ASSERT_EQ(c->arquivos.size(), 2);
  EXPECT_FALSE(c->arquivos[0].foiAlterado());
  // The missing earlier hash reads as empty and differs from "2", so this file counts as changed;
  // the first has "1" on both sides.
  EXPECT_TRUE(c->arquivos[1].foiAlterado());
  EXPECT_TRUE(c->podeDesfazer());
  // The first file isn't restored either, but it never changed, so nothing is left to undo.
  c->arquivos[1].restaurado = true;
  EXPECT_FALSE(c->podeDesfazer());
  // Making the file restorable again leaves the checkpoint's own state as the sole reason for the
  // refusal below.
  c->arquivos[1].restaurado = false;
  c->estado = u"restaurado"_s;
  EXPECT_FALSE(c->podeDesfazer());
  EXPECT_EQ(json::texto(CheckpointDoTurno{.id = u"k"_s}.toJson()), R"({"id":"k","criado_em":0,"estado":"ativo","arquivos":[]})");
}
