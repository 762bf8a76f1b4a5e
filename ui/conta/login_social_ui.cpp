/*
 * Signs a person in through a social provider and manages the logins linked to an account.
 * fluxoLoginSocial gets one credential and trades it for a session, using each refusal to decide
 * which dialog to open before trying again. The panel works on the account's base and key from
 * _contaLigada, and each successful answer replaces the whole of _vinculos, from which the rows
 * and subtitles are computed. _ocupado names the provider being changed and blocks further changes
 * meanwhile.
 */
#include "ui/conta/login_social_ui.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/conta/servicos_da_conta.h"

#include <QPointer>
#include <QRegularExpression>

QStringList provedoresDoAparelho() { return {QStringLiteral("google"), QStringLiteral("facebook")}; }

QString textoDaFalhaSocial(std::exception_ptr falha) {
  QString t;
  // Rethrown to reach the exception's type. An exception outside these types gives an empty text.
  try {
    std::rethrow_exception(falha);
  } catch (const ErroLoginSocial &e) {
    t = e.mensagem;
  } catch (const LlmException &e) {
    t = e.mensagem;
  } catch (const std::exception &e) {
    t = QString::fromUtf8(e.what());
  } catch (...) {
  }
  // Anchored at the start: "Exception: sem rede" becomes "sem rede", while the same word later in
  // the text stays.
  static const QRegularExpression prefixo(QStringLiteral("^Exception: "));
  return t.remove(prefixo);
}

namespace {

// Uses the same call as a sign-in, with enviarCodigo set and the result dropped. The arguments are
// taken by value so they last through the wait; a failure reaches whoever awaits the task.
QCoro::Task<void> mandarCodigoSocial(QString base, CredencialSocial c) {
  LoginSocial::Entrada e;
  e.enviarCodigo = true;
  auto pedido = LoginSocial::entrar(std::move(base), std::move(c), e);
  co_await pedido;
}

} // namespace

QCoro::Task<std::optional<QbSessao>> fluxoLoginSocial(DialogosDoLoginSocial d, QString base, QString provedor,
                                                      bool aceitou, bool criando) {
  CredencialSocial c;
  try {
    // The credential is obtained once, outside the loop, and reused by each trade, so answering a
    // dialog does not send the person through the provider again.
    auto passo = LoginSocial::credencial(base, provedor, QStringLiteral("login"), d.telaSumiu);
    c = co_await passo;
  } catch (const LoginSocialCancelado &) {
    co_return std::nullopt;
  }
  // Both are needed to create an account on the first trade. In sign-up mode without accepted
  // terms this is false, and the terms dialog comes only if the service answers account_not_found.
  bool criar = criando && aceitou;
  QString senha, codigo;
  for (int tentativa = 0; tentativa < 6; ++tentativa) {
    // The failure is copied out of the handler because C++ does not allow co_await inside a catch
    // block, and the dialogs below must be awaited.
    std::optional<ErroLoginSocial> falha;
    try {
      LoginSocial::Entrada e;
      e.criar = criar;
      e.aceitou = criar;
      e.senha = senha;
      e.codigo = codigo;
      auto troca = LoginSocial::entrar(base, c, e);
      const std::optional<QbSessao> sessao = co_await troca;
      co_return sessao;
    } catch (const ErroLoginSocial &e) {
      falha = e;
    }
    // A password serves one trade; another one needs a new answer from the proof dialog.
    senha.clear();
    // Checked after the wait and before any dialog, which would have no screen to open on.
    if (d.telaSumiu()) co_return std::nullopt;
    const QString tipo = falha->tipo;
    if (tipo == u"account_not_found") {
      auto pergunta = d.termos(json::comoTexto(falha->erro, "email", QString()));
      const bool criarConta = co_await pergunta;
      if (!criarConta) co_return std::nullopt;
      // Stays true for the remaining trades, so a later request for proof does not lose the
      // acceptance.
      criar = true;
      continue;
    }
    if (tipo == u"link_required" || tipo == u"invalid_credentials" || tipo == u"invalid_code") {
      ProvaDeDono p;
      p.provedor = provedor;
      p.emailMascarado = falha->emailMascarado();
      p.metodos = falha->metodos();
      // With no method named by the service, the mailed code is offered.
      if (p.metodos.isEmpty()) p.metodos = {QStringLiteral("codigo")};
      // Holds copies of base and credential, so the dialog can ask for a code more than once while
      // the flow keeps its own for the next trade.
      p.mandarCodigo = [base, c] { return mandarCodigoSocial(base, c); };
      // link_required is the first request for proof, so it opens without an error; a wrong
      // password or code reopens the dialog with the service's message.
      if (tipo != u"link_required") p.erroInicial = falha->mensagem;
      auto pergunta = d.prova(std::move(p));
      const std::optional<QVariantMap> prova = co_await pergunta;
      if (!prova) co_return std::nullopt;
      // A key missing from the answer gives an empty string, which also clears the code or
      // password of the previous attempt.
      senha = prova->value(QStringLiteral("senha")).toString();
      codigo = prova->value(QStringLiteral("codigo")).toString();
      continue;
    }
    // Other kinds of refusal cannot be solved by a dialog and go to the caller.
    throw *falha;
  }
  co_return std::nullopt;
}

// ---- the linked-logins panel ------------------------------------------------

LoginsVinculadosState::LoginsVinculadosState(QObject *parent) : QObject(parent) {}

QStringList LoginsVinculadosState::linhas() const {
  QStringList r;
  if (conectado(QStringLiteral("apple"))) r << QStringLiteral("apple");
  r << QStringLiteral("google") << QStringLiteral("facebook");
  return r;
}

// Also false before the first load, so linhas then lists only Google and Facebook.
bool LoginsVinculadosState::conectado(const QString &provedor) const {
  if (!_vinculos || !_vinculos->is_object()) return false;
  const auto i = _vinculos->find(provedor.toStdString());
  return i != _vinculos->end() && i->is_object() && json::booleano(*i, "conectado");
}

QString LoginsVinculadosState::subtitulo(const QString &provedor) const {
  if (!_vinculos) return QStringLiteral("…");
  if (!conectado(provedor)) return traduzir("Não vinculado");
  // The find needs no check of its own: conectado has just confirmed that the entry exists and is
  // an object.
  const QString email = json::comoTexto(*_vinculos->find(provedor.toStdString()), "email", QString());
  return email.isEmpty() ? traduzir("Vinculado") : email;
}

QString LoginsVinculadosState::textoDoDesvinculo(const QString &provedor) {
  if (provedor == u"apple")
    return traduzir("Você deixa de entrar com a Apple nesta conta e o acesso do Vexora ao seu Apple ID é revogado.");
  return traduzir("Você deixa de entrar com") + u' ' + nome(provedor) + u' ' +
         traduzir("nesta conta. Dá para vincular de novo depois.");
}

// Throws when there is no account state or no sync profile. _carregar turns that into an empty set
// of links; linking and unlinking show it as a notice.
QCoro::Task<std::pair<QString, QString>> LoginsVinculadosState::_contaLigada() {
  const GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  if (!g.estado) throw std::runtime_error("sem conta");
  AppState &s = g.estado();
  const std::optional<ProviderProfile> p = s.syncProvider();
  if (!p) throw std::runtime_error("sem conta");
  QPointer<AppState> estado(&s);
  auto leitura = s.keyOf(p->id);
  const QString chave = co_await leitura;
  co_return std::pair<QString, QString>(p->baseUrl, chave);
}

QCoro::Task<void> LoginsVinculadosState::_carregar() {
  Guarda eu(this);
  Json v = Json::object();
  try {
    auto conta = _contaLigada();
    GUARDADO(eu, const auto ligada = co_await conta);
    auto leitura = LoginSocial::vinculos(ligada.first, ligada.second);
    GUARDADO(eu, v = co_await leitura);
  } catch (...) {
    // Every provider then shows as not linked.
    v = Json::object();
  }
  if (!eu) co_return;
  // Set after a failure too, because carregando stays true until _vinculos has a value.
  _vinculos = v.is_object() ? v : Json::object();
  Q_EMIT mudou();
}

QCoro::Task<void> LoginsVinculadosState::_vincular(QString provedor) {
  // One change at a time for the whole panel: while "google" is busy, "facebook" is refused as
  // well. Apple can be unlinked here but not linked.
  if (!_ocupado.isEmpty() || provedor == u"apple") co_return;
  Guarda eu(this);
  _ocupado = provedor;
  Q_EMIT mudou();
  QString aviso;
  try {
    auto conta = _contaLigada();
    GUARDADO(eu, const auto ligada = co_await conta);
    // The check captures a QPointer rather than this, so it can still be asked after the panel is
    // destroyed.
    const QPointer<LoginsVinculadosState> vivo(this);
    const std::function<bool()> sumiu = [vivo] { return vivo.isNull(); };
    auto autorizacao = LoginSocial::credencial(ligada.first, provedor, QStringLiteral("link"), sumiu);
    GUARDADO(eu, const CredencialSocial c = co_await autorizacao);
    auto pedido = LoginSocial::vincular(ligada.first, ligada.second, c);
    GUARDADO(eu, const Json v = co_await pedido);
    _vinculos = v.is_object() ? v : Json::object();
    aviso = nome(provedor) + u' ' + traduzir("vinculado. Agora você pode entrar com ele.");
  } catch (const LoginSocialCancelado &) {
    co_return;
  } catch (...) {
    aviso = textoDaFalhaSocial(std::current_exception());
  }
  if (!eu) co_return;
  _ocupado.clear();
  Q_EMIT mudou();
  // A new notice first hides the one shown.
  AvisosFlutuantes::instance().esconderAtual();
  AvisosFlutuantes::instance().passar(aviso, 4000);
  // The local text hides the signal of the same name, hence this->.
  Q_EMIT this->aviso(aviso);
}

// Needs no provider credential, unlike linking: the account's base and key are enough. Apple is
// accepted here.
QCoro::Task<void> LoginsVinculadosState::_desvincular(QString provedor) {
  if (!_ocupado.isEmpty()) co_return;
  Guarda eu(this);
  _ocupado = provedor;
  Q_EMIT mudou();
  QString aviso;
  try {
    auto conta = _contaLigada();
    GUARDADO(eu, const auto ligada = co_await conta);
    auto pedido = LoginSocial::desvincular(ligada.first, ligada.second, provedor);
    GUARDADO(eu, const Json v = co_await pedido);
    _vinculos = v.is_object() ? v : Json::object();
    aviso = nome(provedor) + u' ' + traduzir("desvinculado.");
  } catch (...) {
    aviso = textoDaFalhaSocial(std::current_exception());
  }
  if (!eu) co_return;
  _ocupado.clear();
  Q_EMIT mudou();
  // A new notice first hides the one shown.
  AvisosFlutuantes::instance().esconderAtual();
  AvisosFlutuantes::instance().passar(aviso, 4000);
  Q_EMIT this->aviso(aviso);
}
