#pragma once

// The account's vault of SSH keys: the key of a connection adopted as a
// project goes there once the person agreed, and leaves it again when they
// switch the vault off.

#include "core/projetos/projeto.h"
#include "core/terminal/terminal.h"

#include <QCoroTask>
#include <functional>
#include <optional>
#include <utility>

class Store;

class CofreSshDaConta {
public:
  explicit CofreSshDaConta(Store &store);

  // The sync provider's base and key; none while signed out.
  std::function<QCoro::Task<std::optional<std::pair<QString, QString>>>()> acesso =
      []() -> QCoro::Task<std::optional<std::pair<QString, QString>>> { co_return std::nullopt; };
  // Asks once whether keys may go to the account: true for "Guardar".
  // Unset, no key goes.
  std::function<QCoro::Task<bool>()> perguntar;
  std::function<QList<Projeto>()> recentes = [] { return QList<Projeto>(); };
  std::chrono::milliseconds prazo = std::chrono::seconds(20);

  static inline const QString kPerguntada = QStringLiteral("chave_na_nuvem_perguntada");
  static constexpr qint64 kMaiorChave = 65536;

  // Never fails: a refusal is one console line, and nothing of the key is
  // ever written.
  QCoro::Task<void> guardarChave(Projeto p, Servidor s, std::optional<QString> senha);
  // The number of projects whose key was deleted.
  QCoro::Task<int> apagarChaves();

  // The key file's text when it is a PEM armour of a regular file of at
  // most 64 KiB.
  static std::optional<QString> lerChave(const QString &caminho);

private:
  Store &_store;
};
