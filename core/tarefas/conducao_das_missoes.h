#pragma once

// The application state's part of long missions: the policy, where a
// mission runs, what the turn engine does at a cycle's start and end, the
// automatic continuation through network and SSH waits, the end of a
// mission's durable task, and the recovery of missions after a restart.
// `MissoesLongas` decides; this drives.

#include "core/conversa/motor_de_turno.h"
#include "core/conversa/temporizador.h"
#include "core/projetos/projeto.h"
#include "core/tarefas/missao_longa.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class AppState;
class Tarefa;
class Tarefas;

// The mission's request when a resume is pending and it has one; else the
// turn's text; else the fallback; else the mission's request.
QString pedidoParaCicloDaMissao(const QString &pedidoDaMissao, const QString &textoDoTurno, bool retomando,
                                const QString &reserva);

// Host and port of an http(s) base URL; none for another scheme or no host.
std::optional<std::pair<QString, quint16>> destinoDaSondaDeRede(const QString &baseUrl);

// Where a mission runs: the id kept in the mission and the label shown.
struct ExecutorDaMissao {
  QString id;
  QString rotulo;
};

class ConducaoDasMissoes : public QObject {
  Q_OBJECT
public:
  struct Servidor {
    QString usuario;
    QString host;
    int porta = 22;
  };
  // What it reaches outside the state and the two stores; a test gives its own.
  struct Servicos {
    std::function<qint64()> agora;
    Pausa esperar;
    // The SSH server of the conversation's terminal, connected or not; and
    // whether that terminal is connected now.
    std::function<std::optional<Servidor>(QString conversaId)> servidorDoTerminal = [](QString) {
      return std::optional<Servidor>();
    };
    std::function<bool(QString conversaId)> terminalConectado = [](QString) { return false; };
    std::function<std::optional<Projeto>(QString nome)> projetoPorNome = [](QString) {
      return std::optional<Projeto>();
    };
    std::function<std::optional<Projeto>(QString identidade)> projetoPorIdentidade = [](QString) {
      return std::optional<Projeto>();
    };
    // Connects the conversation's SSH project anew; true when it connected.
    std::function<QCoro::Task<bool>(QString conversaId, QString projeto)> reconectarSsh =
        [](QString, QString) -> QCoro::Task<bool> { co_return false; };
    // A TCP connection opened and closed within the limit.
    std::function<QCoro::Task<bool>(QString host, quint16 porta, std::chrono::milliseconds limite)> sondarTcp;
    // The last fallback of the network probe: a public address that always
    // answers on TCP 443.
    QString destinoPublico = QStringLiteral("1.1.1.1");
  };

  ConducaoDasMissoes(AppState &estado, MissoesLongas &missoes, Tarefas &tarefas, Servicos s,
                     QObject *parent = nullptr);

  PoliticaMissaoLonga politicaTarefasLongas() const;
  ExecutorDaMissao _executorDaMissao(const Conversation &c) const;
  bool _deveAguardarVagaDaMissao(const Conversation &c) const;
  bool _vinculoDaMissaoContinuaIgual(const MissaoLonga &m, const Conversation &c) const;
  bool _missaoAutomaticaAindaEAMesma(const QString &conversaId, const QString &mensagemId, qint64 ciclo,
                                     const QString &missaoId) const;

  // The turn engine's calls for a foreground code conversation.
  QCoro::Task<CicloNoTurno> iniciarCiclo(InicioDoCicloNoTurno inicio);
  QCoro::Task<std::optional<ContinuacaoDaMissao>> concluirCiclo(Conversation c, std::optional<qint64> custoCentavos,
                                                                Message resposta);
  QCoro::Task<void> registrarFalha(Conversation c, std::optional<qint64> custoCentavos, std::optional<Message> resposta,
                                   QString texto);
  // Started without waiting; a failure goes to the diagnostic console.
  void continuar(ContinuacaoDaMissao c);

  QCoro::Task<void> _continuarMissaoAutomaticamente(QString conversaId, QString mensagemId,
                                                    std::chrono::milliseconds atraso, qint64 ciclo, QString missaoId);
  QCoro::Task<void> _aoTerminarTarefaDaMissao(Tarefa t);
  QCoro::Task<void> _recuperarMissoesLongas();
  QCoro::Task<bool> _redeDaMissaoDisponivel(MissaoLonga m);
  QCoro::Task<bool> _sshDaMissaoDisponivel(MissaoLonga m);

  // What it reaches outside; a test of the whole program sets its clock.
  Servicos &servicos() { return _s; }

  // Keys of the continuations under way and conversations whose task end is
  // being handled.
  const QSet<QString> &continuacoesEmCurso() const { return _continuacoesEmCurso; }

private:
  QCoro::Task<void> _continuarUmaVez(QString conversaId, QString mensagemId, std::chrono::milliseconds atraso,
                                     qint64 ciclo, QString missaoId);
  QCoro::Task<void> _conferirTarefa(Tarefa t, bool ok, QString resumo);
  qint64 _agora() const { return _s.agora(); }
  bool _fechando() const;

  AppState &_estado;
  MissoesLongas &_missoes;
  Tarefas &_tarefas;
  Servicos _s;
  QSet<QString> _continuacoesEmCurso;
  QSet<QString> _conversasConferindoTarefa;
};
