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
// says how it found it. VEXORA_PILOTO_CHAVE is the key of that endpoint
// ("chave-do-piloto" unless set).
//
// Push and links: with VEXORA_PILOTO_CONTA ("<base>|<key>|<account id>") the
// state is left as a signed-in start leaves it (a profile linked to the
// account, its key for the session, the account in memory) without the
// sign-in itself; with VEXORA_PILOTO_MISSOES (conversation ids joined by
// ",") a long mission starts for each, and each is paused once a file
// "pausar-<id>" appears in the temporary folder (which it names). It says
// when the window comes to the front or leaves it, which in-layout page
// opens and which tab the tasks panel is asked for.
#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/shell/janelas_flutuantes.h"
#include "core/tarefas/missao_longa.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"
#include "data/registros/conversation.h"
#include "data/banco/db.h"
#include "data/registros/message.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"
#include "runner/programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSet>
#include <QFile>
#include <iostream>

namespace {

QString chaveDoPiloto() { return qEnvironmentVariable("VEXORA_PILOTO_CHAVE", QStringLiteral("chave-do-piloto")); }

QCoro::Task<void> entrarNaConta(QString valor) {
  const QStringList partes = valor.split(QLatin1Char('|'));
  if (partes.size() != 3) co_return;
  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("conta-do-piloto");
  p.name = QStringLiteral("Conta do piloto");
  p.baseUrl = partes[0];
  p.model = QStringLiteral("vexora-zade");
  p.qbSync = true;
  AppState::chavesDaSessao.insert(p.id, partes[1]);
  co_await s.saveProvider(p);
  s.conta = QbAccount::fromJson(Json{{"id", partes[2].toStdString()}});
  std::cerr << "[piloto] conta " << partes[2].toStdString() << std::endl;
}

QCoro::Task<void> iniciarMissoes(QStringList conversas) {
  for (const QString &c : conversas) {
    InicioDeCiclo i;
    i.agora = QDateTime::currentMSecsSinceEpoch();
    i.conversaId = c;
    i.pedido = QStringLiteral("Missão do piloto ") + c.left(4);
    co_await MissoesLongas::instance().iniciarCiclo(i);
  }
  const QString pasta = Pastas::atuais().temporaria;
  auto *vigia = new QFileSystemWatcher({pasta}, qApp);
  auto pausadas = std::make_shared<QSet<QString>>();
  QObject::connect(vigia, &QFileSystemWatcher::directoryChanged, [conversas, pasta, pausadas](const QString &) {
    for (const QString &c : conversas) {
      if (pausadas->contains(c) || !QFile::exists(QDir(pasta).filePath(QStringLiteral("pausar-") + c))) continue;
      pausadas->insert(c);
      [](QString c) -> QCoro::Task<void> {
        co_await MissoesLongas::instance().pausar(c, QStringLiteral("O piloto pausou"));
        std::cerr << "[piloto] pausada " << c.toStdString() << std::endl;
      }(c);
    }
  });
  std::cerr << "[piloto] missões ativas em " << pasta.toStdString() << std::endl;
}

void contarOQueAbre(Aplicativo &a) {
  const auto plano = [](Qt::ApplicationState e) {
    std::cerr << "[piloto] plano " << (e == Qt::ApplicationActive ? "ativo" : "inativo") << std::endl;
  };
  plano(qGuiApp->applicationState());
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, plano);
  ControleDaTela *controle = &a.controle();
  QObject::connect(controle, &ControleDaTela::paginaNoLayoutMudou, [controle] {
    std::cerr << "[piloto] página " << controle->paginaNoLayout().toStdString() << std::endl;
  });
  ServicosDoPainelDeTarefas &painel = ServicosDoPainelDeTarefas::instance();
  QObject::connect(&painel, &ServicosDoPainelDeTarefas::pedidoDeAbaMudou, [&painel] {
    if (const auto aba = painel.pedidoDeAba()) std::cerr << "[piloto] aba " << aba->toStdString() << std::endl;
  });
}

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
  AppState::chavesDaSessao.insert(p.id, chaveDoPiloto());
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
  AppState::chavesDaSessao.insert(QStringLiteral("piloto"), chaveDoPiloto());
  co_await s.openConversation(id);
  const ResultadoEnvio r = co_await s.send(QStringLiteral("E depois?"), {}, false);
  std::cerr << "[piloto] continuado " << int(r) << ' ' << id.toStdString() << std::endl;
}

QCoro::Task<void> retomar(QString id) {
  AppState &s = AppState::instance();
  AppState::chavesDaSessao.insert(QStringLiteral("piloto"), chaveDoPiloto());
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
      if (!a.flutuante()) contarOQueAbre(a);
      if (const QString conta = qEnvironmentVariable("VEXORA_PILOTO_CONTA"); !conta.isEmpty()) entrarNaConta(conta);
      if (const QString missoes = qEnvironmentVariable("VEXORA_PILOTO_MISSOES"); !missoes.isEmpty())
        iniciarMissoes(missoes.split(QLatin1Char(','), Qt::SkipEmptyParts));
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
