#pragma once

// The account stand-in answering from a thread of its own: its reading of
// requests and its writing of large answers are not the window's, so what a
// benchmark times on the window's thread is the program's own work.
#include "tools/servico/servico_da_conta.h"

#include <QThread>
#include <functional>

class ServicoNoFio {
public:
  // `semear` runs on the stand-in's thread once it listens, before its
  // address is read.
  explicit ServicoNoFio(const std::function<void(ServicoDaConta &)> &semear) {
    _fio.start();
    _noFio.moveToThread(&_fio);
    QMetaObject::invokeMethod(
        &_noFio,
        [&] {
          servico = new ServicoDaConta;
          servico->ouvir();
          semear(*servico);
          base = servico->baseUrl();
        },
        Qt::BlockingQueuedConnection);
  }
  ~ServicoNoFio() {
    QMetaObject::invokeMethod(&_noFio, [this] { delete servico; }, Qt::BlockingQueuedConnection);
    _fio.quit();
    _fio.wait();
  }
  ServicoNoFio(const ServicoNoFio &) = delete;
  ServicoNoFio &operator=(const ServicoNoFio &) = delete;

  // Runs `f` on the stand-in's thread and waits for it to end.
  void noFio(const std::function<void(ServicoDaConta &)> &f) {
    QMetaObject::invokeMethod(&_noFio, [&] { f(*servico); }, Qt::BlockingQueuedConnection);
  }

private:
  QThread _fio;
  QObject _noFio;

public:
  ServicoDaConta *servico = nullptr;
  QString base;
};
