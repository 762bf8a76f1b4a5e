/*
 * Turns a project-relative path into a checked folder listing or file read, answered as JSON. Both
 * ler and listar ask the file gate first, normalise the path, judge it by name, and only then
 * touch the disk or the SFTP session. From there a local project goes through resolver, which
 * follows links and compares real paths, then through the folder fence; a remote one goes through
 * semLinkRemoto, which refuses links. Both ways meet again in respostaDeArquivo or
 * respostaDeLista, so the answer has one shape. No state is kept between calls apart from constant
 * name tables.
 */
#include "core/ferramentas/arquivos_do_executor.h"

#include "core/ferramentas/permissoes.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace {

// Being noreturn, it lets callers dereference an optional right after the check that calls it,
// with no else branch.
[[noreturn]] void falhar(const char *codigo) { throw ErroDeFormato(QString::fromLatin1(codigo)); }

// These match a whole path segment, so ".git" is caught at any depth while ".gitignore" is not.
// Entries here and in the tables below must be lower case, because names are lowered before the
// lookup.
const QSet<QString> &sensiveisInteiros() {
  static const QSet<QString> s = {QStringLiteral(".aws"),   QStringLiteral(".azure"), QStringLiteral(".git"),
                                  QStringLiteral(".gnupg"), QStringLiteral(".kube"),  QStringLiteral(".ssh")};
  return s;
}

// These match a whole segment or the part before its first dot: "credentials.json" and
// "id_rsa.pub" are both caught.
const QSet<QString> &sensiveisPorRadical() {
  static const QSet<QString> s = {
      QStringLiteral(".git-credentials"), QStringLiteral(".netrc"),     QStringLiteral(".npmrc"),
      QStringLiteral(".pypirc"),          QStringLiteral("credentials"), QStringLiteral("credenciais"),
      QStringLiteral("id_dsa"),           QStringLiteral("id_ecdsa"),    QStringLiteral("id_ed25519"),
      QStringLiteral("id_rsa"),           QStringLiteral("secrets"),     QStringLiteral("segredos")};
  return s;
}

const QSet<QString> &extensoesSensiveis() {
  static const QSet<QString> s = {QStringLiteral(".jks"), QStringLiteral(".kdbx"), QStringLiteral(".key"),
                                  QStringLiteral(".p12"), QStringLiteral(".pem"),  QStringLiteral(".pfx")};
  return s;
}

// Names accepted whole, for files whose name gives extensao nothing to judge, such as "Makefile"
// or ".gitignore".
const QSet<QString> &nomesLegiveis() {
  static const QSet<QString> s = {QStringLiteral(".dockerignore"), QStringLiteral(".editorconfig"),
                                  QStringLiteral(".gitattributes"), QStringLiteral(".gitignore"),
                                  QStringLiteral("dockerfile"),     QStringLiteral("gemfile"),
                                  QStringLiteral("makefile"),       QStringLiteral("procfile")};
  return s;
}

const QSet<QString> &extensoesLegiveis() {
  static const QSet<QString> s = [] {
    QSet<QString> r;
    for (const char *e :
         {".bat", ".c", ".cjs", ".conf", ".cpp", ".cs", ".css", ".csv", ".dart", ".diff", ".dockerfile", ".gql",
          ".go", ".gradle", ".graphql", ".h", ".hpp", ".htm", ".html", ".ini", ".java", ".js", ".json", ".jsonc",
          ".jsx", ".kt", ".kts", ".less", ".log", ".lua", ".markdown", ".md", ".mjs", ".patch", ".php", ".pl",
          ".properties", ".ps1", ".py", ".r", ".rb", ".rs", ".rtf", ".scss", ".sh", ".sql", ".srt", ".svg",
          ".swift", ".toml", ".ts", ".tsv", ".tsx", ".txt", ".vtt", ".vue", ".xml", ".yaml", ".yml"})
      r.insert(QString::fromLatin1(e));
    return r;
  }();
  return s;
}

// From the last "." on, unless that "." opens the name.
QString extensao(const QString &nome) {
  const qsizetype ponto = nome.lastIndexOf(u'.');
  // "a.tar.gz" gives ".gz"; ".gitignore" has its last dot at 0 and gives an empty string.
  return ponto > 0 ? nome.mid(ponto) : QString();
}

bool segmentoSensivel(const QString &segmento) {
  const QString s = segmento.toLower();
  if (sensiveisInteiros().contains(s) || sensiveisPorRadical().contains(s)) return true;
  // The first dot is used here, not the last, so "secrets.prod.yaml" is reduced to "secrets" and
  // matches. A name that opens with a dot yields an empty stem and can match only by the other
  // tests.
  const qsizetype ponto = s.indexOf(u'.');
  if (ponto >= 0 && sensiveisPorRadical().contains(s.left(ponto))) return true;
  if (s == u".env" || s.startsWith(u".env.")) return true;
  return extensoesSensiveis().contains(extensao(s));
}

// The project root is the empty path, so its children get no leading slash, which
// normalizarRelativo would refuse.
QString relativoFilho(const QString &pasta, const QString &nome) {
  return pasta.isEmpty() ? nome : pasta + QLatin1Char('/') + nome;
}

QString ultimoSegmento(const QString &relativo) { return relativo.section(u'/', -1); }

const Permissoes &permissoesDe(const Permissoes *p) { return p ? *p : Permissoes::instance(); }

// Only an outright denial stops here; any other setting of the file permission passes.
void exigirGate(const Permissoes &p) {
  if (p.de(Capacidade::arquivos) == Permissao::negar) falhar("files_permission_denied");
}

enum class Tipo { arquivo, pasta, outro };
struct Resolvido {
  QString caminho;
  Tipo tipo = Tipo::outro;
};

// The project-relative path on this computer, links followed, which must
// stay the project's root or beneath it. Paths compare by the file system's
// rules: on POSIX a sibling folder that differs only in case is another one.
Resolvido resolver(const Projeto &projeto, const QString &relativo) {
  const QString rel = ArquivosDoExecutor::normalizarRelativo(relativo);
  // Judged on the name before the disk is touched, so a sensitive path gets the same code whether
  // or not it exists.
  if (!rel.isEmpty() && ArquivosDoExecutor::sensivel(rel)) falhar("sensitive_path");
  // The root has its links followed too, so both sides of the containment test below are real
  // paths and a project folder that is itself a link still works.
  const std::optional<QString> raiz = cerca::caminhoReal(projeto.caminho);
  if (!raiz) falhar("path_not_found");
  const QString alvo = rel.isEmpty() ? *raiz : QDir(*raiz).filePath(rel);
  const QFileInfo info(alvo);
  // The existence test follows links, so a dangling link is reported as not found.
  if (!info.exists()) falhar("path_not_found");
  const std::optional<QString> real = cerca::caminhoReal(alvo);
  if (!real || !cerca::contem(*raiz, *real)) falhar("path_outside_project");
  return {*real, info.isDir() ? Tipo::pasta : info.isFile() ? Tipo::arquivo : Tipo::outro};
}

// Expects the real path from resolver: the fence must judge where a link leads, not the name it
// was reached by.
void exigirCerca(const Permissoes &p, const QString &real) {
  exigirGate(p);
  if (!p.dentroDaCerca(real)) falhar("path_outside_allowed_folders");
}

// The kept bytes, the size and whether they were cut, as the file answer
// carries them.
Json respostaDeArquivo(const Projeto &projeto, const QString &rel, qint64 tamanho, QByteArray bytes) {
  // Callers read up to one byte past the limit, and that extra byte is the only sign of a cut:
  // 409,601 bytes means truncated, exactly 409,600 means whole.
  const bool cortado = bytes.size() > ArquivosDoExecutor::kMaximoDeBytes;
  if (cortado) bytes.truncate(ArquivosDoExecutor::kMaximoDeBytes);
  // A zero byte is valid UTF-8, so the decoder would let it pass; this is what turns binary
  // content away.
  if (bytes.contains('\0')) falhar("binary_file_not_readable");
  const QString texto = ArquivosDoExecutor::_texto(bytes, cortado);
  Json r = Json::object();
  r["ok"] = true;
  r["operation"] = "project.read";
  r["project"] = json::u8(projeto.nome);
  r["path"] = json::u8(rel);
  r["name"] = json::u8(ultimoSegmento(rel));
  // The size of the whole file, which exceeds the content's when the read was cut.
  r["size"] = tamanho;
  r["content"] = json::u8(texto);
  r["truncated"] = cortado;
  return r;
}

struct Entrada {
  QString nome;
  QString caminho;
  bool pasta = false;
  qint64 tamanho = 0;
};

// Sorts folders first, then by lower-cased name. listar applies its cap before this, so a
// truncated answer holds the first 200 entries met, not the first 200 by name.
Json respostaDeLista(const Projeto &projeto, const QString &rel, QList<Entrada> entradas, bool truncado) {
  std::sort(entradas.begin(), entradas.end(), [](const Entrada &a, const Entrada &b) {
    if (a.pasta != b.pasta) return a.pasta;
    return a.nome.toLower() < b.nome.toLower();
  });
  Json itens = Json::array();
  for (const Entrada &e : entradas) {
    Json i = Json::object();
    i["name"] = json::u8(e.nome);
    i["path"] = json::u8(e.caminho);
    i["directory"] = e.pasta;
    i["size"] = e.pasta ? 0 : e.tamanho;
    // Judged by name alone; a file marked readable can still be refused by ler for its content.
    i["readable"] = !e.pasta && ArquivosDoExecutor::textoPermitido(e.caminho);
    itens.push_back(std::move(i));
  }
  Json r = Json::object();
  r["ok"] = true;
  r["operation"] = "project.list";
  r["project"] = json::u8(projeto.nome);
  r["path"] = json::u8(rel);
  r["items"] = std::move(itens);
  r["truncated"] = truncado;
  return r;
}

// A blank project path becomes ".", so the paths built on it stay relative, as in "./src".
QString raizRemota(const Projeto &p) {
  const QString r = p.caminho.trimmed();
  return r.isEmpty() ? QStringLiteral(".") : r;
}

// A root of "/" already ends in a slash, so "src" gives "/src" rather than "//src".
QString juntarRemoto(const QString &base, const QString &segmento) {
  if (base.endsWith(u'/')) return base + segmento;
  return base + QLatin1Char('/') + segmento;
}

// Each prefix of the path, from the root, examined without following links:
// a link anywhere on the way may lead out of the project. Answers the
// target's attributes.
QCoro::Task<AtributosRemotos> semLinkRemoto(SftpDoExecutor *sftp, QString raiz, QString rel) {
  QString caminho = raiz;
  AtributosRemotos alvo;
  if (rel.isEmpty()) {
    const std::optional<AtributosRemotos> a = co_await sftp->examinar(raiz);
    if (!a) falhar("path_not_found");
    co_return *a;
  }
  // For root "/p" and "src/a.txt" this examines "/p/src" and then "/p/src/a.txt". Checking only
  // the last would miss a linked folder in between, since the server follows it while walking the
  // path.
  for (const QString &segmento : rel.split(u'/')) {
    caminho = juntarRemoto(caminho, segmento);
    const std::optional<AtributosRemotos> a = co_await sftp->examinar(caminho);
    if (!a) falhar("path_not_found");
    if (a->tipo == AtributosRemotos::Tipo::link) falhar("path_outside_project");
    alvo = *a;
  }
  co_return alvo;
}

// Joins as semLinkRemoto does, so the path listed or read is the one that was examined.
QString caminhoRemoto(const Projeto &p, const QString &rel) {
  return rel.isEmpty() ? raizRemota(p) : juntarRemoto(raizRemota(p), rel);
}

} // namespace

// Gives the one form the other checks rely on: "src\a//b.txt" becomes "src/a/b.txt". An empty or
// blank path means the project root and returns empty. Absolute paths, drive prefixes such as
// "C:", and "." or ".." segments throw instead of being resolved.
QString ArquivosDoExecutor::normalizarRelativo(const QString &caminho) {
  const QString t = caminho.trimmed();
  if (t.size() > 1024 || t.contains(QChar(0))) falhar("invalid_relative_path");
  if (t.isEmpty()) return {};
  const bool drive = t.size() >= 2 && t[1] == u':' && t[0].unicode() < 128 && t[0].isLetter();
  if (t.startsWith(u'/') || t.startsWith(u'\\') || drive) falhar("invalid_relative_path");
  QString barras = t;
  barras.replace(u'\\', u'/');
  const QStringList segmentos = barras.split(u'/', Qt::SkipEmptyParts);
  if (segmentos.isEmpty()) falhar("invalid_relative_path");
  for (const QString &s : segmentos)
    if (s == u"." || s == u".." || s.size() >= 256) falhar("invalid_relative_path");
  return segmentos.join(u'/');
}

// One sensitive segment anywhere condemns the path, so everything beneath ".ssh" is covered. A
// malformed path throws, which callers passing raw names must catch.
bool ArquivosDoExecutor::sensivel(const QString &caminho) {
  const QString rel = normalizarRelativo(caminho);
  if (rel.isEmpty()) return false;
  const QStringList segmentos = rel.split(u'/');
  return std::any_of(segmentos.begin(), segmentos.end(), segmentoSensivel);
}

// An allow list: an unlisted extension, or a plain name such as "LICENSE", is not readable.
// Malformed paths answer false instead of throwing.
bool ArquivosDoExecutor::textoPermitido(const QString &caminho) {
  QString rel;
  try {
    rel = normalizarRelativo(caminho);
    if (rel.isEmpty() || sensivel(rel)) return false;
  } catch (const ErroDeFormato &) {
    return false;
  }
  const QString nome = ultimoSegmento(rel).toLower();
  return nomesLegiveis().contains(nome) || extensoesLegiveis().contains(extensao(nome));
}

QString ArquivosDoExecutor::_texto(QByteArray bytes, bool cortado) {
  if (cortado) {
    // The cut may fall inside a character: its first bytes are not an error.
    qsizetype inicio = bytes.size();
    // Looks back at most three bytes for the one that starts the last character. If a cut leaves
    // E2 82 of a three-byte character, the lead is found two bytes back, 2 is less than 3, and
    // both go. Three continuation bytes in a row leave the text untouched, as they can end a
    // complete four-byte character.
    for (int i = 1; i <= 3 && inicio > 0; ++i) {
      const auto b = static_cast<unsigned char>(bytes[bytes.size() - i]);
      if ((b & 0xC0) != 0x80) {
        inicio = bytes.size() - i;
        break;
      }
    }
    if (inicio < bytes.size()) {
      const auto lider = static_cast<unsigned char>(bytes[inicio]);
      const int tamanho = lider >= 0xF0 ? 4 : lider >= 0xE0 ? 3 : lider >= 0xC0 ? 2 : 1;
      if (bytes.size() - inicio < tamanho) bytes.truncate(inicio);
    }
  }
  // Stateless makes an unfinished character at the end count as an error instead of being held for
  // a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  // Storing into a QString is what runs the decoding, so hasError must be asked after this line.
  const QString texto = utf8.decode(bytes);
  if (utf8.hasError()) falhar("file_not_utf8");
  return texto;
}

// The project and path are taken by value because the coroutine may outlive the caller's
// arguments; the SFTP object is only pointed to and must live until the task ends.
QCoro::Task<Json> ArquivosDoExecutor::ler(Projeto projeto, QString relativo, SftpDoExecutor *sftp,
                                          const Permissoes *permissoes) {
  const Permissoes &p = permissoesDe(permissoes);
  exigirGate(p);
  if (projeto.remoto()) {
    if (!sftp) falhar("remote_executor_offline");
    const QString rel = normalizarRelativo(relativo);
    // Sensitive names fail here as well, so ler reports them as an unreadable type, not as a
    // sensitive path.
    if (!textoPermitido(rel)) falhar("file_type_not_readable");
    const AtributosRemotos alvo = co_await semLinkRemoto(sftp, raizRemota(projeto), rel);
    if (alvo.tipo != AtributosRemotos::Tipo::arquivo) falhar("path_not_file");
    QByteArray bytes = co_await sftp->lerInicio(caminhoRemoto(projeto, rel), kMaximoDeBytes + 1);
    co_return respostaDeArquivo(projeto, rel, alvo.tamanho, std::move(bytes));
  }
  const QString rel = normalizarRelativo(relativo);
  if (!textoPermitido(rel)) falhar("file_type_not_readable");
  const Resolvido r = resolver(projeto, rel);
  if (r.tipo != Tipo::arquivo) falhar("path_not_file");
  // Must come before the open, and the open uses this same resolved path.
  exigirCerca(p, r.caminho);
  QFile f(r.caminho);
  if (!f.open(QIODevice::ReadOnly)) falhar("path_not_found");
  const qint64 tamanho = f.size();
  co_return respostaDeArquivo(projeto, rel, tamanho, f.read(kMaximoDeBytes + 1));
}

QCoro::Task<Json> ArquivosDoExecutor::listar(Projeto projeto, QString relativo, SftpDoExecutor *sftp,
                                             const Permissoes *permissoes) {
  const Permissoes &p = permissoesDe(permissoes);
  exigirGate(p);
  QList<Entrada> entradas;
  bool truncado = false;
  if (projeto.remoto()) {
    if (!sftp) falhar("remote_executor_offline");
    const QString rel = normalizarRelativo(relativo);
    if (!rel.isEmpty() && sensivel(rel)) falhar("sensitive_path");
    const AtributosRemotos alvo = co_await semLinkRemoto(sftp, raizRemota(projeto), rel);
    if (alvo.tipo != AtributosRemotos::Tipo::pasta) falhar("path_not_directory");
    const QList<EntradaRemota> lidas = co_await sftp->listar(caminhoRemoto(projeto, rel));
    for (const EntradaRemota &e : lidas) {
      if (e.nome == u"." || e.nome == u".." || e.nome.isEmpty()) continue;
      // Attributes describe the link itself, not its target, so remote links are left out; the
      // local branch can resolve them and keeps those that stay inside the project.
      if (e.atributos.tipo == AtributosRemotos::Tipo::link) continue;
      const QString filho = relativoFilho(rel, e.nome);
      bool fora = false;
      try {
        fora = sensivel(filho);
      } catch (const ErroDeFormato &) {
        fora = true;  // a name no relative path can hold
      }
      if (fora) continue;
      // Tested after the filters, so only an admissible 201st entry marks the list as truncated; a
      // folder with exactly 200 does not.
      if (entradas.size() >= kMaximoDeEntradas) {
        truncado = true;
        break;
      }
      const bool pasta = e.atributos.tipo == AtributosRemotos::Tipo::pasta;
      entradas << Entrada{e.nome, filho, pasta, pasta ? 0 : e.atributos.tamanho};
    }
    co_return respostaDeLista(projeto, rel, std::move(entradas), truncado);
  }
  const QString rel = normalizarRelativo(relativo);
  const Resolvido pasta = resolver(projeto, rel);
  if (pasta.tipo != Tipo::pasta) falhar("path_not_directory");
  exigirCerca(p, pasta.caminho);
  // Hidden entries are asked for so that files like ".gitignore" appear; the sensitive ones are
  // dropped in the loop.
  QDirIterator it(pasta.caminho, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    it.next();
    const QString nome = it.fileName();
    const QString filho = relativoFilho(rel, nome);
    Resolvido r;
    try {
      if (sensivel(filho)) continue;
      // Each child is resolved on its own, since a link inside a checked folder may still point
      // outside the project.
      r = resolver(projeto, filho);
    } catch (const ErroDeFormato &) {
      continue;  // a link out of the project, a dangling one, a name too long
    }
    if (entradas.size() >= kMaximoDeEntradas) {
      truncado = true;
      break;
    }
    qint64 tamanho = 0;
    // Measured on the resolved path, so a link shows its target's size; anything that is neither
    // file nor folder keeps 0.
    if (r.tipo == Tipo::arquivo) tamanho = QFileInfo(r.caminho).size();
    entradas << Entrada{nome, filho, r.tipo == Tipo::pasta, tamanho};
  }
  co_return respostaDeLista(projeto, rel, std::move(entradas), truncado);
}
