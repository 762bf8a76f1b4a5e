#pragma once

#include "core/conversa/temporizador.h"
#include "core/shell/idioma.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <stdexcept>

class AppState;
class Automacoes;
class CatalogoHooksVexora;
class CatalogoPluginsVexora;
class Mcp;

// What the skills page needs beyond its own module: app/ assigns them. Left
// unset, the services are the process's.
struct GanchosDasExtensoes {
  std::function<AppState &()> estado;
  std::function<Mcp &()> mcp;
  std::function<CatalogoHooksVexora &()> hooks;
  std::function<CatalogoPluginsVexora &()> plugins;
  std::function<Automacoes &()> automacoes;
  // The agent profiles, id and name, in their order: what a plugin may
  // name and an automation may run as. Unset, none.
  std::function<QList<std::pair<QString, QString>>()> perfis;
  // The system's file picker: the chosen paths, none when dismissed. Unset,
  // installing a plugin from a file is not offered.
  std::function<QCoro::Task<QStringList>(QString titulo)> escolherArquivos;

  // The account service's client as these screens use it: the skills
  // catalogue and its switch, the connected accounts, the official
  // connectors and the house tool server, and the MCP sync's state and
  // start. Each call answers the service's decoded object and throws the
  // failure's sentence. Signed out the screens never call them; left unset,
  // each call says it is not in this version.
  struct Conta {
    template <typename... A>
    static std::function<QCoro::Task<Json>(A...)>
    foraDaVersao(QString frase = QStringLiteral("As contas conectadas ainda não estão disponíveis nesta versão.")) {
      return [frase](A...) -> QCoro::Task<Json> {
        throw std::runtime_error(json::u8(t(frase)));
        co_return Json();
      };
    }
    static inline const QString kHabilidadesForaDaVersao =
        QStringLiteral("As habilidades da conta ainda não estão disponíveis nesta versão.");
    // GET "/skills"; POST "/skills" with {"id", "ligar"}.
    std::function<QCoro::Task<Json>()> habilidades = foraDaVersao<>(kHabilidadesForaDaVersao);
    std::function<QCoro::Task<Json>(QString id, bool ligar)> ligarHabilidade =
        foraDaVersao<QString, bool>(kHabilidadesForaDaVersao);
    // POST ".../iniciar" ("url"); GET the link's state ("conectado");
    // DELETE the link.
    std::function<QCoro::Task<Json>()> googleIniciar = foraDaVersao<>();
    std::function<QCoro::Task<Json>()> googleEstado = foraDaVersao<>();
    std::function<QCoro::Task<Json>()> googleDesconectar = foraDaVersao<>();
    std::function<QCoro::Task<Json>()> githubIniciar = foraDaVersao<>();
    std::function<QCoro::Task<Json>()> githubEstado = foraDaVersao<>();
    std::function<QCoro::Task<Json>()> githubDesconectar = foraDaVersao<>();
    // POST with the form's body; DELETE. The body travels only to the
    // service's own origin and is never kept or written anywhere.
    std::function<QCoro::Task<Json>(Json corpo)> emailConectar = foraDaVersao<Json>();
    std::function<QCoro::Task<Json>()> emailDesconectar = foraDaVersao<>();
    std::function<QCoro::Task<Json>(Json corpo)> databaseConectar = foraDaVersao<Json>();
    std::function<QCoro::Task<Json>()> databaseDesconectar = foraDaVersao<>();
    std::function<QCoro::Task<Json>(Json corpo)> whatsappConectar = foraDaVersao<Json>();
    // DELETE "/whatsapp", with "phone_number_id" as a query value when one
    // is given; without, every number of the account goes.
    std::function<QCoro::Task<Json>(std::optional<QString> phoneNumberId)> whatsappDesconectar =
        foraDaVersao<std::optional<QString>>();
    // POST ".../coexistencia/iniciar" ("url", "state"); GET
    // ".../coexistencia/status" with the "state" as a query value.
    std::function<QCoro::Task<Json>()> whatsappCoexistenciaIniciar = foraDaVersao<>();
    std::function<QCoro::Task<Json>(QString state)> whatsappCoexistenciaEstado = foraDaVersao<QString>();
    // GET "/conectores"; POST "/conectores/<slug>/iniciar"; DELETE
    // "/conectores/<slug>", the slug as one path segment.
    std::function<QCoro::Task<Json>()> conectoresEstado = foraDaVersao<>();
    std::function<QCoro::Task<Json>(QString slug)> conectorIniciar = foraDaVersao<QString>();
    std::function<QCoro::Task<Json>(QString slug)> conectorDesconectar = foraDaVersao<QString>();
    // Makes sure the account's house tool server is on with the current key
    // and reads its tools again; signed out, nothing.
    std::function<QCoro::Task<void>()> recarregarFerramentasDaCasa = []() -> QCoro::Task<void> { co_return; };
    // Reports one store installation to the account; signed out, nothing.
    std::function<QCoro::Task<void>()> contar = []() -> QCoro::Task<void> { co_return; };
    std::function<bool()> sincronizandoMcps = [] { return false; };
    std::function<QString()> erroDaSincronizacaoMcp = [] { return QString(); };
    // Empty: the sync is not built.
    std::function<void()> sincronizarMcps;
  } conta;

  // Neighbours of other subsystems: the official connectors' list (a QML
  // component's address, shown in the connections tab while the search is
  // empty) and the messenger's reload of its accounts. Unset, nothing is
  // shown and nothing is reloaded.
  struct Vizinhos {
    std::function<QString()> conectoresOficiais;
    std::function<void()> recarregarMensagens;
  } vizinhos;

  // The system's URL launcher: whether it opened the address outside the
  // program. Unset, nothing opens.
  std::function<bool(const QUrl &)> abrirEndereco;
  // The follows' clock: now in milliseconds of a steady clock, and a pause.
  // Unset, the process's.
  std::function<qint64()> agoraMs;
  Pausa pausa;
};

class ServicosDasExtensoes : public QObject {
  Q_OBJECT
  explicit ServicosDasExtensoes(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDasExtensoes &instance();
  GanchosDasExtensoes ganchos;
  AppState &estado() const;
  Mcp &mcp() const;
  CatalogoHooksVexora &hooks() const;
  CatalogoPluginsVexora &plugins() const;
  Automacoes &automacoes() const;
  QList<std::pair<QString, QString>> perfis() const;

  // The account's sync state changed: open pages read it again.
  void notificar() { Q_EMIT mudou(); }

Q_SIGNALS:
  void mudou();
};
