#pragma once

#include "data/base/json.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

// The usage, notices and invoice screens' rules as pure functions over the
// service's documents. Every read is lenient: a member of the wrong kind
// reads as 0, an empty list or an empty object, and nothing throws.
namespace uso {

// ---------------------------------------------------------------- reading
// The member as an object; anything else is an empty object.
Json objeto(const Json &j, const char *chave);
// The member's elements that are objects; anything else is empty.
QList<Json> lista(const Json &j, const char *chave);
// A whole number (fraction dropped); 0 when absent, not a number or out of range.
qint64 n(const Json &j, const char *chave);
// The member's text form: a text as is, a number or other value as JSON; "" when absent.
QString texto(const Json &j, const char *chave);

// ---------------------------------------------------------------- windows
enum class Janela { dia, semana, mes, personalizado };
using Faixa = std::pair<QDate, QDate>;

int diasDaJanela(Janela j, const std::optional<Faixa> &faixa);
QString nomeDaJanela(Janela j, const std::optional<Faixa> &faixa);
// The chip's label: the range's dates without the year while it is chosen.
QString rotuloDoPersonalizado(Janela j, const std::optional<Faixa> &faixa);
// A date as "dia" writes it: "2025-03-07".
QString textoDoDia(const QDate &d);
// The entries of a day series inside the window.
QList<Json> recorte(const QList<Json> &serie, Janela j, const std::optional<Faixa> &faixa);
// The series' first and last day as dates; a text that is not a date gives
// `hoje`. Nothing for an empty series.
std::optional<Faixa> limitesDaSerie(const QList<Json> &serie, const QDate &hoje);

// ---------------------------------------------------------------- texts
// The time left until a restart; empty for none.
QString reiniciaEm(qint64 segundos);
QString abreviado(qint64 valor);

// ---------------------------------------------------------------- charts
// A bar's height in px for a value under the chart's top value.
double alturaDaBarra(qint64 valor, qint64 topo);
// The bars of a series by a member: "dia", "valor", "altura", "rotulo", "dica".
// "topo" and "inicio" (the first day's text under the chart) as well.
QVariantMap barras(const QList<Json> &serie, const char *membro);

struct Medidor {
  QString nivel;     // "acima", "perto", "normal", "aberto"
  double fracao = 0; // 0..1
  QString valores;   // "150 / 100" or "150"
  QString rodape;    // "100% · 0 tokens restantes" or "tokens · sem teto"
  QString reinicia;  // "Reinicia em 3h 5min" or empty
};
Medidor medidor(qint64 usado, qint64 teto, const QString &unidade, const QString &reinicia = {});
QVariantMap comoMapa(const Medidor &m);

struct Marca {
  QColor cor;
  bool brilho = false;  // the service's own models: a sparkle in place of letters
  QString letras;
};
Marca marca(const QString &modelo);

// ---------------------------------------------------------------- the document
// The three tabs built from a usage document for a window, as the screen
// draws them.
QVariantMap resumo(const Json &doc, Janela j, const std::optional<Faixa> &faixa);
QVariantMap modelos(const Json &doc);
QVariantMap custos(const Json &doc);
// The resets the person can redeem, in document order ("id", "expira").
QVariantList redefinicoesDisponiveis(const Json &doc);

// ---------------------------------------------------------------- notices
// Age group and relative time of a creation moment (epoch seconds) at `agora`.
// A notice without a time falls under "Mais antigos" with no time text.
QString grupo(std::optional<qint64> criadoEm, qint64 agora);
QString quando(std::optional<qint64> criadoEm, qint64 agora);
std::optional<qint64> criadoEm(const Json &aviso);
bool lida(const Json &aviso);

// ---------------------------------------------------------------- invoices
enum class AbaFatura { todas, aguardando, pagas, vencidas };
bool faturaPaga(const Json &f);
bool faturaAguardando(const Json &f);
bool faturaVencida(const Json &f);
QList<Json> filtrarFaturas(const QList<Json> &faturas, AbaFatura aba);
QMap<AbaFatura, int> contarFaturas(const QList<Json> &faturas);
struct Situacao {
  QString rotulo;
  QString cor;  // "#16A34A", "#B45309" or "suave"
  QString icone;
};
Situacao situacao(const QString &status);
// The five lines "Copiar" puts on the clipboard.
QString textoDoComprovante(const Json &c);

} // namespace uso
