// The lookups and probes of the vendor tools: where each is installed, its
// account state and its model list. Every call probes again.
#include "llm/fornecedores/app_server_codex.h"
#include "llm/fornecedores/filho_oficial.h"
#include "llm/fornecedores/regras_oficiais.h"

#include "data/base/pastas.h"
#include "data/base/proximo_sinal.h"
#include "data/base/texto.h"
#include "llm/texto_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>
#include <mutex>

namespace {

// Empty means no override: ambienteDoProcesso then reads the system environment anew at each call.
// definirAmbienteDoProcesso replaces the value, and passing nullopt to it goes back to the system
// environment.
std::optional<QProcessEnvironment> &ambienteDefinido() {
  static std::optional<QProcessEnvironment> a;
  return a;
}

bool ehArquivo(const QString &c) {
  const QFileInfo f(c);
  return f.exists() && f.isFile();
}

using Sonda = SondaDoFilho;

QCoro::Task<Sonda> sondar(QString programa, QStringList argumentos, QProcessEnvironment ambiente, int limiteMs) {
  return sondarFilho(std::move(programa), std::move(argumentos), std::move(ambiente), limiteMs);
}

// Result of one version run, shared by its waiters. A failure is kept as text so that each waiter
// can throw an exception of its own. feita turns true only after sonda or falha has been filled.
struct DesfechoDaVersao {
  bool feita = false;
  Sonda sonda;
  std::optional<QString> falha;
};

} // namespace

// One "--version" run of an executable at a time, shared by whoever asks
// meanwhile.
class VersaoEmVoo : public QObject {
  Q_OBJECT
public:
  // Held by shared pointer because a waiter reads it after the signal, when this object may
  // already have been deleted.
  std::shared_ptr<DesfechoDaVersao> desfecho = std::make_shared<DesfechoDaVersao>();
Q_SIGNALS:
  void pronta();
};

namespace {

// Runs still going, by key. The QPointer turns null when its object is destroyed, so a dead entry
// reads the same as a missing one and the next caller starts a new run.
QHash<QString, QPointer<VersaoEmVoo>> &versoesEmVoo() {
  static QHash<QString, QPointer<VersaoEmVoo>> h;
  return h;
}

// Runs detached: nobody awaits its task. For that reason a FalhaDoFilho is stored in the outcome,
// where _sondarVersao picks it up, and the parameters are copies that live in the coroutine's own
// frame.
QCoro::Task<void> rodarVersao(QString chave, QString exe, QProcessEnvironment amb, VersaoEmVoo *v) {
  QPointer<VersaoEmVoo> voo(v);
  const std::shared_ptr<DesfechoDaVersao> d = v->desfecho;
  try {
    const QStringList args{QStringLiteral("--version")};
    const Sonda s = co_await sondar(exe, args, amb, 8000);
    d->sonda = s;
  } catch (const FalhaDoFilho &f) {
    d->falha = f.texto;
  }
  // Set before the signal goes out, since a woken waiter looks at feita first and would otherwise
  // report an interrupted query.
  d->feita = true;
  // The entry goes before the waiters wake, so a call made from one of them starts a fresh run.
  // The comparison keeps a newer run under the same key from being dropped.
  if (versoesEmVoo().value(chave) == voo) versoesEmVoo().remove(chave);
  if (!voo) co_return;
  Q_EMIT voo->pronta();
  // Deleted through the event loop, not at once, because receivers of the signal may still be
  // working with the object.
  voo->deleteLater();
}

} // namespace

// Joins the run in flight for the same key or starts one. Nothing is cached past the end of the
// run: two calls that overlap share one process, two calls in sequence start two.
QCoro::Task<SondaDoFilho> RuntimeOficial::_sondarVersao(QString executavel, QProcessEnvironment ambiente) {
  // The page reads the state and the version together and its version block
  // a third time; a node tool takes seconds to start, and on two cores three
  // runs at once each passed their 8 s.
  const QString chave = executavel + QLatin1Char('\n') + ambiente.value(QStringLiteral("QWEN_HOME"));
  QPointer<VersaoEmVoo> v = versoesEmVoo().value(chave);
  if (!v) {
    v = new VersaoEmVoo;
    versoesEmVoo().insert(chave, v);
    // A QCoro task starts at the call and keeps going after its Task object is dropped, so not
    // awaiting it here is enough to launch the run.
    rodarVersao(chave, executavel, ambiente, v.data());
  }
  const std::shared_ptr<DesfechoDaVersao> d = v->desfecho;
  // The run may have ended before its first suspension, for instance when the start failed at
  // once. Its signal has then already been sent, and waiting for it would miss it.
  if (!d->feita) {
    ProximoSinal espera(v.data(), &VersaoEmVoo::pronta);
    co_await espera;
  }
  // Reached when the wait ended without a result. Callers see it as one more FalhaDoFilho and need
  // no separate case.
  if (!d->feita) throw FalhaDoFilho(QStringLiteral("a consulta da versão foi interrompida."));
  if (d->falha) throw FalhaDoFilho(*d->falha);
  co_return Sonda(d->sonda);
}

QProcessEnvironment RuntimeOficial::ambienteDoProcesso() {
  return ambienteDefinido().value_or(QProcessEnvironment::systemEnvironment());
}

void RuntimeOficial::definirAmbienteDoProcesso(std::optional<QProcessEnvironment> ambiente) {
  ambienteDefinido() = std::move(ambiente);
}

std::optional<QString> RuntimeOficial::_noPath(const QString &comando) {
  // The search path read here; on Windows `executavel` asks "where" instead.
  const QStringList caminhos =
      ambienteDoProcesso().value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
  // findExecutable given an empty list searches the system's own PATH. Without this return, a
  // defined environment that has no PATH would still find tools outside it.
  if (caminhos.isEmpty()) return std::nullopt;
  const QString achado = QStandardPaths::findExecutable(comando, caminhos);
  if (achado.isEmpty()) return std::nullopt;
  return achado;
}

// Searches below each matching package folder and returns the first copilot.exe. Links are skipped
// at both levels, so the walk stays inside the package tree.
QCoro::Task<std::optional<QString>> RuntimeOficial::_copilotDentroDoWinGet() {
  const QString local = ambienteDoProcesso().value(QStringLiteral("LOCALAPPDATA"));
  if (local.isEmpty()) co_return std::nullopt;
  const QDir pacotes(QDir(local).filePath(QStringLiteral("Microsoft/WinGet/Packages")));
  if (!pacotes.exists()) co_return std::nullopt;
  for (const QFileInfo &p : pacotes.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    // The name is lowered first, and the underscore belongs to the match: "GitHub.Copilot_x"
    // passes, "GitHub.CopilotOther_x" does not.
    if (!p.fileName().toLower().startsWith(QLatin1String("github.copilot_"))) continue;
    QDirIterator it(p.absoluteFilePath(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString c = it.next();
      if (it.fileInfo().fileName().toLower() == QLatin1String("copilot.exe")) co_return c;
    }
  }
  co_return std::nullopt;
}

// Goes from the cheapest source to the dearest: known locations first, then a search or a child
// process. An empty result means not found, and a failed lookup gives the same answer.
QCoro::Task<std::optional<QString>> RuntimeOficial::executavel(QString id) {
  // An id is a command name, never a path to start.
  if (!suportadoNoDispositivo(id) || !idSeguro(id)) co_return std::nullopt;
#if defined(Q_OS_WIN)
  QMap<QString, QString> mapa;
  const QProcessEnvironment amb = ambienteDoProcesso();
  // Windows variable names ignore case, so "Path" and "PATH" must land under one spelling for the
  // map lookups to work.
  for (const QString &k : amb.keys()) mapa.insert(k.toUpper(), amb.value(k));
  for (const QString &c : candidatosWindowsDoRuntime(id, mapa, QCoreApplication::applicationFilePath()))
    if (ehArquivo(c)) co_return c;
  if (id == QLatin1String("copilot")) {
    const auto winget = co_await _copilotDentroDoWinGet();
    if (winget) co_return winget;
  }
  std::optional<QString> achado;
  try {
    const QStringList args{comando(id)};
    const Sonda s = co_await sondar(QStringLiteral("where"), args, amb, 3000);
    // Any other exit code, or none at all, leaves achado empty. ehArquivo is passed along so that
    // the printed paths can be checked against the disk.
    if (s.codigo == 0) achado = lerSaidaDoWhere(comando(id), s.saida, ehArquivo);
  } catch (const FalhaDoFilho &) {
  }
  co_return achado;
#else
  // A Codex build placed beside the program.
  if (id == QLatin1String("codex")) {
    const QString ao = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/runtime/codex/bin/codex"));
    // A file without the execute permission is passed over, and the search goes on to PATH.
    if (ehArquivo(ao) && QFileInfo(ao).isExecutable()) co_return ao;
  }
#endif
  co_return _noPath(comando(id));
}

// The folders must exist before the tool starts with an environment that may point at them. mkpath
// also succeeds on a folder already there, so repeating the call for each run does no harm. An
// empty pasta means nothing to create.
QCoro::Task<QProcessEnvironment> RuntimeOficial::_prepararAmbiente(QString id) {
  const QProcessEnvironment base = ambienteDoProcesso();
  const QString pasta = pastaDoRuntime(id, base, Pastas::atuais().suporte);
  if (!pasta.isEmpty()) {
    for (const char *sub : {"home", "runtime"})
      if (!QDir().mkpath(QDir(pasta).filePath(QString::fromLatin1(sub))))
        throw FalhaDoFilho(QStringLiteral("não consegui criar a pasta ") + QDir(pasta).filePath(QString::fromLatin1(sub)));
  }
  co_return ambienteDoRuntime(id, base, Pastas::atuais().suporte);
}

// The first flag tells whether an executable was found, so a probe that fails later still returns
// true there. Codex is asked through its app server, claude through "auth status", and the others
// only through "--version".
QCoro::Task<EstadoRuntimeOficial> RuntimeOficial::estado(QString id) {
  if (!suportadoNoDispositivo(id))
    co_return EstadoRuntimeOficial{false, false,
                                   QStringLiteral("Contas de provedores rodam no Vexora Desk/Linux/macOS. No celular, "
                                                  "use um computador ou servidor vinculado."),
                                   true};
  const auto exe = co_await executavel(id);
  if (!exe)
    co_return EstadoRuntimeOficial{false, false,
                                   QStringLiteral("Cliente oficial ") + texto::cortar(id, 80) +
                                       QStringLiteral(" não encontrado neste computador."),
                                   true};
  if (id == QLatin1String("codex")) {
    const EstadoRuntimeOficial e = co_await _estadoCodex(*exe);
    co_return e;
  }
  std::optional<QString> falha;
  Sonda s;
  try {
    const QProcessEnvironment amb = co_await _prepararAmbiente(id);
    if (id == QLatin1String("claude")) {
      const QStringList args{QStringLiteral("auth"), QStringLiteral("status")};
      s = co_await sondar(*exe, args, amb, 8000);
    } else {
      s = co_await _sondarVersao(*exe, amb);
    }
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (falha) co_return EstadoRuntimeOficial{true, false, _curto(*falha), true};
  const QString saida = QString(s.saida + s.erro).trimmed();
  // A process without an exit code counts as failed: -1 is non-zero, so with no output the detail
  // becomes "Conta não conectada."
  const int codigo = s.codigo.value_or(-1);
  if (id == QLatin1String("claude")) {
    const std::pair<bool, QString> lido = lerStatusClaude(saida, codigo);
    co_return EstadoRuntimeOficial{true, lido.first, lido.second, true};
  }
  QString detalhe = !saida.isEmpty() ? _curto(saida)
                    : codigo != 0    ? QStringLiteral("Conta não conectada.")
                                     : QStringLiteral("Cliente pronto.");
  // A version run proves nothing about the account, hence the second flag stays false. The last
  // flag is false too, unlike in the other results built here.
  co_return EstadoRuntimeOficial{true, false, detalhe, false};
}

QCoro::Task<EstadoRuntimeOficial> RuntimeOficial::_estadoCodex(QString exe) {
  std::optional<QString> falha;
  Json r;
  try {
    PedidoAoAppServer p{QStringLiteral("account/read"), Json{{"refreshToken", false}}, 8000};
    r = co_await AppServerCodex::perguntar(exe, p, ambienteDoProcesso());
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  // A query that failed is worded differently from an account that is signed out, which
  // lerContaCodex reads from the answer itself.
  if (falha)
    co_return EstadoRuntimeOficial{true, false, _curto(QStringLiteral("Não consegui consultar a conta Codex: ") + *falha), true};
  co_return lerContaCodex(r);
}

QCoro::Task<QStringList> RuntimeOficial::_modelosCopilot() {
  const auto exe = co_await executavel(QStringLiteral("copilot"));
  if (!exe) co_return QStringList();
  QStringList ids;
  try {
    const QStringList args{QStringLiteral("help"), QStringLiteral("config")};
    const QProcessEnvironment amb = ambienteDoProcesso();
    const Sonda s = co_await sondar(*exe, args, amb, 10000);
    // The names come from help text, not from a query. A missing tool or a failed run gives an
    // empty list, which modelos takes as nothing learned.
    ids = modelosDoHelpDoCopilot(s.saida);
  } catch (const FalhaDoFilho &) {
  }
  co_return ids;
}

// perfil is a reference held across suspensions, so the caller must keep it alive until the task
// ends. No answer and an unreadable answer both come back as an empty list.
QCoro::Task<QStringList> RuntimeOficial::_modelosCodex(PerfilDoTransporte &perfil) {
  const auto exe = co_await executavel(QStringLiteral("codex"));
  if (!exe) co_return QStringList();
  std::optional<Json> r;
  try {
    PedidoAoAppServer p{QStringLiteral("model/list"), Json{{"limit", 100}, {"includeHidden", false}}, 10000};
    r = co_await AppServerCodex::perguntar(*exe, p, ambienteDoProcesso());
  } catch (const FalhaDoFilho &) {
  }
  if (!r) co_return QStringList();
  co_return lerModelosCodex(perfil, *r).value_or(QStringList());
}

// May change perfil as well as return the list. Aliases, where the id has them, replace whatever
// the tool reported.
QCoro::Task<QStringList> RuntimeOficial::modelos(PerfilDoTransporte &perfil) {
  const QString id = perfil.runtimeId;
  QStringList lista;
  if (id == QLatin1String("codex")) {
    lista = co_await _modelosCodex(perfil);
  } else if (id == QLatin1String("copilot")) {
    const QStringList ids = co_await _modelosCopilot();
    if (!ids.isEmpty()) {
      // With ids a and b the list becomes auto, a, b. When nothing was read, "auto" is not offered
      // alone and the profile's own list is used further down.
      lista = QStringList{QStringLiteral("auto")} + ids;
      adotarPadraoDaConta(perfil, lista, QStringLiteral("auto"));
    }
  }
  const QStringList ap = apelidos(id);
  if (!ap.isEmpty()) {
    if (!perfil.modelInfo.is_object()) perfil.modelInfo = Json::object();
    for (const QString &a : ap) {
      // Indexing creates a null entry for a missing alias, which the next line turns into an
      // object. Entries already there keep their fields, and a label is written only where none
      // exists.
      Json &e = perfil.modelInfo[json::u8(a)];
      if (!e.is_object()) e = Json::object();
      if (!campoDe(e, "rotulo")) e["rotulo"] = json::u8(rotuloDoApelido(a));
    }
    adotarPadraoDaConta(perfil, ap, ap.first());
    co_return ap;
  }
  // The last resort is the single configured model, so the list has at least one element, though
  // that element can be blank. RuntimeOficialTransport::models removes blank ones.
  if (lista.isEmpty()) lista = !perfil.models.isEmpty() ? perfil.models : QStringList{perfil.model};
  co_return lista;
}

#include "runtime_oficial.moc"
