#include "ui/equipe/seletor_com_quem.h"

#include "core/shell/idioma.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"

namespace {
QString traduzido(const QString &s) { return Idioma::instance().texto(s); }
} // namespace

// The coroutines hold weak pointers to `_vivo`. Its last strong reference goes with this object,
// so `expired()` is what tells them not to use `eu`.
SeletorComQuemNaTela::~SeletorComQuemNaTela() { *_vivo = false; }

QList<ResumoEquipe> SeletorComQuemNaTela::_ativas() const {
  QList<ResumoEquipe> r;
  for (const ResumoEquipe &e : (estado ? *estado : EquipeEstado::instance()).equipes)
    if (e.ativa) r << e;
  return r;
}

QString SeletorComQuemNaTela::_eu() const { return EquipeApi::contaId().value_or(QString()); }

void SeletorComQuemNaTela::iniciar() {
  // The picker is kept between openings: each starts afresh.
  const int abertura = ++_abertura;
  _encerrado = false;
  _escolhida.reset();
  _marcados.clear();
  _emails.clear();
  _conhecidos.clear();
  _membros.clear();
  _erro.clear();
  // Otherwise `destino()` would still give the previous opening's confirmed choice.
  _destino.reset();
  const QList<ResumoEquipe> ativas = _ativas();
  // People are the default unless a team is preferred and one is active. With teams only, the
  // first active team is taken whole, and with no active team nothing is chosen, so `confirmar`
  // returns an empty map.
  if (!_soEquipe && (!_preferirEquipe || ativas.isEmpty()))
    _escolhida = QStringLiteral("pessoal");
  else if (!ativas.isEmpty())
    _escolhida = QStringLiteral("eq:") + ativas.first().id + QStringLiteral(":todos");
  // Connected at the first opening and kept: `iniciar` runs many times on the same object, and a
  // connection per opening would repeat the handler. `estado` must therefore be set before the
  // first call.
  if (!_aoMudarAsEquipes)
    _aoMudarAsEquipes = connect(estado ? estado : &EquipeEstado::instance(), &EquipeEstado::mudou, this, [this] {
      if (_encerrado) return;
      _conferirEquipe();
      Q_EMIT mudou();
    });
  // The reset state is shown at once; the known people arrive later with a signal of their own.
  Q_EMIT mudou();
  if (_soEquipe) return;
  std::weak_ptr<bool> vivo = _vivo;
  // A lambda without captures, as the closure is gone before the answer comes. All it needs is
  // passed as parameters, which live in the coroutine's frame.
  [](SeletorComQuemNaTela *eu, std::weak_ptr<bool> vivo, int abertura) -> QCoro::Task<void> {
    try {
      auto pedido = EquipeApi::pedir("GET", QStringLiteral("/conhecidos"));
      const Json r = co_await pedido;
      // The order matters: `eu` may be read only after `expired()` has said the object is alive.
      if (vivo.expired() || eu->_encerrado || eu->_abertura != abertura) co_return;
      eu->_conhecidos = equipe::mapas(r, "data");
      // A failure to load is silent; the list of known people stays empty and e-mails can still be
      // typed.
      Q_EMIT eu->mudou();
    } catch (...) {
    }
  }(this, vivo, abertura);
}

void SeletorComQuemNaTela::_conferirEquipe() {
  if (!_escolhida || !_escolhida->startsWith(u"eq:")) return;
  const QString id = _escolhida->section(u':', 1, 1);
  for (const ResumoEquipe &e : _ativas())
    if (e.id == id) return;
  _escolhida.reset();
  // The marks belonged to the team that left, so they go with the choice.
  _marcados.clear();
  _erro = traduzido(QStringLiteral("Essa equipe não está mais disponível. Escolha de novo."));
}

QVariantMap SeletorComQuemNaTela::_pessoa(const Json &p, bool limitada) const {
  QString id = equipe::texto(p, "id");
  // Known people and team members come as different records, so `user_id` stands in when `id` is
  // empty.
  if (id.isEmpty()) id = equipe::texto(p, "user_id");
  const bool marcado = _marcados.contains(id);
  return {{QStringLiteral("id"), id},
          {QStringLiteral("nome"), equipe::texto(p, "nome")},
          {QStringLiteral("foto"), equipe::texto(p, "foto")},
          {QStringLiteral("online"), equipe::verdade(p, "online")},
          {QStringLiteral("marcado"), marcado},
          {QStringLiteral("habilitada"), marcado || !limitada || !cheia()}};
}

QVariantList SeletorComQuemNaTela::opcoes() const {
  QVariantList r;
  const QString eu = _eu();
  for (const ResumoEquipe &e : _ativas()) {
    const QString todos = QStringLiteral("eq:") + e.id + QStringLiteral(":todos");
    const QString escolher = QStringLiteral("eq:") + e.id + QStringLiteral(":escolher");
    r << QVariantMap{{QStringLiteral("valor"), todos},
                     {QStringLiteral("titulo"), QString(traduzido(QStringLiteral("Toda a equipe")) + u' ' + e.nome)},
                     {QStringLiteral("subtitulo"), QString(QString::number(e.membros) + u' ' + traduzido(QStringLiteral("pessoas")))},
                     {QStringLiteral("cor"), QStringLiteral("#7C3AED")},
                     {QStringLiteral("icone"), QStringLiteral("equipe")},
                     {QStringLiteral("escolhida"), _escolhida == std::optional<QString>(todos)}};
    QVariantMap o{{QStringLiteral("valor"), escolher},
                  {QStringLiteral("titulo"), QString(traduzido(QStringLiteral("Pessoas de")) + u' ' + e.nome)},
                  {QStringLiteral("subtitulo"), traduzido(QStringLiteral("Só quem você marcar vê a conversa"))},
                  {QStringLiteral("cor"), QStringLiteral("#7C3AED")},
                  {QStringLiteral("icone"), QStringLiteral("busca")},
                  {QStringLiteral("escolhida"), _escolhida == std::optional<QString>(escolher)}};
    // The members are put in the map just for the option that is chosen, so the other teams' rows
    // stay light.
    if (_escolhida == escolher) {
      o[QStringLiteral("carregando")] = !_membros.contains(e.id);
      QVariantList pessoas;
      for (const Json &m : _membros.value(e.id)) {
        const QString uid = equipe::texto(m, "user_id");
        // The user is left out of their own list, and a member without an id could not be marked.
        if (uid.isEmpty() || uid == eu) continue;
        Json copia = m;
        // The copy forces `id` to the user's id. `_pessoa` prefers `id` when present, and the
        // marks sent by `confirmar` must be user ids.
        copia["id"] = json::u8(uid);
        pessoas << _pessoa(copia, false);
      }
      o[QStringLiteral("pessoas")] = pessoas;
    }
    r << o;
  }
  if (!_soEquipe) {
    QVariantMap o{{QStringLiteral("valor"), QStringLiteral("pessoal")},
                  {QStringLiteral("titulo"), traduzido(QStringLiteral("Só algumas pessoas"))},
                  {QStringLiteral("subtitulo"), traduzido(QStringLiteral("Até 4 pessoas no total, com qualquer plano. Gente de fora entra por convite."))},
                  {QStringLiteral("cor"), QStringLiteral("#0D9488")},
                  {QStringLiteral("icone"), QStringLiteral("pessoa")},
                  {QStringLiteral("escolhida"), _escolhida == std::optional<QString>(QStringLiteral("pessoal"))},
                  {QStringLiteral("pessoal"), true}};
    if (_escolhida == u"pessoal") {
      QVariantList pessoas;
      // Passing true applies the limit: once the count reaches `kMaximo`, the unmarked people are
      // disabled.
      for (const Json &p : _conhecidos) pessoas << _pessoa(p, true);
      o[QStringLiteral("pessoas")] = pessoas;
    }
    r << o;
  }
  return r;
}

QString SeletorComQuemNaTela::linhaDaContagem() const {
  return traduzido(QStringLiteral("Pessoas")) + QStringLiteral(": ") + QString::number(contagem()) + QStringLiteral("/4") +
         QStringLiteral(" · ") + traduzido(QStringLiteral("Depois dá para copiar um link de convite em Pessoas."));
}

void SeletorComQuemNaTela::escolher(const QString &valor) {
  // Marks are ids from one option's list and mean nothing in another's. Choosing the same option
  // again keeps them. The e-mails are not cleared, so they are still there on returning to
  // "pessoal".
  if (_escolhida != valor) _marcados.clear();
  _escolhida = valor;
  _erro.clear();
  Q_EMIT mudou();
  if (valor.endsWith(QStringLiteral(":escolher"))) _carregarMembros(valor.section(u':', 1, 1));
}

void SeletorComQuemNaTela::_carregarMembros(const QString &equipeId) {
  // Members are asked for once per opening, since `iniciar` empties this cache. A failed load
  // stores nothing, so choosing the option again repeats the request.
  if (equipeId.isEmpty() || _membros.contains(equipeId)) return;
  std::weak_ptr<bool> vivo = _vivo;
  [](SeletorComQuemNaTela *eu, std::weak_ptr<bool> vivo, QString id, int abertura) -> QCoro::Task<void> {
    try {
      auto pedido = membrosDaEquipe(id);
      const QList<Json> membros = co_await pedido;
      if (vivo.expired() || eu->_encerrado || eu->_abertura != abertura) co_return;
      eu->_membros.insert(id, membros);
    } catch (...) {
      // A late failure is checked like a late answer, so that the error of a closed opening does
      // not appear in the next one.
      if (vivo.expired() || eu->_encerrado || eu->_abertura != abertura) co_return;
      eu->_erro = textoDoErroDaEquipe(std::current_exception());
    }
    Q_EMIT eu->mudou();
  }(this, vivo, equipeId, _abertura);
}

void SeletorComQuemNaTela::marcar(const QString &id, bool marcado) {
  if (id.isEmpty()) return;
  // Marking twice keeps one entry, so the count does not grow with repeated signals.
  if (marcado && !_marcados.contains(id)) _marcados << id;
  if (!marcado) _marcados.removeAll(id);
  _erro.clear();
  Q_EMIT mudou();
}

bool SeletorComQuemNaTela::adicionarEmail(const QString &texto) {
  // Normalised before the check and the comparison, so the same address typed with other capitals
  // or spaces is one entry. `tirarEmail` compares exactly and needs the address as `emails` gives
  // it.
  const QString email = texto.trimmed().toLower();
  if (!acoes_equipe::emailValido(email)) {
    _erro = traduzido(QStringLiteral("Informe um e-mail válido."));
  } else if (cheia()) {
    _erro = traduzido(QStringLiteral("Uma conversa compartilhada tem até 4 pessoas."));
  } else {
    if (!_emails.contains(email)) _emails << email;
    _erro.clear();
    Q_EMIT mudou();
    return true;
  }
  Q_EMIT mudou();
  return false;
}

void SeletorComQuemNaTela::tirarEmail(const QString &email) {
  _emails.removeAll(email);
  Q_EMIT mudou();
}

// Returns an empty map when nothing valid is chosen, which keeps the picker open. `_destino` is
// assigned after the checks, so a refused attempt does not store a destination.
QVariantMap SeletorComQuemNaTela::confirmar() {
  if (!_escolhida) return {};
  acoes_equipe::DestinoDoCompartilhar d;
  if (*_escolhida == u"pessoal") {
    // No team id is set on this path, and its absence is what marks a share with people.
    d.pessoas = _marcados;
    d.emails = _emails;
  } else {
    const QString id = _escolhida->section(u':', 1, 1);
    const bool escolher = _escolhida->section(u':', 2, 2) == u"escolher";
    std::optional<ResumoEquipe> equipe;
    for (const ResumoEquipe &e : _ativas())
      if (e.id == id) equipe = e;
    // The team left the list while the picker was open: ask again.
    if (!equipe) {
      _conferirEquipe();
      Q_EMIT mudou();
      return {};
    }
    if (escolher && _marcados.isEmpty()) {
      _erro = traduzido(QStringLiteral("Escolha pelo menos uma pessoa da equipe."));
      Q_EMIT mudou();
      return {};
    }
    d.equipeId = equipe->id;
    d.equipeNome = equipe->nome;
    // For the whole team `membros` stays empty. That is why choosing people with nobody marked is
    // refused above: the two would look the same to the receiver.
    if (escolher) d.membros = _marcados;
  }
  _destino = d;
  // QML cannot hold a std::optional, so a missing team id travels as an invalid QVariant.
  return {{QStringLiteral("equipeId"), d.equipeId ? QVariant(*d.equipeId) : QVariant()},
          {QStringLiteral("equipeNome"), d.equipeNome},
          {QStringLiteral("membros"), d.membros},
          {QStringLiteral("pessoas"), d.pessoas},
          {QStringLiteral("emails"), d.emails}};
}

// The way back from the map `confirmar` returns. A missing, null or empty `equipeId` leaves the
// optional unset, and other missing keys become empty values.
acoes_equipe::DestinoDoCompartilhar SeletorComQuemNaTela::destinoDe(const QVariantMap &m) {
  acoes_equipe::DestinoDoCompartilhar d;
  const QVariant id = m.value(QStringLiteral("equipeId"));
  if (id.isValid() && !id.isNull() && !id.toString().isEmpty()) d.equipeId = id.toString();
  d.equipeNome = m.value(QStringLiteral("equipeNome")).toString();
  d.membros = m.value(QStringLiteral("membros")).toStringList();
  d.pessoas = m.value(QStringLiteral("pessoas")).toStringList();
  d.emails = m.value(QStringLiteral("emails")).toStringList();
  return d;
}
