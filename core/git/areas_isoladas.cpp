/*
 * Tracks which answer works in which isolated area through two maps keyed by answer id. One keeps
 * the folder path after the turn ends; the other holds weak pointers, so an area counts as live
 * only while something else owns it. `registrar` fills both and the answer's record, and the
 * queries lock the weak pointers when asked. The rebasing functions later rewrite the paths stored
 * in an answer so that they point into the real project.
 */
#include "core/git/areas_isoladas.h"

#include <QFileInfo>

namespace {

void reescreverPartesEAcoes(Message &m, const std::function<QString(const QString &)> &r) {
  QList<ContentPart> partes;
  for (const ContentPart &p : m.parts) {
    if (p.type == u"text") {
      // A text part is rebuilt from its rewritten text alone, with a missing text treated as
      // empty; other parts are copied whole and just their path changes.
      partes << ContentPart::text(r(p.texto.value_or(QString())));
    } else if (p.path && !p.path->isEmpty()) {
      ContentPart q = p;
      q.path = r(*p.path);
      partes << q;
    } else {
      partes << p;
    }
  }
  m.parts = partes;
  for (AcaoDaIa &a : m.acoes) {
    a.rotulo = r(a.rotulo);
    a.detalhe = r(a.detalhe);
    a.diff = r(a.diff);
    a.saida = r(a.saida);
  }
}

void reescreverDiario(Message &m, const std::function<QString(const QString &)> &r) {
  if (!m.execucao) return;
  for (RegistroDoDiario &d : m.execucao->diario) {
    d.rotulo = r(d.rotulo);
    d.saida = r(d.saida);
    d.detalhe = r(d.detalhe);
    d.diff = r(d.diff);
  }
}

} // namespace

AreasIsoladas &AreasIsoladas::instance() {
  static AreasIsoladas *a = new AreasIsoladas;
  return *a;
}

void AreasIsoladas::registrar(Message &resposta, std::shared_ptr<AreaIsoladaDeTarefa> area, qint64 agora) {
  if (!area) return;
  _areasIsoladas.insert(resposta.id, area->caminho);
  // Dropping expired entries at each registration keeps the map from growing with finished turns.
  // `erase` returns the next iterator, so the loop stays valid.
  for (auto it = _ativas.begin(); it != _ativas.end();) it = it->second.expired() ? _ativas.erase(it) : std::next(it);
  _ativas[resposta.id] = area;
  // Without an execution record the area is still tracked in both maps.
  if (!resposta.execucao) return;
  ExecucaoDaTarefa &e = *resposta.execucao;
  e.tipoAreaIsolada = area->tipo();
  e.rotuloAreaIsolada = area->rotulo();
  e.destinoDaTarefa = area->destino();
  e.estadoDaPromocao = QStringLiteral("trabalhando");
  e.edicaoDireta = false;
  e.atualizadaEm = agora;
}

std::shared_ptr<AreaIsoladaDeTarefa> AreasIsoladas::ativa(const QString &mensagemId) const {
  const auto it = _ativas.find(mensagemId);
  if (it == _ativas.end()) return nullptr;
  std::shared_ptr<AreaIsoladaDeTarefa> a = it->second.lock();
  // An applied area is reported as inactive even while the turn still holds it.
  return a && !a->aplicada ? a : nullptr;
}

// Applied areas still count here, unlike in `ativa` and `pastasVivas`, as long as a turn holds
// them.
QSet<QString> AreasIsoladas::emUso() const {
  QSet<QString> r;
  for (const auto &[id, fraca] : _ativas)
    if (const auto a = fraca.lock()) r << IsolamentoGit::canonica(a->caminho);
  return r;
}

QList<QPair<QString, QString>> AreasIsoladas::pastasVivas() const {
  QList<QPair<QString, QString>> r;
  for (const auto &[id, fraca] : _ativas)
    if (const auto a = fraca.lock(); a && !a->aplicada) r.append({a->caminho, a->raizReal});
  return r;
}

bool AreasIsoladas::temAreaIsoladaLocal(const QString &mensagemId) const {
  const auto it = _areasIsoladas.constFind(mensagemId);
  // The remembered path can outlive its folder, so the disk is asked each time.
  return it != _areasIsoladas.constEnd() && QFileInfo(*it).isDir();
}

bool AreasIsoladas::abrirAreaIsoladaLocal(const QString &mensagemId) const {
  if (!temAreaIsoladaLocal(mensagemId) || !abrirPasta) return false;
  return abrirPasta(_areasIsoladas.value(mensagemId));
}

bool AreasIsoladas::registrarMudancas(Message &resposta, const InspecaoDaAreaIsolada &inspecao, qint64 agora) {
  if (!resposta.execucao) return false;
  QStringList l;
  for (const MudancaNaAreaIsolada &m : inspecao.mudancas) l << m.serializada();
  resposta.execucao->mudancasNaArea = l;
  resposta.execucao->atualizadaEm = agora;
  return true;
}

void AreasIsoladas::rebasearArtefatosDaTarefa(Message &resposta, const AreaIsolada &area) {
  const std::function<QString(const QString &)> r = [&area](const QString &t) { return area.noProjetoReal(t); };
  reescreverPartesEAcoes(resposta, r);
  if (!resposta.execucao) return;
  if (resposta.execucao->checkpoint)
    for (ArquivoDoCheckpoint &a : resposta.execucao->checkpoint->arquivos) {
      a.caminho = r(a.caminho);
      // The entry's own path now lies in the real project, so a separate destination no longer
      // applies.
      a.caminhoDestino.clear();
    }
  reescreverDiario(resposta, r);
}

// Replaces each occurrence of the old path inside longer texts as well: `Li /a/x.txt` becomes `Li
// /p/x.txt`. The checkpoint's entries are not touched here.
void AreasIsoladas::rebasearArquivoAceito(Message &resposta, const QString &antigo, const QString &novo) {
  if (antigo.isEmpty() || novo.isEmpty() || antigo == novo) return;
  const std::function<QString(const QString &)> r = [&](const QString &t) {
    QString x = t;
    return x.replace(antigo, novo);
  };
  reescreverPartesEAcoes(resposta, r);
  reescreverDiario(resposta, r);
}
