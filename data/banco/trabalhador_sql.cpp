#include "data/banco/trabalhador_sql.h"

#include <QMetaObject>
#include <QSemaphore>

TrabalhadorSql::TrabalhadorSql(const QString &nome) : _thread(new QThread), _alvo(new QObject) {
  _thread->setObjectName(nome);
  _alvo->moveToThread(_thread);
  QObject::connect(_thread, &QThread::finished, _alvo, &QObject::deleteLater);
  _thread->start();
}

TrabalhadorSql::~TrabalhadorSql() {
  // Jobs already queued still run, so every caller's future is resolved.
  QThread *t = _thread;
  postar([t] { t->quit(); });
  _thread->wait();
  delete _thread;
}

void TrabalhadorSql::postar(std::function<void()> f) {
  QMetaObject::invokeMethod(_alvo, std::move(f), Qt::QueuedConnection);
}

void TrabalhadorSql::rodarAgora(std::function<void()> f) {
  if (naThread()) {
    f();
    return;
  }
  QSemaphore pronto;
  std::exception_ptr erro;
  postar([&] {
    try {
      f();
    } catch (...) {
      erro = std::current_exception();
    }
    pronto.release();
  });
  pronto.acquire();
  if (erro) std::rethrow_exception(erro);
}
