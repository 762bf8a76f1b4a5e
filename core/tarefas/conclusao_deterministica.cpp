/*
 * Judges by fixed rules whether a turn did what was asked. The request's text is matched against
 * verb patterns to open an ExecucaoDaTarefa with its demands; registrarAcao then updates the stage
 * as tools run, and finalizar audits the result and writes the receipt. Actions, tool responses
 * and journal entries are all reduced to one ordered list of Item before the audit, because its
 * rules compare positions: what came after a change or a failure matters. registrarEncerramento is
 * the way out without an audit, with the outcome supplied by the caller.
 */
#include "core/tarefas/conclusao_deterministica.h"

#include "core/conversa/retomada_duravel.h"

#include "data/base/texto.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using Opcoes = QRegularExpression::PatternOptions;
// The Unicode option makes accented letters count as word characters. Without it, \b would see a
// boundary inside "implementação" and "implementa" would match there.
constexpr Opcoes kUnicode = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// The informal forms begin a sentence or follow a filler word.
#define VEXORA_INICIO_INFORMAL \
  "(^|[.!;:,\\n]\\s*|\\b(e|então|entao|agora|depois|pode|podes|por favor|pfv|favor|só|so|já|ja|aí|ai)\\s+)"

// Verbs clear enough to count anywhere in the text. The Japanese terms stand outside the \b group
// because that script puts no spaces between words, so a boundary could not be relied on.
const QRegularExpression &pedidoDeAcao() {
  static const QRegularExpression r(
      QStringLiteral("\\b(crie|criar|corrija|corrigir|implemente|implementar|edite|editar|altere|alterar|remova|"
                     "remover|adicione|adicionar|rode|rodar|execute|executar|teste|testar|build|compile|compilar|"
                     "instale|instalar|deploy|publique|publicar|fix|create|implement|edit|change|remove|add|run|test|"
                     "compile|install|publish|haz|crea|corrige|implementa|edita|cambia|elimina|añade|ejecuta|prueba|"
                     "compila|instala|publica)\\b|作成|修正|実装|編集|変更|削除|追加|実行|テスト|ビルド"),
      kUnicode);
  return r;
}

// These forms are also ordinary statements, so their position matters: "agora arruma o menu"
// matches after the filler word, while "o script gera um relatório" does not.
const QRegularExpression &pedidoInformalDeAcao() {
  static const QRegularExpression r(
      QStringLiteral(VEXORA_INICIO_INFORMAL
                     "(cria|altera|adiciona|roda|executa|testa|arruma|arrume|ajusta|ajuste|conserta|conserte|muda|"
                     "mude|troca|troque|renomeia|renomeie|atualiza|atualize|refatora|refatore|gera|gere|monta|monte|"
                     "escreve|escreva|apaga|apague|exclui|exclua|coloca|coloque|builda|resolve|resolva|implanta|"
                     "implante|migra|migre)\\b"),
      kUnicode);
  return r;
}

// Go-ahead words that name no action. In iniciar they open a record only if the text does not ask
// for an analysis.
const QRegularExpression &pedidoGenericoDeAcao() {
  static const QRegularExpression r(
      QStringLiteral("\\b(prossiga|proceda|faça|fazer|continue|proceed|hazlo|continúa)\\b|進めて|続けて"), kUnicode);
  return r;
}

const QRegularExpression &pedidoDeAnalise() {
  static const QRegularExpression r(
      QStringLiteral("\\b(analise|analisar|análise|explique|explicar|avalie|avaliar|diagnostique|diagnosticar|"
                     "inspecione|inspecionar|review|analyze|explain|evaluate|diagnose|inspect|analiza|explica|evalúa|"
                     "diagnostica|inspecciona)\\b|分析|説明|評価|診断|確認"),
      kUnicode);
  return r;
}

// The action verbs minus those that only run or build something: "rode o projeto" asks for an
// action but not for a change to files.
const QRegularExpression &pedidoDeAlteracao() {
  static const QRegularExpression r(
      QStringLiteral("\\b(crie|criar|corrija|corrigir|implemente|implementar|edite|editar|altere|alterar|remova|"
                     "remover|adicione|adicionar|instale|instalar|publique|publicar|fix|create|implement|edit|change|"
                     "remove|add|install|publish|crea|corrige|implementa|edita|cambia|elimina|añade|instala|publica)"
                     "\\b|作成|修正|実装|編集|変更|削除|追加"),
      kUnicode);
  return r;
}

// Leaves out the informal verbs for running, testing and building, for the same reason as the
// formal list.
const QRegularExpression &pedidoInformalDeAlteracao() {
  static const QRegularExpression r(
      QStringLiteral(VEXORA_INICIO_INFORMAL
                     "(cria|altera|adiciona|arruma|arrume|ajusta|ajuste|conserta|conserte|muda|mude|troca|troque|"
                     "renomeia|renomeie|atualiza|atualize|refatora|refatore|gera|gere|monta|monte|escreve|escreva|"
                     "apaga|apague|exclui|exclua|coloca|coloque|resolve|resolva|implanta|implante|migra|migre)\\b"),
      kUnicode);
  return r;
}

// A sentence that asks something is not an order, for the informal tests.
bool algumaFraseInformal(const QString &texto, const QRegularExpression &padrao) {
  // The lookbehind splits after the punctuation and keeps it, so a question still ends in its
  // mark. In "Funciona? Arruma o menu." the first sentence is skipped and the second matches.
  static const QRegularExpression frases(QStringLiteral("(?<=[.!?])\\s+"));
  for (const QString &frase : texto.split(frases)) {
    if (frase.contains(QLatin1Char('?'))) continue;
    if (padrao.match(frase.trimmed()).hasMatch()) return true;
  }
  return false;
}

// The second criterion is the only one that depends on how the record was opened; the others are
// common to all three ways.
ExecucaoDaTarefa novoRegistro(qint64 agora, const QString &pedido, const QString &etapa, const QString &segundo) {
  ExecucaoDaTarefa e;
  e.etapa = etapa;
  e.pedido = pedido;
  // These criteria also become the mission's plan when concluirCiclo receives the record.
  e.criterios = {QStringLiteral("Atender ao pedido: ") + pedido, segundo,
                 QStringLiteral("Verificar o resultado depois da última alteração"),
                 QStringLiteral("Relatar somente o que foi realmente concluído")};
  e.atualizadaEm = agora;
  return e;
}

} // namespace

QString ConclusaoDeterministica::normalizar(const QString &pedido) {
  static const QRegularExpression espacos(QStringLiteral("\\s+"));
  QString t = pedido.trimmed();
  t.replace(espacos, QStringLiteral(" "));
  return t;
}

QString ConclusaoDeterministica::pedidoGuardado(const QString &normalizado) {
  // The text is cut at 217 before the ellipsis is added, which leaves room for it under the limit
  // of 220.
  if (normalizado.size() <= 220) return normalizado;
  return texto::cortar(normalizado, 217) + QStringLiteral("…");
}

// The formal verbs count even inside a question, so "pode corrigir?" is a request for action; the
// informal ones do not.
bool ConclusaoDeterministica::pedeAcao(const QString &normalizado) {
  return pedidoDeAcao().match(normalizado).hasMatch() || algumaFraseInformal(normalizado, pedidoInformalDeAcao());
}

bool ConclusaoDeterministica::exigeAlteracaoNoPedido(const QString &normalizado) {
  return pedidoDeAlteracao().match(normalizado).hasMatch() ||
         algumaFraseInformal(normalizado, pedidoInformalDeAlteracao());
}

// Opens a record only in code mode and only for a request to act. "Continue" opens one, "faça uma
// análise" does not, and "corrija e explique" does, because a clear action outweighs the analysis.
std::optional<ExecucaoDaTarefa> ConclusaoDeterministica::iniciar(qint64 agora, bool modoQb, bool modoCodigo,
                                                                 const QString &pedido) {
  if (!modoCodigo || modoQb) return std::nullopt;
  const QString n = normalizar(pedido);
  const bool acao = pedeAcao(n);
  const bool generico = pedidoGenericoDeAcao().match(n).hasMatch();
  if (!acao && !generico) return std::nullopt;
  // A bare "continue" that asks for an analysis changes nothing.
  if (!acao && pedidoDeAnalise().match(n).hasMatch()) return std::nullopt;
  ExecucaoDaTarefa e = novoRegistro(agora, pedidoGuardado(n), QStringLiteral("analisando"),
                                    QStringLiteral("Executar a ação no projeto desta conversa"));
  // With this set, finalizar blocks the turn when no material action succeeded.
  e.exigeAcao = true;
  // Separate from the action demand, since a request to run something can be met without editing a
  // file.
  e.exigeAlteracao = exigeAlteracaoNoPedido(n);
  return e;
}

// For a record opened by a file change instead of by the wording, so a change is demanded whatever
// the request says. An empty request gets a fixed description.
ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAlteracao(qint64 agora, const QString &pedido) {
  const QString n = normalizar(pedido);
  ExecucaoDaTarefa e = novoRegistro(agora, pedidoGuardado(n.isEmpty() ? QStringLiteral("Alteração de arquivo iniciada pela IA") : n),
                                    QStringLiteral("planejando"),
                                    QStringLiteral("Proteger o conteúdo anterior antes de cada alteração"));
  e.exigeAcao = false;
  e.exigeAlteracao = true;
  return e;
}

// The counterpart for an action inside a long mission: a change is demanded only if the request's
// own words ask for one.
ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAcaoDaMissao(qint64 agora, const QString &pedido) {
  const QString n = normalizar(pedido);
  ExecucaoDaTarefa e = novoRegistro(agora, pedidoGuardado(n.isEmpty() ? QStringLiteral("Ação iniciada pela IA na missão longa") : n),
                                    QStringLiteral("executando"),
                                    QStringLiteral("Executar a ação no projeto desta conversa"));
  e.exigeAcao = false;
  e.exigeAlteracao = !n.isEmpty() && exigeAlteracaoNoPedido(n);
  return e;
}

// ------------------------------------------------------------------ audit

namespace {

// Tools that hand the work to a background task. They satisfy some demands of the audit, but prove
// nothing about the result.
bool transferencia(const QString &f) {
  return f == u"rodar_em_segundo_plano" || f == u"delegar_em_segundo_plano";
}

bool inspecao(const QString &f) {
  return f == u"ler_arquivo" || f == u"listar_pasta" || f == u"encontrar_arquivos" || f == u"buscar_arquivos";
}

// Adds web pages to the inspection tools. A page read can be excused like other reads, but it is
// no evidence about a project file.
bool leitura(const QString &f) { return inspecao(f) || f == u"ler_pagina"; }

// Failures that any verification of the turn excuses.
bool falhaDeDiagnostico(const QString &f) {
  return f == u"linguagem_diagnosticar" || f == u"ver_navegador_aberto" || f == u"agir_no_navegador";
}

// The word must stand between spaces, separators or the ends of the command: "npm run build" and
// "cd app && pytest" match, "./build.sh" does not.
const QRegularExpression &comandoDeVerificacao() {
  static const QRegularExpression r(
      QStringLiteral("(^|[\\s;&|])(test|tests|pytest|phpunit|jest|vitest|mocha|rspec|cargo test|go test|dart test|"
                     "flutter test|flutter analyze|analyze|lint|eslint|ruff|mypy|pyright|tsc|typecheck|check|gradle|"
                     "gradlew|mvn test|build|compile|doctor|format --set-exit-if-changed)([\\s;&|]|$)"),
      QRegularExpression::CaseInsensitiveOption);
  return r;
}

// Common shape for the three sources of the audit. The position in the vector is the order of
// execution, so converters must keep it.
struct Item {
  QString ferramenta;
  bool ok = false;
  QString detalhe;
  QString saida;
};

// Tells whether an item proves that something was checked. A failed item never does, so a failing
// test run leaves the change unverified.
bool verificacao(const Item &i) {
  if (!i.ok) return false;
  if (i.ferramenta == u"validar_projeto") return true;
  if (i.ferramenta == u"rodar_comando") return comandoDeVerificacao().match(i.detalhe.toLower()).hasMatch();
  // A task viewer counts only for a task that finished without failing:
  // any exit code other than 0 is a failure, not just those starting with 1.
  if (i.ferramenta == u"ver_tarefas") {
    const auto p = ConclusaoDeterministica::processoConsultado(i.ferramenta, i.saida);
    return p && p->terminou && !p->falhou;
  }
  return false;
}

// Tells which edits must be followed by a check. Notes, documents and files under .vexora are
// exempt: "docs\Guia.MD" becomes "docs/guia.md" and passes.
bool alteracaoExigeVerificacao(const Item &i) {
  if (!ConclusaoDeterministica::_alteracao(i.ferramenta)) return false;
  QString c = i.detalhe.trimmed().toLower();
  c.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // With no path there is no ground for an exemption, so a check is required.
  if (c.isEmpty()) return true;
  if (c.startsWith(QLatin1String(".vexora/")) || c.contains(QLatin1String("/.vexora/"))) return false;
  for (const char *fim : {".md", ".txt", ".rst", ".ipynb"})
    if (c.endsWith(QLatin1String(fim))) return false;
  return true;
}

QString rotuloDoItem(const Item &i) {
  const QString d = i.detalhe.trimmed();
  return d.isEmpty() ? i.ferramenta : d;
}

// Tells whether a later step made up for the failure at position i. Unexcused failures become
// pending items and block the turn.
bool falhaTratada(const std::vector<Item> &itens, size_t i) {
  const Item &f = itens[i];
  const QString d = f.detalhe.trimmed();
  if (falhaDeDiagnostico(f.ferramenta)) {
    // For these diagnostic tools a verification anywhere in the turn is enough, even one that ran
    // before the failure.
    for (size_t j = 0; j < itens.size(); ++j)
      if (j != i && verificacao(itens[j])) return true;
  }
  bool inspecionado = false;
  bool verificadoDepois = false;
  for (size_t j = i + 1; j < itens.size(); ++j) {
    const Item &x = itens[j];
    if (!x.ok) continue;
    const QString e = x.detalhe.trimmed();
    if (!d.isEmpty() && e == d && inspecao(x.ferramenta)) inspecionado = true;
    if (verificacao(x)) verificadoDepois = true;
    // A failed read no longer matters once some material action succeeded after it.
    if (leitura(f.ferramenta) && ConclusaoDeterministica::_material(x.ferramenta)) return true;
    if (f.ferramenta == u"rodar_comando" && transferencia(x.ferramenta)) return true;
    // A later success of the same tool counts as a retry. Commands are excused by any later
    // successful command; other tools need the same target, unless the failed item named none.
    if (x.ferramenta == f.ferramenta && (f.ferramenta == u"rodar_comando" || d.isEmpty() || e == d)) return true;
  }
  // A failed edit has one more way out: the same path was inspected later and some verification
  // also passed later, in either order.
  return ConclusaoDeterministica::_alteracao(f.ferramenta) && inspecionado && verificadoDepois;
}

void unicos(QStringList &l) { l.removeDuplicates(); }

// Walks the items once, collecting changes, checks and failures, and then compares the last
// positions to find what is still pending.
AuditoriaDaTarefa auditar(const std::vector<Item> &itens, bool exigeAcao, bool exigeAlteracao) {
  AuditoriaDaTarefa a;
  // Last position of a change needing a check, of a verification and of a hand-off; -1 means none.
  // With edit 0, test 1 and edit 2, the change at 2 is later than the test at 1, so a check is
  // pending.
  qsizetype c = -1, b = -1, h = -1;
  for (size_t n = 0; n < itens.size(); ++n) {
    const Item &i = itens[n];
    const qsizetype k = qsizetype(n);
    if (i.ok && ConclusaoDeterministica::_material(i.ferramenta)) a.acaoMaterial = true;
    if (i.ok && ConclusaoDeterministica::_alteracao(i.ferramenta)) {
      a.alterouProjeto = true;
      a.alteracoes << rotuloDoItem(i);
      if (alteracaoExigeVerificacao(i)) {
        c = k;
        a.alteracaoAVerificar = true;
      }
    }
    if (verificacao(i)) {
      a.verificacoes << rotuloDoItem(i);
      ++a.comandosDeVerificacao;
      b = k;
    }
    if (i.ok && transferencia(i.ferramenta)) {
      a.transferiuTrabalho = true;
      // A hand-off after the last change removes the demand for a check in this turn; a change
      // made after the hand-off brings it back.
      h = k;
    }
    if (!i.ok && !falhaTratada(itens, n)) {
      const QString d = i.detalhe.trimmed();
      const QString t = d.isEmpty() ? QString(QStringLiteral("A ferramenta ") + i.ferramenta +
                                              QStringLiteral(" falhou e não foi recuperada."))
                                    : QString(QStringLiteral("A falha em ") + i.ferramenta + QStringLiteral(" (") + d +
                                              QStringLiteral(") não foi recuperada."));
      a.falhas << t;
      a.pendencias << t;
    }
  }
  if (exigeAcao && !a.acaoMaterial) a.pendencias << QStringLiteral("Nenhuma ação material solicitada foi concluída.");
  // A hand-off also satisfies the demand for a change, because the edit is then left to the
  // background work.
  if (exigeAlteracao && !a.alterouProjeto && h < 0)
    a.pendencias << QStringLiteral("O pedido exige alteração no projeto, mas nenhuma edição foi confirmada. Comandos de "
                                   "descoberta não contam como implementação.");
  // Only a change that needs verifying asks for one: a turn that edited
  // nothing but exempt files is not left waiting for a test.
  if (a.alterouProjeto && c >= 0 && c >= b && c >= h)
    a.pendencias << QStringLiteral("As alterações ainda não foram verificadas por teste, análise ou build executado "
                                   "depois da última edição.");
  unicos(a.pendencias);
  unicos(a.verificacoes);
  unicos(a.alteracoes);
  unicos(a.falhas);
  return a;
}

std::vector<Item> itensDasAcoes(const QList<AcaoDaIa> &acoes) {
  std::vector<Item> r;
  r.reserve(acoes.size());
  for (const AcaoDaIa &a : acoes) r.push_back({a.ferramenta, a.ok, a.detalhe, a.saida});
  return r;
}

// The finished entries that ran: one answered from the journal repeats an
// earlier one and proves nothing of its own.
QList<const RegistroDoDiario *> terminadas(const ExecucaoDaTarefa &e) {
  // The pointers lead into e.diario, so the list may be used only while that journal is not
  // modified.
  QList<const RegistroDoDiario *> r;
  for (const RegistroDoDiario &d : e.diario)
    if (d.terminou() && !d.reutilizada) r << &d;
  return r;
}

qint64 acoesConfirmadasNoDiario(const ExecucaoDaTarefa &e) {
  qint64 n = 0;
  for (const RegistroDoDiario *d : terminadas(e))
    n += d->ok.value_or(false) && ConclusaoDeterministica::_material(d->ferramenta) ? 1 : 0;
  return n;
}

} // namespace

bool ConclusaoDeterministica::_alteracao(const QString &f) { return ferramentaDeAlteracao(f); }

// Actions that count as real work, as opposed to reading or looking. Any tool with the mcp__
// prefix counts, whatever it does.
bool ConclusaoDeterministica::_material(const QString &f) {
  return _alteracao(f) || f == u"rodar_comando" || transferencia(f) || f == u"parar_tarefa" ||
         f == u"mover_arquivo" || f == u"copiar_arquivo" || f.startsWith(QLatin1String("mcp__"));
}

// Reads the state of a background process from the first line of a viewer's output. Another tool,
// or a line that is not a JSON object, gives no answer instead of a guess.
std::optional<ConclusaoDeterministica::Processo> ConclusaoDeterministica::processoConsultado(const QString &ferramenta,
                                                                                            const QString &saida) {
  if (ferramenta != u"ver_tarefas" && ferramenta != u"ver_trabalhos_em_segundo_plano") return std::nullopt;
  const QString linha = saida.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (!linha.startsWith(QLatin1Char('{'))) return std::nullopt;
  const auto j = json::ler(linha);
  if (!j || !j->is_object()) return std::nullopt;
  const QString estado = json::str(*j, "estado");
  const auto it = j->find("codigo_saida");
  // A missing or non-numeric exit code stays empty, and a process in state "terminou" is then not
  // taken for a failure.
  const std::optional<qint64> codigo =
      it != j->end() && it->is_number() ? json::comoInteiro(*it) : std::nullopt;
  Processo p;
  // State "terminou" with exit code 2 yields both terminou and falhou; with code 0 only terminou.
  p.falhou = estado == u"falhou" || (estado == u"terminou" && codigo && *codigo != 0);
  p.terminou = estado == u"terminou" || estado == u"falhou";
  return p;
}

QString ConclusaoDeterministica::evidenciaDaAcao(const AcaoDaIa &a) {
  const auto p = processoConsultado(a.ferramenta, a.saida);
  // The viewer call can succeed while the process it shows has failed; the evidence must then read
  // as a failure.
  const bool ok = a.ok && !(p && p->falhou);
  return (ok ? QStringLiteral("OK") : QStringLiteral("FALHA")) + QStringLiteral(" · ") + a.rotulo;
}

void ConclusaoDeterministica::registrarAcao(ExecucaoDaTarefa &e, const AcaoDaIa &a, qint64 agora) {
  const Item i{a.ferramenta, a.ok, a.detalhe, a.saida};
  e.etapa = verificacao(i) ? QStringLiteral("verificando") : QStringLiteral("executando");
  // Only ever switched on here, so one change that needs a check marks the whole record.
  // registrarEncerramento later picks the receipt's type from it.
  if (a.ok && alteracaoExigeVerificacao(i)) e.exigeVerificacao = true;
  QStringList ev = e.evidencias;
  // At 11 entries the list shrinks to the newest 10 before the new one is added, so this method
  // never leaves more than 11.
  if (ev.size() >= 11) ev = ev.mid(ev.size() - 10);
  ev << evidenciaDaAcao(a);
  e.evidencias = ev;
  e.atualizadaEm = agora;
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarAcoes(const QList<AcaoDaIa> &acoes, bool exigeAcao,
                                                        bool exigeAlteracao) {
  return auditar(itensDasAcoes(acoes), exigeAcao, exigeAlteracao);
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarRespostas(const std::vector<RespostaFerramenta> &respostas,
                                                            bool exigeAcao, bool exigeAlteracao) {
  std::vector<Item> itens;
  itens.reserve(respostas.size());
  for (const RespostaFerramenta &r : respostas) itens.push_back({r.nome, r.ok, r.detalhe, r.texto});
  return auditar(itens, exigeAcao, exigeAlteracao);
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarExecucao(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes) {
  // The journal is preferred, and the message's actions are used only when it yields no results.
  // The two are never mixed, so an action cannot be counted twice.
  const std::vector<RespostaFerramenta> diario = resultadosDoDiario(e);
  if (diario.empty()) return auditar(itensDasAcoes(acoes), e.exigeAcao, e.exigeAlteracao);
  return auditarRespostas(diario, e.exigeAcao, e.exigeAlteracao);
}

// Turns paths into a form fit for the receipt: "src\b.cpp" becomes "src/b.cpp", while
// "C:\proj\src\a.cpp" keeps only "a.cpp", so no local folder is exposed. Blank paths, duplicates
// and those under .vexora are dropped.
QStringList ConclusaoDeterministica::_arquivosSeguros(const QStringList &caminhos) {
  static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:/"));
  QStringList r;
  for (const QString &c0 : caminhos) {
    QString c = c0.trimmed();
    // Must come before the tests below, which look only for forward slashes.
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (c.isEmpty() || c.startsWith(QLatin1String(".vexora/")) || c.contains(QLatin1String("/.vexora/"))) continue;
    const QStringList partes = c.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path that climbs with ".." is left out altogether instead of being resolved.
    if (partes.isEmpty() || partes.contains(QStringLiteral(".."))) continue;
    const bool absoluto = c.startsWith(QLatin1Char('/')) || unidade.match(c).hasMatch();
    const QString seguro = absoluto ? partes.last() : partes.join(QLatin1Char('/'));
    if (!r.contains(seguro)) r << seguro;
  }
  return r;
}

// Joins origin, checkpoint, last journal signature and time with colons, using fixed words for
// absent parts: a fresh local record at time 1700 gives "local:sem-checkpoint:sem-diario:1700".
QString ConclusaoDeterministica::_idHandoff(const ExecucaoDaTarefa &e, qint64 agora) {
  QString assinatura = QStringLiteral("sem-diario");
  if (!e.diario.isEmpty()) {
    assinatura = e.diario.last().assinatura;
    if (assinatura.size() > 12) assinatura = assinatura.left(12);
  }
  return QStringList{e.origemRetomadaId.value_or(QStringLiteral("local")),
                     e.checkpoint ? e.checkpoint->id : QStringLiteral("sem-checkpoint"), assinatura,
                     QString::number(agora)}
      .join(QLatin1Char(':'));
}

// Closes the record: audits it, adds the problems of tools and persistence, derives the stage and
// writes the receipt. Any pending item means "bloqueada", whatever else succeeded.
AuditoriaDaTarefa ConclusaoDeterministica::finalizar(ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes, qint64 agora,
                                                     const FinalizacaoDaTarefa &f) {
  const AuditoriaDaTarefa a = auditarExecucao(e, acoes);
  QStringList p;
  if (!f.ferramentasDisponiveis) p << QStringLiteral("O motor ou a API não disponibilizou ferramentas de código.");
  // The isolated area is examined only if persistence was confirmed, so a failed save yields one
  // cause and not two.
  if (!f.persistenciaConfirmada) {
    const QString erro = f.erroDePersistencia.trimmed();
    p << (erro.isEmpty() ? QStringLiteral("As alterações não foram persistidas no destino real da conversa.") : erro);
  } else if (f.usouArea && a.alterouProjeto && f.arquivosDaArea.isEmpty()) {
    p << QStringLiteral("A área isolada não confirmou nenhum arquivo alterado no projeto real.");
  }
  p << a.pendencias;
  p.removeDuplicates();
  // A turn counts as transferred only if nothing is pending and nothing was verified in it; a
  // hand-off together with a passed check ends as "concluida".
  const bool transferida = p.isEmpty() && a.transferiuTrabalho && a.verificacoes.isEmpty();
  const QString etapa = !p.isEmpty() ? QStringLiteral("bloqueada")
                        : transferida ? QStringLiteral("transferida")
                                      : QStringLiteral("concluida");
  e.etapa = etapa;
  e.pendencias = p;

  ComprovanteDaTarefa c;
  c.estado = etapa;
  // Changes to notes and documents only are no code change: the receipt
  // asks no verification of them.
  c.tipo = a.alteracaoAVerificar ? QStringLiteral("alteracao_codigo")
           : transferida         ? QStringLiteral("delegacao")
                                 : QStringLiteral("acao");
  c.persistenciaConfirmada = f.persistenciaConfirmada;
  // Same preference for the journal as in the audit. Entries answered from an earlier run are not
  // counted, and if no others finished, the message's actions are counted instead.
  if (terminadas(e).isEmpty()) {
    for (const AcaoDaIa &x : acoes) c.acoesConfirmadas += x.ok && _material(x.ferramenta) ? 1 : 0;
  } else {
    c.acoesConfirmadas = acoesConfirmadasNoDiario(e);
  }
  c.geradoEm = agora;
  // Without confirmed persistence the receipt names no files, even if the audit saw edits.
  if (f.persistenciaConfirmada) {
    QStringList arquivos = _arquivosSeguros(f.arquivosDaArea);
    const QStringList daArea = arquivos;
    for (const QString &x : _arquivosSeguros(a.alteracoes)) {
      // The same file may appear with its folders in one list and as a bare name in the other:
      // "src/a.cpp" covers "a.cpp". The slash in the comparison keeps "ba.cpp" from covering it.
      const bool coberto = std::any_of(daArea.begin(), daArea.end(), [&](const QString &s) {
        return s == x || s.endsWith(QLatin1Char('/') + x) || x.endsWith(QLatin1Char('/') + s);
      });
      if (!coberto && !arquivos.contains(x)) arquivos << x;
    }
    c.arquivosPersistidos = arquivos;
  }
  c.verificacoes = a.verificacoes;
  c.falhas = a.falhas;
  c.pendencias = p;
  // An id is needed when work leaves this turn or when the turn itself resumed earlier work;
  // otherwise the receipt has none.
  if (transferida || e.origemRetomadaId) c.idHandoff = _idHandoff(e, agora);
  e.comprovante = c;
  e.atualizadaEm = agora;
  QStringList ev = e.evidencias;
  for (const QString &v : a.verificacoes) {
    const QString linha = QStringLiteral("Verificado · ") + v;
    // The check keeps the evidence free of duplicates if the record is finalized again.
    if (!ev.contains(linha)) ev << linha;
  }
  e.evidencias = ev;
  AuditoriaDaTarefa r = a;
  // The caller gets the merged list, so it also sees the tool and persistence problems that the
  // audit alone does not know about.
  r.pendencias = p;
  return r;
}

// Writes a receipt for a turn that ends without an audit. The stage and both lists go into the
// receipt as given, while the record's own stage and pending items stay untouched.
void ConclusaoDeterministica::registrarEncerramento(ExecucaoDaTarefa &e, qint64 agora, const QString &etapa,
                                                    const QStringList &falhas, const QStringList &pendencias,
                                                    bool persistenciaConfirmada) {
  ComprovanteDaTarefa c;
  c.estado = etapa;
  c.tipo = e.exigeVerificacao ? QStringLiteral("alteracao_codigo") : QStringLiteral("acao");
  c.persistenciaConfirmada = persistenciaConfirmada;
  // Counted from the journal alone; with no journal entries the count is 0, since no list of
  // actions is passed in.
  c.acoesConfirmadas = acoesConfirmadasNoDiario(e);
  c.geradoEm = agora;
  c.falhas = falhas;
  c.pendencias = pendencias;
  e.comprovante = c;
  e.atualizadaEm = agora;
}
