#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <optional>

// Whether a turn runs as a chat or as coding work.
enum class ModoDeUso { zade, code };

enum class FamiliaClaude { orcamento, adaptativo46, adaptativo };

struct EscolhaAnthropic {
  bool aceitaTemperatura = true;
  Json corpo = Json::object();
  int maxTokens = 8192;
};

// The body entries of the reasoning level for an OpenAI-compatible call.
Json raciocinioOpenAi(const QStringList &niveisAnunciados, const QString &baseUrl, bool daCasa,
                      const QString &nivel);
FamiliaClaude familiaClaude(const QString &modelo);
EscolhaAnthropic raciocinioAnthropic(const QString &modelo, const QString &nivel);
bool _pensamentoSempreLigado(const QString &modelo);
std::optional<Json> raciocinioGemini(const QString &modelo, const QString &nivel);

// Levels a vendor coding tool offers; nothing means "take them from the
// model's information".
std::optional<QStringList> niveisDoRuntimeOficial(const QString &runtimeId, const QString &modelo);
bool _claudeSemEsforco(const QString &modelo);
QStringList niveisDoCodex(const Json &suportados);
std::optional<QString> esforcoCodex(const QString &nivel);
std::optional<QString> esforcoClaudeCli(const QString &nivel);
