#pragma once

#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <memory>

// A fresh store over the test's support folder and an in-memory vault.
class ComStore : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    abrir();
  }
  void abrir() {
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
  }
  // The store again over the same folder and vault, as after a restart.
  void reabrir() {
    rodar(store->gravado());
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
  }
  Json documento() const;

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
};
