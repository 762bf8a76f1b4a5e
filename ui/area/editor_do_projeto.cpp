/*
 * Loads a file's text into a QML text field's document, then keeps line numbers, search hits, the
 * unsaved mark and syntax colours in step with the edits made there. Text waits in
 * `_pendenteNoCampo` until both file and field exist, and `_carregarNoCampo` hands it over. Typing
 * reaches `_editou`, which can shift one line's colours at once and starts a pause; `_pedirRealce`
 * then asks the highlighter for new colours, and `_aplicarLote` lays them on in batches. Edits,
 * loads and requests raise `_geracao`, and answers or batches carrying an older number are
 * dropped.
 */
#include "ui/area/editor_do_projeto.h"

#include "core/projetos/diff_profissional.h"
#include "core/projetos/observacao_ide.h"
#include "core/shell/idioma.h"
#include "ui/area/regras_do_projeto_painel.h"
#include "ui/mensagem/realce.h"

#include <QFutureWatcher>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Shared by every editor in the process, so a file opened again under the same key finds its
// scroll position.
QHash<QString, QPointF> EditorDoProjeto::_posicoes;

namespace {

// Hangs a line's colour ranges on its text block, so they travel with it when lines above come or
// go. The block owns the object and deletes it when other data is set.
class FormatosDaLinha : public QTextBlockUserData {
public:
  explicit FormatosDaLinha(QList<QTextLayout::FormatRange> f) : formatos(std::move(f)) {}
  QList<QTextLayout::FormatRange> formatos;
};

// A line without data reads as one without ranges. The cast relies on `FormatosDaLinha` being the
// only user data put on these blocks.
const QList<QTextLayout::FormatRange> &formatosDe(const QTextBlock &b) {
  static const QList<QTextLayout::FormatRange> nenhum;
  const auto *d = static_cast<FormatosDaLinha *>(b.userData());
  return d ? d->formatos : nenhum;
}

QTextCharFormat formatoDe(const EstiloDeCodigo &e) {
  QTextCharFormat f;
  if (e.cor) f.setForeground(*e.cor);
  if (e.fundo) f.setBackground(*e.fundo);
  if (e.peso) f.setFontWeight(*e.peso);
  if (e.italico) f.setFontItalic(*e.italico);
  return f;
}

// The highlighter's runs cut into each line's ranges.
QList<QList<QTextLayout::FormatRange>> porLinha(const QList<TrechoDeCodigo> &trechos) {
  // Starting with one empty line gives one entry more than there are breaks, even for no runs at
  // all. A styled run `ab\ncd` from column 3 gives {3, 2} on its line and {0, 2} on the next,
  // leaving `coluna` at 2 for the run after it.
  QList<QList<QTextLayout::FormatRange>> r{{}};
  int coluna = 0;
  for (const TrechoDeCodigo &t : trechos) {
    const bool estilizado = t.estilo.cor || t.estilo.fundo || t.estilo.peso || t.estilo.italico;
    const QTextCharFormat f = estilizado ? formatoDe(t.estilo) : QTextCharFormat();
    qsizetype de = 0;
    for (;;) {
      const qsizetype quebra = t.texto.indexOf(u'\n', de);
      const int n = int((quebra < 0 ? t.texto.size() : quebra) - de);
      // Unstyled pieces leave no range but still move the column on for what follows.
      if (estilizado && n > 0) r.back().append({coluna, n, f});
      coluna += n;
      if (quebra < 0) break;
      r.append(QList<QTextLayout::FormatRange>());
      coluna = 0;
      de = quebra + 1;
    }
  }
  return r;
}

} // namespace

// Lines past the end of `linhas` are compared with no ranges, so colours left on them are listed
// for removal. An empty list therefore yields each line that still has colours.
QList<int> RealceDoEditor::mudancas(const QList<QList<QTextLayout::FormatRange>> &linhas, int de, int ate) const {
  QList<int> r;
  static const QList<QTextLayout::FormatRange> nenhum;
  int i = std::max(0, de);
  for (QTextBlock b = document()->findBlockByNumber(i); b.isValid() && i < ate; b = b.next(), ++i)
    if (formatosDe(b) != (i < linhas.size() ? linhas[i] : nenhum)) r << i;
  return r;
}

int RealceDoEditor::aplicar(QList<int> &pendentes, const QList<QList<QTextLayout::FormatRange>> &linhas, int ate) {
  int feitas = 0;
  // One edit block around the batch: the text field lays the document out
  // and measures it once, not once per line.
  QTextCursor bloco(document());
  bloco.beginEditBlock();
  while (!pendentes.isEmpty() && feitas < ate) {
    // The number leaves the queue before the lookup, so a line the document no longer has is
    // dropped without counting towards `ate`.
    const int i = pendentes.takeFirst();
    QTextBlock b = document()->findBlockByNumber(i);
    if (!b.isValid()) continue;
    // Must come before `rehighlightBlock`, which ends in `highlightBlock` reading this data.
    b.setUserData(i < linhas.size() && !linhas[i].isEmpty() ? new FormatosDaLinha(linhas[i]) : nullptr);
    rehighlightBlock(b);
    ++feitas;
  }
  bloco.endEditBlock();
  return feitas;
}

void RealceDoEditor::limpar() {
  bool algum = false;
  for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
    if (b.userData()) {
      b.setUserData(nullptr);
      algum = true;
    }
  if (algum) rehighlight();
}

// Maps both ends of each range through the edit: ends up to the column stay, those past the
// removed part shift, those inside it land after the inserted text. For a range from 4 to 10 and
// two characters typed at column 6, the start stays 4 and the end becomes 12, so the new text
// takes the colour around it.
void RealceDoEditor::deslocar(const QTextBlock &linha, int coluna, int removidos, int inseridos) {
  auto *d = static_cast<FormatosDaLinha *>(linha.userData());
  if (!d) return;
  const int fim = coluna + removidos, delta = inseridos - removidos;
  const auto mover = [&](int x) { return x <= coluna ? x : x >= fim ? x + delta : coluna + inseridos; };
  QList<QTextLayout::FormatRange> novos;
  for (QTextLayout::FormatRange f : d->formatos) {
    const int de = f.start < coluna ? f.start : mover(f.start);
    const int ate = mover(f.start + f.length);
    // A range wholly inside the removed text shrinks to nothing: 4 to 8, with 3 to 9 deleted, maps
    // to 3 and 3.
    if (ate <= de) continue;
    f.start = de;
    f.length = ate - de;
    novos << f;
  }
  d->formatos = std::move(novos);
  rehighlightBlock(linha);
}

// Qt also calls this by itself for lines that were edited, so it just copies the stored ranges and
// never waits for the highlighter.
void RealceDoEditor::highlightBlock(const QString &texto) {
  const auto *d = static_cast<FormatosDaLinha *>(currentBlockUserData());
  if (!d) return;
  for (const QTextLayout::FormatRange &f : d->formatos) {
    // Stopping here relies on ranges being in column order, as `porLinha` builds them. Stored
    // ranges can outrun a line that was just shortened, hence the clipped length below.
    if (f.start >= texto.size()) break;
    setFormat(f.start, std::min<int>(f.length, int(texto.size()) - f.start), f.format);
  }
}

EditorDoProjeto::EditorDoProjeto(QObject *parent) : QObject(parent), _sessao(Realcador::novaSessao()) {
  // Each `start` begins the wait again, so a burst of typing leads to one request at its end.
  _pausa.setSingleShot(true);
  connect(&_pausa, &QTimer::timeout, this, &EditorDoProjeto::_pedirRealce);
}

EditorDoProjeto::~EditorDoProjeto() { Realcador::instance().esquecerSessao(_sessao); }

// The last dot decides: `a.tar.gz` gives `GZ`, while a name without a dot gives `Texto`.
QString EditorDoProjeto::tipo() const {
  const QString n = nome();
  const qsizetype p = n.lastIndexOf(u'.');
  return p < 0 ? QStringLiteral("Texto") : n.mid(p + 1).toUpper();
}

void EditorDoProjeto::abrir(Abertura a, const QString &chaveDaPosicao) {
  const TextoDoEditor lido = textoParaEditar(a.texto);
  _item = a.item;
  ++_vez;
  _linguagem = linguagemDoArquivo(a.item.nome);
  _salvo = lido.texto;
  _fim = lido.fimDeLinha;
  _aviso = a.aviso;
  // A warning that came with the file wins over this one; either makes `somenteLeitura` true.
  if (_aviso.isEmpty() && lido.misto)
    _aviso = t(QStringLiteral("Este arquivo mistura finais de linha: aberto só para leitura, para que nenhum mude."));
  _chaveDaPosicao = chaveDaPosicao;
  _alterado = false;
  _erro.clear();
  _salvando = false;
  _buscaAberta = false;
  _busca.clear();
  _ocorrencias.clear();
  _indice = 0;
  _linha = _coluna = 1;
  // `texto` returns this copy while there is no document, and `ligar` loads it if the field
  // arrives after the file.
  _pendenteNoCampo = lido.texto;
  Q_EMIT arquivoMudou();
  Q_EMIT estadoMudou();
  Q_EMIT buscaMudou();
  if (_campo) _carregarNoCampo();
}

void EditorDoProjeto::fechar() {
  _item.reset();
  ++_vez;
  _salvo.clear();
  _aviso.clear();
  _pendenteNoCampo.clear();
  _alterado = false;
  _erro.clear();
  _salvando = false;
  _buscaAberta = false;
  _busca.clear();
  _ocorrencias.clear();
  _indice = 0;
  // Drops an answer or batch still on its way; with no item, `_editou` and `_pedirRealce` return
  // early as well.
  ++_geracao;
  _pendentes.clear();
  Q_EMIT arquivoMudou();
  Q_EMIT textoMudou();
  Q_EMIT estadoMudou();
  Q_EMIT buscaMudou();
}

void EditorDoProjeto::ligar(QQuickItem *campo) {
  if (_campo == campo) return;
  _campo = campo;
  auto *qdoc = campo ? campo->property("textDocument").value<QQuickTextDocument *>() : nullptr;
  QTextDocument *doc = qdoc ? qdoc->textDocument() : nullptr;
  if (_doc != doc) {
    if (_doc) disconnect(_doc, nullptr, this, nullptr);
    // Deleting it also nulls the `QPointer`, so a field without a document leaves no highlighter
    // behind.
    delete _realce;
    _doc = doc;
    if (_doc) {
      _realce = new RealceDoEditor(_doc);
      connect(_doc, &QTextDocument::contentsChange, this, &EditorDoProjeto::_editou);
    }
  }
  if (_campo && _item) _carregarNoCampo();
}

void EditorDoProjeto::_carregarNoCampo() {
  if (!_campo || !_doc) return;
  // Setting the text raises `contentsChange`, which `_editou` must not take for typing.
  _carregando = true;
  ++_geracao;
  _pendentes.clear();
  _porLinha.clear();
  _versaoDoRealce = -1;
  _textoDoRealce.clear();
  _tudoAplicado = false;
  _campo->setProperty("text", _pendenteNoCampo);
  // Otherwise undo could step back into the text that was there before the load.
  _doc->clearUndoRedoStacks();
  _carregando = false;
  // A text the document would change as it holds it (a line or paragraph
  // separator, a form feed Qt reads as a break) cannot be saved as it came.
  if (_aviso.isEmpty() && texto() != _pendenteNoCampo) {
    _aviso = t(QStringLiteral("O editor não guarda este arquivo sem mudar seus caracteres: aberto só para leitura."));
    Q_EMIT arquivoMudou();
  }
  // Taken from the document, not the file, so the comparison in `_editou` starts out equal even
  // where the document changed characters.
  _salvo = texto();
  _revisao = _doc->revision();
  _pendenteNoCampo.clear();
  _alterado = false;
  _realcado = false;
  _recontar();
  Q_EMIT textoMudou();
  Q_EMIT realceMudou();
  cursorEm(0);
  _pedirRealce();
}

QString EditorDoProjeto::texto() const {
  if (!_doc) return _pendenteNoCampo;
  // `toRawText` keeps no-break spaces, which `toPlainText` would turn into plain ones, but
  // separates blocks with U+2029.
  QString t = _doc->toRawText();
  t.replace(QChar::ParagraphSeparator, u'\n');
  return t;
}

// The `::` picks the free function, which this member's name would otherwise hide.
QString EditorDoProjeto::textoParaGravar() const { return ::textoParaGravar(texto(), _fim); }

int EditorDoProjeto::linhas() const { return _doc ? _doc->blockCount() : 1; }
// Qt counts the final block separator too, so an empty document has one character and this gives
// 0.
int EditorDoProjeto::caracteres() const { return _doc ? _doc->characterCount() - 1 : 0; }

void EditorDoProjeto::_editou(int posicao, int removidos, int inseridos) {
  // Formats laid on by the highlighter leave the revision as it is.
  if (_carregando || _aplicando || !_item || !_doc || _doc->revision() == _revisao) return;
  _revisao = _doc->revision();
  // Typing within a line keeps its colours in step until the next answer.
  const QTextBlock linha = _doc->findBlock(posicao);
  // `_blocos` still holds the count from before the edit, because `_recontar` runs further down.
  // An equal count with the insertion ending in the same block is taken as an edit within one
  // line.
  if (_realce && _doc->blockCount() == _blocos && linha.contains(posicao + inseridos)) {
    _aplicando = true;
    _realce->deslocar(linha, posicao - linha.position(), removidos, inseridos);
    _aplicando = false;
  }
  // Comparing whole texts lets an undo back to the saved text clear the unsaved mark.
  const bool igual = texto() == _salvo;
  ++_geracao;
  _pendentes.clear();
  _alterado = !igual;
  _recontar();
  if (!_busca.trimmed().isEmpty()) {
    _contarBusca();
    Q_EMIT buscaMudou();
  }
  if (_minimapa) Q_EMIT minimapaMudou();
  Q_EMIT textoMudou();
  _pausa.start(pausaDoRealce);
}

void EditorDoProjeto::_recontar() {
  const int n = linhas();
  // The ruler depends on the line count alone, so typing within a line does not rebuild it.
  if (n == _blocos && !_regua.isEmpty()) return;
  _blocos = n;
  QString r;
  r.reserve(n * 6);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) r += u'\n';
    r += QString::number(i);
  }
  _regua = r;
  Q_EMIT reguaMudou();
}

void EditorDoProjeto::cursorEm(int posicao) {
  int linha = 1, coluna = 1;
  if (_doc) {
    const int p = std::clamp(posicao, 0, caracteres());
    const QTextBlock b = _doc->findBlock(p);
    linha = b.blockNumber() + 1;
    coluna = p - b.position() + 1;
  }
  if (linha == _linha && coluna == _coluna) return;
  _linha = linha;
  _coluna = coluna;
  Q_EMIT cursorMudou();
}

// The theme's colours are baked into the stored formats. Comparing texts would find nothing
// changed, so the base version is dropped to have every line coloured again.
void EditorDoProjeto::setEscuro(bool e) {
  if (_escuro == e) return;
  _escuro = e;
  _versaoDoRealce = -1;  // every line's colours change
  Q_EMIT realceMudou();
  if (_item && _doc) _pedirRealce();
}

QColor EditorDoProjeto::corDoTexto() const {
  return temaCodigoVexora(_escuro).value(QStringLiteral("root")).cor.value_or(QColor(_escuro ? 0xD7DAE0 : 0x24292F));
}

QColor EditorDoProjeto::corDeFundo() const {
  return temaCodigoVexora(_escuro).value(QStringLiteral("root")).fundo.value_or(QColor(_escuro ? 0x17191F : 0xFBFCFE));
}

void EditorDoProjeto::_pedirRealce() {
  if (!_doc || !_realce || !_item) return;
  // Loading and theme changes call this directly, which makes a waiting timer's request redundant.
  _pausa.stop();
  const quint64 g = ++_geracao;
  _pendentes.clear();
  const QString t = texto();
  // Past the highlighter's ceiling the text stays uncoloured rather than
  // holding its worker for seconds.
  if (t.size() > Realcador::maiorTextoRealcado || _linguagem == u"plaintext") {
    _porLinha.clear();
    _versaoDoRealce = -1;
    _aplicando = true;
    _realce->limpar();
    _aplicando = false;
    _realcado = false;
    Q_EMIT realceMudou();
    Q_EMIT realceAplicado();
    return;
  }
  // The lines before the first change and after the last keep their
  // text; the highlighter starts near the first and stops where its state
  // meets the old one again.
  const int base = _versaoDoRealce;
  int primeira = 0, finais = 0;
  if (base >= 0) {
    const QString &antes = _textoDoRealce;
    const qsizetype menor = std::min(antes.size(), t.size());
    // From `a\nb\nc` to `a\nX\nc`, the common start is 2 characters and the common end 2, giving
    // one untouched line on each side. Limiting `e` to `menor - d` keeps the two parts from
    // overlapping when text repeats.
    qsizetype d = std::mismatch(t.cbegin(), t.cbegin() + menor, antes.cbegin()).first - t.cbegin();
    qsizetype e = 0;
    while (e < menor - d && t[t.size() - 1 - e] == antes[antes.size() - 1 - e]) ++e;
    primeira = int(QStringView(t).first(d).count(u'\n'));
    finais = int(QStringView(t).last(e).count(u'\n'));
  }
  const int versao = ++_versoes;
  const QString texto = t;
  auto *vigia = new QFutureWatcher<TrechoRealcado>(this);
  // Connected before `setFuture`, so an already finished future is not missed.
  connect(vigia, &QFutureWatcher<TrechoRealcado>::finished, this, [this, vigia, g, base, versao, texto, primeira] {
    vigia->deleteLater();
    if (g != _geracao) return;
    const TrechoRealcado r = vigia->result();
    if (!r.ok) {
      // With `_porLinha` empty, `mudancas` lists the lines still coloured and the batches strip
      // them.
      _versaoDoRealce = -1;
      _porLinha.clear();
      _pendentes = _realce->mudancas(_porLinha);
      _aplicarLote();
      return;
    }
    const int linhas = int(texto.count(u'\n')) + 1;
    QList<QList<QTextLayout::FormatRange>> novas = porLinha(achatar(r.spans));
    // The slice ends with its last line's break: one empty line too many.
    if (r.ate < linhas) novas.removeLast();
    const int delta = linhas - int(_porLinha.size());
    const bool deBase = base >= 0 && base == _versaoDoRealce;
    // A partial answer can only be joined to the lines it was computed from; without them, just
    // one covering the whole text will do.
    if (!deBase && (r.desde != 0 || r.ate != linhas)) {
      // The session no longer had the base: everything again.
      _versaoDoRealce = -1;
      _pedirRealce();
      return;
    }
    QList<QList<QTextLayout::FormatRange>> todas;
    todas.reserve(linhas);
    todas.append(_porLinha.mid(0, r.desde));
    todas.append(novas);
    if (r.ate < linhas) todas.append(_porLinha.mid(r.ate - delta));
    if (todas.size() != linhas) {
      _versaoDoRealce = -1;
      _pedirRealce();
      return;
    }
    // Only the lines redone can differ from the document's, and the line on
    // each side of the edit, whose block may have taken the other's colours.
    const bool parcial = deBase && _tudoAplicado;
    _porLinha = std::move(todas);
    _versaoDoRealce = versao;
    _textoDoRealce = texto;
    _tudoAplicado = false;
    _pendentes = parcial ? _realce->mudancas(_porLinha, std::min(r.desde, std::max(0, primeira - 1)), r.ate + 1)
                         : _realce->mudancas(_porLinha);
    _aplicarLote();
  });
  vigia->setFuture(Realcador::instance().realcarEdicao(_sessao, base, versao, _linguagem, t, primeira, finais,
                                                       &temaCodigoVexora(_escuro)));
}

void EditorDoProjeto::_aplicarLote() {
  if (!_realce) return;
  const quint64 g = _geracao;
  // A few hundred lines a turn of the event loop, so typing never waits
  // behind a whole file's colours.
  _aplicando = true;
  // Six hundred lines take three turns: 250, 250 and 100.
  _realce->aplicar(_pendentes, _porLinha, 250);
  _aplicando = false;
  if (!_pendentes.isEmpty()) {
    QTimer::singleShot(0, this, [this, g] {
      if (g == _geracao) _aplicarLote();
    });
    return;
  }
  // Empty after a failed answer, when the batches removed colours instead of laying them.
  _realcado = !_porLinha.isEmpty();
  _tudoAplicado = true;
  Q_EMIT realceMudou();
  Q_EMIT realceAplicado();
}

void EditorDoProjeto::definirSalvando(bool s) {
  _salvando = s;
  if (s) _erro.clear();
  Q_EMIT estadoMudou();
}

void EditorDoProjeto::definirErro(const QString &e) {
  _erro = e;
  Q_EMIT estadoMudou();
}

void EditorDoProjeto::gravado(const QString &t) {
  _salvo = t;
  // Typing may have gone on during the save, so the mark is worked out again rather than cleared.
  // `t` needs `\n` line ends, like `texto`, to compare equal.
  _alterado = texto() != _salvo;
  Q_EMIT textoMudou();
}

void EditorDoProjeto::rolou(double x, double y) {
  if (_item && !_chaveDaPosicao.isEmpty()) _posicoes.insert(_chaveDaPosicao, QPointF(x, y));
}

QPointF EditorDoProjeto::posicaoGuardada() const { return _posicoes.value(_chaveDaPosicao); }

void EditorDoProjeto::irPara(int linha, int coluna) {
  if (!_doc) return;
  const QTextBlock b = _doc->findBlockByNumber(std::clamp(linha, 1, linhas()) - 1);
  // A block's length includes its separator, so one less is the end of the line: column 99 on
  // `abc` lands just after the `c`.
  const int p = b.position() + std::clamp(coluna - 1, 0, std::max(0, b.length() - 1));
  Q_EMIT posicionar(p, p, true);
}

void EditorDoProjeto::alternarBusca() {
  _buscaAberta = !_buscaAberta;
  Q_EMIT buscaMudou();
}

void EditorDoProjeto::buscar(const QString &termo) {
  _busca = termo;
  _contarBusca();
  // One step forward from -1 selects the first occurrence.
  _indice = -1;
  _selecionarOcorrencia(1);
}

void EditorDoProjeto::proxima(int direcao) {
  _contarBusca();
  _selecionarOcorrencia(direcao < 0 ? -1 : 1);
}

void EditorDoProjeto::_contarBusca() { _ocorrencias = ocorrenciasNoTexto(texto(), _busca); }

int EditorDoProjeto::indiceDaBusca() const {
  const int n = ocorrencias();
  // Counts from 1, with 0 for no occurrences. Edits can shorten the list while `_indice` stays, so
  // index 4 with two left shows 2.
  return n == 0 ? 0 : std::clamp(_indice, 0, n - 1) + 1;
}

void EditorDoProjeto::_selecionarOcorrencia(int direcao) {
  const int n = ocorrencias();
  if (n == 0) {
    _indice = 0;
    Q_EMIT buscaMudou();
    return;
  }
  // Adding `n` before the second remainder wraps backwards too: with three occurrences, going back
  // from 0 gives -1, then 2.
  _indice = ((_indice + direcao) % n + n) % n;
  const int inicio = int(_ocorrencias[_indice]);
  Q_EMIT buscaMudou();
  Q_EMIT posicionar(inicio, inicio + int(_busca.trimmed().size()), false);
}

void EditorDoProjeto::alternarMinimapa() {
  _minimapa = !_minimapa;
  Q_EMIT minimapaMudou();
}

QVariantList EditorDoProjeto::barras() const {
  QVariantList r;
  // While the minimap is hidden, the text is not even read.
  if (!_minimapa) return r;
  for (const double b : barrasDoMinimapa(texto())) r << b;
  return r;
}

QVariantMap EditorDoProjeto::diff() const {
  const DiffProfissional d = DiffProfissional::criar(_salvo, texto());
  QVariantList linhas;
  // A line missing on one side gets four blanks, so the columns stay aligned up to 9999.
  const auto numero = [](std::optional<int> n) { return (n ? QString::number(*n) : QString()).rightJustified(4); };
  for (const HunkDoDiff &h : d.hunks)
    for (const LinhaDoDiff &l : h.linhas) {
      // A moved line shows twice, as added where it arrives and as removed where it left.
      const bool mais = l.tipo == TipoLinhaDoDiff::adicionada || l.tipo == TipoLinhaDoDiff::movidaPara;
      const bool menos = l.tipo == TipoLinhaDoDiff::removida || l.tipo == TipoLinhaDoDiff::movidaDe;
      const QString sinal = mais ? QStringLiteral("+") : menos ? QStringLiteral("-") : QStringLiteral(" ");
      const QString texto = numero(l.numeroAntes) + u' ' + numero(l.numeroDepois) + QStringLiteral("  ") + sinal + u' ' + l.texto;
      linhas << QVariantMap{{QStringLiteral("texto"), texto},
                            {QStringLiteral("tipo"), mais ? QStringLiteral("mais") : menos ? QStringLiteral("menos")
                                                                                         : QStringLiteral("contexto")}};
    }
  return {{QStringLiteral("adicionadas"), d.adicionadas},
          {QStringLiteral("removidas"), d.removidas},
          {QStringLiteral("linhas"), linhas}};
}
