/*
 * Runs the polling loop of the signed-in account and turns each answer into the room list, the
 * arrivals to announce and a change signal. Control starts in ligar, which checks the account; a
 * changed account clears the state and restarts the loop, and the loop gives each answer to
 * aplicar. The counter geracao ties these together: raising it retires the running loop, which
 * compares its own number after every wait. The other shared value is seq, stored by aplicar and
 * sent back as the next request's starting point.
 */
#include "equipe/caixa_da_equipe.h"

#include "core/conversa/app_state.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "equipe/equipe_api.h"
#include "equipe/esperas.h"
#include "llm/llm_exception.h"

#include <QGuiApplication>
#include <QRegularExpression>

using namespace std::chrono;

CaixaDaEquipe::CaixaDaEquipe(AppState &estado, Temporizacao temporizacao, QObject *parent)
    : QObject(parent), _estado(estado), _temporizacao(std::move(temporizacao)) {}

CaixaDaEquipe::~CaixaDaEquipe() { dispose(); }

namespace {
CaixaDaEquipe *&instalada() {
  static CaixaDaEquipe *c = nullptr;
  return c;
}
} // namespace

CaixaDaEquipe &CaixaDaEquipe::instance() {
  if (!instalada()) instalada() = new CaixaDaEquipe(AppState::instance());
  return *instalada();
}

// Only swaps the pointer; the instance held before is not deleted. After a null, instance() makes
// a new one.
void CaixaDaEquipe::instalar(CaixaDaEquipe *c) { instalada() = c; }

CaixaDaEquipe *CaixaDaEquipe::existente() { return instalada(); }

void CaixaDaEquipe::ligar() {
  if (ligada) return;
  ligada = true;
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    _vida = connect(app, &QGuiApplication::applicationStateChanged, this,
                    &CaixaDaEquipe::didChangeAppLifecycleState);
  }
  _ouvinte = connect(&_estado, &AppState::mudou, this, &CaixaDaEquipe::_conferirConta);
  // Called once by hand, since an account already signed in would otherwise wait for the next
  // state change.
  _conferirConta();
}

void CaixaDaEquipe::dispose() {
  // A loop suspended in a wait sees the new number when it resumes and stops.
  ++geracao;
  disconnect(_ouvinte);
  disconnect(_vida);
}

void CaixaDaEquipe::didChangeAppLifecycleState(Qt::ApplicationState estado) {
  const bool antes = emFrente;
  emFrente = estado == Qt::ApplicationActive;
  // Only the change from behind to front signals; a repeated active state does not.
  if (emFrente && !antes) Q_EMIT voltouAFrente();
}

void CaixaDaEquipe::_conferirConta() {
  const std::optional<QString> agora = EquipeApi::contaId();
  // The state signals many kinds of change, so an unchanged account must leave the rooms and the
  // running loop alone.
  if (agora == conta) return;
  conta = agora;
  conversas.clear();
  carregada = false;
  // The position and the remembered messages belong to the old account; the new one starts from 0
  // and its first answer announces nothing.
  seq = 0;
  ultimas.clear();
  feitasNestaExecucao.clear();
  Q_EMIT mudou();
  reiniciar();
}

// Keeps the rooms and seq. Without an account it only retires the old loop.
void CaixaDaEquipe::reiniciar() {
  const quint64 g = ++geracao;
  if (conta) _laco(g);
}

milliseconds CaixaDaEquipe::espera(int falhas) {
  return falhas <= 5 ? milliseconds(2000 * falhas) : milliseconds(20'000);
}

QCoro::Task<void> CaixaDaEquipe::_laco(quint64 g) {
  Guarda eu(this);
  int falhas = 0;
  while (eu && geracao == g && conta) {
    const qint64 antes = seq;
    const bool segurou = carregada;
    bool falhou = false;
    bool fim = false;
    try {
      OpcoesDaEquipe o;
      // The first request asks for an immediate answer so the list fills at once; later ones ask
      // the service to hold for kSegurar, 25 s, which fits inside the 45 s limit.
      o.query = Consulta{{QStringLiteral("desde"), QString::number(seq)},
                         {QStringLiteral("espera"), carregada ? QString::number(kSegurar.count()) : QStringLiteral("0")}};
      // The injected limit decides; the client's own is a backstop behind it.
      o.prazo = kPrazo + std::chrono::seconds(15);
      auto pedido = equipe::comPrazo(EquipeApi::pedir("GET", QStringLiteral("/caixa"), std::move(o)), _temporizacao, kPrazo);
      Json r;
      GUARDADO(eu, r = co_await pedido);
      // An answer that arrives after a restart may belong to another account, so it is dropped
      // before it is applied.
      if (geracao != g) co_return;
      aplicar(r);
      falhas = 0;
    } catch (const LlmException &e) {
      falhou = true;
      // These two statuses end the loop instead of retrying; polling resumes only through
      // reiniciar.
      fim = e.status == 401 || e.status == 404;
    } catch (...) {
      falhou = true;
    }
    if (!eu || geracao != g) co_return;
    if (fim) co_return;
    // The pause sits outside the handlers because C++ does not allow co_await inside a catch
    // block.
    if (falhou) {
      auto pausa = equipe::esperar(_temporizacao, espera(++falhas));
      GUARDADO(eu, co_await pausa);
      continue;
    }
    // A service that answers at once without holding: at least a second
    // between answers that moved nothing.
    if (segurou && seq == antes) {
      auto pausa = equipe::esperar(_temporizacao, seconds(1));
      GUARDADO(eu, co_await pausa);
    }
  }
}

// Everything is checked and read before the first field changes. A throw reaches the loop, which
// counts it as a failure.
void CaixaDaEquipe::aplicar(const Json &resposta) {
  if (!resposta.is_object()) throw ErroDeEstado(QStringLiteral("Resposta da caixa ilegível."));
  if (resposta.contains("conversas") && !resposta["conversas"].is_array())
    throw ErroDeEstado(QStringLiteral("Resposta da caixa ilegível."));
  if (resposta.contains("seq") && !resposta["seq"].is_number())
    throw ErroDeEstado(QStringLiteral("Resposta da caixa ilegível."));
  QList<ConversaDaCaixa> novas;
  for (const Json &c : equipe::mapas(resposta, "conversas")) novas << ConversaDaCaixa(c);
  const bool primeira = !carregada;
  for (const ConversaDaCaixa &c : std::as_const(novas)) {
    const std::optional<Json> ultima = c.ultima();
    const QString idDaUltima = ultima ? json::comoTexto(*ultima, "id", QString()) : QString();
    const QString lembrada = ultimas.value(c.id());
    // Remembered before the filter below, so a message skipped as muted or already open is not
    // announced by a later answer. With "a" remembered and "b" now last, "b" is considered once.
    ultimas.insert(c.id(), idDaUltima);
    // The open room is open only while the window is in front.
    const bool aberta = salaAberta && *salaAberta == c.id() && emFrente;
    if (primeira || !ultima || idDaUltima.isEmpty() || idDaUltima == lembrada || equipe::verdade(*ultima, "minha") ||
        equipe::verdade(c.mapa(), "silenciada") || aberta || c.naoLidas() <= 0)
      continue;
    ChegadaNaCaixa chegada{c, {}, {}, {}, {}, 0};
    chegada.autor = json::comoTexto(*ultima, "autor", QString());
    chegada.autorId = json::comoTexto(*ultima, "autor_id", QString());
    if (c.tipo() == u"direta") {
      chegada.foto = c.foto();
    } else {
      // In a room of several people the photo is the author's, and stays empty if the author is
      // not listed.
      for (const Json &p : c.pessoas())
        if (json::comoTexto(p, "id", QString()) == chegada.autorId) {
          chegada.foto = equipe::texto(p, "foto");
          break;
        }
    }
    chegada.texto = textoSemMarcacao(json::comoTexto(*ultima, "texto", QString()));
    chegada.quando = equipe::numero(*ultima, "quando");
    _avisar(chegada);
  }
  conversas = std::move(novas);
  // A room the inbox lists now speaks for its chat itself.
  for (auto it = feitasNestaExecucao.begin(); it != feitasNestaExecucao.end();) {
    bool listada = false;
    for (const ConversaDaCaixa &c : std::as_const(conversas))
      listada = listada || (c.tipo() == u"ia" && equipe::texto(c.mapa(), "origem") == it.key());
    it = listada ? feitasNestaExecucao.erase(it) : std::next(it);
  }
  // An answer without seq keeps the old position.
  if (resposta.contains("seq")) seq = equipe::numero(resposta, "seq");
  carregada = true;
  Q_EMIT mudou();
}

// The order matters: headings are found at line starts, so they go before line breaks become
// spaces. "# Oi **Ana**", a break and "[site](x)" give "Oi Ana site".
QString textoSemMarcacao(const QString &texto) {
  static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))"));
  static const QRegularExpression marcas(QStringLiteral("[*_`~]+"));
  static const QRegularExpression titulos(QStringLiteral(R"(^#+\s*)"), QRegularExpression::MultilineOption);
  static const QRegularExpression brancos(QStringLiteral(R"(\s+)"));
  QString t = texto;
  t.replace(link, QStringLiteral("\\1"));
  t.remove(marcas);
  t.remove(titulos);
  t.replace(brancos, QStringLiteral(" "));
  return t.trimmed();
}
