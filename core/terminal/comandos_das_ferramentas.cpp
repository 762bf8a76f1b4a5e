#include "core/terminal/comandos_das_ferramentas.h"

#include "core/terminal/terminal.h"

#include "data/base/texto.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// The echo of the typed line's end, in either shell's form. A line wider
// than the terminal comes back wrapped, a character written again after a
// carriage return, so each character may follow "<char>\r".
const QRegularExpression &ecoDaMarca(int forma) {
  static const auto montar = [](QLatin1String fim) {
    QString padrao;
    for (QChar c : QString(fim)) padrao += QStringLiteral("(?:[^\\r\\n]\\r)?") + QRegularExpression::escape(QString(c));
    return QRegularExpression(padrao);
  };
  static const QRegularExpression posix = montar(QLatin1String("[vexora rc=%s]\\n' \"$?\""));
  static const QRegularExpression powershell = montar(QLatin1String("[vexora rc=$c]\""));
  return forma == 0 ? posix : powershell;
}

// What the model reads of a run: the output between the echo of the typed
// line (the wrapped command with its marker) and the exit-code marker, with
// the terminal's control sequences and the prompt that followed left out.
// The line may be echoed twice (by the terminal while the shell was still
// starting, then by the shell): the output starts after the last echo.
QString textoParaOModelo(const SaidaDoComando &s) {
  const QString &t = s.texto;
  static const QRegularExpression saidaDaMarca(QStringLiteral("vexora-[0-9a-f]{16}\\r*\\n\\[vexora rc=-?\\d+\\]"));
  const QRegularExpressionMatch m = saidaDaMarca.match(t);
  const qsizetype limite = m.hasMatch() ? m.capturedStart() : t.size();
  qsizetype inicio = 0;
  for (int forma : {0, 1}) {
    qsizetype fimDoEco = -1;
    QRegularExpressionMatchIterator it = ecoDaMarca(forma).globalMatch(t);
    while (it.hasNext()) {
      const QRegularExpressionMatch e = it.next();
      if (e.capturedStart() >= limite) break;
      fimDoEco = e.capturedEnd();
    }
    if (fimDoEco < 0) continue;
    const qsizetype fim = t.indexOf(u'\n', fimDoEco);
    inicio = fim < 0 ? t.size() : fim + 1;
    break;
  }
  // What the line editor writes as it hands the line over (its modes
  // turned off, the cursor back to the start) is not output.
  static const QRegularExpression entrega(QStringLiteral("(?:\\x1B\\[[0-?]*[ -/]*[@-~]|\\r(?!\\n))*"));
  inicio += entrega.match(t, inicio, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                .capturedLength();
  static const QRegularExpression marca(
      QStringLiteral("\\r?\\n?(vexora-[0-9a-f]{16}\\r*\\n)?\\[vexora rc=-?\\d+\\]"));
  qsizetype fim = t.size();
  if (s.codigo) {
    QRegularExpressionMatchIterator it = marca.globalMatch(t, inicio);
    while (it.hasNext()) fim = it.next().capturedStart();
  }
  // Up to the marker the text is the command's own, blanks and all; a run
  // cut short has the terminal's state at its end instead.
  QString r = texto::limparControlesDeTerminal(t.mid(inicio, fim - inicio));
  if (!s.codigo)
    while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
  return r;
}

} // namespace

void ligarComandosAoTerminal(Ferramentas::Ganchos::Comandos &comandos, Terminais &terminais) {
  QPointer<Terminais> registro(&terminais);
  comandos.rodar = [registro](QString conversa, QString comando, std::optional<QString> pasta,
                              QString escopo) -> QCoro::Task<std::optional<SaidaDoTerminal>> {
    if (!registro) co_return std::nullopt;
    QPointer<Terminal> t(&registro->de(conversa));
    const std::optional<SaidaDoComando> s = co_await t->rodar(comando, pasta, escopo);
    if (!s) co_return std::nullopt;
    SaidaDoTerminal r;
    r.textoLimpo = textoParaOModelo(*s);
    r.codigo = s->codigo;
    r.estourouOTempo = s->estourouOTempo;
    r.terminalCaiu = s->terminalCaiu;
    r.esperandoResposta = s->esperandoResposta;
    r.deuCerto = s->deuCerto();
    co_return r;
  };
  comandos.emPowerShell = [registro](QString conversa) {
    return registro && registro->de(conversa).forma() == FormaDoShell::powershell;
  };
  comandos.responder = [registro](QString conversa, QString texto, bool enter) -> QCoro::Task<QString> {
    Terminal *t = registro ? registro->existente(conversa) : nullptr;
    if (!t) co_return QStringLiteral("O terminal não está aberto.");
    const QString r = co_await t->responder(texto, enter);
    co_return r;
  };
}
