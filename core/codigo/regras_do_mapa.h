#pragma once

// What the project index decides about one file, as pure functions of a
// path, a text or a marker file's content. Only `Ignorador::criar` and
// `lerMarcadores` touch the disk; both are called from the walk's worker.

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

namespace regras_do_mapa {

struct RegraDeIgnorar {
  bool negar = false;
  QRegularExpression regex;
};

// The root's ".gitignore" and ".vexoraignore" rules, in order; the last
// matching rule wins. Rules that are a plain name, a "*suffix" or a plain
// path are looked up by hash instead of being matched one by one, so a file
// costs a few lookups however many rules there are; only the other globs
// are matched as expressions, from the last one back.
struct Ignorador {
  QList<RegraDeIgnorar> regras;
  bool ignora(const QString &relativo) const;
  // Lines of one ignore file (bytes as read); a file that is not UTF-8
  // contributes nothing. Patterns past the caps are dropped and logged so a
  // hostile file cannot make the walk unbounded.
  void acrescentar(const QByteArray &conteudo, const QString &origem);
  static Ignorador criar(const QString &raiz);

 private:
  // The highest rule index of each key; a folder rule also matches what is
  // under a matching segment.
  struct Indice {
    QHash<QString, int> arquivo, pasta;
  };
  Indice _nomes, _sufixos, _caminhos;
  QList<int> _expressoes;
  void indexar(QString padrao, int indice);
};

inline constexpr int kMaxRegras = 2000;
inline constexpr int kMaxComprimentoDaRegra = 400;

// The pattern's regular expression (case-sensitive); `[` and `]` stand for
// themselves.
QString glob(QString padrao);
bool deveIgnorar(QString relativo, const Ignorador &ignorador);
// A file name (in lower case) that holds secrets: ".env" and its variants,
// credentials, anything named "secret", SSH private keys.
bool nomeSecreto(const QString &nomeEmMinusculas);
// What a preview server never serves: anything under ".git" or ".vexora", a
// path with a secret name in any segment, and key and certificate stores.
bool caminhoSecreto(QString relativo);
QString linguagem(const QString &caminho);
QStringList simbolos(const QString &texto, const QString &linguagem);
QStringList importacoes(const QString &texto, const QString &linguagem);
bool ehTeste(const QString &relativo);
bool ehMarcador(const QString &relativo);
// Calls `cada` with each dependency of a "pubspec.yaml" until it answers false.
void dependenciasYaml(const QString &texto, const std::function<bool(const QString &)> &cada);
// The commands and dependencies one marker file adds (pure form of
// `lerMarcadores`, by its lower-cased file name).
void lerMarcador(const QString &nome, const QString &texto, QStringList &comandos, QStringList &dependencias);
void lerMarcadores(const QString &raiz, const QStringList &marcadores, QStringList &comandos,
                   QStringList &dependencias);

}  // namespace regras_do_mapa
