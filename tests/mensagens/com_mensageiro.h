/*
 * Gives each messenger test a signed-in world it can switch at will. SetUp starts the service and
 * fills the shared hooks with lambdas that read the fixture's fields at call time, so entrar and
 * sair change the account just by setting those fields and emitting the signal. A test first
 * creates people with pessoa, then assigns criar() to estado, and may wait in registradoEEsperando
 * before it sends anything. TearDown undoes this in an order that matters, because the hooks and
 * the state object both point back into the fixture.
 */
#pragma once

#include "core/conversa/falsos.h"
#include "core/conversa/sinal.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "pendente.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/mensageiro_falso.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QTest>
#include <memory>

// The account stand-in on the loopback with its messenger, a real store of
// preferences over an in-memory vault, and the messenger's hooks reading a
// signed-in account that the test switches.
class ComMensageiro : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // A failed ASSERT here leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown, which copes with an empty estado.
    ASSERT_NE(servico.ouvir(), 0);
    servico.mensageiro().esperaMaximaMs = 5000;
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    GanchosDoMensageiro &g = MensagensApi::ganchos();
    g.minhaConta = [this] { return minha; };
    g.provedor = [this]() -> std::optional<GanchosDoMensageiro::Provedor> {
      if (!minha) return std::nullopt;
      return GanchosDoMensageiro::Provedor{QStringLiteral("casa"), servico.baseUrl()};
    };
    // The lambda is a plain function that calls a coroutine. The string is copied into that
    // coroutine's frame, so the task does not depend on the lambda's captures staying alive.
    g.chaveDe = [this](QString) -> QCoro::Task<QString> { return devolver(chave); };
    g.idDoAparelho = [this]() -> QCoro::Task<QString> { return devolver(aparelho); };
    // Tying the connection to ctx ends it when ctx is destroyed, so f is not called for a listener
    // that is gone.
    g.ouvir = [this](QObject *ctx, std::function<void()> f) {
      return QObject::connect(&sinal, &Sinalizador::mudou, ctx, std::move(f));
    };
    MensagensApi::esquecer();
  }
  void TearDown() override {
    // The state goes first: its options capture this fixture and it was given the raw store
    // pointer.
    estado.reset();
    MensagensApi::esquecer();
    // The hooks outlive the fixture and capture it, so leaving them set would hand the next test
    // dangling pointers.
    MensagensApi::ganchos() = {};
    // The database lies under the fixture's support folder, so it is closed before the base class
    // tears down.
    rodar(BancoMensagens::fechar());
    ComPastas::TearDown();
  }
  static QCoro::Task<QString> devolver(QString s) { co_return s; }

  std::unique_ptr<MensagensEstado> criar() {
    MensagensEstado::Opcoes o;
    o.lugar = LugarDoBanco{suporte(QStringLiteral("mensagens")), {store.get()}};
    o.temporizacao = relogio.temporizacao();
    o.pausa = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> { return pausar(this, ms); };
    o.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    auto e = std::make_unique<MensagensEstado>(o);
    QObject::connect(e.get(), &MensagensEstado::mudou, [this] { ++avisos; });
    return e;
  }
  // Pauses are counted, not waited: one turn of the event loop.
  static QCoro::Task<void> pausar(ComMensageiro *t, std::chrono::milliseconds ms) {
    // Recording the requested length lets a test check the waits without spending the time.
    t->pausas << ms.count();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }

  // An account of the stand-in with these messenger accounts; its user id.
  QString pessoa(const QString &email, const QJsonArray &contas) {
    const QString k = servico.criarConta(email, QStringLiteral("senha"), email.section(u'@', 0, 0));
    const QString id = servico.idDe(k);
    chaves[id] = k;
    servico.mensageiro().definirContas(id, contas);
    return id;
  }
  void entrar(const QString &id) {
    // Account and key are set before the signal, since a listener may read the hooks while it is
    // being emitted. An id that pessoa did not create gets an empty key.
    minha = id;
    chave = chaves.value(id);
    Q_EMIT sinal.mudou();
  }
  void sair() {
    minha.reset();
    chave.clear();
    Q_EMIT sinal.mudou();
  }
  static QJsonObject contaJson(const QString &id, const QString &canal, const QString &papel = QStringLiteral("dono"),
                               bool compartilhada = false) {
    return {{QStringLiteral("id"), id},         {QStringLiteral("canal"), canal}, {QStringLiteral("apelido"), QStringLiteral("Loja")},
            {QStringLiteral("papel"), papel}, {QStringLiteral("compartilhada"), compartilhada}};
  }
  static QJsonObject msgJson(const QString &conta, const QString &conversa, const QString &id, const QString &texto,
                             qint64 ts = QDateTime::currentSecsSinceEpoch()) {
    return {{QStringLiteral("t"), QStringLiteral("msg")}, {QStringLiteral("conta"), conta},
            {QStringLiteral("conversa"), conversa},      {QStringLiteral("id"), id},
            {QStringLiteral("ts"), ts},                  {QStringLiteral("origem"), QStringLiteral("webhook")},
            {QStringLiteral("texto"), texto},            {QStringLiteral("nome"), QStringLiteral("Bia Cliente")}};
  }
  // Waits until the device registered and its poll is held.
  bool registradoEEsperando(const QString &id) {
    // Both conditions must hold in the same check, within 10 seconds; the loop keeps processing
    // events meanwhile.
    return QTest::qWaitFor(
        [&] {
          return servico.mensageiro().aparelhosDe(id).contains(aparelho) && servico.mensageiro().pollsEmEspera() == 1;
        },
        10000);
  }
  // Needs estado to be set already, as it is dereferenced without a check.
  std::shared_ptr<BancoMensagens> banco() { return rodar(estado->banco()); }

  ServicoDaConta servico;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<MensagensEstado> estado;
  RelogioFalso relogio;
  Sinalizador sinal;
  // Empty means signed out, and then the provedor hook gives nothing either.
  std::optional<QString> minha;
  QString chave;
  QString aparelho = QStringLiteral("ap-1");
  QHash<QString, QString> chaves;
  QList<qint64> pausas;
  int avisos = 0;
};
