/*
 * Turns the messaging accounts, the people of one inbox and a usage report into values QML can
 * bind, and sends the changes made there to the service. An invokable method checks its busy or
 * already-asked flag where it has one, then hands a coroutine to `_tarefas`; the coroutine calls
 * `MensagensApi`, refreshes what it shows and emits `mudou`. ContasDaEquipe keeps no accounts of
 * its own and reads the shared MensagensEstado, while EquipeDaCaixa keeps the last answer and
 * needs its account set before `carregar`. A failed change goes out through `aviso`; a failed load
 * of people is kept in `_falha`.
 */
#include "ui/mensageiro/equipe_na_tela.h"

#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "mensagens/modelo_mensagens.h"
#include "sync/qb_sync.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

using visual::t;

// Without a person the path names the whole collection, as GET and POST use it; with one it names
// that person, as DELETE does. An empty id is no error here, so a caller that means one person
// must hold a non-empty id.
QString caminhoDasPessoas(const QString &contaId, const QString &pessoaId) {
  QString c = MensagensApi::caminhoDaConta(contaId) + QStringLiteral("/pessoas");
  if (!pessoaId.isEmpty()) c += u'/' + QbSync::segmento(pessoaId);
  return c;
}

// ---- ContasDaEquipe ----------------------------------------------------------------------

ContasDaEquipe::ContasDaEquipe(QObject *parent) : QObject(parent), _estado(MensagensEstado::instance()) {
  if (_estado) connect(_estado, &MensagensEstado::mudou, this, &ContasDaEquipe::mudou);
}

QVariantList ContasDaEquipe::contas() const {
  QVariantList r;
  if (!_estado) return r;
  for (const ContaMensageiro &c : _estado->contas) {
    const QString papel = c.papel();
    QStringList partes{visual::curto(c.canalNome(), 80)};
    const QString pista = visual::curto(json::comoTexto(c.dados, "pista", QString()), 20);
    if (!pista.isEmpty()) partes << QStringLiteral("•••• ") + pista;
    partes << t(equipe::rotuloDoPapel(papel).toUtf8().constData());
    // The owner is named only on an inbox that is somebody else's, and the value must be an object
    // before `nome` is read from it.
    const auto dono = c.dados.find("dono");
    if (papel != u"dono" && dono != c.dados.end() && dono->is_object())
      partes << t("de") + u' ' + visual::curto(json::comoTexto(*dono, "nome", QString()), 80);
    // An unknown count and a count of 1 both give the invitation to share; from 2 on the button
    // tells the number, so 2 reads "2 pessoas".
    const std::optional<qint64> n = equipe::pessoasDoCartao(c.dados);
    const QString botao = !n || *n < 2 ? t("Compartilhar com a equipe")
                                       : t("{n} pessoas").replace(QStringLiteral("{n}"), QString::number(*n));
    r << QVariantMap{{QStringLiteral("id"), c.id()},
                     {QStringLiteral("canal"), c.canal()},
                     {QStringLiteral("apelido"), visual::curto(c.apelido(), 80)},
                     {QStringLiteral("linha"), partes.join(QStringLiteral(" · "))},
                     {QStringLiteral("podeRenomear"), equipe::administra(papel)},
                     {QStringLiteral("podeSair"), equipe::podeSair(papel)},
                     {QStringLiteral("botaoEquipe"), botao}};
  }
  return r;
}

QString ContasDaEquipe::limite() const {
  const int n = _estado ? _estado->limitePorCanal : 3;
  return t("Conecte até {n} números por plataforma em Ajustes › Conexões.").replace(QStringLiteral("{n}"), QString::number(n));
}

bool ContasDaEquipe::mostrarRelatorio() const {
  if (!_estado) return false;
  for (const ContaMensageiro &c : _estado->contas)
    if (c.souDono()) return true;
  return false;
}

QString ContasDaEquipe::apelidoDe(const QString &contaId) const {
  if (!_estado) return {};
  const auto c = _estado->conta(contaId);
  return c ? c->apelido().left(equipe::kApelido) : QString();
}

void ContasDaEquipe::sair(const QString &contaId) {
  // A QCoro task runs as soon as it is called, up to its first suspension. `_ocupado` is therefore
  // already set when this returns, and a second click stops here.
  if (_ocupado) return;
  _tarefas.iniciar(_sair(contaId));
}

// The id is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait. `eu` tells whether this object still exists and is consulted
// before members are touched again.
QCoro::Task<void> ContasDaEquipe::_sair(QString contaId) {
  Guarda eu(this);
  if (!_estado) co_return;
  _ocupado = true;
  Q_EMIT mudou();
  try {
    // Leaving means deleting one's own id from the inbox's people. An empty id would shorten the
    // path to the whole collection, so it ends here, before any request.
    const QString eu_ = _estado->meuId();
    if (eu_.isEmpty()) throw ErroDeEstado(t("Entre na sua conta Vexora para usar Mensagens."));
    auto pedido = MensagensApi::pedir("DELETE", caminhoDasPessoas(contaId, eu_));
    GUARDADO(eu, co_await pedido);
    // Only now that the service let go: the inbox's conversations leave.
    GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
    if (b) {
      GUARDADO(eu, co_await b->apagarConta(contaId));
    }
    auto carga = _estado->carregar();
    GUARDADO(eu, co_await carga);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  // Success and a reported failure both arrive here, so the flag is released either way. With the
  // object gone there is no flag left to clear.
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

void ContasDaEquipe::renomear(const QString &contaId, const QString &texto) {
  // The name is cleaned before the test, so a text that cleans down to nothing is ignored without
  // a notice. The flag is shared with `sair`: a rename and a departure never overlap.
  const QString apelido = equipe::apelidoLimpo(texto);
  if (apelido.isEmpty() || _ocupado) return;
  _tarefas.iniciar(_renomear(contaId, apelido));
}

QCoro::Task<void> ContasDaEquipe::_renomear(QString contaId, QString apelido) {
  Guarda eu(this);
  if (!_estado) co_return;
  _ocupado = true;
  Q_EMIT mudou();
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"apelido", json::u8(apelido)}};
    auto pedido = MensagensApi::pedir("PATCH", MensagensApi::caminhoDaConta(contaId), o);
    GUARDADO(eu, co_await pedido);
    // The new name is not written into the state by hand; the card shows it once the accounts have
    // been read again.
    auto carga = _estado->carregar();
    GUARDADO(eu, co_await carga);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

void ContasDaEquipe::recarregar() { _tarefas.iniciar(_recarregar()); }

QCoro::Task<void> ContasDaEquipe::_recarregar() {
  Guarda eu(this);
  if (!_estado) co_return;
  auto carga = _estado->carregar();
  GUARDADO(eu, co_await carga);
  Q_EMIT mudou();
}

// ---- EquipeDaCaixa ----------------------------------------------------------------------

EquipeDaCaixa::EquipeDaCaixa(QObject *parent) : QObject(parent) {}

void EquipeDaCaixa::setContaId(const QString &v) {
  if (_contaId == v) return;
  // Another inbox's people never show under this one's title.
  _contaId = v;
  // Everything learned about the previous inbox goes before the signal, the role included, so no
  // right held there carries over. Nothing is loaded here: `carregar` has to follow. `_ocupado`
  // stays as it is, because the change that set it also clears it.
  _dados = {};
  _meuPapel.clear();
  _falha.clear();
  _carregou = false;
  // Makes answers still on their way stale: a load begun at generation 4 finds 5 on its return and
  // drops its result, or its error, instead of filling the new inbox with it.
  ++_geracao;
  Q_EMIT mudou();
}

QString EquipeDaCaixa::titulo() const {
  QString apelido;
  if (MensagensEstado *e = MensagensEstado::instance())
    if (const auto c = e->conta(_contaId)) apelido = visual::curto(c->apelido(), 80);
  return t("Equipe da caixa") + QStringLiteral(" · ") + apelido;
}

QVariantList EquipeDaCaixa::pessoas() const {
  QVariantList r;
  // Menus appear only for a reader who administers the inbox, and never on the owner's row.
  const bool adm = administro();
  for (const equipe::Pessoa &p : _dados.pessoas)
    r << QVariantMap{{QStringLiteral("id"), p.id},
                     {QStringLiteral("nome"), p.nome},
                     {QStringLiteral("inicial"), p.inicial()},
                     {QStringLiteral("cor"), visual::cor(corDoContato(p.id))},
                     {QStringLiteral("rotulo"), t(equipe::rotuloDoPapel(p.papel).toUtf8().constData())},
                     {QStringLiteral("temMenu"), adm && p.papel != u"dono"}};
  return r;
}

QVariantList EquipeDaCaixa::candidatos() const {
  QVariantList r;
  for (const equipe::Pessoa &p : _dados.candidatos)
    r << QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("nome"), p.nome}};
  return r;
}

// Roles and removal share the field `valor`, so any choice can be passed to `dar`, which diverts
// `tirar` to the removal. The key is built from the same value: `ver` gives `mensagens-papel-ver`.
QVariantList EquipeDaCaixa::menuDe(const QString &pessoaId) const {
  auto entrada = [&](const char *rotulo, const char *valor) -> QVariant {
    return QVariantMap{{QStringLiteral("chave"), QString(QStringLiteral("mensagens-papel-") + QString::fromLatin1(valor))},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("valor"), QString::fromLatin1(valor)},
                       {QStringLiteral("pessoa"), pessoaId}};
  };
  QVariantList r{entrada("Só vê", "ver"), entrada("Vê e responde", "responder")};
  if (equipe::daAdministra(_meuPapel)) r << entrada("Administra", "administrar");
  r << entrada("Tirar da caixa", "tirar");
  return r;
}

QString EquipeDaCaixa::_caminho() const { return caminhoDasPessoas(_contaId); }

void EquipeDaCaixa::carregar() { _tarefas.iniciar(_carregar()); }

// A failure ends in `_falha` and is not thrown on. People from an earlier load stay in `_dados`,
// and `_carregou` keeps its value.
QCoro::Task<void> EquipeDaCaixa::_carregar() {
  Guarda eu(this);
  const quint64 minha = _geracao;
  try {
    auto pedido = MensagensApi::pedir("GET", _caminho());
    GUARDADO(eu, const Json r = co_await pedido);
    if (minha != _geracao) co_return;
    _dados = equipe::lerPessoas(r);
    _meuPapel = _dados.meuPapel;
    _carregou = true;
    _falha.clear();
  } catch (const std::exception &e) {
    if (!eu || minha != _geracao) co_return;
    _falha = textoDoErroDeMensagens(e);
  }
  if (!eu) co_return;
  Q_EMIT mudou();
}

void EquipeDaCaixa::dar(const QString &pessoaId, const QString &papel) {
  if (_ocupado) return;
  if (papel == u"tirar") return tirar(pessoaId);
  _tarefas.iniciar(_dar(pessoaId, papel));
}

QCoro::Task<void> EquipeDaCaixa::_dar(QString pessoaId, QString papel) {
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"user_id", json::u8(pessoaId)}, {"papel", json::u8(papel)}};
    auto pedido = MensagensApi::pedir("POST", _caminho(), o);
    GUARDADO(eu, co_await pedido);
    // The refresh is awaited while `_ocupado` is still set, so no other change starts before it
    // ends. Since `_carregar` keeps its own errors, the `aviso` below speaks of the change itself
    // and not of a failed refresh.
    auto carga = _carregar();
    GUARDADO(eu, co_await carga);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

void EquipeDaCaixa::tirar(const QString &pessoaId) {
  if (_ocupado) return;
  _tarefas.iniciar(_tirar(pessoaId));
}

QCoro::Task<void> EquipeDaCaixa::_tirar(QString pessoaId) {
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  try {
    // Removal names the person in the path, whereas granting sends the id in the body to the
    // collection.
    auto pedido = MensagensApi::pedir("DELETE", caminhoDasPessoas(_contaId, pessoaId));
    GUARDADO(eu, co_await pedido);
    auto carga = _carregar();
    GUARDADO(eu, co_await carga);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

// ---- RelatorioDoMensageiro --------------------------------------------------------------

QString RelatorioDoMensageiro::recebidas() const { return QString::number(_r.recebidas); }
QString RelatorioDoMensageiro::enviadas() const { return QString::number(_r.enviadas); }
QString RelatorioDoMensageiro::pelaEquipe() const { return QString::number(_r.enviadasEquipe); }

void RelatorioDoMensageiro::carregar() {
  // The flag is set before the request and not cleared afterwards, so later calls do nothing, even
  // after a failure.
  if (_pedido) return;
  _pedido = true;
  _tarefas.iniciar(_carregar());
}

QCoro::Task<void> RelatorioDoMensageiro::_carregar() {
  Guarda eu(this);
  try {
    OpcoesDeMensagens o;
    o.query = Consulta{{QStringLiteral("dias"), QStringLiteral("30")}};
    auto pedido = MensagensApi::pedir("GET", QStringLiteral("/relatorio"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    // `_r` is replaced only after the whole answer has been read, so an exception on the way
    // leaves it untouched.
    _r = equipe::lerRelatorio(r);
    Q_EMIT mudou();
  } catch (...) {
    // The card keeps its zeros.
  }
}
