#pragma once

// What the person already has for SSH on this computer (the client's
// configuration and key files), the kinds and sentences of connection
// failures, a project's private key, and the connection form's check.

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

struct Projeto;
class Store;

struct HostSsh {
  QString apelido;
  QString host;
  int porta = 22;
  QString usuario;
  std::optional<QString> chave;
};

enum class TipoDaFalhaSsh { passageira, credencial, identidade };

// A failure of the SSH client, by what happened; its text carries the words
// the failure sentence is chosen by.
class FalhaSsh : public std::runtime_error {
public:
  enum class Tipo {
    nomeNaoEncontrado,
    portaRecusada,
    semResposta,
    senhaDaChave,
    chaveIlegivel,
    autenticacao,
    encerrada,
    outra,
  };
  FalhaSsh(Tipo tipo, const QString &texto) : std::runtime_error(texto.toStdString()), tipo(tipo) {}
  Tipo tipo;
};

// A changed host key that was not accepted.
class IdentidadeDoServidorMudou : public std::runtime_error {
public:
  IdentidadeDoServidorMudou(QString host, int porta, QString tipo, QString anterior, QString nova);
  QString host;
  int porta;
  QString tipo;
  QString anterior;
  QString nova;
};

// The message of a failure, without the trace prefix ("Exception: ") a
// raised error's text may carry.
QString textoDaFalha(const std::exception &e);
QString semPrefixoDeExcecao(QString texto);

TipoDaFalhaSsh tipoDaFalhaSsh(const std::exception &e);
QString motivoDaFalha(const std::exception &e, bool usouSenha = false, bool usouChave = false);
// The sentence for a failure known only by its text (a stored failure).
QString motivoDaFalha(const QString &texto, bool usouSenha = false, bool usouChave = false);

std::optional<QString> pastaDoUsuario();
QList<HostSsh> hostsDoSsh();
QList<HostSsh> lerConfigSsh(const QString &texto, const QString &home);
QString _expandirTil(const QString &valor, const QString &home);
QStringList chavesDoSsh();
bool _pareceChave(const QString &arquivo);

enum class OrigemCredencialSsh { arquivoLocal, cofreDaConta, ausente };
struct CredencialSshNuvem {
  OrigemCredencialSsh origem = OrigemCredencialSsh::ausente;
  QString chavePem;
  QString senhaLocal;
  bool pronta() const;
};
using LeitorDoCofreSsh = std::function<QCoro::Task<Json>(QString conexaoId)>;
QCoro::Task<CredencialSshNuvem> localizarCredencialSshNuvem(LeitorDoCofreSsh cofre, Projeto projeto, Store *store,
                                                            QString senhaLocal = {});

std::optional<QString> conferirFormulario(const QString &servidor, const QString &porta, const QString &usuario);

bool comecaComPem(const QString &texto);
