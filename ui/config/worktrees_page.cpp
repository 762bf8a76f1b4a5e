/*
 * Holds the state of the page for isolated work areas. Preference getters read the Store at each
 * call, while the list of areas is a snapshot that a load replaces. The public methods that save,
 * load, pick or remove start a coroutine, and results reach QML through signals. A completed save
 * and an attempted removal both end in a new load, so the rows catch up with the disk.
 */
#include "ui/config/worktrees_page.h"

#include "core/conversa/app_state.h"
#include "core/git/areas_isoladas.h"
#include "core/git/isolamento_git.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "data/preferencias/store.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QFileInfo>

namespace {

GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }

QVariantMap linhaDe(const WorktreeGerenciada &w, bool emUso) {
  // A live turn's area counts as kept: removing it would pull the folder
  // from under the turn.
  const bool preservada = w.preservada || emUso;
  return QVariantMap{{QStringLiteral("caminho"), w.caminho},
                     {QStringLiteral("nome"), QFileInfo(w.caminho).fileName()},
                     {QStringLiteral("tipo"), w.ehWorktree ? QStringLiteral("Git worktree") : t(QStringLiteral("Cofre local"))},
                     {QStringLiteral("data"), WorktreesState::dataCurta(w.modificadaEm)},
                     {QStringLiteral("preservada"), preservada},
                     {QStringLiteral("ehWorktree"), w.ehWorktree}};
}

} // namespace

WorktreesState::WorktreesState(QObject *parent) : QObject(parent) { carregar(); }

Store &WorktreesState::_store() const { return g().estado ? g().estado().store : Store::instance(); }

QString WorktreesState::raizGuardada() const { return _store().raizWorktrees(); }
int WorktreesState::limite() const { return int(_store().worktreesLimite()); }
bool WorktreesState::buscarUpstream() const { return _store().worktreesBuscarUpstream(); }
bool WorktreesState::limpezaAutomatica() const { return _store().worktreesLimpezaAutomatica(); }
// The property is declared CONSTANT, so the hook has to be set before QML first reads it.
bool WorktreesState::temEscolhaDePasta() const { return static_cast<bool>(g().worktrees.escolherPasta); }

QString WorktreesState::dataCurta(const QDateTime &quando) {
  return quando.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

qint64 WorktreesState::limiteDoCampo(const QString &texto) {
  bool ok = false;
  // " 20 " gives 20; an empty text or "abc" fails to parse and gives 15.
  const qint64 v = texto.trimmed().toLongLong(&ok, 10);
  return ok ? v : 15;
}

void WorktreesState::carregar() { _carregar(); }

QCoro::Task<void> WorktreesState::_carregar() {
  Guarda eu(this);
  // If load 1 is still waiting when load 2 starts, _vez is 2, so load 1 leaves at the comparison
  // below without touching the rows or _carregando; load 2 clears the flag.
  const int vez = ++_vez;
  _carregando = true;
  Q_EMIT mudou();
  const QString raiz = IsolamentoGit::resolverRaiz(_store().raizWorktrees());
  GUARDADO(eu, const QList<WorktreeGerenciada> lista = co_await IsolamentoGit::listar(raiz));
  if (vez != _vez) co_return;
  // Read after the wait, so the rows reflect the turns that are live when the list arrives.
  const QSet<QString> emUso = AreasIsoladas::instance().emUso();
  _areas.clear();
  for (const WorktreeGerenciada &w : lista) _areas << linhaDe(w, emUso.contains(IsolamentoGit::canonica(w.caminho)));
  _raizResolvida = raiz;
  _carregando = false;
  Q_EMIT mudou();
}

void WorktreesState::salvar(const QString &raiz, const QString &limite) { _salvar(raiz, limite); }

// The texts are taken by value because the coroutine can go on after salvar has returned and its
// references have ended.
QCoro::Task<void> WorktreesState::_salvar(QString raiz, QString limite) {
  Guarda eu(this);
  _salvando = true;
  Q_EMIT mudou();
  Store &st = _store();
  GUARDADO(eu, co_await st.setRaizWorktrees(raiz));
  GUARDADO(eu, co_await st.setWorktreesLimite(limiteDoCampo(limite)));
  _salvando = false;
  Q_EMIT mudou();
  Q_EMIT salvo();
  carregar();
}

void WorktreesState::escolherRaiz() { _escolherRaiz(); }

QCoro::Task<void> WorktreesState::_escolherRaiz() {
  Guarda eu(this);
  // Copied into the frame so that the callable lasts through the wait. A picked folder is only
  // announced here; storing it takes a call to salvar.
  const auto escolher = g().worktrees.escolherPasta;
  if (!escolher) co_return;
  GUARDADO(eu, const std::optional<QString> pasta = co_await escolher(_raizResolvida, QStringLiteral("Escolher")));
  if (pasta && !pasta->isEmpty()) Q_EMIT raizEscolhida(*pasta);
}

void WorktreesState::definirBuscarUpstream(bool v) {
  _gravarBool(QStringLiteral("worktrees_buscar_upstream"), v);
}
void WorktreesState::definirLimpezaAutomatica(bool v) {
  _gravarBool(QStringLiteral("worktrees_limpeza_automatica"), v);
}

QCoro::Task<void> WorktreesState::_gravarBool(QString chave, bool v) {
  Guarda eu(this);
  Store &st = _store();
  // Any other key writes the cleanup preference, so a third preference needs its own branch.
  if (chave == u"worktrees_buscar_upstream") {
    GUARDADO(eu, co_await st.setWorktreesBuscarUpstream(v));
  } else {
    GUARDADO(eu, co_await st.setWorktreesLimpezaAutomatica(v));
  }
  Q_EMIT mudou();
}

void WorktreesState::remover(const QString &caminho) { _remover(caminho); }

QCoro::Task<void> WorktreesState::_remover(QString caminho) {
  Guarda eu(this);
  std::optional<WorktreeGerenciada> area;
  // Only a path in the current rows that is not marked preservada can go on; otherwise the call
  // ends with no warning and no reload.
  for (const QVariant &v : std::as_const(_areas)) {
    const QVariantMap m = v.toMap();
    if (m.value(QStringLiteral("caminho")).toString() != caminho || m.value(QStringLiteral("preservada")).toBool())
      continue;
    WorktreeGerenciada w;
    w.caminho = caminho;
    w.ehWorktree = m.value(QStringLiteral("ehWorktree")).toBool();
    area = w;
  }
  if (!area) co_return;
  bool removida = false;
  // Asked again because a turn may have taken the area since the rows were loaded. removida then
  // stays false, the person is warned, and the reload brings the row up to date.
  if (!AreasIsoladas::instance().emUso().contains(IsolamentoGit::canonica(caminho))) {
    GUARDADO(eu, removida = co_await IsolamentoGit::remover(*area));
  }
  if (!removida) Q_EMIT avisar(t(QStringLiteral("A área mudou e foi preservada.")));
  carregar();
}

void WorktreesState::abrir(const QString &caminho) {
  if (g().worktrees.abrirPasta(caminho)) return;
  Q_EMIT avisar(t(QStringLiteral("Não foi possível abrir")) + QStringLiteral(": ") +
                t(QStringLiteral("o gerenciador de arquivos não abriu a pasta.")));
}
