/*
 * Runs a program's output through libvterm's parser and state layer and keeps the resulting
 * screens and scroll-back. Text enters at `escrever`, is filtered, and comes back during
 * `vterm_input_write` as calls to `ChamadasDoVterm`, which change the active screen, the cursor
 * and the pen; `mudou` follows once they are done. Keys go the other way: libvterm encodes them
 * and `_saida` hands the bytes to `aoDigitar`. Stored cells are raw, so readers go through
 * `celula`, which resolves wide characters and the reversed screen. The callbacks share `_caneta`
 * and `_alternativa`, so their order is part of the result.
 */
#include "core/terminal/emulador.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

// `mover` shifts cells with `memmove`, which is defined for trivially copyable types only. A
// member such as a QString in the cell has to stop the build here.
static_assert(std::is_trivially_copyable_v<CelulaDoTerminal>);

namespace {
// The marker of a wide character's second cell.
constexpr char32_t kMetadeDireita = 0xFFFFFFFFu;

// A colour of the pen as the view draws it; a default colour leaves the
// palette's default (-1).
void converterCor(const VTermColor &v, bool padrao, qint32 &destino, bool &rgb) {
  destino = -1;
  rgb = false;
  if (padrao) return;
  if (VTERM_COLOR_IS_INDEXED(&v)) {
    const int i = v.indexed.idx;
    // The first sixteen stay as palette numbers, with `rgb` false, so the palette decides how they
    // look.
    if (i < 16) {
      destino = i;
      return;
    }
    // The 256-colour cube and greys, as xterm defines them.
    int rr, gg, bb;
    if (i >= 232) {
      // The grey ramp runs from 8 (index 232) to 238 (index 255) in steps of 10.
      rr = gg = bb = 8 + (i - 232) * 10;
    } else {
      // The cube has six levels a channel: 0, 95, 135, 175, 215, 255. Index 208 gives k = 192, so
      // red is level 5 (255), green 32 % 6 = 2 (135) and blue 0: 0xFFFF8700.
      const int k = i - 16;
      auto nivel = [](int n) { return n == 0 ? 0 : 55 + n * 40; };
      rr = nivel(k / 36);
      gg = nivel((k / 6) % 6);
      bb = nivel(k % 6);
    }
    destino = qint32(0xFF000000u | (uint32_t(rr) << 16) | (uint32_t(gg) << 8) | uint32_t(bb));
    rgb = true;
    return;
  }
  // Opaque white, 0xFFFFFFFF, is also -1 as a qint32; `rgb` is what tells it from the default
  // colour.
  destino = qint32(0xFF000000u | (uint32_t(v.rgb.red) << 16) | (uint32_t(v.rgb.green) << 8) | v.rgb.blue);
  rgb = true;
}

// `end_col` is exclusive, as in all of libvterm's rectangles. Only such a region may rotate,
// because a rotation carries whole rows.
bool linhaInteira(const VTermRect &r, int colunas) { return r.start_col == 0 && r.end_col == colunas; }
} // namespace

struct ChamadasDoVterm {
  using Linha = Emulador::Linha;
  static int glifo(VTermGlyphInfo *info, VTermPos pos, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &tela = e->_tela();
    if (pos.row < 0 || pos.row >= int(tela.size()) || pos.col < 0 || pos.col >= int(tela[size_t(pos.row)].size())) return 0;
    auto &linha = tela[size_t(pos.row)];
    CelulaDoTerminal &c = linha[size_t(pos.col)];
    c = e->_caneta;
    // A cell holds one code point; combining characters further on in `chars` are not stored.
    c.ch = info->chars[0];
    c.protegida = info->protected_cell;
    // A wide character marks the cell to its right, and `_lida` later derives width 2 from that
    // mark. In the last column there is no cell to mark, so the character reads as width 1.
    for (int i = 1; i < info->width && pos.col + i < int(linha.size()); ++i) {
      linha[size_t(pos.col + i)].ch = kMetadeDireita;
      linha[size_t(pos.col + i)].largura = 0;
    }
    return 1;
  }
  static int cursor(VTermPos pos, VTermPos, int visivel, void *u) {
    auto *e = static_cast<Emulador *>(u);
    e->_cursorLinha = pos.row;
    e->_cursorColuna = pos.col;
    e->_cursorVisivel = visivel;
    return 1;
  }
  // Rows that scroll over the whole width rotate; the rest is moved and
  // erased by libvterm through `mover` and `apagar`.
  static int rolar(VTermRect r, int paraBaixo, int paraDireita, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &tela = e->_tela();
    // Returning 0 declines the scroll, and libvterm then does it through the move and erase
    // callbacks.
    if (paraDireita != 0 || tela.empty() || !linhaInteira(r, int(tela[0].size()))) return 0;
    const int altura = r.end_row - r.start_row;
    int de = r.start_row, ate = r.end_row;
    // A scroll by the full height or more keeps no row, so `de` and `ate` stay at the whole region
    // and everything in it is erased. Otherwise only the rows that wrapped round are: moving rows
    // 5 to 20 by -2 erases rows 5 and 6.
    if (std::abs(paraBaixo) < altura) {
      // The rows are saved before `girar`, which changes what index 0 refers to. The alternate
      // screen and regions that start lower down leave nothing in the scroll-back.
      if (paraBaixo > 0 && r.start_row == 0 && !e->_alternativa)
        for (int i = 0; i < paraBaixo; ++i) e->_empurrar(tela[size_t(i)]);
      tela.girar(r.start_row, r.end_row, paraBaixo);
      if (paraBaixo > 0) de = r.end_row - paraBaixo;
      else ate = r.start_row - paraBaixo;
    }
    for (int l = de; l < ate; ++l) e->_apagar(tela[size_t(l)], 0, int(tela[size_t(l)].size()), false);
    return 1;
  }
  static int mover(VTermRect destino, VTermRect origem, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &tela = e->_tela();
    if (destino.start_row == 0 && !e->_alternativa && !tela.empty() && linhaInteira(destino, int(tela[0].size())))
      for (int i = 0; i < origem.start_row; ++i) e->_empurrar(tela[size_t(i)]);
    // Those rows are written over here or erased by libvterm after the move.
    const int largura = origem.end_col - origem.start_col;
    // Rows are copied in the order that reads each source before it is overwritten. Moving rows 0
    // to 2 onto 1 to 3 gives `paraCima` -1 and starts at row 3, reading row 2. Within one row the
    // ranges may overlap too, hence `memmove`.
    const int paraCima = origem.start_row - destino.start_row;
    const int passo = paraCima < 0 ? -1 : 1;
    const int primeira = paraCima < 0 ? destino.end_row - 1 : destino.start_row;
    for (int l = primeira; l >= destino.start_row && l < destino.end_row; l += passo)
      std::memmove(&tela[size_t(l)][size_t(destino.start_col)], &tela[size_t(l + paraCima)][size_t(origem.start_col)],
                   size_t(largura) * sizeof(CelulaDoTerminal));
    return 1;
  }
  static int apagar(VTermRect r, int seletivo, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &tela = e->_tela();
    for (int l = std::max(0, r.start_row); l < r.end_row && l < int(tela.size()); ++l)
      e->_apagar(tela[size_t(l)], r.start_col, r.end_col, seletivo);
    return 1;
  }
  static int caneta(void *u) {
    // Attributes then arrive one at a time in `atributo`, so the pen accumulates them until the
    // next reset.
    static_cast<Emulador *>(u)->_caneta = CelulaDoTerminal{};
    return 1;
  }
  static int atributo(VTermAttr a, VTermValue *v, void *u) {
    CelulaDoTerminal &c = static_cast<Emulador *>(u)->_caneta;
    switch (a) {
    case VTERM_ATTR_BOLD: c.negrito = v->boolean; break;
    // The underline comes as a style number; each style other than none is kept as a plain
    // underline.
    case VTERM_ATTR_UNDERLINE: c.sublinhado = v->number != 0; break;
    case VTERM_ATTR_ITALIC: c.italico = v->boolean; break;
    case VTERM_ATTR_REVERSE: c.inverso = v->boolean; break;
    case VTERM_ATTR_FOREGROUND: converterCor(v->color, VTERM_COLOR_IS_DEFAULT_FG(&v->color), c.fg, c.fgRgb); break;
    case VTERM_ATTR_BACKGROUND: converterCor(v->color, VTERM_COLOR_IS_DEFAULT_BG(&v->color), c.bg, c.bgRgb); break;
    default: break;
    }
    return 1;
  }
  // The title and the other properties a program sets are not ours to
  // show.
  static int propriedade(VTermProp p, VTermValue *v, void *u) {
    auto *e = static_cast<Emulador *>(u);
    switch (p) {
    case VTERM_PROP_CURSORVISIBLE: e->_cursorVisivel = v->boolean; break;
    // This only changes which screen `_tela()` returns. The main screen keeps its rows and is
    // there again when the alternate one closes.
    case VTERM_PROP_ALTSCREEN: e->_alternativa = v->boolean; break;
    // Cells are not rewritten; `_lida` applies the reverse when they are read.
    case VTERM_PROP_REVERSE: e->_inversoDaTela = v->boolean; break;
    default: break;
    }
    return 1;
  }
  // As libvterm's screen did: fewer rows push the top rows into the
  // scroll-back as far as the bottom ones hold text or the cursor; more
  // rows bring scroll-back rows down from the top.
  static int tamanho(int linhas, int colunas, VTermPos *delta, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &principal = e->_telas[0];
    const int antes = int(principal.size());
    if (!e->_alternativa && linhas < antes) {
      // Blank rows below the cursor are simply cut. Going from 24 to 20 rows with the last text on
      // row 21, the loop stops at l = 21 and `sobem` is 2: two top rows go to the scroll-back and
      // rows 22 and 23 are dropped.
      int l = antes - 1;
      for (; l >= linhas; --l) {
        const auto &linha = principal[size_t(l)];
        const bool vazia = std::all_of(linha.begin(), linha.end(), [](const CelulaDoTerminal &c) { return c.ch == 0; });
        if (!vazia || l == e->_cursorLinha) break;
      }
      const int sobem = l + 1 - linhas;
      if (sobem > 0) {
        VTermRect r{0, antes, 0, int(principal[0].size())};
        rolar(r, sobem, 0, u);
        // `delta` tells libvterm how far its cursor has to follow the text.
        delta->row -= sobem;
      }
    }
    const CelulaDoTerminal vazia = e->_apagada();
    for (auto &tela : e->_telas) {
      // The resize below works on storage order. With `topo` other than 0 it would cut or add rows
      // in the middle of the screen.
      tela.endireitar();
      tela.linhas.resize(size_t(linhas), Linha(size_t(colunas), vazia));
      for (auto &linha : tela.linhas) linha.resize(size_t(colunas), vazia);
    }
    if (!e->_alternativa) {
      // Each turn takes the blank last row to the top and replaces it with one from the
      // scroll-back. Growing from 24 to 30 with four saved rows shifts the text down by 4 and
      // leaves two blank rows at the bottom.
      for (int n = linhas - antes; n > 0; --n) {
        Linha volta(size_t(colunas), vazia);
        if (!e->_puxar(volta)) break;
        std::rotate(principal.linhas.begin(), principal.linhas.end() - 1, principal.linhas.end());
        principal.linhas[0] = std::move(volta);
        ++delta->row;
      }
    }
    return 1;
  }
  // A line made double-width keeps only its left half.
  static int linhaDupla(int linha, const VTermLineInfo *nova, const VTermLineInfo *velha, void *u) {
    auto *e = static_cast<Emulador *>(u);
    auto &tela = e->_tela();
    if (nova->doublewidth && !velha->doublewidth && linha >= 0 && linha < int(tela.size())) {
      auto &l = tela[size_t(linha)];
      e->_apagar(l, int(l.size()) / 2, int(l.size()), false);
    }
    return 1;
  }
  static void saida(const char *s, size_t n, void *u) { static_cast<Emulador *>(u)->_saida(s, n); }
};

namespace {
// The entries are matched by position, so they must keep the order of libvterm's struct. The null
// slot is the bell, which is ignored.
const VTermStateCallbacks kChamadas = {
    ChamadasDoVterm::glifo,  ChamadasDoVterm::cursor,   ChamadasDoVterm::rolar,       ChamadasDoVterm::mover,
    ChamadasDoVterm::apagar, ChamadasDoVterm::caneta,   ChamadasDoVterm::atributo,    ChamadasDoVterm::propriedade,
    nullptr,                 ChamadasDoVterm::tamanho,  ChamadasDoVterm::linhaDupla,
};
} // namespace

Emulador::Emulador(int colunas, int linhas, int maximoDeLinhas, QObject *parent)
    : QObject(parent), _colunas(colunas), _linhas(linhas), _maximo(maximoDeLinhas) {
  // The screens must exist before the reset below, which already calls back into them.
  for (auto &tela : _telas) tela.linhas.assign(size_t(linhas), Linha(size_t(colunas)));
  _vt = vterm_new(linhas, colunas);
  vterm_set_utf8(_vt, 1);
  vterm_output_set_callback(_vt, ChamadasDoVterm::saida, this);
  _estado = vterm_obtain_state(_vt);
  vterm_state_set_callbacks(_estado, &kChamadas, this);
  vterm_state_reset(_estado, 1);
}

// This frees the state layer as well; `_estado` is only borrowed from `_vt`.
Emulador::~Emulador() { vterm_free(_vt); }

CelulaDoTerminal Emulador::_apagada() const {
  // Erased cells take the pen's colours and attributes, so clearing with a coloured background
  // paints it.
  CelulaDoTerminal c = _caneta;
  c.ch = 0;
  c.protegida = false;
  c.largura = 1;
  return c;
}

void Emulador::_apagar(Linha &linha, int de, int ate, bool seletivo) {
  const CelulaDoTerminal vazia = _apagada();
  // Clamped here, so callers may pass columns beyond the row.
  ate = std::min(ate, int(linha.size()));
  de = std::max(0, de);
  if (de >= ate) return;
  if (!seletivo) {
    std::fill(linha.begin() + de, linha.begin() + ate, vazia);
    return;
  }
  for (int c = de; c < ate; ++c)
    if (!linha[size_t(c)].protegida) linha[size_t(c)] = vazia;
}

void Emulador::Tela::endireitar() {
  std::rotate(linhas.begin(), linhas.begin() + qsizetype(topo), linhas.end());
  topo = 0;
}

void Emulador::Tela::girar(int de, int ate, int k) {
  const int altura = ate - de;
  if (altura <= 0) return;
  // C++'s remainder keeps the sign, so the height is added first: k = -1 over 24 rows becomes 23.
  const int passo = ((k % altura) + altura) % altura;
  if (passo == 0) return;
  if (de == 0 && ate == int(linhas.size())) {
    // A full-screen scroll moves no row at all, only the index of the first one.
    topo = (topo + size_t(passo)) % linhas.size();
    return;
  }
  // A scroll region: its rows change places, the others stay.
  std::vector<Linha> parte;
  parte.reserve(size_t(altura));
  // The vectors themselves move, through `operator[]` so that `topo` is honoured; no cells are
  // copied.
  for (int l = de; l < ate; ++l) parte.push_back(std::move((*this)[size_t(l)]));
  std::rotate(parte.begin(), parte.begin() + passo, parte.end());
  for (int l = de; l < ate; ++l) (*this)[size_t(l)] = std::move(parte[size_t(l - de)]);
}

CelulaDoTerminal Emulador::_lida(const Linha &linha, int coluna) const {
  CelulaDoTerminal r = linha[size_t(coluna)];
  r.protegida = false;
  if (r.ch == kMetadeDireita) {
    r.ch = 0;
    r.largura = 0;
  } else {
    // The width is worked out from the neighbour at each read, so a wide character whose right
    // half was overwritten reads as a single one.
    r.largura = size_t(coluna + 1) < linha.size() && linha[size_t(coluna + 1)].ch == kMetadeDireita ? 2 : 1;
  }
  // For booleans `!=` is an exclusive or: a reversed cell on a reversed screen looks normal.
  r.inverso = r.inverso != _inversoDaTela;
  return r;
}

// The row keeps its cells for the caller to erase: a copy as long as its
// text goes into the scroll-back, and the row the scroll-back drops is
// freed. (Handing over the row itself and blanking the dropped one wrote a
// whole cold row of memory for every line that scrolled.)
void Emulador::_empurrar(Linha &linha) {
  // The limit counts the screen too: 8000 lines with 24 on screen leave 7976. A limit no larger
  // than the screen means no scroll-back.
  const size_t maxRolagem = size_t(std::max(0, _maximo - _linhas));
  if (maxRolagem == 0) return;
  if (_rolagem.size() >= maxRolagem) _rolagem.pop_front();
  size_t n = linha.size();
  while (n > 0 && linha[n - 1].ch == 0 && linha[n - 1].bg == -1) --n;
  Linha guardada;
  guardada.reserve(n);
  // Cells are stored as read, with the screen's reverse already applied, so a later change of mode
  // leaves old lines as they looked.
  for (size_t i = 0; i < n; ++i) guardada.push_back(_lida(linha, int(i)));
  _rolagem.push_back(std::move(guardada));
}

bool Emulador::_puxar(Linha &linha) {
  if (_rolagem.empty()) return false;
  Linha volta = std::move(_rolagem.back());
  _rolagem.pop_back();
  // `linha` arrives blank and at the current width: a shorter saved row leaves its tail blank, a
  // longer one is cut.
  for (size_t i = 0; i < linha.size() && i < volta.size(); ++i) {
    linha[i] = volta[i];
    // Undoes what `_lida` did on the way in, marker and reverse alike, so that the next read gives
    // the same cell again.
    if (linha[i].largura == 0) linha[i].ch = kMetadeDireita;
    linha[i].inverso = linha[i].inverso != _inversoDaTela;
  }
  return true;
}

void Emulador::_saida(const char *s, size_t n) {
  if (aoDigitar) aoDigitar(QString::fromUtf8(s, qsizetype(n)));
}

void Emulador::escrever(const QString &texto) {
  const QString filtrado = _filtro.filtrar(texto);
  if (filtrado.isEmpty()) return;
  // UTF-8 is what the constructor told libvterm to expect.
  const QByteArray b = filtrado.toUtf8();
  vterm_input_write(_vt, b.constData(), size_t(b.size()));
  Q_EMIT mudou();
}

void Emulador::digitar(const QString &texto) {
  if (aoDigitar && !texto.isEmpty()) aoDigitar(texto);
}

// Special keys go through libvterm because their bytes depend on modes the program has set, such
// as application cursor keys. The result reaches `aoDigitar` through `_saida`.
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
  // The letter is taken from the key, not from `texto`, which may already hold a control
  // character. Ctrl+C is passed as 'c' with the modifier and leaves as byte 3.
  if ((m & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
    vterm_keyboard_unichar(_vt, uint32_t('a' + (k - Qt::Key_A)), vm);
    return;
  }
  const auto u = texto.toUcs4();
  // The text already shows the effect of Shift ('A' for Shift+a), so the modifier is not reported
  // a second time.
  for (char32_t c : u) vterm_keyboard_unichar(_vt, c, VTermModifier(mod & ~VTERM_MOD_SHIFT));
}

void Emulador::redimensionar(int colunas, int linhas) {
  colunas = std::max(2, colunas);
  linhas = std::max(1, linhas);
  if (colunas == _colunas && linhas == _linhas) return;
  // Set before `vterm_set_size`, which calls `tamanho` at once: `_empurrar` there works out its
  // limit from the new `_linhas`.
  _colunas = colunas;
  _linhas = linhas;
  vterm_set_size(_vt, linhas, colunas);
  if (aoRedimensionar) aoRedimensionar(colunas, linhas);
  Q_EMIT mudou();
}

void Emulador::limpar() {
  _rolagem.clear();
  _filtro.reiniciar();
  // The hard reset also erases the active screen, through `apagar`.
  vterm_state_reset(_estado, 1);
  // Set by hand to agree with the home position the state layer has after the reset.
  _cursorLinha = 0;
  _cursorColuna = 0;
  Q_EMIT mudou();
}

CelulaDoTerminal Emulador::celula(int linha, int coluna) const {
  if (linha < 0 || coluna < 0 || coluna >= _colunas) return {};
  const int nr = int(_rolagem.size());
  if (linha < nr) {
    const auto &l = _rolagem[size_t(linha)];
    // Saved rows lost their blank tail, so a column past the end is a default cell.
    return size_t(coluna) < l.size() ? l[size_t(coluna)] : CelulaDoTerminal{};
  }
  const int r = linha - nr;
  const auto &tela = _tela();
  if (r >= int(tela.size()) || size_t(coluna) >= tela[size_t(r)].size()) return {};
  return _lida(tela[size_t(r)], coluna);
}

QString Emulador::textoDaLinha(int linha) const {
  QString s;
  const int nr = int(_rolagem.size());
  const int n = linha < nr ? int(_rolagem[size_t(linha)].size()) : _colunas;
  for (int c = 0; c < n; ++c) {
    const CelulaDoTerminal x = celula(linha, c);
    // The second half of a wide character holds nothing.
    if (x.largura == 0 || (x.ch == 0 && c > 0 && celula(linha, c - 1).largura == 2)) continue;
    // Blank cells become spaces to keep later text in its column; those at the end of the line are
    // trimmed below.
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
