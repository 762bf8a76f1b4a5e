/*
 * Turns language-server messages into JSON and back, cuts the server's bytes into messages, and
 * converts between paths and URIs. Outgoing values become JSON through their paraJson and get
 * their length header from emQuadro. Incoming bytes gather in LeitorDeQuadros; one chunk may
 * complete several messages, so proximo has to be called until it gives nothing. lerMensagem then
 * tells responses, requests and notifications apart. dentroDe compares plain text, so both its
 * paths must have gone through caminhoCanonico first.
 */
#include "core/codigo/protocolo_lsp.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

Json ServidorLsp::paraJson() const {
  Json j = Json::object();
  j["nome"] = json::u8(nome);
  // The folder of the executable is left out; just its file name goes into the JSON.
  j["executavel"] = json::u8(QFileInfo(executavel).fileName());
  return j;
}

Json ResultadoLsp::toJson() const {
  Json j = Json::object();
  j["servidor"] = json::u8(servidor);
  j["operacao"] = json::u8(operacao);
  j["dados"] = dados;
  return j;
}

Json PedidoLsp::paraJson() const {
  Json j = Json::object();
  j["jsonrpc"] = "2.0";
  j["id"] = id;
  j["method"] = json::u8(metodo);
  j["params"] = params;
  return j;
}

Json NotificacaoLsp::paraJson() const {
  Json j = Json::object();
  j["jsonrpc"] = "2.0";
  j["method"] = json::u8(metodo);
  j["params"] = params;
  return j;
}

Json RespostaAoServidor::paraJson() const {
  Json j = Json::object();
  j["jsonrpc"] = "2.0";
  j["id"] = id;
  // JSON-RPC allows a result or an error, not both, so a result set beside an error code is left
  // out.
  if (codigoDeErro) {
    Json e = Json::object();
    e["code"] = *codigoDeErro;
    e["message"] = json::u8(mensagemDeErro);
    j["error"] = e;
  } else {
    j["result"] = resultado;
  }
  return j;
}

// Sorts by two members: no "method" means a response, "method" with a non-null id a request, and
// "method" alone a notification. So {"id":3,"result":null} is a response and {"method":"x"} a
// notification.
MensagemDoServidor lerMensagem(Json &&m) {
  if (!m.is_object()) return std::monostate{};
  const bool temMetodo = m.contains("method");
  if (!temMetodo) {
    // PedidoLsp numbers its requests with integers, so a response with another kind of id can
    // belong to none of them.
    if (!m.contains("id") || !m["id"].is_number()) return std::monostate{};
    const auto id = json::comoInteiro(m["id"]);
    if (!id) return std::monostate{};
    RespostaLsp r;
    r.id = *id;
    if (m.contains("result")) r.resultado = std::move(m["result"]);
    if (m.contains("error") && !m["error"].is_null()) r.erro = m["error"];
    return r;
  }
  // A "method" that is not text becomes an empty name, so a request still keeps the id its answer
  // needs.
  const QString metodo = m["method"].is_string() ? json::qs(m["method"].get<std::string>()) : QString();
  const Json params = m.contains("params") ? m["params"] : Json();
  if (m.contains("id") && !m["id"].is_null()) return PedidoDoServidor{m["id"], metodo, params};
  return NotificacaoDoServidor{metodo, params};
}

// Calls itself for nested values: {"a":["b","c"]} comes out as {a: [b, c]}.
QString renderizarLsp(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_object()) {
    QStringList partes;
    for (auto it = v.begin(); it != v.end(); ++it)
      partes << json::qs(it.key()) + QStringLiteral(": ") + renderizarLsp(it.value());
    return QLatin1Char('{') + partes.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  if (v.is_array()) {
    QStringList partes;
    for (const Json &e : v) partes << renderizarLsp(e);
    return QLatin1Char('[') + partes.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  return json::qtexto(v);
}

// The length counts UTF-8 bytes, not characters: {"a":"é"} has 9 characters but is announced as
// 10.
QByteArray emQuadro(const Json &mensagem) {
  const QByteArray corpo = QByteArray::fromStdString(json::texto(mensagem));
  return QByteArrayLiteral("Content-Length: ") + QByteArray::number(corpo.size()) + QByteArrayLiteral("\r\n\r\n") +
         corpo;
}

void LeitorDeQuadros::acrescentar(const QByteArray &pedaco) {
  if (quebrado()) return;
  _buffer.append(pedaco);
}

std::optional<Json> LeitorDeQuadros::proximo() {
  static const QRegularExpression comprimento(QStringLiteral("Content-Length:\\s*(\\d+)"),
                                              QRegularExpression::CaseInsensitiveOption);
  // Goes round again just after skipping a header block without a length; the other paths return.
  while (!quebrado()) {
    const qsizetype fim = _buffer.indexOf("\r\n\r\n");
    if (fim < 0) {
      // A header that never ends would keep everything the server sends.
      if (_buffer.size() > _tetoCabecalho) {
        _falha = QStringLiteral("cabeçalho sem fim");
        _buffer.clear();
      }
      return std::nullopt;
    }
    // A complete header can arrive in one chunk, past the check above, so its size is tested here
    // too.
    if (fim > _tetoCabecalho) {
      _falha = QStringLiteral("cabeçalho grande demais");
      _buffer.clear();
      return std::nullopt;
    }
    const QByteArray cabecalho = _buffer.left(fim);
    for (const char c : cabecalho) {
      if (static_cast<unsigned char>(c) > 127) {
        _falha = QStringLiteral("cabeçalho que não é ASCII");
        _buffer.clear();
        return std::nullopt;
      }
    }
    const auto m = comprimento.match(QString::fromLatin1(cabecalho));
    if (!m.hasMatch()) {
      _buffer.remove(0, fim + 4);
      continue;
    }
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    // Too many digits for 64 bits make `ok` false and count as too large. Testing n here also
    // keeps the sums below from overflowing.
    if (!ok || n > _tetoCorpo) {
      _falha = QStringLiteral("corpo de ") + m.captured(1) + QStringLiteral(" bytes, acima do limite");
      _buffer.clear();
      return std::nullopt;
    }
    // The header stays in the buffer and is read again on the next call. With "Content-Length:
    // 10", fim is 18 and the body starts at 22, so 30 bytes hold 8 of the 10 and the reader waits
    // for 32.
    if (_buffer.size() - fim - 4 < n) {
      // A large body comes in many pieces: room for all of it once.
      _buffer.reserve(fim + 4 + n);
      return std::nullopt;
    }
    // Checked and parsed where it lies, with no copy or conversion.
    const char *corpo = _buffer.constData() + fim + 4;
    if (!QUtf8StringView(corpo, n).isValidUtf8()) {
      _falha = QStringLiteral("corpo que não é UTF-8");
      _buffer.clear();
      return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw.
    Json valor = Json::parse(corpo, corpo + n, nullptr, false);
    if (valor.is_discarded()) {
      _falha = QStringLiteral("corpo que não é JSON");
      _buffer.clear();
      return std::nullopt;
    }
    // The buffer may change from here on, because `corpo` points into it and parsing is done.
    // Bytes of a following message must stay, now at the front.
    if (_buffer.size() == fim + 4 + n) _buffer.clear();
    else _buffer.remove(0, fim + 4 + n);
    return valor;
  }
  return std::nullopt;
}

QString linguagemLsp(const QString &caminho) {
  const QString nome = QFileInfo(caminho).fileName();
  const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
  // The dot is kept to match the table, and a name that is just ".py" counts as having that
  // extension.
  const QString ext = ponto < 0 ? QString() : nome.mid(ponto).toLower();
  static const QList<std::pair<QString, QString>> tabela = {
      {QStringLiteral(".dart"), QStringLiteral("dart")},
      {QStringLiteral(".js"), QStringLiteral("javascript")},
      {QStringLiteral(".jsx"), QStringLiteral("javascriptreact")},
      {QStringLiteral(".ts"), QStringLiteral("typescript")},
      {QStringLiteral(".tsx"), QStringLiteral("typescriptreact")},
      {QStringLiteral(".py"), QStringLiteral("python")},
      {QStringLiteral(".go"), QStringLiteral("go")},
      {QStringLiteral(".rs"), QStringLiteral("rust")},
      {QStringLiteral(".c"), QStringLiteral("c")},
      {QStringLiteral(".cc"), QStringLiteral("cpp")},
      {QStringLiteral(".cpp"), QStringLiteral("cpp")},
      {QStringLiteral(".h"), QStringLiteral("cpp")},
      {QStringLiteral(".hpp"), QStringLiteral("cpp")},
      {QStringLiteral(".php"), QStringLiteral("php")},
      {QStringLiteral(".java"), QStringLiteral("java")},
      {QStringLiteral(".kt"), QStringLiteral("kotlin")},
      {QStringLiteral(".kts"), QStringLiteral("kotlin")},
      {QStringLiteral(".cs"), QStringLiteral("csharp")},
      {QStringLiteral(".rb"), QStringLiteral("ruby")},
      {QStringLiteral(".swift"), QStringLiteral("swift")},
  };
  for (const auto &[e, id] : tabela)
    if (e == ext) return id;
  return QStringLiteral("plaintext");
}

QString uriDeArquivo(const QString &caminho) {
  return QUrl::fromLocalFile(caminho).toString(QUrl::FullyEncoded);
}

std::optional<QString> caminhoDeUri(const QString &uri) {
  const QUrl u(uri, QUrl::StrictMode);
  if (!u.isValid() || u.scheme() != QLatin1String("file")) return std::nullopt;
  if (!u.host().isEmpty() && u.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  if (u.hasQuery() || u.hasFragment()) return std::nullopt;
  QUrl semHost = u;
  // With a host left in, toLocalFile would give a network path such as //localhost/dir.
  semHost.setHost(QString());
  const QString local = semHost.toLocalFile();
  if (local.isEmpty() || !QDir::isAbsolutePath(local)) return std::nullopt;
  return local;
}

// Takes names off the end until the head exists, then puts them back after the resolved head. If
// /p links to /q and holds no "novo", /p/novo/a.txt shrinks to /p with "novo/a.txt" left over, and
// gives /q/novo/a.txt.
QString caminhoCanonico(const QString &caminho) {
  const QString limpo = QDir::cleanPath(QDir(caminho).absolutePath());
  QString cabeca = limpo;
  QString resto;
  // Links are resolved in the longest head that exists: a link inside the
  // project that points out of it must not pass for a path inside.
  while (true) {
    const QString real = QFileInfo(cabeca).canonicalFilePath();
    if (!real.isEmpty()) {
      QString r = resto.isEmpty() ? real : QDir::cleanPath(real + QLatin1Char('/') + resto);
#ifdef Q_OS_WIN
      for (QChar &c : r)
        if (c.unicode() < 128) c = c.toLower();
#endif
      return r;
    }
    const qsizetype barra = cabeca.lastIndexOf(QLatin1Char('/'));
    // No head is left to try, so the cleaned path is used without resolving links.
    if (barra <= 0) break;
    resto = resto.isEmpty() ? cabeca.mid(barra + 1) : cabeca.mid(barra + 1) + QLatin1Char('/') + resto;
    cabeca = cabeca.left(barra);
  }
  QString r = limpo;
#ifdef Q_OS_WIN
  for (QChar &c : r)
    if (c.unicode() < 128) c = c.toLower();
#endif
  return r;
}

bool dentroDe(const QString &raiz, const QString &caminho, bool aceitarIgual) {
  if (caminho == raiz) return aceitarIgual;
  // The slash keeps /p/ab from passing as inside /p/a. A root that already ends in one, such as /,
  // must not get a second, or nothing would match.
  const QString prefixo = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
  return caminho.startsWith(prefixo);
}
