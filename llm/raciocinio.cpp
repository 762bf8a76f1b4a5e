#include "llm/raciocinio.h"

#include "llm/texto_json.h"

#include <QRegularExpression>

static bool ehAuto(const QString &nivel) { return nivel.isEmpty() || nivel == QLatin1String("auto"); }

Json raciocinioOpenAi(const QStringList &niveis, const QString &baseUrl, bool daCasa, const QString &nivel) {
  Json corpo = Json::object();
  if (ehAuto(nivel)) return corpo;
  if (daCasa) {
    corpo["reasoning_effort"] = json::u8(nivel);
    if (nivel == QLatin1String("off")) corpo["enable_thinking"] = false;
    return corpo;
  }
  if (niveis.contains(nivel)) {
    corpo["reasoning_effort"] = json::u8(nivel);
    return corpo;
  }
  QString palavra = QStringLiteral("high");
  if (nivel == QLatin1String("off") || nivel == QLatin1String("minimal")) palavra = QStringLiteral("minimal");
  else if (nivel == QLatin1String("low")) palavra = QStringLiteral("low");
  else if (nivel == QLatin1String("medium")) palavra = QStringLiteral("medium");
  if (baseUrl.toLower().contains(QLatin1String("openrouter"))) {
    if (palavra == QLatin1String("minimal")) palavra = QStringLiteral("low");
    corpo["reasoning"] = {{"effort", json::u8(palavra)}};
  } else {
    corpo["reasoning_effort"] = json::u8(palavra);
  }
  return corpo;
}

FamiliaClaude familiaClaude(const QString &modelo) {
  const QString id = modelo.toLower();
  if (id.contains(QLatin1String("fable")) || id.contains(QLatin1String("mythos"))) return FamiliaClaude::adaptativo;
  static const QRegularExpression padrao(QStringLiteral("(opus|sonnet|haiku)-(\\d+)(?:-(\\d+))?"));
  const auto m = padrao.match(id);
  if (!m.hasMatch()) return FamiliaClaude::adaptativo;
  bool ok = false;
  qint64 maior = m.captured(2).toLongLong(&ok);
  if (!ok) maior = 0;
  if (maior > 100) return FamiliaClaude::orcamento;
  int menor = 0;
  if (m.capturedLength(3) > 0 && m.capturedLength(3) <= 2) menor = m.captured(3).toInt();
  if (m.captured(1) == QLatin1String("haiku") || maior <= 3) return FamiliaClaude::orcamento;
  if (maior >= 5) return FamiliaClaude::adaptativo;
  if (menor <= 5) return FamiliaClaude::orcamento;
  if (menor == 6) return FamiliaClaude::adaptativo46;
  return FamiliaClaude::adaptativo;
}

bool _pensamentoSempreLigado(const QString &modelo) {
  const QString id = modelo.toLower();
  for (const char *s : {"fable", "mythos", "opus-5", "sonnet-5"})
    if (id.contains(QLatin1String(s))) return true;
  return false;
}

EscolhaAnthropic raciocinioAnthropic(const QString &modelo, const QString &nivel) {
  const FamiliaClaude familia = familiaClaude(modelo);
  EscolhaAnthropic e;
  if (ehAuto(nivel)) {
    e.aceitaTemperatura = familia != FamiliaClaude::adaptativo;
    e.maxTokens = familia == FamiliaClaude::orcamento ? 8192 : 16384;
    return e;
  }
  if (familia == FamiliaClaude::orcamento) {
    if (nivel == QLatin1String("off")) return e;
    int b = 32768;
    if (nivel == QLatin1String("minimal")) b = 1024;
    else if (nivel == QLatin1String("low")) b = 2048;
    else if (nivel == QLatin1String("medium")) b = 6144;
    else if (nivel == QLatin1String("high")) b = 12288;
    else if (nivel == QLatin1String("xhigh")) b = 20480;
    e.corpo["thinking"] = {{"type", "enabled"}, {"budget_tokens", b}};
    e.maxTokens = b + 8192;
    e.aceitaTemperatura = false;
    return e;
  }
  QString esforco = QStringLiteral("max");
  if (nivel == QLatin1String("off") || nivel == QLatin1String("minimal") || nivel == QLatin1String("low"))
    esforco = QStringLiteral("low");
  else if (nivel == QLatin1String("medium")) esforco = QStringLiteral("medium");
  else if (nivel == QLatin1String("high")) esforco = QStringLiteral("high");
  else if (nivel == QLatin1String("xhigh"))
    esforco = familia == FamiliaClaude::adaptativo46 ? QStringLiteral("high") : QStringLiteral("xhigh");
  if (esforco == QLatin1String("low")) e.maxTokens = 16384;
  else if (esforco == QLatin1String("medium")) e.maxTokens = 24576;
  else if (esforco == QLatin1String("high")) e.maxTokens = 32768;
  else e.maxTokens = 64000;
  const bool desligado = nivel == QLatin1String("off");
  if (!desligado || _pensamentoSempreLigado(modelo)) {
    Json pensamento = {{"type", "adaptive"}};
    if (familia == FamiliaClaude::adaptativo) pensamento["display"] = "summarized";
    e.corpo["thinking"] = pensamento;
  }
  e.corpo["output_config"] = {{"effort", json::u8(esforco)}};
  e.aceitaTemperatura = desligado && familia == FamiliaClaude::adaptativo46;
  return e;
}

std::optional<Json> raciocinioGemini(const QString &modelo, const QString &nivel) {
  if (ehAuto(nivel)) return std::nullopt;
  const QString id = modelo.toLower();
  const bool desligado = nivel == QLatin1String("off");
  if (id.contains(QLatin1String("gemini-3"))) {
    const bool baixo = desligado || nivel == QLatin1String("minimal") || nivel == QLatin1String("low");
    return Json{{"thinkingLevel", baixo ? "low" : "high"}, {"includeThoughts", !desligado}};
  }
  const bool pro = id.contains(QLatin1String("pro"));
  int b = -1;
  if (desligado) b = pro ? 128 : 0;
  else if (nivel == QLatin1String("minimal")) b = pro ? 128 : 512;
  else if (nivel == QLatin1String("low")) b = 1024;
  else if (nivel == QLatin1String("medium")) b = 4096;
  else if (nivel == QLatin1String("high")) b = 12288;
  else if (nivel == QLatin1String("xhigh")) b = 24576;
  return Json{{"thinkingBudget", b}, {"includeThoughts", !desligado}};
}

bool _claudeSemEsforco(const QString &modelo) {
  const QString id = modelo.trimmed().toLower();
  if (id == QLatin1String("haiku") || id == QLatin1String("claude-haiku")) return true;
  return id.contains(QLatin1String("haiku")) && familiaClaude(id) == FamiliaClaude::orcamento;
}

std::optional<QStringList> niveisDoRuntimeOficial(const QString &runtimeId, const QString &modelo) {
  if (runtimeId == QLatin1String("codex")) return std::nullopt;
  if (runtimeId == QLatin1String("claude")) {
    if (_claudeSemEsforco(modelo)) return QStringList{QStringLiteral("auto")};
    return QStringList{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                       QStringLiteral("xhigh"), QStringLiteral("max")};
  }
  return QStringList{QStringLiteral("auto")};
}

QStringList niveisDoCodex(const Json &suportados) {
  QStringList niveis;
  if (!suportados.is_array()) return niveis;
  for (const Json &e : suportados) {
    QString t;
    if (e.is_object()) {
      if (const Json *v = campoDe(e, "reasoningEffort")) t = textoDe(*v);
      else if (const Json *v2 = campoDe(e, "effort")) t = textoDe(*v2);
    } else {
      t = textoDe(e);
    }
    t = t.trimmed().toLower();
    if (!t.isEmpty() && !niveis.contains(t)) niveis << t;
  }
  return niveis;
}

std::optional<QString> esforcoCodex(const QString &nivel) {
  if (ehAuto(nivel)) return std::nullopt;
  if (nivel == QLatin1String("off") || nivel == QLatin1String("minimal")) return QStringLiteral("minimal");
  if (nivel == QLatin1String("low") || nivel == QLatin1String("medium") || nivel == QLatin1String("high"))
    return nivel;
  return QStringLiteral("xhigh");
}

std::optional<QString> esforcoClaudeCli(const QString &nivel) {
  if (ehAuto(nivel)) return std::nullopt;
  if (nivel == QLatin1String("off") || nivel == QLatin1String("minimal") || nivel == QLatin1String("low"))
    return QStringLiteral("low");
  if (nivel == QLatin1String("medium") || nivel == QLatin1String("high") || nivel == QLatin1String("xhigh"))
    return nivel;
  return QStringLiteral("max");
}
