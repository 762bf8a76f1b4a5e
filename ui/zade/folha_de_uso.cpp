/*
 * Computes what the open usage sheet shows from two sources: the application state, read again on
 * each rebuild, and the last good account reply, kept in _resposta. The constructor rebuilds once,
 * starts the first fetch and, for usage managed by the service, polls with silent fetches. Notices
 * of the state pass through a single-shot timer, while the end of a fetch or a new conversation id
 * rebuilds directly. Only reconstruir() writes the exposed figures, and it emits mudou last, so
 * the view reads values computed together.
 */
#include "ui/zade/folha_de_uso.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QDateTime>
#include <algorithm>

namespace {
GanchosDoZade &g() { return ServicosDoZade::instance().ganchos; }

// The fraction is clamped because a count may pass its quota: 120 of 100 gives 1.2 and fills the
// bar at 1.0. Neutral rows pass 0 and carry only their text.
QVariantMap faixa(const QString &rotulo, const QString &valor, double fracao, const QString &cor, bool neutro,
                  const QString &reinicia = {}) {
  return {{QStringLiteral("rotulo"), rotulo},   {QStringLiteral("valor"), valor},
          {QStringLiteral("fracao"), std::clamp(fracao, 0.0, 1.0)},
          {QStringLiteral("cor"), cor},         {QStringLiteral("neutro"), neutro},
          {QStringLiteral("reinicia"), reinicia}};
}

QVariantMap barra(const QString &rotulo, qint64 conta, qint64 teto, const QString &cor, const QString &reinicia) {
  // A quota of zero gives an empty bar instead of a division by zero; 30 of 120 gives 0.25.
  const double f = teto != 0 ? static_cast<double>(conta) / static_cast<double>(teto) : 0.0;
  return faixa(rotulo, formatarNumero(double(conta)) + QStringLiteral(" / ") + formatarNumero(double(teto)), f, cor, false,
               reinicia);
}

QVariantMap linhaDoComponente(const QString &cor, const QString &rotulo, qint64 tokens, const QString &pct) {
  return {{QStringLiteral("cor"), cor}, {QStringLiteral("rotulo"), rotulo},
          {QStringLiteral("valor"), folhas::tokensCompactos(tokens)}, {QStringLiteral("pct"), pct}};
}

// The count is passed apart from the items because the two differ: two action labels and three
// MCPs count 5, yet the MCPs share a single line.
QVariantMap sanfona(const QString &titulo, const QString &icone, qint64 contagem, const QStringList &itens,
                    const QString &vazio) {
  return {{QStringLiteral("titulo"), titulo}, {QStringLiteral("icone"), icone},
          {QStringLiteral("contagem"), contagem}, {QStringLiteral("itens"), itens},
          {QStringLiteral("vazio"), vazio}};
}
} // namespace

// One shared instance, returned by reference so that it can be changed. A sheet copies the
// intervals into its timers when constructed, so a later change reaches only sheets created
// afterwards.
TemposDaFolhaDeUso &temposDaFolhaDeUso() {
  static TemposDaFolhaDeUso t;
  return t;
}

EstadoDaFolhaDeUso::EstadoDaFolhaDeUso(QObject *parent) : QObject(parent) {
  _adiamento.setSingleShot(true);
  _adiamento.setInterval(temposDaFolhaDeUso().reconstrucao);
  connect(&_adiamento, &QTimer::timeout, this, &EstadoDaFolhaDeUso::reconstruir);
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &EstadoDaFolhaDeUso::_mudouNoZade);
  // Runs before the fetch so that the context panel has figures at once; _carregando starts true,
  // which keeps the quota part in its loading state until the first fetch ends.
  reconstruir();
  _tarefas.iniciar(_buscar(false));
  // Decided once, at construction: a sheet opened while the usage is not managed by the service
  // never starts the periodic timer.
  if (AppState *s = estado(); s && s->usoGerenciadoPeloVexora()) {
    _periodico.setInterval(temposDaFolhaDeUso().periodo);
    connect(&_periodico, &QTimer::timeout, this, [this] {
      ++_batidas;
      // A fetch still running keeps the tick from starting another.
      if (!_buscando) _tarefas.iniciar(_buscar(true));
    });
    _periodico.start();
  }
}

AppState *EstadoDaFolhaDeUso::estado() const { return g().folhas.estado(); }

void EstadoDaFolhaDeUso::definirConversaId(const QString &id) {
  if (id == _conversaId) return;
  _conversaId = id;
  reconstruir();
}

void EstadoDaFolhaDeUso::_mudouNoZade() {
  // An active timer is left alone, since start() would begin its interval again and a steady
  // stream of notices could postpone the rebuild for ever. With 180 ms, notices at 0, 50 and 170
  // ms lead to one rebuild at about 180.
  if (!_adiamento.isActive()) _adiamento.start();
}

// Runs in stages: check that there is an account to ask about, get the key's identity, ask the
// brake for leave, fetch, record the outcome, publish. The sheet or the state may be destroyed at
// either co_await, so both are checked again afterwards.
QCoro::Task<void> EstadoDaFolhaDeUso::_buscar(bool silencioso) {
  Guarda eu(this);
  AppState *s = estado();
  // Each exit with the sheet still alive goes through here; a first fetch that returned without it
  // would leave the body at "carregando".
  auto fim = [&] {
    if (!silencioso) _carregando = false;
    reconstruir();
  };
  const std::optional<ProviderProfile> p = s ? s->syncProvider() : std::nullopt;
  if (!s || !s->usoGerenciadoPeloVexora() || !p) {
    fim();
    co_return;
  }
  // Set before the first suspension, so that a tick arriving while the identity is being read
  // already sees a fetch running.
  _buscando = true;
  QPointer<AppState> st(s);
  GUARDADO(eu, const QString identidade = co_await s->identidadeDaChave(*p));
  // A refusal by the brake is no error: the last reply stays, and the sheet is rebuilt from it.
  if (!st || !st->freioDoUso.podeTentar(identidade, QDateTime::currentDateTimeUtc())) {
    _buscando = false;
    fim();
    co_return;
  }
  // The outcome is kept outside the try block so that success and both kinds of failure reach the
  // same recording step below.
  std::optional<Json> resposta;
  std::optional<LlmException> falha;
  try {
    resposta = co_await st->usoDaConta();
  } catch (const LlmException &e) {
    falha = e;
  } catch (const std::exception &e) {
    falha = LlmException(QString::fromUtf8(e.what()));
  }
  // Recorded before the check on the sheet, because the brake belongs to the application state and
  // must learn the outcome even if the sheet has closed. A null pointer means success.
  if (st) st->freioDoUso.registrar(identidade, QDateTime::currentDateTimeUtc(), falha ? &*falha : nullptr);
  if (!eu) co_return;
  _buscando = false;
  // A failure, or a reply that is not an object, leaves the previous reply in place, so one failed
  // tick does not empty the quotas.
  if (resposta && resposta->is_object()) _resposta = resposta;
  fim();
}

void EstadoDaFolhaDeUso::reconstruir() {
  ++_reconstrucoes;
  AppState *s = estado();
  if (!s) {
    _corpo = QStringLiteral("semResposta");
    Q_EMIT mudou();
    return;
  }
  // The conversation measured and its messages, with the answer that streams.
  std::optional<Conversation> c = s->current;
  // An id other than the current conversation's is looked up in the list; if it is not there, c
  // stays empty and the figures are computed without a conversation.
  if (!_conversaId.isEmpty() && !(s->current && s->current->id == _conversaId)) {
    c.reset();
    for (const Conversation &x : s->conversations)
      if (x.id == _conversaId) c = x;
  }
  QList<Message> lista;
  // s->messages belongs to the current conversation, so it is used only when that is the one
  // measured.
  if (c && s->current && c->id == s->current->id) lista = s->messages;
  if (c)
    if (const auto viva = s->mensagemViva(c->id)) {
      // The streaming answer may already be in the list; adding it again would put the same
      // message into the measurement twice.
      const bool tem = std::any_of(lista.cbegin(), lista.cend(), [&](const Message &m) { return m.id == viva->id; });
      if (!tem) lista << *viva;
    }
  const QString modelo = c && !c->model.isEmpty() ? c->model : QString();
  const UsoDoContextoDetalhado u =
      s->usoContextoDetalhadoDe(lista, c, modelo.isEmpty() ? std::nullopt : std::optional<QString>(modelo));

  _peloVexora = s->usoGerenciadoPeloVexora();
  const bool viaApi = !_peloVexora;
  // Without a known window there is no free space row, and the segments of the bar all come out as
  // zero.
  const bool janelaConhecida = _peloVexora && u.janela > 0;
  const bool automatico =
      _peloVexora && s->modeloGerenciaOProprioContexto(modelo.isEmpty() ? std::nullopt : std::optional<QString>(modelo));
  const bool admin = _peloVexora && s->souAdmin();
  const auto ativo = s->activeProvider();
  // The provider's own choice wins when it is set, even when it is false; the stored setting
  // serves only when there is no active provider or it leaves the choice open.
  const bool autoResumo = ativo && ativo->autoResumo ? *ativo->autoResumo : s->store.autoCompact();
  const qint64 limiteResumo = ativo ? ativo->limiteDeResumo() : s->store.compactLimit();

  // The context window panel.
  QVariantList componentes;
  // The used parts are compared with the tokens used, but the free space with the whole window, so
  // the percentages do not add up to 100. With a window of 1000, 400 used and 300 of them history,
  // the history is 300 of 400 and the free space 600 of 1000.
  componentes << linhaDoComponente(QStringLiteral("#3B82F6"), traduzir("Mensagens"), u.tokensDoHistorico,
                                   folhas::percentual(u.tokensDoHistorico, u.tokensUsados));
  if (u.tokensDasInstrucoes >= 1)
    componentes << linhaDoComponente(QStringLiteral("#F97316"), traduzir("Sistema e ferramentas"), u.tokensDasInstrucoes,
                                     folhas::percentual(u.tokensDasInstrucoes, u.tokensUsados));
  if (u.tokensDoResumo > 0)
    componentes << linhaDoComponente(QStringLiteral("#22C55E"), traduzir("Resumo automático"), u.tokensDoResumo,
                                     folhas::percentual(u.tokensDoResumo, u.tokensUsados));
  if (janelaConhecida)
    componentes << linhaDoComponente(QStringLiteral("contorno"), traduzir("Espaço livre"), u.tokensLivres,
                                     folhas::percentual(u.tokensLivres, u.janela));
  QStringList ferramentas = u.rotulosDeAcoes;
  if (u.totalMcps > 0) ferramentas << traduzir("MCPs ativos") + QStringLiteral(" · ") + QString::number(u.totalMcps);
  QStringList compactacao{traduzir("Mensagens no contexto") + QStringLiteral(" · ") + QString::number(u.totalMensagens),
                          traduzir("Mensagens já resumidas") + QStringLiteral(" · ") + QString::number(u.totalCompactadas)};
  if (autoResumo)
    compactacao << traduzir("Limite automático") + QStringLiteral(" · ") + QString::number(limiteResumo) +
                       QStringLiteral(" tokens");
  const double total = janelaConhecida ? static_cast<double>(u.janela) : 0.0;
  // Segments are fractions of the window, not of the tokens used: 300 tokens in a window of 1000
  // give 0.3, whatever percentage the row beside it states.
  auto parte = [total](qint64 v) { return total > 0 ? std::clamp(static_cast<double>(v) / total, 0.0, 1.0) : 0.0; };
  _painel = {
      {QStringLiteral("cabecalho"),
       folhas::cabecalhoDaJanela(viaApi, automatico, janelaConhecida, u.tokensUsados, u.janela, u.fracao)},
      {QStringLiteral("mensagens"), parte(u.tokensDoHistorico)},
      {QStringLiteral("sistema"), parte(u.tokensDasInstrucoes)},
      {QStringLiteral("resumo"), parte(u.tokensDoResumo)},
      {QStringLiteral("componentes"), componentes},
      {QStringLiteral("nota"), folhas::notaDaJanela(viaApi, s->compactando, automatico, janelaConhecida, u.medido)},
      {QStringLiteral("listas"),
       QVariantList{sanfona(traduzir("Ferramentas da conversa"), QStringLiteral("ferramenta"),
                            u.rotulosDeAcoes.size() + u.totalMcps, ferramentas,
                            traduzir("Nenhuma ferramenta registrada neste chat.")),
                    sanfona(traduzir("Arquivos anexados"), QStringLiteral("clipe"), u.anexos.size(), u.anexos,
                            traduzir("Nenhum arquivo anexado neste chat.")),
                    sanfona(traduzir("Resumo e compactação"), QStringLiteral("comprimir"), u.totalCompactadas,
                            compactacao, QString())}},
  };

  // The plan's quotas.
  const Json r = _resposta.value_or(Json::object());
  // Before the first reply r is an empty object, so the lookups below need no separate case.
  const Json hoje = folhas::objetoDoUso(r, "hoje"), semana = folhas::objetoDoUso(r, "semana");
  // The type is tested before get<bool>(), which throws on another type; a reply with 1 or "true"
  // here counts as not unlimited.
  const bool ilimitado = r.is_object() && r.contains("ilimitado") && r["ilimitado"].is_boolean() && r["ilimitado"].get<bool>();
  const QString base = traduzir("Limites de uso do plano");
  if (viaApi) _titulo = traduzir("Uso e limites") + QStringLiteral(" · ") + traduzir("Via API");
  else if (admin) _titulo = base + QStringLiteral(" · ") + traduzir("Administrador");
  else if (!_resposta) _titulo = base;
  else {
    const Json plano = folhas::objetoDoUso(r, "plano");
    QString nome = json::str(plano, "nome").trimmed();
    if (nome.isEmpty()) nome = json::str(plano, "label").trimmed();
    _titulo = nome.isEmpty() ? base : base + QStringLiteral(" · ") + nome;
  }
  const QString reinicia = folhas::reiniciaEm(folhas::numeroDoUso(folhas::objetoDoUso(r, "reinicia"), "dia_em"));
  _faixas.clear();
  // The order decides which body wins: own API access comes before loading, as it has no quotas to
  // wait for, and the unlimited flag is read only once a reply exists.
  if (viaApi) {
    _corpo = QStringLiteral("api");
    _faixas << faixa(traduzir("Contexto"), traduzir("Não informado"), 0, {}, true)
            << faixa(traduzir("Uso do período"), traduzir("No provedor"), 0, {}, true)
            << faixa(traduzir("Cobrança"), traduzir("No provedor"), 0, {}, true);
  } else if (_carregando) {
    _corpo = QStringLiteral("carregando");
  } else if (admin) {
    _corpo = QStringLiteral("admin");
    for (const char *rotulo : {"Respostas de hoje", "Tokens de hoje", "Últimos 7 dias"})
      _faixas << faixa(traduzir(rotulo), traduzir("Livre"), 0, {}, true);
  } else if (!_resposta) {
    _corpo = QStringLiteral("semResposta");
  } else if (ilimitado) {
    _corpo = QStringLiteral("ilimitado");
  } else {
    _corpo = QStringLiteral("barras");
    // The reset text comes from the day's field, so the two daily bars carry it and the seven-day
    // bar gets none.
    _faixas << barra(traduzir("Respostas de hoje"), folhas::numeroDoUso(hoje, "respostas"),
                     folhas::numeroDoUso(hoje, "limite"), QStringLiteral("#2563EB"), reinicia)
            << barra(traduzir("Tokens de hoje"), folhas::numeroDoUso(hoje, "tokens"),
                     folhas::numeroDoUso(hoje, "limite_tokens"), QStringLiteral("#2DD4BF"), reinicia)
            << barra(traduzir("Últimos 7 dias"), folhas::numeroDoUso(semana, "respostas"),
                     folhas::numeroDoUso(semana, "limite"), QStringLiteral("muted"), QString());
  }
  const qint64 saldo = folhas::numeroDoUso(folhas::objetoDoUso(r, "creditos"), "saldo_centavos");
  const bool noFim = folhas::cotaNoFim(hoje, ilimitado || admin, _resposta.has_value());
  _credito = {{QStringLiteral("valor"), admin ? traduzir("Não utilizado") : folhas::reais(saldo)},
              // An administrator's row states no balance.
              {QStringLiteral("negativo"), !admin && saldo < 0},
              {QStringLiteral("explicacao"), folhas::explicacaoDoCredito(saldo, noFim, admin)}};
  _podeDetalhar = s->syncProvider().has_value();
  Q_EMIT mudou();
}

// After fechar only the shared hooks are used, no member of the sheet.
void EstadoDaFolhaDeUso::abrirCreditos() {
  Q_EMIT fechar();
  g().telas.abrirTela(QStringLiteral("ajustes-creditos"));
}

void EstadoDaFolhaDeUso::detalhar() {
  Q_EMIT fechar();
  g().telas.abrirTela(QStringLiteral("ajustes-uso"));
}
