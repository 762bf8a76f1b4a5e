/*
 * Turns tasks, message executions and the team plan into plain maps, and publishes them as two row
 * lists, tab badges and the header, diary and messages of one open agent. `reconstruir` reads the
 * sources afresh, compares the result with what is shown and signals the differences. Notices from
 * the services reach it through a zero timer that merges bursts; the person's own actions change
 * `_expandida`, `_orientando` or `_agenteId` and rebuild at once. An agent's messages are read
 * asynchronously under a generation number, so a late answer for an agent no longer open is
 * dropped. Notices and input changes build nothing until `componentComplete` has run.
 */
#include "ui/tarefas/painel_de_tarefas.h"

#include "core/conversa/traducao.h"
#include "core/ferramentas/rotulos_das_ferramentas.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/selecao_de_tarefas.h"
#include "core/tarefas/tarefas.h"
#include "data/base/guarda.h"
#include "ui/tarefas/regras_do_painel_de_tarefas.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

using namespace painel_tarefas;

// ------------------------------------------------------------ rows

QVariant ModeloDeLinhas::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  if (papel == ChaveRole) return _linhas[i.row()].value(QStringLiteral("chave"));
  if (papel == LinhaRole) return _linhas[i.row()];
  return {};
}

QHash<int, QByteArray> ModeloDeLinhas::roleNames() const { return {{LinhaRole, "linha"}, {ChaveRole, "chave"}}; }

// Replaces the rows while disturbing the view as little as it can. If the keys are the same and in
// the same order, rows are updated in place; a key added, removed or moved resets the model. So
// [a, b] to [a, b'] signals row 1 alone, while [a, b] to [b, a] is a reset.
void ModeloDeLinhas::definir(QList<QVariantMap> linhas) {
  auto chaves = [](const QList<QVariantMap> &l) {
    QStringList c;
    for (const QVariantMap &m : l) c << m.value(QStringLiteral("chave")).toString();
    return c;
  };
  if (chaves(linhas) != chaves(_linhas)) {
    beginResetModel();
    _linhas = std::move(linhas);
    endResetModel();
    return;
  }
  // Equal key lists have equal lengths, so the same index is valid in both lists here.
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    if (linhas[i] == _linhas[i]) continue;
    _linhas[i] = std::move(linhas[i]);
    const QModelIndex x = index(int(i));
    // ChaveRole is left out because this branch is reached only when no key changed.
    Q_EMIT dataChanged(x, x, {LinhaRole});
  }
}

// ------------------------------------------------------------ panel

namespace {

ServicosDoPainelDeTarefas &servicos() { return ServicosDoPainelDeTarefas::instance(); }

// Keys must be Latin-1 literals; a key given twice keeps its last value.
QVariantMap mapa(std::initializer_list<std::pair<const char *, QVariant>> pares) {
  QVariantMap m;
  for (const auto &[k, v] : pares) m.insert(QString::fromLatin1(k), v);
  return m;
}

// The label is a source text translated here; the value is shown as given, so a caller translates
// it beforehand if it needs to.
QVariantMap chip(const char *icone, const char *rotulo, const QString &valor) {
  return mapa({{"icone", QString::fromLatin1(icone)}, {"rotulo", traduzir(rotulo)}, {"valor", valor}});
}

// Failure takes precedence over the state: a failed task gets no pause or block icon even when its
// state is paused or stopped. Running and failed tasks leave `icone` and `cor` empty and are told
// apart by the `rodando` and `erro` flags.
QVariantMap iconeDaTarefa(const Tarefa &t) {
  const bool falhou = tarefaFalhou(t);
  QString icone, cor;
  if (!falhou && t.estado == EstadoTarefa::pausada) icone = QStringLiteral("pause");
  if (!falhou && t.estado == EstadoTarefa::parada) icone = QStringLiteral("block");
  if (!icone.isEmpty()) cor = QStringLiteral("#64748B");
  return mapa({{"ferramenta", t.tipo == TipoTarefa::agente ? QStringLiteral("mcp_agente") : QStringLiteral("rodar_comando")},
               {"rodando", t.estado == EstadoTarefa::rodando},
               {"erro", falhou},
               {"icone", icone},
               {"cor", cor}});
}

// A worker's tool events are stored as "Iniciou ler_arquivo"; the person
// reads the verb in the display language and the tool by its words.
QString textoDoEvento(const EventoTarefa &e) {
  static const QSet<QString> comFerramenta{QStringLiteral("antes_ferramenta"), QStringLiteral("depois_ferramenta"),
                                           QStringLiteral("falha_ferramenta"), QStringLiteral("teste"),
                                           QStringLiteral("ferramenta_bloqueada")};
  static const QSet<QString> ferramentaNoDetalhe{QStringLiteral("checkpoint"), QStringLiteral("resultado_reutilizado")};
  QString rotulo = e.rotulo, detalhe = e.detalhe;
  const qsizetype espaco = rotulo.indexOf(u' ');
  // "Iniciou ler_arquivo" has its space at 7: the first 7 characters are translated as the verb
  // and the text from 8 on is looked up as the tool. A label with no space, or starting with one,
  // is kept as stored.
  if (comFerramenta.contains(e.tipo) && espaco > 0)
    rotulo = traduzir(rotulo.left(espaco)) + u' ' + rotuloDaFerramenta(rotulo.mid(espaco + 1));
  // Events of these types carry the tool's name in the detail, not in the label.
  if (ferramentaNoDetalhe.contains(e.tipo)) detalhe = rotuloDaFerramenta(detalhe);
  return detalhe.isEmpty() ? rotulo : rotulo + QStringLiteral(" · ") + detalhe;
}

// Takes the last `quantos` events. With 12 events and a limit of 8 it starts at index 4; with 3
// events the difference is -5 and is raised to 0. `novosPrimeiro` reverses the stored order by
// prepending.
QVariantList eventosDe(const Tarefa &t, qsizetype quantos, bool novosPrimeiro, bool comHora) {
  QVariantList l;
  for (qsizetype i = std::max<qsizetype>(0, t.eventos.size() - quantos); i < t.eventos.size(); ++i) {
    const EventoTarefa &e = t.eventos[i];
    const IconeDoEvento ic = iconeDoEvento(e);
    QVariantMap m = mapa({{"icone", ic.icone}, {"cor", ic.cor}, {"texto", textoDoEvento(e)}});
    if (comHora) m.insert(QStringLiteral("hora"), horario(e.quando));
    if (novosPrimeiro) l.prepend(m);
    else l << m;
  }
  return l;
}

// Builds the row of a message's execution. Live and failed executions are marked by flags with an
// empty icon; finished and stopped ones name their own icon and colour.
QVariantMap linhaDaExecucao(const Message &m, bool expandida) {
  const EstadoDaExecucao e = estadoDaExecucao(m);
  QVariantMap icone = mapa({{"ferramenta", QStringLiteral("validar_projeto")},
                            {"rodando", e == EstadoDaExecucao::viva},
                            {"erro", e == EstadoDaExecucao::falhou},
                            {"icone", QString()},
                            {"cor", QString()}});
  if (e == EstadoDaExecucao::concluida) {
    icone[QStringLiteral("icone")] = QStringLiteral("task_alt");
    icone[QStringLiteral("cor")] = QStringLiteral("#328465");
  } else if (e == EstadoDaExecucao::parada) {
    icone[QStringLiteral("icone")] = QStringLiteral("pause_circle_outline");
    icone[QStringLiteral("cor")] = QStringLiteral("#B45309");
  }
  const QString cor = e == EstadoDaExecucao::falhou ? QStringLiteral("erro")
                      : e == EstadoDaExecucao::parada ? QStringLiteral("ambar")
                                                        : QString();
  QVariantList detalhes;
  // Details are built only for the expanded row, and a message without `execucao` has none to
  // give. Each line appears only when its source is not empty.
  if (expandida && m.execucao) {
    const ExecucaoDaTarefa &x = *m.execucao;
    if (!x.pontoSeguro.trimmed().isEmpty())
      detalhes << mapa({{"icone", QStringLiteral("bookmark_added")}, {"cor", QStringLiteral("primaria")},
                        {"texto", QString(traduzir("Último checkpoint") + QStringLiteral(" · ") + x.pontoSeguro)}});
    if (!x.evidencias.isEmpty())
      detalhes << mapa({{"icone", QStringLiteral("receipt")}, {"cor", QStringLiteral("mudo")},
                        {"texto", QString(traduzir("Evidências") + QStringLiteral(" · ") + QString::number(x.evidencias.size()))}});
    if (!x.pendencias.isEmpty())
      detalhes << mapa({{"icone", QStringLiteral("error_outline")}, {"cor", QStringLiteral("ambar")},
                        {"texto", QString(traduzir("Pendências") + QStringLiteral(" · ") + x.pendencias.join(u'\n'))}});
  }
  // `chave` identifies the row to the model, while `id` is the identity `alternar` stores in
  // `_expandida`. The "execucao-" prefix must match the one `reconstruir` compares with, or the
  // row would never expand.
  return mapa({{"chave", QString(QStringLiteral("tarefa-principal-") + m.id)},
               {"tipo", QStringLiteral("execucao")},
               {"id", QString(QStringLiteral("execucao-") + m.id)},
               {"titulo", m.execucao ? m.execucao->pedido : QString()},
               {"meta", QString(etapaDaExecucao(m) + QStringLiteral(" · ") + horario(m.updatedAt))},
               {"corDaMeta", cor},
               {"icone", icone},
               {"expandida", expandida},
               {"detalhes", detalhes}});
}

QVariantMap cartaoDaEquipe(const PlanoEquipeAgentes &p) {
  int feitas = 0;
  QVariantList frentes;
  for (const FrenteAgente &f : p.frentes) {
    // The comparison adds 1 for a finished front and 0 otherwise.
    feitas += f.estado == EstadoFrenteAgente::concluida;
    QString icone = QStringLiteral("radio_button_off"), cor = QStringLiteral("mudo");
    if (f.estado == EstadoFrenteAgente::concluida) {
      icone = QStringLiteral("check_circle");
      cor = QStringLiteral("verde");
    } else if (f.estado == EstadoFrenteAgente::falhou) {
      icone = QStringLiteral("error_outline");
      cor = QStringLiteral("erro");
    } else if (f.estado == EstadoFrenteAgente::rodando) {
      icone = QStringLiteral("autorenew");
    }
    // At most the first two owned paths are shown. The task id is trimmed here and again in
    // `abrirFrente`, so a blank one opens nothing.
    frentes << mapa({{"titulo", f.titulo},
                     {"icone", icone},
                     {"cor", cor},
                     {"caminhos", f.ownership.mid(0, 2).join(QStringLiteral(", "))},
                     {"tarefaId", f.tarefaId.trimmed()}});
  }
  QVariantList mensagens;
  // Walks backwards to give the last 12 messages, latest first; `totalDeMensagens` below still
  // counts the whole list.
  for (qsizetype i = p.mensagens.size() - 1; i >= 0 && mensagens.size() < 12; --i) {
    const MensagemEquipeAgentes &m = p.mensagens[i];
    mensagens << QString(m.de + QStringLiteral(" → ") + m.para + QStringLiteral(" · ") + m.resumo);
  }
  const int total = int(p.frentes.size());
  // With 2 of 5 fronts finished the count is "2/5" and the progress 0.4. A plan without fronts
  // gives "0/0" and 0.0, avoiding a division by zero.
  return mapa({{"chave", QString(QStringLiteral("equipe-") + p.id)},
               {"tipo", QStringLiteral("equipe")},
               {"contagem", QString(QString::number(feitas) + u'/' + QString::number(total))},
               {"progresso", total > 0 ? double(feitas) / total : 0.0},
               {"frentes", frentes},
               {"sintese", p.finalizado() ? p.sinteseFinal() : QString()},
               {"mensagens", mensagens},
               {"totalDeMensagens", int(p.mensagens.size())}});
}

} // namespace

// The position in this list is the tab index held in `_aba`, so `reconstruir` must build its tabs
// in the same order.
const QStringList &PainelDeTarefas::chavesDasAbas() {
  static const QStringList c = {QStringLiteral("agora"), QStringLiteral("longa"), QStringLiteral("historico"),
                                QStringLiteral("automacoes")};
  return c;
}

PainelDeTarefas::PainelDeTarefas(QObject *parent) : QObject(parent), _servico(&Tarefas::instance()) {
  // The tab a notice or the goal bar asked for, taken once.
  const std::optional<QString> pedido = servicos().pedidoDeAba();
  // No request, or an unknown key, makes `indexOf` return -1, which is raised to 0: the "agora"
  // tab.
  _aba = std::max<int>(0, int(chavesDasAbas().indexOf(pedido.value_or(QString()))));
  // The request is cleared before the signals are connected, so clearing it does not call back
  // into this panel.
  servicos().pedirAba(std::nullopt);
  _agenda.setSingleShot(true);
  // Restarting a pending zero timer leaves one timeout, so several notices in the same turn of the
  // event loop cost one rebuild.
  _agenda.setInterval(0);
  connect(&_agenda, &QTimer::timeout, this, [this] {
    // The open agent's messages are read again on each notice, as its conversation may have grown.
    // If its task is gone, `reconstruir` closes it instead.
    if (!_agenteId.isEmpty() && _tarefas().porId(_agenteId)) _carregarAgente();
    reconstruir();
    _marcarFalhasVistas();
  });
  connect(&Tarefas::instance(), &Tarefas::mudou, this, &PainelDeTarefas::_agendar);
  connect(&CoordenadorEquipes::instance(), &CoordenadorEquipes::mudou, this, &PainelDeTarefas::_agendar);
  connect(&servicos(), &ServicosDoPainelDeTarefas::mudou, this, &PainelDeTarefas::_agendar);
  connect(&servicos(), &ServicosDoPainelDeTarefas::pedidoDeAbaMudou, this, &PainelDeTarefas::_irParaAbaPedida);
}

PainelDeTarefas::~PainelDeTarefas() = default;

// Falls back to the shared instance when `_servico` is null.
Tarefas &PainelDeTarefas::_tarefas() const { return _servico ? *_servico : Tarefas::instance(); }

// QML calls this once the initial properties are set, so the first build sees the final
// conversation and mode instead of one build per property.
void PainelDeTarefas::componentComplete() {
  _completo = true;
  reconstruir();
  _marcarFalhasVistas();
}

void PainelDeTarefas::definirConversaId(const QString &id) {
  if (id == _conversaId) return;
  _conversaId = id;
  Q_EMIT entradasMudaram();
  // The expanded row, the open guidance field and the open agent belong to the conversation being
  // left.
  _expandida.clear();
  _orientando.clear();
  _agenteId.clear();
  if (_completo) {
    reconstruir();
    _marcarFalhasVistas();
  }
}

void PainelDeTarefas::definirGlobal(bool g) {
  if (g == _global) return;
  _global = g;
  Q_EMIT entradasMudaram();
  if (_completo) reconstruir();
}

void PainelDeTarefas::escolherAba(int aba) {
  if (aba < 0 || aba >= chavesDasAbas().size() || aba == _aba) return;
  _aba = aba;
  Q_EMIT abaMudou();
}

void PainelDeTarefas::_agendar() {
  // A notice before completion can be ignored, because `componentComplete` builds from the current
  // state anyway.
  if (_completo) _agenda.start();
}

void PainelDeTarefas::_irParaAbaPedida() {
  const std::optional<QString> pedido = servicos().pedidoDeAba();
  const qsizetype i = chavesDasAbas().indexOf(pedido.value_or(QString()));
  // An unknown key, or a request arriving before completion, is left in the service untouched.
  if (i < 0 || !_completo) return;
  // Withdrawn before the tab changes. If clearing it notifies, this method runs again, finds no
  // key and returns.
  servicos().pedirAba(std::nullopt);
  escolherAba(int(i));
}

void PainelDeTarefas::_marcarFalhasVistas() {
  // The global panel marks nothing as seen, since it stands for no single conversation.
  if (_global || !_completo) return;
  // After the frame: the mark notifies, and nothing notifies during a build.
  QPointer<PainelDeTarefas> eu(this);
  QTimer::singleShot(0, this, [eu] {
    // The conversation and the mode are read when the timer fires, so a switch made meanwhile
    // marks the conversation then shown, or nothing in global mode.
    if (eu && !eu->_global) FalhasRecentes::instance().marcarVistas(eu->_conversaId);
  });
}

QVariantMap PainelDeTarefas::_detalhes(const Tarefa &t, bool comOrientacao) const {
  QVariantList chips = {chip("scope", "Escopo", t.escopo.isEmpty() ? QStringLiteral("—") : t.escopo),
                        chip("token", "Tokens usados", tokensDe(t)),
                        chip("shield", "Permissões", QString::number(permissoesPermitidas(t)))};
  if (const QString p = perfilDe(t); !p.isEmpty()) chips << chip("person", "Perfil", p);
  // Guidance is offered only to an agent that is running or paused, and only where the caller
  // allows it; history rows pass false.
  const bool podeOrientar =
      comOrientacao && t.tipo == TipoTarefa::agente && (t.estado == EstadoTarefa::rodando || t.estado == EstadoTarefa::pausada);
  return mapa({{"chips", chips},
               {"podeOrientar", podeOrientar},
               {"eventos", eventosDe(t, 8, false, false)},
               {"saida", t.saida()}});
}

// Builds one task's row for either list. `agora` is passed in so that the rows of one rebuild
// measure time from the same instant.
QVariantMap PainelDeTarefas::_linhaDaTarefa(const Tarefa &t, bool historica, qint64 agora) const {
  const bool agente = t.tipo == TipoTarefa::agente;
  const bool rodando = t.estado == EstadoTarefa::rodando, pausada = t.estado == EstadoTarefa::pausada;
  const bool expandida = _expandida == t.id;
  const bool orientando = !historica && _orientando == t.id;
  QString meta = metaDaTarefa(t, agora);
  if (historica) meta += QStringLiteral(" · ") + horario(t.inicio);
  // The prefix differs by list, so the keys of a task's current and historical rows never
  // coincide; `id` stays the bare task id that the actions need.
  QVariantMap l = mapa({{"chave", QString((historica ? QStringLiteral("historico-") : QStringLiteral("tarefa-")) + t.id)},
                        {"tipo", QStringLiteral("tarefa")},
                        {"id", t.id},
                        {"titulo", t.titulo},
                        {"meta", meta},
                        {"corDaMeta", tarefaFalhou(t) ? QStringLiteral("erro") : QString()},
                        {"icone", iconeDaTarefa(t)},
                        {"agente", agente},
                        {"podeParar", !historica && (rodando || (agente && pausada))},
                        {"podePausar", !historica && agente && rodando},
                        {"podeRetomar", !historica && agente && pausada},
                        {"expandida", expandida},
                        {"orientando", orientando}});
  // Left out while collapsed, so a collapsed row does not change when only its output or events
  // do.
  if (expandida) l.insert(QStringLiteral("detalhes"), _detalhes(t, !historica));
  return l;
}

// The subtitle joins role, state and elapsed time with " · ", and adds the model only when one is
// recorded.
QVariantMap PainelDeTarefas::_cabecalhoDoAgente(const Tarefa &t, qint64 agora) const {
  const VisualDaTarefa v = visualDe(t);
  QString sub = traduzir("Agente auxiliar") + QStringLiteral(" · ") + traduzir(v.rotulo) + QStringLiteral(" · ") +
                tempo(t.duracao(agora));
  if (!t.modelo.isEmpty()) sub += QStringLiteral(" · ") + t.modelo;
  const bool rodando = t.estado == EstadoTarefa::rodando, pausada = t.estado == EstadoTarefa::pausada;
  return mapa({{"id", t.id},
               {"titulo", t.titulo},
               {"subtitulo", sub},
               {"cor", v.cor},
               {"icone", v.icone},
               {"rodando", rodando},
               {"podePausar", rodando},
               {"podeRetomar", pausada},
               {"podeParar", rodando || pausada}});
}

QVariantMap PainelDeTarefas::_diarioDe(const Tarefa &t) const {
  QVariantList chips = {chip("scope", "Escopo", t.escopo), chip("token", "Tokens usados", tokensDe(t))};
  if (const QString p = perfilDe(t); !p.isEmpty()) chips << chip("person", "Perfil", p);
  // The diary holds the last 30 events, latest first and with their hour, while `total` counts
  // them all: 45 events give 30 entries and a total of 45.
  return mapa({{"chips", chips},
               {"eventos", QString(QString::number(t.eventos.size()) + u' ' + traduzir("eventos"))},
               {"total", int(t.eventos.size())},
               {"diario", eventosDe(t, 30, true, true)}});
}

// Recomputes everything shown from the services: the open agent first, then the current rows, the
// history, the badges and the remaining values. Each part is compared with its previous value, so
// calling this with nothing changed emits nothing.
void PainelDeTarefas::reconstruir() {
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  const QString conversa = _conversaId;
  const std::optional<QString> id = conversa;
  const GanchosDoPainelDeTarefas &g = servicos().ganchos;
  const QList<Message> mensagens = g.estado.mensagens ? g.estado.mensagens() : QList<Message>();
  const QList<Tarefa> tudo = _tarefas().tudo();
  const QList<Tarefa> atuais = tarefasAtuaisParaConversa(tudo, id, _global);
  const QList<Tarefa> historicas = tarefasHistoricasParaConversa(tudo, id, _global);
  const QList<Message> agrupadas = execucoesAgrupadasParaConversa(mensagens, id, _global);
  const QList<Message> turnos = execucoesAtuaisParaConversa(mensagens, id, _global);
  const QList<Message> legadas = execucoesLegadasIndexadasParaConversa(mensagens, id, _global);
  std::optional<PlanoEquipeAgentes> plano;
  if (!_global) plano = CoordenadorEquipes::instance().porConversa(conversa);

  // The open agent, while its task is a worker this panel may show.
  const Tarefa *aberto = _agenteId.isEmpty() ? nullptr : _tarefas().porId(_agenteId);
  // Outside global mode the agent must also belong to this conversation; a task of another type is
  // never kept open.
  if (aberto && (aberto->tipo != TipoTarefa::agente || (!_global && aberto->conversaId != conversa))) aberto = nullptr;
  if (!aberto && !_agenteId.isEmpty()) {
    _agenteId.clear();
    _definirMensagens({});
    // Invalidates a read still in flight, which would otherwise fill in messages for the agent
    // just closed.
    ++_geracaoDoAgente;
  }
  // Both maps are made before either signal is emitted, so `aberto`, a pointer obtained from the
  // task service, is not used after handlers have run.
  const QVariantMap agente = aberto ? _cabecalhoDoAgente(*aberto, agora) : QVariantMap();
  const QVariantMap diario = aberto ? _diarioDe(*aberto) : QVariantMap();
  if (agente != _agente) {
    _agente = agente;
    Q_EMIT agenteMudou();
  }
  if (diario != _diario) {
    _diario = diario;
    Q_EMIT diarioMudou();
  }

  QList<QVariantMap> linhas;
  if (plano) linhas << cartaoDaEquipe(*plano);
  // Remembers the turns already listed as current, so that the grouped executions below do not
  // repeat them in the history.
  QSet<QString> atuaisIds;
  for (const Message &m : turnos) {
    atuaisIds.insert(m.id);
    linhas << linhaDaExecucao(m, _expandida == QStringLiteral("execucao-") + m.id);
  }
  for (const Tarefa &t : atuais) linhas << _linhaDaTarefa(t, false, agora);
  _agora.definir(std::move(linhas));

  // The history: turns and finished tasks by their moment, newest first.
  struct Item {
    qint64 momento;
    QVariantMap linha;
  };
  QList<Item> itens;
  for (const Message &m : agrupadas)
    if (!atuaisIds.contains(m.id))
      itens << Item{momentoDaExecucao(m), linhaDaExecucao(m, _expandida == QStringLiteral("execucao-") + m.id)};
  for (const Message &m : legadas)
    itens << Item{momentoDaExecucao(m), linhaDaExecucao(m, _expandida == QStringLiteral("execucao-") + m.id)};
  // A task without a recorded end is placed by its start.
  for (const Tarefa &t : historicas) itens << Item{t.fim.value_or(t.inicio), _linhaDaTarefa(t, true, agora)};
  // Stable, so entries with the same moment keep the order they were added in: grouped turns, then
  // legacy ones, then tasks.
  std::stable_sort(itens.begin(), itens.end(), [](const Item &a, const Item &b) { return a.momento > b.momento; });
  QList<QVariantMap> historico;
  // Only the row is moved out; `itens` keeps its size, which the history badge uses below.
  for (Item &i : itens) historico << std::move(i.linha);
  _historico.definir(std::move(historico));

  // In global mode the badge counts the visible conversations; in a conversation it is 1 or 0 and
  // the list stays empty. An unset hook counts as 0, here and for the automations.
  int longas = 0;
  QStringList conversasLongas;
  if (_global && g.missoes.conversasVisiveis) {
    conversasLongas = g.missoes.conversasVisiveis();
    longas = int(conversasLongas.size());
  } else if (!_global && g.missoes.visivel) {
    longas = g.missoes.visivel(conversa) ? 1 : 0;
  }
  int automacoes = 0;
  if (_global && g.automacoes.todas) automacoes = g.automacoes.todas();
  else if (!_global && g.automacoes.daConversa) automacoes = g.automacoes.daConversa(conversa);
  // The team card is not counted: two tasks, one turn and a team give 3, although four rows are
  // listed.
  const int nAgora = int(atuais.size() + turnos.size());
  const int nHistorico = int(itens.size());
  auto aba = [](const char *chave, const char *rotulo, int n, bool destaque) {
    return QVariant(mapa({{"chave", QString::fromLatin1(chave)},
                          {"rotulo", traduzir(rotulo)},
                          {"selo", seloDaContagem(n)},
                          {"destaque", destaque && n > 0}}));
  };
  const QVariantList abas = {aba("agora", "Agora", nAgora, true), aba("longa", "Tarefa longa", longas, false),
                             aba("historico", "Histórico", nHistorico, false),
                             aba("automacoes", "Automações", automacoes, false)};
  if (abas != _abas) {
    _abas = abas;
    Q_EMIT abasMudaram();
  }
  const QUrl automacoesUrl = g.automacoes.painel ? g.automacoes.painel() : QUrl();
  const QUrl cartao = g.missoes.cartao ? g.missoes.cartao() : QUrl();
  const bool terminadas = !historicas.isEmpty();
  // These four values share one signal, emitted once however many of them changed.
  if (terminadas != _temTerminadas || conversasLongas != _conversasLongas || automacoesUrl != _automacoes ||
      cartao != _cartao) {
    _temTerminadas = terminadas;
    _conversasLongas = conversasLongas;
    _automacoes = automacoesUrl;
    _cartao = cartao;
    Q_EMIT mudou();
  }
}

void PainelDeTarefas::_definirMensagens(QVariantList l) {
  // The messages are read again on each notice, so an unchanged list must not make the view
  // rebuild.
  if (l == _mensagensDoAgente) return;
  _mensagensDoAgente = std::move(l);
  Q_EMIT mensagensMudaram();
}

// Takes the row's `id`: a bare task id or "execucao-" plus a message id. One row is expanded at a
// time, and naming it again collapses it.
void PainelDeTarefas::alternar(const QString &identidade) {
  _expandida = _expandida == identidade ? QString() : identidade;
  reconstruir();
}

void PainelDeTarefas::abrirAgente(const QString &id) {
  const Tarefa *t = _tarefas().porId(id);
  if (!t || t->tipo != TipoTarefa::agente) return;
  _agenteId = id;
  // Empties the list before reading, so the previous agent's messages are not shown under the new
  // one. `_agenteId` must be set first, because `_carregarAgente` reads it.
  _definirMensagens({});
  _carregarAgente();
  reconstruir();
}

void PainelDeTarefas::fecharAgente() {
  _agenteId.clear();
  _definirMensagens({});
  // A read still waiting holds the older number and will discard its result.
  ++_geracaoDoAgente;
  reconstruir();
}

void PainelDeTarefas::abrirFrente(const QString &tarefaId) {
  if (!tarefaId.trimmed().isEmpty() && _tarefas().porId(tarefaId.trimmed())) abrirAgente(tarefaId.trimmed());
}

void PainelDeTarefas::_carregarAgente() {
  const Tarefa *t = _tarefas().porId(_agenteId);
  if (!t || !servicos().ganchos.estado.mensagensDoTrabalhador) return;
  // Each read takes a new number: if read 5 is pending when 6 starts, the answer to 5 is ignored
  // even if it arrives last. The task is copied into the coroutine, which may outlive the pointer.
  _andando.iniciar(_lerMensagens(++_geracaoDoAgente, *t));
}

QCoro::Task<void> PainelDeTarefas::_lerMensagens(quint64 geracao, Tarefa t) {
  Guarda eu(this);
  QList<Message> lidas;
  try {
    auto leitura = servicos().ganchos.estado.mensagensDoTrabalhador(t);
    GUARDADO(eu, lidas = co_await leitura);
  } catch (...) {
    // After the wait the panel may be gone, so the guard is tested before any member is touched.
    // If the panel remains, a failed read continues with an empty list.
    if (!eu) co_return;
  }
  if (geracao != _geracaoDoAgente) co_return;
  QVariantList l;
  for (const Message &m : lidas) {
    const QString texto = m.text();
    // Messages without text, which would show as blank entries, are skipped.
    if (texto.isEmpty()) continue;
    const bool pessoa = m.role == u"user";
    // The person's messages are labelled as guidance; the others by their model, or "Agente" when
    // none is recorded.
    l << mapa({{"legenda", pessoa ? traduzir("Orientação") : m.model.isEmpty() ? traduzir("Agente") : m.model},
               {"pessoa", pessoa},
               {"texto", texto}});
  }
  _definirMensagens(l);
}

// Waits for an action and drops both its answer and its exceptions. The callers do not rebuild:
// the rows follow the `mudou` signal of the task service.
QCoro::Task<void> PainelDeTarefas::_semResposta(QCoro::Task<bool> t) {
  Guarda eu(this);
  try {
    GUARDADO(eu, (void)co_await t);
  } catch (...) {
  }
}

void PainelDeTarefas::parar(const QString &id) { _andando.iniciar(_semResposta(_tarefas().parar(id))); }
void PainelDeTarefas::pausar(const QString &id) { _andando.iniciar(_semResposta(_tarefas().pausar(id))); }
void PainelDeTarefas::retomar(const QString &id) { _andando.iniciar(_semResposta(_tarefas().retomar(id))); }

void PainelDeTarefas::limparTerminadas() {
  QCoro::Task<void> t = _tarefas().limparTerminadas();
  _andando.iniciar(std::move(t));
}

void PainelDeTarefas::alternarOrientacao(const QString &id) {
  // Only one task has its guidance field open; asking for another moves it there.
  _orientando = _orientando == id ? QString() : id;
  reconstruir();
}

void PainelDeTarefas::enviarOrientacao(const QString &id, const QString &texto) {
  const QString limpo = texto.trimmed();
  // Text made only of spaces sends nothing and leaves the field open.
  if (limpo.isEmpty()) return;
  _andando.iniciar(_orientar(id, limpo));
}

// The parameters are taken by value because the coroutine goes on after the caller's references
// may have ended.
QCoro::Task<void> PainelDeTarefas::_orientar(QString id, QString texto) {
  Guarda eu(this);
  bool ok = false;
  try {
    auto pedido = _tarefas().orientar(id, texto);
    GUARDADO(eu, ok = co_await pedido);
  } catch (...) {
    if (!eu) co_return;
  }
  // A refusal and an exception end here alike. `_orientando` is left alone, so the field stays
  // open for another try.
  if (!ok) {
    Q_EMIT aviso(traduzir("Não foi possível orientar este trabalhador."));
    co_return;
  }
  // The person may have opened another task's field during the wait; that one must stay open.
  if (_orientando == id) _orientando.clear();
  // Expands the guided task, collapsing whichever row was open, so its latest events are in view
  // after the rebuild.
  _expandida = id;
  Q_EMIT orientacaoEnviada();
  reconstruir();
}
