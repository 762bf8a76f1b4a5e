// The program as the runner builds it, plus a script for the floating-window
// test: the main window opens a floating window for the conversation in
// VEXORA_PILOTO_CONVERSA; the floating window stores one message through its
// database (and so through the channel) and writes its pid beside it. With
// VEXORA_PILOTO_FALHAR the application state's boot fails. With
// VEXORA_PILOTO_TEMA the theme turns dark once the root view runs, as the
// settings page does it, and the pilot says what the root view got. With
// VEXORA_PILOTO_MODELO (a model endpoint's base URL) it sends one message to
// that endpoint without waiting for the answer; with VEXORA_PILOTO_CONTINUAR
// (a conversation id) as well, it sends "E depois?" in that conversation of
// an earlier run instead. With VEXORA_PILOTO_PROJETO (a folder) the message
// goes to a code conversation over that folder, its files and terminal
// allowed and the mission's automatic continuation off, and says
// VEXORA_PILOTO_PEDIDO; with VEXORA_PILOTO_RETOMAR (a
// conversation id) it resumes that conversation's last answer instead and
// says how it found it.
#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/shell/janelas_flutuantes.h"
#include "data/registros/conversation.h"
#include "data/banco/db.h"
#include "data/registros/message.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"
#include "runner/programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <iostream>

namespace {

QCoro::Task<void> abrirJanela(QString id) {
  Conversation c;
  c.id = id;
  c.title = QStringLiteral("Conversa do piloto");
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  co_await Db::instance().upsertConversation(c);
  const auto r = JanelasFlutuantes::instance().abrir(id);
  std::cerr << "[piloto] abrir " << int(r) << std::endl;
}

QCoro::Task<void> gravarMensagem(QString id) {
  QFile pid(QDir(Pastas::atuais().temporaria).filePath(QStringLiteral("flutuante.pid")));
  if (pid.open(QIODevice::WriteOnly)) pid.write(QByteArray::number(QCoreApplication::applicationPid()));
  pid.close();
  Message m;
  m.id = QStringLiteral("m-piloto");
  m.conversationId = id;
  m.role = QStringLiteral("user");
  m.parts = {ContentPart::text(QStringLiteral("escrita pela janela flutuante"))};
  m.createdAt = m.updatedAt = QDateTime::currentMSecsSinceEpoch();
  co_await Db::instance().upsertMessage(m);
}

QCoro::Task<void> enviarAoModelo(QString baseUrl) {
  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("piloto");
  p.name = QStringLiteral("Modelo do piloto");
  p.baseUrl = baseUrl;
  p.model = QStringLiteral("m1");
  co_await s.saveProvider(p);
  AppState::chavesDaSessao.insert(p.id, QStringLiteral("chave-do-piloto"));
  std::optional<QString> projeto;
  if (const QString pasta = qEnvironmentVariable("VEXORA_PILOTO_PROJETO"); !pasta.isEmpty()) {
    Projeto pr;
    pr.nome = QStringLiteral("projeto-do-piloto");
    pr.caminho = pasta;
    co_await Projetos::instance().registrarSemAbrir(pr);
    co_await Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir);
    co_await Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir);
    // The next run resumes by hand, not from the mission's own timer.
    co_await Store::instance().setContinuarTarefaLongaAutomaticamente(false);
    projeto = pr.nome;
  }
  const Conversation c = co_await s.newConversation(projeto, p, false);
  const QString pedido = qEnvironmentVariable("VEXORA_PILOTO_PEDIDO", QStringLiteral("Conte uma história longa"));
  const ResultadoEnvio r = co_await s.send(pedido, {}, false);
  std::cerr << "[piloto] enviado " << int(r) << ' ' << c.id.toStdString() << std::endl;
}

QCoro::Task<void> continuarConversa(QString id) {
  AppState &s = AppState::instance();
  AppState::chavesDaSessao.insert(QStringLiteral("piloto"), QStringLiteral("chave-do-piloto"));
  co_await s.openConversation(id);
  const ResultadoEnvio r = co_await s.send(QStringLiteral("E depois?"), {}, false);
  std::cerr << "[piloto] continuado " << int(r) << ' ' << id.toStdString() << std::endl;
}

QCoro::Task<void> retomar(QString id) {
  AppState &s = AppState::instance();
  AppState::chavesDaSessao.insert(QStringLiteral("piloto"), QStringLiteral("chave-do-piloto"));
  co_await s.openConversation(id);
  QString ultima;
  for (const Message &m : s.messages)
    if (m.role == u"assistant") {
      ultima = m.id;
      std::cerr << "[piloto] encontrada " << m.status.toStdString() << ' ' << m.error.value_or(QString()).toStdString()
                << std::endl;
    }
  const bool ok = co_await s.retomarTarefa(id, ultima);
  std::cerr << "[piloto] retomada " << ok << std::endl;
}

} // namespace

int main(int argc, char **argv) {
  Aplicativo::configurar = [](Aplicativo &a) {
    if (qEnvironmentVariableIsSet("VEXORA_PILOTO_FALHAR"))
      a.ganchos().estado.boot = []() -> QCoro::Task<void> {
        throw std::runtime_error("banco trancado no boot");
        co_return;
      };
    a.aoFicarPronto = [](Aplicativo &a) {
      if (qEnvironmentVariableIsSet("VEXORA_PILOTO_TEMA")) {
        AppState::instance().themeMode = ThemeMode::dark;
        AppState::instance().notifyListeners();
        std::cerr << "[piloto] tema " << a.controle().modoTema().toStdString() << std::endl;
      }
      if (const QString modelo = qEnvironmentVariable("VEXORA_PILOTO_MODELO"); !modelo.isEmpty()) {
        if (const QString id = qEnvironmentVariable("VEXORA_PILOTO_RETOMAR"); !id.isEmpty()) retomar(id);
        else if (const QString id = qEnvironmentVariable("VEXORA_PILOTO_CONTINUAR"); !id.isEmpty()) continuarConversa(id);
        else enviarAoModelo(modelo);
      }
      const QString id = qEnvironmentVariable("VEXORA_PILOTO_CONVERSA");
      if (id.isEmpty()) return;
      if (a.flutuante()) gravarMensagem(a.config()->conversationId);
      else abrirJanela(id);
    };
  };
  return rodarVexoraZade(argc, argv);
}
