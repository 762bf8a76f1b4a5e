// The listing and search branches: a folder's entries, files by name
// pattern, and lines by text (ripgrep on this computer, grep and find on an
// SSH server, else a walk through the project gate).
#include "core/ferramentas/busca_em_projeto.h"

#include "core/ferramentas/despachante.h"
#include "core/projetos/falhas.h"
#include "data/arquivos/pasta_aberta.h"
#include "data/base/espera_de_processo.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QCoroFuture>
#include <QtConcurrent>

using json::qs;
using json::u8;

const QStringList &pastasExcluidasDaBusca() {
  static const QStringList l{
      QStringLiteral(".git"),          QStringLiteral(".dart_tool"),        QStringLiteral(".gradle"),
      QStringLiteral(".idea"),         QStringLiteral(".next"),             QStringLiteral("build"),
      QStringLiteral("dist"),          QStringLiteral("node_modules"),      QStringLiteral("target"),
      QStringLiteral(".cache"),        QStringLiteral(".npm"),              QStringLiteral(".npm-global"),
      QStringLiteral(".pub-cache"),    QStringLiteral(".local"),            QStringLiteral(".cargo"),
      QStringLiteral(".rustup"),       QStringLiteral(".nvm"),              QStringLiteral(".venv"),
      QStringLiteral("venv"),          QStringLiteral("__pycache__"),       QStringLiteral("vendor"),
      QStringLiteral("Pods"),          QStringLiteral(".terraform"),        QStringLiteral(".vexora-snapshots"),
      QStringLiteral(".vexora-trash")};
  return l;
}

QString aspasDeShell(const QString &s) {
  return QLatin1Char('\'') + QString(s).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
}

GlobParaFind traduzirGlobParaFind(const QString &glob) {
  QString g = glob.trimmed();
  g.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (g.startsWith(QLatin1String("./"))) g = g.mid(2);
  QStringList partes = g.split(QLatin1Char('/'));
  QStringList inicio;
  while (partes.size() > 1 && !partes.first().contains(QLatin1Char('*')) && !partes.first().contains(QLatin1Char('?')))
    inicio << partes.takeFirst();
  GlobParaFind r;
  r.pastaInicial = inicio.isEmpty() ? QStringLiteral(".") : QStringLiteral("./") + inicio.join(QLatin1Char('/'));
  QString resto = partes.join(QLatin1Char('/'));
  while (resto.startsWith(QLatin1String("**/"))) resto = resto.mid(3);
  if (!resto.contains(QLatin1Char('/'))) {
    r.padrao = resto;
  } else {
    r.caminhoInteiro = true;
    r.padrao = QStringLiteral("*/") + resto.replace(QLatin1String("**/"), QLatin1String("*/"));
  }
  return r;
}

QString comandoDeEncontrarNoServidor(const QString &glob) {
  const GlobParaFind g = traduzirGlobParaFind(glob);
  QStringList nomes;
  for (const QString &n : pastasExcluidasDaBusca()) nomes << QStringLiteral("-name ") + aspasDeShell(n);
  return QStringLiteral("timeout 60 find ") + aspasDeShell(g.pastaInicial) + QStringLiteral(" \\( ") +
         nomes.join(QStringLiteral(" -o ")) + QStringLiteral(" \\) -prune -o -type f ") +
         (g.caminhoInteiro ? QStringLiteral("-path") : QStringLiteral("-name")) + QLatin1Char(' ') +
         aspasDeShell(g.padrao) + QStringLiteral(" -print 2>/dev/null | head -n 200");
}

QString comandoDeBuscaNoServidor(const QString &texto, bool diferenciar, int limite, const QString &glob, bool regex) {
  QStringList fora;
  for (const QString &n : pastasExcluidasDaBusca()) fora << QStringLiteral("--exclude-dir=") + aspasDeShell(n);
  return QStringLiteral("timeout 60 grep -rnI") + (regex ? QStringLiteral("E") : QStringLiteral("F")) +
         (diferenciar ? QString() : QStringLiteral("i")) + QLatin1Char(' ') + fora.join(QLatin1Char(' ')) +
         (glob.isEmpty() ? QString() : QStringLiteral(" --include=") + aspasDeShell(glob)) + QStringLiteral(" -- ") +
         aspasDeShell(texto) + QStringLiteral(" . 2>/dev/null | head -n ") + QString::number(std::clamp(limite, 1, 500));
}

QStringList argumentosDoRg(const QString &texto, bool diferenciar, const QString &glob, bool regex) {
  QStringList a{QStringLiteral("--line-number"), QStringLiteral("--column"), QStringLiteral("--no-heading"),
                QStringLiteral("--color"), QStringLiteral("never"), QStringLiteral("--hidden")};
  // No configuration file of the environment may add --follow: links below
  // the folder stay unfollowed.
  a << QStringLiteral("--no-config") << QStringLiteral("--no-follow");
  if (!regex) a << QStringLiteral("--fixed-strings");
  if (!diferenciar) a << QStringLiteral("--ignore-case");
  // The later glob wins, so the exclusions come after the file glob; "**/"
  // first, as a glob with a slash inside is anchored at the search folder and
  // these folders are left out at any depth.
  if (!glob.isEmpty()) a << QStringLiteral("--glob") << glob;
  for (const QString &n : pastasExcluidasDaBusca())
    a << QStringLiteral("--glob") << QStringLiteral("!**/") + n + QStringLiteral("/**");
  a << QStringLiteral("--") << texto << QStringLiteral(".");
  return a;
}

namespace {

QString cortarLinha(QString l) {
  while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
  return l.size() > 600 ? l.left(600) + QStringLiteral("…") : l;
}

// ripgrep names the files below "." as "./path"; both searches answer "path".
QString semPontoBarra(const QString &linha) { return linha.startsWith(QLatin1String("./")) ? linha.mid(2) : linha; }

// One text search: what it looks for, in which files, and how many lines.
struct BuscaDeTexto {
  QString texto;
  QString minusculo;
  bool regex = false;
  bool diferenciar = true;
  QRegularExpression re;
  std::optional<QRegularExpression> filtro;
  bool soONome = true;
  int limite = 100;
};

constexpr qint64 maiorArquivoDaBusca = 2097152;
constexpr int arquivosDaBusca = 20000;

bool foraDaBusca(const BuscaDeTexto &b, const QString &nome, const QString &rel, qint64 tamanho) {
  return tamanho > maiorArquivoDaBusca || (b.filtro && !b.filtro->match(b.soONome ? nome : rel).hasMatch());
}

// The lines of one file that match, in ripgrep's form, up to the limit.
void procurarNoTexto(const BuscaDeTexto &b, QString conteudo, const QString &rel, QStringList &linhas) {
  // Binary files are not searched, as ripgrep leaves them.
  if (conteudo.contains(QChar(0))) return;
  conteudo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  conteudo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList ls = conteudo.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < ls.size() && linhas.size() < b.limite; ++n) {
    const QString &l = ls[n];
    qsizetype col = -1;
    if (b.regex) {
      const auto m = b.re.match(l);
      if (m.hasMatch()) col = m.capturedStart();
    } else {
      col = b.diferenciar ? l.indexOf(b.texto) : l.toLower().indexOf(b.minusculo);
    }
    if (col < 0) continue;
    // ripgrep's line form: the column counts UTF-8 bytes.
    const qsizetype coluna = l.left(col).toUtf8().size() + 1;
    linhas << rel + QLatin1Char(':') + QString::number(n + 1) + QLatin1Char(':') + QString::number(coluna) +
                  QLatin1Char(':') + cortarLinha(l);
  }
}

bool pastaExcluida(const QString &nome) {
  for (const QString &n : pastasExcluidasDaBusca())
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The walk where ripgrep cannot run, on this computer: on a worker, from
// the folder the gate checked and holds open, listing and reading every
// name beneath it from that handle, never through a link (links are left as
// ripgrep leaves them). The gate asked once for the folder is what ripgrep
// would have been let read.
std::pair<QStringList, std::exception_ptr> caminharAqui(std::shared_ptr<PastaAberta> pasta, QString inicio,
                                                        BuscaDeTexto b) {
  const auto abaixo = [](const QString &a, const QString &c) {
    return a.isEmpty() ? c : c.isEmpty() ? a : QString(a + QLatin1Char('/') + c);
  };
  QStringList linhas;
  int arquivos = 0;
  struct Pasta {
    QString rel;
    int profundidade;
  };
  QList<Pasta> pilha{{QString(), 0}};
  bool primeira = true;
  const int profundidadeMaxima = Caminhada{}.profundidadeMaxima;
  try {
    while (!pilha.isEmpty() && linhas.size() < b.limite && arquivos < arquivosDaBusca) {
      const Pasta daVez = pilha.takeLast();
      QList<ItemArquivo> itens;
      try {
        for (const PastaAberta::Entrada &e : pasta->listar(abaixo(inicio, daVez.rel)))
          itens << ItemArquivo{e.nome, abaixo(daVez.rel, e.nome), e.tipo == PastaAberta::Tipo::pasta,
                               e.tipo == PastaAberta::Tipo::arquivo ? e.tamanho : -1};
      } catch (const ErroDeArquivo &) {
        if (primeira) throw;
        continue;
      }
      primeira = false;
      QList<Pasta> filhas;
      for (const ItemArquivo &it : ordenarListagem(std::move(itens))) {
        if (it.pasta) {
          if (daVez.profundidade + 1 <= profundidadeMaxima && !pastaExcluida(it.nome))
            filhas.prepend({it.caminho, daVez.profundidade + 1});
          continue;
        }
        ++arquivos;
        // Anything but a plain file (a link, a pipe) is not read.
        if (it.tamanho >= 0 && !foraDaBusca(b, it.nome, it.caminho, it.tamanho)) {
          std::optional<QByteArray> bytes;
          try {
            bytes = pasta->ler(abaixo(inicio, it.caminho), maiorArquivoDaBusca);
          } catch (const ErroDeArquivo &) {
          }
          if (bytes) procurarNoTexto(b, QString::fromUtf8(*bytes), it.caminho, linhas);
        }
        if (linhas.size() >= b.limite || arquivos >= arquivosDaBusca) break;
      }
      pilha << filhas;
    }
  } catch (...) {
    return {{}, std::current_exception()};
  }
  return {linhas, nullptr};
}

// The walk of a project on another computer, each folder and file through
// the gate.
QCoro::Task<QStringList> caminharPeloPortao(Projetos &p, const Acesso &acesso, QString raiz, BuscaDeTexto b) {
  QStringList linhas;
  int arquivos = 0;
  Caminhada c;
  c.listar = [&p, &acesso](QString pasta) { return p.listar(pasta, acesso, true); };
  c.pularPasta = [](const ItemArquivo &i) { return pastaExcluida(i.nome); };
  c.continuar = [&] { return linhas.size() < b.limite && arquivos < arquivosDaBusca; };
  c.arquivo = [&](ItemArquivo it) -> QCoro::Task<bool> {
    ++arquivos;
    const QString rel = _relativo(it.caminho, raiz);
    if (foraDaBusca(b, it.nome, rel, it.tamanho)) co_return arquivos < arquivosDaBusca;
    QString conteudo;
    bool legivel = true;
    try {
      conteudo = co_await p.ler(it.caminho, acesso, true);
    } catch (...) {
      legivel = false;
    }
    if (legivel) procurarNoTexto(b, conteudo, rel, linhas);
    co_return linhas.size() < b.limite && arquivos < arquivosDaBusca;
  };
  co_await caminhar(std::move(c), raiz);
  co_return linhas;
}

// ripgrep over a local folder; none when the program cannot be started.
QCoro::Task<std::optional<QStringList>> comRg(QString programa, QString pasta, QStringList args, int limite) {
  ProcessoFilho proc(new QProcess);
  proc->setWorkingDirectory(pasta);
  proc->setProgram(programa);
  proc->setArguments(args);
  proc->start(QIODevice::ReadOnly);
  const bool iniciou = co_await processoIniciado(proc.get(), 10000);
  if (!iniciou) co_return std::nullopt;
  QStringList linhas;
  QByteArray resto;
  QElapsedTimer relogio;
  relogio.start();
  bool parou = false;
  auto consumir = [&]() {
    resto += proc->readAllStandardOutput();
    qsizetype i;
    while ((i = resto.indexOf('\n')) >= 0 && linhas.size() < limite) {
      const QString l = semPontoBarra(QString::fromUtf8(resto.left(i)));
      resto.remove(0, i + 1);
      if (l.trimmed().isEmpty()) continue;
      linhas << cortarLinha(l);
    }
  };
  while (true) {
    consumir();
    if (linhas.size() >= limite) {
      parou = true;
      break;
    }
    if (proc->state() == QProcess::NotRunning) break;
    const qint64 falta = 30000 - relogio.elapsed();
    if (falta <= 0) {
      parou = true;
      break;
    }
    QProcess *p = proc.get();
    co_await Espera(
        p, int(falta),
        [p](QObject *ctx, Espera::Chegou chegou) {
          QObject::connect(p, &QProcess::readyReadStandardOutput, ctx, chegou);
          QObject::connect(p, &QProcess::finished, ctx, chegou);
        },
        [p] { return p->bytesAvailable() > 0 || p->state() == QProcess::NotRunning; });
  }
  // Enough lines or the time is up: the process is killed as it is let go.
  if (parou) co_return linhas;
  consumir();
  if (!resto.trimmed().isEmpty() && linhas.size() < limite) linhas << cortarLinha(semPontoBarra(QString::fromUtf8(resto)));
  if (proc->exitStatus() == QProcess::NormalExit && proc->exitCode() > 1) {
    const QString erro = QString::fromUtf8(proc->readAllStandardError()).trimmed();
    throw Falha(erro.isEmpty() ? QStringLiteral("O ripgrep recusou a busca.") : erro);
  }
  co_return linhas;
}

bool argumentoVerdadeiro(const Json &a, const char *chave) {
  return a.contains(chave) && a[chave].is_boolean() && a[chave].get<bool>();
}

} // namespace

void registrarRamosDeBusca(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(QStringLiteral("listar_pasta"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
    const QList<ItemArquivo> itens = co_await fp->projetos().listar(caminho, q.acesso, true);
    QStringList linhas;
    for (const ItemArquivo &i : itens) linhas << (i.pasta ? i.nome + QLatin1Char('/') : i.nome);
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    a.resumo = QStringLiteral("Listou ") + _base(caminho);
    a.texto = linhas.join(QLatin1Char('\n'));
    a.detalhe = caminho;
    co_return a;
  });

  f.registrarRamo(QStringLiteral("encontrar_arquivos"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString padrao = _textoObrigatorio(q.argumentos, "padrao");
    const std::optional<QString> caminho = _textoOpcional(q.argumentos, "caminho");
    Projetos &p = fp->projetos();
    // The agent's path as given: the search tells a relative one that a link
    // leads out of the project from an absolute one.
    const ResultadoDaBuscaDeArquivos r = co_await p.encontrar(padrao, caminho, q.acesso);
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    a.resumo = QStringLiteral("Encontrou ") + QString::number(r.achados.size()) + QStringLiteral(" para ") + padrao +
               (r.aviso ? QStringLiteral(" (busca cortada)") : QString());
    a.texto = r.achados.isEmpty() ? QStringLiteral("Nenhum arquivo casa com \"") + padrao + QLatin1Char('"')
                                  : r.achados.join(QLatin1Char('\n'));
    if (r.aviso) a.texto += QStringLiteral("\n[BUSCA INCOMPLETA] ") + *r.aviso;
    a.detalhe = padrao;
    co_return a;
  });

  f.registrarRamo(QStringLiteral("buscar_arquivos"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const Json &args = q.argumentos;
    const QString texto = _textoObrigatorio(args, "texto");
    const bool regex = argumentoVerdadeiro(args, "regex");
    const bool diferenciar = !(args.contains("diferenciar_maiusculas") && args["diferenciar_maiusculas"].is_boolean() &&
                               !args["diferenciar_maiusculas"].get<bool>());
    const QString glob = _textoOpcional(args, "padrao_arquivo").value_or(QString()).trimmed();
    const int limite = std::clamp(_inteiroOpcional(args, "limite").value_or(100), 1, 500);
    if (texto.isEmpty()) throw Falha(QStringLiteral("Informe o texto da busca."));
    QRegularExpression re;
    if (regex) {
      re = QRegularExpression(texto, diferenciar ? QRegularExpression::NoPatternOption
                                                 : QRegularExpression::CaseInsensitiveOption);
      if (!re.isValid()) throw ErroDeFormato(re.errorString());
    }
    Projetos &p = fp->projetos();
    const std::optional<Projeto> projeto = q.contexto.projeto ? q.contexto.projeto : p.atual;
    const std::optional<QString> dado = _textoOpcional(args, "caminho");
    QString pasta = dado ? *dado : (projeto ? projeto->caminho : Projetos::pastaDeTrabalhoDe(std::nullopt));
    const QString resolvida = p.resolver(pasta, q.contexto.projeto, true);
    std::optional<QStringList> achados;
    std::optional<Projetos::PastaParaPrograma> lugar;
    if (!projeto || projeto->onde == OndeMora::local) {
      // The gate and the fence as a listing asks them, failing for a missing
      // folder; ripgrep then runs in the folder checked and held open, never
      // through the path as given, whose links could lead it out of the
      // project.
      lugar = co_await p.pastaParaRodarDaIa(pasta, q.acesso);
      if (lugar)
        achados = co_await comRg(fp->ganchos.programaRg, lugar->nome, argumentosDoRg(texto, diferenciar, glob, regex), limite);
    }
    if (!achados) {
      // ripgrep's glob rules: case-sensitive, and a glob without a slash
      // names files at any depth.
      BuscaDeTexto b{texto, texto.toLower(), regex, diferenciar, re, std::nullopt,
                     !glob.contains(QLatin1Char('/')) && !glob.contains(QLatin1Char('\\')), limite};
      if (!glob.isEmpty())
        b.filtro = QRegularExpression(_globParaRegex(QString(glob).replace(QLatin1Char('\\'), QLatin1Char('/'))));
      if (lugar) {
        auto futuro = QtConcurrent::run(caminharAqui, lugar->retida, lugar->relativo, b);
        auto [linhas, erro] = co_await futuro;
        if (erro) {
          try {
            std::rethrow_exception(erro);
          } catch (const ErroDeArquivo &e) {
            throw Falha(QString::fromStdString(e.what()));
          }
        }
        achados = linhas;
      } else {
        achados = co_await caminharPeloPortao(p, q.acesso, resolvida, b);
      }
    }
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    a.resumo = QStringLiteral("Buscou por ") + texto;
    a.texto = achados->isEmpty() ? QStringLiteral("Nada encontrado.") : achados->join(QLatin1Char('\n'));
    a.detalhe = resolvida;
    co_return a;
  });
}
