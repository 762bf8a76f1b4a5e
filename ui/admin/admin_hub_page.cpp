/*
 * Supplies the administration home with its counter cards, its two groups of shortcut tiles and
 * the load that fills the counters. The constructor starts a load, and later calls to carregar()
 * run the same coroutine again. That coroutine sends four requests, waits for them in a fixed
 * order and turns the answers into one set of counters. The maps for the screen are built from
 * that set whenever QML reads them, which it does again after mudou.
 */
#include "ui/admin/admin_hub_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/vexora_admin_menu.h"

namespace {
// The literals are UTF-8, so accented text such as "Cobranças" has to be converted as UTF-8 before
// it is looked up.
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

// A shortcut tile: the QML source it opens (empty: not in this version,
// and the tile is hidden).
QVariantMap atalho(const char *icone, const char *titulo, const char *descricao, const QString &fonte) {
  // The tile's title doubles as the title of the page it opens, so both keys carry the same
  // translated text.
  return {{QStringLiteral("icone"), QString::fromUtf8(icone)},
          {QStringLiteral("titulo"), t(titulo)},
          {QStringLiteral("descricao"), t(descricao)},
          {QStringLiteral("fonte"), fonte},
          {QStringLiteral("tituloDaPagina"), t(titulo)}};
}

// Waits for a task and keeps its failure for later, so that all four run
// to their end whatever the others do.
QCoro::Task<Json> esperar(QCoro::Task<Json> &tarefa, std::exception_ptr &falha) {
  // Both references point into the caller's frame, so the task and falha must outlive this wait.
  // An empty object stands in for a failed answer, which lets the caller go on to its next wait.
  try {
    const Json j = co_await tarefa;
    co_return j;
  } catch (...) {
    // The first failure met is kept, in the order of the waits and not of the clock: if invoices
    // and activity both fail, the invoice failure is reported even when activity failed earlier.
    if (!falha) falha = std::current_exception();
  }
  co_return Json::object();
}
} // namespace

AdminHubPageState::AdminHubPageState(QObject *parent) : QObject(parent) { carregar(); }

QString AdminHubPageState::atualizado() const {
  // Also empty after a load the service refused, because that clears the time.
  if (!_atualizadoEm) return {};
  return t("atualizado") + u' ' + _atualizadoEm->toString(QStringLiteral("HH:mm"));
}

// A card can be tapped when it has a page source. Tones follow the counters: nobody online is
// neutral, while an empty queue of charges or reports is success and one item or more turns it to
// warning. With online at 0 and cobrancasPendentes at 3, those cards get neutral and warning.
QVariantList AdminHubPageState::metricas() const {
  auto m = [](const char *icone, qint64 valor, const char *rotulo, const char *legenda, const QString &tom,
              const QString &fonte, const char *titulo) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), QString::number(valor)},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), t(legenda)},
                       {QStringLiteral("tom"), tom},
                       {QStringLiteral("fonte"), fonte},
                       {QStringLiteral("tocavel"), !fonte.isEmpty()},
                       {QStringLiteral("tituloDaPagina"), t(titulo)}};
  };
  const QString s = QStringLiteral("success"), w = QStringLiteral("warning");
  return {m("pessoa", _c.contas, "contas recentes", "60 mais ativas", QStringLiteral("brand"), admin::kFonteDaLista,
            "Contas"),
          m("presenca", _c.online, "usuários online", "últimos 90 segundos", _c.online == 0 ? QStringLiteral("neutral") : s,
            admin::kFonteDaAtividade, "Atividade ao vivo"),
          m("relogio", _c.cobrancasPendentes, "cobranças pendentes", "aguardando confirmação",
            _c.cobrancasPendentes == 0 ? s : w, admin::kFonteDasFaturas, "Cobranças"),
          m("relatar", _c.relatosAguardando, "relatos aguardando", "esperando seu aval", _c.relatosAguardando == 0 ? s : w,
            admin::kFonteDosRelatos, "Relatos")};
}

QVariantList AdminHubPageState::operacao() const {
  // The service panels share one page source, so secao is what tells them apart when a tile is
  // opened.
  auto painel = [](const char *icone, const char *titulo, const char *descricao, const char *secao) {
    QVariantMap a = atalho(icone, titulo, descricao, admin::kFonteDoPainelDeServico);
    a[QStringLiteral("secao")] = QString::fromLatin1(secao);
    return a;
  };
  // The usage report opens as a page of its own: no section.
  QVariantMap relatorio = atalho("grafico", "Relatórios de uso", "Países, cidades, modos e aparelhos que mais usam o Vexora.",
                                 admin::kFonteDoRelatorioUso);
  // Set to an empty string, not left out, so that every tile in this list has the key.
  relatorio[QStringLiteral("secao")] = QString();
  return {relatorio,
          painel("hub", "Servidores MCP", "Quais MCPs existem, se respondem e a habilidade de cada um.", "mcps"),
          painel("robo", "Frota de agentes", "Quem trabalha na casa, por tipo e situação.", "frota"),
          painel("maquina", "Motores", "A borvela multimotor, na ordem em que é usada.", "motores"),
          painel("lista", "Regras e ferramentas", "O conhecimento operacional que a frota segue.", "regras"),
          painel("tarefas", "Tarefas", "A fila de execuções, travas e histórico.", "tarefas"),
          painel("uso", "Uso e custos", "Requisições e tokens por modelo.", "uso"),
          painel("brilho", "Runtime", "Capacidades e infraestrutura do Vexora.", "runtime")};
}

// These tiles carry no secao, since each has a page source of its own. The first four lead to the
// same pages as the metric cards.
QVariantList AdminHubPageState::gestao() const {
  return {atalho("pessoa", "Contas", "Localize pessoas, acompanhe o uso e revise acessos.", admin::kFonteDaLista),
          atalho("presenca", "Atividade ao vivo", "Veja presença, tokens, modelos e linguagens mais usados.",
                 admin::kFonteDaAtividade),
          atalho("recibo", "Cobranças", "Consulte pagamentos e pendências sem alterar dados.", admin::kFonteDasFaturas),
          atalho("relatar", "Relatos", "Leia os detalhes e decida o que segue para conserto.", admin::kFonteDosRelatos),
          atalho("gostei", "Qualidade das respostas", "Compare avaliações por modelo e ambiente sem ler conversas.",
                 admin::kFonteDaQualidade)};
}

void AdminHubPageState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> AdminHubPageState::_carregar() {
  Guarda eu(this);
  // The number is compared again after the waits. If load 1 is still waiting when load 2 starts,
  // _geracao becomes 2, so load 1 drops its answer and load 2 ends the loading state.
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  admin::Contadores novos;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    // Thrown inside the try so that a missing account takes the same path as a failed request and
    // ends up in _erro.
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    // All four tasks are created before the first wait, so the requests overlap. Awaiting each
    // call where it is made would run them one after another.
    auto contas = cliente->adminContas(QString());
    auto faturas = cliente->adminFaturas();
    auto relatos = cliente->relatos(QStringLiteral("zade-vexora-ia,app-automatico"));
    auto atividade = cliente->adminAtividade();
    std::exception_ptr primeira;
    auto espera_a = esperar(contas, primeira);
    const Json a = co_await espera_a;
    auto espera_b = esperar(faturas, primeira);
    const Json b = co_await espera_b;
    auto espera_c = esperar(relatos, primeira);
    const Json c = co_await espera_c;
    auto espera_d = esperar(atividade, primeira);
    const Json d = co_await espera_d;
    // The client lives in this frame: every request has ended before the
    // screen is looked at again.
    if (!eu) co_return;
    // One failure discards all four answers: counting the empty object that replaced a failed one
    // could show a false zero.
    if (primeira) std::rethrow_exception(primeira);
    novos = admin::contadoresDoPainel(a, b, c, d);
  } catch (...) {
    falha = std::current_exception();
  }
  // eu is tested first because reading _geracao needs a living object.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    // Failures other than a refusal keep the previous counters and their time on screen beside the
    // error.
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays on screen.
    if (admin::recusada(falha)) {
      _c = {};
      _atualizadoEm.reset();
    }
  } else {
    _c = novos;
    // The time is that of the answer being applied, not of the load's start.
    _atualizadoEm = ganchosDaAdmin().agora();
  }
  _carregando = false;
  Q_EMIT mudou();
}
