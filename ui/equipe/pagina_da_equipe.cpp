/*
 * Feeds the team page from the shared EquipeEstado and carries out the page's actions. The getters
 * read that state on each call, and its change signal is passed on as the page's own. Most actions
 * start a coroutine that asks the service, reloads the state and then chooses the team concerned,
 * while `_tarefas` holds it. An opening asked for while no page is ready waits in a static record,
 * from which iniciar() fills its empty inputs.
 */
#include "ui/equipe/pagina_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"

#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "ui/equipe/regras_da_equipe.h"

#include <QPointer>
#include <QVariantMap>
#include <utility>

using traducao::traduzir;

namespace {
// The page started last and one waiting request. `mostrada` turns null by itself when that page is
// destroyed.
struct Abertura {
  QPointer<PaginaDaEquipe> mostrada;
  QString equipe, convite, sala;
};
Abertura &abertura() {
  static Abertura a;
  return a;
}
} // namespace

void PaginaDaEquipe::pedirAbertura(const QString &equipeId, const QString &convite, const QString &sala) {
  Abertura &a = abertura();
  // A page still in its first load does not take the request directly, as that load makes its own
  // choice of team.
  if (a.mostrada && !a.mostrada->_carregando) {
    a.mostrada->_tarefas.iniciar(a.mostrada->_aplicar(equipeId, convite, sala));
    return;
  }
  // All three are overwritten, so a newer request replaces the older one whole, even where its
  // values are empty.
  a.equipe = equipeId;
  a.convite = convite;
  a.sala = sala;
}

// The arguments are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<void> PaginaDaEquipe::_aplicar(QString equipeId, QString convite, QString sala) {
  Guarda eu(this);
  if (!equipeId.isEmpty()) {
    GUARDADO(eu, co_await _estado.escolher(equipeId));
  }
  // Comes after the team choice, so that without a given team the room opens under the one active
  // now.
  if (!sala.isEmpty()) SalaNaTela::abrirSalaDaEquipe(sala, equipeId.isEmpty() ? this->equipeId() : equipeId);
  if (!convite.isEmpty()) co_await _abrirConvite(convite);
}

PaginaDaEquipe::PaginaDaEquipe(QObject *parent) : QObject(parent), _estado(EquipeEstado::instance()) {
  connect(&_estado, &EquipeEstado::mudou, this, &PaginaDaEquipe::mudou);
}

bool PaginaDaEquipe::temEquipe() const { return _estado.ativa().has_value(); }
QString PaginaDaEquipe::equipeId() const { return _estado.ativa() ? _estado.ativa()->id : QString(); }
QString PaginaDaEquipe::conta() const { return EquipeApi::contaId().value_or(QString()); }
QString PaginaDaEquipe::nome() const {
  return _estado.ativa() ? _estado.ativa()->nome : traduzir(QStringLiteral("Equipe"));
}
QString PaginaDaEquipe::papel() const { return _estado.ativa() ? _estado.ativa()->papel : QString(); }
QString PaginaDaEquipe::resumo() const {
  // The role is handed over for admins only; other members get an empty one.
  const auto a = _estado.ativa();
  // Who is online comes with the team inbox.
  return a ? regras_equipe::resumoDaEquipe(a->membros, 0, a->souAdmin() ? a->papel : QString()) : QString();
}
QString PaginaDaEquipe::corDoLogo() const { return regras_equipe::corDe(equipeId()).name(QColor::HexArgb); }
QString PaginaDaEquipe::inicial() const { return equipe::_inicial(nome()); }

QVariantList PaginaDaEquipe::equipes() const {
  QVariantList r;
  // Empty when no team is active, so no row with an id is marked.
  const QString ativa = equipeId();
  for (const ResumoEquipe &e : _estado.equipes)
    r << QVariantMap{{QStringLiteral("id"), e.id},
                     {QStringLiteral("nome"), e.nome},
                     {QStringLiteral("naoLidas"), e.naoLidas},
                     {QStringLiteral("ativa"), e.id == ativa}};
  return r;
}

QVariantList PaginaDaEquipe::convites() const {
  QVariantList r;
  for (const ConviteEquipe &c : _estado.convites)
    r << QVariantMap{{QStringLiteral("id"), c.id},
                     {QStringLiteral("titulo"), QString(traduzir(QStringLiteral("Convite")) + QStringLiteral(": ") + c.equipeNome)},
                     {QStringLiteral("de"), QString(traduzir(QStringLiteral("De")) + u' ' + c.convidadoPor)},
                     {QStringLiteral("token"), c.token}};
  return r;
}

void PaginaDaEquipe::iniciar() {
  // A second call does nothing, so the inputs are read and the first load started once per page.
  if (_iniciada) return;
  _iniciada = true;
  Abertura &a = abertura();
  a.mostrada = this;
  // An input already set on the page wins over the waiting one. The exchange empties the record as
  // it reads, so a later page does not repeat the same opening.
  if (_equipeInicial.isEmpty()) _equipeInicial = std::exchange(a.equipe, {});
  if (_conviteInicial.isEmpty()) _conviteInicial = std::exchange(a.convite, {});
  if (_salaInicial.isEmpty()) _salaInicial = std::exchange(a.sala, {});
  _estado.ligar();
  _tarefas.iniciar(_iniciar());
}

QCoro::Task<void> PaginaDaEquipe::_iniciar() {
  Guarda eu(this);
  // The teams are loaded first, then the wanted one is chosen, and only then does the page stop
  // loading, so it leaves that state with the right team. The room and the invitation follow,
  // since the room needs the resulting team id.
  GUARDADO(eu, co_await _estado.carregar());
  if (!_equipeInicial.isEmpty()) {
    GUARDADO(eu, co_await _estado.escolher(_equipeInicial));
  }
  // From here on pedirAbertura applies its requests to this page at once.
  _carregando = false;
  Q_EMIT mudou();
  if (!_salaInicial.isEmpty()) SalaNaTela::abrirSalaDaEquipe(_salaInicial, equipeId());
  if (!_conviteInicial.isEmpty()) co_await _abrirConvite(_conviteInicial);
}

void PaginaDaEquipe::recarregar() { _tarefas.iniciar(_estado.carregar()); }
void PaginaDaEquipe::escolher(const QString &id) { _tarefas.iniciar(_estado.escolher(id)); }
void PaginaDaEquipe::criar(const QString &nome) { _tarefas.iniciar(_criar(nome)); }
void PaginaDaEquipe::abrirConvite(const QString &texto) { _tarefas.iniciar(_abrirConvite(texto)); }
void PaginaDaEquipe::entrar(const QString &texto) { _tarefas.iniciar(_entrar(texto)); }
void PaginaDaEquipe::responder(const QString &token, bool sim) { _tarefas.iniciar(_responder(token, sim)); }

QCoro::Task<void> PaginaDaEquipe::_criar(QString nome) {
  nome = nome.trimmed();
  // A blank name ends here, with no request and no message.
  if (nome.isEmpty()) co_return;
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.corpo = Json{{"nome", json::u8(nome)}};
    auto pedido = EquipeApi::pedir("POST", QString(), o);
    GUARDADO(eu, const Json r = co_await pedido);
    // The reload comes before the choice, so the list can already hold the new team when its id is
    // chosen.
    GUARDADO(eu, co_await _estado.carregar());
    GUARDADO(eu, co_await _estado.escolher(equipe::texto(r, "id")));
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  // `falha` carries the text out of the try block; the signal is sent only if `eu` still holds
  // after the waits.
  if (!falha.isEmpty() && eu) Q_EMIT aviso(falha);
}

// Only looks the invitation up and accepts nothing. The trimmed text goes to the service as the
// token and then out again with conviteAberto, ready for entrar().
QCoro::Task<void> PaginaDaEquipe::_abrirConvite(QString texto) {
  texto = texto.trimmed();
  if (texto.isEmpty()) co_return;
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.query = Consulta{{QStringLiteral("token"), texto}};
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/convite"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    // With inviter X and team Y the untranslated sentence reads: X convidou você para a equipe
    // "Y".
    Q_EMIT conviteAberto(equipe::texto(r, "convidado_por") + u' ' +
                             traduzir(QStringLiteral("convidou você para a equipe")) + QStringLiteral(" \"") +
                             equipe::texto(r, "equipe_nome") + QStringLiteral("\"."),
                         texto);
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty() && eu) Q_EMIT aviso(falha);
}

QCoro::Task<void> PaginaDaEquipe::_entrar(QString texto) {
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.corpo = Json{{"token", json::u8(texto)}};
    auto pedido = EquipeApi::pedir("POST", QStringLiteral("/convite/aceitar"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    GUARDADO(eu, co_await _estado.carregar());
    // This reply names the team in `equipe_id`, while the one to a creation uses `id`.
    GUARDADO(eu, co_await _estado.escolher(equipe::texto(r, "equipe_id")));
    // Sent last inside the try block, so a failed reload or choice gives the error text instead of
    // this message.
    Q_EMIT aviso(traduzir(QStringLiteral("Você entrou na equipe.")));
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty() && eu) Q_EMIT aviso(falha);
}

QCoro::Task<void> PaginaDaEquipe::_responder(QString token, bool sim) {
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.corpo = Json{{"token", json::u8(token)}};
    auto pedido = EquipeApi::pedir("POST", sim ? QStringLiteral("/convite/aceitar") : QStringLiteral("/convite/recusar"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    // Needed for a refusal too, so that the list of invitations is read afresh after the answer.
    GUARDADO(eu, co_await _estado.carregar());
    // A refusal leaves the active team as it is, for there is no new one to choose.
    if (sim) {
      GUARDADO(eu, co_await _estado.escolher(equipe::texto(r, "equipe_id")));
    }
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty() && eu) Q_EMIT aviso(falha);
}
