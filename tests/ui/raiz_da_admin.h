#pragma once
// The administration screens' tests share this: an administrator of the
// account stand-in signed in as the house provider, and the program's own
// root window, opened in a theme and closed with its QML warnings checked.
#include "core/conversa/app_state.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace raizDaAdmin {

// The stand-in listening with an administrator's account; its key (empty
// when the stand-in could not listen).
inline QString criarAdministrador(ServicoDaConta &servico) {
  if (servico.ouvir() == 0) return {};
  const QString chave = servico.criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha123"),
                                           QStringLiteral("Chefe"));
  servico.definirPapel(chave, QStringLiteral("admin"));
  return chave;
}

// The state signed in with `papel`.
inline void entrar(const QString &papel) {
  QbAccount c;
  c.email = QStringLiteral("chefe@vexora.example.org");
  c.name = QStringLiteral("Chefe");
  c.role = papel;
  AppState::instance().conta = c;
}

// The stand-in as the state's house provider with the key, signed in as an
// administrator, and the administration's hooks reading that state.
inline void ligarConta(ServicoDaConta &servico, const QString &chave) {
  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("conta-vexora");
  p.name = QStringLiteral("Vexora");
  p.baseUrl = servico.baseUrl();
  p.qbSync = true;
  s.providers = {p};
  AppState::chavesDaSessao[p.id] = chave;
  entrar(QStringLiteral("admin"));
  ganchosDaAdmin().estado = []() -> AppState & { return AppState::instance(); };
}

// The program's root in the theme `tema`, shown at `tamanho`; null when it
// did not load (the warnings then say why).
inline QQuickWindow *abrir(QQmlApplicationEngine &qml, ControleDaTela &controle, QStringList &avisos,
                           const char *tema, QSize tamanho) {
  ControleDaTela::instalar(&controle);
  prepararMotorQml(qml);
  QObject::connect(&qml, &QQmlEngine::warnings, [&avisos](const QList<QQmlError> &erros) {
    for (const QQmlError &e : erros) avisos << e.toString();
  });
  qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
  if (qml.rootObjects().isEmpty()) return nullptr;
  auto *janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
  janela->resize(tamanho);
  janela->show();
  if (!QTest::qWaitForWindowExposed(janela)) return nullptr;
  controle.definirVersao(QStringLiteral("0.1.0"));
  controle.definirAparencia(QString::fromLatin1(tema), 1.0, true);
  controle.definirFase(QStringLiteral("raiz"));
  tela::assentar(janela);
  return janela;
}

// The page closed, no QML warning left, and the state as it was.
inline void fechar(ControleDaTela &controle, QQuickWindow *janela, const QStringList &avisos) {
  controle.fecharPagina();
  if (janela) tela::assentar(janela);
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
  ganchosDaAdmin() = GanchosDaAdmin();
  AppState &s = AppState::instance();
  s.providers.clear();
  s.conta.reset();
  AppState::chavesDaSessao.clear();
  ControleDaTela::instalar(nullptr);
}

} // namespace raizDaAdmin
