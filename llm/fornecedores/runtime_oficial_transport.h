#pragma once

// The transport of profiles of access "contaOficial": each request runs the
// profile's vendor coding tool once, in the conversation's project folder,
// with the conversation on its standard input, and turns its JSON lines into
// events; in code mode the folder is photographed before and after, and what
// changed is reported as work cards. A project on an SSH server runs the tool
// there through the conversation's terminal.

#include "llm/fornecedores/regras_oficiais.h"
#include "llm/llm_transport.h"

#include <QByteArray>
#include <QCoroTask>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What a command run on the server gave back.
struct SaidaRemota {
  QString texto;
  std::optional<int> codigo;
};

class RuntimeOficialTransport : public LlmTransport {
public:
  // The conversation's terminal (core/terminal, above this folder), assigned
  // by app/.
  struct TerminalDaConversa {
    std::function<bool(QString conversaId)> sshConectado = [](QString) { return false; };
    // Writes the bytes into a new private file on the server and gives its
    // path; nothing when the conversation has no file channel; throws
    // std::exception with the reason when the write fails.
    std::function<QCoro::Task<std::optional<QString>>(QString conversaId, QByteArray conteudo)> gravarPrivado =
        [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // Runs a command in a folder of the server (the terminal's permission
    // gate and time limits apply); nothing when the terminal did not open;
    // throws std::exception when refused.
    std::function<QCoro::Task<std::optional<SaidaRemota>>(QString conversaId, QString comando, QString pasta)> rodar =
        [](QString, QString, QString) -> QCoro::Task<std::optional<SaidaRemota>> { co_return std::nullopt; };
  };
  TerminalDaConversa terminal;

  FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                PerfilDoTransporte profile, std::optional<QString> system = std::nullopt,
                std::optional<double> temperature = std::nullopt,
                std::vector<FerramentaSpec> ferramentas = {}) override;
  QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) override;

  struct Invocacao {
    QStringList argumentos;
    QString programa;
    bool stdin = true;
  };
  // Throws LlmException: a tool not found, a model id unfit for a command line.
  static QCoro::Task<Invocacao> _invocacao(QString runtimeId, QString modelo, QString prompt, QString pasta,
                                           bool acessoCompleto, bool modoCodigo, QString nivel);
  // Photographs a folder on a worker thread; `parar` breaks it off.
  static QCoro::Task<Fotografia> _snapshot(QString pasta, std::shared_ptr<std::atomic_bool> parar = {});
  static Fotografia fotografar(const QString &pasta, const std::atomic_bool *parar = nullptr);
  // The one shell command of the SSH variant.
  static QString comandoNoServidor(const QString &runtimeId, const QStringList &argumentos, const QString &arquivo);
  static constexpr int limiteDeArquivos = 30000;
};

// The fixed instance app/ hands out; made on first use.
std::shared_ptr<RuntimeOficialTransport> runtimeOficialTransport();
