/*
 * Turns the JSON a language server returns for definitions, hover and call hierarchy into
 * Portuguese text. Locations in their various shapes are first reduced to a URI with a line and
 * column counted from 1, then the URI is resolved against the project root. Inside the root it
 * becomes a relative path, and a definition also gets a few lines of source read from disk;
 * outside, the URI is shown unchanged and the file is not opened. Missing data mostly shortens the
 * answer or yields a "not found" sentence, while a malformed position number throws
 * ErroDeEstadoLsp and ends the rendering. No state is kept between calls.
 */
#include "core/codigo/lsp_resumo.h"

#include "data/base/texto.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace {

constexpr int maxDefinicoes = 5;
constexpr int maxChamadas = 30;
constexpr qsizetype maxHover = 1500;
constexpr qsizetype maxLinhaDoTrecho = 200;
// In bytes (2 MiB), compared with the file size before anything is read, so a huge file costs no
// memory.
constexpr qint64 maxArquivoDoTrecho = 2097152;

// A position member present but not a number fails the rendering.
int numeroDaPosicao(const Json &v, const char *chave) {
  if (!v.contains(chave)) throw ErroDeEstadoLsp(QStringLiteral("Posição sem ") + QString::fromUtf8(chave) + QLatin1Char('.'));
  const Json &n = v[chave];
  if (!n.is_number())
    throw ErroDeEstadoLsp(QStringLiteral("O servidor mandou uma posição que não é número: ") + json::qtexto(n));
  // An empty result means the number does not fit an int; it is reported as an error rather than
  // truncated to a wrong line.
  const auto i = json::comoInt(n);
  if (!i) throw ErroDeEstadoLsp(QStringLiteral("O servidor mandou uma posição fora do alcance: ") + json::qtexto(n));
  return *i;
}

// Trims the end only, unlike trimmed(): snippet lines must keep their indentation, and call
// entries their leading newline and spaces.
QString semFimEmBranco(const QString &s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

QString comoLinha(const ResumoLsp::Exibicao &e, const ResumoLsp::Local &l) {
  return e.texto + QLatin1Char(':') + QString::number(l.linha) + QLatin1Char(':') + QString::number(l.coluna);
}

} // namespace

// Two kinds of bad input part ways here: a missing URI, range, start, line or character gives
// nullopt and the caller goes on without the location, whereas a line or character of the wrong
// type throws from numeroDaPosicao.
std::optional<ResumoLsp::Local> ResumoLsp::_localDeIntervalo(const Json &uri, const Json &intervalo) {
  if (!uri.is_string() || !intervalo.is_object() || !intervalo.contains("start") || !intervalo["start"].is_object())
    return std::nullopt;
  const Json &inicio = intervalo["start"];
  if (!inicio.contains("line") || !inicio.contains("character")) return std::nullopt;
  const int linha = numeroDaPosicao(inicio, "line");
  const int caractere = numeroDaPosicao(inicio, "character");
  return Local{caractere + 1, linha + 1, json::qs(uri.get<std::string>())};
}

// Accepts null, a single object or an array, and both protocol shapes: Location (uri, range) and
// LocationLink (targetUri, targetRange). Entries that yield no location are dropped, so the size
// of the list can be smaller than what the server sent.
QList<ResumoLsp::Local> ResumoLsp::locaisDe(const Json &resultado) {
  QList<Json> l;
  if (resultado.is_array())
    for (const Json &e : resultado) l << e;
  else if (!resultado.is_null())
    l << resultado;
  QList<Local> r;
  for (const Json &e : l) {
    if (!e.is_object()) continue;
    const Json uri = e.contains("targetUri") ? e["targetUri"] : e.contains("uri") ? e["uri"] : Json();
    // The selection range covers just the name, while targetRange may start earlier, at a comment
    // or modifier, so the narrower one wins.
    const Json intervalo = e.contains("targetSelectionRange") ? e["targetSelectionRange"]
                           : e.contains("targetRange")        ? e["targetRange"]
                           : e.contains("range")              ? e["range"]
                                                              : Json();
    if (auto local = _localDeIntervalo(uri, intervalo)) r << *local;
  }
  return r;
}

// Both paths are made canonical before the comparison, so links and ".." do not distort it. When
// dentro is true, caminho is set; definicao relies on that to dereference it.
ResumoLsp::Exibicao ResumoLsp::_exibir(const QString &raiz, const QString &uri) {
  const auto local = caminhoDeUri(uri);
  if (local) {
    const QString c = caminhoCanonico(*local);
    const QString r = caminhoCanonico(raiz);
    if (dentroDe(r, c, false)) {
      // The extra 1 skips the separator: root "/p" and file "/p/src/a.cpp" give "src/a.cpp". A
      // root that already ends in a slash, such as "/", needs no extra step.
      QString rel = c.mid(r.size() + (r.endsWith(QLatin1Char('/')) ? 0 : 1));
      rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
      return Exibicao{c, true, rel};
    }
  }
  return Exibicao{std::nullopt, false, uri};
}

// Returns up to five numbered lines around the 1-based linha, with ">" marking the target. An
// empty string means no snippet, and the caller then shows just the location.
QString ResumoLsp::_trecho(const QString &caminho, int linha) {
  QFile f(caminho);
  if (linha < 1 || !QFileInfo(caminho).isFile() || f.size() > maxArquivoDoTrecho || !f.open(QIODevice::ReadOnly))
    return {};
  // Stateless makes a multi-byte sequence cut off at the end of the file count as an error too,
  // instead of being held for a next chunk.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = utf8.decode(f.readAll());
  if (utf8.hasError()) return {};
  // "\r\n" has to come first in the alternation, or each Windows line end would count as two
  // breaks and shift the numbering.
  static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
  QStringList linhas = texto.split(quebra);
  // Text ending in a line break splits into one extra empty item, which is not a line: "a\n" has
  // one line. An empty file keeps its single empty line.
  if (!linhas.isEmpty() && linhas.last().isEmpty() && texto.size() > 0) linhas.removeLast();
  const int n = int(linhas.size());
  if (linha > n) return {};
  const int de = std::clamp(linha - 2, 1, n), ate = std::clamp(linha + 2, 1, n);
  const int largura = int(QString::number(ate).size());
  QStringList saida;
  for (int i = de; i <= ate; ++i) {
    const QString t = semFimEmBranco(linhas.at(i - 1));
    saida << QString(i == linha ? QLatin1Char('>') : QLatin1Char(' ')) + QLatin1Char(' ') +
                 QString::number(i).rightJustified(largura, QLatin1Char(' ')) + QStringLiteral(" | ") +
                 texto::cortarCom(t, maxLinhaDoTrecho, QStringLiteral("…"));
  }
  return saida.join(QLatin1Char('\n'));
}

QString ResumoLsp::definicao(const Json &resultado, const QString &raiz, const QString &servidor) {
  const QList<Local> locais = locaisDe(resultado);
  if (locais.isEmpty())
    return QStringLiteral("O servidor ") + servidor +
           QStringLiteral(" não encontrou definição nesta posição. Confira linha/coluna (começam em 1 e devem cair "
                          "sobre o nome).");
  QString r;
  if (locais.size() == 1)
    r = QStringLiteral("Definição (") + servidor + QStringLiteral("):");
  else
    r = QStringLiteral("Definições (") + servidor + QStringLiteral("): ") + QString::number(locais.size());
  for (int i = 0; i < std::min<int>(maxDefinicoes, int(locais.size())); ++i) {
    const Local &l = locais.at(i);
    const Exibicao e = _exibir(raiz, l.uri);
    r += QLatin1Char('\n') + comoLinha(e, l);
    if (e.dentro) {
      const QString t = _trecho(*e.caminho, l.linha);
      if (!t.isEmpty()) r += QLatin1Char('\n') + t;
    } else {
      r += QStringLiteral(" (fora do projeto)");
    }
  }
  // The heading gives the full count and this line the remainder: 7 locations show 5 and "mais 2".
  if (locais.size() > maxDefinicoes)
    r += QStringLiteral("\n… mais ") + QString::number(locais.size() - maxDefinicoes) +
         QStringLiteral(" local(is) omitido(s).");
  return r;
}

QString ResumoLsp::textoDoHover(const Json &resultado) {
  if (!resultado.is_object()) return {};
  QStringList pedacos;
  // Calls itself for arrays, hence the std::function. Strings are taken as they are, objects
  // contribute their value, and anything else is ignored.
  const std::function<void(const Json &)> juntar = [&](const Json &v) {
    if (v.is_string()) {
      pedacos << json::qs(v.get<std::string>());
    } else if (v.is_array()) {
      for (const Json &e : v) juntar(e);
    } else if (v.is_object() && v.contains("value") && !v["value"].is_null()) {
      const QString valor = renderizarLsp(v["value"]);
      // A language without a kind is the older MarkedString form, whose value is bare code and
      // needs a fence. With a kind, the value is already formatted text.
      if (v.contains("language") && v["language"].is_string() && !v.contains("kind"))
        pedacos << QStringLiteral("```") + json::qs(v["language"].get<std::string>()) + QLatin1Char('\n') + valor +
                       QStringLiteral("\n```");
      else
        pedacos << valor;
    }
  };
  if (resultado.contains("contents")) juntar(resultado["contents"]);
  QStringList limpos;
  // Blank pieces are removed before joining, so a hover made only of whitespace ends up empty and
  // descricao reports that there is no description.
  for (const QString &p : pedacos)
    if (!p.trimmed().isEmpty()) limpos << p.trimmed();
  static const QRegularExpression linhasDemais(QStringLiteral("\n{3,}"));
  return limpos.join(QStringLiteral("\n\n")).replace(linhasDemais, QStringLiteral("\n\n")).trimmed();
}

QString ResumoLsp::descricao(const Json &resultado, const QString &servidor) {
  QString t = textoDoHover(resultado);
  if (t.isEmpty()) return QStringLiteral("O servidor ") + servidor + QStringLiteral(" não tem descrição para esta posição.");
  if (t.size() > maxHover) t = semFimEmBranco(texto::cortar(t, maxHover)) + QStringLiteral("…");
  return QStringLiteral("Descrição (") + servidor + QStringLiteral("):\n") + t;
}

std::optional<ResumoLsp::Local> ResumoLsp::_localDoItem(const Json &item) {
  if (!item.is_object()) return std::nullopt;
  const Json uri = item.contains("uri") ? item["uri"] : Json();
  const Json intervalo = item.contains("selectionRange") ? item["selectionRange"]
                         : item.contains("range")        ? item["range"]
                                                         : Json();
  return _localDeIntervalo(uri, intervalo);
}

QString ResumoLsp::chamadas(const Json &dadosRecebidos, const QString &raiz, const QString &servidor) {
  const Json dados = dadosRecebidos.is_object() ? dadosRecebidos : Json::object();
  const Json item = dados.contains("item") ? dados["item"] : Json();
  if (!item.is_object())
    return QStringLiteral("O servidor ") + servidor +
           QStringLiteral(" não reconheceu uma função ou método nesta posição. Aponte linha/coluna para o nome da "
                          "declaração ou chamada.");
  QString r = QStringLiteral("Chamadas de ") + (item.contains("name") ? renderizarLsp(item["name"]) : QStringLiteral("?"));
  if (const auto l = _localDoItem(item)) {
    const Exibicao e = _exibir(raiz, l->uri);
    r += QStringLiteral(" (") + e.texto + QLatin1Char(':') + QString::number(l->linha) + QLatin1Char(')');
  }
  r += QStringLiteral(" — ") + servidor;
  const auto secao = [&](const char *chave, const QString &titulo, const char *lado) {
    // An absent or null key leaves the section out altogether, while an empty list still prints
    // its title with "(0): nenhuma".
    if (!dados.contains(chave) || dados[chave].is_null()) return;
    QList<Json> lista;
    if (dados[chave].is_array())
      for (const Json &c : dados[chave])
        if (c.is_object()) lista << c;
    r += QLatin1Char('\n') + titulo + QStringLiteral(" (") + QString::number(lista.size()) + QStringLiteral("):");
    if (lista.isEmpty()) {
      r += QStringLiteral(" nenhuma");
      return;
    }
    for (int i = 0; i < std::min<int>(maxChamadas, int(lista.size())); ++i) {
      const Json &c = lista.at(i);
      // An entry without its from or to object prints nothing, yet it is counted in the title and
      // uses up one of the 30 places.
      if (!c.contains(lado) || !c[lado].is_object()) continue;
      const Json &o = c[lado];
      std::optional<Local> l;
      // fromRanges are the call sites inside the caller's file, so they fit the URI of "from" and
      // point at the call itself; only the first is shown. For "to" they would still refer to the
      // calling side, so the callee's own declaration is used.
      if (QLatin1String(lado) == QLatin1String("from") && c.contains("fromRanges") && c["fromRanges"].is_array() &&
          !c["fromRanges"].empty())
        l = _localDeIntervalo(o.contains("uri") ? o["uri"] : Json(), c["fromRanges"][0]);
      // Without a usable call site, the entry falls back to where the function is declared, and to
      // "?" if that is missing as well.
      if (!l) l = _localDoItem(o);
      const QString onde = l ? comoLinha(_exibir(raiz, l->uri), *l) : QStringLiteral("?");
      r += semFimEmBranco(QStringLiteral("\n  ") + onde + QLatin1Char(' ') +
                          (o.contains("name") ? renderizarLsp(o["name"]) : QString()));
    }
    if (lista.size() > maxChamadas)
      r += QStringLiteral("\n  … mais ") + QString::number(lista.size() - maxChamadas) + QStringLiteral(" omitida(s).");
  };
  secao("entrada", QStringLiteral("Quem chama"), "from");
  secao("saida", QStringLiteral("Chamadas feitas"), "to");
  return r;
}
