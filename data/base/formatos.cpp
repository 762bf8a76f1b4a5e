/*
 * Turns numbers, cents and dates into text, reads typed numbers back, and words synchronisation
 * failures. formatos::codigo reduces the language to one of four codes, and the separators, the
 * field order and the parsing rules follow from it. The exception_ptr overloads go through
 * falhas::ler and then share the rules written for FalhaLida.
 */
#include "data/base/formatos.h"

#include "data/base/traducao.h"
#include "data/base/console.h"

#include <cmath>

namespace formatos {

// Without an argument the code comes from traducao::codigo(); either source passes the same check.
QString codigo(const std::optional<QString> &codigoIdioma) {
  const QString c = codigoIdioma ? *codigoIdioma : traducao::codigo();
  if (c == QLatin1String("pt") || c == QLatin1String("en") || c == QLatin1String("es") ||
      c == QLatin1String("ja"))
    return c;
  return QStringLiteral("pt");
}

static bool pontoDecimal(const QString &c) {
  return c == QLatin1String("en") || c == QLatin1String("ja");
}

QString separadorDecimal(const QString &c) {
  return pontoDecimal(c) ? QStringLiteral(".") : QStringLiteral(",");
}
QString separadorMilhar(const QString &c) {
  return pontoDecimal(c) ? QStringLiteral(",") : QStringLiteral(".");
}

} // namespace formatos

QString formatarNumero(double valor, int casas, const std::optional<QString> &codigoIdioma) {
  const QString c = formatos::codigo(codigoIdioma);
  const bool negativo = valor < 0;
  casas = std::clamp(casas, 0, 20);
  const QString fixo = QString::number(std::fabs(valor), 'f', casas);
  const qsizetype ponto = fixo.indexOf(QLatin1Char('.'));
  const QString inteiro = ponto < 0 ? fixo : fixo.left(ponto);
  const QString fracao = ponto < 0 ? QString() : fixo.mid(ponto + 1);

  QString agrupado;
  const QString milhar = formatos::separadorMilhar(c);
  for (qsizetype i = 0; i < inteiro.size(); ++i) {
    // Adds a separator where a multiple of three digits remains: 1234567 breaks before indexes 1
    // and 4, giving 1.234.567 in pt.
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += milhar;
    agrupado += inteiro.at(i);
  }
  QString s = agrupado;
  if (casas >= 1)
    s += formatos::separadorDecimal(c) + (fracao.isEmpty() ? QString(casas, QLatin1Char('0')) : fracao);
  return negativo ? QStringLiteral("-") + s : s;
}

// The sign goes before the symbol, so the number is formatted without it: -123456 gives "-R$
// 1.234,56" in pt and "-R$1,234.56" in en, while a longer symbol such as USD keeps its space in
// en.
QString formatarDinheiro(qint64 centavos, const QString &moeda) {
  const QString c = formatos::codigo();
  QString simbolo = moeda.trimmed().toUpper();
  if (simbolo.isEmpty()) simbolo = QStringLiteral("BRL");
  if (simbolo == QLatin1String("BRL")) simbolo = QStringLiteral("R$");
  const QString numero = formatarNumero(std::fabs(double(centavos) / 100.0), 2, c);
  const bool espaco = c == QLatin1String("pt") || c == QLatin1String("es") || simbolo.size() > 2;
  const QString s = simbolo + (espaco ? QStringLiteral(" ") : QString()) + numero;
  return centavos < 0 ? QStringLiteral("-") + s : s;
}

QString formatarData(const QDateTime &quando, bool incluirAno, bool incluirHora) {
  const QString c = formatos::codigo();
  const QDate d = quando.date();
  const QString dia = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
  const QString mes = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
  const QString ano = QString::number(d.year());
  QStringList partes;
  // 7 March 2025 with its year reads 03/07/2025 in en, 2025/03/07 in ja and 07/03/2025 in pt or
  // es.
  if (c == QLatin1String("en")) partes = {mes, dia};
  else if (c == QLatin1String("ja")) partes = {mes, dia};
  else partes = {dia, mes};
  if (incluirAno) {
    if (c == QLatin1String("ja")) partes.prepend(ano);
    else partes.append(ano);
  }
  QString s = partes.join(QLatin1Char('/'));
  if (incluirHora) s += QStringLiteral(" · ") + quando.time().toString(QStringLiteral("HH:mm"));
  return s;
}

QString formatarDataEpoch(qint64 segundos, bool incluirAno, bool incluirHora, const QString &vazio) {
  if (segundos <= 0) return vazio;
  // fromSecsSinceEpoch gives local time, which formatarData prints as it stands.
  return formatarData(QDateTime::fromSecsSinceEpoch(segundos), incluirAno, incluirHora);
}

std::optional<NumeroLocalizado> parsearNumeroLocalizado(const QString &texto) {
  QString s;
  for (QChar ch : texto.trimmed())
    if (ch.isDigit() && ch.unicode() < 128) s += ch;
    else if (ch == QLatin1Char(',') || ch == QLatin1Char('.') || ch == QLatin1Char('-')) s += ch;
  if (s.isEmpty()) return std::nullopt;
  const QString c = formatos::codigo();
  // In pt "R$ 1.234,50" becomes 1234.50; "1.234" is the integer 1234 there but the real number
  // 1.234 in en.
  if (c == QLatin1String("pt") || c == QLatin1String("es")) {
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
  } else {
    s.remove(QLatin1Char(','));
  }
  bool ok = false;
  if (!s.contains(QLatin1Char('.'))) {
    const qint64 i = s.toLongLong(&ok);
    // A whole number too large for a qint64 falls through and is read as a double.
    if (ok) return NumeroLocalizado{i};
  }
  const double d = s.toDouble(&ok);
  if (ok && std::isfinite(d)) return NumeroLocalizado{d};
  return std::nullopt;
}

// For a model failure only its kind, or a time-out message without a status, counts; its rede flag
// is not consulted.
bool falhaDeRede(const FalhaLida &erro) {
  if (erro.deModelo)
    return erro.tipo == QLatin1String("rede") ||
           (!erro.status && erro.mensagem.startsWith(QStringLiteral("A resposta demorou demais")));
  return erro.rede;
}

bool falhaDeRede(const std::exception_ptr &erro) { return falhaDeRede(falhas::ler(erro)); }

QString textoDaFalhaDeSync(const FalhaLida &erro) {
  // Tested first, so a network failure that also carries a 401 is not reported as an expired
  // session.
  if (falhaDeRede(erro))
    return traducao::traduzir(
        QStringLiteral("Não consegui falar com o servidor agora. Vou tentar de novo sozinho."));
  if (erro.deModelo && erro.status && (*erro.status == 401 || *erro.status == 403))
    return traducao::traduzir(
        QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar."));
  return traducao::traduzir(
      QStringLiteral("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho."));
}

QString textoDaFalhaDeSync(const std::exception_ptr &erro) {
  return textoDaFalhaDeSync(falhas::ler(erro));
}

// Taken by value, so the function lives in the coroutine's frame while its task is awaited.
QCoro::Task<void> cancelarEmSilencio(std::function<QCoro::Task<void>()> cancelar) {
  if (!cancelar) co_return;
  std::exception_ptr falha;
  try {
    co_await cancelar();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha)
    console::escrever(QStringLiteral("tempo-real"), QStringLiteral("conexão largada caiu: ") + falhas::ler(falha).texto);
}
