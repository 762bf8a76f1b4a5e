#pragma once

// The messages of the language-server protocol as plain values, the base
// framing, and the failures of the language-server client. QtCore only.

#include "data/base/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>

// The three kinds of failure the language-server client raises, each with
// the person's sentence.
class ErroLsp : public std::runtime_error {
public:
  explicit ErroLsp(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};
class ErroDeEntradaLsp : public ErroLsp {
  using ErroLsp::ErroLsp;
};
class ErroDeEstadoLsp : public ErroLsp {
  using ErroLsp::ErroLsp;
};
class ErroDeTempoLsp : public ErroLsp {
  using ErroLsp::ErroLsp;
};

// A chosen server: display name, full path of its executable, arguments.
struct ServidorLsp {
  QString nome;
  QString executavel;
  QStringList argumentos;
  // The settings the server starts with (its initializationOptions), also
  // the answer to its configuration requests for `secao`: a server that
  // would run the project's own code (build scripts, macros) runs with that
  // off, and a request answered empty must not turn it back on.
  QString secao{};
  Json configuracao{};
  // Its own documentation says it runs the project's code (a build tool's
  // scripts, a package manifest, analyzer plugins) with no way to turn that
  // off: it starts only once the person agrees for the folder.
  bool rodaCodigoDoProjeto = false;
  Json paraJson() const;
};

// The answer of one operation.
struct ResultadoLsp {
  QString servidor;
  QString operacao;
  Json dados;
  Json toJson() const;
};

// One document of a rename: its canonical path and its whole new text.
struct EdicaoLsp {
  QString caminho;
  QString texto;
  bool operator==(const EdicaoLsp &) const = default;
};

// A rename's edits, and the project's files of the same language that
// still name the old symbol as a whole word and were left out of them.
struct RenomeacaoLsp {
  QList<EdicaoLsp> edicoes;
  QStringList deFora;
};

// What goes to the server.
struct PedidoLsp {
  qint64 id = 0;
  QString metodo;
  Json params = Json::object();
  Json paraJson() const;
};
struct NotificacaoLsp {
  QString metodo;
  Json params = Json::object();
  Json paraJson() const;
};
// Our answer to a request of the server: a result, or an error.
struct RespostaAoServidor {
  Json id;
  Json resultado;
  std::optional<int> codigoDeErro;
  QString mensagemDeErro;
  Json paraJson() const;
};

// What comes from the server.
struct RespostaLsp {
  qint64 id = 0;
  Json resultado;             // null when absent
  std::optional<Json> erro;   // the "error" member when present and not null
};
struct PedidoDoServidor {
  Json id;
  QString metodo;
  Json params;
};
struct NotificacaoDoServidor {
  QString metodo;
  Json params;
};
using MensagemDoServidor = std::variant<std::monostate, RespostaLsp, PedidoDoServidor, NotificacaoDoServidor>;
// A value that is not one of the three is std::monostate (ignored).
// Takes the message's members over.
MensagemDoServidor lerMensagem(Json &&m);

// A JSON value as the failure texts show it: texts without quotes, an object
// as "{key: value, key: value}" in the server's order.
QString renderizarLsp(const Json &v);

// The base framing: "Content-Length: N\r\n\r\n" and the compact UTF-8 body.
QByteArray emQuadro(const Json &mensagem);

// Takes the server's output chunk by chunk and hands out whole messages. The
// header block and the body are capped: a server that goes past them, or
// sends a body that is not UTF-8 JSON, is broken and the reader says why
// (once broken it stays so and keeps nothing more).
class LeitorDeQuadros {
public:
  static constexpr qsizetype tetoDoCabecalho = 8 * 1024;
  static constexpr qsizetype tetoDoCorpo = 64 * 1024 * 1024;

  explicit LeitorDeQuadros(qsizetype tetoCabecalho = tetoDoCabecalho, qsizetype tetoCorpo = tetoDoCorpo)
      : _tetoCabecalho(tetoCabecalho), _tetoCorpo(tetoCorpo) {}
  void acrescentar(const QByteArray &pedaco);
  // The next whole message, or nothing until more arrives (or once broken).
  std::optional<Json> proximo();
  bool quebrado() const { return !_falha.isEmpty(); }
  QString falha() const { return _falha; }
  qsizetype guardados() const { return _buffer.size(); }

private:
  QByteArray _buffer;
  qsizetype _tetoCabecalho;
  qsizetype _tetoCorpo;
  QString _falha;
};

// The languageId of an opened document, by the file's extension.
QString linguagemLsp(const QString &caminho);

// The "file" URI of an absolute path, and its reverse: a local path only for
// a "file" URI with no host (or "localhost"), no query and no fragment.
QString uriDeArquivo(const QString &caminho);
std::optional<QString> caminhoDeUri(const QString &uri);
// Absolute and normalised with links resolved where the path exists (its
// longest existing head when it does not), ASCII letters folded on Windows:
// two ways of writing one place, a link included, compare equal.
QString caminhoCanonico(const QString &caminho);
// True when `caminho` is `raiz` or lies under it (both canonical).
bool dentroDe(const QString &raiz, const QString &caminho, bool aceitarIgual = true);
