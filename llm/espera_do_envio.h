#pragma once

#include <QCoroTask>
#include <chrono>

class QNetworkReply;

// Resumes when the reply has sent its request (connected), or finished, or
// the time is up; false when the time was up.
QCoro::Task<bool> esperarEnvio(QNetworkReply *r, std::chrono::milliseconds limite);
