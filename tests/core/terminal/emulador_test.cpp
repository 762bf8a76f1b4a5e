// The emulator's screen beside libvterm's own screen layer fed the same
// output: every cell of the scroll-back and the screen, and the cursor.
#include "core/terminal/emulador.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <vterm.h>

#include <deque>
#include <vector>

namespace {

QString x(const char *s) { return QString::fromUtf8(s).replace(QLatin1Char('^'), QChar(0x1b)); }

CelulaDoTerminal comoAVista(const VTermScreenCell &c) {
  CelulaDoTerminal r;
  r.ch = c.chars[0];
  r.largura = quint8(c.width < 1 ? 1 : c.width);
  if (c.chars[0] == 0xFFFFFFFFu) {
    r.ch = 0;
    r.largura = 0;
  }
  r.negrito = c.attrs.bold;
  r.sublinhado = c.attrs.underline != 0;
  r.italico = c.attrs.italic;
  r.inverso = c.attrs.reverse;
  auto cor = [](const VTermColor &v, bool padrao, qint32 &d, bool &rgb) {
    if (padrao) return;
    if (VTERM_COLOR_IS_INDEXED(&v) && v.indexed.idx < 16) {
      d = v.indexed.idx;
      return;
    }
    VTermColor y = v;
    if (VTERM_COLOR_IS_INDEXED(&v)) {
      const int i = v.indexed.idx;
      auto nivel = [](int n) { return n == 0 ? 0 : 55 + n * 40; };
      if (i >= 232) {
        y.rgb.red = y.rgb.green = y.rgb.blue = uint8_t(8 + (i - 232) * 10);
      } else {
        y.rgb.red = uint8_t(nivel((i - 16) / 36));
        y.rgb.green = uint8_t(nivel(((i - 16) / 6) % 6));
        y.rgb.blue = uint8_t(nivel((i - 16) % 6));
      }
    }
    d = qint32(0xFF000000u | (uint32_t(y.rgb.red) << 16) | (uint32_t(y.rgb.green) << 8) | y.rgb.blue);
    rgb = true;
  };
  cor(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg), r.fg, r.fgRgb);
  cor(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg), r.bg, r.bgRgb);
  return r;
}

// libvterm's screen layer with a scroll-back kept as the emulator keeps it.
struct Referencia {
  VTerm *vt;
  VTermScreen *tela;
  int maximo;
  std::deque<std::vector<CelulaDoTerminal>> rolagem;
  FiltroDeSequencias filtro;

  static int empurrar(int cols, const VTermScreenCell *cells, void *u) {
    auto *r = static_cast<Referencia *>(u);
    int n = cols;
    while (n > 0 && cells[n - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[n - 1].bg)) --n;
    std::vector<CelulaDoTerminal> linha;
    for (int i = 0; i < n; ++i) linha.push_back(comoAVista(cells[i]));
    r->rolagem.push_back(std::move(linha));
    int linhas, colunas;
    vterm_get_size(r->vt, &linhas, &colunas);
    while (int(r->rolagem.size()) > r->maximo - linhas) r->rolagem.pop_front();
    return 1;
  }
  static int puxar(int cols, VTermScreenCell *cells, void *u) {
    auto *r = static_cast<Referencia *>(u);
    if (r->rolagem.empty()) return 0;
    const auto linha = std::move(r->rolagem.back());
    r->rolagem.pop_back();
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
  static constexpr VTermScreenCallbacks kChamadas = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, empurrar, puxar};

  Referencia(int colunas, int linhas, int maximoDeLinhas) : maximo(maximoDeLinhas) {
    vt = vterm_new(linhas, colunas);
    vterm_set_utf8(vt, 1);
    tela = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(tela, &kChamadas, this);
    vterm_screen_enable_altscreen(tela, 1);
    vterm_screen_set_damage_merge(tela, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(tela, 1);
  }
  ~Referencia() { vterm_free(vt); }
  void escrever(const QString &t) {
    const QByteArray b = filtro.filtrar(t).toUtf8();
    vterm_input_write(vt, b.constData(), size_t(b.size()));
    vterm_screen_flush_damage(tela);
  }
};

bool iguais(const CelulaDoTerminal &a, const CelulaDoTerminal &b) {
  return a.ch == b.ch && a.largura == b.largura && a.fg == b.fg && a.bg == b.bg && a.fgRgb == b.fgRgb &&
         a.bgRgb == b.bgRgb && a.negrito == b.negrito && a.sublinhado == b.sublinhado && a.italico == b.italico &&
         a.inverso == b.inverso;
}

std::string descrever(const CelulaDoTerminal &c) {
  return "U+" + std::to_string(uint32_t(c.ch)) + " l" + std::to_string(c.largura) + " fg" + std::to_string(c.fg) +
         " bg" + std::to_string(c.bg) + (c.negrito ? " b" : "") + (c.sublinhado ? " u" : "") + (c.italico ? " i" : "") +
         (c.inverso ? " r" : "");
}

void comparar(const Emulador &e, Referencia &r, const char *nome) {
  int linhas, colunas;
  vterm_get_size(r.vt, &linhas, &colunas);
  ASSERT_EQ(e.linhas(), linhas) << nome;
  ASSERT_EQ(e.colunas(), colunas) << nome;
  ASSERT_EQ(e.linhasDaRolagem(), int(r.rolagem.size())) << nome;
  const int nr = int(r.rolagem.size());
  for (int l = 0; l < nr + linhas; ++l) {
    for (int c = 0; c < colunas; ++c) {
      CelulaDoTerminal esperada;
      if (l < nr) {
        if (size_t(c) < r.rolagem[size_t(l)].size()) esperada = r.rolagem[size_t(l)][size_t(c)];
      } else {
        VTermScreenCell v;
        vterm_screen_get_cell(r.tela, VTermPos{l - nr, c}, &v);
        esperada = comoAVista(v);
      }
      const CelulaDoTerminal lida = e.celula(l, c);
      ASSERT_TRUE(iguais(lida, esperada)) << nome << ": linha " << l << " coluna " << c << ": " << descrever(lida)
                                          << " em vez de " << descrever(esperada) << "\n"
                                          << e.ultimasLinhas(nr + linhas).toStdString();
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(r.vt), &cursor);
  EXPECT_EQ(e.cursorLinha(), cursor.row) << nome;
  EXPECT_EQ(e.cursorColuna(), cursor.col) << nome;
}

QString linhas(int n, const char *prefixo = "linha") {
  QString s;
  for (int i = 0; i < n; ++i) s += QString::fromUtf8(prefixo) + QString::number(i) + QStringLiteral("\r\n");
  return s;
}

struct Caso {
  const char *nome;
  QStringList leituras;
  // A new size (columns, rows) after the output, then more output.
  int colunas = 0;
  int linhas = 0;
  QString depois;
};

} // namespace

TEST(Emulador, ComoATelaDoLibvterm) {
  const Caso casos[] = {
      {"rolagem longa descarta o mais antigo", {linhas(200)}},
      {"cores e atributos", {x("^[1;4;3;7mA^[0m^[31;42mB^[38;5;200;48;5;20mC^[38;5;240mD^[38;2;1;2;3mE^[0m\r\n") + linhas(12)}},
      {"fundo colorido apagado e rolado", {x("^[44m^[K\r\n^[41mxy^[2K^[0m\r\n") + linhas(11) + x("^[45m\n\n\n")}},
      {"caracteres largos e metades", {x("日本語x\r\n😀é\r\n日本^[2G-\r\n^[38G日本\r\n") + linhas(12)}},
      {"região de rolagem", {x("^[2J^[H") + linhas(5) + x("^[3;7r^[7H\n\n\nfim^[3H^[M^[M^[2S^[3T^[r") + linhas(12)}},
      {"região a partir do topo empurra", {linhas(8) + x("^[1;5r^[5H\n\n\n^[r")}},
      {"inserir e apagar linhas e letras", {linhas(6) + x("^[2H^[2L^[3M^[4Habcdef^[4G^[2@^[3P^[2X^[1J")}},
      {"margens laterais", {linhas(9) + x("^[?69h^[5;20s^[3;8r^[8H\n\n\n^[5H^[2L^[3M^[10G^[2@^[?69l^[r")}},
      {"tela alternativa", {linhas(15) + x("^[?1049hna alternativa\r\n") + linhas(20, "alt") + x("^[?1049lde volta\r\n")}},
      {"apagar seletivo", {x("ab^[1\"qPROT^[0\"qcd^[1K\r\nef^[1\"qXY^[0\"qgh^[?2K^[?1J")}},
      {"tela invertida", {linhas(14) + x("^[?5h^[1mz^[0m\r\n\r\n")}},
      {"apagar tudo e deslocar muito", {linhas(14) + x("^[2J^[5;1H^[40S^[40T")}},
      {"encolher com texto embaixo", {linhas(14)}, 40, 6, QStringLiteral("depois\r\n")},
      {"encolher com o cursor no alto", {x("^[2J^[Hum\r\ndois")}, 40, 5},
      {"crescer traz a rolagem de volta", {linhas(30)}, 40, 16, QStringLiteral("mais\r\n")},
      {"mais estreito e mais largo", {linhas(14, "uma linha que passa de vinte colunas ")}, 20, 10, linhas(3)},
      {"tamanho na tela alternativa", {linhas(14) + x("^[?1049halt")}, 50, 6, x("^[?1049lok")},
  };
  for (const Caso &c : casos) {
    Emulador e(40, 10, 60);
    Referencia r(40, 10, 60);
    for (const QString &l : c.leituras) {
      e.escrever(l);
      r.escrever(l);
    }
    comparar(e, r, c.nome);
    if (c.colunas) {
      e.redimensionar(c.colunas, c.linhas);
      vterm_set_size(r.vt, c.linhas, c.colunas);
      vterm_screen_flush_damage(r.tela);
      e.escrever(c.depois);
      r.escrever(c.depois);
      comparar(e, r, c.nome);
    }
  }
}

// Output made of random pieces of text and sequences, in random reads.
TEST(Emulador, ComoATelaDoLibvtermEmSaidaAleatoria) {
  const QStringList pecas = {
      QStringLiteral("abc"), QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\t"),
      QStringLiteral("\b"), QStringLiteral("日"), QStringLiteral("é"), x("^[1m"), x("^[0m"), x("^[7m"), x("^[31m"),
      x("^[44m"), x("^[38;5;123m"), x("^[48;2;9;8;7m"), x("^[K"), x("^[1K"), x("^[2K"), x("^[J"), x("^[2J"), x("^[H"),
      x("^[5;3H"), x("^[3A"), x("^[2B"), x("^[4C"), x("^[9D"), x("^[2L"), x("^[M"), x("^[3@"), x("^[2P"), x("^[4X"),
      x("^[2S"), x("^[T"), x("^[3;8r"), x("^[r"), x("^M"), x("^D"), x("^E"), x("^[?1049h"), x("^[?1049l"),
      x("^[?69h^[4;30s"), x("^[?69l"), x("^[?7l"), x("^[?7h"), x("^[4h"), x("^[4l"), x("^[1\"q"), x("^[0\"q"),
      x("^[?2K"), x("^[?5h"), x("^[?5l"), x("^7"), x("^8"), x("^[3g"), x("^H"),
      QStringLiteral("uma linha comprida que passa da largura da tela inteira"),
  };
  QRandomGenerator aleatorio(112);
  for (int rodada = 0; rodada < 60; ++rodada) {
    Emulador e(40, 10, 60);
    Referencia r(40, 10, 60);
    QString saida;
    for (int i = 0; i < 300; ++i) {
      const QString p = pecas[int(aleatorio.bounded(qsizetype(pecas.size())))];
      e.escrever(p);
      r.escrever(p);
      saida += p;
      const std::string nome = "rodada " + std::to_string(rodada) + ", saída " +
                               QString(saida).replace(QChar(0x1b), QLatin1Char('^')).toStdString();
      comparar(e, r, nome.c_str());
      if (HasFatalFailure()) return;
    }
    if (HasFatalFailure()) return;
  }
}
