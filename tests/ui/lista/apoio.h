/*
 * Fixture that gives each list test a Db, a Store and a ListaDeConversas over the same support
 * path. semear writes straight to the database, so a test calls recarregar before reading the rows
 * through ids, papel or linhaDe. guardada reads the stored row past the model.
 */
#pragma once

// A real database and preference file in fresh folders, seeded with
// conversations, and the list's model over them.
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/lista/lista_de_conversas.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

class ComLista : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    abrir();
  }
  void TearDown() override {
    // lista was built from *db and *store, so it goes before either of them.
    lista.reset();
    if (db) rodar(db->fechar());
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // A new start over the same files: what a restart sees.
  void abrir() {
    lista.reset();
    // db is null on the first call, from SetUp; later calls close it before another Db opens the
    // same files.
    if (db) rodar(db->fechar());
    db = std::make_unique<Db>(suporte());
    store = std::make_unique<Store>(suporte());
    rodar(store->init());
    GanchosDaLista g;
    g.agoraMs = [this] { return agora; };
    // An empty atual stands for no current conversation and becomes nullopt.
    g.conversaAtual = [this]() -> std::optional<QString> {
      return atual.isEmpty() ? std::nullopt : std::optional<QString>(atual);
    };
    g.abrirConversa = [this](QString id) -> QCoro::Task<void> {
      atual = id;
      co_return;
    };
    lista = std::make_unique<ListaDeConversas>(*db, *store, g);
  }
  void semear(const QString &id, const QString &pasta, qint64 quando, const QString &texto = QStringLiteral("oi"),
              bool fixada = false, const QString &titulo = {}) {
    Conversation c;
    c.id = id;
    // Only a null title gets the generated one, "Conversa a" for id "a"; an empty but non-null
    // title is stored as given.
    c.title = titulo.isNull() ? QStringLiteral("Conversa ") + id : titulo;
    c.projeto = pasta;
    c.pinned = fixada;
    c.createdAt = c.updatedAt = quando;
    rodar(db->upsertConversation(c));
    Message m;
    m.id = id + QStringLiteral("-m");
    m.conversationId = id;
    m.role = QStringLiteral("user");
    m.parts = {ContentPart::text(texto)};
    m.createdAt = m.updatedAt = quando;
    rodar(db->upsertMessage(m));
  }
  std::optional<Conversation> guardada(const QString &id) { return rodar(db->getConversation(id)); }
  QStringList ids() const {
    QStringList r;
    for (const lista::Entrada &e : lista->entradas())
      if (e.tipo == lista::TipoDeEntrada::conversa) r << e.conversa.id;
    return r;
  }
  QString papel(int linha, int p) const { return lista->data(lista->index(linha), p).toString(); }
  int linhaDe(const QString &identidade) const {
    const auto &es = lista->entradas();
    for (qsizetype i = 0; i < es.size(); ++i)
      if (es[i].identidade() == identidade) return int(i);
    // Tests read a negative row as "not shown".
    return -1;
  }

  // Fixed clock in milliseconds, read through agoraMs on each call.
  qint64 agora = 1'780'000'000'000;
  QString atual;
  std::unique_ptr<Db> db;
  std::unique_ptr<Store> store;
  std::unique_ptr<ListaDeConversas> lista;
};
