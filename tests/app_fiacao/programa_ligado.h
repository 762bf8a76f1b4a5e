#pragma once

// The shipped program's composition booted in this process, shared by the
// wiring tests and the tests of whole flows through it; and the model
// stand-in's scripts those tests give it.
#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/execucoes_externas.h"
#include "data/base/json.h"
#include "data/base/pastas.h"
#include "support/pastas_de_teste.h"
#include "support/repositorio_de_teste.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The main window as the program starts it, up to its root view, in folders
// of its own. The services are the process's, so it starts once.
class ProgramaLigado : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (aplicativo) return;
    raiz = new QTemporaryDir;
    Pastas::definir(pastasSob(raiz->path()));
    prepararExecutores();
    // Whether start-up's environment was in place when the database's
    // thread started (below).
    for (const char *v : variaveisDoQuadro) qunsetenv(v);
    Aplicativo::configurar = [](Aplicativo &a) {
      a.banco.abrirCedo = [abrir = a.banco.abrirCedo] {
        ambienteAoAbrirOBanco = 0;
        for (const char *v : variaveisDoQuadro) ambienteAoAbrirOBanco += qEnvironmentVariableIsSet(v);
        if (abrir) abrir();
      };
    };
    aplicativo = new Aplicativo({});
    aplicativo->aoFicarPronto = [](Aplicativo &) { pronto = true; };
    aplicativo->iniciar();
    Aplicativo::configurar = nullptr;
    (void)QTest::qWaitFor([] { return pronto; }, 60000);  // each test checks `pronto`
  }
  // An answered message leaves its title, summary and memory requests
  // running: they end before the next test, or before the process exits
  // under the network thread's feet.
  void TearDown() override {
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000);
  }
  // Executors on this computer, one whose token the vault lacks, and for
  // each an execution the last run recorded but never got accepted, as a
  // program killed mid-submission leaves them.
  static void prepararExecutores() {
    executor = new ExecutorFalso;
    executor->token.clear();
    if (!executor->ouvir()) return;
    const QString pasta = Pastas::atuais().suporte + QStringLiteral("/executores/");
    QDir().mkpath(pasta);
    Json catalogo = Json::object();
    catalogo["schema"] = CatalogoExecutoresExternos::kSchema.toStdString();
    catalogo["executors"] = Json::array();
    Json historico = Json::object();
    historico["schema"] = ExecucoesExternas::kSchema.toStdString();
    historico["executions"] = Json::array();
    for (const char *id : {"sem-token", "maquina-local"}) {
      ConfiguracaoExecutorExterno c;
      c.id = QString::fromLatin1(id);
      c.name = QStringLiteral("Máquina local");
      c.endpoint = executor->endpoint();
      if (c.id == u"sem-token") c.vaultReference = c.id;
      catalogo["executors"].push_back(c.toJson());
      RegistroExecucaoExterna r;
      r.localId = QStringLiteral("exec-") + c.id;
      r.executorId = c.id;
      r.request.id = r.localId;
      r.request.conversationId = QStringLiteral("c1");
      r.request.repository = QStringLiteral("https://git.exemplo/equipe/app.git");
      r.request.revision = QStringLiteral("a1b2c3");
      r.request.platform = QStringLiteral("linux");
      r.request.command = QStringLiteral("make test");
      r.createdAt = r.updatedAt = historico["executions"].size() + 1;
      historico["executions"].push_back(r.toJson());
    }
    for (const auto &[nome, doc] : {std::pair{"catalogo.json", catalogo}, std::pair{"execucoes.json", historico}}) {
      QFile f(pasta + QString::fromLatin1(nome));
      if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(json::texto(doc)));
    }
  }
  static inline ExecutorFalso *executor = nullptr;
  static constexpr const char *variaveisDoQuadro[] = {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT", "QSG_NO_DEPTH_BUFFER",
                                                      "QSG_NO_STENCIL_BUFFER"};
  static inline QTemporaryDir *raiz = nullptr;
  static inline Aplicativo *aplicativo = nullptr;
  static inline bool pronto = false;
  static inline int ambienteAoAbrirOBanco = -1;
};

// A provider over the model stand-in, saved in the program; no vault here,
// so its key is kept for the session.
inline ProviderProfile provedorLocal(const modelos::ServidorDeModelos &servidor, const QString &id) {
  ProviderProfile p;
  p.id = id;
  p.name = QStringLiteral("Modelos locais");
  p.baseUrl = servidor.urlV1();
  p.model = QStringLiteral("m1");
  rodar(AppState::instance().saveProvider(p));
  AppState::chavesDaSessao.insert(p.id, QStringLiteral("chave-local"));
  return p;
}

inline Json pedacoDoModelo(Json delta, Json fim = nullptr) {
  return Json{{"id", "t"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", std::move(delta)}, {"finish_reason", fim}}})}};
}

// One round of the model's tool calls, then its closing text.
inline void rodadaDeChamadas(modelos::ServidorDeModelos &s, const QList<std::pair<const char *, Json>> &lista) {
  // The last answer's title and summary requests take their scripts first.
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000);
  s.limpar();
  QList<Json> eventos{pedacoDoModelo(Json{{"role", "assistant"}, {"content", ""}})};
  int i = 0;
  for (const auto &[nome, args] : lista) {
    Json chamada{{"index", i}, {"id", "call_" + std::to_string(i)}, {"type", "function"},
                 {"function", Json{{"name", nome}, {"arguments", args.dump()}}}};
    eventos << pedacoDoModelo(Json{{"tool_calls", Json::array({chamada})}});
    ++i;
  }
  eventos << pedacoDoModelo(Json::object(), "tool_calls");
  s.enfileirar(modelos::Roteiro::eventos(eventos));
  s.enfileirar(modelos::Roteiro::eventos(
      {pedacoDoModelo(Json{{"role", "assistant"}, {"content", "Feito."}}), pedacoDoModelo(Json::object(), "stop")}));
}
