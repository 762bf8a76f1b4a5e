/*
 * Holds the layout around each conversation, the shared panel sizes and the mosaic, and works out
 * the activity shown on each panel's button. Operations find the current conversation through the
 * hooks, change its entry, and call _salvar, which queues the whole state for writing and emits
 * mudou at once. The mosaic has its own paths, which emit without saving. carregar restores the
 * stored state, and conversaPodeTerMudado tells the views when another layout has become current.
 */
#include "ui/area/area_trabalho.h"

#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "data/preferencias/store.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

namespace {

// The layout key used while there is no current conversation id; it is saved beside the real ids.
const QString kAvulsa = QStringLiteral("_avulsa");

// A size read back from the preference: anything but a plain number of a
// sensible size keeps the default, so that a damaged value cannot stop
// start-up or lay the screen out absurdly.
double tamanhoLido(const Json &o, const char *chave, double padrao, double min, double max) {
  const auto it = o.find(chave);
  if (it == o.end() || !it->is_number()) return padrao;
  const double v = it->get<double>();
  // Two different outcomes: a wild value gives the default, a merely out-of-range one is clamped.
  // For the dock height, 200000 becomes 260 but 900 becomes 700.
  if (!std::isfinite(v) || std::abs(v) > 100000) return padrao;
  return std::clamp(v, min, max);
}

bool ehVerdade(const Json &o, const char *chave) {
  const auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

// These names are stored in the preference and exchanged with QML. Renaming one makes saved
// layouts that use it fall back to "resumo" in carregar.
QString nomeDe(Painel p) {
  switch (p) {
  case Painel::projeto: return QStringLiteral("projeto");
  case Painel::arquivo: return QStringLiteral("arquivo");
  case Painel::biblioteca: return QStringLiteral("biblioteca");
  case Painel::resumo: return QStringLiteral("resumo");
  case Painel::terminal: return QStringLiteral("terminal");
  case Painel::navegador: return QStringLiteral("navegador");
  case Painel::tarefas: return QStringLiteral("tarefas");
  }
  return QStringLiteral("resumo");
}

// painelDeNome searches this list, so a kind left out of it could not be found by name and would
// get no button.
const QList<Painel> &todosOsPaineis() {
  static const QList<Painel> t{Painel::projeto,  Painel::arquivo,   Painel::biblioteca, Painel::resumo,
                               Painel::terminal, Painel::navegador, Painel::tarefas};
  return t;
}

std::optional<Painel> painelDeNome(const QString &nome) {
  for (Painel p : todosOsPaineis())
    if (nomeDe(p) == nome) return p;
  return std::nullopt;
}

// The order of the tests matters: width is a precondition, then height decides. 700 by 500 gives
// 1, 700 by 600 gives 3, and 679 by 900 gives 0.
int tetoDoMosaicoParaEspaco(QSizeF espaco) {
  if (espaco.width() < 680) return 0;
  if (espaco.height() < 300) return 0;
  if (espaco.height() < 600) return 1;
  return 3;
}

AtividadeDoPainel calcularAtividadeDoPainel(const QStringList &ferramentas, Painel p, const EntradasDaAtividade &e) {
  static const QStringList projeto{
      "ler_arquivo",     "escrever_arquivo", "editar_arquivo",     "aplicar_patch",       "remover_arquivo",
      "listar_pasta",    "encontrar_arquivos", "buscar_arquivos",  "criar_planilha",      "editar_planilha",
      "criar_documento", "editar_documento", "criar_apresentacao", "editar_apresentacao"};
  static const QStringList terminal{"rodar_comando", "rodar_em_segundo_plano", "validar_projeto"};
  static const QStringList navegador{"pesquisar_internet", "ler_pagina", "ver_navegador_aberto"};
  auto contar = [&](const QStringList &conjunto) {
    // Counts running calls, not distinct tools, so the same tool running twice adds 2.
    return int(std::count_if(ferramentas.begin(), ferramentas.end(),
                             [&](const QString &f) { return conjunto.contains(f); }));
  };
  AtividadeDoPainel a;
  switch (p) {
  case Painel::projeto: {
    const int n = contar(projeto);
    a.ocupado = n > 0;
    a.emAndamento = n;
    break;
  }
  case Painel::terminal: {
    const int n = contar(terminal);
    a.ocupado = n >= 1 || e.processosRodando > 0;
    // Background processes and running tool calls add up: 2 processes and one "rodar_comando" show
    // 3.
    a.emAndamento = e.processosRodando + n;
    a.terminalLigado = e.terminalLigado;
    a.terminalConectando = e.terminalConectando;
    a.terminalFalhou = e.terminalFalhou;
    break;
  }
  case Painel::navegador: {
    const int n = contar(navegador);
    // A loading page marks the button busy without raising the count, so it can be busy with no
    // badge.
    a.ocupado = e.navegadorCarregando || n > 0;
    a.emAndamento = n;
    break;
  }
  case Painel::tarefas:
    a.ocupado = e.tarefasRodando > 0;
    a.emAndamento = e.tarefasRodando;
    // Running tasks hide the failure mark. With 2 unseen failures and 1 task running it is false;
    // once the task ends it becomes true, if the failures are still unseen.
    a.falhaNaoVista = e.tarefasRodando == 0 && e.falhasNaoVistas > 0;
    break;
  default: break;
  }
  return a;
}

AreaTrabalho::AreaTrabalho(Store &store, QObject *parent) : QObject(parent), _store(store) {}

AreaTrabalho &AreaTrabalho::instance() {
  static auto *a = new AreaTrabalho(Store::instance());
  return *a;
}

AreaTrabalho *AreaTrabalho::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

bool AreaTrabalho::_codigo() const { return ganchos.estado.codigoAtual && ganchos.estado.codigoAtual(); }
bool AreaTrabalho::_qb() const { return ganchos.estado.modoQbAtual && ganchos.estado.modoQbAtual(); }

QString AreaTrabalho::_chaveAtual() const {
  const std::optional<QString> id =
      ganchos.estado.idDaConversaAtual ? ganchos.estado.idDaConversaAtual() : std::nullopt;
  return id && !id->isEmpty() ? *id : kAvulsa;
}

QString AreaTrabalho::conversaId() const {
  const std::optional<QString> id =
      ganchos.estado.idDaConversaAtual ? ganchos.estado.idDaConversaAtual() : std::nullopt;
  return id ? id->trimmed() : QString();
}

// Creates a default entry on first use, so even the getters that call this may insert, which is
// why they are not const. The returned reference must not be kept across another call, since an
// insertion into a QHash can invalidate it. _ordem gains the key in the same step, keeping it in
// line with _porConversa.
LayoutConversa &AreaTrabalho::_atual() {
  const QString chave = _chaveAtual();
  auto it = _porConversa.find(chave);
  if (it == _porConversa.end()) {
    it = _porConversa.insert(chave, LayoutConversa{});
    _ordem << chave;
  }
  return *it;
}

bool AreaTrabalho::painelPermitido(Painel p) const {
  if (p == Painel::projeto || p == Painel::terminal) return _codigo() && !_qb();
  return true;
}

bool AreaTrabalho::painelPermitido(const QString &nome) const {
  const auto p = painelDeNome(nome);
  return p && painelPermitido(*p);
}

QStringList AreaTrabalho::paineisPermitidos() const {
  QStringList r;
  for (Painel p : todosOsPaineis())
    if (painelPermitido(p)) r << nomeDe(p);
  return r;
}

// A forbidden panel is only hidden, its stored flag stays. If the conversation's flags later allow
// it again, the panel comes back as it was.
bool AreaTrabalho::painelAberto() {
  const LayoutConversa &l = _atual();
  return l.painel && painelPermitido(l.qual);
}

bool AreaTrabalho::docaAberta() { return _atual().doca && painelPermitido(Painel::terminal); }

Painel AreaTrabalho::painelAtual() { return _atual().qual; }

void AreaTrabalho::mostrarPainelEm(Painel p) {
  if (!painelPermitido(p)) return;
  LayoutConversa &l = _atual();
  if (l.painel && l.qual == p) return;
  l.qual = p;
  l.painel = true;
  _salvar();
}

// A toggle, unlike mostrarPainelEm: asking for the panel already showing closes it, asking for
// another switches to it. qual survives the closing.
void AreaTrabalho::abrirPainelEm(Painel p) {
  if (!painelPermitido(p)) return;
  LayoutConversa &l = _atual();
  if (l.painel && l.qual == p) {
    l.painel = false;
  } else {
    l.qual = p;
    l.painel = true;
  }
  _salvar();
}

void AreaTrabalho::mostrarPainelEm(const QString &nome) {
  if (const auto p = painelDeNome(nome)) mostrarPainelEm(*p);
}

void AreaTrabalho::abrirPainelEm(const QString &nome) {
  if (const auto p = painelDeNome(nome)) abrirPainelEm(*p);
}

void AreaTrabalho::alternarDoca() {
  if (!painelPermitido(Painel::terminal)) return;
  LayoutConversa &l = _atual();
  l.doca = !l.doca;
  _salvar();
}

void AreaTrabalho::redimensionarPainel(double dx) {
  if (!std::isfinite(dx)) return;
  // The size shrinks as the delta grows: from 380, a dx of 30 gives 350 and a dx of -30 gives 410.
  // The explorer adds its delta instead. A NaN must be refused beforehand, as clamp would let it
  // through.
  _largura = std::clamp(_largura - dx, 280.0, 720.0);
  _salvar();
}

void AreaTrabalho::redimensionarDoca(double dy) {
  if (!std::isfinite(dy)) return;
  _altura = std::clamp(_altura - dy, 140.0, 700.0);
  _salvar();
}

void AreaTrabalho::redimensionarExplorador(double dx) {
  if (!std::isfinite(dx)) return;
  _larguraExplorador = std::clamp(_larguraExplorador + dx, 200.0, 560.0);
  _salvar();
}

void AreaTrabalho::descartar(const QString &id) {
  // Done before the early return, so that a conversation without a stored layout still leaves the
  // mosaic.
  fecharDoMosaico(id);
  if (_porConversa.remove(id) == 0) return;
  _ordem.removeAll(id);
  _salvar();
}

void AreaTrabalho::abrirNoMosaico(const QString &id) {
  if (_mosaico.contains(id) || _mosaico.size() >= _teto) return;
  _mosaico << id;
  Q_EMIT mudou();
}

void AreaTrabalho::fecharDoMosaico(const QString &id) {
  if (_mosaico.removeAll(id) == 0) return;
  Q_EMIT mudou();
}

void AreaTrabalho::ajustarTetoDoMosaico(int n) {
  n = std::max(0, n);
  if (n == _teto) return;
  _teto = n;
  // Keeps the conversations opened first. Those cut off are forgotten, and raising the limit later
  // does not bring them back.
  if (_mosaico.size() > n) _mosaico = _mosaico.mid(0, n);
  Q_EMIT mudou();
}

QString AreaTrabalho::tituloDe(const QString &nome) const {
  static const QHash<QString, QString> titulos{
      {"projeto", "Projeto"},   {"arquivo", "Visualizador"}, {"biblioteca", "Biblioteca"}, {"resumo", "Resumo"},
      {"terminal", "Terminal"}, {"navegador", "Navegador"},  {"tarefas", "Tarefas"}};
  return Idioma::instance().texto(titulos.value(nome, nome));
}

QString AreaTrabalho::conteudoDe(const QString &nome) const {
  const auto p = painelDeNome(nome);
  if (!p) return {};
  const GanchosDaAreaTrabalho::Paineis &g = ganchos.paineis;
  const std::function<QUrl()> *f = nullptr;
  switch (*p) {
  case Painel::projeto: f = &g.projeto; break;
  case Painel::arquivo: f = &g.arquivo; break;
  case Painel::biblioteca: f = &g.biblioteca; break;
  case Painel::resumo: f = &g.resumo; break;
  case Painel::terminal: f = &g.terminal; break;
  case Painel::navegador: f = &g.navegador; break;
  case Painel::tarefas: f = &g.tarefas; break;
  }
  // Empty both for an unknown name and for a kind whose hook is unassigned.
  return f && *f ? (*f)().toString() : QString();
}

void AreaTrabalho::carregar() {
  // A preference this large is not a layout this program wrote.
  const std::optional<QString> bruto = _store.lerTexto(QStringLiteral("area_trabalho"));
  if (bruto && bruto->size() > kMaiorPreferencia) return;
  const std::optional<Json> salvo = _store.areaTrabalho();
  if (!salvo || !salvo->is_object()) return;
  const Json &o = *salvo;
  _altura = tamanhoLido(o, "altura", kAlturaPadrao, 140, 700);
  _largura = tamanhoLido(o, "largura", kLarguraPadrao, 280, 720);
  _larguraExplorador = tamanhoLido(o, "larguraExplorador", kExploradorPadrao, 200, 560);
  const auto pc = o.find("porConversa");
  if (pc == o.end() || !pc->is_object()) return;
  for (auto it = pc->begin(); it != pc->end(); ++it) {
    if (!it->is_object()) continue;
    LayoutConversa l;
    l.doca = ehVerdade(*it, "doca");
    l.painel = ehVerdade(*it, "painel");
    const auto q = it->find("qual");
    if (q != it->end() && q->is_string())
      l.qual = painelDeNome(QString::fromStdString(q->get<std::string>())).value_or(Painel::resumo);
    const QString chave = QString::fromStdString(it.key());
    // Calls to _atual before loading may already have created this key; the test keeps it from
    // appearing twice in _ordem, while the loaded layout replaces the earlier one.
    if (!_porConversa.contains(chave)) _ordem << chave;
    _porConversa.insert(chave, l);
  }
  // Loading emits nothing itself. Forgetting the seen id makes the next conversaPodeTerMudado
  // differ as soon as there is a current conversation, and so announce the loaded layout.
  _vistoId = std::nullopt;
  _vistoQb = _qb();
  _vistoCodigo = _codigo();
}

void AreaTrabalho::conversaPodeTerMudado() {
  const std::optional<QString> id =
      ganchos.estado.idDaConversaAtual ? ganchos.estado.idDaConversaAtual() : std::nullopt;
  const bool qb = _qb(), codigo = _codigo();
  if (id == _vistoId && qb == _vistoQb && codigo == _vistoCodigo) return;
  // Recorded before the signals, so a handler that calls back in here finds nothing changed and
  // does not recurse.
  _vistoId = id;
  _vistoQb = qb;
  _vistoCodigo = codigo;
  Q_EMIT mudou();
  Q_EMIT atividadeMudou();
}

Json AreaTrabalho::_objeto() const {
  Json o = Json::object();
  o["altura"] = double(_altura);
  o["largura"] = double(_largura);
  o["larguraExplorador"] = double(_larguraExplorador);
  Json pc = Json::object();
  for (const QString &chave : _ordem) {
    const LayoutConversa &l = _porConversa[chave];
    pc[chave.toStdString()] = Json{{"doca", l.doca}, {"painel", l.painel}, {"qual", nomeDe(l.qual).toStdString()}};
  }
  o["porConversa"] = std::move(pc);
  return o;
}

// Every change carries the whole state. Writes go one after another, and
// a change made while one is on its way replaces any still waiting: the
// last state is the one stored, however fast a drag updates.
void AreaTrabalho::_salvar() {
  _pendente = _objeto();
  // A running writer picks up _pendente by itself; starting a second one would let two writes
  // overlap.
  if (!_gravando) _gravarEmOrdem();
  Q_EMIT mudou();
}

QCoro::Task<void> AreaTrabalho::_gravarEmOrdem() {
  Guarda eu(this);
  _gravando = true;
  while (_pendente) {
    Json j = std::move(*_pendente);
    // Emptied before the wait, so whatever is found here afterwards is a newer change and earns
    // another round. If B and C arrive while A is being written, the store receives A and then C.
    _pendente.reset();
    try {
      GUARDADO(eu, co_await _store.setAreaTrabalho(std::move(j)));
    } catch (const std::exception &) {
      // The store reports its own failures; the layout in memory stands.
      if (!eu) co_return;
    }
  }
  // Cleared before the signal, because gravacoesTerminadas tests the flag again when it wakes.
  _gravando = false;
  Q_EMIT _gravou();
}

QCoro::Task<void> AreaTrabalho::gravacoesTerminadas() {
  Guarda eu(this);
  // A loop and not a single wait, since a new write may have begun by the time this resumes. With
  // nothing being written it ends at once.
  while (_gravando) {
    GUARDADO(eu, co_await ProximoSinal(this, &AreaTrabalho::_gravou));
  }
}
