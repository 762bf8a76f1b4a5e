#pragma once

// The terminal's screen model: libvterm's parser and state layer (cursor,
// modes, margins, pen) drive a screen of our own, with its scroll-back: the
// screen and the scroll-back together hold at most `maximoDeLinhas` lines.
// libvterm's own screen layer moved every row and read back every cell of a
// row on each line that scrolled; here a scroll of the whole screen moves
// where its top row is, and a row that leaves the screen is copied into the
// scroll-back as long as its text.

#include "core/terminal/filtro_de_sequencias.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

struct VTerm;
struct VTermState;

// One cell as the view draws it. A colour is an ARGB value, or one of the
// sixteen palette entries (0..15) when `fgIndice`/`bgIndice` is set; -1 is
// the palette's default.
struct CelulaDoTerminal {
  char32_t ch = 0;
  qint32 fg = -1;
  qint32 bg = -1;
  bool fgRgb = false;
  bool bgRgb = false;
  bool negrito = false;
  bool sublinhado = false;
  bool italico = false;
  bool inverso = false;
  // Kept by a selective erase (DECSCA).
  bool protegida = false;
  quint8 largura = 1;
};

class Emulador : public QObject {
  Q_OBJECT
public:
  explicit Emulador(int colunas = 80, int linhas = 24, int maximoDeLinhas = 8000, QObject *parent = nullptr);
  ~Emulador() override;

  // Keystrokes and terminal replies leave through this hook; the open
  // session sets it.
  std::function<void(QString)> aoDigitar;
  // A new size (columns, rows) for the shell.
  std::function<void(int colunas, int linhas)> aoRedimensionar;

  void escrever(const QString &texto);
  // Typed text, sent through the input hook as it is.
  void digitar(const QString &texto);
  // A key of the view: a special key (Qt::Key) or its text.
  void tecla(int qtKey, Qt::KeyboardModifiers mods, const QString &texto);
  void redimensionar(int colunas, int linhas);
  void limpar();

  int colunas() const { return _colunas; }
  int linhas() const { return _linhas; }
  // Lines of the buffer: the scroll-back, then the screen.
  int linhasDoBuffer() const { return int(_rolagem.size()) + _linhas; }
  int linhasDaRolagem() const { return int(_rolagem.size()); }
  QString textoDaLinha(int linha) const;
  CelulaDoTerminal celula(int linha, int coluna) const;
  int cursorLinha() const { return _cursorLinha; }
  int cursorColuna() const { return _cursorColuna; }
  bool cursorVisivel() const { return _cursorVisivel; }
  // The last `n` lines of the buffer, each followed by "\n".
  QString ultimasLinhas(int n) const;

Q_SIGNALS:
  // Something on the screen changed (the view coalesces repaints).
  void mudou();

private:
  friend struct ChamadasDoVterm;
  using Linha = std::vector<CelulaDoTerminal>;
  // The rows of a screen in a ring: row 0 is the one at `topo`.
  struct Tela {
    std::vector<Linha> linhas;
    size_t topo = 0;
    size_t size() const { return linhas.size(); }
    bool empty() const { return linhas.empty(); }
    Linha &operator[](size_t r) { return linhas[_indice(r)]; }
    const Linha &operator[](size_t r) const { return linhas[_indice(r)]; }
    // The rows in order from the storage's start, as a resize needs them.
    void endireitar();
    // Rows [de, ate) move `k` places up (negative: down), as a rotation.
    void girar(int de, int ate, int k);

  private:
    size_t _indice(size_t r) const {
      const size_t i = r + topo;
      return i >= linhas.size() ? i - linhas.size() : i;
    }
  };
  void _saida(const char *s, size_t n);
  Tela &_tela() { return _telas[_alternativa ? 1 : 0]; }
  const Tela &_tela() const { return _telas[_alternativa ? 1 : 0]; }
  // A cell as it reads: a wide character's width, the screen's reverse.
  CelulaDoTerminal _lida(const Linha &linha, int coluna) const;
  CelulaDoTerminal _apagada() const;
  void _apagar(Linha &linha, int de, int ate, bool seletivo);
  // A copy of the screen's top row goes into the scroll-back (dropping its
  // oldest row when full); the row itself is the caller's to erase.
  void _empurrar(Linha &linha);
  // The scroll-back's last row comes back into `linha`; false when empty.
  bool _puxar(Linha &linha);

  FiltroDeSequencias _filtro;
  VTerm *_vt = nullptr;
  VTermState *_estado = nullptr;
  int _colunas;
  int _linhas;
  int _maximo;
  Tela _telas[2];
  bool _alternativa = false;
  bool _inversoDaTela = false;
  // What new text is written with; an erase leaves its colours.
  CelulaDoTerminal _caneta;
  std::deque<Linha> _rolagem;
  int _cursorLinha = 0;
  int _cursorColuna = 0;
  bool _cursorVisivel = true;
};
