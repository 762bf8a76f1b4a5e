#pragma once

#include "core/documentos/documentos.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

// The maker's service reads what the app cannot (a scanned PDF, a legacy
// Word or Excel file). Every failure comes back as a reason, never thrown.
namespace ExtratorRemoto {

// POSTs {"nome", "arquivo": Base64} to the home provider's base URL plus
// "/qb/extrair" with its key. The key goes only over HTTPS, or in the clear
// to this computer; any other address is not asked at all.
QCoro::Task<LeituraDoc> ler(QUrl base, QString chave, QByteArray bytes, QString nome,
                            std::chrono::milliseconds limite = std::chrono::seconds(180));

} // namespace ExtratorRemoto
