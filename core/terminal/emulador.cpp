#include "core/terminal/emulador.h"

#include <vterm.h>

#include <algorithm>

struct ChamadasDoVterm {
  static int dano(VTermRect, void *) { return 1; }
  static int cursor(VTermPos pos, VTermPos, int visivel, void *u) {
    auto *e = static_cast<Emulador *>(u);
    e->_cursorLinha = pos.row;
    e->_cursorColuna = pos.col;
    e->_cursorVisivel = visivel;
    return 1;
  }
  // The title and the other properties a program sets are not ours to
  // show; only the cursor's visibility is kept.
  static int propriedade(VTermProp p, VTermValue *v, void *u) {
    if (p == VTERM_PROP_CURSORVISIBLE) static_cast<Emulador *>(u)->_cursorVisivel = v->boolean;
    return 1;
  }
  static int empurrar(int cols, const VTermScreenCell *cells, void *u) {
    auto *e = static_cast<Emulador *>(u);
    int n = cols;
    while (n > 0 && cells[n - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[n - 1].bg)) --n;
    std::vector<CelulaDoTerminal> linha;
    linha.reserve(size_t(n));
    for (int i = 0; i < n; ++i) linha.push_back(Emulador::_converter(&cells[i]));
    e->_rolagem.push_back(std::move(linha));
    const size_t maxRolagem = size_t(std::max(0, e->_maximo - e->_linhas));
    while (e->_rolagem.size() > maxRolagem) e->_rolagem.pop_front();
    return 1;
  }
  static int puxar(int cols, VTermScreenCell *cells, void *u) {
    auto *e = static_cast<Emulador *>(u);
    if (e->_rolagem.empty()) return 0;
    const auto linha = std::move(e->_rolagem.back());
    e->_rolagem.pop_back();
    for (int i = 0; i < cols; ++i) {
      VTermScreenCell &c = cells[i];
      c = VTermScreenCell{};
      c.width = 1;
      vterm_color_indexed(&c.fg, 7);
      c.fg.type = VTermColorType(c.fg.type | VTERM_COLOR_DEFAULT_FG);
      vterm_color_indexed(&c.bg, 0);
      c.bg.type = VTermColorType(c.bg.type | VTERM_COLOR_DEFAULT_BG);
      if (size_t(i) < linha.size()) c.chars[0] = linha[size_t(i)].ch;
    }
    return 1;
  }
  static void saida(const char *s, size_t n, void *u) { static_cast<Emulador *>(u)->_saida(s, n); }
};

namespace {
const VTermScreenCallbacks kChamadas = {
    ChamadasDoVterm::dano, nullptr, ChamadasDoVterm::cursor, ChamadasDoVterm::propriedade, nullptr, nullptr,
    ChamadasDoVterm::empurrar, ChamadasDoVterm::puxar,
};
} // namespace

Emulador::Emulador(int colunas, int linhas, int maximoDeLinhas, QObject *parent)
    : QObject(parent), _colunas(colunas), _linhas(linhas), _maximo(maximoDeLinhas) {
  _vt = vterm_new(linhas, colunas);
  vterm_set_utf8(_vt, 1);
  vterm_output_set_callback(_vt, ChamadasDoVterm::saida, this);
  _tela = vterm_obtain_screen(_vt);
  vterm_screen_set_callbacks(_tela, &kChamadas, this);
  vterm_screen_enable_altscreen(_tela, 1);
  vterm_screen_set_damage_merge(_tela, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(_tela, 1);
}

Emulador::~Emulador() { vterm_free(_vt); }

CelulaDoTerminal Emulador::_converter(const void *p) {
  const auto &c = *static_cast<const VTermScreenCell *>(p);
  CelulaDoTerminal r;
  r.ch = c.chars[0];
  r.largura = quint8(c.width < 1 ? 1 : c.width);
  // The second cell of a wide character.
  if (c.chars[0] == 0xFFFFFFFFu) {
    r.ch = 0;
    r.largura = 0;
  }
  r.negrito = c.attrs.bold;
  r.sublinhado = c.attrs.underline != 0;
  r.italico = c.attrs.italic;
  r.inverso = c.attrs.reverse;
  auto cor = [](const VTermColor &v, qint32 &destino, bool &rgb, bool padrao) {
    if (padrao) return;
    if (VTERM_COLOR_IS_INDEXED(&v)) {
      if (v.indexed.idx < 16) {
        destino = v.indexed.idx;
        return;
      }
      VTermColor x = v;
      // The 256-colour cube and greys, as xterm defines them.
      const int i = v.indexed.idx;
      int rr, gg, bb;
      if (i >= 232) {
        rr = gg = bb = 8 + (i - 232) * 10;
      } else {
        const int k = i - 16;
        auto nivel = [](int n) { return n == 0 ? 0 : 55 + n * 40; };
        rr = nivel(k / 36);
        gg = nivel((k / 6) % 6);
        bb = nivel(k % 6);
      }
      (void)x;
      destino = qint32(0xFF000000u | (uint32_t(rr) << 16) | (uint32_t(gg) << 8) | uint32_t(bb));
      rgb = true;
      return;
    }
    destino = qint32(0xFF000000u | (uint32_t(v.rgb.red) << 16) | (uint32_t(v.rgb.green) << 8) | v.rgb.blue);
    rgb = true;
  };
  cor(c.fg, r.fg, r.fgRgb, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  cor(c.bg, r.bg, r.bgRgb, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  return r;
}

void Emulador::_saida(const char *s, size_t n) {
  if (aoDigitar) aoDigitar(QString::fromUtf8(s, qsizetype(n)));
}

void Emulador::escrever(const QString &texto) {
  const QString filtrado = _filtro.filtrar(texto);
  if (filtrado.isEmpty()) return;
  const QByteArray b = filtrado.toUtf8();
  vterm_input_write(_vt, b.constData(), size_t(b.size()));
  vterm_screen_flush_damage(_tela);
  Q_EMIT mudou();
}

void Emulador::digitar(const QString &texto) {
  if (aoDigitar && !texto.isEmpty()) aoDigitar(texto);
}

void Emulador::tecla(int k, Qt::KeyboardModifiers m, const QString &texto) {
  int mod = VTERM_MOD_NONE;
  if (m & Qt::ShiftModifier) mod |= VTERM_MOD_SHIFT;
  if (m & Qt::AltModifier) mod |= VTERM_MOD_ALT;
  if (m & Qt::ControlModifier) mod |= VTERM_MOD_CTRL;
  const auto vm = VTermModifier(mod);
  VTermKey vk = VTERM_KEY_NONE;
  switch (k) {
  case Qt::Key_Return:
  case Qt::Key_Enter: vk = VTERM_KEY_ENTER; break;
  case Qt::Key_Tab: vk = VTERM_KEY_TAB; break;
  case Qt::Key_Backspace: vk = VTERM_KEY_BACKSPACE; break;
  case Qt::Key_Escape: vk = VTERM_KEY_ESCAPE; break;
  case Qt::Key_Up: vk = VTERM_KEY_UP; break;
  case Qt::Key_Down: vk = VTERM_KEY_DOWN; break;
  case Qt::Key_Left: vk = VTERM_KEY_LEFT; break;
  case Qt::Key_Right: vk = VTERM_KEY_RIGHT; break;
  case Qt::Key_Insert: vk = VTERM_KEY_INS; break;
  case Qt::Key_Delete: vk = VTERM_KEY_DEL; break;
  case Qt::Key_Home: vk = VTERM_KEY_HOME; break;
  case Qt::Key_End: vk = VTERM_KEY_END; break;
  case Qt::Key_PageUp: vk = VTERM_KEY_PAGEUP; break;
  case Qt::Key_PageDown: vk = VTERM_KEY_PAGEDOWN; break;
  default:
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) vk = VTermKey(VTERM_KEY_FUNCTION(k - Qt::Key_F1 + 1));
  }
  if (vk != VTERM_KEY_NONE) {
    vterm_keyboard_key(_vt, vk, vm);
    return;
  }
  if ((m & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
    vterm_keyboard_unichar(_vt, uint32_t('a' + (k - Qt::Key_A)), vm);
    return;
  }
  const auto u = texto.toUcs4();
  for (char32_t c : u) vterm_keyboard_unichar(_vt, c, VTermModifier(mod & ~VTERM_MOD_SHIFT));
}

void Emulador::redimensionar(int colunas, int linhas) {
  colunas = std::max(2, colunas);
  linhas = std::max(1, linhas);
  if (colunas == _colunas && linhas == _linhas) return;
  _colunas = colunas;
  _linhas = linhas;
  vterm_set_size(_vt, linhas, colunas);
  vterm_screen_flush_damage(_tela);
  if (aoRedimensionar) aoRedimensionar(colunas, linhas);
  Q_EMIT mudou();
}

void Emulador::limpar() {
  _rolagem.clear();
  _filtro.reiniciar();
  vterm_screen_reset(_tela, 1);
  _cursorLinha = 0;
  _cursorColuna = 0;
  Q_EMIT mudou();
}

CelulaDoTerminal Emulador::celula(int linha, int coluna) const {
  if (linha < 0 || coluna < 0 || coluna >= _colunas) return {};
  const int nr = int(_rolagem.size());
  if (linha < nr) {
    const auto &l = _rolagem[size_t(linha)];
    return size_t(coluna) < l.size() ? l[size_t(coluna)] : CelulaDoTerminal{};
  }
  const int r = linha - nr;
  if (r >= _linhas) return {};
  VTermScreenCell c;
  vterm_screen_get_cell(_tela, VTermPos{r, coluna}, &c);
  return _converter(&c);
}

QString Emulador::textoDaLinha(int linha) const {
  QString s;
  const int nr = int(_rolagem.size());
  const int n = linha < nr ? int(_rolagem[size_t(linha)].size()) : _colunas;
  for (int c = 0; c < n; ++c) {
    const CelulaDoTerminal x = celula(linha, c);
    // The second half of a wide character holds nothing.
    if (x.largura == 0 || (x.ch == 0 && c > 0 && celula(linha, c - 1).largura == 2)) continue;
    if (x.ch == 0) {
      s += QLatin1Char(' ');
    } else {
      s += QString::fromUcs4(&x.ch, 1);
    }
  }
  int fim = s.size();
  while (fim > 0 && s.at(fim - 1) == QLatin1Char(' ')) --fim;
  s.truncate(fim);
  return s;
}

QString Emulador::ultimasLinhas(int n) const {
  const int total = linhasDoBuffer();
  QString r;
  for (int i = std::max(0, total - n); i < total; ++i) r += textoDaLinha(i) + QLatin1Char('\n');
  return r;
}
