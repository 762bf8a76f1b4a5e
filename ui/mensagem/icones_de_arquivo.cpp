/*
 * Maps file names to an icon, a glyph and a colour, maps those icons to the program's own set,
 * splits paths into breadcrumb segments and flattens tables into tabbed text. visualDoArquivo()
 * tries the folder flag, then the whole name, then the last extension, and ends at a generic
 * document; iconeDoConjunto() takes its result and looks only at the icon name. The lookup tables
 * are built on first use and never change afterwards.
 */
#include "ui/mensagem/icones_de_arquivo.h"

#include <QHash>
#include <QRegularExpression>

namespace icones {

namespace {

struct Linha {
  const char *icone;
  const char *glifo;
  const char *cor;  // nullptr: none
};

// The glyphs are outside ASCII and must be read as UTF-8; icon names and colours are plain ASCII.
TipoDeArquivoVisual de(const Linha &l) {
  return {QString::fromLatin1(l.icone), QString::fromUtf8(l.glifo),
          l.cor ? std::optional<QColor>(QColor(QString::fromLatin1(l.cor))) : std::nullopt};
}

const Linha generico{"description", "\u2630", nullptr};

// Whole names, looked up before the extensions: "readme.md" gets its own icon here, not the one
// for "md". Keys must be lower case, because the name is lowered before the search.
const QHash<QString, Linha> &nomes() {
  static const QHash<QString, Linha> t = {
      {QStringLiteral("dockerfile"), {"inventory_2", "\u29C9", "#2496ED"}},
      {QStringLiteral("docker-compose.yml"), {"inventory_2", "\u29C9", "#2496ED"}},
      {QStringLiteral("docker-compose.yaml"), {"inventory_2", "\u29C9", "#2496ED"}},
      {QStringLiteral(".gitignore"), {"commit", "\u2299", "#F05033"}},
      {QStringLiteral(".gitattributes"), {"commit", "\u2299", "#F05033"}},
      {QStringLiteral("makefile"), {"build", "\u2692", "#607D8B"}},
      {QStringLiteral(".env"), {"vpn_key", "\u26BF", "#B7791F"}},
      {QStringLiteral("vexora.md"), {"psychology", "\u2734", "#7E57C2"}},
      {QStringLiteral("readme.md"), {"menu_book", "\u2637", "#607D8B"}},
  };
  return t;
}

// Keys are lower-case extensions without the dot. Listing an extension twice makes the later row
// win, since insert() replaces the earlier value.
const QHash<QString, Linha> &extensoes() {
  static const QHash<QString, Linha> t = [] {
    QHash<QString, Linha> m;
    auto linha = [&m](std::initializer_list<const char *> exts, Linha l) {
      for (const char *e : exts) m.insert(QString::fromLatin1(e), l);
    };
    linha({"html", "htm"}, {"code", "\u2039\u203A", "#E56B24"});
    linha({"css", "scss", "less"}, {"palette", "\u25D5", "#2965F1"});
    linha({"js", "mjs", "cjs", "jsx"}, {"javascript", "JS", "#C49A00"});
    linha({"ts", "tsx"}, {"code", "\u2039\u203A", "#3178C6"});
    linha({"vue", "svelte"}, {"view_in_ar", "\u25A6", "#41B883"});
    linha({"dart"}, {"flutter_dash", "\u25C6", "#1683D8"});
    linha({"py"}, {"data_object", "{}", "#3776AB"});
    linha({"php"}, {"php", "php", "#777BB4"});
    linha({"go"}, {"code", "\u2039\u203A", "#00ADD8"});
    linha({"rs"}, {"code", "\u2039\u203A", "#CE422B"});
    linha({"rb"}, {"code", "\u2039\u203A", "#CC342D"});
    linha({"java", "kt", "kts"}, {"coffee", "\u2615", "#E76F00"});
    linha({"swift"}, {"code", "\u2039\u203A", "#F05138"});
    linha({"cs"}, {"code", "\u2039\u203A", "#68217A"});
    linha({"c", "h", "cpp", "cc", "cxx", "hpp"}, {"memory", "\u25A3", "#5C6BC0"});
    linha({"lua"}, {"code", "\u2039\u203A", "#000080"});
    linha({"r"}, {"analytics", "R", "#276DC3"});
    linha({"scala"}, {"code", "\u2039\u203A", "#DC322F"});
    linha({"sh", "bash", "zsh", "ps1"}, {"terminal", "\u276F", "#2E9D55"});
    linha({"sql"}, {"storage", "\u26C1", "#00897B"});
    linha({"json", "yaml", "yml", "toml"}, {"data_object", "{}", "#B7791F"});
    linha({"ini", "properties"}, {"tune", "\u2699", "#B7791F"});
    linha({"gradle"}, {"build", "\u2692", "#02303A"});
    linha({"env"}, {"vpn_key", "\u26BF", "#B7791F"});
    linha({"lock"}, {"lock", "\u26BF", nullptr});
    linha({"xml"}, {"code", "\u2039\u203A", "#607D8B"});
    linha({"md", "markdown"}, {"article", "\u2263", "#607D8B"});
    linha({"txt", "log"}, {"notes", "\u2261", nullptr});
    linha({"rtf"}, {"article", "\u2263", nullptr});
    linha({"pdf"}, {"picture_as_pdf", "PDF", "#D93025"});
    linha({"doc", "docx"}, {"article", "\u2263", "#2B579A"});
    linha({"ppt", "pptx"}, {"slideshow", "\u25B7", "#D24726"});
    linha({"xls", "xlsx", "csv", "tsv"}, {"table_chart", "\u25A6", "#217346"});
    linha({"png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "ico"}, {"image", "\u25A8", "#9C6ADE"});
    linha({"mp4", "mov", "webm"}, {"movie", "\u25B6", "#9C6ADE"});
    linha({"mp3", "wav"}, {"audio_file", "\u266A", "#9C6ADE"});
    linha({"zip", "tar", "gz", "rar", "7z"}, {"folder_zip", "\u25A4", "#8D6E63"});
    linha({"patch", "diff"}, {"difference", "\u00B1", "#2E9D55"});
    return m;
  }();
  return t;
}

// Strips trailing separators so that sob() and the joining of segments can rely on a root without
// one. A lone "/" is kept, because an empty root means that none was given.
QString semBarraFinal(QString r) {
  r = r.trimmed();
  while (r.size() > 1 && (r.endsWith(u'/') || r.endsWith(u'\\'))) r.chop(1);
  return r;
}

// The character after the prefix must be a separator: "/a/b/c" is under "/a/b", but "/a/bc" is
// not. The comparison is case-sensitive.
bool sob(const QString &p, const QString &r) {
  if (p == r) return true;
  return p.size() > r.size() && p.startsWith(r) && (p[r.size()] == u'/' || p[r.size()] == u'\\');
}

} // namespace

TipoDeArquivoVisual visualDoArquivo(const QString &nome, bool pasta) {
  if (pasta) return {QStringLiteral("folder"), QStringLiteral("\u25AD"), std::nullopt};
  QString n = nome.trimmed().toLower();
  // Keeps what follows the last separator of either kind. With none, both searches give -1 and the
  // whole name stays.
  n = n.mid(std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\')) + 1);
  if (n.isEmpty()) return de(generico);
  if (auto it = nomes().constFind(n); it != nomes().cend()) return de(*it);
  const qsizetype ponto = n.lastIndexOf(u'.');
  // A name without a dot, or whose only dot comes first, has no extension: ".bashrc" is generic,
  // while ".env" was already found by its whole name. "a.tar.gz" is looked up as "gz".
  if (ponto <= 0) return de(generico);
  if (auto it = extensoes().constFind(n.mid(ponto + 1)); it != extensoes().cend()) return de(*it);
  return de(generico);
}

QString iconeDoConjunto(const TipoDeArquivoVisual &tipo) {
  static const QHash<QString, QString> t = {
      {QStringLiteral("folder"), QStringLiteral("pasta")},
      {QStringLiteral("code"), QStringLiteral("codigo")},
      {QStringLiteral("data_object"), QStringLiteral("codigo")},
      {QStringLiteral("javascript"), QStringLiteral("codigo")},
      {QStringLiteral("php"), QStringLiteral("codigo")},
      {QStringLiteral("coffee"), QStringLiteral("codigo")},
      {QStringLiteral("view_in_ar"), QStringLiteral("codigo")},
      {QStringLiteral("flutter_dash"), QStringLiteral("codigo")},
      {QStringLiteral("memory"), QStringLiteral("maquina")},
      {QStringLiteral("terminal"), QStringLiteral("terminal")},
      {QStringLiteral("image"), QStringLiteral("imagem")},
      {QStringLiteral("movie"), QStringLiteral("filme")},
      {QStringLiteral("lock"), QStringLiteral("cadeado")},
      {QStringLiteral("vpn_key"), QStringLiteral("chave")},
      {QStringLiteral("table_chart"), QStringLiteral("tabela")},
      {QStringLiteral("slideshow"), QStringLiteral("apresentacao")},
      {QStringLiteral("storage"), QStringLiteral("servidor")},
      {QStringLiteral("tune"), QStringLiteral("ajustes")},
      {QStringLiteral("build"), QStringLiteral("ajustes")},
      {QStringLiteral("commit"), QStringLiteral("ramo")},
      {QStringLiteral("difference"), QStringLiteral("ramo")},
      {QStringLiteral("inventory_2"), QStringLiteral("pilha")},
      {QStringLiteral("psychology"), QStringLiteral("brilho")},
      {QStringLiteral("analytics"), QStringLiteral("grafico")},
      {QStringLiteral("palette"), QStringLiteral("personalizar")},
      {QStringLiteral("folder_zip"), QStringLiteral("arquivo")},
  };
  // Icons left out of the table, such as "article" or "audio_file", end here too, so a new icon in
  // the tables above needs a row only when it should look different.
  return t.value(tipo.icone, QStringLiteral("documento"));
}

// Each segment carries the path up to itself, so it can be opened alone. Without a root,
// "/srv/app/main.cpp" gives "srv" with "/srv", "app" with "/srv/app" and "main.cpp" with the full
// path. With the root "/srv/app", the root's segment comes first and only "main.cpp" follows.
QList<SegmentoDeCaminho> segmentosDoCaminho(const QString &caminho, const QString &nomeDaRaiz, const QString &raizDada) {
  const QString r = semBarraFinal(raizDada);
  const QString p = caminho.trimmed();
  const QString base = r.isEmpty() ? p : r;
  // The root decides the separator when there is one, else the path. A backslash is used only when
  // no forward slash appears, so mixed paths are joined with "/".
  const QChar sep = base.contains(u'\\') && !base.contains(u'/') ? u'\\' : u'/';
  QList<SegmentoDeCaminho> s;
  if (!r.isEmpty()) s.push_back({nomeDaRaiz.trimmed().isEmpty() ? r : nomeDaRaiz.trimmed(), r, true});
  if (p.isEmpty()) return s;
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  QString prefixo;
  if (const auto m = drive.match(p); m.hasMatch()) prefixo = m.captured(0);
  else if (p.startsWith(u'/') || p.startsWith(u'\\')) prefixo = p.left(1);
  // Unset means the path lies outside the root; set but empty means it is the root itself, which
  // adds no segment after the root's own.
  std::optional<QString> resto;
  if (r.isEmpty()) resto = p;
  else if (sob(p, r)) resto = p.mid(r.size());
  static const QRegularExpression separadores(QStringLiteral("[/\\\\]+"));
  QStringList partes;
  // Empty and "." parts are dropped, but ".." is kept as a segment: nothing is resolved here.
  for (const QString &parte : (resto ? *resto : p).split(separadores, Qt::SkipEmptyParts))
    if (parte != u".") partes << parte;
  // Outside the root only the last name is shown, after the root's segment, with the whole path
  // behind it.
  if (!resto) {
    if (!partes.isEmpty()) s.push_back({partes.last(), p, false});
    return s;
  }
  QString atual = r.isEmpty() ? prefixo : r;
  for (qsizetype i = 0; i < partes.size(); ++i) {
    const QString &parte = partes[i];
    // For "C:\x\y" the prefix is "C:\" and the first part is "C:". Appending it would give
    // "C:\C:", so the path stays as it is; the next parts then build "C:\x" and "C:\x\y".
    const bool ehDrive = parte.size() == 2 && parte[1] == u':' && !prefixo.isEmpty() &&
                         prefixo.startsWith(parte, Qt::CaseInsensitive) && atual == prefixo;
    if (ehDrive) {
      // The drive's own segment keeps the drive root as its path.
    } else if (atual.isEmpty()) {
      // A relative path starts from nothing, so its first part stands without a separator before
      // it.
      atual = parte;
    } else if (atual.endsWith(u'/') || atual.endsWith(u'\\')) {
      atual += parte;
    } else {
      atual += sep + parte;
    }
    // Every part but the last is taken for a folder by position alone; the disk is not consulted.
    s.push_back({parte, atual, i + 1 < partes.size()});
  }
  return s;
}

QString textoTabuladoDaTabela(const QList<QStringList> &linhas) {
  // A whole run is one match, so "a\r\nb" becomes "a b" with a single space, and no cell can add a
  // column or row to the result.
  static const QRegularExpression quebras(QStringLiteral("[\\t\\r\\n]+"));
  QStringList saida;
  saida.reserve(linhas.size());
  for (const QStringList &l : linhas) {
    QStringList celulas;
    for (const QString &c : l) celulas << c.trimmed().replace(quebras, QStringLiteral(" "));
    saida << celulas.join(u'\t');
  }
  return saida.join(u'\n');
}

} // namespace icones
