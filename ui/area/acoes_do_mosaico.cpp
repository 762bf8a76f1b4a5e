/*
 * Keeps the header buttons of one conversation in the mosaic, whose id, open panel and available
 * buttons are set from outside through properties. Each changed input, and each signal of the work
 * area, runs _recalcular, which rebuilds the list and emits mudou if it differs. The work area
 * supplies only the activity hooks here; its current conversation and saved layouts are not
 * consulted.
 */
#include "ui/area/acoes_do_mosaico.h"

#include "core/shell/idioma.h"
#include "ui/area/acoes_da_bancada.h"

#include <QVariantMap>

ModeloDasAcoesDoMosaico::ModeloDasAcoesDoMosaico(QObject *parent) : QObject(parent) { usar(nullptr); }

void ModeloDasAcoesDoMosaico::usar(AreaTrabalho *area) {
  disconnect(_c1);
  disconnect(_c2);
  _a = area;
  _c1 = connect(&_area(), &AreaTrabalho::mudou, this, &ModeloDasAcoesDoMosaico::_recalcular);
  _c2 = connect(&_area(), &AreaTrabalho::atividadeMudou, this, &ModeloDasAcoesDoMosaico::_recalcular);
  _recalcular();
}

// The setters share one pattern: an equal value is ignored, which also stops binding loops, and
// entradasMudaram goes out before the recalculation. A handler of that signal therefore still
// reads the old botoes; the new list is announced by mudou.
void ModeloDasAcoesDoMosaico::definirConversaId(const QString &id) {
  if (id == _id) return;
  _id = id;
  Q_EMIT entradasMudaram();
  _recalcular();
}

void ModeloDasAcoesDoMosaico::definirAberto(const QString &a) {
  if (a == _aberto) return;
  _aberto = a;
  Q_EMIT entradasMudaram();
  _recalcular();
}

void ModeloDasAcoesDoMosaico::definirComProjeto(bool c) {
  if (c == _comProjeto) return;
  _comProjeto = c;
  Q_EMIT entradasMudaram();
  _recalcular();
}

void ModeloDasAcoesDoMosaico::definirComTerminal(bool c) {
  if (c == _comTerminal) return;
  _comTerminal = c;
  Q_EMIT entradasMudaram();
  _recalcular();
}

// The keys are the mosaic's own and differ from nomeDe for some panels: "term" is "terminal" there
// and "web" is "navegador". "projeto" yields nothing, although it has a button, because it is not
// one of the side panels; unknown and empty keys yield nothing as well.
std::optional<Painel> ModeloDasAcoesDoMosaico::painelDaChave(const QString &chave) {
  if (chave == u"biblioteca") return Painel::biblioteca;
  if (chave == u"resumo") return Painel::resumo;
  if (chave == u"web") return Painel::navegador;
  if (chave == u"term") return Painel::terminal;
  if (chave == u"tasks") return Painel::tarefas;
  return std::nullopt;
}

void ModeloDasAcoesDoMosaico::_recalcular() {
  const GanchosDaAreaTrabalho::Atividade &g = _area().ganchos.atividade;
  EntradasDaAtividade e;
  QStringList ferramentas;
  // The hooks are asked about this conversation's id, so two mosaic columns can show different
  // activity at the same moment. An empty id leaves everything at zero.
  if (!_id.isEmpty()) {
    if (g.ferramentasEmCurso) ferramentas = g.ferramentasEmCurso(_id);
    if (g.tarefas) {
      const TarefasNaBancada t = g.tarefas(_id);
      e.tarefasRodando = t.rodando;
      e.processosRodando = t.processos;
    }
    if (g.falhasNaoVistas) e.falhasNaoVistas = g.falhasNaoVistas(_id);
    if (g.terminal)
      if (const auto t = g.terminal(_id)) {
        e.terminalLigado = t->ligado;
        e.terminalConectando = t->conectando;
        e.terminalFalhou = t->falhou;
      }
    if (g.navegadorCarregando) e.navegadorCarregando = g.navegadorCarregando(_id);
  }
  const Idioma &i = Idioma::instance();
  QVariantList r;
  // Captures ferramentas and e by reference, so they must be filled before the first call. The
  // label arrives untranslated and is translated here; unlike the main header's hint it carries no
  // shortcut. Calls append in order, which makes the order below the order of display.
  const auto botao = [&](const QString &chave, Painel p, const QString &rotulo, bool ativo) {
    const AtividadeDoPainel at = calcularAtividadeDoPainel(ferramentas, p, e);
    r << QVariantMap{{QStringLiteral("chave"), chave},
                     {QStringLiteral("nome"), nomeDe(p)},
                     {QStringLiteral("dica"), AcoesDaBancada::dicaCom(i.texto(rotulo), at.emAndamento)},
                     {QStringLiteral("ativo"), ativo},
                     {QStringLiteral("ocupado"), at.ocupado},
                     {QStringLiteral("emAndamento"), at.emAndamento},
                     {QStringLiteral("selo"), at.emAndamento >= 100 ? QStringLiteral("99+")
                                              : at.emAndamento >= 1 ? QString::number(at.emAndamento)
                                                                    : QString()},
                     {QStringLiteral("terminalLigado"), at.terminalLigado},
                     {QStringLiteral("terminalConectando"), at.terminalConectando},
                     {QStringLiteral("terminalFalhou"), at.terminalFalhou},
                     {QStringLiteral("falhaNaoVista"), at.falhaNaoVista}};
  };
  // Its active flag is fixed to false, as no value of aberto stands for the project.
  if (_comProjeto) botao(QStringLiteral("projeto"), Painel::projeto, QStringLiteral("Projeto"), false);
  botao(QStringLiteral("biblioteca"), Painel::biblioteca, QStringLiteral("Biblioteca"), _aberto == u"biblioteca");
  botao(QStringLiteral("resumo"), Painel::resumo, QStringLiteral("Resumo"), _aberto == u"resumo");
  botao(QStringLiteral("web"), Painel::navegador, QStringLiteral("Navegador"), _aberto == u"web");
  // Visibility depends on comTerminal alone; painelPermitido is not asked, since it answers for
  // the application's current conversation and not for this one.
  if (_comTerminal) botao(QStringLiteral("term"), Painel::terminal, QStringLiteral("Terminal"), _aberto == u"term");
  botao(QStringLiteral("tasks"), Painel::tarefas, QStringLiteral("Tarefas"), _aberto == u"tasks");
  if (r == _botoes) return;
  _botoes = r;
  Q_EMIT mudou();
}
