#pragma once

#include "core/ferramentas/permissoes.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QSignalSpy>
#include <memory>

// A fresh store and permission service over the test's folders, with a
// fixed clock and a scripted ask hook that records what it was asked.
class ComPermissoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    novo();
  }
  void novo() {
    p = std::make_unique<Permissoes>(*store);
    p->relogio = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5)); };
    p->carregar();
  }
  // Answers from the list in order; nothing once it runs out.
  void responder(QList<std::optional<bool>> r) {
    respostas = std::move(r);
    p->aoPedirAutorizacao = [this](Capacidade c, QString t) -> QCoro::Task<std::optional<bool>> {
      perguntas << qMakePair(c, t);
      if (respostas.isEmpty()) co_return std::nullopt;
      co_return respostas.takeFirst();
    };
  }
  QStringList decisoes() const {
    QStringList r;
    for (const Registro &x : p->historico()) r << x.porta + QLatin1Char('|') + x.pedido + QLatin1Char('|') + x.decisao;
    return r;
  }
  Json documento() const { return *json::ler(*store->permissoes()); }

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Permissoes> p;
  QList<std::optional<bool>> respostas;
  QList<QPair<Capacidade, QString>> perguntas;
};
