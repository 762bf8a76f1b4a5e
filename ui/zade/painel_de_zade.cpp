/*
 * Runs one conversation inside a mosaic panel: loads it from the database, joins the live answer
 * to the stored messages and prepares what the panel shows. _recarregar() reads the record and
 * messages and ends in reconstruir(), which rebuilds the view state and starts another reload when
 * a turn begins or ends. _conversa stays empty until the first reload finishes, and the composer,
 * strip and gauge depend on it. The panel can be given another conversation during any wait, so
 * coroutines copy the id first, and those that write back into the panel's record compare it
 * afterwards.
 */
#include "ui/zade/painel_de_zade.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/zade/anexos.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"
#include "ui/zade/mcp_conversa.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/regras_do_zade.h"

#include <QDateTime>
#include <QTimer>

PainelDeZadeState::PainelDeZadeState(QObject *parent) : ZadePageState(parent, DoPainel{}) {}

void PainelDeZadeState::definirConversa(const QString &id) {
  // Trimmed before comparing, so the same id with spaces around it doesn't cause a reload.
  const QString limpo = id.trimmed();
  if (limpo == _id) return;
  _id = limpo;
  // Dropped at once, so that the former conversation's messages aren't drawn under the new id
  // while the load is pending.
  _conversa.reset();
  _guardadas.clear();
  _lateral.clear();
  AppState *s = g().folhas.estado();
  // Primed with the present state so that reconstruir() below sees no change of turn and doesn't
  // start a reload besides the one started here.
  _vistoGerando = s && !_id.isEmpty() && s->conversaGerando(_id);
  Q_EMIT conversaMudou();
  reconstruir();
  if (!_id.isEmpty()) _tarefas.iniciar(_recarregar());
}

void PainelDeZadeState::definirTemPainelDeTarefas(bool t) {
  if (t == _temPainelDeTarefas) return;
  _temPainelDeTarefas = t;
  // An open tasks panel can't stay selected once the panel has none to show.
  if (!t && _lateral == u"tasks") _lateral.clear();
  Q_EMIT mudou();
}

QString PainelDeZadeState::painelLateral() const {
  // The terminal is hidden, not forgotten: _lateral keeps "term", and it shows again if permission
  // returns.
  if (_lateral == u"term" && !terminalPermitido()) return {};
  return _lateral;
}

void PainelDeZadeState::alternarPainel(const QString &chave) {
  // Compares with what is visible, not with _lateral. If "term" is stored but not permitted, the
  // visible key is empty, so pressing "term" selects it again instead of clearing it.
  _lateral = painelLateral() == chave ? QString() : chave;
  Q_EMIT mudou();
}

void PainelDeZadeState::reconstruir() {
  GanchosDoZade &h = g();
  AppState *s = h.folhas.estado();
  if (_id.isEmpty() || !s) return;
  // The stored messages are read again when a turn starts or ends, and
  // when the conversation was deleted elsewhere (the reload then closes the
  // panel); in between the answer is the engine's live message.
  const bool gerando = s->conversaGerando(_id);
  if (gerando != _vistoGerando || s->apagada(_id)) {
    // Recorded before the reload starts, because the reload calls reconstruir() again and would
    // otherwise find the same change and start another one.
    _vistoGerando = gerando;
    _tarefas.iniciar(_recarregar());
  }
  _gerando = gerando;
  const std::shared_ptr<Message> viva = s->mensagemViva(_id);
  // The live message is copied into the call; without one the list is built from the stored
  // messages alone.
  const QList<Message> naTela = zade::mensagensNaTela(_guardadas, viva ? std::optional<Message>(*viva) : std::nullopt);
  _semNenhumaMensagem = naTela.isEmpty();
  _politica = h.politica.atual();
  _leNoServidor = anexos::vizinhos().temProvedorDaCasa();
  _configurado = h.estado.configurado();
  _enviarComEnter = h.preferencias.enviarComEnter();
  _niveis = _conversa ? s->thinkingLevelsDe(_conversa) : QStringList();
  _nivel = _conversa ? s->nivelRaciocinioDe(_conversa) : QString();
  _nivelPadrao = _conversa ? s->nivelRaciocinioPadraoDe(_conversa) : QString();

  EntradaDaLista e;
  e.emStreaming = s->mensagemEmStreamingDe(_id);
  e.ferramentasIntercaladas = s->ferramentasIntercaladasDe(_id);
  if (const auto escrevendo = s->escrevendoAgoraDe(_id)) {
    e.escrevendoAgora = escrevendo->caminho;
    e.linhasEscritas = escrevendo->caracteres;
  }
  e.densidade = h.preferencias.densidade();
  e.estiloDosLinks = h.preferencias.estiloDosLinks();
  e.doPainel = true;
  _mensagens.atualizar(_id, naTela, e);

  const auto parada = h.motor.filaParadaDe(_id);
  // A stopped queue with a blank error keeps its first value and gets an empty reason, without
  // going through erroParaTela.
  std::optional<std::pair<QString, QString>> legivel;
  if (parada)
    legivel = std::pair(parada->first, parada->second.trimmed().isEmpty()
                                           ? QString()
                                           : h.estado.erroParaTela(parada->second).trimmed());
  _fila.atualizar(h.motor.filaDe(_id), legivel);

  _motivo.clear();
  _convites.clear();
  _avisoDoMotor = h.estado.avisoDoMotor(_id).value_or(QString());
  // The qb flag wins over code mode, and a conversation not loaded yet counts as "zadeAgent".
  _modo = !_conversa                     ? QStringLiteral("zadeAgent")
          : _conversa->qb                ? QStringLiteral("qbSuporte")
          : s->modoCodigoDe(_conversa)   ? QStringLiteral("vibeCoding")
                                         : QStringLiteral("zadeAgent");
  _projeto = _conversa ? _conversa->projeto.trimmed() : QString();
  // While the conversation still waits for its code location, the composer stays hidden and the
  // strip offers the choice instead.
  _aguardando = _conversa && zade::aguardandoLugarDoCodigo(_conversa->codigo, _conversa->qb, _projeto, naTela.isEmpty());
  _mostrarCompositor = _conversa && !_aguardando;
  // The conversation's own model comes first, then its provider's, and last the plain word
  // "Modelo".
  QString modelo = _conversa ? _conversa->model : QString();
  if (modelo.isEmpty())
    if (const auto p = s->provedorDaConversa(_conversa)) modelo = p->model;
  _rotuloDoModelo = modelo.isEmpty() ? traduzir("Modelo") : s->rotuloDoModelo(modelo);
  _vazio = {{QStringLiteral("modo"), _modo}};
  montarFaixaDoPainel(naTela, e.emStreaming);
  montarMedidorDoPainel(s, naTela);

  // retrato() is compared with the last one announced, so a rebuild that alters nothing in it
  // emits no signal.
  QVariantList agora = retrato();
  if (agora != _retrato) {
    _retrato = std::move(agora);
    Q_EMIT mudou();
  }
  // Runs after every full rebuild, even when the snapshot was equal.
  acompanharAResposta();
}

void PainelDeZadeState::montarFaixaDoPainel(const QList<Message> &naTela, const std::optional<QString> &emStreaming) {
  GanchosDoZade &h = g();
  AppState *s = h.folhas.estado();
  const bool codigo = modoCodigo();
  const auto registro = zade::execucaoDaFaixa(_gerando, emStreaming, naTela);
  const std::optional<QString> etapa = registro ? std::optional<QString>(registro->etapaEfetiva()) : std::nullopt;
  // Plain answering is reported only when a turn runs without a task record; with a record, its
  // stage speaks for the turn.
  const bool respondendo = _gerando && !registro;
  const zade::EtapaDaFaixa passo =
      zade::etapaDaFaixa(_aguardando, !s || !s->provedorDaConversa(_conversa), etapa, respondendo);
  QString lugar;
  if (codigo && !_aguardando) {
    // No server means this device, a server with a blank name reads "Remoto", and otherwise the
    // name is shown.
    const auto servidor = h.faixa.servidorDoTerminalDe ? h.faixa.servidorDoTerminalDe(_id) : std::nullopt;
    lugar = !servidor ? traduzir("Neste aparelho") : servidor->trimmed().isEmpty() ? traduzir("Remoto") : *servidor;
  }
  const QString textoLugar =
      codigo && !_aguardando ? folhas::textoDoLugar(_projeto.isEmpty() ? traduzir("Sem projeto") : _projeto, lugar)
                             : QString();
  const QString mcp = s && _conversa ? folhas::rotuloMcpDaConversa(*s, _conversa).trimmed() : QString();
  // The strip is hidden until the conversation is loaded. Its place can be opened only in code
  // mode with a project set; its stage can be pressed only while a location is awaited and the
  // project chooser hook exists.
  _faixa = {{QStringLiteral("mostrar"), _conversa.has_value()},
            {QStringLiteral("modo"), _modo},
            {QStringLiteral("lugar"), textoLugar},
            {QStringLiteral("mcp"), mcp},
            {QStringLiteral("cravado"), s && _conversa && s->mcpCravadoNaConversa(_conversa)},
            {QStringLiteral("etapa"), passo.rotulo},
            {QStringLiteral("emCurso"), passo.emCurso},
            {QStringLiteral("tom"), passo.tom},
            {QStringLiteral("acaoLugar"),
             codigo && !_aguardando && !_projeto.isEmpty() ? QStringLiteral("abrir") : QString()},
            {QStringLiteral("acaoEtapa"), _aguardando && bool(h.faixa.escolherProjeto)},
            {QStringLiteral("falado"), folhas::rotuloFaladoDaFaixa(_modo, textoLugar, mcp, passo.rotulo)}};
}

void PainelDeZadeState::montarMedidorDoPainel(AppState *s, const QList<Message> &naTela) {
  // Both maps start hidden, so the early return and a conversation without a provider leave
  // nothing stale from the previous rebuild. s must not be null here; reconstruir() has already
  // returned in that case.
  _medidor = {{QStringLiteral("mostrar"), false}};
  _mcp = {{QStringLiteral("mostrar"), false}, {QStringLiteral("naFolha"), false}};
  if (!_conversa) return;
  if (const auto provedor = s->provedorDaConversa(_conversa)) {
    const QString modelo = !_conversa->model.isEmpty() ? _conversa->model : provedor->model;
    const UsoDoContextoDetalhado u = s->usoContextoDetalhadoDe(naTela, _conversa, modelo);
    const bool viaApi = !s->usoGerenciadoPeloVexora();
    const bool automatico = s->modeloGerenciaOProprioContexto(modelo);
    // For the icon, the person's own API route is tested before automatic context: when both hold,
    // the key is shown.
    _medidor = {{QStringLiteral("mostrar"), true},
                {QStringLiteral("rotulo"), folhas::rotuloDoMedidor(viaApi, automatico, u.janela, u.fracao)},
                {QStringLiteral("tom"), folhas::tomDoMedidor(automatico, u.fracao)},
                {QStringLiteral("icone"), viaApi ? QStringLiteral("chave") : automatico ? QStringLiteral("arvore")
                                                                                        : QStringLiteral("duvida")},
                {QStringLiteral("viaApi"), viaApi}};
  }
  const bool temExternos = !g().mcp.externos().isEmpty();
  const QList<regras::FichaMcp> ativos = s->mcpsAtivosDe(_conversa);
  const bool cravado = s->mcpCravadoNaConversa(_conversa);
  const QString escolher = traduzir("Escolher MCPs desta conversa");
  // The item appears only when external servers exist and the conversation isn't qb. With three
  // active and none pinned the tooltip is "Escolher MCPs desta conversa (3)"; with none active the
  // number is left out, and a pinned one replaces the whole text.
  _mcp = {{QStringLiteral("mostrar"), temExternos && !_conversa->qb},
          {QStringLiteral("naFolha"), temExternos && !_conversa->qb},
          {QStringLiteral("ligado"), !ativos.isEmpty()},
          {QStringLiteral("cravado"), cravado},
          {QStringLiteral("dica"), cravado ? traduzir("MCP fixo nesta conversa")
                                   : ativos.isEmpty() ? escolher
                                                      : QString(escolher + QStringLiteral(" (") +
                                                                QString::number(ativos.size()) + QLatin1Char(')'))},
          {QStringLiteral("valor"), ativos.isEmpty() ? QString() : cravado ? traduzir("MCP fixo") : QStringLiteral("MCP")}};
}

QCoro::Task<void> PainelDeZadeState::_recarregar() {
  AppState *s = g().folhas.estado();
  if (!s || _id.isEmpty()) co_return;
  Guarda eu(this);
  // Each reload takes the next number and gives up after a wait if a newer one has started. If
  // reload 4 is still waiting when 5 begins, 4 resumes, finds 5 in _recargas and leaves without
  // writing.
  const quint64 vez = ++_recargas;
  const QString id = _id;
  GUARDADO(eu, const std::optional<Conversation> c = co_await s->db.getConversation(id));
  // The id is compared as well because clearing the conversation starts no reload, so the number
  // alone wouldn't change. This comes before the test for a missing record, so an outdated reload
  // can't close a panel that has moved on.
  if (vez != _recargas || id != _id) co_return;
  if (!c || s->apagada(id)) {
    // Gone elsewhere: the panel leaves the mosaic after this frame.
    QTimer::singleShot(0, this, [this] { Q_EMIT sair(); });
    co_return;
  }
  // The record read above stays local until the messages arrive too, so the panel never pairs a
  // new record with old messages.
  GUARDADO(eu, const QList<Message> mensagens = co_await s->db.listMessages(id));
  if (vez != _recargas || id != _id) co_return;
  _conversa = c;
  _guardadas = mensagens;
  // A reload returns the list to following its end. The scroll is scheduled after reconstruir(),
  // once the list holds the new rows.
  _seguindoOFim = true;
  reconstruir();
  agendarRolagem();
}

void PainelDeZadeState::_restaurarEnvio(const QString &texto, const QList<ContentPart> &anexos) {
  definirTexto(texto);
  definirAnexos(anexos);
}

QCoro::Task<void> PainelDeZadeState::_mandar() {
  AppState *s = g().folhas.estado();
  // Unchanged: a text of spaces goes to the engine, which takes it as empty.
  const QString digitado = _texto, colado = _colado;
  // Typed and pasted text are joined with a blank line between them, typed first; if one is empty
  // the other goes alone, with no separator.
  const QString texto = colado.isEmpty() ? digitado
                        : digitado.isEmpty() ? colado
                                             : digitado + QStringLiteral("\n\n") + colado;
  if (!s || _id.isEmpty() || (texto.isEmpty() && _anexos.isEmpty())) co_return;
  Guarda eu(this);
  // Copied before the composer is emptied, since the fields are cleared before the engine answers
  // and a failure needs the draft back.
  const QList<ContentPart> anexos = _anexos;
  const QString id = _id;
  _colado.clear();
  definirTexto(QString());
  definirAnexos({});
  QString falha;
  bool foi = false;
  // The failure is only noted in the handler and dealt with below. Only exceptions derived from
  // std::exception are turned into a notice.
  try {
    GUARDADO(eu, co_await s->sendEm(id, texto, anexos));
    foi = true;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  // Tested by hand because an exception skips whatever GUARDADO does after the wait, and the code
  // below touches the object.
  if (!eu) co_return;
  if (!foi) {
    // The draft returns in its two parts, typed and pasted, not as the joined text that was sent.
    _colado = colado;
    _restaurarEnvio(digitado, anexos);
    Q_EMIT aviso(traduzir("Não consegui enviar") + QStringLiteral(": ") + falha, true, false);
    co_return;
  }
  // The composer was emptied already; the reload brings in the messages as stored after the send.
  co_await _recarregar();
}

void PainelDeZadeState::parar() {
  if (AppState *s = g().folhas.estado(); s && !_id.isEmpty()) s->stopEm(_id);
}

QCoro::Task<void> PainelDeZadeState::_ajustarNivel(QString nivel) {
  AppState *s = g().folhas.estado();
  if (!s || !_conversa) co_return;
  Guarda eu(this);
  const QString id = _id;
  // Only the level changes, on the record as it is stored now: what the
  // engine wrote since the panel read it (title, model, summary) stays.
  GUARDADO(eu, std::optional<Conversation> c = co_await s->db.getConversation(id));
  // A deleted record isn't written back, and a panel that changed conversation drops the
  // adjustment.
  if (!c || id != _id) co_return;
  c->thinking = nivel;
  c->updatedAt = QDateTime::currentMSecsSinceEpoch();
  GUARDADO(eu, co_await s->gravarConversa(*c));
  // Checked again because the save is another wait, in which the panel may have changed
  // conversation and emptied _conversa.
  if (id != _id || !_conversa) co_return;
  // Only the two changed fields are copied into the record held here; the rebuild then refreshes
  // the level shown.
  _conversa->thinking = c->thinking;
  _conversa->updatedAt = c->updatedAt;
  reconstruir();
}

void PainelDeZadeState::acaoDaMensagem(const QString &mensagemId, const QString &acao) {
  AppState *s = g().folhas.estado();
  if (!s) return;
  if (acao == u"ativar_internet") {
    // State, id and message are passed as parameters, not captured: a coroutine keeps its
    // parameters in its frame, while captures would die with this temporary lambda at the first
    // suspension.
    _tarefas.iniciar([](AppState *s, QString id, QString mensagem) -> QCoro::Task<void> {
      co_await s->ativarInternetEContinuarEm(id, mensagem);
    }(s, _id, mensagemId));
  } else if (acao == u"configurar_internet") {
    if (const auto p = s->provedorDaConversa(_conversa)) g().telas.abrirTela(QStringLiteral("provedor-") + p->id);
  }
  // Editing, regenerating and deleting are not offered in a panel.
}

void PainelDeZadeState::abrirProvedor() {
  AppState *s = g().folhas.estado();
  const auto p = s ? s->provedorDaConversa(_conversa) : std::nullopt;
  // Without a provider for the conversation, the general provider screen opens instead of a
  // specific one.
  g().telas.abrirTela(p ? QStringLiteral("provedor-") + p->id : QStringLiteral("provedor"));
}

void PainelDeZadeState::abrirTarefas() {
  if (!_temPainelDeTarefas) return;
  _lateral = QStringLiteral("tasks");
  Q_EMIT mudou();
}

bool PainelDeZadeState::podeAbrirArquivosDoProjeto() const {
  return bool(ServicosDoZade::instance().ganchos.faixa.mostrarPainelDoProjeto);
}

QCoro::Task<void> PainelDeZadeState::_abrirNaColunaPrincipal() {
  AppState *s = g().folhas.estado();
  if (!s || _id.isEmpty()) co_return;
  Guarda eu(this);
  const QString id = _id;
  // Out of the mosaic first: the main column then shows it alone.
  Q_EMIT sair();
  GUARDADO(eu, co_await s->openConversation(id));
}

QCoro::Task<void> PainelDeZadeState::_abrirProjetoDesteZade(QString projeto) {
  AppState *s = g().folhas.estado();
  if (!s || _id.isEmpty()) co_return;
  Guarda eu(this);
  const QString id = _id;
  GUARDADO(eu, co_await s->openConversation(id));
  GUARDADO(eu, co_await g().faixa.irPara(projeto));
  // The panel leaves only after the conversation and project are open. What follows uses the hooks
  // alone, not the panel's fields.
  Q_EMIT sair();
  if (g().faixa.mostrarPainelDoProjeto) g().faixa.mostrarPainelDoProjeto();
}

QCoro::Task<void> PainelDeZadeState::_escolherProjetoDesteZade() {
  AppState *s = g().folhas.estado();
  if (!s || _id.isEmpty() || !g().faixa.escolherProjeto) co_return;
  Guarda eu(this);
  const QString id = _id;
  // The conversation is opened first because definirProjetoDaConversa() below is given a project
  // but no conversation id.
  GUARDADO(eu, co_await s->openConversation(id));
  GUARDADO(eu, co_await g().faixa.escolherProjeto());
  // Read after the chooser has finished. With no project open, an empty one is stored and the
  // project panel isn't shown.
  const auto aberto = g().faixa.projetoAberto();
  GUARDADO(eu, co_await s->definirProjetoDaConversa(aberto ? aberto->first : QString()));
  Q_EMIT sair();
  if (aberto && g().faixa.mostrarPainelDoProjeto) g().faixa.mostrarPainelDoProjeto();
}

QString PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante r) {
  switch (r) {
  case ResultadoJanelaFlutuante::abriu: return {};
  case ResultadoJanelaFlutuante::jaAberta: return traduzir("Esta conversa já está aberta em outra janela.");
  case ResultadoJanelaFlutuante::limite: return traduzir("Você pode manter até 2 conversas em janelas flutuantes.");
  case ResultadoJanelaFlutuante::indisponivel:
    return traduzir("Janelas flutuantes estão disponíveis no Vexora para Windows.");
  // Leaves the switch for the general failure sentence below, which also covers a value outside
  // the listed cases.
  case ResultadoJanelaFlutuante::falhou: break;
  }
  return traduzir("Não consegui abrir esta conversa em outra janela.");
}

void PainelDeZadeState::abrirEmNovaJanela() {
  const auto &abrir = ServicosDoCabecalho::instance().ganchos.janelas.abrir;
  // A missing hook and an empty conversation id are both reported as indisponivel, without calling
  // anything.
  const ResultadoJanelaFlutuante r = abrir && !_id.isEmpty() ? abrir(_id) : ResultadoJanelaFlutuante::indisponivel;
  const QString texto = avisoDaJanela(r);
  // An empty text means the window opened, so the panel gives up its place. Every other result,
  // including jaAberta, keeps the panel and shows the notice.
  if (texto.isEmpty()) Q_EMIT sair();
  else Q_EMIT aviso(texto, false, false);
}
