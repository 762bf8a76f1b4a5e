#pragma once

// The account stand-in answering from a thread of its own (its writing of
// large answers is not the window's), with one administrator, and the
// program's state signed in as that administrator.
#include "core/conversa/app_state.h"
#include "tools/servico/servico_da_conta.h"

#include <QThread>
#include <functional>

class AdministradorDoBench {
public:
  // `semear` runs on the stand-in's thread, before its address is read.
  explicit AdministradorDoBench(const std::function<void(ServicoDaConta &)> &semear) {
    _fio.start();
    _noFio.moveToThread(&_fio);
    QMetaObject::invokeMethod(
        &_noFio,
        [&] {
          servico = new ServicoDaConta;
          servico->guardarPedidos = false;
          servico->ouvir();
          chave = servico->criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha"));
          servico->definirPapel(chave, QStringLiteral("admin"));
          semear(*servico);
          base = servico->baseUrl();
        },
        Qt::BlockingQueuedConnection);
    AppState &s = AppState::instance();
    perfil.id = QStringLiteral("conta");
    perfil.baseUrl = base;
    perfil.qbSync = true;
    s.providers = {perfil};
    AppState::chavesDaSessao[perfil.id] = chave;
    QbAccount c;
    c.email = QStringLiteral("chefe@vexora.example.org");
    c.role = QStringLiteral("admin");
    s.conta = c;
  }
  ~AdministradorDoBench() {
    QMetaObject::invokeMethod(&_noFio, [this] { delete servico; }, Qt::BlockingQueuedConnection);
    _fio.quit();
    _fio.wait();
  }

private:
  QThread _fio;
  QObject _noFio;

public:
  ServicoDaConta *servico = nullptr;
  QString chave, base;
  ProviderProfile perfil;
};
