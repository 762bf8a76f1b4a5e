/*
 * Keeps one team's record, log, pending invitations and reports in memory and turns them into rows
 * and texts for QML. Setting the team id clears everything and starts a load; the getters then
 * read only what the last applied load stored. Most actions build a path and a JSON body and hand
 * them to `_fazer`, which sends the request, reloads the tab and then the shared access state.
 * Loads may overlap, so `_geracao` and `_aplicada` decide which result may be stored. Code that
 * changes the stored data ends in `_mudou`, or the cached member rows would stay stale.
 */
#include "ui/equipe/aba_dos_membros.h"
#include "ui/equipe/sala_na_tela.h"

#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "ui/equipe/regras_da_equipe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

using traducao::traduzir;

namespace {
// Limits only the rows `registro()` builds; `_log` keeps the full answer.
constexpr int kLinhasDoRegistro = 60;
}

AbaDosMembros::AbaDosMembros(QObject *parent) : QObject(parent) {}

// The reset comes before the signal because bindings call `membros()` while `mudou` is being
// delivered; the other way round they would get the old rows back and keep them.
void AbaDosMembros::_mudou() {
  _linhas.reset();
  Q_EMIT mudou();
}

// The role feeds `papel()`, and through it the menu of each member row, so a new value has to drop
// the cached rows too.
void AbaDosMembros::definirPapelDoResumo(const QString &papel) {
  if (papel == _papelDoResumo) return;
  _papelDoResumo = papel;
  _mudou();
}

void AbaDosMembros::definirEquipeId(const QString &id) {
  // Such a segment would move the request elsewhere.
  if (id == _equipeId || id == u"." || id == u"..") return;
  _equipeId = id;
  // The old team's data goes before the signal, so the tab reads as not loaded (`pronta` is false)
  // instead of showing one team's members under another's id. An empty id stops there and loads
  // nothing.
  _registro.reset();
  _pendentes.clear();
  _denuncias.clear();
  _log.clear();
  // Shuts out the loads still running. With load 3 on its way, both counters become 4 and 3 < 4
  // drops it, while the load started below gets 5. Comparing team ids would not be enough when the
  // user goes to another team and back before load 3 ends.
  _aplicada = ++_geracao;
  _mudou();
  if (!id.isEmpty()) carregar();
}

// The loaded record wins whenever its "papel" is present and not null, even over a different
// summary role; the summary only fills in before the load or when the record leaves the role out.
QString AbaDosMembros::papel() const {
  if (_registro && _registro->is_object() && _registro->contains("papel") && !(*_registro)["papel"].is_null())
    return equipe::texto(*_registro, "papel");
  return _papelDoResumo;
}

// The id is encoded so that it stays one path segment: "a/b" with "/sair" gives "/a%2Fb/sair".
// Dots are not encoded, which is why the setter refuses "." and "..". `resto` is appended as it
// is, so a caller encodes the ids it puts there.
QString AbaDosMembros::_caminho(const QString &resto) const {
  return QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(_equipeId)) + resto;
}

QList<Json> AbaDosMembros::_membros() const { return _registro ? equipe::mapas(*_registro, "membros") : QList<Json>(); }

// Entries that are not strings are turned into text, since the set is compared with "user_id" read
// as text. A missing record or a field that is not an array gives an empty set.
QSet<QString> AbaDosMembros::_bloqueados() const {
  QSet<QString> r;
  if (_registro && _registro->is_object() && _registro->contains("bloqueados") && (*_registro)["bloqueados"].is_array())
    for (const Json &b : (*_registro)["bloqueados"]) r.insert(b.is_string() ? json::qs(b.get<std::string>()) : json::qtexto(b));
  return r;
}

QString AbaDosMembros::tituloDosMembros() const {
  return traduzir(QStringLiteral("Membros")) + QStringLiteral(" · ") + QString::number(_membros().size());
}

// Builds the rows once and serves the copy until `_mudou` drops it. The labels are translated
// while building, so the cached rows keep the language they were built in.
QVariantList AbaDosMembros::membros() const {
  if (_linhas) return *_linhas;
  QVariantList r;
  const QString eu = EquipeApi::contaId().value_or(QString());
  const QSet<QString> bloqueados = _bloqueados();
  const QString meu = papel();
  for (const Json &m : _membros()) {
    const QString id = equipe::texto(m, "user_id");
    const QString nome = equipe::texto(m, "nome");
    const QString papelDele = equipe::texto(m, "papel");
    // Without the test for an empty account id, a member lacking "user_id" would count as the user
    // when no account is known.
    const bool souEu = !eu.isEmpty() && id == eu;
    QStringList sub;
    if (!equipe::texto(m, "email").isEmpty()) sub << equipe::texto(m, "email");
    if (bloqueados.contains(id)) sub << traduzir(QStringLiteral("bloqueada por você"));
    QVariantList menu;
    // The user's own row keeps an empty menu; the other menus depend on both roles and on whether
    // that person is blocked.
    if (!souEu)
      for (const QString &v : regras_equipe::menuDoMembro(meu, papelDele, bloqueados.contains(id))) {
        // The table holds the untranslated labels and is built once; translation happens on each
        // use. A menu value added to the rules needs an entry here too, or its label comes from an
        // empty string.
        static const QHash<QString, QString> rotulos = {
            {QStringLiteral("direta"), QStringLiteral("Conversa direta")},
            {QStringLiteral("admin"), QStringLiteral("Tornar admin")},
            {QStringLiteral("membro"), QStringLiteral("Tirar admin")},
            {QStringLiteral("transferir"), QStringLiteral("Passar a posse")},
            {QStringLiteral("remover"), QStringLiteral("Remover da equipe")},
            {QStringLiteral("desbloquear"), QStringLiteral("Desbloquear")},
            {QStringLiteral("bloquear"), QStringLiteral("Bloquear")}};
        menu << QVariantMap{{QStringLiteral("valor"), v},
                            {QStringLiteral("rotulo"), traduzir(rotulos.value(v))},
                            {QStringLiteral("perigo"), v == u"remover" || v == u"bloquear"}};
      }
    r << QVariantMap{{QStringLiteral("id"), id},
                     {QStringLiteral("nome"), nome},
                     {QStringLiteral("titulo"), souEu ? QString(nome + QStringLiteral(" (") + traduzir(QStringLiteral("você")) + u')') : nome},
                     {QStringLiteral("foto"), equipe::texto(m, "foto")},
                     {QStringLiteral("papel"), papelDele},
                     {QStringLiteral("rotuloDoPapel"), regras_equipe::rotuloDoPapel(papelDele)},
                     {QStringLiteral("subtitulo"), sub.join(QStringLiteral(" · "))},
                     {QStringLiteral("souEu"), souEu},
                     {QStringLiteral("menu"), menu}};
  }
  // An empty list is cached as well: the optional tells "no rows" from "not built yet".
  _linhas = r;
  return r;
}

// A link invitation has no address to show, so it gets a fixed title. Resending is offered for the
// type "email" alone, not for whatever is not a link.
QVariantList AbaDosMembros::pendentes() const {
  QVariantList r;
  for (const Json &c : _pendentes) {
    const bool link = equipe::texto(c, "tipo") == u"link";
    r << QVariantMap{{QStringLiteral("id"), equipe::texto(c, "id")},
                     {QStringLiteral("link"), link},
                     {QStringLiteral("titulo"), link ? traduzir(QStringLiteral("Link de convite")) : equipe::texto(c, "email")},
                     {QStringLiteral("subtitulo"), QString(regras_equipe::rotuloDoPapel(equipe::texto(c, "papel")) +
                                                               QStringLiteral(" · ") + traduzir(QStringLiteral("vale até")) +
                                                               u' ' + equipe::_data(equipe::numero(c, "expira_em")))},
                     {QStringLiteral("endereco"), equipe::texto(c, "link")},
                     {QStringLiteral("reenviar"), equipe::texto(c, "tipo") == u"email"}};
  }
  return r;
}

QVariantList AbaDosMembros::denuncias() const {
  QVariantList r;
  for (const Json &d : _denuncias)
    r << QVariantMap{{QStringLiteral("titulo"), QString(equipe::texto(d, "autor_nome") + QStringLiteral(": \"") +
                                                            equipe::texto(d, "trecho") + u'"')},
                     {QStringLiteral("subtitulo"), QString(traduzir(QStringLiteral("Por")) + u' ' + equipe::texto(d, "denunciante") +
                                                               QStringLiteral(" · ") + equipe::texto(d, "motivo"))}};
  return r;
}

// Takes the first entries in the order received; a shorter log is shown whole. Trimming removes
// the blanks that an empty target and detail leave at the end of the title.
QVariantList AbaDosMembros::registro() const {
  QVariantList r;
  for (const Json &e : _log.mid(0, kLinhasDoRegistro))
    r << QVariantMap{{QStringLiteral("titulo"), QString(equipe::texto(e, "ator") + u' ' +
                                                        regras_equipe::rotuloDaAcao(equipe::texto(e, "acao")) + u' ' +
                                                        equipe::texto(e, "alvo") + u' ' + equipe::texto(e, "detalhe"))
                                                    .trimmed()},
                     {QStringLiteral("subtitulo"), equipe::_data(equipe::numero(e, "quando"))}};
  return r;
}

bool AbaDosMembros::equipePaga() const { return _registro && equipe::verdade(*_registro, "equipe_paga"); }
// Gives "0" both for no cap and before the record arrives, so the text can be put straight into
// the number field; `textoDoTeto` puts words to the same two cases.
QString AbaDosMembros::teto() const {
  const qint64 t = _registro ? equipe::numero(*_registro, "teto_membro_tokens") : 0;
  return QString::number(t);
}
QString AbaDosMembros::textoDoTeto() const {
  if (!_registro || equipe::numero(*_registro, "teto_membro_tokens") == 0) return traduzir(QStringLiteral("Sem teto"));
  return equipe::texto(*_registro, "teto_membro_tokens");
}
// The index is a position in `_membros()`, the same order as the rows of `membros()` and the one
// `definirPonte` expects. With members a, b, c and "b" in the record it gives 1; an empty id, or
// one that is no longer a member, gives -1.
int AbaDosMembros::indiceDaPonte() const {
  if (!_registro) return -1;
  const QString ponte = equipe::texto(*_registro, "ponte_user_id");
  const QList<Json> ms = _membros();
  for (int i = 0; i < ms.size(); ++i)
    if (!ponte.isEmpty() && equipe::texto(ms[i], "user_id") == ponte) return i;
  return -1;
}

void AbaDosMembros::carregar() {
  if (!_equipeId.isEmpty()) _tarefas.iniciar(_carregar());
}

// Gathers the answers in locals and stores them together at the end, so a failure in any request
// leaves the earlier data whole. The generation is taken before the first wait, which makes it
// follow the order of starting, not of finishing.
QCoro::Task<void> AbaDosMembros::_carregar() {
  Guarda eu(this);
  const quint64 geracao = ++_geracao;
  const QString equipeId = _equipeId;
  QString falha;
  try {
    auto pedido = EquipeApi::pedir("GET", _caminho());
    GUARDADO(eu, const Json r = co_await pedido);
    auto pedidoDoLog = EquipeApi::pedir("GET", _caminho(QStringLiteral("/registro")));
    GUARDADO(eu, const Json log = co_await pedidoDoLog);
    QList<Json> pendentes, denuncias;
    const QString papelNovo = equipe::texto(r, "papel");
    // Asks for invitations and reports only as owner or admin, going by the role in the record
    // just received: the stored one may be older than a promotion or demotion. For other roles
    // both lists end up empty.
    if (papelNovo == u"dono" || papelNovo == u"admin") {
      auto pedidoDosConvites = EquipeApi::pedir("GET", _caminho(QStringLiteral("/convites")));
      GUARDADO(eu, const Json c = co_await pedidoDosConvites);
      auto pedidoDasDenuncias = EquipeApi::pedir("GET", _caminho(QStringLiteral("/denuncias")));
      GUARDADO(eu, const Json d = co_await pedidoDasDenuncias);
      pendentes = equipe::mapas(c, "data");
      denuncias = equipe::mapas(d, "data");
    }
    // If loads 5 and 6 overlap and 6 lands first, `_aplicada` is 6 and 5 is dropped; if 5 lands
    // first, both apply in turn. The id test matters because the later paths are built from the
    // current `_equipeId`, so after a switch the answers could belong to two teams.
    if (geracao < _aplicada || equipeId != _equipeId) co_return;
    _aplicada = geracao;
    _registro = r;
    _log = equipe::mapas(log, "data");
    _pendentes = std::move(pendentes);
    _denuncias = std::move(denuncias);
    _mudou();
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty() && eu) Q_EMIT aviso(falha);
}

// The shared path of the simple actions. The parameters are taken by value because the coroutine
// may outlive the temporaries its callers pass. An empty `texto` means success is not announced.
QCoro::Task<void> AbaDosMembros::_fazer(QByteArray metodo, QString caminho, std::optional<Json> corpo, QString texto) {
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir(std::move(metodo), std::move(caminho), o);
    GUARDADO(eu, co_await pedido);
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty()) {
    if (eu) Q_EMIT aviso(falha);
    co_return;
  }
  if (!texto.isEmpty()) Q_EMIT aviso(texto);
  // `_carregar` reports its own request errors instead of throwing them, so a failed reload of the
  // tab does not keep the access state from being refreshed next.
  GUARDADO(eu, co_await _carregar());
  co_await EquipeEstado::instance().carregar();
}

// Does not go through `_fazer` because it needs the room id from the answer, and it reloads
// nothing. An answer without an id opens no room.
QCoro::Task<void> AbaDosMembros::_conversaDireta(QString userId) {
  Guarda eu(this);
  QString sala;
  try {
    OpcoesDaEquipe o;
    o.corpo = Json{{"tipo", "direta"}, {"com", json::u8(userId)}};
    auto pedido = EquipeApi::pedir("POST", _caminho(QStringLiteral("/salas")), std::move(o));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    sala = json::comoTexto(r, "id", QString());
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  if (!sala.isEmpty()) SalaNaTela::abrirSalaDaEquipe(sala, _equipeId);
}

QString AbaDosMembros::perguntaDe(const QString &valor, const QString &nome) const {
  if (valor == u"remover")
    return traduzir(QStringLiteral("Remover")) + u' ' + nome + u' ' + traduzir(QStringLiteral("da equipe?")) + u' ' +
           traduzir(QStringLiteral("O que a pessoa escreveu fica; as conversas de IA dela passam para o dono da equipe."));
  if (valor == u"transferir")
    return traduzir(QStringLiteral("Passar a posse da equipe para")) + u' ' + nome + u'?';
  return {};
}

// Maps a menu value to its request; an unknown value sends nothing. "admin" and "membro" are
// themselves the new role in the body, and the block request goes to a path without the team id.
// Any question from `perguntaDe` has to be asked before this call, which starts the request at
// once.
void AbaDosMembros::acaoMembro(const QString &userId, const QString &valor) {
  const QString membro = _caminho(QStringLiteral("/membros/") + QString::fromLatin1(QUrl::toPercentEncoding(userId)));
  if (valor == u"direta") _tarefas.iniciar(_conversaDireta(userId));
  else if (valor == u"admin" || valor == u"membro")
    _tarefas.iniciar(_fazer("PATCH", membro, Json{{"papel", json::u8(valor)}}, {}));
  else if (valor == u"remover")
    _tarefas.iniciar(_fazer("DELETE", membro, std::nullopt, {}));
  else if (valor == u"transferir")
    _tarefas.iniciar(_fazer("POST", _caminho(QStringLiteral("/transferir")), Json{{"user_id", json::u8(userId)}}, {}));
  else if (valor == u"bloquear" || valor == u"desbloquear")
    _tarefas.iniciar(_fazer("POST", QStringLiteral("/bloqueio"),
                            Json{{"user_id", json::u8(userId)}, {"bloquear", valor == u"bloquear"}},
                            valor == u"bloquear" ? traduzir(QStringLiteral("Pessoa bloqueada.")) : QString()));
}

// An owner with at least one other member is told to hand over the team first; an owner who is
// alone gets the plain question.
QString AbaDosMembros::perguntaDeSair() const {
  if (dono() && _membros().size() >= 2) return traduzir(QStringLiteral("Antes de sair, passe a posse para outra pessoa da equipe."));
  return traduzir(QStringLiteral("Sair desta equipe?"));
}

void AbaDosMembros::sair() { _tarefas.iniciar(_fazer("POST", _caminho(QStringLiteral("/sair")), std::nullopt, {})); }
void AbaDosMembros::apagar() { _tarefas.iniciar(_fazer("DELETE", _caminho(), std::nullopt, {})); }

void AbaDosMembros::criarLink(int horas) { _tarefas.iniciar(_criarLink(horas)); }

// Reads the new link from the answer to put it on the clipboard, which `_fazer` has no way to do.
// It ends with the tab's reload, so that the invitation appears among the pending ones.
QCoro::Task<void> AbaDosMembros::_criarLink(int horas) {
  Guarda eu(this);
  QString falha;
  try {
    OpcoesDaEquipe o;
    o.corpo = Json{{"link", true}, {"horas", horas}};
    auto pedido = EquipeApi::pedir("POST", _caminho(QStringLiteral("/convites")), o);
    GUARDADO(eu, const Json r = co_await pedido);
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(equipe::texto(r, "link"));
    Q_EMIT aviso(traduzir(QStringLiteral("Link copiado. Quem abrir entra na equipe.")));
  } catch (const std::exception &e) {
    falha = textoDoErroDaEquipe(e);
  }
  if (!falha.isEmpty()) {
    if (eu) Q_EMIT aviso(falha);
    co_return;
  }
  co_await _carregar();
}

// Only an owner can invite an admin: an admin who picks "admin" sends "membro". An address that is
// blank after trimming sends nothing and gives no message.
void AbaDosMembros::convidarPorEmail(const QString &email, const QString &papelEscolhido) {
  const QString e = email.trimmed();
  if (e.isEmpty()) return;
  const QString p = dono() && papelEscolhido == u"admin" ? QStringLiteral("admin") : QStringLiteral("membro");
  _tarefas.iniciar(_fazer("POST", _caminho(QStringLiteral("/convites")), Json{{"email", json::u8(e)}, {"papel", json::u8(p)}},
                          traduzir(QStringLiteral("Convite enviado."))));
}

void AbaDosMembros::reenviar(const QString &conviteId) {
  _tarefas.iniciar(_fazer("POST",
                          _caminho(QStringLiteral("/convites/") + QString::fromLatin1(QUrl::toPercentEncoding(conviteId)) +
                                   QStringLiteral("/reenviar")),
                          std::nullopt, traduzir(QStringLiteral("Convite reenviado."))));
}

void AbaDosMembros::copiarLink(const QString &link) {
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(link);
  Q_EMIT aviso(traduzir(QStringLiteral("Link copiado.")));
}

void AbaDosMembros::cancelarConvite(const QString &conviteId) {
  _tarefas.iniciar(_fazer("DELETE",
                          _caminho(QStringLiteral("/convites/") + QString::fromLatin1(QUrl::toPercentEncoding(conviteId))),
                          std::nullopt, {}));
}

// Sends just this field. `equipePaga` keeps its old value until the reload brings the new record,
// so a failed request needs no undoing.
void AbaDosMembros::definirPaga(bool paga) {
  _tarefas.iniciar(_fazer("PATCH", _caminho(), Json{{"equipe_paga", paga}}, {}));
}

QString AbaDosMembros::salvarTeto(const QString &texto) {
  // Read as 0, a typo would clear the cap.
  const std::optional<qint64> t = regras_equipe::tetoDigitado(texto);
  // 0 is a valid answer that removes the cap, so only a missing value counts as a typing error.
  if (!t) return traduzir(QStringLiteral("Digite um número inteiro de 0 para cima (0 tira o teto)."));
  _tarefas.iniciar(_fazer("PATCH", _caminho(), Json{{"teto_membro_tokens", *t}}, {}));
  return {};
}

// Turns the row into a user id before sending, so the request does not depend on list positions.
// The range check also makes the -1 of `indiceDaPonte` send nothing.
void AbaDosMembros::definirPonte(int indiceDoMembro) {
  const QList<Json> ms = _membros();
  if (indiceDoMembro < 0 || indiceDoMembro >= ms.size()) return;
  _tarefas.iniciar(_fazer("PATCH", _caminho(), Json{{"ponte_user_id", json::u8(equipe::texto(ms[indiceDoMembro], "user_id"))}}, {}));
}
