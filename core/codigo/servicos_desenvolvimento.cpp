/*
 * Reads text and JSON from development tools into the records the project panel and the terminal
 * show. Terminal text first loses its colour codes where positions or line patterns depend on it,
 * then patterns pick out the fields; JSON is checked level by level before it is read. The entry
 * points are independent of one another and share the small helpers at the top, which turn
 * unusable numbers into an empty or lowest value instead of an error. Nothing is kept between
 * calls except compiled patterns.
 */
#include "core/codigo/servicos_desenvolvimento.h"

#include "core/codigo/resumo_de_testes.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// ESC, "[", parameter characters, intermediate ones and one final letter or sign, so the five
// characters of ESC[31m go as a unit. Escape sequences that don't begin with ESC[ stay in the
// text.
const QRegularExpression &controlesDeTerminal() {
  static const QRegularExpression r(QStringLiteral("\x1B\\[[0-?]*[ -/]*[@-~]"));
  return r;
}

QString semControles(const QString &texto) {
  // Most text has no escape character, and this test spares it the pattern search.
  if (!texto.contains(u'\x1B')) return texto;
  return QString(texto).remove(controlesDeTerminal());
}

// A whole number from 0 up that an int holds; none for anything else.
std::optional<int> naoNegativo(QStringView v) {
  bool ok = false;
  const qlonglong n = v.trimmed().toLongLong(&ok);
  if (!ok || n < 0 || n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(n);
}

// A hit count above zero, however large.
bool contagemPositiva(QStringView v) {
  v = v.trimmed();
  if (v.isEmpty()) return false;
  bool algum = false;
  // The digits are checked one by one instead of parsed, so a count too long for 64 bits is still
  // positive. "000" and "-3" are not.
  for (const QChar c : v) {
    if (c < u'0' || c > u'9') return false;
    algum = algum || c != u'0';
  }
  return algum;
}

// A 0-based LSP position as a 1-based one.
int posicao(const Json &v) {
  const std::optional<qint64> n = v.is_number() ? json::comoInteiro(v) : std::nullopt;
  // The upper limit is one below the largest int because 1 is added afterwards. Negative, missing
  // and non-numeric positions all become 1.
  return static_cast<int>(std::clamp<qint64>(n.value_or(0), 0, std::numeric_limits<int>::max() - 1)) + 1;
}

QString comoTexto(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qtexto(v);
}

}  // namespace

QList<ProblemaCodigo> problemasDoLsp(const Json &diagnosticos, const QString &caminho) {
  QList<ProblemaCodigo> r;
  if (!diagnosticos.is_array()) return r;
  for (const Json &d : diagnosticos) {
    if (!d.is_object()) continue;
    ProblemaCodigo p;
    p.caminho = caminho;
    // Declared outside the conditional because `inicio` refers to it when the diagnostic has no
    // start; a temporary there would not give both branches the same lasting object.
    const Json vazio = Json::object();
    // Every level is tested before it is indexed: reading an absent key from a const object can't
    // create it.
    const Json &inicio = d.contains("range") && d["range"].is_object() && d["range"].contains("start") &&
                                 d["range"]["start"].is_object()
                             ? d["range"]["start"]
                             : vazio;
    p.linha = posicao(inicio.value("line", Json()));
    p.coluna = posicao(inicio.value("character", Json()));
    // An absent or unreadable severity compares unequal to 2, 3 and 4 and so ends as an error.
    const std::optional<qint64> s = d.contains("severity") ? json::comoInteiro(d["severity"]) : std::nullopt;
    p.severidade = s == 2                ? SeveridadeProblema::aviso
                   : s == 3 || s == 4    ? SeveridadeProblema::informacao
                                         : SeveridadeProblema::erro;
    p.mensagem = d.contains("message") ? comoTexto(d["message"]) : QString();
    p.codigo = d.contains("code") ? comoTexto(d["code"]) : QString();
    r << p;
  }
  return r;
}

QList<ProblemaCodigo> ProblemMatcherVexora::analisar(const QString &saida) {
  // Groups: path, line, column, severity, message, code. "src/a.cpp:12:5: warning: unused variable
  // [-Wunused-variable]" gives src/a.cpp, 12, 5, warning, "unused variable" and
  // "-Wunused-variable". The path group grows until a colon is followed by a number, so a drive
  // letter's colon doesn't end it. A line without a column doesn't match.
  static const QRegularExpression linhaDeProblema(
      QString::fromUtf8(R"x(^(.+?):(\d+):(\d+)(?:\s*[-:•]\s*)(error|warning|info|erro|aviso|note|remark)?\s*:?[ ]*(.+?)(?:\s+[•[]\s*([\w.-]+)\]?)?$)x"),
      QRegularExpression::CaseInsensitiveOption);
  QList<ProblemaCodigo> r;
  const auto ler = [&r](QStringView linha) {
    linha = linha.trimmed();
    if (linha.size() > resumo_de_testes::kLinhaMaxima) linha.truncate(resumo_de_testes::kLinhaMaxima);
    // A cheap test that keeps ordinary output away from the costly pattern.
    if (!linha.contains(u':')) return;
    const QRegularExpressionMatch m = linhaDeProblema.match(linha);
    if (!m.hasMatch()) return;
    ProblemaCodigo p;
    p.mensagem = m.capturedView(5).trimmed().toString();
    if (p.mensagem.isEmpty()) return;
    p.caminho = m.capturedView(1).trimmed().toString();
    // Digits that overflow an int give 1 instead of dropping the problem.
    p.linha = naoNegativo(m.capturedView(2)).value_or(1);
    p.coluna = naoNegativo(m.capturedView(3)).value_or(1);
    const QStringView s = m.capturedView(4);
    const auto e = [s](QStringView palavra) { return s.compare(palavra, Qt::CaseInsensitive) == 0; };
    // A line that fits the pattern but names no severity counts as an error.
    p.severidade = e(u"warning") || e(u"aviso")                 ? SeveridadeProblema::aviso
                   : e(u"info") || e(u"note") || e(u"remark") ? SeveridadeProblema::informacao
                                                                : SeveridadeProblema::erro;
    p.codigo = m.capturedView(6).trimmed().toString();
    r.push_back(std::move(p));
  };
  // Each run of text between line breaks ("\r", "\n" or both) read in
  // place: line feeds found by Qt's vectorised search, carriage returns
  // then inside each line (a split by a pattern spent a regular-expression
  // match and two copies on every line).
  const QString texto = semControles(saida);
  // The views handed to `ler` point into `texto`, which must outlive the loop; the records take
  // their own copies through toString().
  const QStringView t(texto);
  for (qsizetype inicio = 0; inicio < t.size();) {
    qsizetype fim = t.indexOf(u'\n', inicio);
    if (fim < 0) fim = t.size();
    // For "a\r\nb" the first piece is "a\r": "a" is read, the remainder is empty and the loop
    // ends. Progress output such as "10%\r20%" is read as two lines.
    for (QStringView linha = t.sliced(inicio, fim - inicio); !linha.isEmpty();) {
      const qsizetype cr = linha.indexOf(u'\r');
      if (cr < 0) {
        ler(linha);
        break;
      }
      if (cr > 0) ler(linha.first(cr));
      linha = linha.sliced(cr + 1);
    }
    inicio = fim + 1;
  }
  return r;
}

QList<CoberturaArquivo> LeitorLcov::analisar(const QString &relatorio) {
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  QList<CoberturaArquivo> r;
  CoberturaArquivo atual;
  // lcov's own capture may leave out a record's totals: its "DA:" lines
  // (one per line, with its hit count) then give them, as lcov counts them.
  std::optional<qint64> achadas, atingidas;
  qint64 linhasDa = 0, linhasDaAtingidas = 0;
  for (const QStringView linha : QStringView(relatorio).split(quebras, Qt::SkipEmptyParts)) {
    if (linha.startsWith(u"SF:")) atual.arquivo = linha.mid(3).trimmed().toString();
    else if (linha.startsWith(u"LF:")) achadas = naoNegativo(linha.mid(3)).value_or(0);
    else if (linha.startsWith(u"LH:")) atingidas = naoNegativo(linha.mid(3)).value_or(0);
    else if (linha.startsWith(u"DA:")) {
      // "DA:12,3,x" leaves "12,3,x"; the field after the first comma, 3, is the hit count. The
      // line counts as found even when that field can't be read.
      const QStringView resto = linha.mid(3);
      const qsizetype virgula = resto.indexOf(u',');
      ++linhasDa;
      if (virgula > 0 && contagemPositiva(resto.mid(virgula + 1).split(u',').first())) ++linhasDaAtingidas;
    } else if (linha == u"end_of_record") {
      if (!atual.arquivo.isEmpty()) {
        // The "DA:" counts stand in just for a total that is absent: an "LF:0", or one that can't
        // be read, stays 0.
        atual.linhasTotais = achadas.value_or(linhasDa);
        atual.linhasCobertas = atingidas.value_or(linhasDaAtingidas);
        r << atual;
      }
      // Reset for dropped records too, or their counts would be added to the next file's.
      atual = {};
      achadas.reset();
      atingidas.reset();
      linhasDa = linhasDaAtingidas = 0;
    }
  }
  return r;
}

std::optional<double> LeitorLcov::percentual(const QList<CoberturaArquivo> &arquivos) {
  qint64 achadas = 0, cobertas = 0;
  for (const CoberturaArquivo &c : arquivos) {
    achadas += c.linhasTotais;
    // Lines are summed over the files before dividing, so big files weigh more. Records of 8 in 10
    // and 12 in 10 give (8 + 10) * 100 / 20 = 90; the cap keeps the result from passing 100.
    cobertas += std::min(c.linhasCobertas, c.linhasTotais);
  }
  if (achadas <= 0) return std::nullopt;
  return static_cast<double>(cobertas) * 100.0 / static_cast<double>(achadas);
}

ResumoTestes LeitorResultadoTestes::analisar(const QString &saida, std::optional<int> codigoSaida) {
  static const auto sem = QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression passaram(QStringLiteral("(\\d+)\\s+(?:passed|passing|aprovados?)"), sem);
  static const QRegularExpression falharam(QStringLiteral("(\\d+)\\s+(?:failed|failing|falharam)"), sem);
  static const QRegularExpression ignorados(QStringLiteral("(\\d+)\\s+(?:skipped|ignored|ignorados?)"), sem);
  static const QRegularExpression progresso(QStringLiteral("\\+(\\d+)\\s+-([0-9]+)"));
  // With its comma, "1,234 passed" would be read as 234; without it the pattern finds 1234.
  const QString texto = QString(saida).remove(QLatin1Char(','));
  const auto numero = [&texto](const QRegularExpression &r) -> qint64 {
    const QRegularExpressionMatch m = r.match(texto);
    return m.hasMatch() ? m.capturedView(1).toLongLong() : 0;
  };
  // GoogleTest's closing: "[  PASSED  ] 12 tests." and "[  FAILED  ] 1 test, listed below:".
  static const QRegularExpression passaramGtest(QStringLiteral("\\[\\s*PASSED\\s*\\]\\s+(\\d+)"));
  static const QRegularExpression falharamGtest(QStringLiteral("\\[\\s*FAILED\\s*\\]\\s+(\\d+)\\s+tests?,"));
  static const QRegularExpression ignoradosGtest(QStringLiteral("\\[\\s*SKIPPED\\s*\\]\\s+(\\d+)\\s+tests?,"));
  const auto umDos = [&](const QRegularExpression &r, const QRegularExpression &gtest) {
    return r.match(texto).hasMatch() ? numero(r) : numero(gtest);
  };
  ResumoTestes r;
  r.passaram = umDos(passaram, passaramGtest);
  r.falharam = umDos(falharam, falharamGtest);
  r.ignorados = umDos(ignorados, ignoradosGtest);
  QRegularExpressionMatch ultimo;
  // Progress counters such as "+12 -1" are printed again and again as the run advances, so the
  // last one holds the final state. It replaces the passed and failed counts found above and
  // leaves the skipped count alone.
  for (auto it = progresso.globalMatch(texto); it.hasNext();) ultimo = it.next();
  if (ultimo.hasMatch()) {
    r.passaram = ultimo.capturedView(1).toLongLong();
    r.falharam = ultimo.capturedView(2).toLongLong();
  }
  // An absent exit code compares unequal to 0, so the run isn't a success. With exit code 0 and no
  // count found, `falharam` is 0 and the run is one.
  r.sucesso = codigoSaida == 0 && (texto.toLower().contains(u"all tests passed") || r.falharam == 0);
  return r;
}

QList<ItemBuscaRapida> BuscaRapidaProjeto::buscar(const MapaDoProjeto &mapa, const QString &busca) {
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  const QStringList termos = busca.trimmed().toLower().split(brancos, Qt::SkipEmptyParts);
  QList<ItemBuscaRapida> r;
  if (termos.isEmpty()) {
    for (const ArquivoIndexado &a : mapa.arquivos) {
      if (r.size() >= 40) break;
      r << ItemBuscaRapida{a, a.caminho, 0};
    }
    return r;
  }
  // Scores letters found in order: 0 when one is missing, otherwise 1 to 8, higher the closer the
  // lengths. "app" in "app.h" gives 8 - (5 - 3) = 6; "srv" in "servidor.cpp" would give -1 and is
  // raised to 1, so a match still counts.
  const auto subsequencia = [](const QString &nome, const QString &termo) {
    qsizetype desde = 0;
    for (const QChar c : termo) {
      const qsizetype i = nome.indexOf(c, desde);
      if (i < 0) return 0;
      desde = i + 1;
    }
    return static_cast<int>(std::max<qsizetype>(1, 8 - (nome.size() - termo.size())));
  };
  for (const ArquivoIndexado &a : mapa.arquivos) {
    const QString caminho = a.caminho.toLower();
    const QString nome = caminho.mid(caminho.lastIndexOf(u'/') + 1);
    int pontos = 0;
    std::optional<QString> simbolo;
    for (const QString &t : termos) {
      // Bonuses accumulate over the terms. "app" on src/app.h earns 18 + 10 + 6 = 34, and a symbol
      // AppState adds 12 for 46 and the label "AppState — src/app.h".
      if (nome == t) pontos += 30;
      if (nome.startsWith(t)) pontos += 18;
      if (caminho.contains(t)) pontos += 10;
      pontos += subsequencia(nome, t);
      for (const QString &s : a.simbolos)
        if (s.toLower().contains(t)) {
          pontos += 12;
          // With several terms, the last one that hits a symbol decides the label.
          simbolo = s;
          break;
        }
    }
    if (pontos > 0) r << ItemBuscaRapida{a, simbolo ? *simbolo + QStringLiteral(" — ") + a.caminho : a.caminho, pontos};
  }
  // Sorting has to come before the cut to 40, or good matches late in the map would be lost.
  std::stable_sort(r.begin(), r.end(), [](const ItemBuscaRapida &x, const ItemBuscaRapida &y) {
    if (x.pontuacao != y.pontuacao) return x.pontuacao > y.pontuacao;
    return x.arquivo.caminho < y.arquivo.caminho;
  });
  if (r.size() > 40) r.resize(40);
  return r;
}

// `coluna` is compared with positions in the text after its colour codes are gone, so it must
// count from 0 in that text.
std::optional<ReferenciaArquivoTerminal> referenciaDeTerminal(const QString &linha, int coluna) {
  static const QRegularExpression referencia(QString::fromUtf8(
      R"x(((?:[A-Za-z]:[\\/]|/|\.\.?[\\/])?[\w.@+()\- \\/]+?\.[A-Za-z0-9]{1,12}):(\d+)(?::(\d+))?)x"));
  const QString texto = semControles(linha);
  static const QString separadores[] = {QStringLiteral(" em "), QStringLiteral(" at "), QStringLiteral(" from "),
                                        QStringLiteral(" --> ")};
  for (auto it = referencia.globalMatch(texto); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString candidato = m.captured(1).trimmed();
    qsizetype inicio = m.capturedStart(0);
    for (const QString &sep : separadores) {
      const qsizetype i = candidato.toLower().lastIndexOf(sep);
      if (i < 0) continue;
      const qsizetype corte = i + sep.size();
      qsizetype brancos = 0;
      while (corte + brancos < candidato.size() && candidato.at(corte + brancos).isSpace()) ++brancos;
      candidato = candidato.mid(corte + brancos);
      inicio += corte;
    }
    // A stack frame's "(file:line)": its opening bracket is not the path's.
    while (candidato.startsWith(QLatin1Char('(')) && !candidato.contains(QLatin1Char(')'))) {
      // "(src/a.js" loses its bracket, while "(app)/page.tsx" keeps it because the closing one is
      // there.
      candidato.remove(0, 1);
      ++inicio;
    }
    // The end is exclusive. A reference not under the column is passed over, as a line may hold
    // several.
    if (candidato.isEmpty() || coluna < inicio || coluna >= m.capturedEnd(0)) continue;
    return ReferenciaArquivoTerminal{candidato, std::max(1, naoNegativo(m.capturedView(2)).value_or(1))};
  }
  return std::nullopt;
}
