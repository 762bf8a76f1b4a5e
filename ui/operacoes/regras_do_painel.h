#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The service panel's rules as pure functions, tested by tables.
namespace painel {

// Rows built at most, however long the service's list is.
constexpr int kLinhasDaFila = 80;     // tasks and usage
constexpr int kLinhasDasRegras = 200;  // rules and tools
// An item's search text and a details body are cut here, with a mark.
constexpr qsizetype kTetoDaBusca = 64 * 1024;
constexpr qsizetype kTetoDoCorpo = 1024 * 1024;

// The text form of a value: a text as it is, anything else as compact
// JSON, cut at `teto` characters (with "…" at the end when cut).
QString textoDe(const Json &v, qsizetype teto = kTetoDaBusca);
// A value written as JSON indented by `recuo` spaces, cut at `teto` with a
// visible mark; never recurses past the client's 100 levels.
QString jsonIndentado(const Json &v, int recuo, qsizetype teto = kTetoDoCorpo);

// The actions the service allows: the text forms of "_capabilities".
QSet<QString> capacidades(const Json &dados);
// The objects of the list under `chave`, in order; empty otherwise.
std::vector<const Json *> lista(const Json &dados, const char *chave);
// One {"nome", "valor"} item per entry of an object.
std::vector<Json> itensDoObjeto(const Json &objeto);

bool saudavel(const Json &item);
// The item's values joined by single spaces, lower-cased, at most
// kTetoDaBusca characters, kept as UTF-8 (half the memory of 100,000
// texts; a substring of UTF-8 is found bytewise).
QByteArray textoDeBusca(const Json &item);
// The search (the query trimmed and lower-cased, as UTF-8) and the state
// chip ("todos", "ativos", "atencao").
bool passa(const QByteArray &textoDeBusca, bool saudavel, const QByteArray &consulta, const QString &filtroEstado);

// The first key whose value is present, not null and not blank; its text
// form untrimmed; else the fallback.
// Display texts are cut at 4 kB; bodies and editor fields pass kTetoDoCorpo.
QString txt(const Json &item, const QStringList &chaves, const QString &padrao = QStringLiteral("—"),
            qsizetype teto = 4096);
double num(const Json &v);
// The nearest integer (halves away from zero) with "." between thousands.
QString milhar(const Json &v);
// A number written with `casas` decimals ("." as the separator).
QString fixo(double v, int casas);
QString valorRuntime(const Json *v);

// The counter grid from [value, label] pairs: icon and tone by position.
QVariantList contadores(const QList<QPair<QString, QString>> &pares);

// The state chips are shown for these sections (rules: custom view only).
bool temChips(const QString &secao, const QString &visaoRegras);
// The text of the health of a value that is the "responde" of an MCP
// server: "No ar" or "Fora" (translated).
QString textoDoAr(bool noAr);

} // namespace painel
