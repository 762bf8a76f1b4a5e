#pragma once

#include "data/base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The administration screens' rules as pure functions, tested by tables.
namespace admin {

// The tones of the shared components, in their order.
enum class Tom { brand, success, warning, danger, neutral };
QString nomeDoTom(Tom t);

// A status's tone by its text form, lower-cased but not trimmed.
Tom tomDoStatus(const std::optional<QString> &status);
// "12 resultados", "1 resultado", "3 de 40" (words translated).
QString contagemDeResultados(int mostrados, int total);
// The metric grid's columns at width W: 5, 4, 3 or 1, at most `maximo`.
int colunasDaGrade(double largura, int maximo);
// The home's shortcut tiles: two columns from 920 on.
int colunasDosAtalhos(double largura);

// ----------------------------------------------------------- home

struct Contadores {
  qint64 contas = 0;
  qint64 online = 0;
  qint64 cobrancasPendentes = 0;
  qint64 relatosAguardando = 0;
};
// The four counters from the four answers; throws the service's "invalid
// answer" failure for a list that is not a list or a count that is not a
// number.
Contadores contadoresDoPainel(const Json &contas, const Json &faturas, const Json &relatos, const Json &atividade);

// ----------------------------------------------------------- account list

// One account summary as the list reads it.
struct Conta {
  QString id, nome, email, papel, modeloBruto, modelo;
  QString nomeMin, emailMin;  // lower case, for the search
  // "foto" when it is a "data:image…;base64," text; drawn only once the
  // avatar reader accepts its picture.
  QString foto;
  QString aparelhosOnline = QStringLiteral("1");
  bool online = false;
  qint64 ativoEm = 0;
  double chamadas30 = 0, tokens30 = 0, tokensHoje = 0;
  bool tecnica = false;
  // The device chips: one per platform, country and city, at most 4, and
  // how many more there are.
  struct Chip {
    QString plataforma, texto;
    bool online = false;
  };
  std::vector<Chip> chips;
  int chipsAMais = 0;
  bool admin() const { return papel == u"admin"; }
  bool suspensa() const { return papel == u"pending"; }
};
// Reads "data"; throws the invalid-answer failure when it is not a list or
// an element is not an object.
std::vector<Conta> lerContas(const Json &resposta);
Conta lerConta(const Json &o);
// "Windows", "macOS", …; "Aparelho" (translated) for an empty one.
QString nomeDaPlataforma(const QString &plataforma);
bool ehDeSistema(const QString &email, const QString &nome);
bool ehMinha(const QString &emailDaConta, const std::optional<QString> &emailEntrado);

struct Filtros {
  QString busca;
  bool mostrarTecnicas = false;
  QString papel = QStringLiteral("todos");
  QString modelo;
  QString vista = QStringLiteral("contas");
};
// The positions in `contas` of the rows shown, in order.
std::vector<int> visiveis(const std::vector<Conta> &contas, const Filtros &f);

struct Figuras {
  qint64 contas = 0, online = 0, ativos7d = 0, tokensHoje = 0, escondidas = 0;
};
Figuras figuras(const std::vector<Conta> &contas, bool mostrarTecnicas, qint64 agoraS);
QStringList modelos(const std::vector<Conta> &contas);

// A menu value applied to the two filters; false when it changes nothing.
bool selecionarFiltro(const QString &valor, QString &papel, QString &modelo);

// "agora", "45 min atrás", "3 h atrás", "2 dias atrás", "05/03/2024", or
// "Nunca acessou" (translated).
QString ultimoAcesso(qint64 ativoEm, const QDateTime &agora);
// A whole-number figure in the display language.
QString numero(double v);

} // namespace admin
