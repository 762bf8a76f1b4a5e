/*
 * Loads the feedback scoreboard of one period and shows one of its breakdowns as rows. An answer
 * carries the totals and the breakdowns together, so changing the breakdown only copies other rows
 * into the model, while choosing a period sends a request. Both paths end in _redesenhar, which
 * fills the model before it announces the change.
 */
#include "ui/operacoes/feedback_admin_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "ui/admin/admin_ui.h"

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
} // namespace

QVariant LinhasDeFeedback::data(const QModelIndex &i, int papel) const {
  if (papel != Linha || !i.isValid() || i.row() < 0 || size_t(i.row()) >= _linhas.size()) return {};
  const operacoes::LinhaFeedback &l = _linhas[size_t(i.row())];
  // A row without ratings gets a fraction of 0.0 whatever rate came with it; otherwise the rate is
  // passed on as received.
  return QVariantMap{{QStringLiteral("nome"), operacoes::nomeDaLinha(l.nome)},
                     {QStringLiteral("up"), QString::number(l.up)},
                     {QStringLiteral("down"), QString::number(l.down)},
                     {QStringLiteral("tomDown"), operacoes::tomDasNegativas(l.down)},
                     {QStringLiteral("total"), QString::number(l.total)},
                     {QStringLiteral("fracao"), l.total != 0 ? l.taxa : 0.0}};
}

void LinhasDeFeedback::trocar(std::vector<operacoes::LinhaFeedback> linhas) {
  beginResetModel();
  _linhas = std::move(linhas);
  endResetModel();
}

FeedbackAdminPageState::FeedbackAdminPageState(QObject *parent) : QObject(parent) { carregar(); }

// Choosing the period already shown is accepted too and loads it again. The new period is
// announced before the load starts; values other than the three are ignored.
void FeedbackAdminPageState::setPeriodo(int p) {
  if (p != 7 && p != 30 && p != 90) return;
  _periodo = p;
  Q_EMIT mudou();
  carregar();
}

// A key that indiceDaQuebra does not know is refused here, so the current breakdown stays.
void FeedbackAdminPageState::setQuebra(const QString &q) {
  if (q == _quebra || operacoes::indiceDaQuebra(q) < 0) return;
  _quebra = q;
  _redesenhar();
}

// The clamp matters because an index of -1 turned into size_t would land far outside the list; an
// unknown key falls back to the first breakdown.
const std::vector<operacoes::LinhaFeedback> &FeedbackAdminPageState::_linhas() const {
  return _placar.quebras[size_t(std::max(0, operacoes::indiceDaQuebra(_quebra)))];
}

void FeedbackAdminPageState::_redesenhar() {
  // The model takes its own copy of the rows, so replacing _placar later cannot leave it with
  // dangling data.
  _modelo.trocar(_linhas());
  Q_EMIT mudou();
}

QVariantList FeedbackAdminPageState::metricas() const {
  auto m = [](const char *icone, const QString &valor, const char *rotulo, const QString &tom) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), valor},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), QString()},
                       {QStringLiteral("tom"), tom},
                       {QStringLiteral("tocavel"), false}};
  };
  const operacoes::Placar &p = _placar;
  return {m("estrela", QString::number(p.total), "avaliações", QStringLiteral("brand")),
          m("gostei", QString::number(p.up), "positivas", QStringLiteral("success")),
          m("naoGostei", QString::number(p.down), "negativas", operacoes::tomDasNegativas(p.down)),
          m("%", operacoes::textoDaTaxa(p.taxa, p.total), "taxa positiva", operacoes::tomDaTaxa(p.taxa))};
}

QVariantList FeedbackAdminPageState::quebras() const {
  QVariantList r;
  // Keys and labels are read at the same position from two parallel lists, so they must keep the
  // same order and length.
  for (size_t i = 0; i < operacoes::kQuebras.size(); ++i)
    r << QVariantMap{{QStringLiteral("chave"), QString::fromLatin1(operacoes::kQuebras[i])},
                     {QStringLiteral("rotulo"), t(operacoes::kRotulosDasQuebras[i])}};
  return r;
}

void FeedbackAdminPageState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> FeedbackAdminPageState::_carregar() {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  operacoes::Placar novo;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    // The period is read after the client has arrived, so this is the choice in force at that
    // moment.
    auto placar = cliente->adminFeedback(_periodo);
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    const Json r = co_await placar;
    novo = operacoes::lerPlacar(r);
  } catch (...) {
    falha = std::current_exception();
  }
  // The guard comes first because _geracao belongs to a page that may be gone. An older load
  // leaves here without touching the loading state, which the newer one will end.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    // Only a refusal empties the scoreboard. After any other failure the previous numbers stay,
    // shown together with the error.
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays in memory.
    if (admin::recusada(falha)) _placar = {};
  } else {
    _placar = std::move(novo);
  }
  // Set before _redesenhar so that its single mudou covers the rows, the error and the end of
  // loading.
  _carregando = false;
  _redesenhar();
}
