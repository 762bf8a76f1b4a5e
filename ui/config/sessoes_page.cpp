/*
 * Turns the service's device list into rows for QML and forgets a device on request. The functions
 * in `aparelhos` parse the answer, clean its texts and word the age of a visit, without touching
 * the page. SessoesState starts loading in its constructor; a load registers this device, asks for
 * the list and replaces the rows before `mudou`. A forget request that was sent ends in another
 * load. Both coroutines hold a QPointer to the page, because it can be destroyed while they wait.
 */
#include "ui/config/sessoes_page.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/texto.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace aparelhos {

namespace {

// Shown plainly: no control characters and no marks that reorder the text
// around them.
QString limpo(const QString &s, qsizetype limite) {
  // Filtering comes before the cut, so dropped characters do not use up the limit. Surrogate units
  // lie outside the tested ranges and pass unchanged.
  QString r;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    // Without this a U+202E inside a device name could reverse the order of the text that follows
    // it in the row.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
        u == 0x200E || u == 0x200F || u == 0x061C)
      continue;
    r += c;
  }
  return texto::cortar(r, limite);
}

// A missing key or a value of another type gives empty text; get<std::string>() on a number would
// throw and lose the whole list.
QString campo(const Json &j, const char *chave, qsizetype limite) {
  const auto i = j.find(chave);
  return i != j.end() && i->is_string() ? limpo(QString::fromStdString(i->get<std::string>()), limite) : QString();
}

} // namespace

// An answer without a "data" array gives an empty list and no error, the same result as an account
// with no devices.
QList<Aparelho> ler(const Json &resposta) {
  QList<Aparelho> r;
  if (!resposta.is_object()) return r;
  const auto dados = resposta.find("data");
  if (dados == resposta.end() || !dados->is_array()) return r;
  for (const Json &e : *dados) {
    if (!e.is_object()) continue;
    Aparelho a;
    a.id = campo(e, "aparelho_id", 200);
    a.nome = campo(e, "nome", 120);
    a.plataforma = campo(e, "plataforma", 40);
    a.versao = campo(e, "versao", 40);
    const auto v = e.find("vista_em");
    if (v != e.end() && v->is_number()) {
      const double s = v->get<double>();
      // The bounds keep the cast to qint64 in quando() defined. A time sent in milliseconds, such
      // as 1.7e12, is over 1e11 and counts as unknown.
      a.vistaEm = std::isfinite(s) && s > 0 && s < 1e11 ? s : 0;
    }
    const auto este = e.find("este");
    a.este = este != e.end() && este->is_boolean() && este->get<bool>();
    r << a;
  }
  return r;
}

QString quando(qint64 agoraS, double vistaEm, const std::function<QString(const QString &)> &traduz) {
  if (vistaEm <= 0) return {};
  // A time ahead of the clock gives a negative difference and reads as "agora". Divisions round
  // down: 3599 s is 59 min and 7199 s is 1 h. From 30 days on, the local date is shown.
  const qint64 s = agoraS - qint64(vistaEm);
  if (s < 120) return traduz(QStringLiteral("agora"));
  if (s < 3600) return QString::number(s / 60) + QLatin1Char(' ') + traduz(QStringLiteral("min atrás"));
  if (s < 86400) return QString::number(s / 3600) + QStringLiteral(" h ") + traduz(QStringLiteral("atrás"));
  if (s < 30 * 86400) return QString::number(s / 86400) + QLatin1Char(' ') + traduz(QStringLiteral("dias atrás"));
  return QDateTime::fromSecsSinceEpoch(qint64(vistaEm)).toString(QStringLiteral("dd/MM/yyyy"));
}

QString icone(const QString &plataforma) {
  if (plataforma == u"android" || plataforma == u"ios") return QStringLiteral("celular");
  if (plataforma == u"windows" || plataforma == u"linux" || plataforma == u"macos") return QStringLiteral("computador");
  if (plataforma == u"web") return QStringLiteral("navegador");
  return QStringLiteral("aparelhos");
}

std::optional<QString> caminhoDeEsquecer(const QString &id) {
  // Percent-encoding leaves dots as they are: "." and ".." would climb out of
  // the segment once the path is resolved.
  if (id.isEmpty() || id == u"." || id == u".." || id.contains(u'/') || id.contains(u'\\')) return std::nullopt;
  return QStringLiteral("/qb/sessoes/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace aparelhos

namespace {
GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// The hook is tested first because calling an unset std::function throws.
bool entrou() { return g().estado && g().estado().syncProvider().has_value(); }
} // namespace

// A QCoro task runs at once up to its first suspension, so a signed-out page already has its
// message when the constructor returns.
SessoesState::SessoesState(QObject *parent) : QObject(parent) { carregar(); }

bool SessoesState::podeEsquecer() const { return entrou(); }

void SessoesState::carregar() { _carregar(); }

QCoro::Task<void> SessoesState::_carregar() {
  QPointer<SessoesState> eu(this);
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  // Signed out, nothing is asked of the service.
  if (!entrou()) {
    _carregando = false;
    _erro = t(QStringLiteral("Entre na sua conta para ver onde ela está sendo usada."));
    Q_EMIT mudou();
    co_return;
  }
  QString erro;
  QList<aparelhos::Aparelho> lista;
  try {
    // An exception here skips the list request too and becomes the error text.
    auto registro = g().aparelhos.registrar();
    co_await registro;
    if (!eu) co_return;
    const QString idAtual = g().estado().store.idAparelho();
    auto pedido = g().aparelhos.listar(idAtual);
    const Json resposta = co_await pedido;
    lista = aparelhos::ler(resposta);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  // Reached after success and failure alike. A failure leaves `lista` empty, so the old rows go
  // and only the error remains.
  _carregando = false;
  _erro = erro;
  _aparelhos.clear();
  // Milliseconds become seconds, the unit of `vistaEm`.
  const qint64 agora = g().janela.agoraMs() / 1000;
  const auto traduz = [](const QString &s) -> QString { return t(s); };
  for (const aparelhos::Aparelho &a : lista) {
    QStringList partes{a.plataforma};
    if (!a.versao.isEmpty()) partes << QStringLiteral("v") + a.versao;
    partes << t(QStringLiteral("visto")) + QLatin1Char(' ') + aparelhos::quando(agora, a.vistaEm, traduz);
    _aparelhos << QVariantMap{{QStringLiteral("id"), a.id},
                              {QStringLiteral("nome"), a.nome.isEmpty() ? t(QStringLiteral("Aparelho sem nome")) : a.nome},
                              {QStringLiteral("icone"), aparelhos::icone(a.plataforma)},
                              {QStringLiteral("subtitulo"), partes.join(QStringLiteral(" · "))},
                              {QStringLiteral("este"), a.este}};
  }
  Q_EMIT mudou();
}

void SessoesState::esquecer(const QString &id) { _esquecer(id); }

QCoro::Task<void> SessoesState::_esquecer(QString id) {
  QPointer<SessoesState> eu(this);
  if (!entrou()) co_return;
  // An id that cannot be one path segment is never sent.
  if (!aparelhos::caminhoDeEsquecer(id)) co_return;
  try {
    // The hook gets the raw id; the path built above serves only as a test.
    auto pedido = g().aparelhos.esquecer(id);
    co_await pedido;
  } catch (...) {
    // No message: the list read again shows the device still there.
  }
  if (eu) eu->carregar();
}
