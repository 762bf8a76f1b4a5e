#pragma once

// Rules of the composer's sheets as pure functions: the model badges, the
// reasoning level texts, token and money formatting, the usage sheet's
// reset texts and quota test, the usage meter's label, the MCP labels and
// the work strip's texts.
#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace folhas {

// Badge texts of a model's info, in order and without repeats: "selo",
// "plano" (each read as text and trimmed), then "crédito" for a model
// billed from credits. Any info that is not a map has none.
QStringList selosDoModelo(const Json &info);

// A level's phrase, translated; empty for an id outside the table.
QString fraseDoNivelDeRaciocinio(const QString &id);
// The first character in upper case.
QString maiuscula(const QString &t);

// Compact token count in binary units: 1536 is "1.5k", 2048 "2k",
// 1572864 "1.5M".
QString tokensCompactos(qint64 n);
// parte ÷ total × 100 with one decimal and "%"; "0.0%" when total ≤ 0.
QString percentual(qint64 parte, qint64 total);

// A counter of the usage reply: a whole number from an integer or a real
// (truncated), 0 for anything else or a missing key.
qint64 numeroDoUso(const Json &objeto, const char *chave);
// The reply's object under `chave`, empty when missing or not an object.
Json objetoDoUso(const Json &resposta, const char *chave);
// "R$ 12,34" from cents, "-R$ 12,34" below zero.
QString reais(qint64 centavos);
// When the daily counters reset, from "reinicia"."dia_em" seconds:
// empty for none, "amanhã", "em 2 dias", "em 1h 0min", "em 0min".
QString reiniciaEm(qint64 segundos);
// The plan's quota is at its end (90 % of answers or tokens today).
bool cotaNoFim(const Json &hoje, bool ignorar, bool temResposta);
// The credit row's line under the balance; empty for none.
QString explicacaoDoCredito(qint64 centavos, bool cotaNoFim, bool admin);

// The usage meter's label: "API", "automático", "—" or the percentage.
QString rotuloDoMedidor(bool viaApi, bool automatico, qint64 janela, double fracao);
// The meter's tone: "primaria", "muted" or "ambar" (85 % or more).
QString tomDoMedidor(bool automatico, double fracao);
// The context panel's header value.
QString cabecalhoDaJanela(bool viaApi, bool automatico, bool janelaConhecida, qint64 usados, qint64 janela,
                          double fracao);
// The context panel's note, first that applies.
QString notaDaJanela(bool viaApi, bool compactando, bool automatico, bool janelaConhecida, bool totalDoProvedor);

// The conversation's active MCP servers as the strip and chips show them:
// "", "MCP · <name>" or "MCP · <n> ativos".
QString rotuloMcp(const QStringList &nomesAtivos);
// A server's subtitle head by its state ("desligado", "incompativel",
// "conectando", "pronto", "erro").
QString estadoMcp(const QString &estado, int ferramentas, const QString &erro);

// The work strip's place text: project and place, trimmed, joined with " · ".
QString textoDoLugar(const QString &projeto, const QString &lugar);
// The strip's spoken label: brand words, place, MCP label and step.
QString rotuloFaladoDaFaixa(const QString &modo, const QString &lugar, const QString &mcp, const QString &etapa);

// A share link that may be shown, copied or opened: https with a host.
std::optional<QUrl> linkDeCompartilhamento(const Json &resposta);
// A web source's host, or the whole link when it is not an address.
QString hostDaFonte(const QString &link);

} // namespace folhas
