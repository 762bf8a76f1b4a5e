/*
 * Drives the account screen: signing in or up with a password, asking for a reset link, and
 * signing in through a social provider. The password and social flows share _ocupado, so neither
 * starts while the other runs, and both leave their failure text in _erro. The social flow opens
 * its dialogs through _dialogos and waits in _perguntar until _responder delivers the answer.
 * Coroutines check that the page still exists after a wait before they touch its members.
 */
#include "ui/conta/conta_page.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "data/registros/presets.h"
#include "llm/llm_exception.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"
#include "ui/conta/servicos_da_conta.h"

#include "data/base/espera.h"

#include <QPointer>
#include <QRegularExpression>
#include <climits>

// Unlike alternarModo, this also works while a request is running and leaves _erro as it is.
void ContaPageState::definirCriando(bool v) {
  if (_criando == v) return;
  _criando = v;
  Q_EMIT mudou();
}

void ContaPageState::alternarModo() {
  if (_ocupado) return;
  _criando = !_criando;
  _erro.clear();
  Q_EMIT mudou();
}

QString ContaPageState::enderecoLegal(const QString &caminho) {
  QUrl u(EnderecosDoServico::siteDaConta());
  // Replaces any path the site address already has. caminho must start with a slash, since a URL
  // with a host is invalid otherwise.
  u.setPath(caminho);
  return u.toString();
}

QString ContaPageState::emailLimpo(const QString &email) {
  // Whitespace is removed inside the text too, not only at its ends, so the length check in
  // _enviar counts visible characters.
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  return QString(email).remove(brancos).toLower();
}

QString ContaPageState::mensagemDeFalha(std::exception_ptr falha) {
  std::optional<int> status;
  std::optional<QString> tipo;
  QString propria;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException &e) {
    status = e.status;
    tipo = e.tipo;
    propria = e.mensagem;
  } catch (const std::exception &e) {
    propria = QString::fromUtf8(e.what());
  } catch (...) {
  }
  // The order matters: the credentials type wins even without a status, and 409 keeps the
  // service's own sentence. No status is taken as no answer from the server, which is also where
  // exceptions other than LlmException end up. A 503 gives the server message, while a 404 falls
  // through to its own text.
  if ((status && *status == 401) || tipo == u"invalid_credentials")
    return traduzir("E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas.");
  if (status && *status == 429) return traduzir("Muitas tentativas seguidas. Espere alguns minutos e tente de novo.");
  if (status && *status == 409) return propria;
  if (status && *status >= 500) return traduzir("O servidor de contas não respondeu agora. Tente de novo em instantes.");
  if (!status)
    return traduzir("Não consegui falar com o servidor. Confira a internet e tente de novo.") + QStringLiteral("\n(") +
           propria + QLatin1Char(')');
  return propria;
}

QCoro::Task<void> ContaPageState::_enviar(QString nome, QString email, QString senha, QString convite) {
  if (_ocupado) co_return;
  const QString limpo = emailLimpo(email);
  if (!limpo.contains(u'@') || limpo.size() < 6) {
    _erro = traduzir("Informe um e-mail válido.");
    Q_EMIT mudou();
    co_return;
  }
  // The minimum of 8 applies only to a new account: a password of 5 characters stops here when
  // creating, but goes on when signing in.
  if (senha.isEmpty() || (_criando && senha.size() < 8)) {
    _erro = traduzir("A senha precisa de pelo menos 8 caracteres.");
    Q_EMIT mudou();
    co_return;
  }
  if (_criando && !_termos) {
    _erro = traduzir("Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.");
    Q_EMIT mudou();
    co_return;
  }
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  try {
    auto entrada = ServicosDaConta::instance().ganchos.entrarNaConta(
        limpo, convite, nome, _criando ? QStringLiteral("signup") : QStringLiteral("signin"), senha);
    // Cleared between the call and the wait, so this variable does not hold the password while the
    // coroutine is suspended.
    senha.clear();
    GUARDADO(eu, co_await entrada);
  } catch (...) {
    falha = std::current_exception();
  }
  // A failure also lands here after a wait, so the page has to be checked before _ocupado or _erro
  // is written.
  if (!eu) co_return;
  _ocupado = false;
  if (falha) {
    _erro = mensagemDeFalha(falha);
    Q_EMIT mudou();
    co_return;
  }
  Q_EMIT mudou();
  // Set before the signal, so that a slot run directly by concluida already sees it.
  ServicosDaConta::instance().entrou = true;
  Q_EMIT concluida();
}

QCoro::Task<void> ContaPageState::_esqueci(QString email) {
  // A blank address ends the call with no signal at all.
  const QString endereco = email.trimmed();
  if (endereco.isEmpty()) co_return;
  Guarda eu(this);
  const Preset *casa = presetById(QStringLiteral("vexora"));
  try {
    if (casa) {
      GUARDADO(eu, co_await QbSync::esqueciSenha(casa->baseUrl, endereco));
    }
  } catch (...) {
    // The same confirmation either way: the screen never tells whether an
    // account exists.
  }
  if (eu) Q_EMIT linkMandado();
}

// ---- social sign-in -----------------------------------------------------------

// One open dialog's answer, awaited by the flow.
struct ContaPageState::Pergunta {
  QVariant resposta;
  // Kept apart from resposta because an invalid QVariant can be an answer too; the proof dialog
  // reads it as nullopt.
  bool respondida = false;
  Espera::Chegou avisar;
};

QCoro::Task<QVariant> ContaPageState::_perguntar() {
  // The question is shared by this frame, the two functions below and _pergunta, so it outlives
  // the page if the page goes during the wait. That is why only p, and no member, is used after
  // the wait.
  auto p = std::make_shared<Pergunta>();
  _pergunta = p;
  const std::function<void(QObject *, Espera::Chegou)> ligar = [p](QObject *, Espera::Chegou chegou) {
    p->avisar = chegou;
  };
  const std::function<bool()> pronta = [p] { return p->respondida; };
  // The person may take as long as they like; the screen's going ends it.
  Espera espera(this, INT_MAX, ligar, pronta);
  co_await espera;
  p->avisar = nullptr;
  co_return QVariant(p->resposta);
}

void ContaPageState::_responder(const QVariant &v) {
  // Moving the pointer out leaves _pergunta null, so a second answer to the same dialog does
  // nothing.
  const std::shared_ptr<Pergunta> p = std::move(_pergunta);
  if (!p || p->respondida) return;
  p->resposta = v;
  // The answer and the flag are stored before the wake call, since the waiting flow may resume
  // inside it and read them.
  p->respondida = true;
  if (p->avisar) p->avisar();
}

bool ContaPageState::confirmarProva(const QString &senha, const QString &codigo) {
  if (!_pergunta) return false;
  // Once a code has gone out, only the code counts and a typed password is ignored. " 123456 " is
  // accepted after trimming, while "12345" returns false and leaves the question open.
  if (_prova.codigoEnviado) {
    if (codigo.trimmed().size() != 6) return false;
    _responder(QVariantMap{{QStringLiteral("codigo"), codigo.trimmed()}});
    return true;
  }
  if (!_prova.temSenha || senha.isEmpty()) return false;
  _responder(QVariantMap{{QStringLiteral("senha"), senha}});
  return true;
}

QCoro::Task<void> ContaPageState::_mandarCodigo() {
  if (_prova.enviando || _prova.codigoEnviado || !_prova.mandar || !_pergunta) co_return;
  Guarda eu(this);
  // Holding the pointer keeps that question's address from being reused, so the comparison after
  // the wait can tell this dialog from a later one, whose _prova must not be changed.
  const std::shared_ptr<Pergunta> dialogo = _pergunta;
  _prova.enviando = true;
  _prova.erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  try {
    auto envio = _prova.mandar();
    GUARDADO(eu, co_await envio);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  // Each step only while that dialog is still open.
  if (_pergunta != dialogo) co_return;
  // On failure codigoEnviado stays false, so the code can be asked for again once enviando is
  // cleared.
  if (falha) _prova.erro = textoDaFalhaSocial(falha);
  else _prova.codigoEnviado = true;
  _prova.enviando = false;
  Q_EMIT mudou();
}

bool ContaPageState::abrirLink(const QString &endereco) {
  const QUrl u(endereco);
  // Only web addresses with a host reach the hook; a file or mail address returns false here.
  if (!u.isValid() || (u.scheme() != u"https" && u.scheme() != u"http") || u.host().isEmpty()) return false;
  return ServicosDaConta::instance().ganchos.abrirEndereco(u);
}

DialogosDoLoginSocial ContaPageState::_dialogos() {
  DialogosDoLoginSocial d;
  const QPointer<ContaPageState> eu(this);
  d.telaSumiu = [eu] { return eu.isNull(); };
  // A lambda's captures live in the lambda object, not in the coroutine frame. The inner lambda
  // therefore takes eu and email as parameters, which are copied into the frame and last through
  // the wait.
  d.termos = [eu](QString email) -> QCoro::Task<bool> {
    return [](QPointer<ContaPageState> eu, QString email) -> QCoro::Task<bool> {
      if (!eu) co_return false;
      eu->_termosTexto = email.isEmpty()
                             ? traduzir("Ainda não existe conta para este login. Quer criar uma agora?")
                             : traduzir("Ainda não existe conta para") + u' ' + email + QStringLiteral(". ") +
                                   traduzir("Quer criar uma agora?");
      Q_EMIT eu->mudou();
      Q_EMIT eu->pedirTermos();
      auto pergunta = eu->_perguntar();
      const QVariant v = co_await pergunta;
      co_return eu && v.toBool();
    }(eu, std::move(email));
  };
  d.prova = [eu](ProvaDeDono p) -> QCoro::Task<std::optional<QVariantMap>> {
    return [](QPointer<ContaPageState> eu, ProvaDeDono p) -> QCoro::Task<std::optional<QVariantMap>> {
      if (!eu) co_return std::nullopt;
      Prova &prova = eu->_prova;
      // Starts from a blank state, so an error or a sent code from an earlier dialog does not
      // carry over.
      prova = Prova();
      prova.email = p.emailMascarado;
      prova.temSenha = p.metodos.contains(QStringLiteral("senha"));
      prova.erro = p.erroInicial;
      // An error on opening without a password means the code went already.
      prova.codigoEnviado = !p.erroInicial.isEmpty() && !prova.temSenha;
      prova.mandar = std::move(p.mandarCodigo);
      prova.texto = traduzir("Já existe uma conta do Vexora com o e-mail") + u' ' + p.emailMascarado +
                    QStringLiteral(". ") + traduzir("Para entrar com") + u' ' + LoginSocial::nomeDoProvedor(p.provedor) +
                    u' ' + traduzir("nela, confirme que a conta é sua. Nada é juntado sem essa confirmação.");
      Q_EMIT eu->mudou();
      Q_EMIT eu->pedirProva();
      auto pergunta = eu->_perguntar();
      const QVariant v = co_await pergunta;
      if (!eu || !v.isValid()) co_return std::nullopt;
      // Drops the sending function once the answer is in; _mandarCodigo does nothing without it.
      eu->_prova.mandar = nullptr;
      co_return v.toMap();
    }(eu, std::move(p));
  };
  return d;
}

QCoro::Task<void> ContaPageState::_entrarSocial(QString provedor) {
  if (_ocupado) co_return;
  // Checked up front only in creation mode; when signing in, the termos dialog can ask for consent
  // during the flow.
  if (_criando && !_termos) {
    _erro = traduzir("Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.");
    Q_EMIT mudou();
    co_return;
  }
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  const Preset *casa = presetById(QStringLiteral("vexora"));
  const QString base = casa ? casa->baseUrl : EnderecosDoServico::base();
  std::exception_ptr falha;
  bool entrou = false;
  try {
    auto fluxo = fluxoLoginSocial(_dialogos(), base, provedor, _termos, _criando);
    GUARDADO(eu, const std::optional<QbSessao> sessao = co_await fluxo);
    // No session and no exception means the flow ended without signing in: _erro stays empty and
    // the screen is simply freed.
    if (sessao) {
      auto entrada = ServicosDaConta::instance().ganchos.entrarComSessao(*sessao);
      GUARDADO(eu, co_await entrada);
      entrou = true;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  _ocupado = false;
  if (falha) _erro = textoDaFalhaSocial(falha);
  // Sent on success, failure and cancellation alike, as long as the page still exists.
  Q_EMIT dialogoEncerrado();
  Q_EMIT mudou();
  if (!entrou) co_return;
  ServicosDaConta::instance().entrou = true;
  Q_EMIT concluida();
}
