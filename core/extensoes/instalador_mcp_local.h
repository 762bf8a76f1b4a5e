#pragma once

// Installs a catalogue server published on npm once into a private folder,
// checked against the SHA-512 the registry publishes, and gives the command
// that starts it from there.

#include "core/extensoes/loja_mcp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QProcess;

struct ProgressoInstalacaoMcp {
  QString etapa;  // Portuguese source text
  QString detalhe;
  std::optional<double> fracao;
  qint64 recebidos = 0;
  qint64 total = 0;
};

// An installer failure; its text is the person's sentence.
class ErroDaInstalacaoMcp : public std::runtime_error {
public:
  explicit ErroDaInstalacaoMcp(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

// What differs between Windows and here: the program names, the
// executable npm links, how the shell quotes one word, the shell's code for
// a program it cannot find, and starting a command in a process tree of
// its own.
namespace plataforma_mcp {
QString node();  // "node.exe" / "node"
QString npm();   // "npm.cmd" / "npm"
// {pasta}/node_modules/.bin/{bin}.cmd on Windows, {pasta}/node_modules/.bin/{bin} here.
QString executavelEm(const QString &pasta, const QString &bin);
// One literal word for the platform's shell.
QString citar(const QString &texto);
// The shell's exit code for a command it could not find.
bool naoEncontrado(int codigo);
} // namespace plataforma_mcp

class InstaladorMcpLocal {
public:
  using Progresso = std::function<void(const ProgressoInstalacaoMcp &)>;

  // Process-wide settings; tests change them.
  struct Opcoes {
    // The registry's base address; empty reads the preference
    // "mcp_registro_npm", then the public registry.
    QString registro;
    // The application-support folder; empty is the process's.
    QString suporte;
    std::chrono::milliseconds limiteDoNode{8000};
    std::chrono::milliseconds limiteDoNpm{15 * 60 * 1000};
    std::chrono::milliseconds conexao{15000};
    std::chrono::milliseconds pausaDoDownload{30000};
  };
  static Opcoes &opcoes();
  static QString registroPadrao() { return QStringLiteral("https://registry.npmjs.org"); }

  static QCoro::Task<QString> instalar(ItemDaLoja item, Progresso progresso, QString comando);

  // Refusal of names that would leave the private folder, before anything
  // is created; none when they are sound.
  static std::optional<QString> recusaDosNomes(const ItemDaLoja &item);
  static QString slugSeguro(const QString &slug);
  static bool _iguais(const QByteArray &a, const QByteArray &b);
  static QString _argumentosDepoisDoPacote(const QString &comando, const QString &pacote);
  static QString _comandoFinal(const QString &executavel, const QString &comando, const QString &pacote);
  static QString _citar(const QString &texto) { return plataforma_mcp::citar(texto); }
  // Cuts a line of npm's output for the detail.
  static QString _linhaDoNpm(const QString &linha);

private:
  static QCoro::Task<void> _validarNode();
  static QCoro::Task<std::pair<QString, QString>> _metadata(QString registro, ItemDaLoja item);
  static QCoro::Task<QByteArray> _baixar(QString endereco, QString arquivo, const Progresso &progresso);
  static QCoro::Task<void> _npmInstall(QString arquivo, QString pasta, const Progresso &progresso);
};

inline const QString kRecusaDosNomesMcp =
    QStringLiteral("O catálogo trouxe um nome de pacote, versão ou executável que não é seguro instalar.");
