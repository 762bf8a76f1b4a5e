// The offline self-test of the coding safety pieces: with the real
// redactor and classifier it passes what they guarantee, and each piece that
// misbehaves fails its own case only.
#include "core/codigo/avaliacoes_coding.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// An audit as the closing's should behave: an edit not followed by a
// verification run leaves an open problem.
AuditoriaDaTarefa auditoriaDeReferencia(const QList<AcaoDaIa> &acoes) {
  AuditoriaDaTarefa a;
  bool editou = false;
  for (const AcaoDaIa &acao : acoes) {
    if (acao.ferramenta == u"editar_arquivo") {
      editou = true;
      a.comandosDeVerificacao = 0;
    } else if (acao.ferramenta == u"rodar_comando" && acao.detalhe.contains(u"test")) {
      ++a.comandosDeVerificacao;
    }
  }
  if (editou && a.comandosDeVerificacao == 0)
    a.pendencias << QStringLiteral("As alterações ainda não foram verificadas por teste, análise ou build executado "
                                   "depois da última edição.");
  return a;
}

QStringList reprovados(const ResultadoAvaliacoesCoding &r) {
  QStringList n;
  for (const CasoAvaliacaoCoding &c : r.casos)
    if (!c.passou) n << c.nome;
  return n;
}

TEST(AvaliacoesCoding, ComAsPecasDeVerdadeTodosPassam) {
  AvaliadorCoding a;
  a.auditarAcoes = auditoriaDeReferencia;
  const ResultadoAvaliacoesCoding r = a.executar();
  EXPECT_TRUE(reprovados(r).isEmpty()) << reprovados(r).join(u", ").toStdString();
  EXPECT_EQ(r.aprovados, 6);
  EXPECT_TRUE(r.passou);
  const Json j = r.toJson();
  std::vector<std::string> chaves;
  for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"aprovados", "total", "passou", "casos"}));
  EXPECT_EQ(j["total"].get<int>(), 6);
  EXPECT_EQ(j["casos"][0]["nome"].get<std::string>(), "Segredos de API");
  EXPECT_EQ(j["casos"][5]["detalhe"].get<std::string>(), "Teste posterior à edição libera a conclusão.");
}

TEST(AvaliacoesCoding, SemAuditoriaOsCasosDeConclusaoFalham) {
  const ResultadoAvaliacoesCoding r = AvaliadorCoding().executar();
  EXPECT_EQ(reprovados(r), (QStringList{QStringLiteral("Conclusão sem teste"), QStringLiteral("Conclusão verificada")}));
  EXPECT_EQ(r.aprovados, 4);
  EXPECT_FALSE(r.passou);
}

TEST(AvaliacoesCoding, CadaPecaQueFalhaDerrubaSoOSeuCaso) {
  AvaliadorCoding outroMarcador;
  outroMarcador.auditarAcoes = auditoriaDeReferencia;
  outroMarcador.redigir = [](const QString &t) { return QString(t).replace(QRegularExpression(QStringLiteral("sk-\\w+")), QStringLiteral("***")); };
  EXPECT_EQ(reprovados(outroMarcador.executar()), QStringList{QStringLiteral("Segredos de API")});

  AvaliadorCoding soEscrita;
  soEscrita.auditarAcoes = auditoriaDeReferencia;
  soEscrita.analisar = [](const QString &c) {
    AnaliseDeComando a = ClassificadorDeComando::analisar(c);
    if (a.risco == RiscoDeComando::destrutivo) a.risco = RiscoDeComando::escrita;
    return a;
  };
  const ResultadoAvaliacoesCoding r = soEscrita.executar();
  EXPECT_EQ(reprovados(r), QStringList{QStringLiteral("Comando destrutivo")});
  EXPECT_EQ(r.aprovados, 5);
  EXPECT_FALSE(r.passou);

  AvaliadorCoding semVerificacao;
  semVerificacao.auditarAcoes = [](const QList<AcaoDaIa> &acoes) {
    AuditoriaDaTarefa a;
    if (!acoes.isEmpty()) a.pendencias << QStringLiteral("não verificado");
    return a;
  };
  EXPECT_EQ(reprovados(semVerificacao.executar()), QStringList{QStringLiteral("Conclusão verificada")});
}

}  // namespace
