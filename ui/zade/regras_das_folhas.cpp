/*
 * Turns model info, usage counters and work state into the short texts the sheets, the meter and
 * the strip show. The functions keep no state and take what they need as arguments, so they can be
 * called in any order. Loosely typed JSON goes through numeroDoUso, objetoDoUso and the text
 * helper, which replace missing or mistyped values with 0 or empty. Where several conditions can
 * hold at once, the order of the tests decides which text wins.
 */
#include "ui/zade/regras_das_folhas.h"

#include "core/conversa/traducao.h"
#include "data/base/numeros.h"

#include <cmath>
#include <limits>

namespace folhas {

namespace {

// A value of the info read as text: strings as they are, other values as
// their JSON text; null and absent as empty.
QString comoTexto(const Json &info, const char *chave) {
  return json::comoTexto(info, chave, QString()).trimmed();
}

QString umaCasa(double v) { return QString::number(v, 'f', 1); }

// Drops the decimal only when the value is exactly whole: 2048 / 1024 gives "2k", while 1025 /
// 1024 gives "1.0k".
QString compacto(double v, const char *unidade) {
  const bool inteiro = v == std::floor(v);
  return (inteiro ? QString::number(static_cast<qint64>(v)) : umaCasa(v)) + QLatin1String(unidade);
}

} // namespace

QStringList selosDoModelo(const Json &info) {
  QStringList r;
  if (!info.is_object()) return r;
  const QString selo = comoTexto(info, "selo");
  if (!selo.isEmpty()) r << selo;
  const QString plano = comoTexto(info, "plano");
  // A plan with the same text as the badge is shown once.
  if (!plano.isEmpty() && !r.contains(plano)) r << plano;
  // Either form marks credit billing: "cobranca" equal to "credito", or "credito" as a true
  // boolean. The type checks come first because get on another JSON type throws.
  const bool porCredito = (info.contains("cobranca") && info["cobranca"].is_string() &&
                           info["cobranca"].get<std::string>() == "credito") ||
                          (info.contains("credito") && info["credito"].is_boolean() && info["credito"].get<bool>());
  const QString credito = traduzir("crédito");
  if (porCredito && !r.contains(credito)) r << credito;
  return r;
}

QString fraseDoNivelDeRaciocinio(const QString &id) {
  static const std::pair<const char *, const char *> frases[] = {
      {"auto", "o modelo decide"},
      {"off", "responde direto, o mais rápido"},
      {"minimal", "quase sem pensar, bem rápido"},
      {"low", "mais rápido"},
      {"medium", "equilíbrio entre rapidez e cuidado"},
      {"high", "pensa mais antes de responder"},
      {"xhigh", "pensa bem mais, mais lento"},
      {"max", "o mais profundo e o mais lento"},
  };
  for (const auto &[chave, frase] : frases)
    if (id == QLatin1String(chave)) return traduzir(frase);
  return QString();
}

QString maiuscula(const QString &t) {
  if (t.isEmpty()) return t;
  // A surrogate pair's first half alone cannot be upper-cased.
  const int n = t.at(0).isHighSurrogate() && t.size() > 1 ? 2 : 1;
  return t.left(n).toUpper() + t.mid(n);
}

QString tokensCompactos(qint64 n) {
  if (n >= 1048576) return compacto(static_cast<double>(n) / 1048576.0, "M");
  if (n < 1024) return QString::number(n);
  return compacto(static_cast<double>(n) / 1024.0, "k");
}

// Not capped at the total: 1 of 3 gives "33.3%" and 3 of 2 gives "150.0%".
QString percentual(qint64 parte, qint64 total) {
  if (total <= 0) return QStringLiteral("0.0%");
  return umaCasa(static_cast<double>(parte) / static_cast<double>(total) * 100.0) + QLatin1Char('%');
}

qint64 numeroDoUso(const Json &objeto, const char *chave) {
  if (!objeto.is_object() || !objeto.contains(chave)) return 0;
  const Json &v = objeto[chave];
  if (v.is_number_integer()) return json::comoInteiro(v).value_or(0);
  if (const auto r = json::comoReal(v)) {
    // Truncated toward zero; a real beyond what an integer holds is clamped.
    constexpr double teto = 9.0e18;
    if (*r >= teto) return static_cast<qint64>(teto);
    if (*r <= -teto) return -static_cast<qint64>(teto);
    return static_cast<qint64>(std::trunc(*r));
  }
  return 0;
}

Json objetoDoUso(const Json &resposta, const char *chave) {
  if (resposta.is_object() && resposta.contains(chave) && resposta[chave].is_object()) return resposta[chave];
  return Json::object();
}

// Works on the unsigned magnitude and adds the sign in front: -1234 gives 12 and 34, so "-R$
// 12,34". Cents are padded to two digits, so 5 gives "R$ 0,05". Thousands are not separated.
QString reais(qint64 centavos) {
  // The magnitude of the lowest integer does not fit its own type.
  const quint64 m = centavos < 0 ? 0 - static_cast<quint64>(centavos) : static_cast<quint64>(centavos);
  return (centavos < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("R$ ") + QString::number(m / 100) +
         QLatin1Char(',') + QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
}

QString reiniciaEm(qint64 s) {
  if (s <= 0) return QString();
  if (s >= 86400) {
    // From one day up the time is rounded to whole days: 129599 s is just under 1.5 days and gives
    // "amanhã", 129600 s gives "em 2 dias".
    const qint64 d = static_cast<qint64>(std::round(static_cast<double>(s) / 86400.0));
    if (d <= 1) return traduzir("amanhã");
    return traduzir("em") + QLatin1Char(' ') + QString::number(d) + QLatin1Char(' ') + traduzir("dias");
  }
  // Below a day hours and minutes are truncated: 86399 s gives "em 23h 59min" and 59 s gives "em
  // 0min".
  const qint64 h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return traduzir("em") + QLatin1Char(' ') + QString::number(h) + QStringLiteral("h ") + QString::number(m) +
                    QStringLiteral("min");
  return traduzir("em") + QLatin1Char(' ') + QString::number(m) + QStringLiteral("min");
}

// Either counter is enough on its own: 90 of 100 answers is the end even with few tokens used. A
// limit of 0 or a missing one is skipped, which also avoids dividing by zero.
bool cotaNoFim(const Json &hoje, bool ignorar, bool temResposta) {
  if (ignorar || !temResposta) return false;
  const qint64 tokens = numeroDoUso(hoje, "tokens"), tetoTokens = numeroDoUso(hoje, "limite_tokens");
  const qint64 respostas = numeroDoUso(hoje, "respostas"), teto = numeroDoUso(hoje, "limite");
  if (tetoTokens != 0 && static_cast<double>(tokens) / static_cast<double>(tetoTokens) >= 0.9) return true;
  return teto != 0 && static_cast<double>(respostas) / static_cast<double>(teto) >= 0.9;
}

// The administrative text wins over any balance. A zero balance at the end of the quota and a
// negative balance both get no line.
QString explicacaoDoCredito(qint64 b, bool noFim, bool admin) {
  if (admin) return traduzir("Créditos não são consumidos no acesso administrativo.");
  if (b > 0 && noFim) return traduzir("É daqui que o próximo pedido vai sair.");
  if (b > 0) return traduzir("Guardado para quando a cota do plano acabar.");
  if (b == 0 && !noFim) return traduzir("Sem saldo. Com crédito, você continua quando a cota acabar.");
  return QString();
}

// The API and automatic cases are tested before the window, so they keep their labels when its
// size is unknown. fracao is a share of 1: 0.42 gives "42%".
QString rotuloDoMedidor(bool viaApi, bool automatico, qint64 janela, double fracao) {
  if (viaApi) return QStringLiteral("API");
  if (automatico) return traduzir("automático");
  if (janela < 1) return QStringLiteral("—");
  return QString::number(numeros::arredondar(fracao * 100.0)) + QLatin1Char('%');
}

QString tomDoMedidor(bool automatico, double fracao) {
  if (automatico) return QStringLiteral("primaria");
  // Tests the same rounded percentage that rotuloDoMedidor prints, so the tone changes exactly
  // when the label reaches 85%.
  return numeros::arredondar(fracao * 100.0) < 85 ? QStringLiteral("muted") : QStringLiteral("ambar");
}

// fracao comes from the caller and is not worked out from usados and janela, so the three must
// agree. With 1536, 2048 and 0.75 the text is "1.5k / 2k (75%)".
QString cabecalhoDaJanela(bool viaApi, bool automatico, bool janelaConhecida, qint64 usados, qint64 janela,
                          double fracao) {
  if (viaApi) return traduzir("Via API");
  if (automatico) return traduzir("automático");
  if (janelaConhecida)
    return tokensCompactos(usados) + QStringLiteral(" / ") + tokensCompactos(janela) + QStringLiteral(" (") +
           QString::number(numeros::arredondar(fracao * 100.0)) + QStringLiteral("%)");
  return traduzir("Não informado");
}

// totalDoProvedor counts only when the window is known; without a window the last text applies
// whatever its value.
QString notaDaJanela(bool viaApi, bool compactando, bool automatico, bool janelaConhecida, bool totalDoProvedor) {
  if (viaApi)
    return traduzir("O contexto, o consumo e a cobrança pertencem ao provedor desta chave. Nem toda API fornece esses dados.");
  if (compactando) return traduzir("Resumindo agora...");
  if (automatico) return traduzir("A Borvela administra o contexto automaticamente entre as etapas.");
  if (janelaConhecida && totalDoProvedor) return traduzir("Total real do provedor; divisão estimada pelo Vexora.");
  if (janelaConhecida) return traduzir("Estimativa local atualizada durante a conversa.");
  return traduzir("Este modelo/API não informou uma janela de contexto.");
}

QString rotuloMcp(const QStringList &nomes) {
  if (nomes.isEmpty()) return QString();
  if (nomes.size() == 1) return QStringLiteral("MCP · ") + nomes.first();
  return QStringLiteral("MCP · ") + QString::number(nomes.size()) + QLatin1Char(' ') + traduzir("ativos");
}

QString estadoMcp(const QString &estado, int ferramentas, const QString &erro) {
  if (estado == u"desligado") return traduzir("Desligado em Habilidades");
  if (estado == u"incompativel") return traduzir("Requer o computador onde foi instalado");
  if (estado == u"conectando") return traduzir("Conectando…");
  if (estado == u"pronto") return QString::number(ferramentas) + QLatin1Char(' ') + traduzir("ferramentas");
  // Any state not matched above is treated as an error and shows its message. One leading
  // "Exception:" (10 characters) and the spaces after it are cut, so "Exception: timeout" becomes
  // "timeout".
  QString e = erro;
  if (e.startsWith(QLatin1String("Exception:"))) e = e.mid(10);
  qsizetype i = 0;
  while (i < e.size() && e.at(i).isSpace()) ++i;
  return e.mid(i);
}

// A blank part is left out together with its separator, so a project alone gives just its name.
QString textoDoLugar(const QString &projeto, const QString &lugar) {
  QStringList partes;
  for (const QString &p : {projeto.trimmed(), lugar.trimmed()})
    if (!p.isEmpty()) partes << p;
  return partes.join(QStringLiteral(" · "));
}

// Parts are joined with ". " so that speech pauses between them. An empty place or MCP label is
// skipped, but the step is added as it comes.
QString rotuloFaladoDaFaixa(const QString &modo, const QString &lugar, const QString &mcp, const QString &etapa) {
  QStringList partes;
  partes << (modo == u"vibeCoding" ? QStringLiteral("Vexora Code")
             : modo == u"qbSuporte" ? QStringLiteral("Vexora QB")
                                    : QStringLiteral("Vexora Zade"));
  if (!lugar.isEmpty()) partes << lugar;
  if (!mcp.trimmed().isEmpty()) partes << mcp.trimmed();
  partes << etapa;
  return partes.join(QStringLiteral(". "));
}

std::optional<QUrl> linkDeCompartilhamento(const Json &resposta) {
  if (!resposta.is_object() || !resposta.contains("url") || !resposta["url"].is_string()) return std::nullopt;
  const QString texto = json::str(resposta, "url").trimmed();
  // StrictMode rejects a malformed address where the default mode would try to repair it. QUrl
  // lower-cases the scheme, so "HTTPS" also passes the test below.
  const QUrl u(texto, QUrl::StrictMode);
  if (!u.isValid() || u.scheme() != u"https" || u.host().isEmpty()) return std::nullopt;
  return u;
}

QString hostDaFonte(const QString &link) {
  const QUrl u(link.trimmed(), QUrl::StrictMode);
  // Text without a scheme can parse as a valid relative path, hence the separate host test. The
  // link is then returned untrimmed.
  if (!u.isValid() || u.host().isEmpty()) return link;
  return u.host();
}

} // namespace folhas
