// The pure rules of installing, updating and signing in the vendor tools:
// version texts, origins, plans, manual steps, output lines and the
// installation's estimates.
#include "llm/fornecedores/regras_oficiais.h"

#include "data/base/plataforma.h"
#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "llm/llm_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The command text is appended after these, so it is the last argument; passoManualDeAtualizacao
// relies on that position.
const QStringList opcoesPowerShell{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                                   QStringLiteral("Bypass"), QStringLiteral("-Command")};
// Shared by "install" and "upgrade". The accept options and --silent let winget run with nobody
// there to answer its prompts.
const QStringList opcoesWinget{QStringLiteral("--id"), QStringLiteral("GitHub.Copilot"), QStringLiteral("--exact"),
                               QStringLiteral("--accept-source-agreements"),
                               QStringLiteral("--accept-package-agreements"), QStringLiteral("--silent")};

// When npm is absent, Node.js is installed first and its folder added to this session's Path,
// since a running shell does not see a Path changed by an installer. npm is then looked up again,
// and the script throws if it is still not found.
const QString scriptGeminiWindows = QStringLiteral(
    "$npm = Get-Command npm.cmd -ErrorAction SilentlyContinue; if (-not $npm) { winget install --id "
    "OpenJS.NodeJS.LTS --exact --accept-source-agreements --accept-package-agreements --silent; $env:Path += "
    "';C:\\Program Files\\nodejs'; $npm = Get-Command npm.cmd -ErrorAction SilentlyContinue }; if (-not $npm) { "
    "throw 'Node.js 20+ nao foi encontrado.' }; & $npm.Source install -g @google/gemini-cli");

// Unlike the Windows script, this one does not install Node.js: without npm it stops with 127, the
// shell's usual code for a command not found.
const QString scriptGeminiPosix = QStringLiteral(
    "command -v npm >/dev/null 2>&1 || { echo 'Node.js 20+ e npm sao necessarios' >&2; exit 127; }; "
    "npm install -g @google/gemini-cli");

// These three ids share one client, so they take the same installer and the same update rule.
bool ehQwenId(const QString &id) {
  return id == u"qwen" || id == u"qwen-zai" || id == u"qwen-deepseek";
}

[[noreturn]] void desconhecido(const QString &id) {
  throw LlmException(QStringLiteral("Runtime oficial desconhecido: ") + texto::cortar(id, 80));
}

PlanoInstalacaoRuntime powershell(const QString &id, const QString &comando) {
  return {QStringLiteral("powershell.exe"), opcoesPowerShell + QStringList{comando}, RuntimeOficial::paginaDeInstalacao(id)};
}

// An id without a known package is used as the package name itself. On Windows npm is a batch
// file, hence cmd.exe; elsewhere a login shell runs it, so that a PATH set in the person's profile
// applies.
PlanoInstalacaoRuntime planoNpm(const QString &id, const QString &plataforma) {
  const QString pacote = RuntimeOficial::pacoteNpmOficial(id).value_or(id) + QStringLiteral("@latest");
  if (plataforma == u"windows")
    return {QStringLiteral("cmd.exe"),
            {QStringLiteral("/d"), QStringLiteral("/c"), QStringLiteral("npm"), QStringLiteral("install"), QStringLiteral("-g"), pacote},
            RuntimeOficial::paginaDeInstalacao(id)};
  return {QStringLiteral("sh"), {QStringLiteral("-lc"), QStringLiteral("npm install -g ") + pacote},
          RuntimeOficial::paginaDeInstalacao(id)};
}

} // namespace

// One shared, changeable instance: what definirInstaladoresDoAmbiente writes here is used by every
// plan made afterwards.
EnderecosOficiais &RuntimeOficial::enderecos() {
  static EnderecosOficiais e;
  return e;
}

// Replaces the addresses of the shell installers with those set in the environment and returns a
// message for each one refused. An unset, blank or refused variable leaves the current address as
// it was, and the PowerShell addresses are not touched.
QStringList RuntimeOficial::definirInstaladoresDoAmbiente(const QProcessEnvironment &ambiente) {
  EnderecosOficiais &e = enderecos();
  const std::pair<const char *, QString *> nomes[] = {{"VEXORA_INSTALADOR_CODEX", &e.codexSh},
                                                      {"VEXORA_INSTALADOR_CLAUDE", &e.claudeSh},
                                                      {"VEXORA_INSTALADOR_COPILOT", &e.copilotSh},
                                                      {"VEXORA_INSTALADOR_QWEN", &e.qwenSh},
                                                      {"VEXORA_INSTALADOR_MUSE", &e.museSh}};
  QStringList recusados;
  for (const auto &[nome, destino] : nomes) {
    const QString valor = ambiente.value(QString::fromLatin1(nome)).trimmed();
    if (valor.isEmpty()) continue;
    const QUrl u(valor, QUrl::StrictMode);
    const QString host = u.host().toLower();
    const bool local = host == u"127.0.0.1" || host == u"::1" || host == u"localhost";
    // The script runs as the person: fetched over TLS, or from this computer.
    if (!u.isValid() || host.isEmpty() || !(u.scheme() == u"https" || (u.scheme() == u"http" && local))) {
      // Names the variable but not its value, so the refused address does not travel with the
      // message.
      recusados << QString::fromLatin1(nome) + QStringLiteral(": não é https nem http deste computador");
      continue;
    }
    *destino = u.toString(QUrl::FullyEncoded);
  }
  return recusados;
}

QString RuntimeOficial::plataformaAtual() { return plataformaDoPrograma(); }

// Takes the first run of three dotted numbers and drops the rest: "v1.4.2-beta" gives "1.4.2",
// while "1.4" gives an empty text.
QString RuntimeOficial::versaoNumerica(const QString &t) {
  static const QRegularExpression v(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
  const QRegularExpressionMatch m = v.match(t);
  return m.hasMatch() ? m.captured(0) : QString();
}

// Compares as numbers, not text: "1.10.0" against "1.9.3" gives 1, because 10 > 9. The answer 0
// means equal but also that one side has no readable version, so callers cannot take it as proof
// of equality. Suffixes do not count: "1.4.2-beta" equals "1.4.2".
int RuntimeOficial::compararVersoes(const QString &a, const QString &b) {
  const QStringList pa = versaoNumerica(a).split(QLatin1Char('.'), Qt::SkipEmptyParts);
  const QStringList pb = versaoNumerica(b).split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (pa.size() < 3 || pb.size() < 3) return 0;
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    qulonglong x = pa[i].toULongLong(&ok);
    // Only digits get here, so this is a number too large for 64 bits; it counts as zero.
    if (!ok) x = 0;
    qulonglong y = pb[i].toULongLong(&ok);
    if (!ok) y = 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Judges the path as given and, for a link, its target too, both lower-cased and with forward
// slashes so one set of patterns serves every platform. A command in a "bin" folder that links
// into "lib/node_modules/" thus counts as npm. The tests run in order and the first match wins; a
// path matching none is taken as the vendor's own installer.
OrigemDoCliente RuntimeOficial::origemDoCliente(const QString &caminho) {
  // An npm global command here is a link into "lib/node_modules/".
  QStringList formas{caminho};
  const QFileInfo f(caminho);
  if (f.isSymLink()) formas << f.symLinkTarget();
  auto vale = [&](auto &&regra) {
    return std::any_of(formas.begin(), formas.end(), [&](const QString &c) {
      return regra(QString(c).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower());
    });
  };
  // Tested first, so a bundled copy stays recognised even if its path also holds one of the npm
  // folders below.
  if (vale([](const QString &c) { return c.contains(QLatin1String("/data/runtime/codex/")); }))
    return OrigemDoCliente::embutidoNoVexora;
  if (vale([](const QString &c) { return c.contains(QLatin1String("/microsoft/winget/")); })) return OrigemDoCliente::winget;
  // A ".cmd" ending counts as npm because npm creates such wrappers for its global commands on
  // Windows.
  if (vale([](const QString &c) {
        return c.contains(QLatin1String("/node_modules/")) || c.contains(QLatin1String("/npm/")) ||
               c.contains(QLatin1String("/.npm-global/")) || c.endsWith(QLatin1String(".cmd"));
      }))
    return OrigemDoCliente::npm;
  return OrigemDoCliente::instaladorOficial;
}

QString RuntimeOficial::_baixarERodar(const QString &endereco, const QString &interpretador) {
  // A pipe answers with the shell's code, so a failed download would pass
  // as a finished install, and a cut one would run half a script.
  QString aspas = endereco;
  // Inside single quotes a shell has no escape, so each quote closes the text, adds an escaped
  // quote and opens it again: a'b becomes a'\''b.
  aspas.replace(QLatin1Char('\''), QLatin1String("'\\''"));
  // With -f curl fails on an HTTP error, and && then skips the interpreter. The status is saved in
  // s before rm replaces it, so the plan ends with the code of the step that failed, or of the
  // script.
  return QStringLiteral("t=$(mktemp) && curl -fsSL '") + aspas + QStringLiteral("' -o \"$t\" && ") + interpretador +
         QStringLiteral(" \"$t\"; s=$?; rm -f \"$t\"; exit $s");
}

// Any platform other than "windows" gets the sh plans. Throws LlmException for an unknown id and
// for "muse" on Windows, so callers that only want to ask must catch it.
PlanoInstalacaoRuntime RuntimeOficial::planoDeInstalacao(const QString &id, const QString &plataforma) {
  const EnderecosOficiais &e = enderecos();
  if (plataforma == u"windows") {
    if (id == u"codex") return powershell(id, QStringLiteral("irm ") + e.codexPs1 + QStringLiteral(" | iex"));
    if (id == u"claude") return powershell(id, QStringLiteral("irm ") + e.claudePs1 + QStringLiteral(" | iex"));
    if (id == u"gemini") return powershell(id, scriptGeminiWindows);
    if (id == u"copilot")
      return {QStringLiteral("winget.exe"), QStringList{QStringLiteral("install")} + opcoesWinget, paginaDeInstalacao(id)};
    if (ehQwenId(id)) return powershell(id, QStringLiteral("irm ") + e.qwenPs1 + QStringLiteral(" | iex"));
    if (id == u"muse") throw LlmException(QStringLiteral("O cliente oficial Muse Code ainda não oferece versão para Windows."));
    desconhecido(id);
  }
  auto sh = [&](const QString &texto) {
    return PlanoInstalacaoRuntime{QStringLiteral("sh"), {QStringLiteral("-c"), texto}, paginaDeInstalacao(id)};
  };
  const QString bash = QStringLiteral("bash");
  if (id == u"codex") return sh(_baixarERodar(e.codexSh, QStringLiteral("sh")));
  if (id == u"claude") return sh(_baixarERodar(e.claudeSh, bash));
  if (id == u"copilot") return sh(_baixarERodar(e.copilotSh, bash));
  if (ehQwenId(id)) return sh(_baixarERodar(e.qwenSh, bash));
  if (id == u"muse") return sh(_baixarERodar(e.museSh, bash));
  if (id == u"gemini") return sh(scriptGeminiPosix);
  desconhecido(id);
}

// Follows the way the client was installed, so that the update reaches the copy in use: an npm
// copy of codex goes through npm, and any other origin runs the install plan again. "claude"
// updates itself whatever its origin and "gemini" goes through npm whatever its origin. An id with
// no branch here, such as "muse", throws.
PlanoInstalacaoRuntime RuntimeOficial::planoDeAtualizacao(const QString &id, const QString &executavel,
                                                          const QString &plataforma) {
  const OrigemDoCliente origem = origemDoCliente(executavel);
  const PlanoInstalacaoRuntime proprio{executavel, {QStringLiteral("update")}, paginaDeInstalacao(id)};
  if (id == u"claude") return proprio;
  if (id == u"copilot") {
    if (origem == OrigemDoCliente::winget)
      return {QStringLiteral("winget.exe"), QStringList{QStringLiteral("upgrade")} + opcoesWinget, paginaDeInstalacao(id)};
    if (origem == OrigemDoCliente::npm) return planoNpm(id, plataforma);
    return proprio;
  }
  if (id == u"gemini") return planoNpm(id, plataforma);
  if (id == u"codex" || ehQwenId(id)) {
    if (origem == OrigemDoCliente::npm) return planoNpm(id, plataforma);
    return planoDeInstalacao(id, plataforma);
  }
  throw LlmException(QStringLiteral("Cliente sem atualização automática: ") + texto::cortar(id, 80));
}

// True when the update is an npm command or differs from a fresh installation. An npm copy of
// codex gives true; one from the vendor's installer gives false, because its update plan is the
// install plan. The npm test comes first, so planoDeInstalacao, which may throw, is not called
// when it already decides. An id without a plan gives false.
bool RuntimeOficial::atualizaSemAssistencia(const QString &id, const QString &executavel, const QString &plataforma) {
  try {
    const PlanoInstalacaoRuntime p = planoDeAtualizacao(id, executavel, plataforma);
    return p == planoNpm(id, plataforma) || !(p == planoDeInstalacao(id, plataforma));
  } catch (const LlmException &) {
    return false;
  }
}

// Turns the update plan back into text a person can type, or gives the installation page when
// there is no plan. The branches depend on the program names and argument order of the plans
// above, so a change there must be matched here.
QString RuntimeOficial::passoManualDeAtualizacao(const QString &id, const QString &executavel, const QString &plataforma) {
  PlanoInstalacaoRuntime p;
  try {
    p = planoDeAtualizacao(id, executavel, plataforma);
  } catch (const LlmException &) {
    return paginaDeInstalacao(id).toString();
  }
  if (p.programa == u"powershell.exe" || p.programa == u"sh") return p.argumentos.isEmpty() ? QString() : p.argumentos.last();
  // Drops "/d" and "/c", which leaves "npm install -g" and the package.
  if (p.programa == u"cmd.exe") return p.argumentos.mid(2).join(QLatin1Char(' '));
  if (p.programa == u"winget.exe") return QStringLiteral("winget ") + p.argumentos.join(QLatin1Char(' '));
  // What is left is the client's own "update"; the command name stands in for the full path of the
  // executable.
  return comando(id) + QLatin1Char(' ') + p.argumentos.join(QLatin1Char(' '));
}

// Uses USERPROFILE and falls back to HOME when it is empty; the overload below does the work with
// the folder passed in.
QString RuntimeOficial::_linhaSeguraDaInstalacao(const QString &t) {
  const QProcessEnvironment amb = ambienteDoProcesso();
  QString home = amb.value(QStringLiteral("USERPROFILE"));
  if (home.isEmpty()) home = amb.value(QStringLiteral("HOME"));
  return _linhaSeguraDaInstalacao(t, home);
}

// Makes one display line of at most about 240 characters: a run of line breaks becomes one space,
// then the personal folder is masked, secrets are scrubbed and the text is cut, in that order.
QString RuntimeOficial::_linhaSeguraDaInstalacao(const QString &t, const QString &home) {
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  QString l = QString(t).replace(quebras, QStringLiteral(" ")).trimmed();
  // The check matters because replacing an empty text would insert the mark between all the
  // characters.
  if (!home.isEmpty()) l.replace(home, QStringLiteral("[pasta pessoal]"));
  // Scrubbed before the cut, so that no cut leaves part of a secret.
  l = segredos::limpar(l);
  return texto::cortarCom(l, 240, QStringLiteral("…"));
}

// Estimates that feed only the progress and the remaining time below; nothing here stops an
// installation that takes longer.
qint64 duracaoEsperadaDaInstalacaoMs(const QString &id) {
  if (id == u"gemini") return 180000;
  if (id == u"codex" || id == u"claude") return 90000;
  return 120000;
}

// A known fraction wins. Otherwise elapsed time is spread over 0.12 to 0.88: codex after 45 s of
// its 90 gives 0.12 + 0.76 * 0.5 = 0.50. Time alone never shows a finished bar, and an overdue run
// stays at 0.88.
double progressoVisualDaInstalacao(qint64 decorridoMs, std::optional<double> fracao, const QString &id) {
  if (fracao) return std::clamp(*fracao, 0.0, 1.0);
  const double razao = std::clamp(double(std::max<qint64>(0, decorridoMs)) / double(duracaoEsperadaDaInstalacaoMs(id)), 0.0, 1.0);
  return std::clamp(0.12 + 0.76 * razao, 0.12, 0.88);
}

// Gives nothing once the estimate is passed, rather than a negative time; exactly on it the answer
// is 0. For gemini, 60000 elapsed leaves 120000.
std::optional<qint64> tempoRestanteVisualDaInstalacao(qint64 decorridoMs, const QString &id) {
  const qint64 resto = duracaoEsperadaDaInstalacaoMs(id) - decorridoMs;
  if (resto < 0) return std::nullopt;
  return resto;
}

// Minutes and seconds, with part seconds dropped: 125900 gives "02:05". There is no hour field, so
// 3725000 gives "62:05", and a negative time shows as "00:00".
QString _tempo(qint64 ms) {
  const qint64 s = std::max<qint64>(0, ms) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
