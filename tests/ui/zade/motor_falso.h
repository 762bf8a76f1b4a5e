/*
 * Fills the global hooks of ServicosDoZade with lambdas that read and write this object's public
 * fields. A test sets up fields, calls instalar(), builds a page and then drives it; what the page
 * asks for is written to chamadas, telasAbertas and cargas for later checks. Changing a field by
 * hand tells nobody, so the test must notify or rebuild the page afterwards. The hooks are shared
 * by the whole program, so one installed engine at a time can work.
 */
#pragma once

// A conversation engine in memory behind the chat page's hooks: one
// conversation, its messages, a send queue of at most five and an answer
// that runs until the test ends it.
#include "ui/zade/servicos_do_zade.h"

#include <QDateTime>
#include <stdexcept>

// The installed lambdas hold this object's address: it must not move after instalar() and has to
// outlive the pages that use it. A copy is no help, since its destructor would clear the hooks
// too.
struct MotorFalso {
  Conversation conversa;
  QList<Message> mensagens;
  bool gerando = false;
  // Id of the message being streamed, kept apart from gerando; a test that ends an answer by hand
  // resets both.
  std::optional<QString> emStreaming;
  bool configurado = true;
  // While set, send refuses every message with indisponivel.
  std::optional<MotivoSemConversa> motivo;
  // Reason code and detail of a paused queue; empty means the queue is running.
  std::optional<std::pair<QString, QString>> parada;
  QString aviso;
  QString nome;
  bool precisaEscolherModo = false;
  bool qb = false;
  // When set, send throws with this text, to play an engine that fails.
  std::optional<QString> falhaDoEnvio;
  QStringList telasAbertas;
  QStringList chamadas;
  // Numbers the ids m1, m2 and so on, across questions and answers alike.
  int proximo = 0;
  // The composer's shortcuts: saved commands, and the open project's map.
  QList<ComandoSalvo> comandos;
  QString projeto;
  std::optional<MapaDoProjeto> mapa;
  QStringList cargas;  // "comandos:" and "mapa:" with the project asked for

  MotorFalso() {
    conversa.id = QStringLiteral("c1");
    conversa.title = QStringLiteral("Plano de viagem");
    conversa.providerId = QStringLiteral("p1");
  }

  // Builds a message without adding it to the conversation; the caller appends it.
  Message nova(const QString &papel, const QString &texto, const QString &status) {
    Message m;
    m.id = QStringLiteral("m%1").arg(++proximo);
    m.conversationId = conversa.id;
    m.role = papel;
    m.status = status;
    // Adding the counter keeps messages made within one millisecond in order: at time T, m1 gets
    // T+1 and m2 gets T+2.
    m.createdAt = QDateTime::currentMSecsSinceEpoch() + proximo;
    m.updatedAt = m.createdAt;
    ContentPart p;
    p.texto = texto;
    m.parts = {p};
    return m;
  }

  // The queue is not stored apart: it is the queued messages in conversation order, so reordering
  // it means moving them inside mensagens.
  QList<Message> fila() const {
    QList<Message> q;
    for (const Message &m : mensagens)
      if (m.naFila()) q << m;
    return q;
  }

  // A running answer that streams `texto`.
  void comecarResposta(const QString &texto = {}) {
    // Does not notify, which lets send announce the question and the answer together.
    Message r = nova(QStringLiteral("assistant"), texto, QStringLiteral("streaming"));
    r.model = QStringLiteral("modelo-local");
    mensagens << r;
    emStreaming = r.id;
    gerando = true;
  }
  void acrescentar(const QString &pedaco) {
    // With no answer streaming no text changes, but the notification still goes out.
    for (Message &m : mensagens)
      if (emStreaming && m.id == *emStreaming) m.parts.first().texto = m.parts.first().texto.value_or(QString()) + pedaco;
    ServicosDoZade::instance().notificar();
  }

  void instalar() {
    GanchosDoZade &g = ServicosDoZade::instance().ganchos;
    // Starting from fresh hooks drops what an earlier engine or test set and leaves the program's
    // defaults in those not assigned below. A test that replaces a hook must do so after this
    // call.
    g = GanchosDoZade();
    g.estado.conversaAtual = [this] { return std::optional<Conversation>(conversa); };
    g.estado.mensagens = [this] { return mensagens; };
    g.estado.mensagemEmStreaming = [this] { return emStreaming; };
    g.estado.gerando = [this] { return gerando; };
    g.estado.configurado = [this] { return configurado; };
    g.estado.porQueNaoDaParaConversar = [this] { return motivo; };
    g.estado.avisoDoMotor = [this](const std::optional<QString> &) {
      return aviso.isEmpty() ? std::optional<QString>() : std::optional<QString>(aviso);
    };
    g.estado.dispensarAvisoDoMotor = [this](const std::optional<QString> &) {
      aviso.clear();
      ServicosDoZade::instance().notificar();
    };
    g.estado.nomeDaConta = [this] { return nome; };
    g.estado.precisaEscolherModo = [this] { return precisaEscolherModo; };
    g.estado.qb = [this] { return qb; };
    g.estado.modeloDaConversa = [] { return QStringLiteral("modelo-local"); };
    // The one known command needs its trailing space: "/resumo isto" loses 8 characters and
    // becomes "Resuma: isto". Other text comes back unchanged.
    g.estado.expandirComando = [](const QString &t) {
      return t.startsWith(QStringLiteral("/resumo ")) ? QStringLiteral("Resuma: ") + t.mid(8) : t;
    };
    g.estado.contarUsoDeRecurso = [this](const QString &r) { chamadas << QStringLiteral("uso:") + r; };
    g.telas.abrirTela = [this](const QString &t) { telasAbertas << t; };
    g.atalhos.projetoAberto = [this] { return projeto; };
    g.atalhos.carregarComandos = [this](QString p) -> QCoro::Task<void> {
      cargas << QStringLiteral("comandos:") + p;
      co_return;
    };
    g.atalhos.comandos = [this] { return comandos; };
    g.atalhos.mapaParaSugestoes = [this](QString p) -> QCoro::Task<std::optional<MapaDoProjeto>> {
      cargas << QStringLiteral("mapa:") + p;
      co_return std::optional<MapaDoProjeto>(mapa);  // a member would be moved out
    };
    g.motor.send = [this](QString texto, QList<ContentPart> anexos) -> QCoro::Task<ResultadoEnvio> {
      // Recorded before any refusal, so a rejected or failed send shows up too, as in "send:oi+0"
      // with the number of attachments last.
      chamadas << QStringLiteral("send:") + texto + QStringLiteral("+") + QString::number(anexos.size());
      // Thrown inside a coroutine, so the error reaches the caller when it awaits the task.
      if (falhaDoEnvio) throw std::runtime_error(falhaDoEnvio->toStdString());
      if (motivo) co_return ResultadoEnvio::indisponivel;
      if (gerando) {
        // With four waiting the fifth still enters; with five the next one is refused and nothing
        // is stored.
        if (fila().size() >= 5) co_return ResultadoEnvio::filaCheia;
        mensagens << nova(QStringLiteral("user"), texto, QStringLiteral("queued"));
        ServicosDoZade::instance().notificar();
        // A paused queue still takes the message; the result just tells the page to say so.
        co_return parada ? ResultadoEnvio::enfileiradoEmPausa : ResultadoEnvio::enfileirado;
      }
      mensagens << nova(QStringLiteral("user"), texto, QStringLiteral("completed"));
      comecarResposta();
      ServicosDoZade::instance().notificar();
      co_return ResultadoEnvio::enviado;
    };
    g.motor.stop = [this] {
      chamadas << QStringLiteral("stop");
      // The streaming message and its id stay as they are, and nobody is notified.
      gerando = false;
    };
    g.motor.filaDe = [this](const QString &) { return fila(); };
    g.motor.filaParadaDe = [this](const QString &) { return parada; };
    g.motor.retomarFilaEm = [this](const QString &) {
      parada.reset();
      ServicosDoZade::instance().notificar();
    };
    g.motor.desativarFilaEm = [this](const QString &) {
      parada = std::pair(QStringLiteral("desativada"), QString());
      ServicosDoZade::instance().notificar();
    };
    g.motor.removerDaFilaEm = [this](QString, QString id) -> QCoro::Task<void> {
      mensagens.removeIf([&](const Message &m) { return m.id == id; });
      ServicosDoZade::instance().notificar();
      co_return;
    };
    g.motor.moverMensagemDaFilaParaBaixo = [this](QString, QString id) -> QCoro::Task<bool> {
      qsizetype i = -1, j = -1;
      for (qsizetype k = 0; k < mensagens.size(); ++k) {
        if (!mensagens[k].naFila()) continue;
        // Tested before i is set, so j becomes the next queued message after the chosen one and
        // not that message itself. With m3, m4 and m5 queued, moving m3 swaps it with m4; moving
        // m5 leaves j at -1 and returns false.
        if (i >= 0 && j < 0) j = k;
        if (mensagens[k].id == id) i = k;
      }
      if (i < 0 || j < 0) co_return false;
      mensagens.swapItemsAt(i, j);
      ServicosDoZade::instance().notificar();
      co_return true;
    };
    g.motor.editarMensagemNaFila = [this](QString, QString id, QString texto) -> QCoro::Task<bool> {
      if (texto.trimmed().isEmpty()) co_return false;
      for (Message &m : mensagens)
        if (m.id == id && m.naFila()) {
          m.parts.first().texto = texto.trimmed();
          ServicosDoZade::instance().notificar();
          co_return true;
        }
      co_return false;
    };
    g.motor.regenerate = [this]() -> QCoro::Task<void> {
      chamadas << QStringLiteral("regenerate");
      co_return;
    };
    g.motor.deleteMessage = [this](QString id) -> QCoro::Task<void> {
      chamadas << QStringLiteral("delete:") + id;
      co_return;
    };
    g.motor.editAndResend = [this](Message m, QString t) -> QCoro::Task<void> {
      chamadas << QStringLiteral("edit:") + m.id + QLatin1Char(':') + t;
      co_return;
    };
  }
  // The hooks point into this object, so they go with it and the next test starts from the
  // defaults.
  ~MotorFalso() { ServicosDoZade::instance().ganchos = GanchosDoZade(); }
};
