/*
 * Decides whether a conversation can take a message and carries the message from the screen to the
 * engine. Both ways of sending meet in _enviarNaConversa, which first checks whether the text
 * needs an internet search that is off or missing. It then queues the message if the conversation
 * is busy, or saves it and starts the turn. A blocked message is saved with a notice, and
 * ativarInternetEContinuarEm later removes that notice and generates the answer. The open
 * conversation lives both in memory and in the database, so after a wait the code checks again
 * which one is open.
 */
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"

#include "data/base/guarda.h"
#include "data/base/texto.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

// Returns the first reason that applies, or nothing when the chat may go on. The order runs from
// general to particular: provider, account, then the folder or connection of the open
// conversation. An empty third field means the person can only wait or act elsewhere.
std::optional<MotivoSemConversa> AppState::porQueNaoDaParaConversar() {
  const auto ativo = activeProvider();
  if (providers.isEmpty() || !ativo)
    return MotivoSemConversa{traduzir("Nenhum modelo configurado."),
                             traduzir("Escolha um provedor de IA para começar."),
                             traduzir("Configurar")};
  if (ativo->presetId == QStringLiteral("vexora") && ativo->qbSync && !conta) {
    // An account still being restored is not a missing one: asking for a sign-in here would be
    // premature, so no button is offered.
    if (carregandoConta)
      return MotivoSemConversa{traduzir("Reconectando sua conta…"),
                               traduzir("Restaurando o login da última sessão. Aguarde um instante."),
                               std::nullopt};
    return MotivoSemConversa{traduzir("Não conectado à sua conta Vexora."),
                             traduzir("Entre na conta para o chat e o histórico voltarem."),
                             traduzir("Entrar")};
  }
  // No open conversation is no obstacle, because send creates one.
  if (!current) return std::nullopt;
  const Conversation &c = *current;
  // Asked only before the first message; a code conversation that already has messages is not
  // stopped for lacking a folder.
  if (c.codigo && !c.qb && c.projeto.isEmpty() && messages.isEmpty())
    return MotivoSemConversa{
        traduzir("Escolha a pasta do projeto."),
        traduzir("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma "
                 "pasta deste aparelho, de um servidor por SSH ou de outro aparelho seu."),
        traduzir("Escolher pasta")};
  if (c.projeto.isEmpty()) return std::nullopt;
  std::optional<ProjetoConhecido> projeto;
  for (const auto &p : vizinhos.projetos.projetosRecentes()) {
    if (p.nome == c.projeto) {
      projeto = p;
      break;
    }
  }
  // The project is found by name among the recent ones. One that is not there gives no connection
  // to judge, so it does not block.
  if (!projeto) return std::nullopt;
  const QString alvo = projeto->usuario + QStringLiteral("@") + projeto->host;
  if (projeto->ondeMora == OndeMora::ssh) {
    const auto terminal = vizinhos.terminais.terminalDe(c.id);
    // A reconnection under way, by either sign, comes before the disconnected case, so the person
    // is not offered a second attempt.
    if (_religando.contains(c.id) || (terminal && terminal->conectando))
      return MotivoSemConversa{traduzir("Reconectando com") + QStringLiteral(" ") + alvo +
                                   QStringLiteral("…"),
                               traduzir("Abrindo uma nova sessão SSH. Isso pode levar até 15 segundos."),
                               std::nullopt};
    if (!terminal || !terminal->conectado) {
      // The scheduled reconnection must be for this very conversation; one meant for another is
      // reported here as a plain loss of connection.
      const bool automatico = _religadorAgendado && _conversaReligando == c.id;
      const QString titulo =
          automatico ? traduzir("Reconectando sozinho com") + QStringLiteral(" ") + alvo +
                           QStringLiteral("…")
                     : traduzir("Sem conexão com") + QStringLiteral(" ") + alvo + QStringLiteral(".");
      return MotivoSemConversa{
          titulo,
          regras::detalheDaFalhaRemota(terminal ? terminal->ultimaFalha : std::nullopt, automatico),
          traduzir("Reconectar")};
    }
    return std::nullopt;
  }
  if (projeto->ondeMora == OndeMora::rede && !vizinhos.terminais.clienteDePastaEmRede(projeto->nome)) {
    const QString dono = projeto->dono.isEmpty() ? projeto->host : projeto->dono;
    return MotivoSemConversa{traduzir("Sem ligação com") + QStringLiteral(" ") + dono +
                                 QStringLiteral("."),
                             traduzir("Peça o código de novo no aparelho que está compartilhando."),
                             std::nullopt};
  }
  return std::nullopt;
}

// Web search and active MCP servers exclude each other, and qb conversations never get it. With no
// conversation given or open, the general qb() state decides.
bool AppState::webPermitidaEm(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  const bool emQb = c ? c->qb : qb();
  return !emQb && mcpsAtivosDe(c).isEmpty();
}

// The conversation's own mode comes before the default setting, but neither matters where the web
// is not permitted: the answer is then "off".
QString AppState::modoPesquisaDe(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  if (!webPermitidaEm(c)) return QStringLiteral("off");
  const QString modo = c && !c->webMode.isEmpty() ? c->webMode : store.defaultWebMode();
  return regras::normalizarModoWeb(modo);
}

// Any one source is enough: the conversation's provider, an active search server, or the signed-in
// house account.
bool AppState::pesquisaDisponivelEm(const std::optional<Conversation> &c) {
  const auto p = provedorDaConversa(c);
  if (p && p->supportsWeb) return true;
  if (vizinhos.ferramentas.temServidorDePesquisaAtivo()) return true;
  return syncProvider() && conta;
}

// An empty result lets the message through. That includes texts that do not ask for the internet
// and conversations where the web is not permitted. Otherwise it tells apart a search that exists
// but is off, which the person can turn on, from one that does not exist.
std::optional<ResultadoEnvio> AppState::_bloqueioDePesquisa(const Conversation &c,
                                                            const QString &texto) {
  if (!regras::pedidoPedePesquisaInternet(texto) || c.qb || !webPermitidaEm(c)) return std::nullopt;
  const auto p = provedorDaConversa(c);
  if (p && pesquisaDisponivelEm(c)) {
    const bool ligada = pesquisaLigadaEm(c);
    console::escrever(QStringLiteral("internet"), QStringLiteral("pedido_externo conversa=%1 estado=%2 provider=%3")
                             .arg(c.id, ligada ? QStringLiteral("liberada") : QStringLiteral("desligada"),
                                  p->id));
    if (ligada) return std::nullopt;
    return ResultadoEnvio::internetDesligada;
  }
  console::escrever(QStringLiteral("internet"), QStringLiteral("pedido_externo conversa=%1 estado=indisponivel provider=%2")
                           .arg(c.id, p ? p->id : QStringLiteral("nenhum")));
  return ResultadoEnvio::internetIndisponivel;
}

// Keeps the person's message although no turn runs, followed by a system notice with the reason.
// The fields set on the notice are the ones ativarInternetEContinuarEm looks for, so they must
// change together.
QCoro::Task<void> AppState::_registrarBloqueioDePesquisa(Conversation c, QString texto,
                                                         QList<ContentPart> anexos,
                                                         ResultadoEnvio r) {
  Guarda eu(this);
  const bool ehAtual = current && current->id == c.id;
  qint64 ultimo = _maiorInstante(messages);
  // The messages in memory belong to the open conversation; for another one the last instant has
  // to come from the database.
  if (!ehAtual) {
    GUARDADO(eu, ultimo = co_await db.ultimoInstanteDaConversa(c.id));
  }
  Message usuario = _mensagemDoUsuario(c.id, texto, anexos, ultimo);
  Message aviso;
  aviso.id = newId();
  aviso.conversationId = c.id;
  aviso.role = QStringLiteral("system");
  aviso.parts << ContentPart::text(QString());
  aviso.parentId = usuario.id;
  aviso.status = QStringLiteral("blocked");
  aviso.error = r == ResultadoEnvio::internetDesligada ? QStringLiteral("internet_desligada")
                                                      : QStringLiteral("internet_indisponivel");
  // Dated from the user's message so that the notice sorts right after it.
  aviso.createdAt = _instanteDepoisDe({usuario});
  aviso.updatedAt = nowMs();
  aviso.syncState = QStringLiteral("local");
  GUARDADO(eu, co_await gravarMensagem(usuario));
  GUARDADO(eu, co_await gravarMensagem(aviso));
  // Checked again instead of using ehAtual, since the person may have switched conversations
  // during the writes.
  if (current && current->id == c.id) {
    QList<Message> nova = messages;
    nova << usuario << aviso;
    messages = nova;
  }
  GUARDADO(eu, co_await vizinhos.motor.tituloProvisorio(c.id, texto));
  if (!c.segundoPlano) {
    GUARDADO(eu, co_await vizinhos.documentos.arquivarLocalmente(c.id));
  }
  notifyListeners();
}

QCoro::Task<bool> AppState::ativarWebEm(QString conversaId) {
  Guarda eu(this, false);
  std::optional<Conversation> c;
  if (current && current->id == conversaId) {
    c = current;
  } else {
    GUARDADO(eu, c = co_await db.getConversation(conversaId));
  }
  if (!c) co_return false;
  if (!webPermitidaEm(c) || !pesquisaDisponivelEm(c)) co_return false;
  c->web = true;
  c->webMode = QStringLiteral("on");
  c->updatedAt = nowMs();
  // The copy in memory is updated before the write, so the open screen and the saved row hold the
  // same mode.
  if (current && current->id == conversaId) *current = *c;
  GUARDADO(eu, co_await gravarConversa(*c));
  notifyListeners();
  co_return true;
}

// Resumes a blocked message: turns the web on, removes the notice and generates the answer to the
// message already saved. Every check comes before the first change, so a refusal by them leaves
// the conversation as it was.
QCoro::Task<bool> AppState::ativarInternetEContinuarEm(QString conversaId, QString avisoId) {
  if (_conversaOcupada(conversaId)) co_return false;
  Guarda eu(this, false);
  const bool ehAtual = current && current->id == conversaId;
  std::optional<Conversation> c = current;
  QList<Message> lista = messages;
  if (!ehAtual) {
    GUARDADO(eu, c = co_await db.getConversation(conversaId));
    if (!c) co_return false;
    GUARDADO(eu, lista = co_await db.listMessages(conversaId));
  }
  if (!c) co_return false;
  qsizetype pos = -1;
  for (qsizetype i = 0; i < lista.size(); ++i) {
    const Message &m = lista[i];
    // Only the "off" notice qualifies; one saying that search is unavailable cannot be solved by
    // turning it on.
    if (m.id == avisoId && m.role == QLatin1String("system") && m.status == QLatin1String("blocked") &&
        m.error == QStringLiteral("internet_desligada")) {
      pos = i;
      break;
    }
  }
  // -1 means not found, and 0 means no message stands before the notice to be answered.
  if (pos <= 0) co_return false;
  const Message &antes = lista[pos - 1];
  if (antes.role != QLatin1String("user") || lista[pos].parentId != antes.id) co_return false;
  // With user, notice the turn may resume. With user, notice, user the person has moved on, and
  // generating would answer the later message.
  for (qsizetype i = pos + 1; i < lista.size(); ++i)
    if (lista[i].role == QLatin1String("user")) co_return false;
  // Done before the notice is deleted: if the web cannot be turned on, the notice stays to explain
  // why there is no answer.
  GUARDADO(eu, const bool ativou = co_await ativarWebEm(conversaId));
  if (!ativou) co_return false;
  GUARDADO(eu, co_await db.deleteMessage(avisoId));
  if (current && current->id == conversaId) {
    QList<Message> nova;
    for (const Message &m : messages)
      if (m.id != avisoId) nova << m;
    messages = nova;
  }
  notifyListeners();
  vizinhos.motor.gerar(conversaId);
  co_return true;
}

// Searches through the signed-in house account and brings its rows to the common result type. A
// missing account or key is thrown as FalhaPesquisa, with a text for the person.
QCoro::Task<QList<ResultadoPesquisa>> AppState::_pesquisarInternetNaCasa(QString consulta,
                                                                        int limite) {
  const auto sync = syncProvider();
  if (!sync || !conta)
    throw FalhaPesquisa(traduzir("Entre na conta Vexora para usar a pesquisa automática da casa."));
  const QString chave = co_await keyOf(sync->id);
  if (chave.isEmpty()) throw FalhaPesquisa(traduzir("A conta Vexora precisa ser reconectada."));
  const QList<Json> brutos =
      co_await vizinhos.conta.pesquisarNaCasa(sync->baseUrl, chave, consulta, limite);
  // Rows may use either of two field names; the second is read only when the first is blank.
  auto campo = [](const Json &j, const char *a, const char *b) {
    QString v = json::str(j, a).trimmed();
    if (v.isEmpty() && b) v = json::str(j, b).trimmed();
    return v;
  };
  QList<ResultadoPesquisa> r;
  for (const Json &j : brutos) {
    ResultadoPesquisa p;
    p.url = campo(j, "link", "url");
    // A row without an address is dropped. One without a title stays and shows its address
    // instead.
    if (p.url.isEmpty()) continue;
    p.titulo = campo(j, "title", "titulo");
    if (p.titulo.isEmpty()) p.titulo = p.url;
    p.trecho = campo(j, "snippet", "trecho");
    const QUrl u(p.url);
    p.fonte = u.isValid() && !u.host().isEmpty() ? u.host() : QStringLiteral("Vexora");
    r << p;
  }
  co_return r;
}

// Sending a message.

QCoro::Task<ResultadoEnvio> AppState::send(QString texto, QList<ContentPart> anexos,
                                           bool aguardarConclusao) {
  Guarda eu(this, ResultadoEnvio::indisponivel);
  const QString t = texto.trimmed();
  // Attachments alone make a message; only when both are missing is it empty.
  if (t.isEmpty() && anexos.isEmpty()) co_return ResultadoEnvio::vazio;
  if (porQueNaoDaParaConversar()) co_return ResultadoEnvio::indisponivel;
  std::optional<Conversation> c = current;
  if (!c) {
    GUARDADO(eu, const Conversation nova = co_await newConversation(std::nullopt, std::nullopt, false));
    c = nova;
  }
  GUARDADO(eu, const ResultadoEnvio r = co_await _enviarNaConversa(*c, t, anexos, aguardarConclusao));
  co_return r;
}

QCoro::Task<ResultadoEnvio> AppState::sendEm(QString conversaId, QString texto,
                                             QList<ContentPart> anexos) {
  Guarda eu(this, ResultadoEnvio::indisponivel);
  const QString t = texto.trimmed();
  if (t.isEmpty() && anexos.isEmpty()) co_return ResultadoEnvio::vazio;
  // The open conversation goes through send, with its checks, and waits for the whole turn. Any
  // other is read from the database and returns once its turn has started.
  if (current && current->id == conversaId) {
    GUARDADO(eu, const ResultadoEnvio r = co_await send(t, anexos, true));
    co_return r;
  }
  GUARDADO(eu, const std::optional<Conversation> c = co_await db.getConversation(conversaId));
  if (!c) co_return ResultadoEnvio::vazio;
  GUARDADO(eu, const ResultadoEnvio r = co_await _enviarNaConversa(*c, t, anexos, false));
  co_return r;
}

// The one path by which a message enters a conversation: search check, queue, saving, provisional
// title, then the turn. The result "enviado" means saved and started, not that the answer
// succeeded.
QCoro::Task<ResultadoEnvio> AppState::_enviarNaConversa(Conversation c, QString t, QList<ContentPart> anexos,
                                                        bool aguardarConclusao) {
  Guarda eu(this, ResultadoEnvio::indisponivel);
  const auto bloqueio = _bloqueioDePesquisa(c, t);
  if (bloqueio) {
    GUARDADO(eu, co_await _registrarBloqueioDePesquisa(c, t, anexos, *bloqueio));
    co_return *bloqueio;
  }
  // A message never overtakes the ones already waiting.
  if (_conversaOcupada(c.id) || vizinhos.motor.temFila(c.id) || _enviandoEm.contains(c.id) ||
      vizinhos.tarefas.deveAguardarVagaDaMissao(c)) {
    GUARDADO(eu, const ResultadoEnvio r = co_await vizinhos.motor.enfileirar(c, t, anexos));
    co_return r;
  }
  // Marks the conversation during the waits below, before the engine knows of the turn. A second
  // message sent meanwhile sees the mark and is queued behind this one.
  _enviandoEm.insert(c.id);
  // Removes the mark on every way out, exceptions included; a mark left behind would queue all
  // later messages. The QPointer covers AppState being destroyed first.
  struct Liberar {
    QPointer<AppState> a;
    QString id;
    ~Liberar() {
      if (a) a->_enviandoEm.remove(id);
    }
  } liberar{QPointer<AppState>(this), c.id};
  // A message needs its conversation in the database, so a missing row is written again before the
  // message is saved.
  GUARDADO(eu, const bool existe = co_await db.conversationExists(c.id));
  if (!existe) {
    console::escrever(QStringLiteral("envio"),
                      QStringLiteral("conversa %1 nao estava no banco; regravando").arg(c.id));
    GUARDADO(eu, co_await gravarConversa(c));
  }
  GUARDADO(eu, const qint64 ultimo = co_await db.ultimoInstanteDaConversa(c.id));
  const Message m = _mensagemDoUsuario(c.id, t, anexos, ultimo);
  GUARDADO(eu, co_await gravarMensagem(m));
  if (current && current->id == c.id) {
    QList<Message> nova = messages;
    nova << m;
    messages = nova;
  }
  GUARDADO(eu, co_await _tituloProvisorio(c, t));
  GUARDADO(eu, co_await vizinhos.documentos.arquivarLocalmente(c.id));
  notifyListeners();
  // Starts after the message is saved and shown, so the turn is built on a stored question.
  auto turno = vizinhos.motor.gerarTurno(c, m);
  // The mark covers only the saving, and is lifted before the turn is awaited.
  _enviandoEm.remove(c.id);
  if (aguardarConclusao) {
    GUARDADO(eu, co_await std::move(turno));
  }
  co_return ResultadoEnvio::enviado;
}

QCoro::Task<void> AppState::_tituloProvisorio(Conversation c, QString texto) {
  if (!store.titulosAutomaticos()) co_return;
  const QString t = texto.trimmed();
  // Only the first words of a new conversation name it; the model's title
  // comes later.
  Conversation atual = current && current->id == c.id ? *current : c;
  // Any other title was given by the person or the model and is not replaced.
  if (atual.title != u"Nova conversa" || t.isEmpty()) co_return;
  // A text of 48 characters is used whole; from 49 on it is cut and ends in "...".
  atual.title = t.size() > 48 ? texto::cortarCom(t, 48, QStringLiteral("...")) : t;
  atual.updatedAt = nowMs();
  // The title also lives in the open conversation and in the list, so both are changed before the
  // write and the screens need not wait for a reload.
  if (current && current->id == c.id) current->title = atual.title;
  for (Conversation &x : conversations)
    if (x.id == c.id) x.title = atual.title;
  Guarda eu(this);
  GUARDADO(eu, co_await gravarConversa(atual));
}
