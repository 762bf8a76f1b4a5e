/*
 * Feeds a page with coding switches, metric cards, a self-test and an export to JSON. Switches and
 * cards are read from the `Store` and `MetricasCoding` singletons at each call; the page itself
 * keeps only the last self-test result and whether an export is running. Every property shares the
 * signal `mudou`, so each change emits it to have them all read again. The export asks for a
 * destination, gathers the document, passes it through `RedatorDeSegredos`, writes it and reports
 * through `avisar`.
 */
#include "ui/codigo/diagnostico_coding.h"

#include "core/ferramentas/permissoes.h"
#include "core/ferramentas/redator_de_segredos.h"
#include "core/shell/idioma.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/guarda.h"
#include "data/base/plataforma.h"
#include "data/preferencias/store.h"
#include "llm/llm_transport.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QVariantMap>
#include <cmath>
#include <map>

// One set of hooks shared by all pages. An unset save picker makes the export fail with a message,
// while an unset missions summary is replaced by zeros.
GanchosDoDiagnostico &ganchosDoDiagnostico() {
  static GanchosDoDiagnostico g;
  return g;
}

namespace {

// The page's coroutines, held until they end.
TarefasDaTela &tarefas() {
  // Static rather than a member, so a write already started is not dropped when its page is
  // destroyed.
  static TarefasDaTela t;
  return t;
}

QString umDecimal(double v) { return QString::number(v, 'f', 1); }

}  // namespace

DiagnosticoCoding::DiagnosticoCoding(QObject *parent) : QObject(parent) {
  // The cards have no copy of the metrics; passing the signal on is what makes them refresh after
  // a change made elsewhere.
  connect(&MetricasCoding::instance(), &MetricasCoding::mudou, this, &DiagnosticoCoding::mudou);
}

bool DiagnosticoCoding::protegerSegredos() const { return Store::instance().protegerSegredosApis(); }
bool DiagnosticoCoding::compartilharMetricas() const { return Store::instance().metricasCodingSincronizadas(); }
bool DiagnosticoCoding::isolamento() const { return Store::instance().isolamentoGit(); }
bool DiagnosticoCoding::metricasLocais() const { return Store::instance().metricasCoding(); }

QList<std::pair<QString, QString>> DiagnosticoCoding::cartoesDe(const ResumoMetricasCoding &r) {
  // With no tasks the rate is 0 instead of a division by zero. Otherwise it is rounded to the
  // nearest whole: 2 of 3 gives 67.
  const qint64 conclusao =
      r.tarefas > 0 ? std::llround(static_cast<double>(r.concluidas) * 100.0 / static_cast<double>(r.tarefas)) : 0;
  // Milliseconds become seconds and centavos become reais: 12340 shows as "12.3 s" and 1234 as "R$
  // 12.34". `QString::number` writes a point whatever the system's locale.
  return {
      {QStringLiteral("Tarefas"), QString::number(r.tarefas)},
      {QStringLiteral("Conclusão"), QString::number(conclusao) + QLatin1Char('%')},
      {QStringLiteral("Testes"), QString::number(r.testes)},
      {QStringLiteral("Falhas"), QString::number(r.falhas)},
      {QStringLiteral("Fallbacks"), QString::number(r.fallbacks)},
      {QStringLiteral("Tempo médio"), umDecimal(static_cast<double>(r.duracaoMediaMs) / 1000.0) + QStringLiteral(" s")},
      {QStringLiteral("Rodadas médias"), umDecimal(r.rodadasMedias)},
      {QStringLiteral("Custo informado"), r.custoInformadoPeloProvedor
                                              ? QStringLiteral("R$ ") + QString::number(static_cast<double>(r.custoCentavos) / 100.0, 'f', 2)
                                              : QStringLiteral("Não fornecido pela API")},
  };
}

QVariantList DiagnosticoCoding::cartoes() const {
  const Idioma &i = Idioma::instance();
  QVariantList r;
  // The test below compares with the exact text `cartoesDe` returns for a missing cost, so the two
  // literals must change together or the value stays untranslated.
  for (const auto &[rotulo, valor] : cartoesDe(MetricasCoding::instance().resumo())) {
    // Numbers as they are; the one text value is translated.
    const bool texto = valor == u"Não fornecido pela API";
    r << QVariantMap{{QStringLiteral("rotulo"), i.texto(rotulo)}, {QStringLiteral("valor"), texto ? i.texto(valor) : valor}};
  }
  return r;
}

QString DiagnosticoCoding::linhaDaAvaliacao() const {
  if (!_avaliacao) return {};
  // With 7 approved of 8 cases this starts with "7/8"; the word after it comes from `passou`, not
  // from the count.
  return QString::number(_avaliacao->aprovados) + QLatin1Char('/') + QString::number(_avaliacao->casos.size()) +
         QStringLiteral(" · ") + Idioma::instance().texto(_avaliacao->passou ? QStringLiteral("Aprovado") : QStringLiteral("Reprovado"));
}

QVariantList DiagnosticoCoding::casos() const {
  QVariantList r;
  if (!_avaliacao) return r;
  const Idioma &i = Idioma::instance();
  for (const CasoAvaliacaoCoding &c : _avaliacao->casos)
    r << QVariantMap{{QStringLiteral("nome"), i.texto(c.nome)},
                     {QStringLiteral("detalhe"), i.texto(c.detalhe)},
                     {QStringLiteral("passou"), c.passou}};
  return r;
}

void DiagnosticoCoding::definir(const QString &preferencia, bool valor) {
  Store &s = Store::instance();
  // Called on the spot, this only picks the setter and hands back its task, so capturing by
  // reference is fine.
  QCoro::Task<void> gravacao = [&]() -> QCoro::Task<void> {
    if (preferencia == u"proteger_segredos_apis") return s.setProtegerSegredosApis(valor);
    if (preferencia == u"metricas_coding_sincronizadas") return s.setMetricasCodingSincronizadas(valor);
    if (preferencia == u"isolamento_git") return s.setIsolamentoGit(valor);
    if (preferencia == u"metricas_coding") return s.setMetricasCoding(valor);
    // An unknown name changes nothing but still needs a task to return. The inner coroutine
    // captures nothing, as its closure is gone once this line ends.
    return []() -> QCoro::Task<void> { co_return; }();
  }();
  // Does not wait for the write to end: the switches read the store again right after the setter
  // was called.
  Q_EMIT mudou();
  tarefas().iniciar(std::move(gravacao));
}

void DiagnosticoCoding::limparPlacar() { tarefas().iniciar(MetricasCoding::instance().limpar()); }

// Built anew for each run, so it takes the audit hook as it is at that moment.
AvaliadorCoding DiagnosticoCoding::avaliador() const {
  AvaliadorCoding a;
  a.auditarAcoes = ganchosDoDiagnostico().auditarAcoes;
  return a;
}

void DiagnosticoCoding::executarAvaliacao() {
  // Runs to its end before returning, so the caller waits. The result replaces the previous one
  // and is the one a later export reuses.
  _avaliacao = avaliador().executar();
  Q_EMIT mudou();
}

// Keeps "missoes_longas" an object with its counts and an empty list when there is no summary to
// ask for.
Json DiagnosticoCoding::missoesSemServico() {
  Json m = Json::object();
  m["total"] = 0;
  m["em_andamento"] = 0;
  m["regressoes_aguardando_revisao"] = 0;
  m["missoes"] = Json::array();
  return m;
}

Json DiagnosticoCoding::documentoDoDiagnostico(const Store &store, const MetricasCoding &metricas,
                                              const Permissoes &permissoes, const ResultadoAvaliacoesCoding &avaliacao,
                                              const Json &missoes) {
  std::map<QString, qint64> decisoes;
  // Only totals leave the history, not its records: decisions x, x and y become x: 2 and y: 1. A
  // new key starts at 0.
  for (const Registro &r : permissoes.historico()) ++decisoes[r.decisao];
  Json contagens = Json::object();
  for (const auto &[decisao, n] : decisoes) contagens[json::u8(decisao)] = n;
  Json d = Json::object();
  d["formato"] = 1;
  d["aplicativo"] = Json{{"versao", json::u8(versaoDoApp())}, {"build", buildDoApp()},
                         {"plataforma", json::u8(plataformaDoPrograma())}};
  Json p = Json::object();
  p["protecao_de_segredos_em_api_externa"] = store.protegerSegredosApis();
  p["isolamento_git"] = store.isolamentoGit();
  p["metricas_locais"] = store.metricasCoding();
  p["metricas_sincronizadas_com_consentimento"] = store.metricasCodingSincronizadas();
  d["preferencias"] = p;
  d["metricas"] = metricas.resumo().toJson();
  d["replay_sanitizado"] = metricas.replaySanitizado();
  d["decisoes_de_permissao"] = contagens;
  d["avaliacao_local"] = avaliacao.toJson();
  d["missoes_longas"] = missoes;
  return d;
}

void DiagnosticoCoding::exportar() {
  // A second press during an export is ignored. `_exportar` sets the flag before its first wait,
  // so no second export slips in between.
  if (_exportando) return;
  tarefas().iniciar(_exportar());
}

QCoro::Task<void> DiagnosticoCoding::_exportar() {
  Guarda eu(this);
  _exportando = true;
  Q_EMIT mudou();
  const Idioma &i = Idioma::instance();
  QString aviso;
  try {
    const GanchosDoDiagnostico &g = ganchosDoDiagnostico();
    // Thrown into the handler below, so a missing picker is reported the same way as a failed
    // write.
    if (!g.escolherOndeSalvar) throw std::runtime_error(i.texto(QStringLiteral("não há onde salvar nesta janela")).toStdString());
    const QString sugestao = QStringLiteral("vexora-diagnostico-coding.json");
    GUARDADO(eu, const std::optional<QString> destino = co_await g.escolherOndeSalvar(sugestao));
    // A dismissed picker leaves `aviso` empty: nothing is written and no message appears.
    if (destino) {
      // A result on the card goes as it is; otherwise a fresh run, not kept.
      const ResultadoAvaliacoesCoding avaliacao = _avaliacao ? *_avaliacao : avaliador().executar();
      const Json missoes = g.resumoDasMissoes ? g.resumoDasMissoes() : missoesSemServico();
      const Json documento = documentoDoDiagnostico(Store::instance(), MetricasCoding::instance(),
                                                    Permissoes::instance(), avaliacao, missoes);
      // The document is gathered unredacted, so it must pass here before any of it reaches the
      // disk.
      const QString texto = RedatorDeSegredos::codificarDiagnostico(documento);
      const QString caminho = *destino;
      GUARDADO(eu, co_await ArquivoAtomico::gravarTexto(caminho, texto));
      aviso = i.texto(QStringLiteral("Diagnóstico sanitizado exportado."));
    }
  } catch (const std::exception &e) {
    aviso = i.texto(QStringLiteral("Não foi possível exportar")) + QStringLiteral(": ") + QString::fromUtf8(e.what());
  }
  // The page may have been destroyed during a wait; past this point its members are used again.
  if (!eu) co_return;
  // Success, dismissal and a caught exception all come through here; otherwise `exportar` would
  // refuse every later press.
  _exportando = false;
  Q_EMIT mudou();
  if (!aviso.isEmpty()) Q_EMIT avisar(aviso);
}
