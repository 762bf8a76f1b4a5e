/*
 * Turns one file, given as text, a path or both, into something the viewer can show, copy or send
 * out. A change of path or text starts a numbered load that resolves a local copy and reads its
 * text. The body kind is then picked from the file's extension, and the text goes to the table,
 * line, code or markdown model. Tables and plain text are cut up on worker threads, and their
 * results are kept only while the load number is still current. Saving and sharing use the same
 * local copy, or write a temporary one from the text.
 */
#include "ui/mensagem/visualizador_arquivo.h"

#include "core/documentos/documentos.h"
#include "data/base/guarda.h"
#include "ui/mensagem/icones_de_arquivo.h"
#include "ui/mensagem/saida_de_arquivo.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QtConcurrent>
#include <chrono>

namespace planilha {

// Cells are split at a pipe with any spaces around it, or at a tab, so "a | b\tc" gives three
// cells. Blank lines and lines starting with "## " give no row. The function touches only its
// argument and its own locals, which lets it run on a worker thread.
Tabela analisar(const QString &texto) {
  static const QRegularExpression corte(QStringLiteral("\\s*\\|\\s*|\\t"));
  Tabela t;
  // Longest cell of each column, in UTF-16 units, counted after the row is cut. A longest cell of
  // 20 gives a width of 18 + 7 * 20 = 158; up to 10 units the column stays at the minimum of 88.
  QList<qsizetype> maiores;
  for (QStringView linha : QStringView(texto).split(u'\n')) {
    if (linha.trimmed().isEmpty() || linha.startsWith(u"## ")) continue;
    QStringList celulas = linha.toString().split(corte);
    // Columns past the limit are dropped and the table is marked as cut, so the widths and the
    // padding below count shown columns only.
    if (celulas.size() > colunasMostradas) {
      celulas.resize(colunasMostradas);
      t.cortada = true;
    }
    t.colunas = std::max(t.colunas, int(celulas.size()));
    if (maiores.size() < celulas.size()) maiores.resize(celulas.size(), 0);
    for (qsizetype i = 0; i < celulas.size(); ++i) maiores[i] = std::max(maiores[i], celulas[i].size());
    t.linhas.push_back(std::move(celulas));
  }
  // Short rows are padded with empty cells until each has t.colunas of them, so a cell index valid
  // for one row is valid for all.
  for (QStringList &l : t.linhas)
    while (l.size() < t.colunas) l << QString();
  // About 7 px a character at 12.5 points, plus the cell's margins.
  for (int i = 0; i < t.colunas; ++i) t.larguras << std::clamp(18.0 + 7.0 * double(maiores.value(i)), 88.0, 280.0);
  return t;
}

} // namespace planilha

void ModeloDaPlanilha::definir(planilha::Tabela t) {
  beginResetModel();
  _t = std::move(t);
  endResetModel();
  Q_EMIT mudou();
}

QVariant ModeloDaPlanilha::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _t.linhas.size()) return {};
  // One model row carries its whole list of cells; the first row kept by the parser counts as the
  // header. These role numbers must match roleNames().
  if (papel == Qt::UserRole + 1) return _t.linhas[i.row()];
  if (papel == Qt::UserRole + 2) return i.row() == 0;
  return {};
}

QHash<int, QByteArray> ModeloDaPlanilha::roleNames() const {
  return {{Qt::UserRole + 1, "celulas"}, {Qt::UserRole + 2, "cabecalho"}};
}

QVariantList ModeloDaPlanilha::larguras() const {
  QVariantList r;
  for (double l : _t.larguras) r << l;
  return r;
}

double ModeloDaPlanilha::larguraTotal() const {
  double s = 0;
  for (double l : _t.larguras) s += l;
  return s;
}

// Cuts the text at line breaks, then cuts lines longer than maiorPedaco into several entries. An
// empty line stays as an empty entry, so the spacing of the text is kept.
QStringList LinhasDeTexto::pedacos(const QString &texto) {
  QStringList r;
  for (QStringView linha : QStringView(texto).split(u'\n')) {
    if (linha.size() <= maiorPedaco) {
      r << linha.toString();
      continue;
    }
    for (qsizetype i = 0; i < linha.size(); i += maiorPedaco) {
      qsizetype n = std::min(maiorPedaco, linha.size() - i);
      // Never between the halves of a surrogate pair.
      if (i + n < linha.size() && linha[i + n - 1].isHighSurrogate()) ++n;
      r << linha.mid(i, n).toString();
      // The loop itself advances by maiorPedaco, so the extra unit taken for a surrogate pair is
      // added here. With a limit of 4, a piece of 5 units moves i by 1 + 4; without this the low
      // half would show up again in the next piece.
      if (n > maiorPedaco) ++i;
    }
  }
  return r;
}

void LinhasDeTexto::definir(QStringList p) {
  beginResetModel();
  _p = std::move(p);
  endResetModel();
}

QVariant LinhasDeTexto::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _p.size() || papel != Qt::UserRole + 1) return {};
  return _p[i.row()];
}

namespace {
const QStringList &extensoesDeImagem() {
  static const QStringList l{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                             QStringLiteral("webp"), QStringLiteral("gif")};
  return l;
}

// A format or file-system failure's message without the kind before it.
QString semPrefixo(QString m) {
  // Anchored at the start, so the same words later in the message stay: "FormatException: bad row"
  // becomes "bad row".
  static const QRegularExpression prefixo(QStringLiteral("^(?:FormatException|FileSystemException|Exception): *"));
  return m.remove(prefixo);
}
} // namespace

ModeloDoVisualizador::ModeloDoVisualizador(QObject *parent) : QObject(parent) {}

bool ModeloDoVisualizador::ehImagem(const QString &e) { return extensoesDeImagem().contains(e); }

// The match is exact and case-sensitive, so the extension must come in lower case and without its
// dot. The set is built once, on the first call.
bool ModeloDoVisualizador::ehCodigo(const QString &e) {
  static const QSet<QString> c = [] {
    QSet<QString> s;
    for (const char *x : {"json", "xml", "yaml", "yml", "toml", "html", "htm", "css", "scss", "less", "js", "mjs",
                          "cjs", "jsx", "ts", "tsx", "dart", "py", "sql", "php", "java", "c", "h", "cpp", "cc",
                          "cxx", "hpp", "go", "rs", "rb", "sh", "bash", "zsh", "ps1", "kt", "kts", "swift", "cs",
                          "lua", "pl", "r", "scala", "vue", "gradle", "properties", "patch", "diff"})
      s.insert(QString::fromLatin1(x));
    return s;
  }();
  return c.contains(e);
}

void ModeloDoVisualizador::setArquivo(const QVariantMap &m) { definirArquivo(ArquivoVisualizavel::doMapa(m)); }

void ModeloDoVisualizador::definirArquivo(const ArquivoVisualizavel &a) {
  if (_temArquivo && a == _a) return;
  // Must be worked out before _a is replaced. A change of name or id alone keeps the loaded text
  // and only picks the body again.
  const bool recarregar = !_temArquivo || a.caminho != _a.caminho || a.texto != _a.texto;
  _a = a;
  _temArquivo = true;
  Q_EMIT arquivoMudou();
  if (recarregar) carregar();
  else mostrar();
}

void ModeloDoVisualizador::setConversaId(const QString &c) {
  if (c == _conversa) return;
  _conversa = c;
  Q_EMIT arquivoMudou();
}

void ModeloDoVisualizador::setEscuro(bool e) {
  if (e == _escuro) return;
  _escuro = e;
  _codigo.setEscuro(e);
  Q_EMIT arquivoMudou();
}

// The order matters: loading and failure win over the kind of file. An image counts as one only
// once it has a local file; until then its extension matches no other group and it falls to
// "texto".
QString ModeloDoVisualizador::corpo() const {
  if (_carregando) return QStringLiteral("carregando");
  if (!_erro.isEmpty()) return QStringLiteral("erro");
  const QString e = _a.extensao();
  if (ehImagem(e) && !_local.isEmpty()) return QStringLiteral("imagem");
  if (e == u"md" || e == u"markdown") return QStringLiteral("markdown");
  if (e == u"xlsx" || e == u"xls" || e == u"csv" || e == u"tsv") return QStringLiteral("planilha");
  if (ehCodigo(e)) return QStringLiteral("codigo");
  return QStringLiteral("texto");
}

QString ModeloDoVisualizador::icone() const { return icones::iconeDoConjunto(icones::visualDoArquivo(_a.nome)); }

QColor ModeloDoVisualizador::cor() const {
  return icones::visualDoArquivo(_a.nome).corNo(_escuro ? QColor(0xA9, 0xB0, 0xBE) : QColor(0x5A, 0x62, 0x72));
}

QVariantList ModeloDoVisualizador::trilha() const {
  QString fonte = _a.id.value_or(QString()).trimmed();
  if (fonte.isEmpty()) {
    fonte = _a.caminho.trimmed();
    if (fonte.contains(QStringLiteral("://"))) fonte.clear();
  }
  QVariantList r;
  if (fonte.isEmpty() || (!fonte.contains(u'/') && !fonte.contains(u'\\'))) return r;
  for (const icones::SegmentoDeCaminho &s : icones::segmentosDoCaminho(fonte))
    r << QVariantMap{{QStringLiteral("rotulo"), s.rotulo}, {QStringLiteral("caminho"), s.caminho},
                     {QStringLiteral("pasta"), s.pasta}};
  return r;
}

// Each load takes a new number, which makes the results of loads still running stale.
void ModeloDoVisualizador::carregar() { _tarefas.iniciar(_carregar(++_geracao)); }

QCoro::Task<void> ModeloDoVisualizador::_carregar(int geracao) {
  Guarda eu(this);
  _carregando = true;
  _erro.clear();
  _texto = _a.texto;
  _local.clear();
  Q_EMIT estadoMudou();
  // A copy, because _a may be replaced while the coroutine is suspended.
  const ArquivoVisualizavel a = _a;
  try {
    // Text without a path needs no file at all. When both are given, the path is still resolved
    // for saving and sharing, but the given text is the one shown.
    if (!a.texto || !a.caminho.isEmpty()) {
      const QString mime = a.mimeEfetivo();
      const std::optional<QString> nome = a.nome;
      GUARDADO(eu, const QString local = co_await saida::arquivoDaFonte(a.caminho, mime, nome));
      std::optional<QString> texto = a.texto;
      // An image is never read as text; its local path is enough.
      if (!texto && !ehImagem(a.extensao())) {
        // The file goes as its own name says (a temporary copy's extension
        // may differ).
        GUARDADO(eu, const LeituraDoc leitura = co_await Documentos::ler(local));
        if (!leitura.ok())
          throw saida::FalhaDaFonte(leitura.motivo.value_or(QStringLiteral("Não consegui ler o arquivo")).toStdString());
        texto = leitura.texto;
      }
      // A newer load may have started during the waits; it now owns the state, so this one leaves
      // without touching it. The path and text are stored together, only after both steps worked.
      if (geracao != _geracao) co_return;
      _local = local;
      _texto = texto;
    }
  } catch (const std::exception &e) {
    if (geracao != _geracao) co_return;
    _erro = semPrefixo(QString::fromUtf8(e.what()));
    // corpo() knows a failure by a non-empty _erro, so an empty message would hide it.
    if (_erro.isEmpty()) _erro = QStringLiteral("Não consegui ler o arquivo");
    _carregando = false;
    Q_EMIT estadoMudou();
    co_return;
  }
  if (geracao != _geracao) co_return;
  // Cleared before mostrar(), which does nothing while a load is running.
  _carregando = false;
  mostrar();
}

// Feeds the model that matches corpo(). A call during a load returns at once, since the load calls
// it again when it ends.
void ModeloDoVisualizador::mostrar() {
  if (_carregando) return;
  const QString c = corpo();
  const QString texto = _texto.value_or(QString());
  if (c == u"planilha") {
    // Laid out on a worker: a sheet of 100,000 rows holds no frame.
    const int geracao = _geracao;
    QPointer<ModeloDoVisualizador> eu(this);
    auto *vigia = new QFutureWatcher<planilha::Tabela>(this);
    // Connected before setFuture(), so a quick finish is not missed. The slot runs on this
    // object's thread, and a table from an earlier load is thrown away.
    connect(vigia, &QFutureWatcher<planilha::Tabela>::finished, this, [this, vigia, geracao] {
      vigia->deleteLater();
      if (geracao == _geracao) _planilha.definir(vigia->result());
    });
    vigia->setFuture(QtConcurrent::run([texto] { return planilha::analisar(texto); }));
  } else if (c == u"texto") {
    const int geracao = _geracao;
    auto *vigia = new QFutureWatcher<QStringList>(this);
    connect(vigia, &QFutureWatcher<QStringList>::finished, this, [this, vigia, geracao] {
      vigia->deleteLater();
      if (geracao == _geracao) _linhas.definir(vigia->result());
    });
    vigia->setFuture(QtConcurrent::run([texto] { return LinhasDeTexto::pedacos(texto); }));
  } else if (c == u"codigo") {
    _codigo.setLinguagem(_a.extensao());
    _codigo.setCodigo(texto);
  } else if (c == u"markdown") {
    EstiloMd estilo;
    estilo.escuro = _escuro;
    _blocos.definirTexto(texto, estilo);
  }
  Q_EMIT estadoMudou();
}

void ModeloDoVisualizador::copiar() {
  // When the text is missing or blank, as with an image, the path is copied instead.
  const QString t = _texto && !_texto->trimmed().isEmpty() ? *_texto : _a.caminho;
  ServicosDaMensagem::instance().copiar(t, QStringLiteral("Copiado"));
}

// Tries the local copy, then the given path, and last writes the text to a temporary file. It
// throws when that write fails, so callers must catch.
QString ModeloDoVisualizador::fonteParaSaida() {
  if (!_local.isEmpty() && QFileInfo::exists(_local)) return _local;
  if (!_a.caminho.trimmed().isEmpty()) return _a.caminho.trimmed();
  QString base = _a.nome.trimmed();
  base.replace(u'\\', u'/');
  // Only the last segment of the name is kept, so "a\b/c.txt" gives "c.txt" and no missing
  // subfolder gets in the way of the write.
  base = base.mid(base.lastIndexOf(u'/') + 1);
  if (base.isEmpty()) base = QStringLiteral("arquivo-vexora.txt");
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  const QString caminho = QDir(QDir::tempPath()).filePath(QStringLiteral("vexora-%1-%2").arg(us).arg(base));
  QFile f(caminho);
  // write() may only fill a buffer, so flush() is checked too; a full disk can show up only there.
  if (!f.open(QIODevice::WriteOnly) || f.write(_texto.value_or(_a.texto.value_or(QString())).toUtf8()) < 0 ||
      !f.flush())
    throw saida::FalhaDaFonte("não consegui gravar a cópia temporária");
  // Remembered so that the next save or share reuses this copy while it exists.
  _local = caminho;
  return caminho;
}

void ModeloDoVisualizador::baixar(QQuickItem *vista) { _tarefas.iniciar(_saida(vista, false)); }
void ModeloDoVisualizador::exportar(QQuickItem *vista) { _tarefas.iniciar(_saida(vista, true)); }

// The view is held by QPointer because it can be destroyed before the work is done. A failure is
// always logged, but the notice appears only while the view is visible.
QCoro::Task<void> ModeloDoVisualizador::_saida(QPointer<QQuickItem> vista, bool exportar) {
  ServicosDaMensagem &s = ServicosDaMensagem::instance();
  QString fonte;
  try {
    fonte = fonteParaSaida();
  } catch (const std::exception &e) {
    qWarning().noquote() << (exportar ? "visualizador exportar:" : "visualizador baixar:") << e.what();
    if (vista && vista->isVisible())
      s.avisar(exportar ? QStringLiteral("Não consegui compartilhar o arquivo") : QStringLiteral("Não consegui salvar o arquivo"));
    co_return;
  }
  if (!vista) co_return;
  const std::optional<QString> nome = _a.nome.isEmpty() ? std::nullopt : std::optional<QString>(_a.nome);
  const QString mime = _a.mimeEfetivo();
  if (exportar) {
    co_await s.compartilhar(vista, true, fonte, mime, nome);
  } else {
    co_await s.baixar(vista, true, fonte, mime, nome);
  }
}
