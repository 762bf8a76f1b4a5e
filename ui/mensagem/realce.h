#pragma once

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QCoroTask>
#include <list>
#include <memory>
#include <optional>

// Code highlighting: the published highlighter (highlight.js) runs in a
// script engine on a worker thread; its node tree becomes styled spans.

struct EstiloDeCodigo {
  std::optional<QColor> cor;
  std::optional<QColor> fundo;
  std::optional<int> peso;
  std::optional<bool> italico;
  // `o` over this one: what `o` sets wins.
  EstiloDeCodigo sobre(const EstiloDeCodigo &o) const;
  bool operator==(const EstiloDeCodigo &) const = default;
};

using TemaDeCodigo = QHash<QString, EstiloDeCodigo>;

// Built once per brightness and kept; its address is its identity.
const TemaDeCodigo &temaCodigoVexora(bool escuro);

struct NoDeRealce {
  QString classe;          // token class names separated by spaces, or empty
  std::optional<QString> texto;  // a leaf has text, a branch children
  QList<NoDeRealce> filhos;
};

struct SpanDeCodigo {
  QString texto;
  std::optional<EstiloDeCodigo> estilo;
  QList<SpanDeCodigo> filhos;
  bool operator==(const SpanDeCodigo &) const = default;
};

QList<SpanDeCodigo> spansDeNos(const QList<NoDeRealce> &nos, const TemaDeCodigo &tema);

// A run of text with the style of every span around it merged.
struct TrechoDeCodigo {
  QString texto;
  EstiloDeCodigo estilo;
  bool operator==(const TrechoDeCodigo &) const = default;
};
QList<TrechoDeCodigo> achatar(const QList<SpanDeCodigo> &spans, const EstiloDeCodigo &base = {});
// Rich text of each line ("\n" splits lines).
QStringList htmlPorLinha(const QList<TrechoDeCodigo> &trechos);

// Language id for a file extension.
QString linguagemDaExtensao(const QString &extensao);

struct ResultadoDoRealce {
  bool ok = false;
  QList<NoDeRealce> nos;
  QString erro;
  // Made on the highlighter's thread when a theme was given: a long
  // block's spans take frames to build.
  QList<SpanDeCodigo> spans;
};

// Colours of the lines of an edited text, redone only from the last line
// whose state before the edit still holds up to the first line after it
// whose state comes out as it was. `spans` cover lines [desde, ate) of the
// text; lines from `ate` on keep the colours they had, moved by the lines
// the edit added or took.
struct TrechoRealcado {
  bool ok = false;
  QString erro;
  int desde = 0;
  int ate = 0;
  QList<SpanDeCodigo> spans;
};

// A TeX formula as MathJax draws it: a self-contained SVG.
struct ResultadoDaFormula {
  bool ok = false;
  QString svg;
  QString erro;
};

class MotorDoRealce;

class Realcador : public QObject {
  Q_OBJECT
public:
  explicit Realcador(QObject *parent = nullptr);
  ~Realcador() override;
  static Realcador &instance();

  // Parses on the worker. Fails (ok false) for an id the highlighter does
  // not know.
  // With a theme (one of the program's, which live as long as it), the
  // result brings its spans too.
  QFuture<ResultadoDoRealce> analisar(const QString &linguagem, const QString &texto,
                                      const TemaDeCodigo *tema = nullptr);

  // A text highlighted before as `base` (or none: -1), now `versao`: its
  // lines [0, primeira) and its last `finais` lines are those of `base`.
  // The highlighter keeps the states of a few versions per session.
  QFuture<TrechoRealcado> realcarEdicao(int sessao, int base, int versao, const QString &linguagem,
                                        const QString &texto, int primeira, int finais, const TemaDeCodigo *tema);
  void esquecerSessao(int sessao);
  static int novaSessao();

  // The whole text as spans, from the cache or the highlighter. Any failure
  // gives one unstyled span with the whole text.
  QCoro::Task<QList<SpanDeCodigo>> spansDeCodigo(QString linguagem, const TemaDeCodigo &tema, QString texto);
  // A cache hit without waiting, else none.
  std::optional<QList<SpanDeCodigo>> doCache(const QString &linguagem, const TemaDeCodigo &tema,
                                             const QString &texto);

  static constexpr int entradasDoCache = 96;
  static constexpr qsizetype maiorTextoNoCache = 65536;
  // Larger texts are shown without highlighting, so a huge block never holds
  // the worker for long.
  static constexpr qsizetype maiorTextoRealcado = 200000;

  // A TeX formula as SVG, made on the same worker (MathJax is loaded there
  // on the first formula). Inline or displayed.
  QFuture<ResultadoDaFormula> formula(const QString &tex, bool exibida);
  // The same through a cache of the last formulas; safe from any thread.
  QFuture<ResultadoDaFormula> formulaDoCache(const QString &tex, bool exibida);
  static constexpr qsizetype maiorFormula = 4000;
  static constexpr int formulasNoCache = 256;

  int tamanhoDoCache() const { return int(_cache.size()); }
  qint64 analisesFeitas() const { return _analises; }

private:
  struct Entrada {
    QString chave;
    QString texto;
    QList<SpanDeCodigo> spans;
  };
  QString chave(const QString &linguagem, const TemaDeCodigo &tema, const QString &texto) const;
  void guardar(const QString &chave, const QString &texto, const QList<SpanDeCodigo> &spans);
  void pararFio();

  QMutex _travaDasFormulas;
  QHash<QString, ResultadoDaFormula> _formulas;
  QStringList _ordemDasFormulas;
  QThread _fio;
  MotorDoRealce *_motor = nullptr;
  std::list<Entrada> _cache;  // least recently used first
  qint64 _analises = 0;
};
