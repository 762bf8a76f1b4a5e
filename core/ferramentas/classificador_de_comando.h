#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class RiscoDeComando { leitura, escrita, rede, destrutivo };

struct AnaliseDeComando {
  RiscoDeComando risco = RiscoDeComando::leitura;
  QString motivo;
  QStringList destinos;  // sorted; empty unless the command reaches the network
  bool acessaRede = false;
};

// Sorts a shell command line by what it may do, before a terminal runs it.
// The line is read the way a shell would split it (chains, pipes, subshells,
// substitutions, inline programs of bash -c, eval, cmd /c, PowerShell, find
// -exec, xargs), and every simple command is judged on its own, with wrapper
// prefixes (sudo, env, nohup, time, assignments…) set aside and flags read
// wherever they stand. Nothing is executed.
class ClassificadorDeComando {
public:
  static AnaliseDeComando analisar(const QString &comando);
  static bool deveIrParaSegundoPlano(const QString &comando, std::optional<int> estimativaSegundos = {});
  static bool tentaAbrirPreviaGrafica(const QString &comando);

  // The reasons, as shown in a confirmation.
  static const QString kRemocao, kRepositorio, kDados, kSistema, kIlegivel;
  static const QString kRede, kEscrita, kLeitura;
};

// A refusal text when the command scans the disk from its root, else none.
std::optional<QString> varreduraDoDiscoInteiro(const QString &comando);

// The host of an http(s) address as a destination: lower case, without the
// user information (whatever stands before the last "@" of the authority).
QString hostDoEndereco(const QString &autoridade);
