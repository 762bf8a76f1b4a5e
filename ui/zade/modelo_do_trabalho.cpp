/*
 * Prepares the task record and file edits of one message as the maps and lists its view draws, and
 * carries out the actions offered there. A change of the message runs ler, which renews the cached
 * fields and then lets lerEntrega look for the delivery on a worker; the getters read those
 * fields. The application's abilities come as hooks from g(), and an action whose hook is unset is
 * not offered. A generation number keeps a late delivery from landing on another message.
 */
#include "ui/zade/modelo_do_trabalho.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/zade/zade_page.h"

#include <QCache>
#include <QCoroFuture>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent>

using namespace cartoes;

namespace {

GanchosDoZade &g() { return ServicosDoZade::instance().ganchos; }

QString nomeDoTom(TomDaLinha t) {
  switch (t) {
  case TomDaLinha::sucesso: return QStringLiteral("sucesso");
  case TomDaLinha::neutro: return QStringLiteral("neutro");
  case TomDaLinha::atencao: return QStringLiteral("atencao");
  case TomDaLinha::falha: return QStringLiteral("falha");
  }
  return QStringLiteral("neutro");
}

QVariantMap linha(const QString &texto, TomDaLinha tom, const QString &icone = {}, QRgb cor = 0,
                  const QString &dica = {}) {
  return {{QStringLiteral("texto"), texto},
          {QStringLiteral("tom"), nomeDoTom(tom)},
          {QStringLiteral("icone"), icone},
          {QStringLiteral("cor"), cor ? QVariant(QColor::fromRgba(cor)) : QVariant()},
          {QStringLiteral("dica"), dica}};
}

// A colour the view resolves from the theme.
constexpr QRgb mudo = 1;
constexpr QRgb erro = 2;

QVariantMap secao(const QString &titulo, const QVariantList &linhas, bool recolhida = false,
                  const QString &identidade = {}) {
  return {{QStringLiteral("titulo"), titulo}, {QStringLiteral("linhas"), linhas},
          {QStringLiteral("recolhida"), recolhida}, {QStringLiteral("identidade"), identidade}};
}

// mudo and erro have zero alpha, so no opaque colour can be taken for them; they go out as names
// and 0 as an empty value.
QVariant corOuTema(QRgb c) {
  if (c == mudo) return QStringLiteral("mudo");
  if (c == erro) return QStringLiteral("erro");
  return c ? QVariant(QColor::fromRgba(c)) : QVariant();
}

// linha would make a real colour out of mudo or erro, so the entry is filled in afterwards.
QVariantMap linhaDeCor(const QString &texto, const QString &icone, QRgb cor) {
  QVariantMap l = linha(texto, TomDaLinha::neutro, icone);
  l.insert(QStringLiteral("cor"), corOuTema(cor));
  return l;
}

// Deliveries already resolved, by message: a row built again (scrolled
// back, the conversation reopened) shows its delivery at once.
struct EntregaGuardada {
  // Kept beside the answer, so a delivery is reused only for an equal request, not merely for the
  // same message.
  PedidoDeEntrega pedido;
  EntregaDaTarefa entrega;
};
QCache<QString, EntregaGuardada> &entregasResolvidas() {
  // Each entry costs 1, so the cache holds up to 2000; it owns them and drops the least recently
  // used first.
  static QCache<QString, EntregaGuardada> c(2000);
  return c;
}

// The prefix is 11 characters long, hence mid(11); "Exception: sem rede" becomes "sem rede".
QString semExcecao(QString t) { return t.startsWith(u"Exception: ") ? t.mid(11) : t; }

// A check of the disk off the UI thread.
QCoro::Task<bool> existeNoFundo(QString caminho, bool pasta) {
  const QFuture<bool> f = QtConcurrent::run([caminho, pasta] {
    const QFileInfo i(caminho);
    return pasta ? i.isDir() : i.isFile();
  });
  const bool r = co_await f;
  co_return r;
}

} // namespace

// --- ModeloDoTrabalho ---

ModeloDoTrabalho::ModeloDoTrabalho(QObject *parent)
    : QObject(parent), _perguntaDoDesfazer(new PerguntaDoDesfazer(this)) {
  // The hooks are looked up at each call, not here, so the ones in place when the question is
  // asked are used.
  _perguntaDoDesfazer->prever = [](QString c, QString m) { return g().trabalho.preverDesfazerTurno(c, m); };
  _perguntaDoDesfazer->desfazer = [](QString c, QString m) { return g().trabalho.desfazerTurno(c, m); };
  connect(_perguntaDoDesfazer, &PerguntaDoDesfazer::aviso, this, &ModeloDoTrabalho::aviso);
}

// Everything learned from the previous message is dropped before ler reads the new one. The
// generation moves on too, so a delivery still being resolved for the old message is cached but
// not shown here. Cutting _ligacao first keeps the old message from driving this object.
void ModeloDoTrabalho::definirMensagem(ModeloDaMensagem *m) {
  if (m == _mensagem) return;
  disconnect(_ligacao);
  _mensagem = m;
  _vistaIniciada = false;
  _execucao.reset();
  _areaIsolada = false;
  _pedido.reset();
  _entrega.reset();
  ++_geracaoDaEntrega;
  if (m) _ligacao = connect(m, &ModeloDaMensagem::mudou, this, &ModeloDoTrabalho::ler);
  Q_EMIT mensagemMudou();
  ler();
}

void ModeloDoTrabalho::definirPagina(ZadePageState *p) {
  if (p == _pagina) return;
  _pagina = p;
  lerEntrega();
  Q_EMIT mudou();
}

void ModeloDoTrabalho::ler() {
  const Message *msg = m();
  _acoes = msg ? msg->acoes : QList<AcaoDaIa>{};
  std::optional<ExecucaoDaTarefa> execucao = msg ? msg->execucao : std::nullopt;
  _transmitindo = _mensagem && _mensagem->transmitindo();
  // Compared before the new record replaces the old one; the answer decides whether the isolated
  // area is looked up again.
  const bool outroRegistro = execucao != _execucao;
  _execucao = std::move(execucao);
  _edicoes.clear();
  for (const AcaoDaIa &a : _acoes)
    if (acaoEhEdicaoDeArquivo(a)) _edicoes << a;
  if (_execucao) {
    const QString efetiva = _execucao->etapaEfetiva();
    // The first reading takes the stage straight from the record, and later ones hand the view
    // held so far to etapaAposReconstruir, which is why _vistaIniciada must fall when the message
    // changes.
    _vista = _vistaIniciada ? etapaAposReconstruir(_vista, efetiva) : EtapaVista{efetiva, etapaFinal(efetiva)};
    _vistaIniciada = true;
  }
  // The area's folder is looked at once per record, not per streamed piece.
  if (outroRegistro || !msg)
    _areaIsolada = msg && _execucao && !_execucao->rotuloAreaIsolada.isEmpty() && g().trabalho.temAreaIsolada &&
                   g().trabalho.temAreaIsolada(msg->id);
  // Runs after _acoes and _execucao are renewed, since the request is built from both; mudou comes
  // last so listeners read a finished state.
  lerEntrega();
  Q_EMIT mudou();
}

// Builds the request from the actions, the record and the page's project, and leaves early when it
// equals the last one, so streamed pieces start no new work. Otherwise the old answer goes, and
// the new one comes from the cache at once or from a worker later. The callers send mudou for the
// first case; the worker's handler sends its own.
void ModeloDoTrabalho::lerEntrega() {
  const Message *msg = m();
  std::optional<std::pair<Projeto, bool>> projeto;
  const QString nome = _pagina ? _pagina->projetoDaConversa() : QString();
  if (msg && _execucao && _execucao->comprovante && !nome.isEmpty() && g().trabalho.projetoPorNome)
    projeto = g().trabalho.projetoPorNome(nome);
  auto pedido = pedidoDeEntrega(_acoes, _execucao, projeto ? std::optional(projeto->first) : std::nullopt,
                                projeto && projeto->second);
  if (pedido == _pedido) return;
  _pedido = pedido;
  _entrega.reset();
  // Raised even when there is no new request, so an earlier worker cannot bring its answer back.
  const quint64 geracao = ++_geracaoDaEntrega;
  if (!pedido) return;
  const QString id = msg->id;
  if (const EntregaGuardada *e = entregasResolvidas().object(id); e && e->pedido == *pedido) {
    _entrega = e->entrega;
    return;
  }
  // The folder and each candidate are looked at on a worker; the row shows
  // once they are.
  auto *vigia = new QFutureWatcher<EntregaDaTarefa>(this);
  connect(vigia, &QFutureWatcher<EntregaDaTarefa>::finished, this, [this, vigia, geracao, id, p = *pedido] {
    vigia->deleteLater();
    // Stored even when the generation has moved on: the answer still holds for this message and
    // request, and a later equal request finds it.
    entregasResolvidas().insert(id, new EntregaGuardada{p, vigia->result()});
    if (geracao != _geracaoDaEntrega) return;
    _entrega = vigia->result();
    Q_EMIT mudou();
  });
  // Set after the connection, so finished cannot be missed.
  vigia->setFuture(QtConcurrent::run([p = *pedido] { return resolverEntrega(p); }));
}

// A preview needs a file, a way to serve it and an opener, tested for each target: with a file,
// servirPrevia and testarUriNoNavegador set but testarUriNoVexora not, noNavegador is true and
// noVexora false. The row shows when at least one of the four ways is there.
QVariantMap ModeloDoTrabalho::entrega() const {
  if (!_entrega) return {{QStringLiteral("mostrar"), false}};
  const auto &t = g().trabalho;
  const bool arquivos = _pagina ? _pagina->podeAbrirArquivosDoProjeto() : false;
  const bool pasta = _entrega->pastaLocalDisponivel && bool(t.abrirPasta);
  const bool previa = !_entrega->arquivo.isEmpty() && bool(t.servirPrevia);
  const bool noVexora = previa && bool(t.testarUriNoVexora);
  const bool noNavegador = previa && bool(t.testarUriNoNavegador);
  return {{QStringLiteral("mostrar"), arquivos || pasta || noVexora || noNavegador},
          {QStringLiteral("arquivosDoProjeto"), arquivos},
          {QStringLiteral("abrirPasta"), pasta},
          {QStringLiteral("noVexora"), noVexora},
          {QStringLiteral("noNavegador"), noNavegador}};
}

void ModeloDoTrabalho::abrirArquivosDoProjeto() {
  if (_entrega && _pagina && _pagina->podeAbrirArquivosDoProjeto())
    _pagina->abrirArquivosDoProjeto(_entrega->projeto.nome);
}

QCoro::Task<void> ModeloDoTrabalho::_abrirPasta() {
  if (!_entrega || !g().trabalho.abrirPasta) co_return;
  auto eu = Guarda(this);
  // Copied before the wait, during which another message may reset _entrega.
  const QString pasta = _entrega->projeto.caminho;
  GUARDADO(eu, const bool existe = co_await existeNoFundo(pasta, true));
  if (!existe) {
    Q_EMIT aviso(traduzir("Pasta não encontrada"), true);
    co_return;
  }
  if (!g().trabalho.abrirPasta(pasta)) Q_EMIT aviso(traduzir("Não consegui abrir a pasta"), true);
}

QCoro::Task<void> ModeloDoTrabalho::_abrirPrevia(bool noVexora) {
  const auto &t = g().trabalho;
  if (!_entrega || _entrega->arquivo.isEmpty() || !t.servirPrevia) co_return;
  // The chosen opener is tested first, so nothing is served that could not be opened.
  if (noVexora ? !t.testarUriNoVexora : !t.testarUriNoNavegador) co_return;
  auto eu = Guarda(this);
  const QString arquivo = _entrega->arquivo, pasta = _entrega->projeto.caminho;
  try {
    GUARDADO(eu, const QUrl endereco = co_await t.servirPrevia(arquivo, pasta));
    if (noVexora) {
      GUARDADO(eu, co_await t.testarUriNoVexora(endereco, QFileInfo(arquivo).fileName(), arquivo));
    } else {
      GUARDADO(eu, co_await t.testarUriNoNavegador(endereco));
    }
  } catch (const FalhaDaPrevia &f) {
    // A failure can arrive after the object has gone, so eu is tested before the signal.
    // FalhaDaPrevia shows its own words; other exceptions follow a general sentence.
    if (eu) Q_EMIT aviso(QString::fromUtf8(f.what()), true);
  } catch (const std::exception &x) {
    if (eu)
      Q_EMIT aviso(traduzir("Não consegui abrir a prévia") + QStringLiteral(": ") + semExcecao(QString::fromUtf8(x.what())),
                   true);
  }
}

bool ModeloDoTrabalho::visivel() const {
  const Message *msg = m();
  if (!msg || msg->role != u"assistant") return false;
  return _execucao.has_value() || !_edicoes.isEmpty();
}

QString ModeloDoTrabalho::mensagemId() const { return m() ? m()->id : QString(); }

QVariantList ModeloDoTrabalho::plano() const {
  QVariantList r;
  if (const auto passos = PassoDoPlano::doUltimoPlano(_acoes))
    for (const PassoDoPlano &p : *passos)
      r.push_back(QVariantMap{{QStringLiteral("texto"), p.texto}, {QStringLiteral("estado"), p.estado}});
  return r;
}

int ModeloDoTrabalho::planoFeitos() const {
  int n = 0;
  // Reads the same last plan as plano, so the count fits the rows shown.
  if (const auto passos = PassoDoPlano::doUltimoPlano(_acoes))
    for (const PassoDoPlano &p : *passos) n += p.estado == u"feito" ? 1 : 0;
  return n;
}

QVariantList ModeloDoTrabalho::edicoes() const {
  QVariantList r;
  for (const AcaoDaIa &a : _edicoes) r.push_back(RegrasDosCartoes::mapaDe(a));
  return r;
}

QString ModeloDoTrabalho::totais() const {
  const auto [mais, menos] = cartoes::totais(_edicoes);
  return QStringLiteral("+%1 -%2").arg(mais).arg(menos);
}

bool ModeloDoTrabalho::temRevisaoProfissional() const {
  // The four file callbacks stand for the review dialog, which reaches them
  // itself; it is there when the message view can open it.
  return _mensagem && _mensagem->podeRevisar() && cartoes::temRevisaoProfissional(_execucao, true);
}

QVariantMap ModeloDoTrabalho::cabecalhoDaTarefa() const {
  if (!_execucao) return {};
  const auto v = visualDoCabecalho(_vista, _execucao->etapaEfetiva(), _transmitindo);
  return {{QStringLiteral("icone"), RegrasDosCartoes::mapaDoIcone(v.icone)},
          {QStringLiteral("ferramenta"), v.girando ? QStringLiteral("validar_projeto") : QString()},
          {QStringLiteral("girando"), v.girando},
          {QStringLiteral("falhou"), v.falhou},
          {QStringLiteral("tom"), nomeDoTom(v.tom)},
          {QStringLiteral("titulo"), tituloVisivel(*_execucao, _vista, _transmitindo)},
          {QStringLiteral("resumo"), resumoDaTarefa(*_execucao, _acoes)}};
}

// The order of the blocks is the order of the returned list, and a block without data adds no
// section. Without a record there are none at all.
QVariantList ModeloDoTrabalho::secoesDaTarefa() const {
  if (!_execucao) return {};
  const ExecucaoDaTarefa &e = *_execucao;
  // The message id makes each collapsible section's identity its own: message m1 gives
  // "m1#tarefa#evidencias", which stays the same when the list is built again.
  const QString id = mensagemId() + QStringLiteral("#tarefa");
  QVariantList s;
  if (!e.estadoDaPromocao.isEmpty()) {
    const QString icone = e.edicaoDireta ? QStringLiteral("edit_note") : QStringLiteral("shield");
    // One colour serves the whole section, so a conflict marks the destination and area lines as
    // well; states other than these two stay muted.
    const QRgb cor = e.estadoDaPromocao == u"conflito" ? erro : e.estadoDaPromocao == u"aplicada" ? verde : mudo;
    QVariantList l;
    if (!e.destinoDaTarefa.isEmpty()) l << linhaDeCor(traduzir("Destino:") + u' ' + e.destinoDaTarefa, icone, cor);
    if (!e.rotuloAreaIsolada.isEmpty())
      l << linhaDeCor((e.tipoAreaIsolada == u"worktree" ? QStringLiteral("Worktree Git") : traduzir("Cofre local")) +
                          QStringLiteral(" · ") + e.rotuloAreaIsolada,
                      icone, cor);
    l << linhaDeCor(rotuloDaPromocao(e.estadoDaPromocao), icone, cor);
    for (const QString &mud : e.mudancasNaArea) l << linhaDeCor(rotuloDaMudanca(mud), icone, cor);
    s << QVariant(secao(traduzir("Área de trabalho"), l));
  }
  if (e.comprovante) {
    QVariantList l;
    for (const cartoes::Linha &x : itensDoResumoVerificavel(*e.comprovante)) l << linha(x.texto, x.tom);
    s << QVariant(secao(traduzir("Resumo verificável"), l));
  }
  if (const auto criterios = estadoDosCriterios(e, _acoes); !criterios.isEmpty()) {
    QVariantList l;
    for (const ResultadoDoCriterio &c : criterios) {
      switch (c.estado) {
      case EstadoDoCriterio::cumprido:
        l << linha(c.texto, TomDaLinha::sucesso, QStringLiteral("check_circle_outline"), 0, traduzir("cumprido"));
        break;
      case EstadoDoCriterio::naoCumprido:
        l << linha(c.texto, TomDaLinha::falha, QStringLiteral("cancel"), 0, traduzir("não cumprido"));
        break;
      // Not being verified is not a failure, so the tone stays neutral.
      case EstadoDoCriterio::naoVerificado:
        l << linha(c.texto, TomDaLinha::neutro, QStringLiteral("help_outline"), 0, traduzir("não verificado"));
        break;
      }
    }
    s << QVariant(secao(traduzir("Critérios de conclusão"), l));
  }
  if (!e.evidencias.isEmpty()) {
    QVariantList l;
    for (const QString &ev : e.evidencias) {
      const cartoes::Linha x = lerEvidencia(ev);
      l << linha(x.texto, x.tom);
    }
    s << QVariant(secao(traduzir("Evidências executadas"), l, true, id + QStringLiteral("#evidencias")));
  }
  if (!e.pendencias.isEmpty()) {
    QVariantList l;
    for (const QString &p : e.pendencias) l << linha(p, TomDaLinha::neutro, QStringLiteral("error_outline"), ambar);
    s << QVariant(secao(traduzir("O que ainda falta"), l));
  }
  if (!e.trocasDeMotor.isEmpty()) {
    // Model names are shown to an administrator only; others read a general sentence, and both get
    // the reason.
    const bool admin = g().trabalho.souAdmin();
    QVariantList l;
    for (const TrocaDeMotor &t : e.trocasDeMotor)
      l << linhaDeCor((admin ? t.modeloAnterior + QStringLiteral(" → ") + t.modeloNovo
                             : traduzir("Alternativa automática ativada")) +
                          QStringLiteral(" — ") + t.motivo,
                      QStringLiteral("alt_route"), mudo);
    s << QVariant(secao(traduzir("Trocas automáticas de motor"), l));
  }
  if (!e.pontoSeguro.isEmpty())
    s << QVariant(secao(traduzir("Ponto seguro de retomada"),
                        {linhaDeCor(e.pontoSeguro, QStringLiteral("bookmark_added"), mudo)}));
  if (!e.diario.isEmpty()) {
    QVariantList l;
    for (const RegistroDoDiario &r : e.diario) {
      // A state not named here stays neutral, so a new one is not read as success or failure.
      const TomDaLinha tom = r.estado == u"concluida" ? TomDaLinha::sucesso
                             : r.estado == u"falhou"  ? TomDaLinha::falha
                             : r.estado == u"incerta" ? TomDaLinha::atencao
                                                      : TomDaLinha::neutro;
      l << linha(rotuloEstadoDiario(r.estado) + QStringLiteral(" — ") + r.rotulo, tom);
    }
    s << QVariant(secao(traduzir("Diário persistente"), l, true, id + QStringLiteral("#diario")));
  }
  if (e.checkpoint && !e.checkpoint->arquivos.isEmpty()) {
    QVariantList l;
    for (const ArquivoDoCheckpoint &a : e.checkpoint->arquivos)
    {
      QString texto = a.caminho;
      // A restored file shows that alone, even if an error was recorded for it; the error is shown
      // only without a restore.
      if (a.restaurado) texto += QStringLiteral(" — ") + traduzir("restaurado");
      else if (!a.erro.isEmpty()) texto += QStringLiteral(" — ") + a.erro;
      l << linhaDeCor(texto, QStringLiteral("restore_page"), mudo);
    }
    s << QVariant(secao(traduzir("Checkpoint local"), l, true, id + QStringLiteral("#checkpoint")));
  }
  return s;
}

QString ModeloDoTrabalho::resumoDasEdicoes() const {
  return _execucao && _execucao->etapaEfetiva() == u"desfeita" ? traduzir("Alterações desfeitas") : QString();
}

// Both hooks are required because the question uses one to foresee the undo and the other to carry
// it out.
bool ModeloDoTrabalho::podeDesfazer() const {
  return _execucao && _execucao->checkpoint && _execucao->checkpoint->podeDesfazer() &&
         bool(g().trabalho.desfazerTurno) && bool(g().trabalho.preverDesfazerTurno);
}

bool ModeloDoTrabalho::podeRetomar() const { return retomadaDisponivel() && bool(g().trabalho.retomarTarefa); }

bool ModeloDoTrabalho::podeCancelarRetomada() const {
  return retomadaDisponivel() && bool(g().trabalho.cancelarRetomada);
}

bool ModeloDoTrabalho::podeAbrirTarefas() const { return _pagina && _pagina->podeAbrirTarefas(); }

// _areaIsolada was settled in ler, so this getter asks only the page and the hook and starts no
// lookup.
bool ModeloDoTrabalho::podeAbrirAreaIsolada() const {
  return _areaIsolada && _pagina && _pagina->comAreaIsolada() && bool(g().trabalho.abrirAreaIsolada);
}

// The raw state goes out beside its label, so the view can test the one and show the other.
QVariantList ModeloDoTrabalho::diario() const {
  QVariantList r;
  if (!_execucao) return r;
  for (const RegistroDoDiario &d : _execucao->diario)
    r.push_back(QVariantMap{{QStringLiteral("rotulo"), d.rotulo},
                            {QStringLiteral("estado"), d.estado},
                            {QStringLiteral("rotuloDoEstado"), rotuloEstadoDiario(d.estado)},
                            {QStringLiteral("detalhe"), d.detalhe},
                            {QStringLiteral("saida"), d.saida}});
  return r;
}

void ModeloDoTrabalho::revisar() {
  if (_mensagem) _mensagem->revisar();
}

void ModeloDoTrabalho::perguntarDesfazer() {
  if (podeDesfazer()) _perguntaDoDesfazer->perguntar(m()->conversationId, m()->id, *_execucao->checkpoint);
}

void ModeloDoTrabalho::retomar() {
  if (!podeRetomar()) return;
  // The lambda captures nothing, because captures would die with the temporary lambda while the
  // coroutine still runs; its parameters are copied into the coroutine's frame.
  _tarefas.iniciar([](QString conversa, QString id) -> QCoro::Task<void> {
    co_await g().trabalho.retomarTarefa(conversa, id, true);
  }(m()->conversationId, m()->id));
}

void ModeloDoTrabalho::cancelarRetomada() {
  if (!podeCancelarRetomada()) return;
  _tarefas.iniciar(g().trabalho.cancelarRetomada(m()->conversationId, m()->id));
}

void ModeloDoTrabalho::abrirTarefas() {
  if (podeAbrirTarefas()) _pagina->abrirTarefas();
}

void ModeloDoTrabalho::abrirAreaIsolada() {
  if (!podeAbrirAreaIsolada()) return;
  const QString id = m()->id;
  // eu turns null if the object is destroyed during the wait, and then the warning is not sent. As
  // in retomar, everything needed comes as a parameter.
  _tarefas.iniciar([](QPointer<ModeloDoTrabalho> eu, QString id) -> QCoro::Task<void> {
    const bool aberta = co_await g().trabalho.abrirAreaIsolada(id);
    if (!aberta && eu) Q_EMIT eu->aviso(traduzir("Não consegui abrir a área isolada"), true);
  }(this, id));
}
