#include "ui/conta/conta_page.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "data/registros/presets.h"
#include "llm/llm_exception.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"
#include "ui/conta/servicos_da_conta.h"

#include <QRegularExpression>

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
  u.setPath(caminho);
  return u.toString();
}

QString ContaPageState::emailLimpo(const QString &email) {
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
    senha.clear();
    GUARDADO(eu, co_await entrada);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  _ocupado = false;
  if (falha) {
    _erro = mensagemDeFalha(falha);
    Q_EMIT mudou();
    co_return;
  }
  Q_EMIT mudou();
  ServicosDaConta::instance().entrou = true;
  Q_EMIT concluida();
}

QCoro::Task<void> ContaPageState::_esqueci(QString email) {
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
