/*
 * Holds the small calculations behind the account screens: texts, masks, bars and statement lines
 * worked out from the arguments alone. Numbers from the service are clamped before they are added
 * or printed, and JSON of the wrong type falls back to zero, an empty list or a generic title
 * instead of throwing. Moments are written in the machine's local time zone, and the present is
 * passed in by the caller.
 */
#include "ui/conta/regras_da_conta.h"

#include "core/conversa/traducao.h"

#include <QDateTime>
#include <QHostAddress>
#include <QUrl>
#include <cmath>

namespace regras_da_conta {

namespace {
// A count beyond this is not a count the screens can show.
constexpr qint64 kMaiorContagem = 1'000'000'000'000LL;

QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Numbers go through contagem, so a negative one reads "0". Booleans, null, lists and objects give
// an empty text, which nomes leaves out.
QString textoDe(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_number_integer() || v.is_number_unsigned()) return QString::number(contagem(v));
  if (v.is_number_float()) return QString::number(contagem(v));
  return {};
}

QStringList nomes(const Json &atividade, const char *lista, const char *campo, int quantos) {
  QStringList r;
  if (!atividade.is_object() || !atividade.contains(lista) || !atividade[lista].is_array()) return r;
  const Json &l = atividade[lista];
  // The limit is on positions looked at, not on names found: with quantos 3, a list of four whose
  // second entry lacks the member gives two names.
  for (size_t i = 0; i < l.size() && int(i) < quantos; ++i) {
    if (!l[i].is_object() || !l[i].contains(campo)) continue;
    const QString n = textoDe(l[i][campo]).left(200);
    if (!n.isEmpty()) r << n;
  }
  return r;
}
} // namespace

QString humano(const QString &falha) {
  const qsizetype i = falha.indexOf(QLatin1String("message:"));
  if (i < 0) return traduzir("Não consegui agora. Tente de novo.");
  // 8 is the length of "message:". From "erro message: Código inválido, code 3" the result is
  // "Código inválido".
  QString resto = falha.mid(i + 8);
  const qsizetype virgula = resto.indexOf(QLatin1Char(','));
  if (virgula >= 0) resto.truncate(virgula);
  return resto.trimmed();
}

// Only exactly 0 means never. A moment after agoraMs has a negative age and reads as now. Units
// are cut, not rounded: 119,999 ms gives 1 min.
QString quando(qint64 ms, qint64 agoraMs) {
  if (ms == 0) return traduzir("nunca");
  const qint64 idade = agoraMs - ms;
  if (idade < 60'000) return traduzir("agora");
  if (idade < 3'600'000) return traduzir("há") + QStringLiteral(" %1 min").arg(idade / 60'000);
  if (idade < 86'400'000) return traduzir("há") + QStringLiteral(" %1 h").arg(idade / 3'600'000);
  const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
  return doisDigitos(d.date().day()) + u'/' + doisDigitos(d.date().month()) + u' ' + doisDigitos(d.time().hour()) +
         u':' + doisDigitos(d.time().minute());
}

QString mascararChave(const QString &chave) {
  // The number of bullets is fixed, so the masked text does not follow the key's length.
  const QString pontos(12, QChar(0x2022));
  if (chave.size() >= 24) return chave.left(7) + pontos + chave.right(4);
  if (chave.size() >= 12) return pontos + chave.right(4);
  return pontos;
}

Barra barra(qint64 limite, qint64 usado) {
  Barra b;
  // Without a positive limit the fraction stays 0, so the bar is empty and does not warn; this
  // also avoids a division by zero.
  if (limite > 0) b.fracao = std::clamp(double(usado) / double(limite), 0.0, 1.0);
  b.porcento = int(std::round(b.fracao * 100));
  // The warning follows the rounded percentage: 797 of 1000 is 79.7 %, rounds to 80 and warns.
  b.aviso = b.porcento >= 80;
  return b;
}

QString tempoOnline(const Json &segundos) {
  const auto s = json::comoInteiro(segundos);
  const qint64 total = s ? std::clamp<qint64>(*s, 0, kMaiorContagem) : 0;
  const qint64 horas = total / 3600, minutos = (total % 3600) / 60;
  // Leftover seconds are dropped: 59 gives "0min" and 7199 gives "1h 59min".
  if (horas == 0) return QString::number(minutos) + QStringLiteral("min");
  return QString::number(horas) + QStringLiteral("h ") + QString::number(minutos) + QStringLiteral("min");
}

QStringList modelosUsados(const Json &a) { return nomes(a, "modelos", "modelo", 3); }
QStringList linguagensUsadas(const Json &a) { return nomes(a, "linguagens", "linguagem", 4); }

Movimento movimento(const Json &m, const std::function<QString(const QString &)> &rotulo) {
  Movimento r;
  if (!m.is_object()) {
    r.titulo = traduzir("Uso");
    return r;
  }
  r.credito = json::str(m, "tipo") == u"credito";
  // The sign survives the clamp, so a negative amount stays negative.
  r.centavos = std::clamp<qint64>(json::inteiro(m, "centavos"), -kMaiorContagem, kMaiorContagem);
  r.quandoSegundos = std::clamp<qint64>(json::inteiro(m, "quando"), 0, 253402300799LL);
  const QString origem = json::str(m, "origem").left(200);
  if (r.credito) {
    r.titulo = origem.startsWith(QLatin1String("recarga")) ? traduzir("Recarga") : origem;
  } else {
    QStringList partes;
    const QString modelo = json::str(m, "modelo").left(200);
    // An empty rotulo would throw if called, so the raw model name is used in its place.
    if (!modelo.isEmpty()) partes << (rotulo ? rotulo(modelo) : modelo);
    // Both sides are clamped before the sum, which therefore cannot overflow. With model "x",
    // entrada 1200, saida 300 and origem "app" the title is "x · 1500 tokens".
    const qint64 tokens = std::clamp<qint64>(json::inteiro(m, "entrada"), 0, kMaiorContagem) +
                          std::clamp<qint64>(json::inteiro(m, "saida"), 0, kMaiorContagem);
    if (tokens > 0) partes << QString::number(tokens) + QStringLiteral(" tokens");
    if (!origem.isEmpty() && origem != u"app") partes << origem;
    r.titulo = partes.join(QStringLiteral(" · "));
  }
  // Reached by a credit without an origin, or by a use from "app" with neither model nor tokens.
  if (r.titulo.isEmpty()) r.titulo = traduzir("Uso");
  return r;
}

qint64 saldo(const Json &resposta) {
  if (!resposta.is_object() || !resposta.contains("saldo_centavos")) return 0;
  const auto v = json::comoInteiro(resposta["saldo_centavos"]);
  // Within 2^53 either way a double holds whole numbers exactly.
  return v ? std::clamp<qint64>(*v, -(qint64(1) << 53), qint64(1) << 53) : 0;
}

QString diaEHora(qint64 segundos) {
  const QDateTime d = QDateTime::fromSecsSinceEpoch(segundos).toLocalTime();
  return doisDigitos(d.date().day()) + u'/' + doisDigitos(d.date().month()) + u' ' + doisDigitos(d.time().hour()) +
         u':' + doisDigitos(d.time().minute());
}

QString subtituloDosAparelhos(std::optional<qint64> aparelhos) {
  const QString frase = traduzir("Onde a sua conta está sendo usada");
  // An unknown count leaves the phrase alone, while a known zero is still written as "0 · ".
  if (!aparelhos) return frase;
  return QString::number(*aparelhos) + QStringLiteral(" · ") + frase;
}

qint64 contagem(const Json &v) {
  const auto n = json::comoInteiro(v);
  return n ? std::clamp<qint64>(*n, 0, kMaiorContagem) : 0;
}

QString semExcecao(QString texto) {
  // 11 is the length of the prefix; a second one right after it would stay.
  if (texto.startsWith(QLatin1String("Exception: "))) texto.remove(0, 11);
  return texto;
}

bool enderecoDeConsentimentoSeguro(const QString &endereco) {
  const QUrl u(endereco, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  if (u.scheme() == u"https") return true;
  if (u.scheme() != u"http") return false;
  const QHostAddress h(u.host());
  return u.host() == u"localhost" || (!h.isNull() && h.isLoopback());
}

} // namespace regras_da_conta
