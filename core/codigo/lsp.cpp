/*
 * Answers questions about a source file, such as definitions, references, diagnostics, calls and
 * renames, by running the language server for its extension. Each operation first resolves the
 * target inside the project and the first installed server, then hands its requests as a callback
 * to _comSessao, which asks for consent where needed, starts a session, opens the document, runs
 * the callback and closes the session whatever the outcome. No session outlives its operation;
 * what persists is the set of agreed folders. A rename is also checked against the places the
 * server knows, and untouched files are searched for the old name.
 */
#include "core/codigo/lsp.h"

#include "core/codigo/achar_executavel.h"
#include "core/codigo/edicoes_lsp.h"
#include "core/codigo/regras_do_mapa.h"
#include "core/codigo/sessao_lsp.h"
#include "core/projetos/ganchos_de_permissoes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <limits>

#include <QCoroFuture>
#include <QtConcurrent>

namespace {

// One server program and how to start it. rodaCodigoDoProjeto is what makes _concordarComOCodigo
// ask before the server starts, so it has to be true for a server that executes anything from the
// project.
struct Candidato {
  QString executavel;
  QStringList argumentos;
  QString secao{};
  Json configuracao{};
  bool rodaCodigoDoProjeto = false;
};

// rust-analyzer builds the project to read it: build scripts and procedural
// macros are the project's own code, and a check on save runs them too.
Json semCodigoDoProjetoRust() {
  // These three settings are the reason the Rust entry leaves rodaCodigoDoProjeto false; turning
  // one of them on calls for that flag as well.
  return Json::parse(R"({"cargo":{"buildScripts":{"enable":false}},"procMacro":{"enable":false},)"
                     R"("checkOnSave":false})");
}

// Keys are lower case and include the dot, as candidatosDe compares them. Within an extension the
// order is the preference: pylsp is used only when pyright-langserver is not found. A new program
// should get a line in dica too, or the message about a missing server has no instruction for it.
const QList<std::pair<QString, QList<Candidato>>> &tabelaDeServidores() {
  static const QList<Candidato> ts = {{QStringLiteral("typescript-language-server"), {QStringLiteral("--stdio")}}};
  static const QList<Candidato> c = {{QStringLiteral("clangd"), {}}};
  // Gradle's build scripts, a manifest, a Gemfile, MSBuild's targets, the
  // Composer autoloader, analyzer plugins: each of these runs the project.
  static const QList<Candidato> kt = {{QStringLiteral("kotlin-language-server"), {}, {}, {}, true}};
  static const QList<std::pair<QString, QList<Candidato>>> t = {
      {QStringLiteral(".dart"),
       {{QStringLiteral("dart"), {QStringLiteral("language-server"), QStringLiteral("--protocol=lsp")}, {}, {}, true}}},
      {QStringLiteral(".js"), ts},
      {QStringLiteral(".jsx"), ts},
      {QStringLiteral(".ts"), ts},
      {QStringLiteral(".tsx"), ts},
      {QStringLiteral(".py"),
       {{QStringLiteral("pyright-langserver"), {QStringLiteral("--stdio")}}, {QStringLiteral("pylsp"), {}}}},
      {QStringLiteral(".go"), {{QStringLiteral("gopls"), {}}}},
      {QStringLiteral(".rs"),
       {{QStringLiteral("rust-analyzer"), {}, QStringLiteral("rust-analyzer"), semCodigoDoProjetoRust()}}},
      {QStringLiteral(".c"), c},
      {QStringLiteral(".cc"), c},
      {QStringLiteral(".cpp"), c},
      {QStringLiteral(".h"), c},
      {QStringLiteral(".hpp"), c},
      {QStringLiteral(".php"),
       {{QStringLiteral("intelephense"), {QStringLiteral("--stdio")}},
        {QStringLiteral("phpactor"), {QStringLiteral("language-server")}, {}, {}, true}}},
      {QStringLiteral(".java"), {{QStringLiteral("jdtls"), {}, {}, {}, true}}},
      {QStringLiteral(".kt"), kt},
      {QStringLiteral(".kts"), kt},
      {QStringLiteral(".cs"),
       {{QStringLiteral("csharp-ls"), {}, {}, {}, true}, {QStringLiteral("OmniSharp"), {QStringLiteral("-lsp")}, {}, {}, true}}},
      {QStringLiteral(".rb"),
       {{QStringLiteral("ruby-lsp"), {}, {}, {}, true}, {QStringLiteral("solargraph"), {QStringLiteral("stdio")}, {}, {}, true}}},
      {QStringLiteral(".swift"), {{QStringLiteral("sourcekit-lsp"), {}, {}, {}, true}}},
  };
  return t;
}

QString dica(const QString &executavel) {
  static const QList<std::pair<QString, QString>> dicas = {
      {QStringLiteral("dart"), QStringLiteral("vem com o Dart/Flutter SDK (https://dart.dev/get-dart)")},
      // typescript 7 ships only tsc, which the server refuses: the hint pins 5.
      {QStringLiteral("typescript-language-server"),
       QStringLiteral("npm install -g typescript-language-server typescript@5")},
      {QStringLiteral("pyright-langserver"), QStringLiteral("npm install -g pyright")},
      {QStringLiteral("pylsp"), QStringLiteral("pip install python-lsp-server")},
      {QStringLiteral("gopls"), QStringLiteral("go install golang.org/x/tools/gopls@latest")},
      {QStringLiteral("rust-analyzer"), QStringLiteral("rustup component add rust-analyzer")},
      {QStringLiteral("clangd"), QStringLiteral("apt install clangd (ou instale o LLVM)")},
      {QStringLiteral("intelephense"), QStringLiteral("npm install -g intelephense")},
      {QStringLiteral("phpactor"), QStringLiteral("composer global require phpactor/phpactor")},
      {QStringLiteral("jdtls"),
       QStringLiteral("brew install jdtls (ou baixe em https://download.eclipse.org/jdtls/milestones/)")},
      {QStringLiteral("kotlin-language-server"), QStringLiteral("brew install kotlin-language-server")},
      {QStringLiteral("csharp-ls"), QStringLiteral("dotnet tool install --global csharp-ls")},
      {QStringLiteral("OmniSharp"), QStringLiteral("baixe em https://github.com/OmniSharp/omnisharp-roslyn/releases")},
      {QStringLiteral("ruby-lsp"), QStringLiteral("gem install ruby-lsp")},
      {QStringLiteral("solargraph"), QStringLiteral("gem install solargraph")},
      {QStringLiteral("sourcekit-lsp"), QStringLiteral("vem com o toolchain Swift (https://www.swift.org/install/)")},
  };
  for (const auto &[e, d] : dicas)
    if (e == executavel) return d;
  return {};
}

// Returns the last dot and what follows, with its case kept for messages: a.tar.gz gives .gz, and
// Makefile gives an empty text. Callers that look something up lower it first.
QString extensaoDe(const QString &arquivo) {
  const QString nome = QFileInfo(arquivo).fileName();
  const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
  return ponto < 0 ? QString() : nome.mid(ponto);
}

// The pointer leads into the static table, so it stays valid for the whole run; nullptr means no
// server is configured for the extension.
const QList<Candidato> *candidatosDe(const QString &arquivo) {
  const QString ext = extensaoDe(arquivo).toLower();
  for (const auto &[e, l] : tabelaDeServidores())
    if (e == ext) return &l;
  return nullptr;
}

// typescript-language-server prefers the TypeScript in the project's
// node_modules, which is then the project's code: it gets the TypeScript
// installed beside it. Without one there, it runs the project's.
ServidorLsp comTypescriptProprio(ServidorLsp s) {
  // The launcher found on the search path is often a link; its real place is needed because the
  // relative paths below start from the package's lib folder. From
  // node_modules/typescript-language-server/lib, the first leads to a TypeScript nested in the
  // package and the second to one installed next to it.
  const QString real = QFileInfo(s.executavel).canonicalFilePath();
  const QDir lib = QFileInfo(real).absoluteDir();
  for (const QString &rel : {QStringLiteral("../node_modules/typescript/lib/tsserver.js"),
                             QStringLiteral("../../typescript/lib/tsserver.js")}) {
    const QString tsserver = QFileInfo(lib.filePath(rel)).canonicalFilePath();
    // canonicalFilePath gives an empty text for a path that does not exist.
    if (tsserver.isEmpty() || !QFileInfo(tsserver).isFile()) continue;
    s.configuracao = Json::object();
    s.configuracao["tsserver"] = Json::object();
    s.configuracao["tsserver"]["path"] = json::u8(tsserver);
    return s;
  }
  // Reached when neither place holds a tsserver.js; the flag makes the session wait for the
  // person's consent.
  s.rodaCodigoDoProjeto = true;
  return s;
}

// The folders the person agreed to for a server that runs the project's
// code, for as long as the program runs.
QSet<QString> &concordados() {
  static QSet<QString> c;
  return c;
}

// The display name also serves as identity: capacidadesInstaladas compares by it and the consent
// key contains it, so two programs must not share one.
QString nomeDeExibicao(const QString &executavel) {
  return executavel == QLatin1String("dart") ? QStringLiteral("Dart Analysis Server") : executavel;
}

// The 32-bit bounds apply to every caller, while the demand that positions start at 1 applies only
// when desdeUm is set.
void conferirPosicao(qint64 linha, qint64 coluna, bool desdeUm) {
  if (desdeUm && (linha < 1 || coluna < 1)) throw ErroDeEntradaLsp(QStringLiteral("Linha e coluna começam em 1."));
  constexpr qint64 teto = std::numeric_limits<qint32>::max();
  if (linha > teto || coluna > teto || linha < -teto || coluna < -teto)
    throw ErroDeEntradaLsp(QStringLiteral("Linha e coluna passam do tamanho de qualquer arquivo."));
}

// The target is read before any server starts: a file no server could take
// fails with its sentence and leaves nothing running.
void conferirTexto(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly))
    throw ErroDeEstadoLsp(QStringLiteral("Não consegui ler ") + caminho + QStringLiteral(": ") + f.errorString());
  // Checked before readAll, so an oversized file is refused without being loaded.
  if (f.size() > _SessaoLsp::tetoDoDocumento)
    throw ErroDeEntradaLsp(QStringLiteral("O arquivo é grande demais para o servidor de linguagem: ") + caminho);
  const QByteArray bytes = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)utf8.decode(bytes);
  if (utf8.hasError() || bytes.contains('\0'))
    throw ErroDeEntradaLsp(QStringLiteral("O arquivo não é texto UTF-8: ") + caminho);
}

Json paramsDePosicao(const QString &caminho, qint64 linha, qint64 coluna) {
  Json p = Json::object();
  p["textDocument"] = Json::object();
  p["textDocument"]["uri"] = json::u8(uriDeArquivo(caminho));
  p["position"] = Json::object();
  p["position"]["line"] = linha - 1;
  p["position"]["character"] = coluna - 1;
  return p;
}

} // namespace

// The lookup can be replaced; descobrir treats an empty function as finding nothing.
std::function<std::optional<QString>(const QString &)> Lsp::acharExecutavel = _acharNoPath;

Lsp &Lsp::instance() {
  static Lsp l;
  return l;
}

// Every step asks here for its timeout, so all of them share one deadline: if 20 s were allowed
// and the first request took 5, the next gets about 15. Once the deadline has passed this throws,
// so no further request is sent.
int Lsp::Passos::ms() const {
  if (limite.hasExpired())
    throw ErroDeTempoLsp(QStringLiteral("O servidor ") + sessao.servidor().nome +
                         QStringLiteral(" não terminou a operação a tempo."));
  return int(limite.remainingTime());
}

QStringList Lsp::executaveisPara(const QString &arquivo) {
  QStringList r;
  if (const auto *l = candidatosDe(arquivo))
    for (const Candidato &c : *l) r << c.executavel;
  return r;
}

// The first candidate that is found wins. nullopt has two causes, an unknown extension or no
// program installed, which mensagemIndisponivel tells apart.
std::optional<ServidorLsp> Lsp::descobrir(const QString &arquivo) {
  const auto *l = candidatosDe(arquivo);
  if (!l) return std::nullopt;
  for (const Candidato &c : *l) {
    const std::optional<QString> achado = acharExecutavel ? acharExecutavel(c.executavel) : std::nullopt;
    if (!achado) continue;
    ServidorLsp s{nomeDeExibicao(c.executavel), *achado, c.argumentos, c.secao, c.configuracao, c.rodaCodigoDoProjeto};
    if (c.executavel == u"typescript-language-server") return comTypescriptProprio(std::move(s));
    return s;
  }
  return std::nullopt;
}

// Files that mark the folder a server should be started in. A leading * means any file with that
// ending; an empty list means the project root is used as it is. The order within a list has no
// effect, since any match selects the same folder.
QStringList Lsp::marcadoresDeRaizPara(const QString &arquivo) {
  const QString ext = extensaoDe(arquivo).toLower();
  static const QList<std::pair<QString, QStringList>> t = {
      {QStringLiteral(".php"), {QStringLiteral("composer.json")}},
      {QStringLiteral(".java"),
       {QStringLiteral("pom.xml"), QStringLiteral("build.gradle"), QStringLiteral("build.gradle.kts"),
        QStringLiteral("settings.gradle"), QStringLiteral("settings.gradle.kts")}},
      {QStringLiteral(".kt"),
       {QStringLiteral("build.gradle.kts"), QStringLiteral("build.gradle"), QStringLiteral("settings.gradle.kts"),
        QStringLiteral("settings.gradle"), QStringLiteral("pom.xml")}},
      {QStringLiteral(".kts"),
       {QStringLiteral("build.gradle.kts"), QStringLiteral("settings.gradle.kts"), QStringLiteral("build.gradle")}},
      {QStringLiteral(".cs"), {QStringLiteral("*.sln"), QStringLiteral("*.csproj")}},
      {QStringLiteral(".rb"), {QStringLiteral("Gemfile")}},
      {QStringLiteral(".swift"), {QStringLiteral("Package.swift")}},
  };
  for (const auto &[e, l] : t)
    if (e == ext) return l;
  return {};
}

// Climbs from the target's folder to the project root and takes the nearest folder that holds a
// marker. With project /p, target /p/app/src/A.java and a pom.xml in /p/app, the session starts in
// /p/app. When no marker turns up, the root comes back as it was given.
QString Lsp::raizDaSessao(const QString &raizDoProjeto, const QString &alvo) {
  const QStringList marcadores = marcadoresDeRaizPara(alvo);
  if (marcadores.isEmpty()) return raizDoProjeto;
  const QString raizC = caminhoCanonico(raizDoProjeto);
  QString pasta = QFileInfo(alvo).absolutePath();
  while (dentroDe(raizC, pasta)) {
    const QDir d(pasta);
    for (const QString &m : marcadores) {
      bool tem = false;
      if (m.startsWith(QLatin1Char('*'))) {
        // *.csproj becomes the ending .csproj, compared in lower case.
        const QString fim = m.mid(1).toLower();
        const auto entradas = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &f : entradas)
          if (f.absoluteFilePath().toLower().endsWith(fim)) tem = true;
      } else {
        tem = QFileInfo(d.filePath(m)).isFile();
      }
      if (tem) return caminhoCanonico(pasta);
    }
    // Tested after the markers, so the project root itself is still examined, but nothing above
    // it.
    if (pasta == raizC) break;
    const QString acima = QFileInfo(pasta).absolutePath();
    // The top of a file system is its own parent; without this stop the loop could not advance.
    if (acima == pasta) break;
    pasta = acima;
  }
  return raizDoProjeto;
}

// Distinguishes an extension with no server in the table from one whose servers are all missing;
// the second message names each program and how to install it. A file without an extension is
// named by its file name.
QString Lsp::mensagemIndisponivel(const QString &arquivo) {
  const QStringList nomes = executaveisPara(arquivo);
  const QString ext = extensaoDe(arquivo);
  if (nomes.isEmpty()) {
    const QString qual = ext.isEmpty() ? QFileInfo(arquivo).fileName() : ext;
    return QStringLiteral("O Vexora não tem servidor de linguagem configurado para \"") + qual +
           QStringLiteral("\". Use buscar_arquivos ou validar_projeto para este arquivo.");
  }
  QStringList crase, dicas;
  for (const QString &n : nomes) {
    crase << QLatin1Char('`') + n + QLatin1Char('`');
    const QString d = dica(n);
    if (!d.isEmpty()) dicas << n + QStringLiteral(": ") + d;
  }
  return QStringLiteral("Servidor de linguagem para ") + ext + QStringLiteral(" ausente: ") +
         crase.join(QStringLiteral(" ou ")) + QStringLiteral(" não está no PATH. Instale e tente de novo — ") +
         dicas.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QList<Json> Lsp::capacidadesInstaladas() {
  QList<Json> r;
  QStringList vistos;
  for (const auto &[ext, candidatos] : tabelaDeServidores()) {
    // Only the extension matters to the lookup, so an invented file name is enough. Extensions
    // that share a server lead to the same one again, which vistos filters out.
    const auto s = descobrir(QStringLiteral("arquivo") + ext);
    if (!s || vistos.contains(s->nome)) continue;
    vistos << s->nome;
    Json extensoes = Json::array();
    // Collects each extension that lists this server in any position: the TypeScript server, met
    // first at .js, gets .js, .jsx, .ts and .tsx.
    for (const auto &[e, l] : tabelaDeServidores())
      for (const Candidato &c : l)
        if (nomeDeExibicao(c.executavel) == s->nome) {
          extensoes.push_back(json::u8(e));
          break;
        }
    Json j = Json::object();
    j["nome"] = json::u8(s->nome);
    j["executavel"] = json::u8(QFileInfo(s->executavel).fileName());
    j["extensoes"] = extensoes;
    r << j;
  }
  return r;
}

QString _alvoLocal(const QString &arquivo, const QString &raiz) {
  const QString raizC = caminhoCanonico(raiz);
  const QString junto = QDir::isAbsolutePath(arquivo) ? arquivo : raiz + QLatin1Char('/') + arquivo;
  const QString alvo = caminhoCanonico(junto);
  // Both sides went through caminhoCanonico, so like is compared with like. This test comes before
  // the one for existence, so a path outside the project gets the same answer whether or not it
  // exists.
  if (!dentroDe(raizC, alvo)) throw ErroDeEstadoLsp(QStringLiteral("Arquivo fora da pasta do projeto."));
  if (!QFileInfo(alvo).isFile()) throw ErroDeEstadoLsp(QStringLiteral("Arquivo não encontrado: ") + alvo);
  return alvo;
}

// Gathers everything an operation needs before a process is started. Each failure is an exception,
// so a returned Alvo names an existing file in the project and a server that was found.
Lsp::Alvo Lsp::_alvo(const QString &arquivo, const QString &raiz) {
  const QString caminho = _alvoLocal(arquivo, raiz);
  const auto servidor = descobrir(caminho);
  if (!servidor) throw ErroDeEstadoLsp(mensagemIndisponivel(arquivo));
  conferirTexto(caminho);
  return Alvo{caminho, *servidor, raizDaSessao(raiz, caminho)};
}

QCoro::Task<void> Lsp::_concordarComOCodigo(ServidorLsp servidor, QString pasta) {
  if (!servidor.rodaCodigoDoProjeto) co_return;
  // Consent is bound to one server in one session folder; another server, or another folder of the
  // same project, is asked about separately.
  const QString chave = servidor.nome + QLatin1Char('|') + pasta;
  if (concordados().contains(chave)) co_return;
  const QString porta = QStringLiteral("terminal_local");
  const QString pedido = servidor.nome + QStringLiteral(" em ") + pasta;
  const QString motivo = QStringLiteral("servidor de linguagem que roda o código do projeto");
  const QString aviso =
      QStringLiteral("Para ler este projeto, ") + servidor.nome +
      QStringLiteral(" roda código que vem com ele (scripts de build, o manifesto do pacote, plugins). Só aceite se "
                     "você confia nesta pasta: a resposta vale para ela até o programa fechar.");
  // The key is stored only after confirmar returns. If it throws, nothing is remembered and, as
  // _comSessao awaits this first, no server starts.
  co_await ganchosDePermissoes().confirmar(porta, pedido, motivo, aviso);
  concordados().insert(chave);
}

// The one way to a server for every operation. Results come back as Json, and a failure in opening
// the document or in the callback reaches the caller after the session has been closed.
QCoro::Task<Json> Lsp::_comSessao(Alvo alvo, int limiteMs, Etapas etapas) {
  co_await _concordarComOCodigo(alvo.servidor, alvo.raizDaSessao);
  std::unique_ptr<_SessaoLsp> s = co_await _SessaoLsp::iniciar(alvo.servidor, alvo.raizDaSessao, limiteMs);
  // The clock starts once the session is up: iniciar has the full limit to itself, and the steps
  // then share another of the same length.
  const QDeadlineTimer limite(limiteMs);
  Passos passos{*s, limite};
  // co_await is not allowed inside a catch handler, so the exception is kept here, the session is
  // closed on both paths and the exception is thrown again afterwards.
  std::exception_ptr erro;
  Json r;
  try {
    co_await s->abrirDocumento(alvo.caminho);
    Json feito = co_await etapas(passos);
    r = std::move(feito);
  } catch (...) {
    erro = std::current_exception();
  }
  co_await s->fechar();
  if (erro) std::rethrow_exception(erro);
  co_return r;
}

QCoro::Task<ResultadoLsp> Lsp::_naPosicao(QString metodo, QString operacao, QString arquivo, qint64 linha,
                                          qint64 coluna, QString raiz, Json extra) {
  const Alvo alvo = _alvo(arquivo, raiz);
  Json params = paramsDePosicao(alvo.caminho, linha, coluna);
  // Extra parameters are merged at the top level next to textDocument and position; a key of the
  // same name would replace one of them.
  for (auto it = extra.begin(); it != extra.end(); ++it) params[it.key()] = it.value();
  // A coroutine lambda keeps its captures in the closure, not in its own frame. _comSessao takes
  // etapas by value, so the closure lives until the last request has been answered.
  const Etapas etapas = [metodo, params](Passos &p) -> QCoro::Task<Json> {
    Json r = co_await p.sessao.pedir(metodo, params, p.ms());
    co_return r;
  };
  Json dados = co_await _comSessao(alvo, limiteCurto, etapas);
  co_return ResultadoLsp{alvo.servidor.nome, operacao, std::move(dados)};
}

QCoro::Task<ResultadoLsp> Lsp::definicao(QString arquivo, qint64 linha, qint64 coluna, QString raiz) {
  conferirPosicao(linha, coluna, true);
  ResultadoLsp r = co_await _naPosicao(QStringLiteral("textDocument/definition"), QStringLiteral("definicao"),
                                       arquivo, linha, coluna, raiz, Json::object());
  co_return r;
}

QCoro::Task<ResultadoLsp> Lsp::hover(QString arquivo, qint64 linha, qint64 coluna, QString raiz) {
  conferirPosicao(linha, coluna, true);
  ResultadoLsp r = co_await _naPosicao(QStringLiteral("textDocument/hover"), QStringLiteral("hover"), arquivo,
                                       linha, coluna, raiz, Json::object());
  co_return r;
}

QCoro::Task<ResultadoLsp> Lsp::referencias(QString arquivo, qint64 linha, qint64 coluna, QString raiz) {
  conferirPosicao(linha, coluna, false);
  Json extra = Json::object();
  extra["context"] = Json::object();
  // The protocol requires this context for references; with true, the declaration is listed along
  // with the uses.
  extra["context"]["includeDeclaration"] = true;
  ResultadoLsp r = co_await _naPosicao(QStringLiteral("textDocument/references"), QStringLiteral("referencias"),
                                       arquivo, linha, coluna, raiz, extra);
  co_return r;
}

QCoro::Task<ResultadoLsp> Lsp::simbolos(QString arquivo, QString raiz) {
  const Alvo alvo = _alvo(arquivo, raiz);
  Json params = Json::object();
  params["textDocument"] = Json::object();
  params["textDocument"]["uri"] = json::u8(uriDeArquivo(alvo.caminho));
  const Etapas etapas = [params](Passos &p) -> QCoro::Task<Json> {
    Json r = co_await p.sessao.pedir(QStringLiteral("textDocument/documentSymbol"), params, p.ms());
    co_return r;
  };
  Json dados = co_await _comSessao(alvo, limiteCurto, etapas);
  co_return ResultadoLsp{alvo.servidor.nome, QStringLiteral("simbolos"), std::move(dados)};
}

QCoro::Task<ResultadoLsp> Lsp::diagnosticar(QString arquivo, QString raiz) {
  const Alvo alvo = _alvo(arquivo, raiz);
  const QString caminho = alvo.caminho;
  // Within the operation's limit, and a time-out is a failure: an empty
  // list would read as "no problems".
  const Etapas etapas = [caminho](Passos &p) -> QCoro::Task<Json> {
    Json r = co_await p.sessao.esperarDiagnosticos(caminho, p.ms());
    co_return r;
  };
  // Uses the same short limit as the simple queries, covering both the opening of the document and
  // the wait for its diagnostics.
  Json dados = co_await _comSessao(alvo, limiteCurto, etapas);
  co_return ResultadoLsp{alvo.servidor.nome, QStringLiteral("diagnosticos"), std::move(dados)};
}

// Works in two stages: the position is first turned into a call item, and that item is then the
// parameter for asking who calls it (entrada) and what it calls (saida). All requests share the
// long limit.
QCoro::Task<ResultadoLsp> Lsp::chamadas(QString arquivo, qint64 linha, qint64 coluna, QString raiz, bool entrada,
                                        bool saida) {
  conferirPosicao(linha, coluna, true);
  const Alvo alvo = _alvo(arquivo, raiz);
  const Json params = paramsDePosicao(alvo.caminho, linha, coluna);
  const Etapas etapas = [params, entrada, saida](Passos &p) -> QCoro::Task<Json> {
    const Json &cap = p.sessao.capacidades();
    // A server may leave the capability out or set it to null or false to say no; true or an
    // options object passes.
    if (!cap.contains("callHierarchyProvider") || cap["callHierarchyProvider"].is_null() ||
        cap["callHierarchyProvider"] == false)
      throw ErroDeEstadoLsp(p.sessao.servidor().nome +
                            QStringLiteral(" não oferece hierarquia de chamadas. Use linguagem_referencias para "
                                           "achar quem usa o símbolo."));
    const Json preparado = co_await p.sessao.pedir(QStringLiteral("textDocument/prepareCallHierarchy"), params, p.ms());
    Json itens = Json::array();
    if (preparado.is_array())
      for (const Json &i : preparado)
        if (i.is_object()) itens.push_back(i);
    Json dados = Json::object();
    // No callable symbol at the position is a normal answer: a null item with two empty lists.
    if (itens.empty()) {
      dados["item"] = nullptr;
      dados["entrada"] = Json::array();
      dados["saida"] = Json::array();
      co_return dados;
    }
    Json item = Json::object();
    // Only the first item is followed, even if the server offers several for the position.
    item["item"] = itens[0];
    // A direction that was not requested stays null, which keeps it apart from an empty list,
    // meaning that no calls were found.
    Json de = nullptr, para = nullptr;
    if (entrada) {
      Json r = co_await p.sessao.pedir(QStringLiteral("callHierarchy/incomingCalls"), item, p.ms());
      de = std::move(r);
    }
    if (saida) {
      Json r = co_await p.sessao.pedir(QStringLiteral("callHierarchy/outgoingCalls"), item, p.ms());
      para = std::move(r);
    }
    dados["item"] = itens[0];
    dados["entrada"] = de;
    dados["saida"] = para;
    co_return dados;
  };
  Json dados = co_await _comSessao(alvo, limiteLongo, etapas);
  co_return ResultadoLsp{alvo.servidor.nome, QStringLiteral("chamadas"), std::move(dados)};
}

namespace {

// Where each location of a result starts, by canonical path.
QList<std::pair<QString, Json>> inicios(const Json &resultado) {
  QList<std::pair<QString, Json>> r;
  QList<Json> l;
  if (resultado.is_array())
    for (const Json &e : resultado) l << e;
  else if (resultado.is_object())
    l << resultado;
  for (const Json &e : l) {
    if (!e.is_object()) continue;
    const Json *uri = e.contains("targetUri") ? &e["targetUri"] : e.contains("uri") ? &e["uri"] : nullptr;
    const Json *faixa = e.contains("targetSelectionRange") ? &e["targetSelectionRange"]
                        : e.contains("range")              ? &e["range"]
                                                           : nullptr;
    if (!uri || !uri->is_string() || !faixa || !faixa->is_object() || !faixa->contains("start")) continue;
    const auto local = caminhoDeUri(json::qs(uri->get<std::string>()));
    // A URI that is not a local file is kept as its text. prepararRenomeacao does the same with
    // the edited documents, so the two can still be compared.
    r.append({local ? caminhoCanonico(*local) : json::qs(uri->get<std::string>()), (*faixa)["start"]});
  }
  return r;
}

// The line decides first and the character only on the same line: 3:9 comes before 4:0, and equal
// positions count as true. A missing number reads as -1 and so comes first.
bool antesOuIgual(const Json &a, const Json &b) {
  const qint64 la = json::inteiro(a, "line", -1), lb = json::inteiro(b, "line", -1);
  if (la != lb) return la < lb;
  return json::inteiro(a, "character", -1) <= json::inteiro(b, "character", -1);
}

} // namespace

// The other places of a rename: files the server does not know (outside
// the compile database, say) may still call the symbol by its old name.
namespace renomeacao {

// Bounds of the search for the old name. Reaching the file count, the bytes read or the 50 names
// ends it with what was found so far, so the list may be incomplete; a file over 2 MiB is merely
// skipped.
constexpr int kMaxArquivos = 20000;
constexpr qint64 kMaxBytesDoArquivo = qint64(2) << 20;
constexpr qint64 kMaxBytesLidos = qint64(256) << 20;
constexpr int kMaxNomeados = 50;

bool deIdentificador(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// C and C++ share headers, JavaScript and TypeScript share modules.
QString familia(const QString &caminho) {
  const QString l = regras_do_mapa::linguagem(caminho);
  if (l == u"C") return QStringLiteral("C++");
  if (l == u"JavaScript") return QStringLiteral("TypeScript");
  return l;
}

// Finds the name as a whole word: sum matches in "sum(x)" but not in checksum or $sum. After a
// rejected hit the search moves on by one character, so overlapping occurrences are examined as
// well.
bool temAPalavra(const QString &texto, const QString &nome) {
  for (qsizetype i = texto.indexOf(nome); i >= 0; i = texto.indexOf(nome, i + 1)) {
    const qsizetype fim = i + nome.size();
    if ((i == 0 || !deIdentificador(texto[i - 1])) && (fim >= texto.size() || !deIdentificador(texto[fim])))
      return true;
  }
  return false;
}

// The identifier under the 1-based position, as the file holds it now.
QString nomeNaPosicao(const QString &arquivo, qint64 linha, qint64 coluna) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBytesDoArquivo) return {};
  const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
  if (linha < 1 || linha > linhas.size()) return {};
  const QString &l = linhas[linha - 1];
  // A column past the end of the line is taken as its end.
  qsizetype i = std::min<qsizetype>(coluna - 1, l.size());
  // A cursor just behind a word still means that word. In "foo(" column 4 gives index 3, the
  // parenthesis; one step back lands on the last o, and the name is foo.
  if ((i >= l.size() || !deIdentificador(l[i])) && i > 0) --i;
  if (i < 0 || i >= l.size() || !deIdentificador(l[i])) return {};
  qsizetype de = i, ate = i + 1;
  while (de > 0 && deIdentificador(l[de - 1])) --de;
  while (ate < l.size() && deIdentificador(l[ate])) ++ate;
  return l.mid(de, ate - de);
}

// Walks the project as its map does (its ignore rules, no links followed),
// bounded in files and bytes.
QStringList arquivosComONome(QString raiz, QString alvo, qint64 linha, qint64 coluna, QStringList editados) {
  const QString nome = nomeNaPosicao(alvo, linha, coluna);
  const QString minha = familia(alvo);
  // Without a name to look for, or a known language to compare files by, there is nothing to
  // search.
  if (nome.isEmpty() || minha.isEmpty()) return {};
  const QSet<QString> jaEditados(editados.begin(), editados.end());
  const regras_do_mapa::Ignorador ignorador = regras_do_mapa::Ignorador::criar(raiz);
  const QDir base(raiz);
  QStringList achados, pastas{raiz};
  int vistos = 0;
  qint64 lidos = 0;
  while (!pastas.isEmpty() && vistos < kMaxArquivos && lidos < kMaxBytesLidos && achados.size() < kMaxNomeados) {
    const QString pasta = pastas.takeLast();
    const QFileInfoList itens = QDir(pasta).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &i : itens) {
      const QString rel = base.relativeFilePath(i.filePath());
      if (regras_do_mapa::deveIgnorar(rel, ignorador)) continue;
      if (i.isDir()) {
        pastas << i.filePath();
        continue;
      }
      // The count is raised last, so only files of the same language family and within the size
      // bound use up the limit.
      if (familia(rel) != minha || i.size() > kMaxBytesDoArquivo || ++vistos > kMaxArquivos) continue;
      const QString c = caminhoCanonico(i.filePath());
      // The paths in editados are compared as text with canonical ones, so they have to be in that
      // form to be recognised.
      if (jaEditados.contains(c)) continue;
      QFile f(c);
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QByteArray b = f.read(kMaxBytesDoArquivo);
      lidos += b.size();
      if (temAPalavra(QString::fromUtf8(b), nome)) achados << c;
      if (achados.size() >= kMaxNomeados) break;
    }
  }
  // Folders are taken from a stack, which scatters the results; sorting gives the reader a steady
  // order.
  achados.sort();
  return achados;
}

} // namespace renomeacao

// Produces the new texts without writing them. The name is checked before a server starts; then
// the server is given time to index, asked for the edits, and asked for every place it knows of
// the symbol. A known place that no edit covers fails the whole rename, so no partial result is
// returned.
QCoro::Task<RenomeacaoLsp> Lsp::prepararRenomeacao(QString arquivo, qint64 linha, qint64 coluna,
                                                      QString novoNome, QString raiz) {
  if (novoNome.trimmed().isEmpty()) throw ErroDeEntradaLsp(QStringLiteral("O novo nome não pode ficar vazio."));
  if (novoNome.contains(QLatin1Char('\n')) || novoNome.contains(QLatin1Char('\r')))
    throw ErroDeEntradaLsp(QStringLiteral("O novo nome não pode ter quebra de linha."));
  conferirPosicao(linha, coluna, false);
  const Alvo alvo = _alvo(arquivo, raiz);
  Json params = paramsDePosicao(alvo.caminho, linha, coluna);
  const QString caminho = alvo.caminho;
  const Etapas etapas = [params, novoNome, caminho](Passos &p) -> QCoro::Task<Json> {
    _SessaoLsp &s = p.sessao;
    const QString incompleto = QStringLiteral("O servidor ") + s.servidor().nome +
                               QStringLiteral(" ainda não leu o projeto inteiro, e a renomeação deixaria parte "
                                              "das referências para trás; tente de novo em instantes.");
    // The file parsed (its diagnostics out) and the index finished: a
    // fresh server knows only what it has read.
    try {
      (void)co_await s.esperarDiagnosticos(caminho, std::min(p.ms(), 5000), 0);
    } catch (const ErroDeTempoLsp &) {
    }
    // The wait for diagnostics above is at most 5 s and its time-out is let pass, but an
    // unfinished index is not: edits computed from half a project would miss references.
    const bool indexado = co_await s.esperarFimDoProgresso(p.ms());
    if (!indexado) throw ErroDeEstadoLsp(incompleto);
    Json pedido = params;
    pedido["newName"] = json::u8(novoNome);
    const Json edicao = co_await s.pedir(QStringLiteral("textDocument/rename"), pedido, p.ms());
    Json ref = params;
    ref["context"] = Json::object();
    ref["context"]["includeDeclaration"] = true;
    const Json referencias = co_await s.pedir(QStringLiteral("textDocument/references"), ref, p.ms());
    const Json definicoes = co_await s.pedir(QStringLiteral("textDocument/definition"), params, p.ms());
    Json declaracoes = Json::array();
    // Optional in the protocol, so it is requested only from a server that announces it; otherwise
    // declaracoes stays empty and adds no places to check.
    if (s.capacidades().contains("declarationProvider") && s.capacidades()["declarationProvider"] != false) {
      Json d = co_await s.pedir(QStringLiteral("textDocument/declaration"), params, p.ms());
      declaracoes = std::move(d);
    }
    // Every place the server knows of must be among the edits.
    QList<std::pair<QString, QList<Json>>> porDoc;
    // Documents are keyed by canonical path, the form that inicios uses, because coberto compares
    // the two as plain text.
    for (const auto &[uri, l] : edicoesPorDocumento(edicao)) {
      const auto local = caminhoDeUri(uri);
      porDoc.append({local ? caminhoCanonico(*local) : uri, l});
    }
    // A place is covered when its start lies in the range of an edit of the same document, both
    // ends included: an edit from 4:8 to 4:11 covers a reference starting at 4:8, but not one at
    // 4:12.
    const auto coberto = [&porDoc](const QString &c, const Json &inicio) {
      for (const auto &[doc, l] : porDoc) {
        if (doc != c) continue;
        for (const Json &e : l) {
          if (!e.contains("range") || !e["range"].is_object()) continue;
          const Json &r = e["range"];
          if (r.contains("start") && r.contains("end") && antesOuIgual(r["start"], inicio) &&
              antesOuIgual(inicio, r["end"]))
            return true;
        }
      }
      return false;
    };
    QList<std::pair<QString, Json>> lugares = inicios(referencias);
    lugares << inicios(definicoes) << inicios(declaracoes);
    // A null answer means the server has no edits to offer, so there is nothing to compare and it
    // is passed on as it is.
    if (!edicao.is_null())
      for (const auto &[c, inicio] : lugares)
        if (!coberto(c, inicio)) throw ErroDeEstadoLsp(incompleto);
    co_return edicao;
  };
  const Json edicao = co_await _comSessao(alvo, limiteLongo, etapas);
  RenomeacaoLsp r{materializarEdicoes(raiz, edicao), {}};
  // Edits in one file are taken as a local symbol's: a same-named local of
  // another file is no miss.
  if (r.edicoes.size() < 2) co_return r;
  QStringList editados;
  for (const EdicaoLsp &e : r.edicoes) editados << e.caminho;
  // Runs on a pool thread because it may read many files. The old name is read from the target on
  // disk, so this has to happen before the edits are written.
  const QFuture<QStringList> busca =
      QtConcurrent::run(renomeacao::arquivosComONome, caminhoCanonico(raiz), caminho, linha, coluna, editados);
  r.deFora = co_await busca;
  co_return r;
}
