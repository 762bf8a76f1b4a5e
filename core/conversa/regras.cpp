/*
 * Answers small questions for the conversation: which failure sentence to show, whether a text
 * asks for a web search or commands, which models and reasoning levels fit, which MCP servers may
 * be combined, and what an account probe means. The functions work from their arguments, with help
 * from traduzir, RecusaDaConta and Store, and keep no state beyond regular expressions built on
 * first use. Several depend on the order of their tests, where the first match wins. The MCP
 * functions complement each other: proximaSelecaoMcp computes a selection and recusaDaTravaMcp
 * judges a proposed one against the pinned servers.
 */
#include "core/conversa/regras.h"

#include "core/conversa/traducao.h"
#include "sync/recusa_da_conta.h"
#include "data/preferencias/store.h"

#include <QRegularExpression>
#include <algorithm>

namespace regras {

// The first matching test decides, so moving one changes the result: "timeout de rede" gives the
// slow-answer sentence because "timeout" is tested before "rede". The original text is kept for
// returning, and the lower-cased copy serves only for searching.
QString erroParaTela(const std::optional<QString> &erro, bool souAdmin,
                     const QStringList &jaLegiveis) {
  const QString t = erro.value_or(QString()).trimmed();
  const QString l = t.toLower();
  if (t.isEmpty()) return traduzir("A resposta falhou. Toque em tentar de novo.");
  // An administrator gets the stored text itself, before any of the rewriting below.
  if (souAdmin) return t;
  if (const auto r = RecusaDaConta::de(t)) return r->mensagem();
  if (l.contains(QStringLiteral("credito")) || l.contains(QStringLiteral("crédito")) ||
      l.contains(QStringLiteral("saldo")))
    return t;
  // Returns only the known sentence and drops whatever surrounds it in the stored text. The
  // earliest in the list wins. Empty entries must be skipped, because every text contains the
  // empty string.
  for (const QString &frase : jaLegiveis)
    if (!frase.isEmpty() && t.contains(frase)) return frase;
  if (t.startsWith(QStringLiteral("resposta_vazia")))
    return traduzir("O modelo não conseguiu responder desta vez. Tente de novo.");
  if (l.contains(QStringLiteral("homologação code")) ||
      l.contains(QStringLiteral("homologacao_code")))
    return traduzir("Este motor ainda não concluiu a homologação Code neste ambiente. Abra "
                    "Ajustes → Provedores, toque em Testar e conclua as seis provas antes de "
                    "alterar projetos.");
  if (l.contains(QStringLiteral("timeout")) || l.contains(QStringLiteral("tempo")))
    return traduzir("A resposta demorou demais e foi encerrada. Tente de novo.");
  if (l.contains(QStringLiteral("rede")) || l.contains(QStringLiteral("socket")) ||
      l.contains(QStringLiteral("conexão")))
    return traduzir("Sem conexão com o servidor agora. Tente de novo em instantes.");
  return traduzir("Não consegui responder agora. Tente de novo; se continuar, fale com o suporte.");
}

namespace {
// Not Unicode-aware on purpose: \w and \b know only ASCII, so an accented
// letter ends a word.
QRegularExpression re(const char *padrao) {
  return QRegularExpression(QString::fromUtf8(padrao),
                            QRegularExpression::CaseInsensitiveOption);
}
// These macros are pasted into the patterns by literal concatenation, so a change here reaches all
// four patterns that use them. Each adds a capture group, which does no harm while callers ask
// only hasMatch.
#define VERBOS "(pesquis\\w*|busqu\\w*|procur\\w*|consul\\w*|verifiqu\\w*|vej\\w*|search\\w*)"
#define LUGARES "(internet|web|comunidade)"
} // namespace

bool pedidoPedePesquisaInternet(const QString &texto) {
  static const QRegularExpression espacos(QStringLiteral("\\s+"));
  // Line breaks and runs of spaces become one space. The patterns need this because "." does not
  // match a line break and their windows count characters: "pesquise", a line break and "na web"
  // would not match otherwise.
  const QString t = texto.toLower().replace(espacos, QStringLiteral(" ")).trimmed();
  if (t.isEmpty()) return false;
  // A standing instruction, such as "sempre que eu perguntar, pesquise na internet", is not a
  // request to search now.
  static const QRegularExpression permanente =
      re("\\b(toda vez|sempre que|automaticamente)\\b.{0,100}\\b" VERBOS "\\b.{0,80}\\b" LUGARES
         "\\b");
  // Recognises a question about what the program does, such as "o modelo pesquisa na internet?".
  // It is anchored at both ends, so a further request after the question mark keeps it from
  // matching.
  static const QRegularExpression pergunta =
      re("^(?:o\\s+)?(?:ele|ela|modelo|vexora|app|aplicativo|voce|você|vc|isso)\\b.{0,60}\\b" VERBOS
         "\\b.{0,40}\\b" LUGARES "\\b\\s*[?!.]*$");
  // Must come before the positive tests, since both kinds of sentence also hold a search verb near
  // a place word and would count as requests.
  if (permanente.match(t).hasMatch() || pergunta.match(t).hasMatch()) return false;
  static const QRegularExpression link = re("https?://");
  static const QRegularExpression abrir =
      re("\\b(abra|abrir|acesse|acessar|leia|ler|analise|analisar|confira|conferir)\\b");
  // A link with a verb such as "leia" is enough without a place word. A link alone falls through
  // to the tests below.
  if (link.match(t).hasMatch() && abrir.match(t).hasMatch()) return true;
  // Verb first allows up to 80 characters before the place; place first, as in "na web, procure
  // preços", allows up to 40 before the verb.
  static const QRegularExpression verboAntes = re("\\b" VERBOS "\\b.{0,80}\\b" LUGARES "\\b");
  if (verboAntes.match(t).hasMatch()) return true;
  static const QRegularExpression lugarAntes = re("\\b" LUGARES "\\b.{0,40}\\b" VERBOS "\\b");
  return lugarAntes.match(t).hasMatch();
}

bool pedidoPedeComandos(const QString &texto) {
  // Matches whole words only, so "git" is not found inside "digital". Verb forms are listed one by
  // one, and a form outside the list, such as "rodando", does not count.
  static const QRegularExpression comandos = re(
      "\\b(rode|rodar|roda|execute|executar|executa|instale|instalar|compile|compilar|builde|buildar|"
      "terminal|comando|comandos|script|npm|npx|pip|yarn|pnpm|cargo|make|cmake|pytest|git)\\b");
  return comandos.match(texto.toLower()).hasMatch();
}

bool avisarComandosFechados(bool terminalFechado, bool modoCodigo, const QString &ultimoPedido) {
  // In code mode the person's text is not examined; a closed terminal is enough.
  return terminalFechado && (modoCodigo || pedidoPedeComandos(ultimoPedido));
}

QString detalheDaFalhaRemota(const std::optional<QString> &falha, bool automatico) {
  const QString base =
      automatico ? traduzir("Esta conversa trabalha nesse servidor. Estou tentando reconectar "
                            "sozinho — se quiser não esperar, use o botão.")
                 : traduzir("Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte "
                            "para continuar.");
  const QString f = falha.value_or(QString()).trimmed();
  if (f.isEmpty()) return base;
  return traduzir("Motivo da falha:") + QStringLiteral(" ") + f + QStringLiteral("\n") + base;
}

// None means there is nothing to change: the name is not a house engine, or it already fits the
// mode. In code mode " VEXORA " gives "Zelvi", while "zelvi" gives none because case is ignored.
std::optional<QString> motorDaCasaCorrigido(const QString &modelo, bool modoCodigo) {
  const QString m = modelo.trimmed().toLower();
  if (m != QStringLiteral("vexora") && m != QStringLiteral("zelvi")) return std::nullopt;
  const QString certo = modoCodigo ? QStringLiteral("Zelvi") : QStringLiteral("Vexora");
  if (m == certo.toLower()) return std::nullopt;
  return certo;
}

// A project name made of spaces counts as no project, and qb mode wins over a real one.
bool codigoCanonico(bool qb, const QString &projeto) { return !projeto.trimmed().isEmpty() && !qb; }

QString normalizarModoWeb(const QString &modo) {
  const QString m = modo.toLower();
  if (m == QStringLiteral("auto") || m == QStringLiteral("on") || m == QStringLiteral("off"))
    return m;
  return QStringLiteral("auto");
}

// Uses the same pairing as motorDaCasaCorrigido, so the two must change together. Other names pass
// with their spelling and order: in code mode "Vexora", "Zelvi", "x" becomes "Zelvi", "x".
QStringList motoresDoModo(const QStringList &motores, bool daCasa, bool modoCodigo) {
  if (!daCasa) return motores;
  QStringList r;
  for (const QString &m : motores) {
    const QString n = m.trimmed().toLower();
    if (n == QStringLiteral("zelvi") && !modoCodigo) continue;
    if (n == QStringLiteral("vexora") && modoCodigo) continue;
    r << m;
  }
  return r;
}

std::optional<QString> rotuloFixoDoModelo(const QString &modelo) {
  // Only the ends are trimmed; unlike the engine names above, these identifiers must match in
  // exact case.
  const QString m = modelo.trimmed();
  if (m == QStringLiteral("quimbo_operador.quimbo-operador") ||
      m == QStringLiteral("quimbo_operador") || m == QStringLiteral("vexora-qb"))
    return QStringLiteral("Borvela");
  if (m == QStringLiteral("vexora-web")) return QStringLiteral("Vexora");
  return std::nullopt;
}

QStringList niveisDeLista(const QStringList &itens) {
  QStringList r;
  for (const QString &i : itens) {
    const QString n = i.trimmed().toLower();
    // The first occurrence keeps its place: "High", " high", "", "low" becomes "high", "low".
    if (!n.isEmpty() && !r.contains(n)) r << n;
  }
  return r;
}

QStringList niveisDaCasa() {
  return {QStringLiteral("off"), QStringLiteral("low"), QStringLiteral("medium"),
          QStringLiteral("xhigh")};
}

QStringList niveisPadrao() {
  return {QStringLiteral("auto"), QStringLiteral("off"),   QStringLiteral("low"),
          QStringLiteral("medium"), QStringLiteral("high"), QStringLiteral("xhigh"),
          QStringLiteral("max")};
}

// The offered levels must already be lower-case, as niveisDeLista leaves them, because only the
// model's default is lowered here. With niveisDaCasa a default of "high" is not offered and gives
// "medium"; with niveisPadrao a blank default gives "auto". An empty list also gives "auto".
QString nivelPadraoEntre(const QStringList &niveis, const QString &padraoDoModelo) {
  const QString d = padraoDoModelo.trimmed().toLower();
  if (!d.isEmpty() && niveis.contains(d)) return d;
  if (niveis.contains(QStringLiteral("auto"))) return QStringLiteral("auto");
  if (niveis.contains(QStringLiteral("medium"))) return QStringLiteral("medium");
  if (!niveis.isEmpty()) return niveis.first();
  return QStringLiteral("auto");
}

std::optional<BloqueioMcp> bloqueioDoMcp(const FichaMcp &s, ContextoMcp contexto) {
  // Tested first, so a local reference is refused in every context. The zade context has no other
  // refusal.
  if (s.referenciaLocal) return BloqueioMcp::aparelhoIncompativel;
  if (contexto == ContextoMcp::projetoRemoto && !s.permiteProjetoRemoto)
    return BloqueioMcp::projetoRemoto;
  if (contexto == ContextoMcp::projetoLocal && !s.permiteProjetoLocal)
    return BloqueioMcp::projetoLocal;
  return std::nullopt;
}

QStringList proximaSelecaoMcp(const QStringList &selecao,
                              const std::function<bool(const QString &)> &ehExclusivo,
                              bool ligar, const QString &slug) {
  // An exclusive server replaces the whole selection, and turning on an ordinary one below removes
  // any exclusive server.
  if (ligar && ehExclusivo(slug)) return {slug};
  QStringList r;
  if (ligar) {
    for (const QString &s : selecao)
      if (!ehExclusivo(s) && s != slug) r << s;
    // The slug was filtered out above, so appending it can't create a duplicate but does move it
    // to the end: turning on "a" in "a", "b" gives "b", "a".
    r << slug;
    return r;
  }
  for (const QString &s : selecao)
    if (s != slug) r << s;
  return r;
}

std::optional<RecusaTravaMcp>
recusaDaTravaMcp(const QSet<QString> &cravados,
                 const std::function<bool(const QString &)> &ehSistema, bool ligar,
                 const QStringList &proxima, const QString &slug) {
  if (cravados.isEmpty()) return std::nullopt;
  // Every pinned server must survive in the proposed selection. This also refuses an exclusive
  // server while another is pinned, because proximaSelecaoMcp then returns the exclusive one
  // alone.
  for (const QString &c : cravados)
    if (!proxima.contains(c)) return RecusaTravaMcp::fixoNaConversa;
  // Only one system server may be fixed: with one pinned, a different one can't be turned on, even
  // if the pinned one stays selected.
  if (ligar && ehSistema(slug) && !cravados.contains(slug)) {
    for (const QString &c : cravados)
      if (c != slug && ehSistema(c)) return RecusaTravaMcp::outroSistemaFixo;
  }
  return std::nullopt;
}

// The traduzir parameter hides the function of the same name inside this body. Names and slugs are
// joined outside the translated sentences, so they reach the prompt unchanged.
QString instrucaoDosMcpsDaConversa(const QList<EntradaMcp> &entradas,
                                   const std::function<QString(const QString &)> &traduzir) {
  if (entradas.isEmpty()) return {};
  QStringList itens;
  bool algumCravado = false;
  for (const EntradaMcp &e : entradas) {
    itens << QStringLiteral("\"") + e.nome + QStringLiteral("\" (ferramentas mcp__") + e.slug +
                 QStringLiteral("__*)");
    // One pinned entry is enough to add the closing sentence about fixed servers.
    algumCravado = algumCravado || e.cravado;
  }
  QStringList frases;
  frases << traduzir(QStringLiteral("Servidores MCP: esta conversa está ligada a ")) +
                itens.join(QStringLiteral(", ")) + QStringLiteral(".");
  frases << traduzir(QStringLiteral(
      "Cada ferramenta MCP age somente no servidor que aparece no nome dela. Resultados "
      "anteriores de uma ferramenta mcp__<servidor>__ pertencem àquele servidor; nunca atribua "
      "a um servidor o que veio de outro."));
  if (algumCravado)
    frases << traduzir(QStringLiteral(
        "Estes servidores são fixos nesta conversa. Não existe outro servidor MCP aqui: se a "
        "pessoa pedir para agir em outra máquina ou sistema, explique que é preciso abrir uma "
        "nova conversa com aquele MCP."));
  return frases.join(QStringLiteral(" "));
}

// The pair is (qbSync, guest). An accepted key gives {true, false}, an unreachable service leaves
// both values as they were, and a refusal leaves the switch to be settled below.
std::pair<bool, bool> estadoDaContaAposSondagem(const QString &contaLocal, bool qbSync,
                                                bool guest, bool daCasa,
                                                Disponibilidade d) {
  switch (d) {
  case Disponibilidade::disponivel:
    return {true, false};
  case Disponibilidade::indisponivel:
    // Out of reach says nothing about the key.
    return {qbSync, guest};
  case Disponibilidade::recusada:
    break;
  }
  // After a refusal sync is off, and a guest stays a guest. Otherwise, outside the house service
  // the result is not a guest; within it, a blank local account or one that Store recognises as a
  // guest gives {false, true}.
  bool convidado;
  if (guest) convidado = true;
  else if (!daCasa) convidado = false;
  else convidado = contaLocal.trimmed().isEmpty() || Store::ehConvidado(contaLocal);
  return {false, convidado};
}

} // namespace regras
