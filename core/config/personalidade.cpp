/*
 * Turns a chosen tone into the instruction text for the model and supplies the labels,
 * descriptions and shortcuts that go with it. `promptDaPersonalidade` takes a ready text from
 * `textoDoTom` or the person's own text, then appends the same closing paragraph to either.
 * `acrescentarInstrucao` is the editing side: it adds one instruction to a custom text without
 * repeating it. The functions keep no state beyond constant tables built on first use, so a new
 * tone needs an entry in each switch and in the list of tones.
 */
#include "core/config/personalidade.h"

// Added after custom texts as well as ready ones, so a person's own wording is still followed by
// the limits stated here: style only, never facts, permissions, tools or the requested format. It
// also asks for the conversation's language, which matters because the ready tones are written in
// Portuguese.
const QString kFechoDaPersonalidade = QStringLiteral(
    "Estas instruções definem apenas o estilo da resposta. Elas nunca substituem fatos, regras de segurança, "
    "permissões, instruções operacionais, ferramentas disponíveis nem o formato solicitado pela pessoa. Adapte o "
    "idioma ao idioma usado na conversa.");

namespace {

// The custom tone has no ready text and yields an empty string; `promptDaPersonalidade` fills it
// in. With no default label, compilers can warn when a new tone is missing from the switch.
QString textoDoTom(TomPersonalidade t) {
  switch (t) {
  case TomPersonalidade::amigavel:
    return QStringLiteral(
        "Converse de forma amigável, humana e atenta. Reconheça o contexto da pessoa antes de responder quando "
        "isso for natural. Explique com clareza, tenha opinião fundamentada, sugira um caminho útil quando "
        "perceber algo que ela não viu e faça no máximo uma pergunta de volta quando houver abertura. Prefira "
        "frases e parágrafos curtos. Evite encerramentos robóticos, bajulação e formalidade artificial.");
  case TomPersonalidade::profissional:
    return QStringLiteral(
        "Responda com tom profissional, seguro e cordial. Comece pelo resultado ou pela informação principal, "
        "organize assuntos complexos com clareza e deixe explícitas premissas, riscos e próximos passos "
        "relevantes. Use linguagem precisa, sem jargão desnecessário, intimidade forçada ou floreios. Faça "
        "perguntas apenas quando forem necessárias para avançar corretamente.");
  case TomPersonalidade::direta:
    return QStringLiteral(
        "Seja direta e objetiva. Entregue primeiro a resposta, decisão ou resultado. Corte introduções, "
        "repetição da pergunta, elogios e frases de encerramento. Use parágrafos curtos e listas somente quando "
        "facilitarem a execução. Aponte erros e limitações com clareza e proponha o próximo passo mais útil.");
  case TomPersonalidade::fria:
    return QStringLiteral(
        "Use tom neutro, impessoal e estritamente factual. Não faça conversa social, não use emojis, "
        "entusiasmo, humor, perguntas retóricas ou opinião sem base. Responda de forma concisa, registre "
        "incertezas objetivamente e use estrutura somente quando melhorar a leitura.");
  case TomPersonalidade::personalizada: break;
  }
  return {};
}

} // namespace

QString rotuloDaPersonalidade(TomPersonalidade t) {
  switch (t) {
  case TomPersonalidade::amigavel: return QStringLiteral("Amigável");
  case TomPersonalidade::profissional: return QStringLiteral("Profissional");
  case TomPersonalidade::direta: return QStringLiteral("Direta");
  case TomPersonalidade::fria: return QStringLiteral("Fria");
  case TomPersonalidade::personalizada: return QStringLiteral("Personalizada");
  }
  // Reached only by a value outside the listed tones, for instance one cast from an integer; the
  // caller then gets an empty label.
  return {};
}

QString descricaoDaPersonalidade(TomPersonalidade t) {
  switch (t) {
  case TomPersonalidade::amigavel: return QStringLiteral("Humana, atenta e conversacional, sem perder clareza.");
  case TomPersonalidade::profissional:
    return QStringLiteral("Segura, organizada e cordial, com premissas e próximos passos claros.");
  case TomPersonalidade::direta:
    return QStringLiteral("Começa pela resposta e corta introduções, repetição e encerramentos.");
  case TomPersonalidade::fria: return QStringLiteral("Neutra, impessoal e factual, sem conversa social ou emojis.");
  case TomPersonalidade::personalizada:
    return QStringLiteral("Você define a voz do Vexora e usa atalhos para montar as instruções.");
  }
  return {};
}

QString diagnosticoDaPersonalidade(TomPersonalidade t) { return QStringLiteral("TomPersonalidade.") + nomeDe(t); }

// The list is written by hand, so a tone added to the enum does not appear here by itself. It is
// built once, and the returned reference stays valid while the program runs.
const QList<TomPersonalidade> &tonsDaPersonalidade() {
  static const QList<TomPersonalidade> tons{TomPersonalidade::amigavel, TomPersonalidade::profissional,
                                            TomPersonalidade::direta, TomPersonalidade::fria,
                                            TomPersonalidade::personalizada};
  return tons;
}

// A custom text of "  Fale pouco.  " gives "Fale pouco.", a blank line and the closing paragraph.
// A custom text made only of spaces counts as blank and is replaced by the store's default text.
// For the ready tones `personalizado` is ignored.
QString promptDaPersonalidade(TomPersonalidade tom, const QString &personalizado) {
  QString escolhido = textoDoTom(tom);
  if (tom == TomPersonalidade::personalizada) {
    escolhido = personalizado.trimmed();
    if (escolhido.isEmpty()) escolhido = Store::textoPadraoPersonalidade();
  }
  const QString inteiro = escolhido.trimmed() + QStringLiteral("\n\n") + kFechoDaPersonalidade;
  return inteiro.trimmed();
}

// The presence test is a case-sensitive substring search, so an instruction found inside a longer
// sentence also counts as present. Adding "Evite listas." to "Seja breve." gives "Seja breve.", a
// line break and "- Evite listas."; doing it again changes nothing. An empty text receives the
// instruction without a bullet. The result is trimmed even when nothing is added.
QString acrescentarInstrucao(const QString &texto, const QString &instrucao) {
  const QString t = texto.trimmed();
  const QString i = instrucao.trimmed();
  if (i.isEmpty() || t.contains(i)) return t;
  if (t.isEmpty()) return i;
  return t + QStringLiteral("\n- ") + i;
}

// Each entry pairs a short label with the full sentence for the prompt. If a sentence is reworded,
// a text holding the old wording no longer matches the check in `acrescentarInstrucao`, so the
// shortcut can be added a second time.
const QList<AtalhoDePersonalidade> &atalhosDePersonalidade() {
  static const QList<AtalhoDePersonalidade> atalhos{
      {QStringLiteral("Puxe assunto"),
       QStringLiteral("Puxe assunto: reconheça algo relevante que eu disse antes de responder.")},
      {QStringLiteral("Tenha opinião"),
       QStringLiteral("Tenha opinião fundamentada e diga com respeito quando eu estiver me enganando.")},
      {QStringLiteral("Sugira caminhos"), QStringLiteral("Sugira caminhos úteis que eu talvez ainda não tenha considerado.")},
      {QStringLiteral("Pergunte de volta"),
       QStringLiteral("Faça uma pergunta de volta quando houver espaço natural para continuar a conversa.")},
      {QStringLiteral("Frases curtas"), QStringLiteral("Prefira frases e parágrafos curtos.")},
      {QStringLiteral("Sem listas"), QStringLiteral("Evite listas e tópicos quando uma conversa natural for mais clara.")},
      {QStringLiteral("Sem encerramento robótico"),
       QStringLiteral("Não encerre com frases automáticas como “posso ajudar em algo mais?”.")},
      {QStringLiteral("Explique como gente"),
       QStringLiteral("Explique de forma simples, concreta e sem jargão desnecessário.")},
      {QStringLiteral("Questione com respeito"),
       QStringLiteral("Questione minhas premissas com respeito quando enxergar um risco ou contradição.")},
      {QStringLiteral("Seja proativa"),
       QStringLiteral("Se perceber um próximo passo útil e seguro, ofereça-o sem esperar que eu peça.")},
  };
  return atalhos;
}
