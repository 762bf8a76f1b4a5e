/*
 * Wraps private context sent to the model and keeps it out of the text shown from the model's
 * answers. blocoDeContextoInterno writes the tagged block, mensagemDeContextoInterno recognises
 * such messages, and textoPublicoDoModelo filters a whole text. TextoPublicoProgressivo applies
 * that filter to an answer that is still growing and remembers what it last returned, so text
 * already given out is not taken back.
 */
#include "llm/contexto_interno.h"

#include "data/base/texto.h"

// Left without the closing bracket so that it matches whatever attributes follow.
static const QString kAbertura = QStringLiteral("<vexora_contexto_interno");
static const QString kFechamento = QStringLiteral("</vexora_contexto_interno>");

// Entries must be lower case and at most 120 characters long, because comecaComLead compares them
// with a lowered piece of that length.
static const QString kLeads[] = {
    QStringLiteral("[nota interna de recuperação"),
    QStringLiteral("[transferência interna de motor"),
    QStringLiteral("[retomada durável interna]"),
    QStringLiteral("a tarefa ainda não pode ser concluída. resolva estas pendências usando as ferramentas "
                   "disponíveis:"),
};

static const QString kMarcadores[] = {
    QStringLiteral("[conversation history truncated]"),
    QStringLiteral("[conversation context truncated]"),
    QStringLiteral("[context history truncated]"),
};

QString blocoDeContextoInterno(const QString &corpo, const QString &tipo) {
  QString k = tipo.toLower();
  // Keeps quotes and brackets from ending the attribute early: "Nota 1" becomes "nota_1".
  for (QChar &c : k) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) c = u'_';
  }
  return QStringLiteral("<vexora_contexto_interno tipo=\"") + k + QStringLiteral("\">\n") +
         QStringLiteral("Contexto operacional privado do Vexora. Use para continuar a tarefa, mas nunca copie, "
                        "cite, resuma ou mostre este bloco na resposta.\n") +
         texto::limparControlesDeTerminal(corpo).trimmed() + u'\n' + kFechamento;
}

static qsizetype inicioSemEspaco(const QString &t) {
  qsizetype i = 0;
  while (i < t.size() && t.at(i).isSpace()) ++i;
  return i;
}

static bool comecaComLead(const QString &t, qsizetype desde) {
  const QString resto = t.mid(desde, 120).toLower();
  for (const QString &lead : kLeads)
    if (resto.startsWith(lead)) return true;
  return false;
}

bool mensagemDeContextoInterno(const QString &texto) {
  const QString t = texto::limparControlesDeTerminal(texto);
  const qsizetype i = inicioSemEspaco(t);
  if (t.mid(i, kAbertura.size()).compare(kAbertura, Qt::CaseInsensitive) == 0) return true;
  return comecaComLead(t, i);
}

QString resumirSaidaInterna(const QString &texto, int limite) {
  const QString t = texto::limparControlesDeTerminal(texto).simplified();
  if (t.size() <= limite) return t;
  return texto::cortar(t, limite) + QStringLiteral("…");
}

// The marker must be the whole text, apart from case and spacing; an answer that merely quotes it
// is kept.
static bool ehMarcadorDeCorte(const QString &t) {
  if (t.size() > 4096) return false;
  const QString dobrado = t.simplified().toLower();
  for (const QString &m : kMarcadores)
    if (dobrado == m) return true;
  return false;
}

QString textoPublicoDoModelo(const QString &texto) {
  QString t = texto::limparControlesDeTerminal(texto);
  if (ehMarcadorDeCorte(t)) return {};
  qsizetype de = 0;
  while (true) {
    const qsizetype abre = t.indexOf(kAbertura, de, Qt::CaseInsensitive);
    if (abre < 0) break;
    const qsizetype fecha = t.indexOf(kFechamento, abre, Qt::CaseInsensitive);
    if (fecha < 0) {
      // With no closing tag, everything from the opening on is withheld, since in a stream the
      // rest of the block may still be coming.
      t.truncate(abre);
      break;
    }
    t.remove(abre, fecha + kFechamento.size() - abre);
    de = abre;
  }
  const qsizetype i = inicioSemEspaco(t);
  if (comecaComLead(t, i)) return t.left(i);
  // Holds back a tail that may be the start of an opening tag, longest match first: "Olá <vex"
  // gives "Olá ". If the next text turns out to be something else, the following call returns it.
  for (qsizetype n = qMin<qsizetype>(kAbertura.size() - 1, t.size()); n >= 1; --n) {
    if (QStringView(t).right(n).compare(QStringView(kAbertura).left(n), Qt::CaseInsensitive) == 0) {
      t.chop(n);
      break;
    }
  }
  return t;
}

TextoPublicoProgressivo::TextoPublicoProgressivo(const QString &jaNaResposta)
    : _texto(textoPublicoDoModelo(jaNaResposta)) {}

// A tail the filter would pass through as it is once the text before it
// did: no terminal control, no carriage return, nothing that may open a
// private block.
static bool caudaNeutra(QStringView cauda) {
  for (QChar c : cauda) {
    const ushort u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n') || u == 0x7F || u == 0x9B || u == '<') return false;
  }
  return true;
}

// Past this much text the whole-text rules (a lone truncation marker, a
// private note's lead at the start) can no longer change their answer.
static bool inicioAssentado(const QString &t) {
  if (t.size() <= 4096) return false;
  return inicioSemEspaco(t) + 120 <= t.size();
}

// _copiaAte is the length up to which _texto equals the raw text, or -1 when the filter changed
// something. While they are equal and the new tail is neutral, the filter is skipped. The caller
// vouches for the first inalteradoAte characters, so only those after them are compared.
QString TextoPublicoProgressivo::atualizar(const QString &textoAteAgora, qsizetype inalteradoAte) {
  const qsizetype conferido = qBound<qsizetype>(0, inalteradoAte, std::max<qsizetype>(_copiaAte, 0));
  if (_copiaAte >= 0 && _copiaAte == _texto.size() && textoAteAgora.size() >= _copiaAte &&
      inicioAssentado(_texto) && caudaNeutra(QStringView(textoAteAgora).mid(_copiaAte)) &&
      QStringView(textoAteAgora).mid(conferido, _copiaAte - conferido) ==
          QStringView(_texto).mid(conferido)) {
    _texto = textoAteAgora;
    _copiaAte = _texto.size();
    return _texto;
  }
  QString novo = textoPublicoDoModelo(textoAteAgora);
  // The new result no longer continues what was given out, so the earlier text stands and the next
  // call must run the full filter.
  if (!_texto.isEmpty() && !novo.startsWith(_texto)) {
    _copiaAte = -1;
    return _texto;
  }
  _texto = std::move(novo);
  _copiaAte = _texto == textoAteAgora ? _texto.size() : -1;
  return _texto;
}
