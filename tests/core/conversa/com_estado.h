/*
 * Builds an AppState over a real store and database in folders of its own, with a fake vault and
 * clock. Tests call criar(), once or more; each call replaces the three objects, while the vault,
 * the clock and the signal counter carry on. The state works on the store and the database, so it
 * is built last and destroyed first.
 */
#pragma once

#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "falsos.h"

#include "data/preferencias/cofre_seguro.h"

#include <memory>

// Fresh folders, a real store and database in them, an in-memory vault and
// timers on a clock the test moves.
class ComEstado : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // Made here and not in criar(), so keys survive a reopening within one test.
    cofre = std::make_shared<CofreEmMemoria>();
  }
  void TearDown() override {
    // Skipped if the test already shut the state down or destroyed it.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }

  // A new store, database and state object over the same folders.
  // Shut-down waits short enough that a test leaving a session busy ends quickly.
  static TemposDoEstado curtos() {
    TemposDoEstado t;
    t.prazoDosStreams = std::chrono::milliseconds(100);
    t.prazoDaDrenagem = std::chrono::milliseconds(100);
    t.intervaloDoEncerramento = std::chrono::milliseconds(5);
    return t;
  }

  AppState &criar(Vizinhos v = {}, TemposDoEstado tempos = curtos(), bool iniciarStore = true,
                  Pausa pausa = pausaDoQt()) {
    // The old objects go before the new ones open the same folders.
    estado.reset();
    db.reset();
    store.reset();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db, std::move(v), relogio.temporizacao(),
                                        std::move(pausa), tempos);
    if (iniciarStore) rodar(store->init());
    // Connected after init(), so earlier signals are not counted; criar() never resets the
    // counter.
    QObject::connect(estado.get(), &AppState::mudou, [this] { ++avisos; });
    return *estado;
  }

  static ProviderProfile perfil(const QString &id, const QString &modelo,
                                std::optional<QString> preset = std::nullopt) {
    ProviderProfile p;
    p.id = id;
    p.name = QStringLiteral("Provedor ") + id;
    p.model = modelo;
    p.presetId = preset;
    return p;
  }

  static Conversation conversa(const QString &id, const QString &provedor = QStringLiteral("p1"),
                               const QString &modelo = QStringLiteral("m1")) {
    Conversation c;
    c.id = id;
    c.title = QStringLiteral("Nova conversa");
    c.providerId = provedor;
    c.model = modelo;
    c.createdAt = nowMs();
    c.updatedAt = c.createdAt;
    return c;
  }

  static Message resposta(const QString &id, const QString &conversa, const QString &texto = {}) {
    Message m;
    m.id = id;
    m.conversationId = conversa;
    m.role = QStringLiteral("assistant");
    m.parts << ContentPart::text(texto);
    // Callers that need a finished message set the status themselves.
    m.status = QStringLiteral("streaming");
    m.createdAt = nowMs();
    m.updatedAt = m.createdAt;
    return m;
  }

  QString lerLog() const {
    QFile f(QDir(pastas.suporte).filePath(QStringLiteral("logs/vexora.jsonl")));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  // Declared after estado and so destroyed before it, which is why TearDown resets the state
  // explicitly.
  RelogioFalso relogio;
  int avisos = 0;
};
