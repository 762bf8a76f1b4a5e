/*
 * Keeps saved prompts as Markdown files, one for each command, with a sorted list of them in
 * memory. `carregar` reads the person's folder and then the project's on a worker and replaces the
 * whole list; `salvar` and `remover` touch the person's folder alone and then adjust the list in
 * place. `deConteudo` turns a file's text into a command, reading the same layout that `salvar`
 * writes. All three operations emit `mudou` after the list is updated, so a listener that calls
 * `itens` sees the new state.
 */
#include "core/codigo/comandos_salvos.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>
#include <algorithm>

namespace {

// Names are unique in the list, so an unstable sort still gives a single order.
void ordenar(QList<ComandoSalvo> &l) {
  std::sort(l.begin(), l.end(), [](const ComandoSalvo &a, const ComandoSalvo &b) { return a.nome < b.nome; });
}

// Carries the commands and the error sentence back from the worker together, so that `carregar`
// can throw on its own side.
struct Lidos {
  QList<ComandoSalvo> comandos;
  QString erro;
};

// Direct entries only; a link is never followed, whatever it points at.
bool lerPasta(const QString &pasta, bool doProjeto, QList<ComandoSalvo> &tabela, QString &erro) {
  const QFileInfo info(pasta);
  // A folder that does not exist adds no commands and is no error. One that is a link, a plain
  // file or unreadable stops the load.
  if (!info.exists()) return true;
  if (!info.isDir() || info.isSymLink() || !info.isReadable()) {
    erro = QStringLiteral("Não consegui ler a pasta de comandos ") + pasta + u'.';
    return false;
  }
  QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  while (it.hasNext()) {
    it.next();
    const QFileInfo f = it.fileInfo();
    // An unsuitable file is passed over without a message, as is one that does not open or is not
    // UTF-8, so it does not keep the others from loading.
    if (f.isSymLink() || !f.isFile() || !f.filePath().toLower().endsWith(u".md") || f.size() > ComandosSalvos::kMaxArquivo)
      continue;
    QFile arquivo(f.filePath());
    if (!arquivo.open(QIODevice::ReadOnly)) continue;
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The read has the limit as well, because a file can grow after its size was checked.
    const QString texto = d.decode(arquivo.read(ComandosSalvos::kMaxArquivo));
    if (d.hasError()) continue;
    std::optional<ComandoSalvo> c = ComandoSalvo::deConteudo(f.fileName(), texto, doProjeto);
    if (!c) continue;
    // A later file takes the place of an earlier one with the same name. The project's folder is
    // read second, so its "rever" replaces the person's "rever".
    auto igual = std::find_if(tabela.begin(), tabela.end(), [&c](const ComandoSalvo &x) { return x.nome == c->nome; });
    if (igual != tabela.end()) *igual = *c;
    else tabela << *c;
  }
  return true;
}

}  // namespace

bool ComandoSalvo::nomeAceitavel(const QString &nome) {
  // One to 32 characters, the first a letter or digit. The check ignores outer blanks, so a caller
  // that builds a path from the name must trim it first.
  static const QRegularExpression _nomeValido(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,31}$"));
  // Names Windows opens as devices, whatever the extension.
  static const QRegularExpression _aparelho(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"));
  const QString n = nome.trimmed();
  return _nomeValido.match(n).hasMatch() && !_aparelho.match(n).hasMatch();
}

QString ComandoSalvo::aplicar(const QString &argumento) const {
  const QString a = argumento.trimmed();
  // Each placeholder is filled, with nothing when the argument is empty. The copy is there because
  // `replace` edits the string in place. Without a placeholder, the argument follows the text
  // after a blank line.
  if (texto.contains(QStringLiteral("{{argumento}}"))) return QString(texto).replace(QStringLiteral("{{argumento}}"), a);
  if (!a.isEmpty()) return texto + QStringLiteral("\n\n") + a;
  return texto;
}

std::optional<ComandoSalvo> ComandoSalvo::deConteudo(const QString &nomeDoArquivo, const QString &conteudo,
                                                     bool doProjeto) {
  if (!nomeDoArquivo.toLower().endsWith(u".md")) return std::nullopt;
  // Only the last extension is cut: "rever.v2.md" gives "rever.v2", which is refused for its dot.
  // "Rever.md" gives "rever".
  const QString nome = QFileInfo(nomeDoArquivo).completeBaseName().toLower().trimmed();
  if (!nomeAceitavel(nome)) return std::nullopt;
  const QString t = conteudo.trimmed();
  if (t.isEmpty()) return std::nullopt;
  ComandoSalvo c;
  c.nome = nome;
  c.doProjeto = doProjeto;
  QStringList linhas = t.split(u'\n');
  QString primeira = linhas.first();
  while (!primeira.isEmpty() && primeira.front().isSpace()) primeira.remove(0, 1);
  // A first line starting with ">" is the description and leaves the text: "> Revisa" above "Leia
  // o código" gives "Revisa" and "Leia o código".
  if (primeira.startsWith(u'>')) {
    c.descricao = primeira.mid(1).trimmed();
    linhas.removeFirst();
    c.texto = linhas.join(u'\n').trimmed();
  } else {
    c.texto = t;
  }
  return c;
}

ComandosSalvos::ComandosSalvos(QString pastaDoSuporte, QObject *parent)
    : QObject(parent), _suporte(std::move(pastaDoSuporte)) {}

ComandosSalvos &ComandosSalvos::instance() {
  // Created on first use and not deleted, so it stays usable while other static objects are
  // destroyed.
  static ComandosSalvos *i = new ComandosSalvos(Pastas::atuais().suporte);
  return *i;
}

QString ComandosSalvos::pastaDaPessoa() const {
  const QString p = QDir(_suporte).filePath(QStringLiteral("comandos"));
  QDir().mkpath(p);
  return p;
}

QCoro::Task<QList<ComandoSalvo>> ComandosSalvos::carregar(QString pastaDoProjeto) {
  Guarda eu(this, QList<ComandoSalvo>{});
  const QString daPessoa = pastaDaPessoa();
  const QString doProjeto =
      pastaDoProjeto.isEmpty() ? QString() : QDir(pastaDoProjeto).filePath(QStringLiteral(".vexora/comandos"));
  // The worker gets copies of both paths and fills a list of its own. It does not touch `_itens`,
  // so the list needs no lock against it.
  QFuture<Lidos> futuro = QtConcurrent::run([daPessoa, doProjeto] {
    Lidos l;
    if (lerPasta(daPessoa, false, l.comandos, l.erro) && !doProjeto.isEmpty()) lerPasta(doProjeto, true, l.comandos, l.erro);
    return l;
  });
  GUARDADO(eu, Lidos lidos = co_await futuro);
  // Thrown before `_itens` is assigned: a failed load keeps the previous list and emits nothing.
  if (!lidos.erro.isEmpty()) throw ComandoRecusado(lidos.erro);
  ordenar(lidos.comandos);
  _itens = lidos.comandos;
  Q_EMIT mudou();
  co_return QList<ComandoSalvo>(_itens);
}

// The arguments are taken by value because the coroutine can still be running after the caller's
// own strings are gone.
QCoro::Task<ComandoSalvo> ComandosSalvos::salvar(QString nomeDado, QString texto, QString descricao) {
  Guarda eu(this, ComandoSalvo{});
  const QString nome = nomeDado.trimmed().toLower();
  if (!ComandoSalvo::nomeAceitavel(nome))
    throw ComandoRecusado(QStringLiteral("O nome do comando aceita letras minúsculas, números, - e _."));
  ComandoSalvo c;
  c.nome = nome;
  c.texto = texto.trimmed();
  c.descricao = descricao.trimmed();
  if (c.texto.isEmpty()) throw ComandoRecusado(QStringLiteral("O comando precisa de um texto."));
  const QString conteudo =
      c.descricao.isEmpty() ? QString(c.texto + u'\n') : QString(QStringLiteral("> ") + c.descricao + u'\n' + c.texto + u'\n');
  GUARDADO(eu, co_await ArquivoAtomico::gravarTexto(QDir(pastaDaPessoa()).filePath(nome + QStringLiteral(".md")), conteudo));
  // The old entry goes before the new one is added, which keeps names unique. This comes after the
  // write, so the list does not show a command whose file is still being written.
  _itens.removeIf([&nome](const ComandoSalvo &x) { return x.nome == nome; });
  _itens << c;
  ordenar(_itens);
  Q_EMIT mudou();
  co_return ComandoSalvo(c);
}

QCoro::Task<void> ComandosSalvos::remover(QString nomeDado) {
  // The name is trimmed but not lower-cased as in `salvar`, so "Rever" is refused here.
  const QString nome = nomeDado.trimmed();
  // Only a valid name: "../x" would name a file outside the folder.
  if (!ComandoSalvo::nomeAceitavel(nome))
    throw ComandoRecusado(QStringLiteral("O nome do comando aceita letras minúsculas, números, - e _."));
  const QString arquivo = QDir(pastaDaPessoa()).filePath(nome + QStringLiteral(".md"));
  QFileInfo info(arquivo);
  // `exists` follows a link and is false when its target is gone, so the link is asked about
  // separately. Removal takes the link, not its target.
  if (info.exists() || info.isSymLink()) QFile::remove(arquivo);
  _itens.removeIf([&nome](const ComandoSalvo &x) { return x.nome == nome; });
  Q_EMIT mudou();
  co_return;
}
