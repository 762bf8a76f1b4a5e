#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

// The answer's markdown as a flat list of blocks that QML draws one after the
// other. Containers (quotes, list items) do not nest in the model: each block
// carries how deep it stands, so that a hostile nesting depth costs neither
// recursion here nor nested items on screen.

enum class TipoDeBloco { paragrafo, titulo, codigo, regra, tabela, matematica };

struct MarcaDeLista {
  QString texto;     // "•", "3." …
  int tarefa = -1;   // -1: no check box; 0: open; 1: done
  bool operator==(const MarcaDeLista &) const = default;
};

struct LinkMd {
  QString alvo;      // the address exactly as written
  QString rotulo;    // the link's text as plain text
  bool cru = false;  // a bare address found in the text
  int citacao = 0;   // the source it cites (from 1), drawn as a chip
  bool operator==(const LinkMd &) const = default;
};

struct ImagemMd {
  QString endereco;
  QString alt;
  bool operator==(const ImagemMd &) const = default;
};

struct CelulaMd {
  QString html;
  QString plano;
  bool operator==(const CelulaMd &) const = default;
};

struct BlocoMd {
  TipoDeBloco tipo = TipoDeBloco::paragrafo;
  int nivel = 0;      // heading level 1..6
  int citacao = 0;    // enclosing quotes
  int lista = 0;      // enclosing list items
  // Markers of the list items that start with this block, outermost first;
  // only the innermost few are kept.
  QList<MarcaDeLista> marcas;
  QString html;       // rich text of a paragraph or heading, built here
  QString plano;      // the same as plain text
  QList<LinkMd> links;   // "vx:N" in the rich text is links[N]
  QList<ImagemMd> imagens;
  QString info;       // fence info text
  QString codigo;     // code of a fenced block, TeX of display math
  QList<int> alinhamentos;          // 0 default, 1 left, 2 centre, 3 right
  QList<QList<CelulaMd>> linhas;    // table rows, the header first
  bool continua = false;  // goes on with the paragraph before, which was cut
  bool operator==(const BlocoMd &) const = default;
};

// A web source of the answer as its citations need it.
struct FonteMd {
  QString endereco;  // links::enderecoComparavel of its link, or empty
  QString rotulo;    // the chip's short label
  bool operator==(const FonteMd &) const = default;
};

// What changes the drawing of the parsed text: a change here parses again.
struct EstiloMd {
  bool escuro = false;
  bool compacta = false;
  bool linksEmEtiqueta = false;
  QColor primaria = QColor(0x25, 0x63, 0xEB);
  QColor textoSecundario = QColor(0x5A, 0x62, 0x72);
  QColor fundoDoCodigo = QColor(0xEE, 0xF1, 0xF5);
  QColor etiqueta = QColor(0xE6, 0xE9, 0xEF);
  // Screen width less 40, within 80..720: labelled links are cut to two
  // lines of it.
  int larguraDoLink = 720;
  // The message's sources: a link "n" to the n-th is a citation chip.
  QList<FonteMd> fontes;
  bool operator==(const EstiloMd &) const = default;
};

struct DocumentoMd {
  QList<BlocoMd> blocos;
  // The parse ran out of its budget; the text from where it stopped came
  // as plain paragraphs.
  bool interrompido = false;
};

namespace markdown {

// Parses `texto`. Never fails: raw HTML stays text, an unclosed fence runs
// to the end, invalid text was already replaced when it became a QString.
DocumentoMd analisar(const QString &texto, const EstiloMd &estilo = {});

// How many times `analisar` ran in this process (tests and the benchmark
// count the parses of a streamed answer).
extern std::atomic<qint64> analises;

// Markers kept per block; deeper ones are dropped from the drawing.
constexpr int marcasGuardadas = 6;

// What one text may cost, whatever a model writes. md4c 0.4.8 pads every
// table row to the header's width and walks nested brackets in quadratic
// time; the rich text view lays out a paragraph and its nesting in one go.
// '[' nested deeper than this is taken as text.
constexpr int profundidadeDeColchetes = 32;
constexpr int colunasGuardadas = 24;
constexpr qsizetype celulasGuardadas = 50'000;
// A paragraph is drawn in pieces of about this many characters.
constexpr qsizetype corteDoParagrafo = 2000;
constexpr qsizetype maiorCelula = 1000;
constexpr qsizetype maiorRotulo = 2000;
// A link target longer than this is dropped (the text stays).
constexpr qsizetype maiorDestino = 8192;
constexpr qsizetype linksGuardados = 2000;
constexpr qsizetype maiorCodigo = 100'000;
// Emphasis, links and code spans nested deeper carry no more markup.
constexpr int aninhamentoDoTextoRico = 8;
// Callbacks and link expansion, per input byte, before the parse stops.
constexpr qint64 trabalhoPorByte = 16;
constexpr qint64 trabalhoMinimo = 100'000;

// The input as md4c may take it: brackets nested past the limit escaped.
QByteArray protegido(const QByteArray &utf8);

} // namespace markdown
