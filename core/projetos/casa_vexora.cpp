/*
 * Keeps the visible .vexora folder in the person's home and gathers the instruction files that go
 * to the model. gravarRetrato and arquivarConversa both run preparar first and then replace one
 * file atomically; their failures are written to the console instead of thrown, so a broken copy
 * does not stop the caller. For instructions, instrucoes moves the disk work to a pool thread,
 * where juntarInstrucoes decides the order of the files and Juntar filters each one and reads it
 * through lerCortado. Nothing is cached, so edits to those files count from the next call.
 */
#include "core/projetos/casa_vexora.h"

#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/pastas.h"
#include "data/base/texto.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent>
#include <algorithm>

namespace {

// Until the person edits it, this template is itself sent to the model, since juntarInstrucoes
// reads the home's VEXORA.md as it stands.
const char *const instrucoes =
    "# Instruções desta máquina\n"
    "\n"
    "O que estiver aqui vale para todas as suas conversas neste computador. Use para\n"
    "o que não muda de projeto para projeto.\n"
    "\n"
    "Exemplos do que costuma valer a pena:\n"
    "- como você quer que eu responda (curto, sem rodeio, em português);\n"
    "- ferramentas que você usa sempre (gerenciador de pacote, editor);\n"
    "- o que eu NUNCA devo fazer sem perguntar.\n"
    "\n"
    "Apague estas linhas e escreva as suas.\n";

// The folders listed here mirror those preparar creates, so a change to one list belongs in the
// other. Unlike VEXORA.md, this text is not read back as instructions.
const char *const leiaMe =
    "# Casa local do Vexora\n"
    "\n"
    "Esta pasta é a cópia visível dos seus dados no computador.\n"
    "\n"
    "- `chats/`: cópias Markdown das conversas criadas ou abertas neste aparelho.\n"
    "- `biblioteca/`: mídia e documentos locais da Biblioteca.\n"
    "- `habilidades/`: retrato local das habilidades disponíveis/selecionadas.\n"
    "- `mcps/`: metadados locais dos MCPs. Tokens e senhas nunca são copiados aqui.\n"
    "- `configuracoes/`: configurações exportáveis e sem credenciais.\n"
    "- `memoria/`: memória local do Vexora.\n"
    "- `logs/`: diagnóstico local.\n"
    "\n"
    "O aplicativo também usa um banco privado do sistema para garantir gravações\n"
    "atômicas e sincronização. Sair da conta não apaga esse banco: cada conta fica\n"
    "isolada e volta a aparecer quando o respectivo dono entra novamente. A nuvem é\n"
    "uma réplica para continuidade entre aparelhos; sem conta, o dado permanece\n"
    "somente neste aparelho.\n";

struct Inicial {
  const char *nome;
  const char *texto;
};
const Inicial iniciais[] = {{"VEXORA.md", instrucoes}, {"LEIA-ME.md", leiaMe}};

// Rethrowing is the way to reach the message of a stored exception. The pointer must not be null,
// which the callers check first.
QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

// Creates missing parents too and accepts a folder that already exists. It throws when the path
// cannot be made, for instance because a file has that name.
void criarPasta(const QString &c) {
  if (!QFileInfo(c).isDir() && !QDir().mkpath(c)) throw Falha(QStringLiteral("não criei a pasta ") + c);
}

} // namespace

CasaVexora &CasaVexora::instance() {
  static CasaVexora c;
  return c;
}

// Worked out on each call, so it follows the home that Pastas::atuais() reports at that moment.
QString CasaVexora::raiz() { return QDir(Pastas::atuais().home).filePath(QStringLiteral(".vexora")); }

// Can be repeated at will, as it only adds what is missing. The first failure ends the round and
// is only logged, so callers continue and may still fail at their own write.
QCoro::Task<void> CasaVexora::preparar() {
  std::exception_ptr falha;
  try {
    const QDir r(raiz());
    criarPasta(r.path());
    for (const char *n : {"chats", "biblioteca", "habilidades", "mcps", "configuracoes", "memoria", "logs"})
      criarPasta(r.filePath(QString::fromLatin1(n)));
    for (const Inicial &i : iniciais) {
      const QString c = r.filePath(QString::fromLatin1(i.nome));
      // An existing file is left alone, even an empty one, which keeps the person's edits. It also
      // means that a changed template does not reach homes that already have the file.
      if (QFileInfo::exists(c)) continue;
      co_await ArquivoAtomico::gravarBytes(c, QByteArray(i.texto));
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) console::escrever(QStringLiteral("casa-vexora"), QStringLiteral("não preparei: ") + erroDe(falha));
}

// A folder outside the three listed or a name that breaks the rule is ignored without a message.
// The database's own folders, such as chats, cannot be written through here.
QCoro::Task<void> CasaVexora::gravarRetrato(QString pasta, QString nome, QString conteudo) {
  // The name may hold no slash, so it cannot point into another folder.
  static const QRegularExpression nomeValido(QStringLiteral("^[a-zA-Z0-9._-]+$"));
  static const QStringList pastas{QStringLiteral("habilidades"), QStringLiteral("mcps"), QStringLiteral("configuracoes")};
  if (!pastas.contains(pasta) || !nomeValido.match(nome).hasMatch()) co_return;
  // "." and ".." match the name rule but are not file names.
  if (nome == u"." || nome == u"..") co_return;
  co_await preparar();
  std::exception_ptr falha;
  try {
    co_await ArquivoAtomico::gravarTexto(QDir(raiz()).filePath(pasta + QLatin1Char('/') + nome), conteudo);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha)
    console::escrever(QStringLiteral("casa-vexora"),
                      QStringLiteral("não gravei retrato ") + pasta + QLatin1Char('/') + nome + QStringLiteral(": ") +
                          erroDe(falha));
}

// Unlike preparar, this throws when the folder cannot be created. A blank `subpasta` gives the
// library's own folder.
QString pastaLocalDaBiblioteca(const QString &subpasta) {
  QString c = QDir(CasaVexora::raiz()).filePath(QStringLiteral("biblioteca"));
  if (!subpasta.trimmed().isEmpty()) c = QDir(c).filePath(subpasta);
  criarPasta(c);
  return c;
}

// ---------------------------------------------------------------- instructions

namespace {

const QString kCortado = QStringLiteral("\n[... cortado ...]");

// Where the UTF-8 sequence that `b` ends inside starts; its size when it
// ends on a whole character. A malformed tail is left to the decoder.
qsizetype inicioDoCaracterIncompleto(const QByteArray &b) {
  // Walks back over continuation bytes to the lead byte; four steps are enough, the longest UTF-8
  // sequence. An empty array skips the loop and gives 0.
  for (qsizetype i = b.size() - 1; i >= 0 && i >= b.size() - 4; --i) {
    const uchar c = uchar(b[i]);
    if ((c & 0xC0) == 0x80) continue;
    // The lead byte tells the sequence's length. For a block ending in E2 82, E2 needs three bytes
    // and two are there, so its index is returned and both bytes wait for the next block.
    const qsizetype precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return b.size() - i < precisa ? i : b.size();
  }
  return b.size();
}

// The trimmed content as far as the cut can use it: leading blanks are
// skipped as they stream by, and reading stops at the first non-blank past
// the limit, so a huge file costs a few blocks, never its size. None when it
// is not text (invalid UTF-8 or a NUL) or cannot be read.
std::optional<QString> lerCortado(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // The decoder keeps no state between blocks, because split characters are carried over by hand
  // in `pendente`. An error in one block therefore means bytes that are really invalid.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString r;
  bool passou = false;
  // A character cut by the block's end waits for the next block.
  QByteArray pendente;
  while (!f.atEnd()) {
    QByteArray b = f.read(16384);
    if (b.isEmpty()) return f.error() == QFileDevice::NoError ? std::optional<QString>(r) : std::nullopt;
    if (b.contains('\0')) return std::nullopt;
    b.prepend(pendente);
    // Holds the incomplete tail, or nothing when the block ends on a whole character; the next
    // line takes the same bytes off the block.
    pendente = b.mid(inicioDoCaracterIncompleto(b));
    b.chop(pendente.size());
    QString t = d.decode(b);
    if (d.hasError()) return std::nullopt;
    // While nothing has been kept, leading blanks are dropped, so the limit counts from the first
    // visible character even if whole blocks are blank.
    if (r.isEmpty()) {
      qsizetype i = 0;
      while (i < t.size() && t.at(i).isSpace()) ++i;
      t = t.mid(i);
    }
    if (r.size() + t.size() <= CasaVexora::limiteDaInstrucao) {
      r += t;
      continue;
    }
    // Past the limit only whether something non-blank follows matters.
    const qsizetype cabe = CasaVexora::limiteDaInstrucao - r.size();
    // Once the limit is filled, the space left is 0 and nothing more is added; later blocks are
    // read only for the test below.
    r += t.left(std::max<qsizetype>(cabe, 0));
    const QString resto = t.mid(std::max<qsizetype>(cabe, 0));
    // Trailing blanks are not a cut: text of exactly the limit followed by empty lines is returned
    // whole, without the marker.
    if (std::any_of(resto.cbegin(), resto.cend(), [](QChar c) { return !c.isSpace(); })) {
      passou = true;
      break;
    }
  }
  // At the end of the file a leftover partial character means broken UTF-8, so the file is
  // refused. After an early stop a leftover is normal, because the rest was not read.
  if (f.error() != QFileDevice::NoError || (!passou && !pendente.isEmpty())) return std::nullopt;
  // The marker is added after cutting, so the result can be longer than the limit by the marker's
  // length.
  if (passou) return texto::cortar(r, CasaVexora::limiteDaInstrucao) + kCortado;
  return r.trimmed();
}

// Compares text only, so both paths must already be clean. The added slash keeps /a/proj2 from
// counting as inside /a/proj.
bool dentroDe(const QString &caminho, const QString &raiz) {
  return caminho == raiz || caminho.startsWith(raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/'));
}

// Collects the sections in the order of the calls. A call returns true only if it added one, which
// juntarInstrucoes uses to decide on its fallbacks.
struct Juntar {
  QStringList secoes;
  QSet<QString> tentados;
  // The project's real root: a file of it that leads elsewhere (a link out
  // of the project) is not handed to the model.
  QString raizReal;

  bool operator()(const QString &caminho, const QString &titulo, bool doProjeto) {
    const QString c = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    if (tentados.contains(c)) return false;
    // Noted before the checks, so each path is tried once even if it fails. When the project is
    // the home folder itself, its .vexora/VEXORA.md was already taken as the machine's file and is
    // not repeated.
    tentados.insert(c);
    const QFileInfo fi(c);
    if (!fi.exists() || !fi.isFile()) return false;
    // The canonical path has links resolved, so the comparison uses where the file really is. An
    // empty real root, as when the folder does not exist, refuses every project file.
    if (doProjeto && (raizReal.isEmpty() || !dentroDe(fi.canonicalFilePath(), raizReal))) return false;
    const std::optional<QString> conteudo = lerCortado(c);
    // A blank file adds no section and returns false, so an empty VEXORA.md does not keep
    // CLAUDE.md from being used.
    if (!conteudo || conteudo->isEmpty()) return false;
    secoes << QStringLiteral("# ") + titulo + QLatin1Char('\n') + *conteudo;
    return true;
  }
};

int profundidade(const QString &relativo) { return int(relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()); }

} // namespace

// Sections run from general to specific: the machine, the project's root, its folders from the
// outside in, then the notes. `agents` has three states: unset uses AGENTS.md only as the root's
// last resort, false leaves it out, and true reads it in the root and in the relevant folders.
QString juntarInstrucoes(const QString &casa, const QStringList &relevantes, std::optional<bool> agents,
                         const std::optional<QString> &raizDada) {
  Juntar juntar;
  juntar(QDir(casa).filePath(QStringLiteral("VEXORA.md")), QStringLiteral("Instruções desta máquina"), false);
  if (!raizDada || raizDada->trimmed().isEmpty()) return juntar.secoes.join(QStringLiteral("\n\n"));
  const QString raiz = QDir::cleanPath(QFileInfo(raizDada->trimmed()).absoluteFilePath());
  juntar.raizReal = QFileInfo(raiz).canonicalFilePath();
  const QDir r(raiz);
  const bool doVexora = juntar(r.filePath(QStringLiteral(".vexora/VEXORA.md")), QStringLiteral("Instruções deste projeto"), true);
  const bool daRaiz = juntar(r.filePath(QStringLiteral("VEXORA.md")), QStringLiteral("Instruções da raiz do projeto"), true);
  bool claude = false;
  // Both VEXORA.md files may be used together, but CLAUDE.md is tried only when neither gave a
  // section.
  if (!doVexora && !daRaiz) claude = juntar(r.filePath(QStringLiteral("CLAUDE.md")), QStringLiteral("Instruções deste projeto"), true);
  // An unset optional compares as different from false, so this fallback runs for unset as well as
  // for true.
  if (!doVexora && !daRaiz && !claude && agents != false)
    juntar(r.filePath(QStringLiteral("AGENTS.md")), QStringLiteral("Instruções deste projeto"), true);
  // If the fallback above has already taken AGENTS.md, Juntar recognises the path and this call
  // adds nothing.
  if (agents == true) juntar(r.filePath(QStringLiteral("AGENTS.md")), QStringLiteral("AGENTS.md deste projeto"), true);

  QStringList pastas;
  for (const QString &dado : relevantes) {
    if (dado.trimmed().isEmpty()) continue;
    const QString t = dado.trimmed();
    QString c = QDir::cleanPath(QDir::isAbsolutePath(t) ? t : r.filePath(t));
    // Relative entries were resolved against the root and cleaned, so "../outro" now lies outside
    // it and is skipped.
    if (!dentroDe(c, raiz)) continue;
    if (QFileInfo(c).isFile()) c = QFileInfo(c).path();
    // Climbs from the folder up to the root, which is excluded because its files were handled
    // above: src/ui/a.cpp contributes src/ui and src.
    while (c != raiz && dentroDe(c, raiz)) {
      if (!pastas.contains(c)) pastas << c;
      const QString pai = QFileInfo(c).path();
      if (pai == c) break;
      c = pai;
    }
  }
  // Shallower folders come first and equals go by name, so lib, src and src/ui keep that order
  // whatever order the relevant files came in.
  std::sort(pastas.begin(), pastas.end(), [&](const QString &a, const QString &b) {
    const int pa = profundidade(r.relativeFilePath(a)), pb = profundidade(r.relativeFilePath(b));
    return pa != pb ? pa < pb : a < b;
  });
  for (const QString &pasta : pastas) {
    const QString rel = QDir::toNativeSeparators(r.relativeFilePath(pasta));
    const QDir d(pasta);
    juntar(d.filePath(QStringLiteral(".vexora/VEXORA.md")), QStringLiteral("Instruções de ") + rel, true);
    juntar(d.filePath(QStringLiteral("VEXORA.md")), QStringLiteral("Instruções de ") + rel, true);
    if (agents == true) juntar(d.filePath(QStringLiteral("AGENTS.md")), QStringLiteral("AGENTS.md de ") + rel, true);
  }
  juntar(r.filePath(QStringLiteral(".vexora/NOTAS.md")), QStringLiteral("O que já foi aprendido neste projeto"), true);
  return juntar.secoes.join(QStringLiteral("\n\n"));
}

QCoro::Task<QString> CasaVexora::instrucoes(QStringList relevantes, std::optional<bool> agents,
                                            std::optional<QString> raiz) {
  const QString casa = CasaVexora::raiz();
  // The lambda copies its values because it runs on another thread. An exception there becomes an
  // empty text, so the conversation goes on without instructions.
  QFuture<QString> f = QtConcurrent::run([casa, relevantes, agents, raiz] {
    try {
      return juntarInstrucoes(casa, relevantes, agents, raiz);
    } catch (...) {
      return QString();
    }
  });
  QString r = co_await f;
  co_return r;
}

// ---------------------------------------------------------------- archive

QString nomeDoArquivo(const QString &conversaId) {
  // Characters that could act as separators in a path become underscores, so "a/b:1" gives
  // "a_b_1.md".
  static const QRegularExpression fora(QStringLiteral("[^a-zA-Z0-9._-]"));
  return QString(conversaId).replace(fora, QStringLiteral("_")) + QStringLiteral(".md");
}

QString textoDoArquivo(const Conversation &c, const QList<Message> &mensagens) {
  const QString crase = QStringLiteral("`");
  QString t;
  t += QStringLiteral("# ") + (c.title.trimmed().isEmpty() ? QStringLiteral("Conversa") : c.title.trimmed()) +
       QStringLiteral("\n\n");
  t += QStringLiteral("- ID: ") + crase + c.id + crase + QLatin1Char('\n');
  t += QStringLiteral("- Conta local: ") + crase + (c.conta.isEmpty() ? QStringLiteral("este aparelho") : c.conta) +
       crase + QLatin1Char('\n');
  t += QStringLiteral("- Projeto: ") + crase + (c.projeto.isEmpty() ? QStringLiteral("nenhum") : c.projeto) + crase +
       QLatin1Char('\n');
  t += QStringLiteral("- Modelo: ") + crase + c.model + crase + QLatin1Char('\n');
  t += QStringLiteral("- Sincronização: ") + crase +
       (c.sincroniza ? QStringLiteral("permitida") : QStringLiteral("somente neste aparelho")) + crase +
       QStringLiteral("\n\n");
  for (const Message &m : mensagens) {
    const QString texto = m.text().trimmed();
    // Only empty system messages are left out. Other empty messages keep their heading, since
    // attachments or tool actions may follow it.
    if (m.role == u"system" && texto.isEmpty()) continue;
    // Any role other than user and assistant is labelled "Sistema".
    const QString rotulo = m.role == u"user"        ? QStringLiteral("Você")
                           : m.role == u"assistant" ? QStringLiteral("Vexora")
                                                    : QStringLiteral("Sistema");
    t += QStringLiteral("## ") + rotulo + QStringLiteral("\n\n") + texto + QStringLiteral("\n\n");
    for (const ContentPart &p : m.parts) {
      if (p.type != u"image" && p.type != u"doc") continue;
      // Falls back from the path to the name and then to "indisponível"; the attachment's content
      // is not copied.
      QString onde = p.path.value_or(QString());
      if (onde.isEmpty()) onde = p.nome.value_or(QString());
      if (onde.isEmpty()) onde = QStringLiteral("indisponível");
      t += QStringLiteral("- Arquivo local: ") + crase + onde + crase + QLatin1Char('\n');
    }
    // Only the number of actions is written, not their arguments or results.
    if (!m.acoes.isEmpty())
      t += QStringLiteral("- Ferramentas: ") + QString::number(m.acoes.size()) +
           QStringLiteral(" ação(ões) registrada(s) no banco local.\n");
    t += QLatin1Char('\n');
  }
  return t;
}

QCoro::Task<void> CasaVexora::arquivarConversa(Conversation conversa, QList<Message> mensagens) {
  // Background conversations leave no copy, and this check comes before any folder is created.
  if (conversa.segundoPlano) co_return;
  co_await preparar();
  std::exception_ptr falha;
  try {
    // The name depends only on the conversation's id, so archiving it again replaces the same file
    // even after its title changes.
    const QString caminho = QDir(raiz()).filePath(QStringLiteral("chats/") + nomeDoArquivo(conversa.id));
    // Replaced in one rename: a crash leaves the old copy or the new one.
    co_await ArquivoAtomico::gravarTexto(caminho, textoDoArquivo(conversa, mensagens));
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) console::escrever(QStringLiteral("casa-vexora"), QStringLiteral("não arquivei conversa: ") + erroDe(falha));
}
