/*
 * Holds the people payload of one room and works out what the view shows from it on every read, so
 * no derived value can go stale. Each load or change takes a new generation number when it starts,
 * and its answer is stored only if that number is still the latest and the screen is open. A
 * change answers with a whole new payload, whereas sending or cancelling an invitation is followed
 * by a reload. After encerrar, iniciar has to run before answers are stored again.
 */
#include "ui/equipe/pessoas_na_tela.h"

#include "data/base/traducao.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/sala_da_equipe.h"
#include "ui/equipe/acoes_na_tela.h"

#include <QPointer>

using traducao::traduzir;
using acoes_equipe::PessoasDaConversa;

namespace {
PessoasDaConversa ler(const Json &d, const Json &s) { return PessoasDaConversa(d, s); }
OpcoesDaEquipe comCorpo(Json c) {
  OpcoesDaEquipe o;
  o.corpo = std::move(c);
  return o;
}
} // namespace

// One function shared by all instances, kept in a local static so that it exists on first use. It
// is empty until someone assigns it, so callers test it first.
std::function<void(const QString &)> &PessoasNaTela::copiar() {
  static std::function<void(const QString &)> f;
  return f;
}

// Setting the room loads nothing; iniciar or carregar has to follow.
void PessoasNaTela::definirSala(const QVariantMap &s) {
  _salaQml = s;
  _sala = AcoesDaConversaNaTela::paraJson(s);
  Q_EMIT mudou();
}

QString PessoasNaTela::_idDaSala() const { return equipe::texto(_sala, "id"); }

QString PessoasNaTela::resumo() const { return carregado() ? ler(_dados, _sala).resumo() : QString(); }
bool PessoasNaTela::gerencia() const { return ler(_dados, _sala)._gerencia(); }
bool PessoasNaTela::pessoal() const { return ler(_dados, _sala)._pessoal(); }
bool PessoasNaTela::todaEquipe() const { return ler(_dados, _sala)._todaEquipe(); }
bool PessoasNaTela::mostraTodaEquipe() const { return ler(_dados, _sala).mostraTodaEquipe(); }
int PessoasNaTela::cabem() const {
  // Clamped before narrowing, so a huge value can't wrap round to the wrong sign: 3,000,000,000
  // becomes 1,000,000. The callers below depend on the sign when they test for less than 1.
  return int(std::clamp<qint64>(ler(_dados, _sala)._cabem(), -1'000'000, 1'000'000));
}

QVariantList PessoasNaTela::pessoas() const {
  const PessoasDaConversa p = ler(_dados, _sala);
  const QString eu = EquipeApi::contaId().value_or(QString());
  const QString dono = p.dono();
  // Taken once, so that every row's last-seen text is measured from the same moment.
  const QDateTime agora = QDateTime::currentDateTime();
  QVariantList r;
  for (const Json &x : p._lista("pessoas")) {
    const QString id = equipe::texto(x, "id");
    const bool online = equipe::verdade(x, "online");
    // Starts with the role and adds either the presence or the last-seen time. With neither, the
    // role stands alone.
    QString sub = acoes_equipe::_papel(x);
    if (online) sub += QStringLiteral(" · ") + traduzir(QStringLiteral("online"));
    else if (const qint64 visto = equipe::numero(x, "visto_em"); visto > 0)
      sub += QStringLiteral(" · ") + textoDoVistoPorUltimo(visto, agora);
    // The owner's row never has a menu. A manager who isn't the owner does get one on their own
    // row, but with podeRemover false.
    r << QVariantMap{{QStringLiteral("id"), id},
                     {QStringLiteral("nome"), equipe::texto(x, "nome")},
                     {QStringLiteral("foto"), equipe::texto(x, "foto")},
                     {QStringLiteral("online"), online},
                     {QStringLiteral("titulo"), id == eu && !eu.isEmpty() ? traduzir(QStringLiteral("Você")) : equipe::texto(x, "nome")},
                     {QStringLiteral("subtitulo"), sub},
                     {QStringLiteral("temMenu"), p._gerencia() && id != dono},
                     {QStringLiteral("podeRemover"), id != eu}};
  }
  return r;
}

QVariantList PessoasNaTela::convites() const {
  QVariantList r;
  for (const Json &c : ler(_dados, _sala)._lista("convites"))
    r << QVariantMap{{QStringLiteral("id"), equipe::texto(c, "id")}, {QStringLiteral("email"), equipe::texto(c, "email")}};
  return r;
}

QVariantList PessoasNaTela::candidatos() const {
  QVariantList r;
  for (const Json &c : ler(_dados, _sala)._lista("candidatos"))
    r << QVariantMap{{QStringLiteral("id"), equipe::texto(c, "id")},
                     {QStringLiteral("nome"), equipe::texto(c, "nome")},
                     {QStringLiteral("foto"), equipe::texto(c, "foto")},
                     {QStringLiteral("online"), equipe::verdade(c, "online")}};
  return r;
}

// If a load takes number 1 and a change then takes 2, the load's late answer finds 1 against 2 and
// is dropped. A stored payload also clears the error of an earlier load.
void PessoasNaTela::_aplicar(quint64 geracao, Json dados) {
  if (_encerrada || geracao != _geracao) return;
  _dados = std::move(dados);
  _erro.clear();
}

void PessoasNaTela::iniciar() {
  _encerrada = false;
  // A null value, not an empty object: carregado() tests for an object, so this is what puts the
  // screen back to not loaded.
  _dados = Json();
  _erro.clear();
  _ocupado = false;
  Q_EMIT mudou();
  carregar();
}

void PessoasNaTela::carregar() {
  const QString id = _idDaSala();
  if (id.isEmpty()) {
    _erro = traduzir(acoes_equipe::kSemId);
    Q_EMIT mudou();
    return;
  }
  auto correr = [](QPointer<PessoasNaTela> eu, QString id, quint64 g) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("GET", QStringLiteral("/sala/") + QbSync::segmento(id) + QStringLiteral("/pessoas"));
      Json r = co_await p;
      if (!eu) co_return;
      // An answer that isn't an object is stored as an empty one, which counts as loaded with
      // nothing in it.
      eu->_aplicar(g, r.is_object() ? std::move(r) : Json::object());
    } catch (const std::exception &e) {
      // The error of an overtaken load is dropped as well, or it would cover the newer one. A
      // current error leaves the payload alone, so a list already loaded stays available beside
      // it.
      if (!eu || eu->_encerrada || g != eu->_geracao) co_return;
      eu->_erro = textoDoErroDaEquipe(e);
    }
    if (eu) Q_EMIT eu->mudou();
  };
  // The number is raised as the load starts, not when it answers, which is what makes the last one
  // started win.
  correr(this, id, ++_geracao);
}

void PessoasNaTela::mudar(const QVariantMap &corpo) {
  const QString id = _idDaSala();
  if (id.isEmpty()) {
    Q_EMIT aviso(traduzir(acoes_equipe::kSemId));
    return;
  }
  // If the screen closes before the answer, the flag stays set, and iniciar clears it at the next
  // opening.
  _ocupado = true;
  Q_EMIT mudou();
  auto correr = [](QPointer<PessoasNaTela> eu, QString id, Json corpo, quint64 g, CaixaDaEquipe *caixa) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("POST", QStringLiteral("/sala/") + QbSync::segmento(id) + QStringLiteral("/pessoas"),
                                comCorpo(std::move(corpo)));
      // Once this returns, the caixa is restarted before the screen is checked, because the change
      // has taken place even if nobody is looking any more.
      Json r = co_await p;
      (caixa ? *caixa : CaixaDaEquipe::instance()).reiniciar();
      if (!eu || eu->_encerrada) co_return;
      // Someone who has left needs no new list: the payload isn't stored, and saiu is emitted in
      // place of mudou.
      if (equipe::verdade(r, "saiu")) {
        eu->_ocupado = false;
        Q_EMIT eu->saiu();
        co_return;
      }
      eu->_aplicar(g, r.is_object() ? std::move(r) : Json::object());
    } catch (const std::exception &e) {
      if (!eu || eu->_encerrada) co_return;
      // Sent as a notice rather than kept in erro as a load does, so a failed change leaves the
      // list and its state as they were.
      Q_EMIT eu->aviso(textoDoErroDaEquipe(e));
    }
    eu->_ocupado = false;
    Q_EMIT eu->mudou();
  };
  correr(this, id, AcoesDaConversaNaTela::paraJson(corpo), ++_geracao, caixa);
}

// Switching off has no field of its own: it goes out as a tirar change that names nobody.
void PessoasNaTela::todaAEquipe(bool ligada) {
  if (ligada) mudar({{QStringLiteral("todos"), true}});
  else mudar({{QStringLiteral("tirar"), QVariantList()}});
}

void PessoasNaTela::convidarPorEmail(const QString &email) {
  const QString e = email.trimmed();
  if (e.isEmpty()) return;
  // A full conversation is stopped here, before any request is made.
  if (cabem() < 1) {
    Q_EMIT aviso(traduzir(QStringLiteral("Uma conversa compartilhada tem até 4 pessoas.")));
    return;
  }
  auto correr = [](QPointer<PessoasNaTela> eu, QString equipeId, QString e) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(equipeId) + QStringLiteral("/convites"),
                                comCorpo(Json{{"email", json::u8(e)}}));
      co_await p;
      if (!eu || eu->_encerrada) co_return;
      Q_EMIT eu->aviso(traduzir(QStringLiteral("Convite enviado.")));
      // Brings the new invitation into the list. This load takes a new generation, so it also
      // overrides the answer of a change still on its way.
      eu->carregar();
    } catch (const std::exception &x) {
      if (eu && !eu->_encerrada) Q_EMIT eu->aviso(textoDoErroDaEquipe(x));
    }
  };
  // The team's id is read now and copied into the coroutine, so setting another room during the
  // wait doesn't redirect the request.
  correr(this, ler(_dados, _sala).equipeId(), e);
}

void PessoasNaTela::copiarLink() {
  if (cabem() < 1) {
    Q_EMIT aviso(traduzir(QStringLiteral("Uma conversa compartilhada tem até 4 pessoas.")));
    return;
  }
  auto correr = [](QPointer<PessoasNaTela> eu, QString equipeId) -> QCoro::Task<void> {
    try {
      // The 72 hours asked for here are the 3 days promised in the notice below; change both
      // together.
      auto p = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(equipeId) + QStringLiteral("/convites"),
                                comCorpo(Json{{"link", true}, {"horas", 72}}));
      const Json r = co_await p;
      if (!eu || eu->_encerrada) co_return;
      if (copiar()) copiar()(equipe::texto(r, "link"));
      Q_EMIT eu->aviso(traduzir(QStringLiteral("Link copiado. Vale por 3 dias.")));
    } catch (const std::exception &x) {
      if (eu && !eu->_encerrada) Q_EMIT eu->aviso(textoDoErroDaEquipe(x));
    }
  };
  correr(this, ler(_dados, _sala).equipeId());
}

// The invitation leaves the list only through the reload after the server has agreed, so a failed
// cancel leaves it visible.
void PessoasNaTela::cancelarConvite(const QString &id) {
  auto correr = [](QPointer<PessoasNaTela> eu, QString equipeId, QString id) -> QCoro::Task<void> {
    try {
      auto p = EquipeApi::pedir("DELETE", QStringLiteral("/") + QbSync::segmento(equipeId) + QStringLiteral("/convites/") +
                                              QbSync::segmento(id));
      co_await p;
      if (eu && !eu->_encerrada) eu->carregar();
    } catch (const std::exception &x) {
      if (eu && !eu->_encerrada) Q_EMIT eu->aviso(textoDoErroDaEquipe(x));
    }
  };
  correr(this, ler(_dados, _sala).equipeId(), id);
}
