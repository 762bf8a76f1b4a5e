#include "core/terminal/comandos_das_ferramentas.h"

#include "core/terminal/terminal.h"

#include "data/base/texto.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// What the model reads of a run: the output between the echo of the typed
// line (the wrapped command with its marker) and the exit-code marker, with
// the terminal's control sequences and the prompt that followed left out.
QString textoParaOModelo(const SaidaDoComando &s) {
  const QString &t = s.texto;
  qsizetype inicio = 0;
  for (const QLatin1String eco : {QLatin1String("[vexora rc=%s]\\n' \"$?\""), QLatin1String("[vexora rc=$c]\"")}) {
    const qsizetype i = t.indexOf(eco);
    if (i < 0) continue;
    const qsizetype fim = t.indexOf(u'\n', i);
    inicio = fim < 0 ? t.size() : fim + 1;
    break;
  }
  static const QRegularExpression marca(
      QStringLiteral("\\r?\\n?(vexora-[0-9a-f]{16}\\r*\\n)?\\[vexora rc=-?\\d+\\]"));
  qsizetype fim = t.size();
  if (s.codigo) {
    QRegularExpressionMatchIterator it = marca.globalMatch(t, inicio);
    while (it.hasNext()) fim = it.next().capturedStart();
  }
  QString r = texto::limparControlesDeTerminal(t.mid(inicio, fim - inicio));
  while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
  while (r.startsWith(u'\n')) r.remove(0, 1);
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
