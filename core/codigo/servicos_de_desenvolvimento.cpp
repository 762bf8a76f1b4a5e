/*
 * Turns what development tools report into plain records: language-server diagnostics into
 * problems, an lcov report into coverage per file, an exit code with its text into a verdict, and
 * a typed query into a ranked list of files. The functions don't call one another and keep nothing
 * between calls but compiled patterns. Missing or malformed fields fall back to defaults instead
 * of failing, so a damaged diagnostic still yields a record.
 */
#include "core/codigo/servicos_de_desenvolvimento.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QString comoTexto(const Json &v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  if (v.is_null()) return {};
  return QString::fromStdString(v.dump());
}

// Follows the keys down from `o`. A missing key, a non-object on the way or a value that isn't a
// number gives 0, which the callers can't tell from a real 0.
qint64 inteiro(const Json &o, std::initializer_list<const char *> caminho) {
  const Json *v = &o;
  for (const char *k : caminho) {
    if (!v->is_object() || !v->contains(k)) return 0;
    v = &(*v)[k];
  }
  return v->is_number() ? v->get<qint64>() : 0;
}

} // namespace

QList<ProblemaCodigo> problemasDoLsp(const Json &d, const QString &caminho) {
  QList<ProblemaCodigo> r;
  if (!d.is_array()) return r;
  for (const Json &o : d) {
    if (!o.is_object()) continue;
    ProblemaCodigo p;
    p.caminho = caminho;
    p.linha = int(inteiro(o, {"range", "start", "line"}) + 1);
    p.coluna = int(inteiro(o, {"range", "start", "character"}) + 1);
    const qint64 s = inteiro(o, {"severity"});
    // 1, an absent severity (read as 0) and unknown values all end as errors; information and hint
    // share one level.
    p.severidade = s == 2 ? SeveridadeProblema::aviso
                   : s == 3 || s == 4 ? SeveridadeProblema::informacao
                                      : SeveridadeProblema::erro;
    p.mensagem = o.contains("message") ? comoTexto(o["message"]) : QString();
    p.codigo = o.contains("code") ? comoTexto(o["code"]) : QString();
    r.append(p);
  }
  return r;
}

QList<CoberturaArquivo> LeitorLcov::analisar(const QString &texto) {
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  QList<CoberturaArquivo> r;
  CoberturaArquivo atual;
  for (const QString &linha : texto.split(quebras)) {
    if (linha.startsWith(QLatin1String("SF:"))) atual.arquivo = linha.mid(3).trimmed();
    else if (linha.startsWith(QLatin1String("LF:"))) atual.encontradas = linha.mid(3).trimmed().toLongLong();
    else if (linha.startsWith(QLatin1String("LH:"))) atual.cobertas = linha.mid(3).trimmed().toLongLong();
    else if (linha == u"end_of_record") {
      // A block that named no file is dropped, but the reset below still runs, so its totals can't
      // leak into the next one.
      if (!atual.arquivo.isEmpty()) r.append(atual);
      atual = {};
    }
  }
  return r;
}

// Without an exit code the answer is false, whatever the text says.
bool execucaoDeTestesOk(const QString &saida, std::optional<qint64> codigo, const ResumoTestes &resumo) {
  return codigo && *codigo == 0 &&
         (saida.contains(QLatin1String("all tests passed"), Qt::CaseInsensitive) || resumo.falharam == 0);
}

QList<ItemBuscaRapida> BuscaRapidaProjeto::buscar(const MapaDoProjeto &mapa, const QString &texto) {
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  const QStringList termos = texto.trimmed().toLower().split(brancos, Qt::SkipEmptyParts);
  QList<ItemBuscaRapida> r;
  if (termos.isEmpty()) {
    for (const ArquivoIndexado &a : mapa.arquivos) {
      if (r.size() == maximo) break;
      r.append({a, a.caminho, 0});
    }
    return r;
  }
  for (const ArquivoIndexado &a : mapa.arquivos) {
    const QString caminho = a.caminho.toLower();
    const QString nome = caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1);
    int total = 0;
    QString simbolo;
    for (const QString &t : termos) {
      // The bonuses add up: "main.cpp" typed in full scores 30 + 18 + 10 + 8 = 66 on a file of
      // that name.
      if (nome == t) total += 30;
      if (nome.startsWith(t)) total += 18;
      if (caminho.contains(t)) total += 10;
      // The letters must appear in order, gaps allowed: "mc" fits "main.cpp" and earns max(1, 8 -
      // (8 - 2)) = 2.
      qsizetype de = 0;
      bool todos = true;
      for (const QChar c : t) {
        const qsizetype p = nome.indexOf(c, de);
        if (p < 0) {
          todos = false;
          break;
        }
        de = p + 1;
      }
      if (todos) total += int(std::max<qsizetype>(1, 8 - (nome.size() - t.size())));
      for (const QString &s : a.simbolos)
        if (s.toLower().contains(t)) {
          total += 12;
          simbolo = s;
          break;
        }
    }
    // One matching term is enough to keep a file; the others just add nothing.
    if (total <= 0) continue;
    r.append({a, simbolo.isEmpty() ? a.caminho : simbolo + QStringLiteral(" — ") + a.caminho, total});
  }
  std::stable_sort(r.begin(), r.end(), [](const ItemBuscaRapida &x, const ItemBuscaRapida &y) {
    return x.pontuacao != y.pontuacao ? x.pontuacao > y.pontuacao : x.arquivo.caminho < y.arquivo.caminho;
  });
  if (r.size() > maximo) r.resize(maximo);
  return r;
}
