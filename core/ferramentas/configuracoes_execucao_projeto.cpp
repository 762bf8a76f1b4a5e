/*
 * Builds a list of ready-to-run commands from up to three JSON files in a project folder. lerAgora
 * reads them in a fixed order; each goes through lerJson, which strips comments and trailing
 * commas before parsing, and then through a converter for its own layout that appends to one
 * shared list. Filtering, removal of duplicates and the cap come last, in one place, so the
 * converters may append entries with an empty name or command. descobrir runs the same work on a
 * pool thread.
 */
#include "core/ferramentas/configuracoes_execucao_projeto.h"

#include "data/base/json.h"

#include <QCoroFuture>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent>

using json::qs;

namespace {

// 256 KiB. lerJson asks for one byte more than this, so a file of exactly this size is accepted
// and a larger one is told apart without reading it whole.
constexpr qint64 kTetoDoArquivo = 262144;
constexpr int kMaximo = 80;

std::optional<Json> lerJson(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray b = f.read(kTetoDoArquivo + 1);
  if (b.size() > kTetoDoArquivo || f.error() != QFileDevice::NoError) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString t = utf8.decode(b);
  if (utf8.hasError()) return std::nullopt;
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object, so
  // the check below covers syntax errors and a wrong top level alike.
  const Json j = Json::parse(ConfiguracoesExecucaoProjeto::_semComentarios(t).toStdString(), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  return j;
}

// A value as text: strings as they are, anything else as its JSON form.
QString textoDe(const Json &v) {
  if (v.is_string()) return qs(v.get<std::string>());
  if (v.is_null()) return {};
  return qs(v.dump());
}

QString campo(const Json &o, const char *chave) { return o.contains(chave) ? textoDe(o[chave]) : QString(); }

// Every argument is quoted, numbers too: ["--port", 8080] becomes "--port" "8080".
QString argumentos(const Json &o) {
  QStringList l;
  if (o.contains("args") && o["args"].is_array())
    for (const Json &a : o["args"]) l << ConfiguracoesExecucaoProjeto::_literal(textoDe(a));
  return l.join(u' ');
}

// The result refers into `o` or to the static empty array, so it needs no copy, but `o` must
// outlive the loop that uses it.
const Json &listaDe(const Json &o, const char *chave) {
  static const Json vazia = Json::array();
  return o.contains(chave) && o[chave].is_array() ? o[chave] : vazia;
}

void doArquivoDeExecucao(const Json &j, QList<ConfiguracaoExecucaoProjeto> &l) {
  for (const Json &c : listaDe(j, "configurations")) {
    if (!c.is_object()) continue;
    l << ConfiguracaoExecucaoProjeto{campo(c, "name").trimmed(), campo(c, "command").trimmed(),
                                     campo(c, "debugCommand").trimmed(), QStringLiteral(".vexora/run.json")};
  }
}

void dasTarefas(const Json &j, QList<ConfiguracaoExecucaoProjeto> &l) {
  for (const Json &t : listaDe(j, "tasks")) {
    if (!t.is_object()) continue;
    // The command goes in as written and only the arguments are quoted: "npm" with ["run",
    // "build"] gives npm "run" "build".
    const QString comando = campo(t, "command").trimmed();
    if (comando.isEmpty()) continue;
    const QString args = argumentos(t);
    QString nome = campo(t, "label");
    if (nome.isEmpty()) nome = campo(t, "name");
    if (nome.isEmpty()) nome = comando;
    l << ConfiguracaoExecucaoProjeto{nome.trimmed(), args.isEmpty() ? comando : comando + u' ' + args, QString(),
                                     QStringLiteral(".vscode/tasks.json")};
  }
}

void dosLancamentos(const Json &j, QList<ConfiguracaoExecucaoProjeto> &l) {
  for (const Json &c : listaDe(j, "configurations")) {
    if (!c.is_object()) continue;
    // A missing "request" counts as a launch; entries that attach to a running process have no
    // command to derive.
    const QString pedido = c.contains("request") ? textoDe(c["request"]) : QStringLiteral("launch");
    if (pedido != u"launch") continue;
    const QString programa = campo(c, "program").trimmed();
    // Editor variables such as ${file} are not expanded here, so a program that holds one is
    // skipped. A runtime that holds one is only ignored, and the type decides below.
    if (programa.isEmpty() || programa.contains(QLatin1String("${"))) continue;
    const QString tipo = campo(c, "type").toLower();
    const QString runtime = campo(c, "runtimeExecutable").trimmed();
    const QString a = argumentos(c);
    const QString args = a.isEmpty() ? QString() : u' ' + a;
    const QString p = ConfiguracoesExecucaoProjeto::_literal(programa);
    QString comando, debug;
    if (!runtime.isEmpty() && !runtime.contains(QLatin1String("${"))) {
      // An explicit runtime wins over the type and leaves the debug command empty.
      comando = ConfiguracoesExecucaoProjeto::_literal(runtime) + u' ' + p + args;
    } else if (tipo == u"node" || tipo == u"pwa-node") {
      comando = QStringLiteral("node ") + p + args;
      debug = QStringLiteral("node inspect ") + p + args;
    } else if (tipo == u"python" || tipo == u"debugpy") {
      comando = QStringLiteral("python ") + p + args;
      debug = QStringLiteral("python -m pdb ") + p + args;
    } else if (tipo == u"dart" && programa.contains(QLatin1String("lib/main.dart"))) {
      comando = QStringLiteral("flutter run -t ") + p + args;
      debug = QStringLiteral("flutter run --debug -t ") + p + args;
    } else if (tipo == u"dart") {
      comando = QStringLiteral("dart run ") + p + args;
      debug = QStringLiteral("dart --enable-vm-service run ") + p + args;
    } else if (tipo == u"go") {
      comando = QStringLiteral("go run ") + p + args;
      // With no arguments the trim removes the blank after the dashes: program "." gives dlv debug
      // "." --
      debug = QString(QStringLiteral("dlv debug ") + p + QStringLiteral(" -- ") + a).trimmed();
    } else {
      continue;
    }
    QString nome = campo(c, "name");
    if (nome.isEmpty()) nome = programa;
    l << ConfiguracaoExecucaoProjeto{nome.trimmed(), comando, debug, QStringLiteral(".vscode/launch.json")};
  }
}

} // namespace

QString ConfiguracoesExecucaoProjeto::_literal(const QString &texto) {
  QString t = texto;
  t.replace(QLatin1String("\""), QLatin1String("\\\""));
  return u'"' + t + u'"';
}

QString ConfiguracoesExecucaoProjeto::_semComentarios(const QString &s) {
  enum class Onde { fora, linha, bloco, texto, escape } onde = Onde::fora;
  QString r;
  r.reserve(s.size());
  // Where the last comma outside strings stands in `r`, while only white
  // space has followed it.
  qsizetype virgula = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    switch (onde) {
    case Onde::linha:
      if (c == u'\n') {
        r += c;
        onde = Onde::fora;
      }
      continue;
    case Onde::bloco:
      if (c == u'*' && i + 1 < s.size() && s[i + 1] == u'/') {
        ++i;
        onde = Onde::fora;
      }
      continue;
    case Onde::escape:
      r += c;
      onde = Onde::texto;
      continue;
    case Onde::texto:
      r += c;
      if (c == u'\\') onde = Onde::escape;
      else if (c == u'"') onde = Onde::fora;
      continue;
    case Onde::fora:
      break;
    }
    if (c == u'/' && i + 1 < s.size() && (s[i + 1] == u'/' || s[i + 1] == u'*')) {
      onde = s[i + 1] == u'/' ? Onde::linha : Onde::bloco;
      ++i;
      continue;
    }
    if ((c == u'}' || c == u']') && virgula >= 0) {
      // Removes the comma and the white space after it. In `{"a":1, // x` followed by a line with
      // `}`, the comma sits at index 6, the comment never reaches `r`, and the result is
      // `{"a":1}`. Only the last comma goes, so `[1,,]` stays invalid.
      r.remove(virgula, r.size() - virgula);
      virgula = -1;
    }
    // Taken before `c` is appended, so it is the comma's own index in `r`. Comments skip this step
    // and therefore do not cancel a pending comma.
    if (c == u',') virgula = r.size();
    else if (!c.isSpace()) virgula = -1;
    if (c == u'"') onde = Onde::texto;
    r += c;
  }
  return r;
}

QList<ConfiguracaoExecucaoProjeto> ConfiguracoesExecucaoProjeto::lerAgora(const QString &pasta) {
  QList<ConfiguracaoExecucaoProjeto> todas;
  const QString raiz = pasta.endsWith(u'/') ? pasta : pasta + u'/';
  // The order matters twice: of two equal entries the first is kept, and the cap favours the
  // earlier files.
  if (const auto j = lerJson(raiz + QStringLiteral(".vexora/run.json"))) doArquivoDeExecucao(*j, todas);
  if (const auto j = lerJson(raiz + QStringLiteral(".vscode/tasks.json"))) dasTarefas(*j, todas);
  if (const auto j = lerJson(raiz + QStringLiteral(".vscode/launch.json"))) dosLancamentos(*j, todas);
  QList<ConfiguracaoExecucaoProjeto> r;
  QSet<QString> vistas;
  for (const ConfiguracaoExecucaoProjeto &c : todas) {
    if (c.nome.trimmed().isEmpty() || c.comando.trimmed().isEmpty() || c.comando.size() > 4000 ||
        c.comando.contains(QChar(0)))
      continue;
    // Commands with a NUL were dropped above, so the last NUL in the key is the separator, and "a"
    // with "bc" cannot collide with "ab" with "c". Origin and debug command do not count.
    const QString chave = c.nome + QChar(0) + c.comando;
    if (vistas.contains(chave)) continue;
    vistas.insert(chave);
    r << c;
    if (r.size() == kMaximo) break;
  }
  return r;
}

QCoro::Task<QList<ConfiguracaoExecucaoProjeto>> ConfiguracoesExecucaoProjeto::descobrir(QString pasta) {
  // The folder is captured by value, since the worker runs apart from this coroutine's frame.
  const QFuture<QList<ConfiguracaoExecucaoProjeto>> f = QtConcurrent::run([pasta] { return lerAgora(pasta); });
  const QList<ConfiguracaoExecucaoProjeto> r = co_await f;
  co_return r;
}
