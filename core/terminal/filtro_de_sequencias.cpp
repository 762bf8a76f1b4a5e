#include "core/terminal/filtro_de_sequencias.h"

#include <QChar>
#include <algorithm>

namespace {
constexpr char32_t kEsc = 0x1b;
// libvterm's own room for a sequence's leader and intermediate bytes.
constexpr int kMaisBytes = 15;

bool controle(char32_t c) { return c < 0x20 || c == 0x7f; }
// CAN and SUB end any escape without acting.
bool cancela(char32_t c) { return c == 0x18 || c == 0x1a; }

// A character libvterm gives a width of one or two. Its table makes some
// letters and symbols zero-width (the Hangul medial and final jamo, U+06DE);
// anything unsure counts as none, which only drops a repeat.
bool temLargura(char32_t c) {
  if (c >= 0x20 && c < 0x7f) return true;
  if (c < 0xa0 || (c >= 0x1160 && c <= 0x11ff) || c == 0x06de) return false;
  switch (QChar::category(c)) {
  case QChar::Letter_Uppercase:
  case QChar::Letter_Lowercase:
  case QChar::Letter_Titlecase:
  case QChar::Letter_Modifier:
  case QChar::Letter_Other:
  case QChar::Number_DecimalDigit:
  case QChar::Number_Letter:
  case QChar::Number_Other:
  case QChar::Punctuation_Connector:
  case QChar::Punctuation_Dash:
  case QChar::Punctuation_Open:
  case QChar::Punctuation_Close:
  case QChar::Punctuation_InitialQuote:
  case QChar::Punctuation_FinalQuote:
  case QChar::Punctuation_Other:
  case QChar::Symbol_Math:
  case QChar::Symbol_Currency:
  case QChar::Symbol_Modifier:
  case QChar::Symbol_Other:
  case QChar::Separator_Space: return true;
  default: return false;
  }
}

void acrescentar(QString &s, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    s += QChar(QChar::highSurrogate(c));
    s += QChar(QChar::lowSurrogate(c));
  } else {
    s += QChar(char16_t(c));
  }
}
} // namespace

QString FiltroDeSequencias::filtrar(QStringView texto) {
  QString saida;
  saida.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    if (_estado == Estado::texto && texto[i].unicode() != kEsc) {
      // Text up to the next escape passes whole, as it would one by one.
      qsizetype fim = texto.indexOf(QChar(char16_t(kEsc)), i);
      if (fim < 0) fim = texto.size();
      saida += texto.sliced(i, fim - i);
      char32_t ultimo = texto[fim - 1].unicode();
      if (QChar::isLowSurrogate(ultimo) && fim - 2 >= i && texto[fim - 2].isHighSurrogate())
        ultimo = QChar::surrogateToUcs4(texto[fim - 2], texto[fim - 1]);
      _aposCaractere = temLargura(ultimo);
      i = fim - 1;
      continue;
    }
    char32_t c = texto[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
      ++i;
    }
    // Inside an escape or a sequence, ESC begins another, CAN and SUB
    // abandon it, and libvterm acts on any other control and goes on.
    if (_estado != Estado::texto && controle(c)) {
      _repeticaoValida = false;
      if (c == kEsc) {
        _sequencia.clear();
        _estado = Estado::escape;
        continue;
      }
      acrescentar(saida, c);
      if (cancela(c)) {
        _sequencia.clear();
        _estado = Estado::texto;
      }
      continue;
    }
    switch (_estado) {
    case Estado::texto:
      // Only an escape comes here: held until the next character says
      // whether a sequence begins.
      _estado = Estado::escape;
      _repeticaoValida = _aposCaractere;
      _aposCaractere = false;
      break;
    case Estado::escape:
      if (c == u'[') {
        _estado = Estado::sequencia;
        _fase = Fase::lider;
        _sequencia = QStringLiteral("\x1b[");
        _lideres = _intermediarios = 0;
        break;
      }
      // libvterm skips it and stays in the escape.
      if (c >= 0x80) break;
      saida += QChar(char16_t(kEsc));
      acrescentar(saida, c);
      _estado = c <= 0x2f ? Estado::intermediarioDeEscape : Estado::texto;
      break;
    case Estado::intermediarioDeEscape:
      acrescentar(saida, c);
      if (c >= 0x30 && c <= 0x7e) _estado = Estado::texto;
      break;
    case Estado::sequencia:
      _naSequencia(c, saida);
      break;
    }
  }
  return saida;
}

void FiltroDeSequencias::_terminarNumero() {
  if (_valor >= 0) _sequencia += QString::number(_valor);
  _valor = -1;
}

void FiltroDeSequencias::_naSequencia(char32_t c, QString &saida) {
  if (_fase == Fase::lider) {
    if (c >= 0x3c && c <= 0x3f) {
      if (_lideres < kMaisBytes) {
        _sequencia += QChar(char16_t(c));
        ++_lideres;
      }
      return;
    }
    _fase = Fase::parametros;
    _parametro = 0;
    _valor = -1;
    _cheia = false;
  }
  if (_fase == Fase::parametros) {
    if (c >= u'0' && c <= u'9') {
      if (!_cheia) _valor = std::min(maiorValor, std::max(_valor, 0) * 10 + int(c - u'0'));
      return;
    }
    if (c == u';' || c == u':') {
      if (_cheia) return;
      _terminarNumero();
      if (_parametro + 1 >= maximoDeParametros) {
        _cheia = true;
        return;
      }
      _sequencia += QChar(char16_t(c));
      ++_parametro;
      return;
    }
    if (!_cheia) _terminarNumero();
    _fase = Fase::intermediarios;
  }
  if (c >= 0x20 && c <= 0x2f) {
    if (_intermediarios < kMaisBytes) {
      _sequencia += QChar(char16_t(c));
      ++_intermediarios;
    }
    return;
  }
  // A final byte acts; anything else ends the sequence as libvterm ends an
  // invalid one. Either way it is passed on as read.
  const bool repeticao = c == u'b';
  if (!repeticao || _repeticaoValida) {
    saida += _sequencia;
    acrescentar(saida, c);
  }
  _sequencia.clear();
  _estado = Estado::texto;
}
