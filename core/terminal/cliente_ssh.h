#pragma once

// An SSH-2 connection over libssh. A libssh session must not be shared
// between threads: each connection has a worker thread of its own where every
// call on it runs, and the UI thread gets tasks and signals.

#include "core/ferramentas/arquivos_do_executor.h"
#include "core/projetos/projeto.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct ChaveDoServidor {
  QString tipo;
  QString impressaoDigital;
};

struct ResultadoDoExec {
  int codigo = -1;
  QByteArray saida;
  QByteArray erro;
  // The limit passed: the command was ended, and this is what it printed.
  bool estourouOTempo = false;
  // A stream passed its ceiling: its start and its end are kept.
  bool cortado = false;
};

// How long a command may run and how much of what it prints is kept.
struct OpcoesDoExec {
  // 0 waits for as long as it runs.
  std::chrono::milliseconds limite{0};
  // Characters kept of each stream, as a command's capture in the terminal
  // keeps them.
  int teto = 400000;
};

class TrabalhoSsh;

class ClienteSsh : public QObject {
  Q_OBJECT
public:
  explicit ClienteSsh(QObject *parent = nullptr);
  // Ends the connection; its thread finishes on its own, never waited for.
  ~ClienteSsh() override;

  // Opens the TCP connection and the key exchange; answers the host key for
  // the check that comes before authentication. Raises FalhaSsh.
  QCoro::Task<ChaveDoServidor> conectar(QString host, int porta, QString usuario);
  // The key first, then the password. Raises FalhaSsh.
  QCoro::Task<void> autenticar(std::optional<QString> chavePem, QString senhaDaChave, std::optional<QString> senha);

  // A shell channel with a pty; its output comes through `dados`.
  QCoro::Task<int> abrirShell(QString termo, int colunas, int linhas);
  // A command channel whose output streams through `dados`.
  QCoro::Task<int> abrirExec(QString comando);
  // Runs a command to its end or its limit: its exit status and both
  // streams, bounded. At the limit the command is killed (with its process
  // group, where the server takes signals) and its channel closed.
  QCoro::Task<ResultadoDoExec> executar(QString comando, OpcoesDoExec opcoes = {});
  void escrever(int canal, const QByteArray &bytes);
  void redimensionar(int canal, int colunas, int linhas);
  void sinal(int canal, const QString &nome);
  void fecharCanal(int canal);
  // Ends what runs on the channel, then closes it: a KILL, which OpenSSH
  // sends to the command's whole process group (not on a root login, and
  // other servers may ignore it), and the closing, after which the
  // command's writes fail.
  void encerrarCanal(int canal);

  // A file client over SFTP on this connection (opened on first use).
  ClienteDeArquivos *arquivos();
  // A file-transfer channel of its own for the remote folder picker: the
  // subfolders of a folder, and its end.
  QCoro::Task<int> abrirSftp();
  QCoro::Task<QStringList> subpastas(int sftp, QString pasta);
  void fecharSftp(int sftp);
  // A read-only SFTP session of its own, closed when the last holder lets go.
  QCoro::Task<std::shared_ptr<SftpDoExecutor>> abrirSftpDoExecutor();

  void fechar();
  bool ativo() const { return _ativo; }

  // Keep-alive period in milliseconds (libssh sends none itself).
  static int keepAliveMs;

  static QString impressaoDigital(const QByteArray &blob);
  static QString tiposDeChaveDoServidor();

Q_SIGNALS:
  void dados(int canal, QByteArray bytes, bool erro);
  void canalTerminou(int canal, int codigo);
  // The connection ended by itself (network, server, keep-alive failure).
  void caiu(QString motivo);

private:
  friend class TrabalhoSsh;
  friend class ArquivosSftp;
  friend class SftpDoCanal;
  template <class T> QCoro::Task<T> _noFio(std::function<T(TrabalhoSsh &)> f);
  void _aoCair(const QString &motivo);
  void _aoChegar(int canal, const QByteArray &bytes, bool erro);

  std::shared_ptr<struct FioSsh> _fio;
  std::unique_ptr<ClienteDeArquivos> _arquivos;
  bool _ativo = false;
  bool _fechado = false;
};
