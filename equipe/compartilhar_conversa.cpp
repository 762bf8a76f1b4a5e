/*
 * Turns one of the person's own chats into a shared AI room and reports each outcome through the
 * callbacks in `Telas`. The small functions pick what is sent (model, mode, text history) and say
 * whether sharing can be offered; `compartilharConversa` runs the flow. It goes from the choice of
 * destination to the reading of messages, the request that creates the room, the remembered entry
 * in `caixa`, the e-mail invitations and the opening of the room. A set of chat ids shared by the
 * calls keeps one chat from being shared twice at once.
 */
#include "equipe/compartilhar_conversa.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/banco/db.h"
#include "data/base/guarda.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"

#include <QSet>

namespace compartilhar {

namespace {
QString traduzido(const QString &s) { return Idioma::instance().texto(s); }

// Chats whose share is on its way: a second ask meanwhile does nothing.
QSet<QString> &emCurso() {
  // Made on first use and kept until the program ends. It has no lock, so the flow must run on a
  // single thread.
  static QSet<QString> s;
  return s;
}
} // namespace

QString modeloDe(const Conversation &c, const std::optional<ProviderProfile> &daConta) {
  const QString modelo = c.model.trimmed();
  // The chat's model counts only when its provider is the account's own: " m1 " on that provider
  // gives "m1", while the same name on another provider, or a blank one, falls to the default
  // below.
  if (daConta && c.providerId == daConta->id && !modelo.isEmpty()) return modelo;
  return QStringLiteral("Vexora");
}

QString modoDe(const Conversation &c) { return c.codigo ? QStringLiteral("code") : QStringLiteral("zade"); }

Json mensagensDe(const QList<Message> &mensagens) {
  Json r = Json::array();
  for (const Message &m : mensagens) {
    // Other roles stay out of the shared history.
    if (m.role != u"user" && m.role != u"assistant") continue;
    const QString texto = m.text().trimmed();
    // A message of nothing but whitespace trims to empty and is skipped, so the array may be
    // shorter than the list, or empty.
    if (texto.isEmpty()) continue;
    r.push_back(Json{{"papel", json::u8(m.role)}, {"texto", json::u8(texto)}});
  }
  return r;
}

// Needs both the service's offer and at least one team marked `ativa`; inactive teams alone are
// not enough.
bool podeCompartilharComEquipe(const EquipeEstado &e) {
  if (!e.visivel) return false;
  for (const ResumoEquipe &r : e.equipes)
    if (r.ativa) return true;
  return false;
}

bool podeAdicionarPessoas(const AppState &a) { return a.conta && !a.conta->email.trimmed().isEmpty(); }

// `c` and `telas` are taken by value and live in the coroutine's frame across every wait. `db`,
// `estado` and `caixa` are references used after waits, so the caller must keep them alive; `eu`
// watches only `caixa`.
QCoro::Task<void> compartilharConversa(Conversation c, Telas telas, Db &db, AppState &estado, CaixaDaEquipe &caixa,
                                       bool preferirEquipe) {
  Guarda eu(&caixa);
  if (const std::optional<ConversaDaCaixa> sala = caixa.compartilhadaDe(c.id)) {
    if (telas.abrirPessoas) {
      auto pessoas = telas.abrirPessoas(sala->mapa());
      GUARDADO(eu, co_await pessoas);
    }
    caixa.reiniciar();
    co_return;
  }
  // A chat without an id has nothing to be remembered under, and without `escolher` there is no
  // way to get a destination.
  if (c.id.isEmpty() || emCurso().contains(c.id) || !telas.escolher) co_return;
  // Marked before the first wait of this path, so a second call made while the chooser is open
  // already finds the id.
  emCurso().insert(c.id);
  const QString id = c.id;
  // Its destructor frees the id on every way out, be it an early return, an exception or the end,
  // so the chat can be shared again after a failure. It keeps its own copy of the id.
  struct Soltar {
    QString id;
    ~Soltar() { emCurso().remove(id); }
  } soltar{id};

  auto escolha = telas.escolher(preferirEquipe);
  GUARDADO(eu, const std::optional<acoes_equipe::DestinoDoCompartilhar> destino = co_await escolha);
  // No destination, or a screen closed meanwhile, ends the flow before anything is read or sent.
  if (!destino || !telas.naTela()) co_return;

  // Read only after the choice, so messages stored while the chooser was open go along too.
  auto leitura = db.listMessages(c.id);
  GUARDADO(eu, const QList<Message> lidas = co_await leitura);
  Json mensagens = mensagensDe(lidas);
  const QString modelo = modeloDe(c, estado.syncProvider());
  const QString modo = modoDe(c);

  // Holding `telas` by reference works because it is a parameter kept in this coroutine's frame,
  // which outlives the lambda.
  auto avisar = [&telas](const QString &texto) {
    if (telas.naTela() && telas.avisar) telas.avisar(texto);
  };
  QString salaId, equipeId;
  try {
    // Without a team id the destination is people: the service makes the room and its answer names
    // both the room and the team that holds it. With one, the room is created inside that team and
    // the answer is the room itself.
    if (!destino->equipeId) {
      Json pessoas = Json::array();
      for (const QString &p : destino->pessoas) pessoas.push_back(json::u8(p));
      Json corpo = Json::object();
      corpo["titulo"] = json::u8(c.title);
      corpo["modelo"] = json::u8(modelo);
      corpo["modo"] = json::u8(modo);
      corpo["origem"] = json::u8(c.id);
      corpo["pessoas"] = std::move(pessoas);
      corpo["mensagens"] = std::move(mensagens);
      OpcoesDaEquipe o;
      o.corpo = std::move(corpo);
      auto pedido = EquipeApi::pedir("POST", QStringLiteral("/compartilhar"), std::move(o));
      GUARDADO(eu, const Json r = co_await pedido);
      // The checks run left to right, so the index is reached only on an object that has the key;
      // any other answer leaves `sala` an empty object.
      const Json sala = r.is_object() && r.contains("sala") && r["sala"].is_object() ? r["sala"] : Json::object();
      salaId = equipe::texto(sala, "id");
      equipeId = equipe::texto(r, "equipe_id");
    } else {
      Json membros = Json::array();
      for (const QString &m : destino->membros) membros.push_back(json::u8(m));
      Json corpo = Json::object();
      corpo["tipo"] = "ia";
      corpo["titulo"] = json::u8(c.title);
      corpo["modelo"] = json::u8(modelo);
      corpo["modo"] = json::u8(modo);
      corpo["origem"] = json::u8(c.id);
      corpo["membros"] = std::move(membros);
      corpo["mensagens"] = std::move(mensagens);
      OpcoesDaEquipe o;
      o.corpo = std::move(corpo);
      // Kept outside the `try` because the remembered entry and the opening of the room need it
      // later.
      equipeId = *destino->equipeId;
      auto pedido = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(equipeId) + QStringLiteral("/salas"), std::move(o));
      GUARDADO(eu, const Json r = co_await pedido);
      salaId = equipe::texto(r, "id");
    }
  } catch (...) {
    if (eu) avisar(textoDoErroDaEquipe(std::current_exception()));
    // Nothing has been remembered at this point, so a later attempt starts from the chooser again.
    co_return;
  }
  // Remembered before the invitations, so one that fails does not lose the link between the chat
  // and its room.
  if (!salaId.isEmpty()) {
    Json lembrada = Json::object();
    lembrada["id"] = json::u8(salaId);
    lembrada["tipo"] = "ia";
    lembrada["nome"] = json::u8(c.title);
    lembrada["origem"] = json::u8(c.id);
    lembrada["equipe_id"] = json::u8(equipeId);
    // True for a room shared with people, false for one created in a chosen team.
    lembrada["pessoal"] = !destino->equipeId.has_value();
    caixa.lembrarCompartilhada(c.id, std::move(lembrada));
  }
  if (!destino->equipeId) {
    // Sent one after another, each with its own `try`: with three addresses and a failure on the
    // second, one notice appears and the third is still invited.
    for (const QString &email : destino->emails) {
      try {
        OpcoesDaEquipe o;
        Json corpo = Json::object();
        corpo["email"] = json::u8(email);
        o.corpo = std::move(corpo);
        auto convite = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(equipeId) + QStringLiteral("/convites"), std::move(o));
        GUARDADO(eu, co_await convite);
      } catch (...) {
        if (!eu) co_return;
        avisar(textoDoErroDaEquipe(std::current_exception()));
      }
    }
  }
  // The room exists by now, so the inbox is restarted even when the screen that asked is gone.
  caixa.reiniciar();
  if (!telas.naTela()) co_return;
  if (!destino->equipeId)
    avisar(traduzido(QStringLiteral("Conversa compartilhada.")));
  else
    avisar(traduzido(QStringLiteral("Conversa compartilhada com")) + u' ' + destino->equipeNome + u'.');
  if (!telas.abrirSala) co_return;
  // A failure here concerns only the opening; the room stays shared and remembered.
  try {
    auto abrir = telas.abrirSala(salaId, equipeId);
    GUARDADO(eu, co_await abrir);
  } catch (...) {
    if (eu) avisar(textoDoErroDaEquipe(std::current_exception()));
  }
}

} // namespace compartilhar
