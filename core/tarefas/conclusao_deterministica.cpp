#include "core/tarefas/conclusao_deterministica.h"

#include "data/base/texto.h"

#include <QRegularExpression>

namespace {

using Opcoes = QRegularExpression::PatternOptions;
constexpr Opcoes kUnicode = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// The informal forms begin a sentence or follow a filler word.
#define VEXORA_INICIO_INFORMAL \
  "(^|[.!;:,\\n]\\s*|\\b(e|então|entao|agora|depois|pode|podes|por favor|pfv|favor|só|so|já|ja|aí|ai)\\s+)"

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

const QRegularExpression &pedidoDeAlteracao() {
  static const QRegularExpression r(
      QStringLiteral("\\b(crie|criar|corrija|corrigir|implemente|implementar|edite|editar|altere|alterar|remova|"
                     "remover|adicione|adicionar|instale|instalar|publique|publicar|fix|create|implement|edit|change|"
                     "remove|add|install|publish|crea|corrige|implementa|edita|cambia|elimina|añade|instala|publica)"
                     "\\b|作成|修正|実装|編集|変更|削除|追加"),
      kUnicode);
  return r;
}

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
  static const QRegularExpression frases(QStringLiteral("(?<=[.!?])\\s+"));
  for (const QString &frase : texto.split(frases)) {
    if (frase.contains(QLatin1Char('?'))) continue;
    if (padrao.match(frase.trimmed()).hasMatch()) return true;
  }
  return false;
}

ExecucaoDaTarefa novoRegistro(qint64 agora, const QString &pedido, const QString &etapa, const QString &segundo) {
  ExecucaoDaTarefa e;
  e.etapa = etapa;
  e.pedido = pedido;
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
  if (normalizado.size() <= 220) return normalizado;
  return texto::cortar(normalizado, 217) + QStringLiteral("…");
}

bool ConclusaoDeterministica::pedeAcao(const QString &normalizado) {
  return pedidoDeAcao().match(normalizado).hasMatch() || algumaFraseInformal(normalizado, pedidoInformalDeAcao());
}

bool ConclusaoDeterministica::exigeAlteracaoNoPedido(const QString &normalizado) {
  return pedidoDeAlteracao().match(normalizado).hasMatch() ||
         algumaFraseInformal(normalizado, pedidoInformalDeAlteracao());
}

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
  e.exigeAcao = true;
  e.exigeAlteracao = exigeAlteracaoNoPedido(n);
  return e;
}

ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAlteracao(qint64 agora, const QString &pedido) {
  const QString n = normalizar(pedido);
  ExecucaoDaTarefa e = novoRegistro(agora, pedidoGuardado(n.isEmpty() ? QStringLiteral("Alteração de arquivo iniciada pela IA") : n),
                                    QStringLiteral("planejando"),
                                    QStringLiteral("Proteger o conteúdo anterior antes de cada alteração"));
  e.exigeAcao = false;
  e.exigeAlteracao = true;
  return e;
}

ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAcaoDaMissao(qint64 agora, const QString &pedido) {
  const QString n = normalizar(pedido);
  ExecucaoDaTarefa e = novoRegistro(agora, pedidoGuardado(n.isEmpty() ? QStringLiteral("Ação iniciada pela IA na missão longa") : n),
                                    QStringLiteral("executando"),
                                    QStringLiteral("Executar a ação no projeto desta conversa"));
  e.exigeAcao = false;
  e.exigeAlteracao = !n.isEmpty() && exigeAlteracaoNoPedido(n);
  return e;
}
