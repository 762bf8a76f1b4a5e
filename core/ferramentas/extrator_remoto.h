#pragma once

#include "core/documentos/documentos.h"
#include "data/registros/provider_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <chrono>
#include <optional>

class AppState;

// Reading on the account's service of an attachment the local reader got
// no text out of. Never fails: every problem is one of its reasons.
class ExtratorRemoto {
public:
  static inline const QString kSemConta = QStringLiteral("sem conta para ler no servidor");
  static inline const QString kSemAcesso = QStringLiteral("sua conta não tem acesso à leitura no servidor");
  static inline const QString kNaoLeu = QStringLiteral("o servidor não conseguiu ler este arquivo");
  static inline const QString kSemTexto = QStringLiteral("nem o servidor achou texto neste arquivo");
  static inline const QString kSemConversa = QStringLiteral("não consegui falar com o servidor");

  static bool disponivel(AppState &estado);
  static QCoro::Task<LeituraDoc> ler(AppState &estado, QByteArray bytes, QString nome);
  // The same with the house provider and its key already looked up.
  static QCoro::Task<LeituraDoc> lerCom(std::optional<ProviderProfile> casa, QString chave, QByteArray bytes,
                                        QString nome);

  // How long the whole answer may take; tests shorten it.
  static std::chrono::milliseconds &limite();
};
