#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <stdexcept>

// A refused write or delete of the secure storage. The reason never holds the
// secret itself.
class CofreIndisponivel : public std::runtime_error {
public:
  explicit CofreIndisponivel(const QString &motivo)
      : std::runtime_error(QString(QStringLiteral("cofre indisponível: ") + motivo).toStdString()),
        motivo(motivo) {}
  QString texto() const { return QString::fromStdString(what()); }
  QString motivo;
};

// The vault's own failure, before `Store` turns it into `CofreIndisponivel`
// (or into a missing value, for reads).
class FalhaDoCofre : public std::runtime_error {
public:
  explicit FalhaDoCofre(const QString &texto) : std::runtime_error(texto.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

// Named texts in the operating system's credential storage.
class CofreSeguro {
public:
  virtual ~CofreSeguro() = default;
  // nullopt for an entry that does not exist; FalhaDoCofre when the vault fails.
  virtual QCoro::Task<std::optional<QString>> ler(QString nome) = 0;
  virtual QCoro::Task<void> gravar(QString nome, QString valor) = 0;
  // Deleting an entry that does not exist succeeds.
  virtual QCoro::Task<void> apagar(QString nome) = 0;
};

// The platform's vault: the Windows credential vault, the Secret Service
// elsewhere. Never falls back to a plain file.
class CofreDoSistema : public CofreSeguro {
public:
  explicit CofreDoSistema(QString servico = QStringLiteral("VexoraZade"));
  QCoro::Task<std::optional<QString>> ler(QString nome) override;
  QCoro::Task<void> gravar(QString nome, QString valor) override;
  QCoro::Task<void> apagar(QString nome) override;

private:
  QString _servico;
};

// In-memory vault for tests, able to refuse on demand.
class CofreEmMemoria : public CofreSeguro {
public:
  QCoro::Task<std::optional<QString>> ler(QString nome) override;
  QCoro::Task<void> gravar(QString nome, QString valor) override;
  QCoro::Task<void> apagar(QString nome) override;

  bool recusarLeituras = false;
  bool recusarGravacoes = false;
  bool recusarRemocoes = false;
  // Refuse only these entries.
  QSet<QString> recusarGravacaoDe;
  QSet<QString> recusarLeituraDe;
  QString motivo = QStringLiteral("cofre de teste recusou");

  std::map<QString, QString> entradas;
  int gravacoes = 0;
  int remocoes = 0;
};
