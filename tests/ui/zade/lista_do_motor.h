#pragma once

// The conversation list beside the in-memory engine's chat in the program's
// root: the engine's conversation and a few earlier ones in a real database
// of a folder of its own, the list over it marking the engine's
// conversation as the open one, and opening a row as the state would.
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "support/rodar.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/zade/motor_falso.h"

#include <QTemporaryDir>
#include <memory>

class ListaDoMotor {
public:
  explicit ListaDoMotor(MotorFalso &motor) : _motor(motor) {
    _db = std::make_unique<Db>(_pasta.path());
    _store = std::make_unique<Store>(_pasta.path());
    rodar(_store->init());
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    if (_motor.conversa.updatedAt == 0) _motor.conversa.createdAt = _motor.conversa.updatedAt = agora;
    guardar(_motor.conversa);
    const std::pair<const char *, qint64> outras[] = {
        {"Receita de pão de fermentação natural", 40LL * 60'000},
        {"Dúvidas sobre o contrato de aluguel", 26LL * 3'600'000},
        {"Treino para a meia maratona", 4LL * 86'400'000}};
    int n = 0;
    for (const auto &[titulo, antes] : outras) {
      Conversation c;
      c.id = QStringLiteral("anterior-%1").arg(++n);
      c.title = QString::fromUtf8(titulo);
      c.createdAt = c.updatedAt = agora - antes;
      guardar(c);
    }
    GanchosDaLista g;
    g.conversaAtual = [this] { return std::optional<QString>(_motor.conversa.id); };
    g.conversaGerando = [this](const QString &id) { return id == _motor.conversa.id && _motor.gerando; };
    g.abrirConversa = [this](QString id) -> QCoro::Task<void> {
      abertas << id;
      co_return;
    };
    _lista = std::make_unique<ListaDeConversas>(*_db, *_store, g);
    ListaDeConversas::instalar(_lista.get());
    rodar(_lista->recarregar());
  }
  ~ListaDoMotor() {
    ListaDeConversas::instalar(nullptr);
    _lista.reset();
    rodar(_db->fechar());
  }
  ListaDoMotor(const ListaDoMotor &) = delete;
  ListaDoMotor &operator=(const ListaDoMotor &) = delete;

  ListaDeConversas &lista() { return *_lista; }
  // A conversation is listed once it holds a message.
  void guardar(const Conversation &c) {
    rodar(_db->upsertConversation(c));
    Message m;
    m.id = c.id + QStringLiteral("-pergunta");
    m.conversationId = c.id;
    m.role = QStringLiteral("user");
    m.parts = {ContentPart::text(QStringLiteral("Oi"))};
    m.createdAt = m.updatedAt = c.createdAt;
    rodar(_db->upsertMessage(m));
  }
  // The rows a click opened, in order.
  QStringList abertas;

private:
  MotorFalso &_motor;
  QTemporaryDir _pasta;
  std::unique_ptr<Db> _db;
  std::unique_ptr<Store> _store;
  std::unique_ptr<ListaDeConversas> _lista;
};
