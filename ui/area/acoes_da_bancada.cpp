/*
 * Keeps the list of header buttons for the work area's current conversation, as maps that QML
 * reads through botoes. Signals from the work area lead to _recalcular, which asks the activity
 * hooks what is running, combines that with the layout, and emits mudou only if the list differs.
 * A click goes the other way: tocar changes the work area, whose own signal then brings the new
 * button state back.
 */
#include "ui/area/acoes_da_bancada.h"

#include "core/shell/idioma.h"

#include <QVariantMap>
#include <algorithm>

AcoesDaBancada::AcoesDaBancada(QObject *parent) : QObject(parent) { usar(nullptr); }

// Passing null selects the shared work area through _area(). The old connections are cut first,
// otherwise the previous area would keep triggering recalculations; on the first call they are
// empty and disconnecting does nothing.
void AcoesDaBancada::usar(AreaTrabalho *area) {
  disconnect(_c1);
  disconnect(_c2);
  _a = area;
  _c1 = connect(&_area(), &AreaTrabalho::mudou, this, &AcoesDaBancada::_recalcular);
  _c2 = connect(&_area(), &AreaTrabalho::atividadeMudou, this, &AcoesDaBancada::_recalcular);
  _recalcular();
}

QString AcoesDaBancada::dicaDe(Painel p) {
  const Idioma &i = Idioma::instance();
  const QString sep = QStringLiteral("  ·  ");
  switch (p) {
  case Painel::projeto: return i.texto(QStringLiteral("Projeto")) + sep + QStringLiteral("Ctrl+Alt+P");
  case Painel::arquivo: return i.texto(QStringLiteral("Visualizador")) + sep + QStringLiteral("Ctrl+Alt+V");
  case Painel::biblioteca: return i.texto(QStringLiteral("Biblioteca")) + sep + QStringLiteral("Ctrl+Alt+L");
  case Painel::resumo: return i.texto(QStringLiteral("Resumo")) + sep + QStringLiteral("Ctrl+Alt+S");
  case Painel::terminal:
    return i.texto(QStringLiteral("Terminal embaixo")) + QStringLiteral("  ·  Ctrl+J  /  Ctrl+`");
  case Painel::navegador: return i.texto(QStringLiteral("Navegador")) + sep + QStringLiteral("Ctrl+Alt+N");
  case Painel::tarefas: return i.texto(QStringLiteral("Tarefas")) + sep + QStringLiteral("Ctrl+Alt+B");
  }
  return {};
}

// The count is held to 0..99 and left out below 1. With 3 the hint gains " · 3 em andamento"; with
// 150 it says 99, while the badge built in _recalcular shows "99+".
QString AcoesDaBancada::dicaCom(const QString &dica, int emAndamento) {
  const int c = std::clamp(emAndamento, 0, 99);
  if (c < 1) return dica;
  return dica + QStringLiteral(" · ") + QString::number(c) + QLatin1Char(' ') +
         Idioma::instance().texto(QStringLiteral("em andamento"));
}

void AcoesDaBancada::tocar(const QString &nome) {
  const auto p = painelDeNome(nome);
  if (!p) return;
  // The terminal lives in the dock, not in the side panel, so its button toggles a separate flag.
  // The other buttons toggle too, since abrirPainelEm closes a panel that is already showing.
  if (*p == Painel::terminal) _area().alternarDoca();
  else _area().abrirPainelEm(*p);
}

void AcoesDaBancada::_recalcular() {
  AreaTrabalho &a = _area();
  const GanchosDaAreaTrabalho::Atividade &g = a.ganchos.atividade;
  const QString id = a.conversaId();
  EntradasDaAtividade e;
  QStringList ferramentas;
  // Each hook may be unassigned, and calling an empty std::function throws, hence the test before
  // every call. With no conversation the inputs stay at zero and the buttons show as idle.
  if (!id.isEmpty()) {
    if (g.ferramentasEmCurso) ferramentas = g.ferramentasEmCurso(id);
    if (g.tarefas) {
      const TarefasNaBancada t = g.tarefas(id);
      e.tarefasRodando = t.rodando;
      e.processosRodando = t.processos;
    }
    if (g.falhasNaoVistas) e.falhasNaoVistas = g.falhasNaoVistas(id);
    if (g.terminal)
      if (const auto t = g.terminal(id)) {
        e.terminalLigado = t->ligado;
        e.terminalConectando = t->conectando;
        e.terminalFalhou = t->falhou;
      }
    if (g.navegadorCarregando) e.navegadorCarregando = g.navegadorCarregando(id);
  }
  const bool aberto = a.painelAberto();
  const Painel atual = a.painelAtual();
  const bool doca = a.docaAberta();
  QVariantList r;
  for (Painel p : todosOsPaineis()) {
    if (!a.painelPermitido(p)) continue;
    const AtividadeDoPainel at = calcularAtividadeDoPainel(ferramentas, p, e);
    QVariantMap b;
    b[QStringLiteral("nome")] = nomeDe(p);
    b[QStringLiteral("dica")] = dicaCom(dicaDe(p), at.emAndamento);
    // The terminal follows the dock; the others need the side panel open and showing them, because
    // painelAtual keeps its value while the panel is closed.
    b[QStringLiteral("ativo")] = p == Painel::terminal ? doca : aberto && atual == p;
    b[QStringLiteral("ocupado")] = at.ocupado;
    b[QStringLiteral("emAndamento")] = at.emAndamento;
    b[QStringLiteral("selo")] = at.emAndamento >= 100 ? QStringLiteral("99+")
                                : at.emAndamento >= 1 ? QString::number(at.emAndamento)
                                                      : QString();
    b[QStringLiteral("terminalLigado")] = at.terminalLigado;
    b[QStringLiteral("terminalConectando")] = at.terminalConectando;
    b[QStringLiteral("terminalFalhou")] = at.terminalFalhou;
    b[QStringLiteral("falhaNaoVista")] = at.falhaNaoVista;
    r << b;
  }
  // The work area signals on every drag step, so an unchanged list stops here and QML does not
  // rebuild its buttons.
  if (r == _botoes) return;
  _botoes = r;
  Q_EMIT mudou();
}
