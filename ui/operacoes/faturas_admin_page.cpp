/*
 * Loads the list of charges and turns the answer held into summary tiles and list rows. A load
 * goes from the client's request to parsing on a worker and back to the page, where _recalcular
 * filters _dados into row indices and hands them to the model. The setters end in that same last
 * step without a new request. The model borrows the vector inside _dados, so it is detached before
 * _dados is replaced and filled again afterwards.
 */
#include "ui/operacoes/faturas_admin_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/no_trabalhador.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/regras_da_admin.h"

#include <QCoroFuture>

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
} // namespace

// ---------------------------------------------------------------- rows

void FaturasDaAdmin::trocar(const std::vector<operacoes::Fatura> *faturas, std::vector<int> linhas, QString moeda) {
  // The vector and the indices change together inside the reset, because an index means something
  // only for the vector it was computed from.
  beginResetModel();
  _faturas = faturas;
  _linhas = std::move(linhas);
  _moeda = std::move(moeda);
  endResetModel();
}

// Goes from row to charge through _linhas: with _linhas {4, 1}, row 0 is charge 4 and row 2 gives
// null. Only the row is checked here; the indices are taken as valid for *_faturas.
const operacoes::Fatura *FaturasDaAdmin::em(int linha) const {
  if (!_faturas || linha < 0 || size_t(linha) >= _linhas.size()) return nullptr;
  return &(*_faturas)[size_t(_linhas[size_t(linha)])];
}

QVariant FaturasDaAdmin::data(const QModelIndex &i, int papel) const {
  const operacoes::Fatura *f = i.isValid() ? em(i.row()) : nullptr;
  if (papel != Linha || !f) return {};
  return QVariantMap{{QStringLiteral("nome"), f->nome},
                     {QStringLiteral("email"), f->email},
                     {QStringLiteral("detalhe"), QString(f->plano + QStringLiteral(" · ") + operacoes::data(f->criadoEm))},
                     {QStringLiteral("valor"), operacoes::dinheiro(f->valor, _moeda)},
                     {QStringLiteral("status"), operacoes::nomeDoStatus(f->status)},
                     {QStringLiteral("tom"), AdminUi::adminToneForStatus(f->status)},
                     {QStringLiteral("cor"), operacoes::corDoStatus(f->status)}};
}

// ---------------------------------------------------------------- page

FaturasAdminPageState::FaturasAdminPageState(QObject *parent) : QObject(parent) { carregar(); }

// An empty filter stands for every status. Other text outside the three statuses is ignored and
// the filter in use stays.
void FaturasAdminPageState::setFiltro(const QString &f) {
  if (f == _filtro || (!f.isEmpty() && f != u"paid" && f != u"pending" && f != u"expired")) return;
  _filtro = f;
  _recalcular();
}

void FaturasAdminPageState::setNovasPrimeiro(bool n) {
  if (n == _novasPrimeiro) return;
  _novasPrimeiro = n;
  _recalcular();
}

void FaturasAdminPageState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  // The search has its own notify signal, so the mudou sent by _recalcular would not announce it.
  Q_EMIT buscaMudou();
  _recalcular();
}

// The indices follow the order of the tiles built in metricas(), so the two change together. Other
// indices do nothing.
void FaturasAdminPageState::tocarMetrica(int indice) {
  if (indice == 0) setFiltro(QStringLiteral("paid"));
  else if (indice == 1) setFiltro(QStringLiteral("pending"));
  else if (indice == 2) setFiltro(QString());
}

std::vector<int> FaturasAdminPageState::_visiveis() const {
  return operacoes::faturasVisiveis(_dados.faturas, _filtro, _busca, _novasPrimeiro);
}

// The model is filled before mudou goes out, because listeners then read nVisiveis(), which is the
// model's row count.
void FaturasAdminPageState::_recalcular() {
  _modelo.trocar(&_dados.faturas, _visiveis(), _dados.moeda);
  Q_EMIT mudou();
}

QVariantList FaturasAdminPageState::metricas() const {
  auto m = [](const char *icone, const QString &valor, const char *rotulo, const QString &legenda,
              const char *tom) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), valor},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), legenda},
                       {QStringLiteral("tom"), QString::fromLatin1(tom)},
                       {QStringLiteral("tocavel"), true}};
  };
  // The two sums come from the answer and do not move with the search or the filter; the third
  // tile counts the model's rows. A pending sum of 0 has the "success" tone, 1 already has
  // "warning".
  return {m("certo", operacoes::dinheiro(_dados.recebido, _dados.moeda), "Recebido nesta lista", QString(), "success"),
          m("relogio", operacoes::dinheiro(_dados.pendente, _dados.moeda), "Pendente nesta lista", QString(),
            _dados.pendente < 1 ? "success" : "warning"),
          m("recibo", QString::number(nVisiveis()), "Registros exibidos",
            admin::contagemDeResultados(nVisiveis(), nFaturas()), "brand")};
}

void FaturasAdminPageState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> FaturasAdminPageState::_carregar() {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  operacoes::Faturas novas;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    auto faturas = cliente->adminFaturas();
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    Json resposta = co_await faturas;
    // A service that ignores "limite" sends a hundred thousand: they are
    // read, and their answer freed, on a worker.
    struct Lidas {
      operacoes::Faturas faturas;
      bool invalida = false;
    };
    auto leitura = noTrabalhador([r = std::move(resposta)]() mutable {
      Lidas l;
      try {
        l.faturas = operacoes::lerFaturas(r);
      } catch (const std::exception &) {
        // A parsing error leaves the worker as a flag and is thrown again as an LlmException after
        // the await, so it takes the same path as a failed request.
        l.invalida = true;
      }
      r = Json();
      return l;
    });
    Lidas lidas = co_await leitura;
    if (lidas.invalida) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
    novas = std::move(lidas.faturas);
  } catch (...) {
    falha = std::current_exception();
  }
  // The guard is tested first because _geracao is a member and the page may be gone after an
  // await. If load 2 starts while load 1 waits, load 1 finds 1 != 2 and leaves everything to load
  // 2.
  if (!eu || g != _geracao) co_return;
  // Empties the model while _dados changes: indices computed for 500 old charges would run past
  // the end of a new list of 20.
  _modelo.trocar(nullptr, {}, QString());
  if (falha) {
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays on screen, totals included.
    if (admin::recusada(falha)) _dados = {};
  } else {
    _dados = std::move(novas);
  }
  // Cleared before _recalcular, whose mudou then announces data, error and loading state together.
  // After a failure that is no refusal, the old charges come back beside the error.
  _carregando = false;
  _recalcular();
}
