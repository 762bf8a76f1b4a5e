#pragma once

// What the paired executor channel of the application state calls of the
// services above it: the channel's cipher, the project a task acts on, the
// conversation's background tasks and its long mission. app/ fills them;
// until then every task fails and nothing is opened.

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct EnvelopeSelado {
  QString ciphertext;
  QString nonce;
};

// The project of a task, found and checked for this device; for an SSH
// project it holds the SFTP session of its connected terminal until it goes.
// Its operations answer the channel's objects and fail with ErroDeFormato
// carrying the channel's code.
class ProjetoDoCanal {
public:
  virtual ~ProjetoDoCanal() = default;
  virtual QString nome() const = 0;
  virtual bool ssh() const = 0;
  // The project's metrics map ("arquivos", "bytes", …, "parcial").
  virtual QCoro::Task<Json> metricas() = 0;
  virtual QCoro::Task<Json> listar(QString caminho) = 0;
  virtual QCoro::Task<Json> ler(QString caminho) = 0;
};

// A conversation's long mission as the channel shows and drives it.
struct MissaoDoCanal {
  QString objetivo;
  QString estado;
  qint64 ciclo = 0;
  qint64 atualizadaEm = 0;
  QString checkpoint;
  QString proximoPasso;
  QString executor;
  QString ultimaMensagemId;
};

struct VizinhosDoCanal {
  static std::runtime_error semCanal() { return std::runtime_error("canal do executor indisponível"); }

  std::function<QCoro::Task<EnvelopeSelado>(Json resultado, QString segredo)> cifrar =
      [](Json, QString) -> QCoro::Task<EnvelopeSelado> { throw semCanal(); };
  std::function<QCoro::Task<Json>(QString nonce, QString ciphertext, QString segredo)> decifrar =
      [](QString, QString, QString) -> QCoro::Task<Json> { throw semCanal(); };
  std::function<QString(QString texto, QString segredo)> provar = [](QString, QString) -> QString {
    throw semCanal();
  };
  std::function<QString(QString ciphertext)> digestCifrado = [](QString) -> QString { throw semCanal(); };
  // The conversation's project by name, checked against the identity the
  // panel expects (empty: any) and this device; `arquivos` opens the SFTP
  // session an SSH project's files need.
  std::function<QCoro::Task<std::shared_ptr<ProjetoDoCanal>>(QString nomeDoProjeto, QString identidade,
                                                             bool arquivos)>
      projeto = [](QString, QString, bool) -> QCoro::Task<std::shared_ptr<ProjetoDoCanal>> { throw semCanal(); };
  // Every background task of the conversation, in the task store's order,
  // as the panel reads one ("id", "title", "state", "kind", …).
  std::function<Json(QString conversaId)> tarefas = [](QString) { return Json::array(); };
  // "task.pause", "task.resume" or "task.cancel" on one task: whether its
  // state allowed it.
  std::function<QCoro::Task<bool>(QString tarefaId, QString operacao)> controlarTarefa =
      [](QString, QString) -> QCoro::Task<bool> { co_return false; };
  // The long missions.
  std::function<std::optional<MissaoDoCanal>(QString conversaId)> missao =
      [](QString) -> std::optional<MissaoDoCanal> { return std::nullopt; };
  std::function<QCoro::Task<void>(QString conversaId, QString objetivo)> atualizarObjetivo =
      [](QString, QString) -> QCoro::Task<void> { co_return; };
  std::function<QCoro::Task<void>(QString conversaId, QString motivo)> pausarMissao =
      [](QString, QString) -> QCoro::Task<void> { co_return; };
  // The durable resume from the mission's last message, not waiting for
  // its end: whether it started.
  std::function<QCoro::Task<bool>(QString conversaId, QString mensagemId)> retomarTarefa =
      [](QString, QString) -> QCoro::Task<bool> { co_return false; };
};
