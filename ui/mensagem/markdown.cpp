/*
 * Turns the markdown of a message into a flat list of blocks, each with its rich text, its plain
 * text and the links and images it uses. analisar limits the nesting of brackets, then lets md4c
 * call a Construtor for each block, span and piece of text. Text waits in the current run until
 * fecharTrecho scans it and moves it into the two forms; leaving a block pushes it to the
 * document. Work, cells, links and lengths are bounded: a callback that returns nonzero stops the
 * parse, and interromper adds what is left as plain text.
 */
#include "ui/mensagem/markdown.h"

#include "ui/mensagem/formulas.h"
#include "ui/mensagem/links_da_conversa.h"
#include "ui/mensagem/realce.h"

#include <QRegularExpression>
#include <limits>
#include <md4c.h>

namespace markdown {

// Goes up by one for each call of analisar; being atomic, it loses no count when calls run on
// several threads.
std::atomic<qint64> analises{0};

namespace {

// Appended a run at a time: most text has nothing to escape.
void escaparEm(QString &r, QStringView s) {
  // Start of the run not yet copied. For "a<b", "a" is appended at the "<", then its escape, and
  // "b" follows after the loop.
  qsizetype de = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c != u'&' && c != u'<' && c != u'>' && c != u'"') continue;
    r += s.sliced(de, i - de);
    switch (c) {
    case u'&': r += QLatin1String("&amp;"); break;
    case u'<': r += QLatin1String("&lt;"); break;
    case u'>': r += QLatin1String("&gt;"); break;
    default: r += QLatin1String("&quot;");
    }
    de = i + 1;
  }
  r += s.sliced(de);
}

// An icon of the program's set inside the rich text, in one colour: the
// text draws it as an image, with no item of its own.
QString iconeNoTexto(QLatin1String nome, const QColor &cor) {
  // The colour's name starts with "#", which in an address would begin a fragment, so that
  // character is dropped.
  return QStringLiteral("<img src=\"image://icone/%1/%2\" width=\"12\" height=\"12\" style=\"vertical-align: middle\" />")
      .arg(nome, cor.name().mid(1));
}

QString escapar(QStringView s) {
  QString r;
  r.reserve(s.size() + 8);
  escaparEm(r, s);
  return r;
}

// Gives plain characters, not markup: "&lt;" becomes "<", and callers escape it again when it
// enters the rich text.
QString entidade(const QString &e) {
  // "&name;" or "&#123;" / "&#x1F;"; an unknown one stays as written.
  if (e.size() < 3) return e;
  const QStringView corpo = QStringView(e).mid(1, e.size() - 2);
  if (corpo.startsWith(u'#')) {
    bool ok = false;
    const uint cp = (corpo.size() > 1 && (corpo[1] == u'x' || corpo[1] == u'X'))
                        ? corpo.mid(2).toUInt(&ok, 16)
                        : corpo.mid(1).toUInt(&ok, 10);
    // Zero, surrogate values, numbers past the Unicode range and digits that don't parse become
    // the replacement character; fromUcs4 is left with valid code points.
    if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return QString(QChar::ReplacementCharacter);
    const char32_t c = cp;
    return QString::fromUcs4(&c, 1);
  }
  static const QHash<QString, QString> nomes = {
      {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
      {QStringLiteral("copy"), QStringLiteral("©")},      {QStringLiteral("reg"), QStringLiteral("®")},
      {QStringLiteral("trade"), QStringLiteral("™")},     {QStringLiteral("hellip"), QStringLiteral("…")},
      {QStringLiteral("mdash"), QStringLiteral("—")},     {QStringLiteral("ndash"), QStringLiteral("–")},
      {QStringLiteral("laquo"), QStringLiteral("«")},     {QStringLiteral("raquo"), QStringLiteral("»")},
      {QStringLiteral("euro"), QStringLiteral("€")},      {QStringLiteral("deg"), QStringLiteral("°")},
      {QStringLiteral("times"), QStringLiteral("×")},     {QStringLiteral("middot"), QStringLiteral("·")},
      {QStringLiteral("rarr"), QStringLiteral("→")},      {QStringLiteral("larr"), QStringLiteral("←")}};
  // Names are case-sensitive. An unknown one returns whole, with its "&" and ";", and is then
  // shown as text.
  return nomes.value(corpo.toString(), e);
}

// One open quote, list or list item on the stack. An ordered list keeps its running number here,
// so a nested list does not disturb the outer one's count.
struct Conteiner {
  MD_BLOCKTYPE tipo = MD_BLOCK_DOC;
  unsigned proximo = 1;  // next number of an ordered list
  QChar delimitador;
  char marca = '-';
};

Conteiner conteiner(MD_BLOCKTYPE tipo) {
  Conteiner c;
  c.tipo = tipo;
  return c;
}

// One inline run being built: a paragraph, a heading or a table cell.
struct Trecho {
  // html and plano hold the same text with and without markup and must grow together: the starts
  // of links and code spans are kept as offsets into both.
  QString html;
  QString plano;
  QString pendente;  // plain text not yet scanned for bare addresses
};

// Receives the md4c callbacks in document order. _atual is the block being built and _trecho its
// current run; the flags tell which kind of content is open. Each enter has its leave as long as
// the parse runs, which keeps _pilha, _tags and the depth counters balanced. It is used for one
// parse.
class Construtor {
public:
  // Keeps a reference to the style and raw pointers into the input, so both must outlive it. The
  // work allowed grows with the size of the input, above a fixed minimum.
  Construtor(const EstiloMd &estilo, const QByteArray &entrada)
      : _estilo(estilo), _inicio(entrada.constData()), _fim(entrada.constData() + entrada.size()),
        _orcamento(trabalhoMinimo + trabalhoPorByte * entrada.size()),
        _aberturaDoCodigo(QStringLiteral("<span style=\"font-family:monospace; background-color:%1;\">&nbsp;")
                              .arg(estilo.fundoDoCodigo.name())) {}

  DocumentoMd doc;

  // The parse stopped: what was being built is closed and the rest of the
  // input, from the furthest text seen, follows as plain paragraphs.
  void interromper(const QByteArray &entrada) {
    // The flag stays in the result, so a reader of the document can tell that its end was not
    // parsed as markdown.
    doc.interrompido = true;
    if (_emCodigo) {
      doc.blocos.push_back(std::move(_atual));
    } else if (_emTabela) {
      // A cell cut halfway is dropped, while the finished rows and cells of the table are kept.
      if (_emLinha) {
        _trecho = {};
        _tags.clear();
      }
      doc.blocos.push_back(std::move(_atual));
    } else if (_emLinha) {
      // Pending text must move before the tags close, or it would land outside its markup.
      fecharTrecho();
      fecharTags();
      _atual.html = _trecho.html;
      _atual.plano = _trecho.plano;
      doc.blocos.push_back(std::move(_atual));
    }
    _atual = {};
    _trecho = {};
    _tags.clear();
    _emCodigo = _emTabela = _codigoEmLinha = _implicito = false;
    _dentroDeLink = _dentroDeImagem = 0;
    // Depths go back to zero: the rest of the input is no longer known to be in any quote or list.
    _citacao = _lista = 0;
    _pendentes.clear();
    _pendentesTotal = 0;
    // _alcance counts bytes of the same buffer that was parsed, so the rest starts right after the
    // last text md4c handed over and may show raw markup signs.
    QString resto = QString::fromUtf8(entrada.constData() + _alcance, entrada.size() - _alcance);
    resto.replace(u'\n', u' ');
    if (resto.trimmed().isEmpty()) return;
    _atual = novo(TipoDeBloco::paragrafo);
    _emLinha = true;
    _links = linksGuardados;  // the rest is text only
    // A long rest is cut into several blocks on the way; those are already pushed, and the last
    // one is pushed below.
    anexar(resto, false);
    _atual.html = _trecho.html;
    _atual.plano = _trecho.plano;
    doc.blocos.push_back(std::move(_atual));
    _atual = {};
    _trecho = {};
    _emLinha = false;
  }

  // Charges one unit per callback, or more where a call copies much. False means the budget is
  // spent; callers then return 1, which makes md4c stop.
  bool gastar(qint64 n = 1) {
    _trabalho += n;
    return _trabalho <= _orcamento;
  }

  // Opens blocks and containers. Those that may follow the bare text of a list item call
  // fecharImplicito first: in "- a" with a nested "- b", "a" must be closed before the inner list
  // starts, or both would share one block.
  int entrarBloco(MD_BLOCKTYPE tipo, void *detalhe) {
    if (!gastar()) return 1;
    switch (tipo) {
    case MD_BLOCK_DOC: break;
    case MD_BLOCK_QUOTE:
      fecharImplicito();
      ++_citacao;
      _pilha.push_back(conteiner(tipo));
      break;
    case MD_BLOCK_UL: {
      fecharImplicito();
      Conteiner c; c.tipo = tipo;
      c.marca = static_cast<MD_BLOCK_UL_DETAIL *>(detalhe)->mark;
      _pilha.push_back(c);
      break;
    }
    case MD_BLOCK_OL: {
      fecharImplicito();
      auto *d = static_cast<MD_BLOCK_OL_DETAIL *>(detalhe);
      Conteiner c; c.tipo = tipo;
      // The list's own start number and delimiter are used: a list that starts with "3)" shows
      // "3)", then "4)".
      c.proximo = d->start;
      c.delimitador = QLatin1Char(d->mark_delimiter);
      _pilha.push_back(c);
      break;
    }
    case MD_BLOCK_LI: {
      fecharImplicito();
      auto *d = static_cast<MD_BLOCK_LI_DETAIL *>(detalhe);
      MarcaDeLista m;
      int listas = 0;
      // Counts just the lists on the stack, the current one included; quotes and items do not add
      // to the bullet's depth.
      for (const Conteiner &c : _pilha)
        if (c.tipo == MD_BLOCK_UL || c.tipo == MD_BLOCK_OL) ++listas;
      if (!_pilha.empty() && _pilha.back().tipo == MD_BLOCK_OL) {
        Conteiner &c = _pilha.back();
        m.texto = QString::number(c.proximo++) + c.delimitador;
      } else {
        static const QString bolas[] = {QStringLiteral("•"), QStringLiteral("◦"), QStringLiteral("▪")};
        // The three bullets repeat: depth 1 takes the first, and depth 4 gives (4 - 1) % 3 = 0,
        // the first again.
        m.texto = bolas[(std::max(listas, 1) - 1) % 3];
      }
      if (d->is_task) m.tarefa = (d->task_mark == 'x' || d->task_mark == 'X') ? 1 : 0;
      ++_lista;
      // The marker waits for the next block, which takes it in novo. In "- - a" two markers wait
      // together and go to the same paragraph.
      _pendentes.push_back(m);
      ++_pendentesTotal;
      // Keeps the innermost markers when too many wait. _pendentesTotal still counts the dropped
      // ones.
      if (_pendentes.size() > marcasGuardadas) _pendentes.removeFirst();
      _pilha.push_back(conteiner(tipo));
      break;
    }
    case MD_BLOCK_HR: {
      fecharImplicito();
      BlocoMd b = novo(TipoDeBloco::regra);
      doc.blocos.push_back(std::move(b));
      break;
    }
    case MD_BLOCK_H:
      fecharImplicito();
      _atual = novo(TipoDeBloco::titulo);
      _atual.nivel = int(static_cast<MD_BLOCK_H_DETAIL *>(detalhe)->level);
      _emLinha = true;
      _trecho = {};
      break;
    case MD_BLOCK_P:
      fecharImplicito();
      _atual = novo(TipoDeBloco::paragrafo);
      _emLinha = true;
      _trecho = {};
      break;
    case MD_BLOCK_CODE: {
      fecharImplicito();
      auto *d = static_cast<MD_BLOCK_CODE_DETAIL *>(detalhe);
      _atual = novo(TipoDeBloco::codigo);
      _atual.info = atributo(d->info);
      _emCodigo = true;
      break;
    }
    case MD_BLOCK_HTML:
      // Never sent: raw HTML is parsed as text.
      break;
    case MD_BLOCK_TABLE:
      fecharImplicito();
      _atual = novo(TipoDeBloco::tabela);
      _emTabela = true;
      break;
    case MD_BLOCK_THEAD:
    case MD_BLOCK_TBODY: break;
    case MD_BLOCK_TR:
      _atual.linhas.push_back({});
      _colunas = 0;
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: {
      // Cells past the kept columns cost only this count.
      if (++_celulas > celulasGuardadas) return 1;
      // An ignored cell is still built, so spans and text have a run to go to, and is thrown away
      // when it closes.
      _celulaIgnorada = ++_colunas > colunasGuardadas;
      auto *d = static_cast<MD_BLOCK_TD_DETAIL *>(detalhe);
      // Taken from the first row alone, so there is one alignment for each kept column.
      if (_atual.linhas.size() == 1 && !_celulaIgnorada) _atual.alinhamentos.push_back(int(d->align));
      _trecho = {};
      _emLinha = true;
      break;
    }
    }
    return 0;
  }

  // Finishes what entrarBloco opened. Containers close any bare item text before the depth drops,
  // so that text keeps the depth it was opened with.
  int sairBloco(MD_BLOCKTYPE tipo, void *) {
    if (!gastar()) return 1;
    switch (tipo) {
    case MD_BLOCK_DOC: fecharImplicito(); break;
    case MD_BLOCK_QUOTE:
      fecharImplicito();
      --_citacao;
      _pilha.pop_back();
      break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
      fecharImplicito();
      _pilha.pop_back();
      break;
    case MD_BLOCK_LI:
      fecharImplicito();
      // Markers still waiting mean that no block inside the item has taken them.
      if (_pendentesTotal > 0) {
        // An empty item still shows its marker.
        BlocoMd b = novo(TipoDeBloco::paragrafo);
        doc.blocos.push_back(std::move(b));
      }
      --_lista;
      _pilha.pop_back();
      break;
    case MD_BLOCK_H:
    case MD_BLOCK_P:
      fecharTrecho();
      fecharTags();
      _atual.html = _trecho.html;
      _atual.plano = _trecho.plano;
      doc.blocos.push_back(std::move(_atual));
      _atual = {};
      _emLinha = false;
      break;
    case MD_BLOCK_CODE:
      if (_atual.codigo.size() > maiorCodigo) {
        // Cuts at the last line break within the limit, so that no half line is shown; a single
        // line longer than the limit is cut at the limit itself.
        const qsizetype fim = _atual.codigo.lastIndexOf(u'\n', maiorCodigo);
        _atual.codigo.truncate(fim > 0 ? fim : maiorCodigo);
        _atual.codigo += QStringLiteral("\n…");
      }
      // md4c ends each code line with a break, and the last one would show as an empty line.
      if (_atual.codigo.endsWith(u'\n')) _atual.codigo.chop(1);
      doc.blocos.push_back(std::move(_atual));
      _atual = {};
      _emCodigo = false;
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: {
      fecharTrecho();
      fecharTags();
      // The bold goes to the rich form alone; the plain text of a header cell stays as written.
      if (tipo == MD_BLOCK_TH) _trecho.html = QStringLiteral("<b>") + _trecho.html + QStringLiteral("</b>");
      if (!_celulaIgnorada) _atual.linhas.back().push_back({_trecho.html, _trecho.plano});
      _celulaIgnorada = false;
      _trecho = {};
      _emLinha = false;
      break;
    }
    case MD_BLOCK_TABLE:
      doc.blocos.push_back(std::move(_atual));
      _atual = {};
      _emTabela = false;
      break;
    default: break;
    }
    return 0;
  }

  int entrarSpan(MD_SPANTYPE tipo, void *detalhe) {
    if (!gastar()) return 1;
    garantirLinha();
    // Text before the span must be in the run before the opening tag is, and before any offset
    // below is taken.
    fecharTrecho();
    switch (tipo) {
    case MD_SPAN_EM: abrir(QStringLiteral("<i>"), QStringLiteral("</i>")); break;
    case MD_SPAN_STRONG: abrir(QStringLiteral("<b>"), QStringLiteral("</b>")); break;
    case MD_SPAN_DEL: abrir(QStringLiteral("<s>"), QStringLiteral("</s>")); break;
    case MD_SPAN_U: abrir(QStringLiteral("<u>"), QStringLiteral("</u>")); break;
    case MD_SPAN_CODE:
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
      _codigoEmLinha = true;
      _formula = tipo != MD_SPAN_CODE;
      _tex.clear();
      // Chips are for code spans outside links and tables.
      _referencia = tipo == MD_SPAN_CODE && _dentroDeLink == 0 && !_emTabela;
      // These offsets are taken before the opening tag is added, so they point at it. A paragraph
      // cut empties the run and makes them useless, so the count of cuts is kept too and compared
      // in sairSpan.
      _inicioDaReferencia = _trecho.html.size();
      _planoDaReferencia = _trecho.plano.size();
      _cortesAntes = _cortes;
      abrir(_aberturaDoCodigo, QStringLiteral("&nbsp;</span>"));
      break;
    case MD_SPAN_A: {
      auto *d = static_cast<MD_SPAN_A_DETAIL *>(detalhe);
      // A reference used many times hands its target over each time.
      if (!gastar(qint64(d->href.size) + d->title.size)) return 1;
      // A target past the limit becomes empty, which sairSpan takes as the sign to leave the label
      // as plain text.
      _link = LinkMd{d->href.size > maiorDestino ? QString() : atributo(d->href), {}, false};
      _inicioDoLink = _trecho.html.size();
      _inicioDoPlanoDoLink = _trecho.plano.size();
      ++_dentroDeLink;
      break;
    }
    case MD_SPAN_IMG: {
      auto *d = static_cast<MD_SPAN_IMG_DETAIL *>(detalhe);
      if (!gastar(qint64(d->src.size) + d->title.size)) return 1;
      // With images nested in an alternative text, the outermost one is the image; what is inside
      // just adds to its text.
      if (++_dentroDeImagem == 1) _imagem = ImagemMd{d->src.size > maiorDestino ? QString() : atributo(d->src), {}};
      break;
    }
    case MD_SPAN_WIKILINK: break;
    }
    return 0;
  }

  int sairSpan(MD_SPANTYPE tipo, void *) {
    if (!gastar()) return 1;
    // Runs while the span still counts as open, so the last text of a link label is not scanned
    // for addresses, which would put an anchor inside an anchor.
    fecharTrecho();
    switch (tipo) {
    case MD_SPAN_EM:
    case MD_SPAN_STRONG:
    case MD_SPAN_DEL:
    case MD_SPAN_U: fechar(); break;
    case MD_SPAN_CODE:
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
      _codigoEmLinha = false;
      fechar();
      if (_referencia && _cortes == _cortesAntes) marcarReferencia();
      // A formula that fits in one piece is drawn by the TeX renderer; its
      // text stays as the plain form (copy, screen readers).
      if (_formula && _cortes == _cortesAntes && !_tex.trimmed().isEmpty() && _tex.size() <= Realcador::maiorFormula) {
        // Takes back all the markup of the span, from its opening tag on, and puts the image
        // there; plano is not touched.
        _trecho.html.truncate(_inicioDaReferencia);
        _trecho.html += QStringLiteral("<img src=\"%1\" style=\"vertical-align: middle\" />")
                            .arg(formulas::endereco(_tex, tipo == MD_SPAN_LATEXMATH_DISPLAY, _estilo));
      }
      _formula = false;
      _referencia = false;
      break;
    case MD_SPAN_A:
      if (_dentroDeLink == 1) {
        // The label is what the run has gained since the link opened. Its rich form is cut off and
        // put back wrapped in the anchor.
        _link.rotulo = _trecho.plano.mid(_inicioDoPlanoDoLink);
        const QString rotuloHtml = _trecho.html.mid(_inicioDoLink);
        _trecho.html.truncate(_inicioDoLink);
        // A target too long or past the budget leaves the label as text.
        if (_link.alvo.isEmpty() || _links >= linksGuardados) _trecho.html += rotuloHtml;
        else _trecho.html += ancora(_link, rotuloHtml);
      }
      --_dentroDeLink;
      break;
    case MD_SPAN_IMG:
      if (--_dentroDeImagem == 0) {
        // A cell has no place for an image and shows its alternative text; elsewhere the image
        // goes to the block's own list, up to 64.
        if (_emTabela) {
          anexar(_imagem.alt, false);
        } else if (!_imagem.endereco.isEmpty() && _atual.imagens.size() < 64) {
          _atual.imagens.push_back(_imagem);
        }
      }
      break;
    case MD_SPAN_WIKILINK: break;
    }
    return 0;
  }

  int texto(MD_TEXTTYPE tipo, const MD_CHAR *t, MD_SIZE n) {
    if (!gastar()) return 1;
    // md4c may hand over text that does not lie in the input, such as a line break of its own, so
    // just pointers into the buffer move the mark. It never goes back.
    if (t >= _inicio && t + n <= _fim) _alcance = std::max<qsizetype>(_alcance, (t - _inicio) + qsizetype(n));
    if (_emCodigo) {
      // Tested before appending, so the code may pass the limit once; that excess is how sairBloco
      // knows it must cut.
      if (_atual.codigo.size() <= maiorCodigo) _atual.codigo += QString::fromUtf8(t, qsizetype(n));
      return 0;
    }
    garantirLinha();
    const QString s = QString::fromUtf8(t, qsizetype(n));
    if (_dentroDeImagem > 0) {
      if (_imagem.alt.size() < maiorRotulo) _imagem.alt += (tipo == MD_TEXT_ENTITY ? entidade(s) : s).left(maiorRotulo);
      return 0;
    }
    switch (tipo) {
    case MD_TEXT_NORMAL:
      if (_codigoEmLinha) literal(s);
      else _trecho.pendente += s;
      break;
    case MD_TEXT_NULLCHAR: _trecho.pendente += QChar::ReplacementCharacter; break;
    case MD_TEXT_BR:
      fecharTrecho();
      _trecho.html += QStringLiteral("<br/>");
      _trecho.plano += u'\n';
      cortarSePreciso();
      break;
    case MD_TEXT_SOFTBR:
      // The formula's source needs the space as well, or the words on both sides of the line break
      // would join.
      if (_formula) _tex += u' ';
      if (_codigoEmLinha) literal(QStringLiteral(" "));
      else _trecho.pendente += u' ';
      break;
    case MD_TEXT_ENTITY:
      if (_codigoEmLinha) literal(entidade(s));
      else _trecho.pendente += entidade(s);
      break;
    case MD_TEXT_LATEXMATH:
      // Allowed to pass the limit once, so that sairSpan sees a size above it and leaves the
      // formula as text.
      if (_tex.size() <= Realcador::maiorFormula) _tex += s;
      literal(s);
      break;
    case MD_TEXT_CODE:
    case MD_TEXT_HTML:
      literal(s);
      break;
    }
    return 0;
  }

private:
  // Takes the waiting markers along, so the first block of an item carries them and later blocks
  // have just the same depth. Call it once for each block that will be pushed.
  BlocoMd novo(TipoDeBloco tipo) {
    BlocoMd b;
    b.tipo = tipo;
    b.citacao = _citacao;
    b.lista = _lista;
    if (_pendentesTotal > 0) {
      b.marcas = _pendentes;
      _pendentes.clear();
      _pendentesTotal = 0;
    }
    return b;
  }

  // Text of a tight list item comes without a paragraph around it.
  void garantirLinha() {
    // In headings, paragraphs and cells a run is already open, and code takes its text directly,
    // so nothing is opened there.
    if (_emLinha || _emCodigo) return;
    _atual = novo(TipoDeBloco::paragrafo);
    _trecho = {};
    _emLinha = true;
    // Remembers that md4c will send no leave for this paragraph; fecharImplicito has to close it.
    _implicito = true;
  }

  void fecharImplicito() {
    if (!_implicito) return;
    fecharTrecho();
    fecharTags();
    _atual.html = _trecho.html;
    _atual.plano = _trecho.plano;
    doc.blocos.push_back(std::move(_atual));
    _atual = {};
    _trecho = {};
    _emLinha = false;
    _implicito = false;
  }

  // Markup open in the run: deeper than the limit it is only counted.
  struct Tag {
    QString abre, fecha;
    bool emitida;
  };

  void abrir(const QString &abre, const QString &fecha) {
    const bool emitir = int(_tags.size()) < aninhamentoDoTextoRico;
    if (emitir) _trecho.html += abre;
    // Pushed even when not written, so that each leave takes off its own entry and no closing tag
    // goes out without its opening one.
    _tags.push_back({abre, fecha, emitir});
  }
  void fechar() {
    if (_tags.empty()) return;
    if (_tags.back().emitida) _trecho.html += _tags.back().fecha;
    _tags.pop_back();
  }
  void fecharTags() {
    while (!_tags.empty()) fechar();
  }

  void literal(const QString &s) {
    // Waiting text comes before this one. Code and formulas skip the address scan.
    fecharTrecho();
    anexar(s, false);
  }

  // A long paragraph goes on in a new block of the same kind and depth, its
  // open markup closed here and opened again there.
  void cortarSePreciso() {
    // Cells cannot spill into a new block, and cutting inside a link would break the offsets of
    // its label.
    if (!_emLinha || _emTabela || _dentroDeLink > 0 || _dentroDeImagem > 0) return;
    if (_trecho.plano.size() < corteDoParagrafo) return;
    // Closed from the innermost outward: "<b><i>" ends as "</i></b>". The tags stay on the stack,
    // since they go on in the next block.
    for (auto it = _tags.rbegin(); it != _tags.rend(); ++it)
      if (it->emitida) _trecho.html += it->fecha;
    ++_cortes;
    _atual.html = std::exchange(_trecho.html, {});
    _atual.plano = std::exchange(_trecho.plano, {});
    // Copies kind and depth by hand. Links and images are not copied: they stay with the part that
    // shows them, and the numbers in "vx:" start again from 0.
    BlocoMd seguinte;
    seguinte.tipo = _atual.tipo;
    seguinte.nivel = _atual.nivel;
    seguinte.citacao = _atual.citacao;
    seguinte.lista = _atual.lista;
    seguinte.continua = true;
    doc.blocos.push_back(std::move(_atual));
    _atual = std::move(seguinte);
    for (const Tag &t : _tags)
      if (t.emitida) _trecho.html += t.abre;
  }

  // Appends text to the run in pieces, so that a paragraph is cut, a cell
  // or a link label stops at its limit, and bare addresses are found in
  // text of bounded size.
  void anexar(QStringView s, bool enderecos) {
    while (!s.isEmpty()) {
      cortarSePreciso();
      // At least 256, so that a run just short of the limit does not get a sliver: with 10
      // characters left, a piece of up to 256 is still taken.
      qsizetype espaco = std::max<qsizetype>(corteDoParagrafo - _trecho.plano.size(), 256);
      if (_emTabela || _dentroDeLink > 0) {
        // A cell and a link label stop at their limit, whichever comes first.
        espaco = std::numeric_limits<qsizetype>::max();
        if (_emTabela) espaco = maiorCelula - _trecho.plano.size();
        if (_dentroDeLink > 0) espaco = std::min(espaco, maiorRotulo - (_trecho.plano.size() - _inicioDoPlanoDoLink));
        if (espaco <= 0) {
          // One ellipsis marks the cut, however many runs follow it.
          if (!_trecho.plano.endsWith(u'…')) {
            _trecho.html += u'…';
            _trecho.plano += u'…';
          }
          return;
        }
      }
      // Here espaco is above zero, so each turn takes at least one character and the loop ends.
      qsizetype n = std::min(s.size(), espaco);
      if (n < s.size()) {
        // At a space when one is near, never inside a surrogate pair.
        for (qsizetype k = n; k > 0 && k > n - 200; --k)
          if (s[k - 1].isSpace()) {
            n = k;
            break;
          }
        // The search can only lower n, so there is still a character after it to take.
        if (s[n - 1].isHighSurrogate()) ++n;
      }
      const QStringView parte = s.first(n);
      s = s.sliced(n);
      if (enderecos) acharEnderecos(parte);
      else {
        escaparEm(_trecho.html, parte);
        _trecho.plano += parte;
      }
      cortarSePreciso();
    }
  }

  // An inline code span drawn as the chip of what it names: a file, a
  // folder, a database or code.
  void marcarReferencia() {
    const QString &abertura = _aberturaDoCodigo;
    // A span nested too deep was not written, so other text stands at this offset; it is then left
    // alone.
    if (QStringView(_trecho.html).mid(_inicioDaReferencia, abertura.size()) != abertura) return;
    const auto tipo = links::tipoReferenciaDaConversa(_trecho.plano.mid(_planoDaReferencia));
    QString nova;
    switch (tipo) {
    case links::TipoReferenciaDaConversa::arquivo:
      nova = QStringLiteral("<span style=\"color:%1; background-color:%2; font-weight:600;\">&nbsp;%3&nbsp;")
                 .arg(_estilo.primaria.name(), _estilo.etiqueta.name(), iconeNoTexto(QLatin1String("documento"), _estilo.primaria));
      break;
    case links::TipoReferenciaDaConversa::pasta:
      nova = QStringLiteral("<span style=\"color:%1; background-color:%2; font-weight:600;\">&nbsp;%3&nbsp;")
                 .arg(_estilo.textoSecundario.name(), _estilo.etiqueta.name(), iconeNoTexto(QLatin1String("pasta"), _estilo.textoSecundario));
      break;
    case links::TipoReferenciaDaConversa::banco:
      nova = QStringLiteral("<span style=\"color:%1; background-color:%2; font-weight:600;\">&nbsp;%3&nbsp;")
                 .arg(_estilo.textoSecundario.name(), _estilo.etiqueta.name(), iconeNoTexto(QLatin1String("servidor"), _estilo.textoSecundario));
      break;
    case links::TipoReferenciaDaConversa::codigo:
      nova = QStringLiteral("<span style=\"font-family:monospace; color:%1; background-color:%2; font-weight:600;\">&nbsp;")
                 .arg(_estilo.textoSecundario.name(), _estilo.etiqueta.name());
      break;
    }
    // Just the opening tag is exchanged: each variant is a single span, so the closing one already
    // written fits them all.
    _trecho.html.replace(_inicioDaReferencia, abertura.size(), nova);
  }

  // Stores the link in the current block and returns its anchor, whose "vx:" number is the link's
  // place in that block's list. Callers must have checked the limit of links first; this function
  // just counts.
  QString ancora(LinkMd l, const QString &rotuloHtml) {
    ++_links;
    const int i = int(_atual.links.size());
    if (!_estilo.fontes.isEmpty() && !l.cru) {
      // Filled from the sources on the first labelled link, then reused for the rest of the parse.
      if (_enderecos.isEmpty())
        for (const FonteMd &f : _estilo.fontes) _enderecos << f.endereco;
      l.citacao = links::numeroDaCitacao(l.rotulo, l.alvo, _enderecos);
    }
    _atual.links.push_back(l);
    if (l.citacao > 0) {
      // A chip: a globe and the site, bold and small, in a pill. The globe
      // is the icon set's, drawn by the text itself: no item per chip.
      return QStringLiteral("<a href=\"vx:%1\" style=\"text-decoration:none; color:%2;\">"
                            "<span style=\"background-color:%3; font-size:small; font-weight:600;\">"
                            "&nbsp;%4&nbsp;%5&nbsp;</span></a>")
          .arg(i)
          .arg(_estilo.textoSecundario.name(), _estilo.etiqueta.name(),
               iconeNoTexto(QLatin1String("navegador"), _estilo.textoSecundario),
               escapar(_estilo.fontes[l.citacao - 1].rotulo));
    }
    // A web target gets no document icon, even when its name could be viewed. The download arrow
    // comes first and applies to any target.
    const bool web = links::uriWebSeguraDaConversa(l.alvo).has_value();
    QString icone;
    if (links::linkEhDownloadDaConversa(l.alvo, l.rotulo)) icone = QStringLiteral("↓&nbsp;");
    else if (!web && links::nomeVisualizavelDoLink(l.alvo, l.rotulo))
      icone = iconeNoTexto(QLatin1String("documento"), _estilo.linksEmEtiqueta ? _estilo.textoSecundario : _estilo.primaria) +
              QStringLiteral("&nbsp;");
    QString conteudo = rotuloHtml;
    const QString rotulo = l.rotulo.trimmed();
    // An address shown as itself is not shortened; the limit below is for labels.
    const bool cru = rotulo.isEmpty() || rotulo == l.alvo;
    if (rotulo.isEmpty()) conteudo = escapar(l.alvo);
    else if (!cru) {
      // A labelled link takes at most two lines of the screen.
      const int maximo = std::max(8, int(2 * _estilo.larguraDoLink / 8.2));
      // With a width of 420, 840 / 8.2 gives 102: a label of 103 or more shows its first 101
      // characters and an ellipsis. It is rebuilt from plain text, so its inner markup is lost.
      if (rotulo.size() > maximo) conteudo = escapar(rotulo.left(maximo - 1)) + u'…';
    }
    if (_estilo.linksEmEtiqueta) {
      return QStringLiteral("<a href=\"vx:%1\" style=\"text-decoration:none; color:%2;\">"
                            "<span style=\"background-color:%3;\">&nbsp;%4%5&nbsp;</span></a>")
          .arg(i)
          .arg(_estilo.textoSecundario.name(), _estilo.etiqueta.name(), icone, conteudo);
    }
    // The number goes in first and the texts together in one call. arg replaces several strings in
    // a single pass, so a "%2" inside an address or label is not taken for a marker.
    return QStringLiteral("<a href=\"vx:%1\" style=\"text-decoration:none; color:%2;\">%3%4</a>")
        .arg(i)
        .arg(_estilo.primaria.name(), icone, conteudo);
  }

  // Scans the plain text of the run for bare web addresses and citation
  // tags, then appends it.
  void fecharTrecho() {
    if (_trecho.pendente.isEmpty()) return;
    const QString s = std::exchange(_trecho.pendente, {});
    // Inside a link no addresses are looked for, since anchors cannot nest.
    anexar(s, _dentroDeLink == 0);
  }

  void acharEnderecos(QStringView s) {
    // Past the limit the text still appears, just without anchors.
    if (_links >= linksGuardados) {
      _trecho.html += escapar(s);
      _trecho.plano += s;
      return;
    }
    // Most runs hold neither an address nor a citation: no match to run.
    if (!s.contains(u'[') && !s.contains(u"http", Qt::CaseInsensitive)) {
      escaparEm(_trecho.html, s);
      _trecho.plano += s;
      return;
    }
    // An address runs until a space, a quote or an angle bracket. Group 1 exists in the citation
    // branch alone, and that tells the two apart below.
    static const QRegularExpression padrao(
        QStringLiteral(R"(https?://[^\s<>"']+|【?\[(\d{1,3})\])"), QRegularExpression::CaseInsensitiveOption);
    qsizetype pos = 0;
    auto it = padrao.globalMatch(s);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      _trecho.html += escapar(QStringView(s).mid(pos, m.capturedStart() - pos));
      _trecho.plano += QStringView(s).mid(pos, m.capturedStart() - pos);
      pos = m.capturedEnd();
      if (m.hasCaptured(1)) {
        _trecho.html += QStringLiteral("<sup><span style=\"color:%1;\">&nbsp;%2&nbsp;</span></sup>")
                            .arg(_estilo.primaria.name(), m.captured(1));
        // The rich form shows the bare number, raised, while the plain one keeps the tag as it was
        // written.
        _trecho.plano += m.captured(0);
        continue;
      }
      const auto [link, sufixo] = links::separarSufixoDoLink(m.captured(0));
      // Checked for each match, since the limit can be reached midway through one piece.
      if (link.isEmpty() || _links >= linksGuardados) {
        _trecho.html += escapar(m.captured(0));
        _trecho.plano += m.captured(0);
        continue;
      }
      _trecho.html += ancora(LinkMd{link, link, true}, escapar(link));
      _trecho.html += escapar(sufixo);
      _trecho.plano += m.captured(0);
    }
    _trecho.html += escapar(QStringView(s).mid(pos));
    _trecho.plano += QStringView(s).mid(pos);
  }

  // md4c gives a target as pieces with offsets, so that entities can be told from text.
  // "a?x=1&amp;y=2" has offsets 0, 5, 10 and 13 and gives "a?x=1&y=2".
  static QString atributo(const MD_ATTRIBUTE &a) {
    QString r;
    if (a.size == 0) return r;
    if (!a.substr_offsets) return QString::fromUtf8(a.text, qsizetype(a.size));
    // The offsets end with one equal to the size, so reading entry i + 1 stays inside the array.
    for (int i = 0; a.substr_offsets[i] < a.size; ++i) {
      const MD_OFFSET ini = a.substr_offsets[i];
      const MD_OFFSET fim = a.substr_offsets[i + 1];
      const QString parte = QString::fromUtf8(a.text + ini, qsizetype(fim - ini));
      if (a.substr_types[i] == MD_TEXT_ENTITY) r += entidade(parte);
      else if (a.substr_types[i] == MD_TEXT_NULLCHAR) r += QChar::ReplacementCharacter;
      else r += parte;
    }
    return r;
  }

  const EstiloMd &_estilo;
  const char *_inicio;
  const char *_fim;
  // Bytes of the input up to the end of the furthest text seen; interromper goes on from there.
  qsizetype _alcance = 0;
  qint64 _trabalho = 0;
  qint64 _orcamento;
  const QString _aberturaDoCodigo;
  // Cells and links are counted over the whole document, columns within one row.
  qsizetype _celulas = 0;
  int _colunas = 0;
  bool _celulaIgnorada = false;
  qsizetype _links = 0;
  QStringList _enderecos;  // of the sources, for the citations
  bool _referencia = false;
  qsizetype _inicioDaReferencia = 0;
  qsizetype _planoDaReferencia = 0;
  int _cortes = 0, _cortesAntes = 0;
  bool _formula = false;
  QString _tex;
  std::vector<Tag> _tags;
  std::vector<Conteiner> _pilha;
  int _citacao = 0;
  int _lista = 0;
  QList<MarcaDeLista> _pendentes;
  // Can be larger than the list above it, which keeps just the last markers.
  int _pendentesTotal = 0;
  BlocoMd _atual;
  Trecho _trecho;
  bool _emLinha = false;
  // True while the open paragraph was made by garantirLinha and so gets no leave callback.
  bool _implicito = false;
  bool _emCodigo = false;
  bool _emTabela = false;
  bool _codigoEmLinha = false;
  int _dentroDeLink = 0;
  int _dentroDeImagem = 0;
  LinkMd _link;
  qsizetype _inicioDoLink = 0;
  qsizetype _inicioDoPlanoDoLink = 0;
  ImagemMd _imagem;
};

} // namespace

// Bounds how deep square brackets nest before md4c sees them: past the limit each "[" gets a
// backslash and is read as a plain character.
QByteArray protegido(const QByteArray &e) {
  // Fenced code is guarded too: md4c reads a fence line inside a table as a
  // row, so telling code from text here would take md4c's own rules.
  QByteArray s;
  bool mudou = false;
  int profundidade = 0;
  qsizetype copiado = 0;  // e[0, copiado) is already in s
  const qsizetype n = e.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = e[i];
    // Skips the character after a backslash, so a bracket that is already escaped is neither
    // counted nor escaped again.
    if (c == '\\') {
      ++i;
    } else if (c == '\n') {
      // A blank line ends the paragraph, and with it any open bracket.
      qsizetype j = i + 1;
      while (j < n && (e[j] == ' ' || e[j] == '\t' || e[j] == '\r')) ++j;
      if (j >= n || e[j] == '\n') profundidade = 0;
    } else if (c == '[') {
      if (profundidade >= profundidadeDeColchetes) {
        s.append(e.constData() + copiado, i - copiado);
        s.append('\\');
        // The bracket itself is left for the next copy, which puts it right after the backslash.
        copiado = i;
        mudou = true;
      } else {
        ++profundidade;
      }
    } else if (c == ']' && profundidade > 0) {
      --profundidade;
    }
  }
  // Most input needs no change and returns without a second copy.
  if (!mudou) return e;
  s.append(e.constData() + copiado, n - copiado);
  return s;
}

DocumentoMd analisar(const QString &texto, const EstiloMd &estilo) {
  ++analises;
  // Must live until the end of the function: the Construtor points into it, and interromper
  // measures the rest in the bytes of this guarded text, not of the original.
  const QByteArray utf8 = protegido(texto.toUtf8());
  Construtor c(estilo, utf8);
  MD_PARSER p{};
  // With raw HTML off, tags in a message arrive as text and are escaped like the rest. The
  // underline flag makes "_x_" underlined instead of italic.
  p.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS |
            MD_FLAG_UNDERLINE | MD_FLAG_NOHTML;
  // md4c takes plain function pointers, so the lambdas capture nothing and the Construtor travels
  // as the user pointer.
  p.enter_block = [](MD_BLOCKTYPE t, void *d, void *u) { return static_cast<Construtor *>(u)->entrarBloco(t, d); };
  p.leave_block = [](MD_BLOCKTYPE t, void *d, void *u) { return static_cast<Construtor *>(u)->sairBloco(t, d); };
  p.enter_span = [](MD_SPANTYPE t, void *d, void *u) { return static_cast<Construtor *>(u)->entrarSpan(t, d); };
  p.leave_span = [](MD_SPANTYPE t, void *d, void *u) { return static_cast<Construtor *>(u)->sairSpan(t, d); };
  p.text = [](MD_TEXTTYPE t, const MD_CHAR *s, MD_SIZE n, void *u) {
    return static_cast<Construtor *>(u)->texto(t, s, n);
  };
  // Nonzero comes from a callback that ran out of budget or cells, or from a failure within md4c;
  // both keep the blocks made so far.
  if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &p, &c) != 0) c.interromper(utf8);
  return std::move(c.doc);
}

} // namespace markdown
