#pragma once

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <vector>

// The one scrubber of secrets for every text that leaves through the log, the
// console or an error report. Its rules form one table; each row carries
// samples it must clean and samples it must leave alone, and a test runs them
// all through the whole scrubber.
namespace segredos {

inline const QString segredoRemovido = QStringLiteral("[segredo removido]");
inline const QString removido = QStringLiteral("[removido]");

struct Exemplo {
  QString entrada;
  QString saida;
};

struct Regra {
  const char *nome;
  QRegularExpression expressao;
  // The replacement of one match.
  std::function<QString(const QRegularExpressionMatch &)> troca;
  std::vector<Exemplo> limpa;
  std::vector<QString> intactos;
};

const std::vector<Regra> &regras();

// Every rule in order over the whole text. Nothing is cut here: a text is
// cut only after this ran, so no cut can leave part of a secret behind.
QString limpar(const QString &texto);

} // namespace segredos
