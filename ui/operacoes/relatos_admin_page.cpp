/*
 * Loads the problem reports for the admin page, filters them into rows for a list model and sends
 * the administrator's decisions. `_relatos` owns the reports, while the model holds only a pointer
 * to it and the indices that pass the filters. For that reason the model is detached before the
 * vector is replaced, and `_recalcular` attaches it again. Filters and search work on the reports
 * already held; switching the origin loads again. A decision goes from `pedirDecisao` to
 * `confirmar` to `_decidir`, and an accepted one ends in a fresh load.
 */
#include "ui/operacoes/relatos_admin_page.h"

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
const QString kOrigensDoApp = QStringLiteral("zade-vexora-ia,app-automatico");

// A text laid out whole in the row: beyond this it would hold the window.
QString cortado(const QString &s, qsizetype teto) { return s.size() <= teto ? s : s.left(teto) + u'…'; }
} // namespace

// ---------------------------------------------------------------- rows

void RelatosDaAdmin::trocar(const std::vector<operacoes::Relato> *relatos, std::vector<int> linhas, QDateTime agora) {
  // The pointer and the indices change inside one reset, so a view never reads an index against
  // the wrong vector. A null pointer with no rows detaches the model.
  beginResetModel();
  _relatos = relatos;
  _linhas = std::move(linhas);
  _agora = std::move(agora);
  endResetModel();
}

const operacoes::Relato *RelatosDaAdmin::em(int linha) const {
  // Two steps lead to a report: with `_linhas` holding 4 and 7, row 1 is report 7. Only the row is
  // checked, so the indices must belong to the vector they were passed with.
  if (!_relatos || linha < 0 || size_t(linha) >= _linhas.size()) return nullptr;
  return &(*_relatos)[size_t(_linhas[size_t(linha)])];
}

QVariant RelatosDaAdmin::data(const QModelIndex &i, int papel) const {
  const operacoes::Relato *r = i.isValid() ? em(i.row()) : nullptr;
  // The whole row travels as one map under a single role; any other role, the display one
  // included, gets an empty value.
  if (papel != Linha || !r) return {};
  const QString solicitante = r->solicitante.trimmed();
  QString cor = QStringLiteral("primaria");
  // The order decides: closed wins over high priority, and high priority over approved. A closed
  // report of high priority is still drawn in the outline colour.
  if (r->encerrado) cor = QStringLiteral("contorno");
  else if (r->alta) cor = QStringLiteral("erro");
  else if (r->aprovado) cor = QStringLiteral("verde");
  // The cuts apply to this map alone, and the stored report keeps its full texts. The origin is
  // shown only together with a flow.
  return QVariantMap{
      {QStringLiteral("linha"), i.row()},
      {QStringLiteral("automatico"), r->origem == u"app-automatico"},
      {QStringLiteral("solicitante"), solicitante.isEmpty() ? t("alguém") : solicitante},
      {QStringLiteral("titulo"), r->titulo},
      {QStringLiteral("descricao"), cortado(r->descricao.trimmed(), 20000)},
      {QStringLiteral("fluxo"), r->fluxo.isEmpty() ? QString() : QString(r->origem + QStringLiteral(" · ") + r->fluxo)},
      {QStringLiteral("dossie"), cortado(r->dossie.trimmed(), 4000)},
      {QStringLiteral("aprovado"), r->aprovado},
      {QStringLiteral("encerrado"), r->encerrado},
      {QStringLiteral("alta"), r->alta},
      {QStringLiteral("cor"), cor},
      {QStringLiteral("quando"), operacoes::quando(r->criadoEm, _agora)}};
}

// ---------------------------------------------------------------- page

RelatosAdminPageState::RelatosAdminPageState(QObject *parent) : QObject(parent) { carregar(); }

void RelatosAdminPageState::setSoDesteApp(bool s) {
  if (s == _soDesteApp) return;
  _soDesteApp = s;
  Q_EMIT mudou();
  carregar();
}

void RelatosAdminPageState::setFiltroStatus(const QString &f) {
  // An unknown name leaves the current filter as it was, since the value is passed on as it stands
  // to `relatosVisiveis`.
  if (f == _filtroStatus ||
      (f != u"aguardando" && f != u"aprovados" && f != u"encerrados" && f != u"todos"))
    return;
  _filtroStatus = f;
  _recalcular();
}

void RelatosAdminPageState::setFiltroPrioridade(const QString &f) {
  if (f == _filtroPrioridade || (f != u"todas" && f != u"alta" && f != u"normal")) return;
  _filtroPrioridade = f;
  _recalcular();
}

void RelatosAdminPageState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  // The text has a signal of its own, so bindings on it do not run again at each `mudou` of a load
  // or a filter.
  Q_EMIT buscaMudou();
  _recalcular();
}

std::vector<int> RelatosAdminPageState::_visiveis() const {
  return operacoes::relatosVisiveis(_relatos, _filtroStatus, _filtroPrioridade, _busca);
}

void RelatosAdminPageState::_recalcular() {
  // Has to follow every change to `_relatos`, because the old indices mean nothing in the new
  // vector. The clock is read once here, so the ages in the list are all measured from the same
  // moment.
  _modelo.trocar(&_relatos, _visiveis(), ganchosDaAdmin().agora());
  Q_EMIT mudou();
}

QVariantList RelatosAdminPageState::metricas() const {
  auto m = [](const char *icone, int valor, const char *rotulo, const char *tom) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), QString::number(valor)},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), QString()},
                       {QStringLiteral("tom"), QString::fromLatin1(tom)},
                       {QStringLiteral("tocavel"), true}};
  };
  // These counts cover every report held, whatever the filters hide.
  const operacoes::ContagemDeRelatos &c = _contagem;
  return {m("relatar", c.aguardando, "aguardando", c.aguardando == 0 ? "success" : "warning"),
          m("caixaMarcada", c.aprovados, "aprovados", "success"),
          m("!", c.alta, "prioridade alta", c.alta == 0 ? "neutral" : "danger")};
}

QString RelatosAdminPageState::linhaDeEspera() const {
  // Loading comes first, so a count left from the previous answer is not presented as current.
  if (_carregando) return t("Carregando...");
  if (_contagem.aguardando > 0) return QString::number(_contagem.aguardando) + u' ' + t("esperando o seu aval");
  return t("Nada esperando o seu aval.");
}

QString RelatosAdminPageState::resultado() const {
  return admin::contagemDeResultados(nVisiveis(), nRelatos());
}

void RelatosAdminPageState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> RelatosAdminPageState::_carregar() {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  std::vector<operacoes::Relato> novos;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    auto relatos = cliente->relatos(_soDesteApp ? kOrigensDoApp : QString());
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    Json resposta = co_await relatos;
    // A service that ignores "limite" sends a hundred thousand: they are
    // read, and their answer freed, on a worker.
    struct Lidos {
      std::vector<operacoes::Relato> relatos;
      bool invalida = false;
    };
    auto leitura = noTrabalhador([r = std::move(resposta)]() mutable {
      Lidos l;
      try {
        l.relatos = operacoes::lerRelatos(r);
      } catch (const std::exception &) {
        // Carried back as a flag so that the page raises its own message in place of the parser's.
        l.invalida = true;
      }
      // Without this the captured answer would live until the lambda itself is destroyed, on
      // whichever thread that happens.
      r = Json();
      return l;
    });
    Lidos lidos = co_await leitura;
    if (lidos.invalida) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
    novos = std::move(lidos.relatos);
  } catch (...) {
    falha = std::current_exception();
  }
  // One check covers both waits, the request and the parsing. If switching the origin takes
  // `_geracao` from 1 to 2 while load 1 is being parsed, its list is dropped here and the flag is
  // left to load 2.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    // After a failure that is not a refusal, the earlier reports stay listed under the error.
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays on screen.
    if (admin::recusada(falha)) {
      // The model lets go before the vector is emptied; otherwise its indices would point past the
      // end.
      _modelo.trocar(nullptr, {}, QDateTime());
      _relatos.clear();
    }
  } else {
    // Detached here too, since the move releases the reports that the model's rows refer to.
    _modelo.trocar(nullptr, {}, QDateTime());
    _relatos = std::move(novos);
  }
  // Counted again on failure as well, so the counters match the vector whether it was replaced,
  // emptied or kept.
  _contagem = operacoes::contarRelatos(_relatos);
  _carregando = false;
  _recalcular();
}

QString RelatosAdminPageState::perguntaTitulo() const {
  return _pendente ? operacoes::tituloDaDecisao(_pendente->acao) : QString();
}
QString RelatosAdminPageState::perguntaTexto() const {
  return _pendente ? operacoes::textoDaDecisao(_pendente->acao, _pendente->relato.titulo) : QString();
}
QString RelatosAdminPageState::perguntaIcone() const {
  if (!_pendente) return {};
  return _pendente->acao == u"complete" ? QStringLiteral("certo") : QStringLiteral("caixaMarcada");
}

void RelatosAdminPageState::pedirDecisao(int linha, const QString &acao) {
  const operacoes::Relato *r = _modelo.em(linha);
  // A row that no longer exists or an unknown action opens nothing. A valid request replaces a
  // question still open.
  if (!r || (acao != u"approve" && acao != u"requeue" && acao != u"complete")) return;
  // The question holds its own copy: a reload meanwhile changes nothing of
  // what is being decided.
  _pendente = Pendente{*r, acao};
  Q_EMIT perguntaMudou();
}

void RelatosAdminPageState::confirmar() {
  if (!_pendente) return;
  // Taken out and cleared before the request starts, so a second confirmation finds nothing
  // pending and sends nothing.
  Pendente p = std::move(*_pendente);
  _pendente.reset();
  Q_EMIT perguntaMudou();
  _tarefas.iniciar(_decidir(std::move(p.relato), std::move(p.acao)));
}

void RelatosAdminPageState::cancelar() {
  if (!_pendente) return;
  _pendente.reset();
  Q_EMIT perguntaMudou();
}

void RelatosAdminPageState::_mostrar(const QString &texto) {
  // Stored before the signal, so a slot that reads `ultimaBarra` finds the text it was just given.
  _ultimaBarra = texto;
  Q_EMIT barra(texto);
}

// The arguments are held by value because the coroutine goes on after `confirmar` has returned and
// its local copy is gone.
QCoro::Task<void> RelatosAdminPageState::_decidir(operacoes::Relato relato, QString acao) {
  Guarda eu(this);
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) co_return;
    auto decisao = cliente->decidirRelato(relato.id, acao);
    const Json resposta = co_await decisao;
    if (!eu) co_return;
    bool aceita = false;
    const QString texto = operacoes::barraDaDecisao(acao, resposta, aceita);
    _mostrar(texto);
    // A decision that was not accepted shows its bar and leaves the list alone.
    if (!aceita) co_return;
  } catch (...) {
    if (eu) _mostrar(admin::textoDaFalha(std::current_exception()));
    co_return;
  }
  // Kept outside the try: `_carregar` puts its own failures in `_erro`, so they do not replace the
  // bar of a decision that went through.
  auto recarga = _carregar();
  co_await recarga;
}
