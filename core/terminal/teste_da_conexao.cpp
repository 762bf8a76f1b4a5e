/*
 * Makes a throwaway SSH connection in three steps: connect, check the host key, log in. The key
 * file is read first, so a wrong path ends the attempt before any network use. A failure in those
 * steps arrives as an exception, becomes a sentence for the user, and the client is released on
 * both paths.
 */
#include "core/terminal/teste_da_conexao.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

QCoro::Task<std::optional<QString>> testarConexao(Servidor s, std::optional<QString> senha,
                                                  std::optional<QString> senhaDaChave, ChavesConhecidas *chaves) {
  const QString caminho = s.chave.value_or(QString()).trimmed();
  std::optional<QString> pem;
  if (!caminho.isEmpty()) {
    QFile f(caminho);
    if (!QFileInfo(caminho).isFile()) co_return QStringLiteral("Não achei o arquivo de chave: ") + caminho;
    // A key file is small; anything larger is not one.
    if (f.size() <= 1024 * 1024 && f.open(QIODevice::ReadOnly)) pem = QString::fromUtf8(f.readAll());
  }
  if (!chaves) chaves = Terminais::instance().servicos.chaves ? Terminais::instance().servicos.chaves : &ChavesConhecidas::instance();
  // An empty password counts as none, both for the login and for the wording of the failure.
  const bool usouSenha = senha && !senha->isEmpty();
  auto mudou = std::make_shared<std::optional<IdentidadeDoServidorMudou>>();
  QPointer<ClienteSsh> c = new ClienteSsh;
  std::optional<QString> falha;
  try {
    auto conexao = c->conectar(s.host, s.porta, s.usuario);
    const ChaveDoServidor k = co_await conexao;
    auto conferencia = conferirIdentidade(chaves, k, s.host, s.porta, mudou);
    const bool aceita = co_await conferencia;
    if (!aceita) throw FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("host key rejected"));
    // The client can be destroyed while the identity check waits; the QPointer then reads null.
    if (!c) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
    std::optional<QString> senhaDoLogin;
    if (usouSenha) senhaDoLogin = senha;
    auto login = c->autenticar(pem, senhaDaChave.value_or(QString()), senhaDoLogin);
    co_await login;
  } catch (const std::exception &e) {
    // A refused key change left in mudou explains more than the generic "host key rejected" thrown
    // above, so it wins.
    falha = mudou->has_value() ? motivoDaFalha(**mudou) : motivoDaFalha(e, usouSenha, !caminho.isEmpty());
  }
  if (c) {
    c->fechar();
    c->deleteLater();
  }
  co_return falha;
}
