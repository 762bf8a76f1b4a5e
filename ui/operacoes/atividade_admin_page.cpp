/*
 * Feeds the administrators' activity page with a snapshot of the accounts, filtered into a list
 * model, plus totals and rankings. Page and model share one read-only snapshot; a load replaces it
 * whole, while a filter change only recomputes which accounts are visible and in what order. Loads
 * may overlap, some asked for by the user and some silent from the timer, so each takes a number
 * that decides whether its answer may still be shown. Reading the answer and freeing old snapshots
 * happen on worker threads to keep the interface responsive.
 */
#include "ui/operacoes/atividade_admin_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/memoria_livre.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/regras_da_admin.h"
#include "ui/mensagem/regras_da_mensagem.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
// The languages a card shows; the rest are left out.
constexpr size_t kLinguagensNoCartao = 8;
// The ranking lines shown: five, then up to fifteen more.
constexpr size_t kLinhasDoRanking = 20;
} // namespace

// ---------------------------------------------------------------- accounts

const operacoes::ContaOnline *ContasDaAtividade::em(int lugar) const {
  // A row is a place in _lugares, which holds positions in contas: with _lugares {4, 0, 7}, row 1
  // is contas[0]. The pointer belongs to the snapshot and must not be kept past the next trocar.
  if (!_dados || lugar < 0 || size_t(lugar) >= _lugares.size()) return nullptr;
  return &_dados->contas[size_t(_lugares[size_t(lugar)])];
}

// Aberto is answered before any text is composed, so toggling a card does not rebuild its
// contents.
QVariant ContasDaAtividade::data(const QModelIndex &i, int papel) const {
  const operacoes::ContaOnline *c = i.isValid() ? em(i.row()) : nullptr;
  if (!c) return {};
  if (papel == Aberto) return _abertos.contains(i.row());
  if (papel != Conta) return {};
  // The row goes along with the privacy flag, and the initials below are taken from this result,
  // not from the account's raw name.
  const QString nome = operacoes::_nome(_dados->nome(*c), i.row(), _privacidade);
  QVariantList ambientes;
  for (std::size_t k = 0; k < _dados->nAmbientes(*c); ++k) {
    const operacoes::Ambiente a = _dados->ambiente(*c, k);
    ambientes << QVariantMap{{QStringLiteral("rotulo"), operacoes::_rotuloPlataforma(a)},
                             {QStringLiteral("icone"), operacoes::glifoDaPlataforma(operacoes::_iconePlataforma(a.plataforma))}};
  }
  QStringList linguagens;
  for (std::size_t k = 0; k < _dados->nLinguagens(*c) && k < kLinguagensNoCartao; ++k) {
    const operacoes::LinguagemDaConta l = _dados->linguagem(*c, k);
    linguagens << l.linguagem + QStringLiteral(" · ") + operacoes::_numero(l.arquivos);
  }
  // The dash stands for an account without a plan, and it is also what tomDoPlano receives in that
  // case.
  const QString plano = _dados->plano(*c).value_or(QStringLiteral("—"));
  return QVariantMap{{QStringLiteral("nome"), nome},
                     // Masked, the card carries no initials at all.
                     {QStringLiteral("iniciais"), _privacidade ? QString() : operacoes::_iniciais(nome)},
                     {QStringLiteral("plano"), plano},
                     {QStringLiteral("tomPlano"), operacoes::tomDoPlano(plano)},
                     {QStringLiteral("duracao"), operacoes::_duracao(c->segundos)},
                     {QStringLiteral("aparelhos"), operacoes::_numero(c->aparelhos)},
                     {QStringLiteral("tokensHoje"), operacoes::_numero(c->tokensHoje)},
                     {QStringLiteral("tokensPeriodo"), operacoes::_numero(c->tokensPeriodo)},
                     {QStringLiteral("chamadas"), QString(operacoes::_numero(c->chamadas) + u' ' + t("chamadas no período"))},
                     {QStringLiteral("sinal"), QString(t("Último sinal") + u' ' + operacoes::_hora(c->vistaEm))},
                     {QStringLiteral("ambientes"), ambientes},
                     {QStringLiteral("linguagens"), linguagens}};
}

// Reports only the difference in length as rows added or removed, because a full reset would make
// the view rebuild all its cards. Going from 10 rows to 7 removes rows 7 to 9 and refreshes 0 to
// 6; going from 3 to 5 inserts rows 3 and 4 and refreshes 0 to 2.
void ContasDaAtividade::trocar(std::shared_ptr<const operacoes::Atividade> dados, std::vector<int> lugares,
                               bool privacidade) {
  // In place: the common places change, the tail comes or goes.
  const int antes = int(_lugares.size()), depois = int(lugares.size());
  if (depois < antes) {
    beginRemoveRows({}, depois, antes - 1);
    _dados = dados;
    _lugares.resize(size_t(depois));
    endRemoveRows();
  }
  _dados = std::move(dados);
  _privacidade = privacidade;
  if (depois > antes) {
    beginInsertRows({}, antes, depois - 1);
    _lugares = std::move(lugares);
    endInsertRows();
  } else {
    _lugares = std::move(lugares);
  }
  const int comuns = std::min(antes, depois);
  // Only Conta is announced, since this method does not touch the set of open cards. With no
  // common rows there is no valid index to announce.
  if (comuns > 0) Q_EMIT dataChanged(index(0), index(comuns - 1), {Conta});
}

void ContasDaAtividade::alternar(int lugar) {
  if (lugar < 0 || size_t(lugar) >= _lugares.size()) return;
  // remove() returns false when the row was not in the set, so one test both closes an open card
  // and detects a closed one.
  if (!_abertos.remove(lugar)) _abertos.insert(lugar);
  Q_EMIT dataChanged(index(lugar), index(lugar), {Aberto});
}

// ---------------------------------------------------------------- page

AtividadeAdminPageState::AtividadeAdminPageState(QObject *parent) : QObject(parent) {
  _tarefas.iniciar(_carregar(false));
  // The callback captures this, so the timer must not outlive the page. Ticks load silently and
  // leave the loading indicator alone.
  _timer = ganchosDaAdmin().temporizacao(std::chrono::seconds(10), true, [this] { tique(); });
}

// Values other than 7, 30 and 90 are ignored. The old figures stay on screen until the new answer
// arrives, and an answer still on its way for the previous period is dropped in _carregar.
void AtividadeAdminPageState::setDias(int d) {
  if (d != 7 && d != 30 && d != 90) return;
  _dias = d;
  Q_EMIT mudou();
  carregar();
}

namespace {
// Tells whether the value changed, so a binding that writes back the same value does not filter
// the whole snapshot again.
template <class T> bool trocar(T &campo, const T &valor) {
  if (campo == valor) return false;
  campo = valor;
  return true;
}
} // namespace

// Masking needs no new request: the model receives the flag and announces its rows again.
void AtividadeAdminPageState::setPrivacidade(bool p) {
  if (trocar(_privacidade, p)) _filtrar();
}

void AtividadeAdminPageState::setBusca(const QString &b) {
  if (trocar(_filtros.busca, b)) _filtrar();
}

void AtividadeAdminPageState::setPlano(const QString &p) {
  if (trocar(_filtros.plano, p)) _filtrar();
}

void AtividadeAdminPageState::setPlataforma(const QString &p) {
  if (trocar(_filtros.plataforma, p)) _filtrar();
}

void AtividadeAdminPageState::setLinguagem(const QString &l) {
  if (trocar(_filtros.linguagem, l)) _filtrar();
}

void AtividadeAdminPageState::setOrdem(int o) {
  // The number comes from QML and is checked before the cast; 0 to 3 are the values ordens()
  // offers.
  if (o < 0 || o > 3 || o == int(_filtros.ordem)) return;
  _filtros.ordem = operacoes::_OrdemAtividade(o);
  _filtrar();
}

// The order and the privacy mask are kept. Clearing the fields directly filters once instead of
// once per setter.
void AtividadeAdminPageState::limparFiltros() {
  _filtros.busca.clear();
  _filtros.plano.clear();
  _filtros.plataforma.clear();
  _filtros.linguagem.clear();
  _filtrar();
}

// Works on the snapshot already held and sends no request. _dados is dereferenced here and in the
// getters, so whoever assigns it must keep it non-null.
void AtividadeAdminPageState::_filtrar() {
  _modelo.trocar(_dados, operacoes::_usuariosVisiveis(*_dados, _filtros), _privacidade);
  Q_EMIT filtrosMudaram();
}

QString AtividadeAdminPageState::resultado() const { return admin::contagemDeResultados(nVisiveis(), nContas()); }

QVariantList AtividadeAdminPageState::metricas() const {
  auto m = [](const char *icone, qint64 valor, const char *rotulo, const QString &legenda, const char *tom) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), operacoes::_numero(valor)},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), legenda},
                       {QStringLiteral("tom"), QString::fromLatin1(tom)},
                       {QStringLiteral("tocavel"), false}};
  };
  // The figures come from the snapshot but the day count comes from _dias, so that legend changes
  // as soon as a period is chosen.
  return {m("pessoa", _dados->usuariosOnline, "usuários online", t("presença confirmada"), "success"),
          m("aparelhos", _dados->aparelhosOnline, "aparelhos online", t("últimos 90 segundos"), "success"),
          m("estrela", _dados->tokensHoje, "tokens hoje — online",
            QString::number(_dias) + u' ' + t("dias de referência"), "brand")};
}

QString AtividadeAdminPageState::atualizado() const {
  if (!_dados->atualizadoEm) return {};
  return t("Atualizado") + u' ' + operacoes::_hora(*_dados->atualizadoEm);
}

QVariantList AtividadeAdminPageState::modelos() const {
  const auto &l = _dados->modelos;
  // Starting at 1 avoids a division by zero when the list is empty or all weights are zero. The
  // largest weight is sought in the whole list, so the bars do not depend on its order: weights 40
  // and 10 give fractions 1.0 and 0.25.
  qint64 maior = 1;
  for (const auto &x : l) maior = std::max(maior, x.peso);
  QVariantList r;
  for (size_t i = 0; i < l.size() && i < kLinhasDoRanking; ++i)
    r << QVariantMap{{QStringLiteral("posicao"), int(i + 1)},
                     {QStringLiteral("etiqueta"), l[i].etiqueta},
                     {QStringLiteral("marca"), mensagem::nomeDaMarca(mensagem::marcaProvedorDaResposta(l[i].temModelo ? l[i].etiqueta : QString(), std::nullopt))},
                     {QStringLiteral("texto"), operacoes::_numero(l[i].peso)},
                     {QStringLiteral("detalhes"), QString(operacoes::_numero(l[i].a) + u' ' + t("chamadas") + QStringLiteral(" · ") +
                                                              operacoes::_numero(l[i].b) + u' ' + t("usuários"))},
                     {QStringLiteral("fracao"), std::clamp(double(l[i].peso) / double(maior), 0.0, 1.0)}};
  return r;
}

QVariantList AtividadeAdminPageState::linguagens() const {
  const auto &l = _dados->linguagens;
  // Same scale as in modelos(), but here the weight is the number of users and the detail is the
  // number of files.
  qint64 maior = 1;
  for (const auto &x : l) maior = std::max(maior, x.peso);
  QVariantList r;
  for (size_t i = 0; i < l.size() && i < kLinhasDoRanking; ++i)
    r << QVariantMap{{QStringLiteral("posicao"), int(i + 1)},
                     {QStringLiteral("etiqueta"), l[i].etiqueta},
                     {QStringLiteral("texto"), QString(operacoes::_numero(l[i].peso) + u' ' + t("usuários"))},
                     {QStringLiteral("detalhes"), QString(operacoes::_numero(l[i].a) + u' ' + t("arquivos"))},
                     {QStringLiteral("fracao"), std::clamp(double(l[i].peso) / double(maior), 0.0, 1.0)}};
  return r;
}

// Each value is the enumerator's number, which the screen hands back to setOrdem.
QVariantList AtividadeAdminPageState::ordens() const {
  QVariantList r;
  for (int o = 0; o < 4; ++o)
    r << QVariantMap{{QStringLiteral("valor"), o}, {QStringLiteral("rotulo"), operacoes::rotuloDaOrdem(operacoes::_OrdemAtividade(o))}};
  return r;
}

// Not held back by a load in progress: the newer request becomes the last visible one and takes
// over the indicator and the error text.
void AtividadeAdminPageState::carregar() { _tarefas.iniciar(_carregar(false)); }

void AtividadeAdminPageState::tique() {
  // A silent load slower than the timer makes the ticks skip, so requests do not pile up. A
  // visible load does not stop a tick.
  if (_silenciosaRodando) return;
  _tarefas.iniciar(_carregar(true));
}

QCoro::Task<void> AtividadeAdminPageState::_carregar(bool silencioso) {
  Guarda eu(this);
  // Silent and visible loads share one count, so their answers can be put in order of sending.
  const int n = ++_enviadas;
  if (silencioso) {
    _silenciosaRodando = true;
  } else {
    _ultimaVisivel = n;
    _carregando = true;
    Q_EMIT mudou();
  }
  // Copied because the user may choose another period while the request is out; the copy is
  // compared with _dias at the end.
  const int dias = _dias;
  std::exception_ptr falha;
  std::shared_ptr<const operacoes::Atividade> novos;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    // A missing account is thrown so that it takes the same path as a failed request.
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    auto atividade = cliente->adminAtividade(dias);
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    Json resposta = co_await atividade;
    // A hundred thousand accounts are read, and their answer freed, on a
    // worker.
    QFuture<std::shared_ptr<const operacoes::Atividade>> leitura = QtConcurrent::run([r = std::move(resposta)]() mutable {
      auto a = std::make_shared<const operacoes::Atividade>(operacoes::lerAtividade(r));
      // The parsed answer is released before the free memory is given back, otherwise its blocks
      // would still be in use at that moment.
      r = Json();
      devolverMemoriaLivre();
      return a;
    });
    novos = co_await leitura;
  } catch (...) {
    // Only stored here, because handling it touches members and the page has to be checked first.
    falha = std::current_exception();
  }
  if (!eu) co_return;
  // Reached after success and failure alike; if it stayed set, tique() would never load again.
  if (silencioso) _silenciosaRodando = false;
  // Only an answer newer than the one shown touches the figures, and only
  // for the period on screen now.
  const bool maisNova = n > _mostrada;
  // Holds the replaced snapshot, so the assignments below do not destroy it on this thread.
  std::shared_ptr<const operacoes::Atividade> velhos = _dados;
  // If load 5 asked for 7 days and the user then chose 30, its answer fails the period test. If
  // load 7 is shown before load 6 arrives, 6 is not above _mostrada and is dropped.
  if (!falha && maisNova && dias == _dias) {
    _mostrada = n;
    _dados = std::move(novos);
    _erro.clear();
  } else if (falha && maisNova && admin::recusada(falha)) {
    // A refusal, silent or not, takes what the screen held before it shows.
    _mostrada = n;
    // An empty snapshot rather than null, because the getters dereference it. With _mostrada
    // already advanced, an older answer cannot bring the figures back.
    _dados = std::make_shared<operacoes::Atividade>();
    _erro = admin::textoDaFalha(falha);
  } else if (falha && maisNova && !silencioso && n == _ultimaVisivel) {
    // An ordinary failure keeps the figures on screen and explains itself only for the latest load
    // the user asked for; a silent one says nothing.
    _erro = admin::textoDaFalha(falha);
  }
  // An earlier visible load leaves the indicator on for the later one. The last one turns it off
  // even when its answer was dropped.
  if (!silencioso && n == _ultimaVisivel) _carregando = false;
  // Must come before the release below: the model holds the old snapshot too, and lets go of it
  // here.
  _filtrar();
  Q_EMIT mudou();
  // A hundred thousand accounts replaced are freed on a worker, and the
  // answer dropped there too.
  if (velhos != _dados || novos) {
    // Needed when the snapshot was replaced or the new one was rejected; an accepted answer was
    // moved out, which leaves novos null.
    QFuture<void> soltar = QtConcurrent::run([v = std::move(velhos), a = std::move(novos)]() mutable {
      v.reset();
      a.reset();
      devolverMemoriaLivre();
    });
    // Dropping a QFuture neither cancels nor waits for the work, so the release finishes on its
    // own.
    Q_UNUSED(soltar);
  }
}
