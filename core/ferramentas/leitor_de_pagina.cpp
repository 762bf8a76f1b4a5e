#include "core/ferramentas/leitor_de_pagina.h"

#include "core/ferramentas/corpo_comprimido.h"
#include "llm/http.h"
#include "llm/llm_transport.h"

#include <QStringDecoder>

using namespace std::chrono;

QByteArray agenteDaWeb() { return "VexoraZade/" + versaoDoApp().toUtf8() + " (+vexora.app)"; }

// ---------------------------------------------------------------- reader

milliseconds &LeitorDePagina::limiteDaCabeca() {
  static milliseconds m{30000};
  return m;
}

milliseconds &LeitorDePagina::limiteDoCorpo() {
  static milliseconds m{30000};
  return m;
}

namespace {

const QString kRedirecionaRecusado = QStringLiteral("Essa página redireciona para um endereço que eu não abro.");

struct Lida {
  int status = 0;
  QByteArray local;
  QByteArray tipo;
  QByteArray corpo;
};

// One GET to a checked address; the body stops at the cap (without the
// chunk that crosses it) and at the time limit.
QCoro::Task<Lida> buscar(QUrl url, QHostAddress conectarEm) {
  PedidoHttp p;
  p.url = url;
  p.seguirRedirecoes = false;
  p.conectarEm = conectarEm;
  p.cabecalhos = {cabecalho("User-Agent", agenteDaWeb()), cabecalho("Accept", "text/html, text/plain, */*")};
  std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, LeitorDePagina::limiteDaCabeca());
  Lida l;
  l.status = r->status();
  l.local = r->cabecalho("location");
  l.tipo = r->cabecalho("content-type");
  if (l.status >= 300) co_return l;
  // The cap counts the page as it expands, when it comes compressed.
  CorpoComprimido comprimido(r->cabecalho("content-encoding"));
  if (!comprimido.conhecido()) throw std::runtime_error("codificação desconhecida");
  const auto fim = steady_clock::now() + LeitorDePagina::limiteDoCorpo();
  while (true) {
    const auto resta = duration_cast<milliseconds>(fim - steady_clock::now());
    if (resta.count() <= 0) break;  // what came in time is the page
    std::optional<QByteArray> pedaco;
    const auto antes = steady_clock::now();
    try {
      pedaco = co_await r->proximoPedaco(resta);
    } catch (const LlmException &) {
      // Out of time: what came in time is the page.
      if (steady_clock::now() - antes + milliseconds(20) < resta) throw;
      break;
    }
    if (!pedaco) break;
    const QByteArray claro = comprimido.alimentar(*pedaco, LeitorDePagina::kMaximoDoCorpo - l.corpo.size());
    if (l.corpo.size() + claro.size() > LeitorDePagina::kMaximoDoCorpo) break;
    l.corpo += claro;
  }
  co_return l;
}

} // namespace

QCoro::Task<std::optional<QString>> LeitorDePagina::_lerPagina(QString endereco) {
  try {
    const QUrl url(endereco.trimmed());
    const std::variant<QHostAddress, QString> c = co_await CercaDePagina::conferir(url);
    if (std::holds_alternative<QString>(c)) co_return std::nullopt;
    std::optional<QString> r = co_await _lerPaginaEm(url, std::get<QHostAddress>(c));
    co_return r;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> LeitorDePagina::_lerPaginaEm(QUrl url, QHostAddress conectarEm) {
  try {
    const Lida l = co_await buscar(url, conectarEm);
    if (l.status >= 300 && l.status <= 399) {
      if (l.local.isEmpty()) co_return std::nullopt;
      const QUrl alvo = url.resolved(QUrl::fromEncoded(l.local));
      const std::variant<QHostAddress, QString> c2 = co_await CercaDePagina::conferir(alvo);
      if (std::holds_alternative<QString>(c2)) co_return kRedirecionaRecusado;
      std::optional<QString> final = co_await _lerPaginaFinal(alvo, std::get<QHostAddress>(c2));
      co_return final;
    }
    if (l.status >= 400) co_return std::nullopt;
    co_return _texto(_decodificar(l.corpo, l.tipo));
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> LeitorDePagina::_lerPaginaFinal(QUrl endereco, QHostAddress conectarEm) {
  try {
    const Lida l = co_await buscar(endereco, conectarEm);
    if (l.status >= 400) co_return std::nullopt;
    // A second redirect is not followed: its empty body is the page.
    co_return _texto(_decodificar(l.corpo, l.tipo));
  } catch (...) {
    co_return std::nullopt;
  }
}

namespace {

// The character set a name stands for; the Western ones of old read as
// Latin-1, whose letters they share.
std::optional<QStringConverter::Encoding> codificacao(QByteArray nome) {
  nome = nome.trimmed().toLower();
  if (nome.isEmpty()) return std::nullopt;
  if (nome == "windows-1252" || nome == "cp1252" || nome == "iso-8859-15" || nome == "latin1" || nome == "ascii" ||
      nome == "us-ascii")
    return QStringConverter::Latin1;
  return QStringConverter::encodingForName(nome.constData());
}

QByteArray nomeDepoisDeCharset(const QByteArray &texto) {
  const qsizetype i = texto.toLower().indexOf("charset=");
  if (i < 0) return {};
  QByteArray n = texto.mid(i + 8, 40);
  while (!n.isEmpty() && (n[0] == '"' || n[0] == '\'')) n.remove(0, 1);
  qsizetype fim = 0;
  while (fim < n.size() && (std::isalnum(uchar(n[fim])) || n[fim] == '-' || n[fim] == '_')) ++fim;
  return n.left(fim);
}

} // namespace

QString LeitorDePagina::_decodificar(const QByteArray &bytes, const QByteArray &tipoDeConteudo) {
  std::optional<QStringConverter::Encoding> cod = codificacao(nomeDepoisDeCharset(tipoDeConteudo));
  if (!cod) cod = QStringConverter::encodingForData(bytes.left(4));  // a byte-order mark
  if (!cod) cod = codificacao(nomeDepoisDeCharset(bytes.left(4096)));
  QStringDecoder d(cod.value_or(QStringConverter::Utf8));
  return d.decode(bytes);
}

namespace {

// Every "<script…>…</script>" (its opening tag's name in any case) becomes a
// space. Once an opening or a closing is missing, no later one matches
// either: the pass stops there, so it stays linear on unclosed openings.
QString semBlocos(const QString &t, QLatin1String abre, QLatin1String fecha, bool precisaDoMaior) {
  QString r;
  r.reserve(t.size());
  qsizetype i = 0;
  while (true) {
    const qsizetype a = t.indexOf(abre, i, Qt::CaseInsensitive);
    if (a < 0) break;
    qsizetype corpo = a + abre.size();
    if (precisaDoMaior) {
      const qsizetype maior = t.indexOf(u'>', corpo);
      if (maior < 0) break;
      corpo = maior + 1;
    }
    const qsizetype f = t.indexOf(fecha, corpo, Qt::CaseInsensitive);
    if (f < 0) break;
    r += QStringView(t).mid(i, a - i);
    r += u' ';
    i = f + fecha.size();
  }
  r += QStringView(t).mid(i);
  return r;
}

bool quebraDeLinha(QStringView tag) {
  // The tag's text after "<": br, /p, /div, /li, /h1-6, then anything.
  static const QLatin1String nomes[] = {QLatin1String("br"), QLatin1String("/p"), QLatin1String("/div"),
                                        QLatin1String("/li")};
  for (const QLatin1String &n : nomes)
    if (tag.startsWith(n, Qt::CaseInsensitive)) return true;
  return tag.size() >= 3 && tag.startsWith(QLatin1String("/h"), Qt::CaseInsensitive) && tag[2] >= u'1' && tag[2] <= u'6';
}

QString semEtiquetas(const QString &t) {
  QString r;
  r.reserve(t.size());
  qsizetype i = 0;
  while (i < t.size()) {
    const qsizetype a = t.indexOf(u'<', i);
    if (a < 0) break;
    const qsizetype f = t.indexOf(u'>', a + 1);
    if (f < 0) break;  // no ">" further on: nothing more is a tag
    if (f == a + 1) {   // "<>" is no tag
      r += QStringView(t).mid(i, a + 1 - i);
      i = a + 1;
      continue;
    }
    r += QStringView(t).mid(i, a - i);
    r += quebraDeLinha(QStringView(t).mid(a + 1, f - a - 1)) ? u'\n' : u' ';
    i = f + 1;
  }
  r += QStringView(t).mid(i);
  return r;
}

QString espacosArrumados(const QString &t) {
  QString r;
  r.reserve(t.size());
  const qsizetype n = t.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = t[i];
    if (c == u' ' || c == u'\t') {
      while (i < n && (t[i] == u' ' || t[i] == u'\t')) ++i;
      r += u' ';
      continue;
    }
    if (c == u'\n') {
      // "\n\s*\n+" becomes one empty line; the blanks after its last line
      // break stay.
      qsizetype j = i + 1, ultima = -1;
      while (j < n && t[j].isSpace()) {
        if (t[j] == u'\n') ultima = j;
        ++j;
      }
      if (ultima < 0) {
        r += u'\n';
        ++i;
      } else {
        r += QLatin1String("\n\n");
        i = ultima + 1;
      }
      continue;
    }
    r += c;
    ++i;
  }
  return r.trimmed();
}

} // namespace

QString LeitorDePagina::_texto(const QString &html) {
  QString t = semBlocos(html, QLatin1String("<script"), QLatin1String("</script>"), true);
  t = semBlocos(t, QLatin1String("<style"), QLatin1String("</style>"), true);
  t = semBlocos(t, QLatin1String("<!--"), QLatin1String("-->"), false);
  t = semEtiquetas(t);
  t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  t.replace(QLatin1String("&lt;"), QLatin1String("<"));
  t.replace(QLatin1String("&gt;"), QLatin1String(">"));
  t.replace(QLatin1String("&quot;"), QLatin1String("\""));
  t.replace(QLatin1String("&#39;"), QLatin1String("'"));
  t = espacosArrumados(t);
  if (t.size() > kMaximoDoTexto) {
    t.truncate(kMaximoDoTexto);
    if (t.back().isHighSurrogate()) t.chop(1);
    t += QStringLiteral("\n\n[...página cortada aqui: ela é maior que o que cabe numa resposta]");
  }
  return t;
}
