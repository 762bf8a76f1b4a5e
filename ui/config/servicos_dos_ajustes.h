#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <stdexcept>

class AppState;
class Ambiente;
class PerfisAgente;
class ComandosSalvos;
class PesquisaWeb;

// One shortcut of the administration block.
struct AtalhoDosAjustes {
  QString titulo;  // Portuguese source text
  QString icone;
  // The page's QML source; empty opens the placeholder page.
  QString pagina;
  // The service panel's section its page opens on; empty for other pages.
  QString secao;
};

// What the settings hub needs beyond the application state and the store:
// app/ assigns them. A page opener answers the QML source of its page; left
// at its default it answers none and the hub shows the page's title over
// the sentence that it is not in this version.
struct GanchosDosAjustes {
  std::function<AppState &()> estado;
  // The environment service of the system tools page; unset, the
  // process's.
  std::function<Ambiente &()> ambiente;

  struct Janela {
    // The system tray exists (not a floating chat window).
    std::function<bool()> bandejaSuportada = [] { return false; };
    // The system's URL launcher; only http and https addresses reach it.
    std::function<bool(const QUrl &)> abrirEndereco = [](const QUrl &) { return false; };
    std::function<qint64()> agoraMs = [] { return qint64(0); };
  } janela;

  // The assistant's configuration: the agent profiles (whose projects hook
  // also gives the editor its project choices), the tools of the external
  // MCP servers the editor offers (group, full tool name), the saved
  // commands with the open project's folder (empty for none), and the web
  // search service.
  struct Configuracao {
    std::function<PerfisAgente &()> perfis;
    std::function<QList<QPair<QString, QString>>()> ferramentasMcp = [] { return QList<QPair<QString, QString>>(); };
    std::function<ComandosSalvos &()> comandos;
    std::function<QString()> pastaDoProjetoAberto = [] { return QString(); };
    std::function<PesquisaWeb &()> pesquisa;
  } configuracao;

  // Services of other subsystems the rows read.
  struct Conta {
    std::function<int()> naoLidas = [] { return 0; };
    // Removes the SSH keys kept in the account vault; how many went.
    std::function<QCoro::Task<int>()> apagarChavesDoCofre = []() -> QCoro::Task<int> { co_return 0; };
    std::function<QList<AtalhoDosAjustes>()> atalhosAdministracao = [] { return QList<AtalhoDosAjustes>(); };
  } conta;

  // The account's devices through the service client: this device's
  // registration, the list (the service's answer, for this device's id)
  // and forgetting one (its id goes as one path segment). Unset, a signed-in
  // person is told the list cannot be read in this version.
  struct Aparelhos {
    std::function<QCoro::Task<void>()> registrar = []() -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<Json>(QString idAparelho)> listar = [](QString) -> QCoro::Task<Json> {
      throw std::runtime_error("A lista de aparelhos não está disponível nesta versão.");
      co_return Json();
    };
    std::function<QCoro::Task<void>(QString aparelhoId)> esquecer = [](QString) -> QCoro::Task<void> { co_return; };
  } aparelhos;

  // The updater: whether it offers a newer version, what the update row
  // shows of it (the new version's name, the phase by its name, the
  // progress, the wait for work to end, the last check), its forced check
  // and the installation. Unset, the update row says the program is up to
  // date and offers no check.
  struct LeituraDaAtualizacao {
    QString nomeDaVersao;
    QString fase;
    double progresso = 0;
    bool aguardando = false;
    std::optional<QDateTime> verificadoEm;
  };
  struct Atualizacao {
    std::function<bool()> haVersaoNova = [] { return false; };
    std::function<void()> procurar;
    std::function<LeituraDaAtualizacao()> ler = [] { return LeituraDaAtualizacao(); };
    std::function<void()> instalar;
  } atualizacao;

  // The task-isolation page's platform layers: the folder picker (at a
  // starting folder, with its confirm button; none when dismissed) and the
  // file manager on one folder (false when it did not start).
  struct Worktrees {
    std::function<QCoro::Task<std::optional<QString>>(QString inicial, QString confirmar)> escolherPasta;
    std::function<bool(QString pasta)> abrirPasta = [](QString) { return false; };
  } worktrees;

  // Openers of the pages of other subsystems, by destination.
  struct Paginas {
    std::function<QString()> perfil = [] { return QString(); };
    std::function<QString()> uso = [] { return QString(); };
    std::function<QString()> importar = [] { return QString(); };
    std::function<QString()> creditos = [] { return QString(); };
    std::function<QString()> faturas = [] { return QString(); };
    std::function<QString()> avisos = [] { return QString(); };
    std::function<QString()> biblioteca = [] { return QString(); };
    std::function<QString()> iaLocal = [] { return QString(); };
    std::function<QString()> ssh = [] { return QString(); };
    std::function<QString()> tarefasLongas = [] { return QString(); };
    std::function<QString()> automacoes = [] { return QString(); };
    std::function<QString()> habilidades = [] { return QString(); };
    std::function<QString()> permissoes = [] { return QString(); };
    std::function<QString()> navegadores = [] { return QString(); };
    std::function<QString()> diagnostico = [] { return QString(); };
    std::function<QString()> novidades = [] { return QString(); };
    std::function<QString()> relatar = [] { return QString(); };
    std::function<QString()> atualizacao = [] { return QString(); };
    std::function<QString()> pareamento = [] { return QString(); };
  } paginas;
};

class ServicosDosAjustes : public QObject {
  Q_OBJECT
  explicit ServicosDosAjustes(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDosAjustes &instance();
  GanchosDosAjustes ganchos;

  // The QML source of a page destination or row: the pages of this module
  // first, then the openers above; empty for a page not in this version.
  QString paginaDe(const QString &id) const;
  // The pages this module holds, by destination or row id. A new page of
  // the settings is one QML file here and one line in this table.
  static const QHash<QString, QString> &paginasDoModulo();

  // Asks every open hub to read its rows again.
  void notificar() { Q_EMIT mudou(); }

Q_SIGNALS:
  void mudou();
};
