/*
 * Builds a system prompt as one list of paragraphs. montarPromptDoSistema adds fixed texts and the
 * caller's ready-made blocks in a set order, skips the empty ones and joins the rest with blank
 * lines. Flags in PecasDoPrompt decide which conditional paragraphs go in, and a conversation with
 * an origin also gets the text from instrucaoDeAvisoDoAgente. The code here keeps nothing between
 * calls except its constant texts.
 */
#include "core/conversa/prompt_do_sistema.h"

#include "core/conversa/traducao.h"

#include <QStringList>

namespace {

const char *kTrabalhoLongo =
    "Durante um trabalho longo, mantenha a pessoa informada somente quando o plano, um achado "
    "importante ou o próximo passo mudar. Cada atualização pública deve ter de uma a três frases, "
    "em linguagem humana. Não despeje comandos, saídas, contexto interno, raciocínio oculto nem "
    "repita o diário: a interface já guarda os detalhes técnicos na sanfona. Na resposta final, "
    "comece pelo resultado e resuma objetivamente o que mudou, como foi verificado e o que ainda "
    "falta.";
const char *kTextoPronto =
    "Quando entregar um texto pronto para a pessoa reutilizar — mensagem, e-mail, carta, tradução "
    "ou rascunho — coloque somente a versão final num bloco cercado text; não use esse bloco para "
    "explicações nem para código. A interface permite editar e copiar esse bloco.";
const char *kMemoria =
    "Memória: o que você sabe sobre esta pessoa entre conversas é a memória do Vexora, guardada na "
    "conta dela e visível na tela Memória do perfil, onde ela pode editar ou apagar cada lembrança. "
    "No computador, as instruções permanentes ficam no arquivo VEXORA.md da pasta .vexora (a da "
    "pessoa e a de cada projeto). Não aponte arquivos de outros programas como a sua memória e "
    "nunca invente nome de usuário, pasta ou caminho que não tenha aparecido nesta conversa.";
const char *kQb =
    "O modo QB está ligado e autenticado nesta conversa. As ferramentas da QB são próprias da VPS e "
    "ficam disponíveis automaticamente conforme o papel autenticado e o assunto; elas não dependem "
    "do botão Código, do modo local, de projeto/pasta nem das permissões deste aparelho. Nunca peça "
    "para ativar Código para consultar ou operar recursos da QB. Se uma ação da QB realmente não "
    "tiver a ferramenta necessária, diga qual ação ficou indisponível sem atribuir isso ao "
    "aplicativo.";
const char *kClienteOficial =
    "Você está rodando no cliente oficial deste provedor, dentro da pasta de trabalho já "
    "selecionada. Use as ferramentas nativas do próprio cliente para ler, editar e testar; não "
    "procure ferramentas do Vexora nem peça outro plugin. Execute a tarefa até obter uma "
    "verificação real e só então conclua.";
const char *kAreaIsolada =
    "Esta tarefa está numa área Git isolada. Trabalhe somente nela. O Vexora aplicará o patch ao "
    "projeto real após os testes e a verificação final; na resposta, cite arquivos pelo caminho do "
    "projeto, não pelo caminho interno da área.";

} // namespace

QString instrucaoDeAvisoDoAgente(const QString &origem) {
  QString n = origem.trimmed();
  // montarPromptDoSistema tests the origin untrimmed, so one made only of spaces still gets here
  // and reads as "o agente" in all three places where the name appears.
  if (n.isEmpty()) n = QStringLiteral("o agente");
  return QStringLiteral("Esta conversa é um aviso enviado por ") + n +
         QStringLiteral(". Uma resposta de decisão da pessoa (aprova, recusa, pode seguir, não) é "
                        "lida e aplicada automaticamente por ") +
         n +
         QStringLiteral(" nesta mesma conversa. Não crie tarefa, não encaminhe e não repita a ação "
                        "pedida no aviso: confirme em uma frase curta que ") +
         n + QStringLiteral(" vai aplicar a decisão. Perguntas sobre o aviso você responde normalmente.");
}

QString montarPromptDoSistema(const PecasDoPrompt &p) {
  QStringList s;
  // Every paragraph enters through this lambda, so an empty piece leaves no double gap: "A", ""
  // and "B" join as "A", one blank line, "B". Only a truly empty string is dropped; a block of
  // spaces would stay unless it is trimmed first.
  auto por = [&s](const QString &t) {
    if (!t.isEmpty()) s << t;
  };
  // Kept trimmed in a variable because the conversation's own prompt is compared with it further
  // down.
  const QString personalidade = p.personalidade.trimmed();
  por(personalidade);
  por(traduzir(kTrabalhoLongo));
  por(traduzir(kTextoPronto));
  por(p.blocoDeInstrucoes);
  por(p.contextoDoMapa);
  por(p.blocoDeMemoria);
  por(traduzir(kMemoria));
  // This text and kAreaIsolada go in as written, without traduzir. The accented letters in the
  // literals make the UTF-8 decoding necessary.
  if (p.qbAutenticado) por(QString::fromUtf8(kQb));
  // The official client's paragraph and the tool instructions exclude each other, since the first
  // tells the model to use the client's native tools. When the project is unavailable neither goes
  // in, whatever the other flags say.
  const bool oficial = p.clienteOficialEmCodigo && !p.projetoIndisponivel;
  if (oficial) por(traduzir(kClienteOficial));
  else if (p.temFerramentas && !p.projetoIndisponivel) por(p.instrucaoDeFerramentas);
  // A background turn gets no agent profiles, even when delegation is offered.
  if (!p.segundoPlano && p.ofereceDelegacao) por(p.perfisDeAgente);
  if (p.areaIsolada) por(QString::fromUtf8(kAreaIsolada));
  if (p.projetoIndisponivel)
    por(QStringLiteral("O projeto \"") + p.nomeDoProjeto +
        QStringLiteral("\" pertence a esta conversa, mas não está disponível neste aparelho. Não "
                       "crie nem procure arquivos em outro lugar e não use a pasta pessoal como "
                       "alternativa."));
  // Depends on the tools alone, so it also goes in beside the official client's paragraph or the
  // unavailable-project one.
  if (p.temFerramentas) por(p.ondeRoda);
  por(p.instrucaoMcp);
  if (!p.origem.isEmpty()) por(instrucaoDeAvisoDoAgente(p.origem));
  const QString daConversa = p.promptDaConversa.trimmed();
  // Compared after trimming, so a conversation prompt of " Seja breve " adds nothing when the
  // personality is "Seja breve". promptGlobal serves only for this comparison and is not added to
  // the prompt here.
  if (daConversa != p.promptGlobal.trimmed() && daConversa != personalidade) por(daConversa);
  por(p.promptDoPerfil.trimmed());
  return s.join(QStringLiteral("\n\n"));
}
