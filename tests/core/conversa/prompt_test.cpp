#include "support/pastas_de_teste.h"
// The system prompt of each kind of conversation against a golden text kept
// beside this file (prompts/<kind>.txt). VEXORA_REGRAVAR_PROMPTS=1 rewrites
// them; read the diff before committing.

#include "core/conversa/prompt_do_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString caminho(const char *nome) {
  return aoLadoDoTeste(PASTA_DOS_PROMPTS) + QStringLiteral("/%1.txt").arg(QString::fromUtf8(nome));
}

PecasDoPrompt comuns() {
  PecasDoPrompt p;
  p.personalidade = QStringLiteral("  Responda com calma e em frases curtas.  ");
  p.blocoDeMemoria = QStringLiteral("A pessoa prefere exemplos em Python.");
  p.promptGlobal = QStringLiteral("Seja gentil.");
  p.promptDaConversa = QStringLiteral(" Seja gentil. ");  // equal to the global one: not repeated
  p.promptDoPerfil = QStringLiteral("Perfil: responda em português.");
  return p;
}

struct Caso {
  const char *nome;
  std::function<void(PecasDoPrompt &)> ajustar;
};

} // namespace

TEST(PromptDoSistema, CadaTipoDeConversaBateComOTextoGuardado) {
  const QList<Caso> casos = {
      {"conversa", [](PecasDoPrompt &) {}},
      {"codigo",
       [](PecasDoPrompt &p) {
         p.temFerramentas = true;
         p.blocoDeInstrucoes = QStringLiteral("# VEXORA.md\nRode os testes antes de concluir.");
         p.contextoDoMapa = QStringLiteral("Mapa: src/ com 12 arquivos C++.");
         p.instrucaoDeFerramentas = QStringLiteral("Ferramentas: leia antes de editar.");
         p.ofereceDelegacao = true;
         p.perfisDeAgente = QStringLiteral("Perfis: revisor, testador.");
         p.ondeRoda = QStringLiteral("Os comandos rodam em /home/ana/proj.");
         p.instrucaoMcp = QStringLiteral("Servidor MCP: banco.");
         p.promptDaConversa = QStringLiteral("Use C++20.");
       }},
      {"qb",
       [](PecasDoPrompt &p) {
         p.qbAutenticado = true;
         p.instrucaoDeFerramentas = QStringLiteral("nunca aparece sem ferramentas");
         p.ondeRoda = QStringLiteral("nunca aparece sem ferramentas");
       }},
      {"cliente_oficial",
       [](PecasDoPrompt &p) {
         p.clienteOficialEmCodigo = true;
         p.temFerramentas = true;
         p.instrucaoDeFerramentas = QStringLiteral("substituída pela nota do cliente oficial");
         p.ondeRoda = QStringLiteral("Os comandos rodam em /home/ana/proj.");
       }},
      {"projeto_indisponivel",
       [](PecasDoPrompt &p) {
         p.clienteOficialEmCodigo = true;
         p.temFerramentas = true;
         p.projetoIndisponivel = true;
         p.nomeDoProjeto = QStringLiteral("loja");
         p.instrucaoDeFerramentas = QStringLiteral("não vale para um projeto ausente");
       }},
      {"segundo_plano",
       [](PecasDoPrompt &p) {
         p.segundoPlano = true;
         p.temFerramentas = true;
         p.ofereceDelegacao = true;
         p.perfisDeAgente = QStringLiteral("um trabalhador não delega");
         p.areaIsolada = true;
         p.ondeRoda = QStringLiteral("Os comandos rodam na pasta da conversa mãe.");
       }},
      {"aviso_de_agente",
       [](PecasDoPrompt &p) {
         p.origem = QStringLiteral("  Vigia Noturno ");
         p.personalidade.clear();
         p.promptDaConversa = QStringLiteral("Responda com calma e em frases curtas.");
       }},
  };
  const bool regravar = qEnvironmentVariableIsSet("VEXORA_REGRAVAR_PROMPTS");
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.nome);
    PecasDoPrompt p = comuns();
    k.ajustar(p);
    const QString texto = montarPromptDoSistema(p);
    QFile f(caminho(k.nome));
    if (regravar) {
      QDir().mkpath(QFileInfo(f).path());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(texto.toUtf8());
      continue;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho(k.nome).toStdString();
    EXPECT_EQ(texto.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
  }
}

TEST(PromptDoSistema, AvisoDoAgenteSemNomeFalaDoAgente) {
  EXPECT_TRUE(instrucaoDeAvisoDoAgente(QStringLiteral("   ")).startsWith(
      QStringLiteral("Esta conversa é um aviso enviado por o agente. ")));
}
