/*
 * Reads and writes the stored index of a project and picks the files that matter for a request.
 * Loading goes through small field helpers that throw a private exception on a value of the wrong
 * kind, and the two fromJson functions turn that into an empty result. For a request, relevantes
 * scores the files by words, git activity and imports; diretoriosRelevantes and contextoPara both
 * build on its answer. Scoring works on the lists held by the map and leaves them unchanged. File
 * paths go through caminhoNumaLinha before they enter the map text.
 */
#include "core/codigo/mapa_do_projeto.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Thrown by the field helpers to abandon a read from any depth. Both fromJson functions catch it
// and return nothing, so it does not reach their callers.
struct LeituraFalhou {};

// Lenient on purpose of reading: a value that is not text becomes its JSON form, so the number 12
// reads as "12". Null gives an empty string.
QString comoTexto(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qs(v.dump());
}

// Numbers truncate; one that does not fit 64 bits fails the whole read.
qint64 comoInteiro(const Json &j, const char *k) {
  // A missing key and an explicit null both read as 0; only a value of another kind, such as text,
  // fails the read.
  if (!j.contains(k) || j[k].is_null()) return 0;
  const Json &v = j[k];
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_number_unsigned()) {
    if (v.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) throw LeituraFalhou{};
    return qint64(v.get<quint64>());
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // The bound sits a little under the 64-bit limit, because converting a double outside the
    // integer range is undefined behaviour. 12.9 passes and becomes 12; an infinite value is
    // refused here too.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw LeituraFalhou{};
    return qint64(d);
  }
  throw LeituraFalhou{};
}

QString campoTexto(const Json &j, const char *k) { return j.contains(k) ? comoTexto(j[k]) : QString(); }

// A missing or null key is an empty list, but any other kind fails the read. Null elements stay in
// the list as empty strings, so positions and size are kept.
QStringList campoLista(const Json &j, const char *k) {
  QStringList r;
  if (!j.contains(k) || j[k].is_null()) return r;
  if (!j[k].is_array()) throw LeituraFalhou{};
  for (const Json &e : j[k]) r << comoTexto(e);
  return r;
}

QList<std::pair<QString, qint64>> campoMapa(const Json &j, const char *k) {
  QList<std::pair<QString, qint64>> r;
  if (!j.contains(k) || j[k].is_null()) return r;
  if (!j[k].is_object()) throw LeituraFalhou{};
  for (auto it = j[k].begin(); it != j[k].end(); ++it) {
    // Each value is wrapped in a one-key object so that comoInteiro applies the same rules to it:
    // null counts as 0, fractions are cut and text fails the read.
    Json um = Json::object();
    um["v"] = it.value();
    r.append({json::qs(it.key()), comoInteiro(um, "v")});
  }
  return r;
}

// Unlike the other helpers this one does not throw: a flag that is missing or not a boolean reads
// as false.
bool verdadeiro(const Json &j, const char *k) { return j.contains(k) && j[k].is_boolean() && j[k].get<bool>(); }

// If a name appears twice in the pairs, the later value replaces the earlier one, since an object
// holds one value per key.
Json mapaJson(const QList<std::pair<QString, qint64>> &m) {
  Json o = Json::object();
  for (const auto &[k, v] : m) o[k.toStdString()] = v;
  return o;
}

Json listaJson(const QStringList &l) {
  Json a = Json::array();
  for (const QString &s : l) a.push_back(s.toStdString());
  return a;
}

// Linear search; the first match wins and an unknown name counts as 0, which relevantes relies on
// for files without git activity.
qint64 valorDe(const QList<std::pair<QString, qint64>> &m, const QString &k) {
  for (const auto &[n, v] : m)
    if (n == k) return v;
  return 0;
}

QString nomeDoArquivo(const QString &caminho) {
  const qsizetype i = caminho.lastIndexOf(u'/');
  return i < 0 ? caminho : caminho.mid(i + 1);
}

}  // namespace

Json ArquivoIndexado::toJson() const {
  Json j = Json::object();
  j["caminho"] = caminho.toStdString();
  j["tamanho"] = tamanho;
  j["modificado_em"] = modificadoEm;
  j["linguagem"] = linguagem.toStdString();
  // Empty lists and a false flag are left out to keep the document small. fromJson gives the same
  // defaults for absent keys, so a file survives the round trip unchanged.
  if (!simbolos.isEmpty()) j["simbolos"] = listaJson(simbolos);
  if (!importacoes.isEmpty()) j["importacoes"] = listaJson(importacoes);
  if (teste) j["teste"] = true;
  return j;
}

std::optional<ArquivoIndexado> ArquivoIndexado::fromJson(const Json &j) {
  if (!j.is_object()) return std::nullopt;
  try {
    ArquivoIndexado a;
    a.caminho = campoTexto(j, "caminho");
    a.tamanho = comoInteiro(j, "tamanho");
    a.modificadoEm = comoInteiro(j, "modificado_em");
    a.linguagem = campoTexto(j, "linguagem");
    a.simbolos = campoLista(j, "simbolos");
    a.teste = verdadeiro(j, "teste");
    a.importacoes = campoLista(j, "importacoes");
    return a;
  } catch (const LeituraFalhou &) {
    return std::nullopt;
  }
}

Json MapaDoProjeto::toJson() const {
  Json j = Json::object();
  j["versao"] = 1;
  j["raiz"] = raiz.toStdString();
  j["atualizado_em"] = atualizadoEm;
  Json a = Json::array();
  for (const ArquivoIndexado &f : arquivos) a.push_back(f.toJson());
  j["arquivos"] = std::move(a);
  j["linguagens"] = mapaJson(linguagens);
  j["marcadores"] = listaJson(marcadores);
  j["dependencias"] = listaJson(dependencias);
  j["comandos"] = listaJson(comandos);
  if (!atividadeGit.isEmpty()) j["atividade_git"] = mapaJson(atividadeGit);
  if (truncado) j["truncado"] = true;
  return j;
}

std::optional<MapaDoProjeto> MapaDoProjeto::fromJson(const Json &j) {
  if (!j.is_object() || !j.contains("versao") || !j["versao"].is_number()) return std::nullopt;
  // The version is compared after truncation, before any other field is read, so an index of
  // another version is refused whatever its contents look like.
  if (std::trunc(j["versao"].get<double>()) != 1.0) return std::nullopt;
  try {
    MapaDoProjeto m;
    m.raiz = campoTexto(j, "raiz");
    m.atualizadoEm = comoInteiro(j, "atualizado_em");
    if (j.contains("arquivos") && !j["arquivos"].is_null()) {
      if (!j["arquivos"].is_array()) return std::nullopt;
      for (const Json &e : j["arquivos"]) {
        // Two levels of tolerance: an element that is not an object is skipped, while an object
        // with an unreadable field discards the whole index. An entry without a path is dropped
        // just below, since nothing could refer to it.
        if (!e.is_object()) continue;
        std::optional<ArquivoIndexado> a = ArquivoIndexado::fromJson(e);
        if (!a) return std::nullopt;
        if (!a->caminho.isEmpty()) m.arquivos.append(std::move(*a));
      }
    }
    m.linguagens = campoMapa(j, "linguagens");
    m.marcadores = campoLista(j, "marcadores");
    m.dependencias = campoLista(j, "dependencias");
    m.comandos = campoLista(j, "comandos");
    m.truncado = verdadeiro(j, "truncado");
    m.atividadeGit = campoMapa(j, "atividade_git");
    return m;
  } catch (const LeituraFalhou &) {
    return std::nullopt;
  }
}

int MapaDoProjeto::testes() const {
  return int(std::count_if(arquivos.begin(), arquivos.end(), [](const ArquivoIndexado &a) { return a.teste; }));
}

// Returns at most 18 files, best first. For "corrija o leitor.cpp" the words are "corrija" and
// "leitor.cpp". The file src/leitor.cpp gets 10 for its path, and git activity of 9 adds a capped
// 6, making 16. A file whose only link is importing "src/leitor.h" gets 3. If no file scores at
// all, a general selection is returned instead.
QList<ArquivoIndexado> MapaDoProjeto::relevantes(const QString &pedido) const {
  const QString baixo = pedido.toLower();
  // A word needs a letter or underscore first and three characters in total. Dots, hyphens and
  // slashes may follow, so file names and paths in the request stay in one piece.
  static const QRegularExpression palavra(QStringLiteral("[A-Za-zÀ-ÿ_][A-Za-zÀ-ÿ0-9_.\\-/]{2,}"));
  static const QSet<QString> comuns = {QStringLiteral("para"), QStringLiteral("com"),   QStringLiteral("uma"),
                                       QStringLiteral("que"),  QStringLiteral("por"),   QStringLiteral("isso"),
                                       QStringLiteral("este"), QStringLiteral("essa"),  QStringLiteral("arquivo"),
                                       QStringLiteral("projeto")};
  QStringList palavras;
  for (auto it = palavra.globalMatch(baixo); it.hasNext();) {
    const QString w = it.next().captured(0);
    // Words are kept once, so repeating one in the request does not raise any score. Common words
    // are dropped only on an exact match.
    if (!comuns.contains(w) && !palavras.contains(w)) palavras << w;
  }
  const bool pedeTeste = baixo.contains(u"test");
  QList<int> pontos(arquivos.size(), 0);
  QList<bool> pontuado(arquivos.size(), false);
  for (qsizetype i = 0; i < arquivos.size(); ++i) {
    const ArquivoIndexado &a = arquivos[i];
    const QString p = a.caminho.toLower();
    const QString s = a.simbolos.join(u' ').toLower();
    const QString imp = a.importacoes.join(u' ').toLower();
    int n = 0;
    for (const QString &w : palavras) {
      // A word with a dot is probably a file name, so it weighs more in the path than a plain
      // word. Matching is by substring: "mapa" also hits "mapa_do_projeto".
      if (p.contains(w)) n += w.contains(u'.') ? 10 : 4;
      if (s.contains(w)) n += 7;
      if (imp.contains(w)) n += 4;
    }
    // This can be the only points a test file gets, so a request that mentions tests brings in
    // test files even when no word matches.
    if (a.teste && pedeTeste) n += 2;
    if (n > 0) {
      // Git activity only ranks files that already scored; it cannot bring in a file by itself.
      // The clamp keeps a very busy file from outweighing a direct match.
      n += int(std::clamp<qint64>(valorDe(atividadeGit, a.caminho), 0, 6));
      pontos[i] = n;
      pontuado[i] = true;
    }
  }
  // Second pass: files that import something named like a scored file. The stems are gathered in
  // full before any points are added, so the effect reaches one step and does not spread along
  // import chains.
  QStringList vizinhos;
  for (qsizetype i = 0; i < arquivos.size(); ++i) {
    if (!pontuado[i]) continue;
    QString nome = nomeDoArquivo(arquivos[i].caminho).toLower();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    // A dot at position 0 is not an extension, so ".gitignore" keeps its whole name. Stems of one
    // character are ignored below because they would match almost any import.
    if (ponto > 0) nome.truncate(ponto);
    if (nome.size() >= 2 && !vizinhos.contains(nome)) vizinhos << nome;
  }
  if (!vizinhos.isEmpty())
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
      const bool usa = std::any_of(arquivos[i].importacoes.begin(), arquivos[i].importacoes.end(),
                                   [&vizinhos](const QString &imp) {
                                     const QString b = imp.toLower();
                                     return std::any_of(vizinhos.begin(), vizinhos.end(),
                                                        [&b](const QString &v) { return b.contains(v); });
                                   });
      if (usa) {
        // Added once per file, however many of its imports match. A file that had no points enters
        // the result with 3.
        pontos[i] += 3;
        pontuado[i] = true;
      }
    }
  QList<qsizetype> ordem;
  for (qsizetype i = 0; i < arquivos.size(); ++i)
    if (pontuado[i]) ordem << i;
  QList<ArquivoIndexado> r;
  if (!ordem.isEmpty()) {
    // The files are already in path order, so a stable sort by points keeps ties in path order.
    std::stable_sort(ordem.begin(), ordem.end(), [&pontos](qsizetype a, qsizetype b) { return pontos[a] > pontos[b]; });
    for (qsizetype i : ordem.mid(0, 18)) r << arquivos[i];
    return r;
  }
  // No file scored, so the map shows an entry view of the project: the first files at most two
  // folders deep that either declare symbols or are markers. For example, a/b/c.cpp has two
  // slashes and qualifies, a/b/c/d.cpp does not.
  for (const ArquivoIndexado &a : arquivos) {
    if (r.size() >= 18) break;
    if (a.caminho.count(u'/') <= 2 && (!a.simbolos.isEmpty() || marcadores.contains(a.caminho))) r << a;
  }
  return r;
}

// Folders come in the order of their best file, each once, as absolute paths. With root /p, the
// file src/a.cpp gives /p/src.
QStringList MapaDoProjeto::diretoriosRelevantes(const QString &pedido) const {
  QStringList r;
  for (const ArquivoIndexado &a : relevantes(pedido)) {
    const QString d = QFileInfo(QDir(raiz).filePath(a.caminho)).absolutePath();
    if (!r.contains(d)) r << d;
  }
  return r;
}

QString caminhoNumaLinha(const QString &caminho) {
  QString r;
  r.reserve(caminho.size());
  for (const QChar c : caminho) {
    const char16_t u = c.unicode();
    const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
                      u == 0x061C;
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 || bidi)
      r += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    else
      r += c;
  }
  return r;
}

// Builds the text line by line, leaving out sections that have no data. Lists are cut to 40
// dependencies, 8 symbols and 6 imports per file so that a large project still gives a short text.
QString MapaDoProjeto::contextoPara(const QString &pedido) const {
  QString t;
  auto linha = [&t](const QString &l) {
    t += l;
    t += u'\n';
  };
  linha(QStringLiteral("# Mapa local e incremental do projeto"));
  linha(QStringLiteral("Raiz: ") + caminhoNumaLinha(raiz) + QStringLiteral(" (") + QString::number(arquivos.size()) +
        QStringLiteral(" arquivos indexados") + (truncado ? QStringLiteral(", índice limitado") : QString()) +
        QStringLiteral(")."));
  if (!linguagens.isEmpty()) {
    // Sorted on a copy, because the stored order is the order first met. The stable sort keeps
    // that order for languages with equal counts.
    QList<std::pair<QString, qint64>> l = linguagens;
    std::stable_sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList partes;
    for (const auto &[n, c] : l) partes << n + u' ' + QString::number(c);
    linha(QStringLiteral("Linguagens: ") + partes.join(QStringLiteral(", ")) + u'.');
  }
  auto numaLinha = [](const QStringList &l) {
    QStringList r;
    for (const QString &s : l) r << caminhoNumaLinha(s);
    return r;
  };
  if (!marcadores.isEmpty()) linha(QStringLiteral("Marcadores: ") + numaLinha(marcadores).join(QStringLiteral(", ")) + u'.');
  if (!dependencias.isEmpty())
    linha(QStringLiteral("Dependências detectadas: ") + numaLinha(dependencias.mid(0, 40)).join(QStringLiteral(", ")) +
          u'.');
  if (!comandos.isEmpty()) {
    linha(QStringLiteral("Comandos prováveis de verificação:"));
    for (const QString &c : comandos) linha(QStringLiteral("- ") + caminhoNumaLinha(c));
  }
  linha(QStringLiteral("Testes conhecidos: ") + QString::number(testes()) + QStringLiteral(" arquivo(s)."));
  const QList<ArquivoIndexado> rel = relevantes(pedido);
  if (!rel.isEmpty()) {
    linha(QStringLiteral("Arquivos e símbolos relevantes para este pedido:"));
    for (const ArquivoIndexado &a : rel) {
      QString l = QStringLiteral("- ") + caminhoNumaLinha(a.caminho);
      if (!a.linguagem.isEmpty()) l += QStringLiteral(" [") + a.linguagem + u']';
      if (!a.simbolos.isEmpty()) l += QStringLiteral(" — ") + numaLinha(a.simbolos.mid(0, 8)).join(QStringLiteral("; "));
      if (!a.importacoes.isEmpty())
        l += QStringLiteral(" · usa ") + numaLinha(a.importacoes.mid(0, 6)).join(QStringLiteral(", "));
      linha(l);
    }
  }
  linha(QStringLiteral("Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de alterar, "
                       "execute o analisador/teste adequado acima."));
  return t.trimmed();
}
