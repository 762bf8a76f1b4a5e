/*
 * Connects the local AI's bridge to the card that lets phones use it, and draws the pairing code.
 * The card object keeps no copy of the bridge's state: its getters read the bridge on each call,
 * and mudou tells the screen to read again. Pairing runs from parear, which gets an invitation and
 * starts a one-second clock, through _tique, which watches for a new device, to qrFechado, which
 * ends it. The painted item only turns a text into modules and paints them.
 */
#include "ui/ia_local/cartao_usar_no_celular.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "ia_local/ia_local.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "ui/ia_local/computador_da_ia_local.h"

#include <QDateTime>
#include <QPainter>
#include <qrencode.h>

// Each unit is rounded down: 90 minutes ago reads as 1 h. A time of zero or less means never seen,
// and one slightly ahead of the clock falls under "agora". The placeholders are filled after
// translating, so a translation may put them anywhere.
QString quandoVisto(qint64 visto, qint64 agora) {
  QString quando;
  if (visto <= 0) {
    quando = traduzir("nunca");
  } else {
    const qint64 passou = agora - visto;
    const qint64 minuto = 60000, hora = 60 * minuto, dia = 24 * hora;
    if (passou < minuto) quando = traduzir("agora");
    else if (passou < hora) quando = traduzir("há {n} min").replace(QStringLiteral("{n}"), QString::number(passou / minuto));
    else if (passou < dia) quando = traduzir("há {n} h").replace(QStringLiteral("{n}"), QString::number(passou / hora));
    else quando = traduzir("há {n} dias").replace(QStringLiteral("{n}"), QString::number(passou / dia));
  }
  return traduzir("visto {quando}").replace(QStringLiteral("{quando}"), quando);
}

// Whole seconds only: 125000 ms gives "2:05", while 999 ms already counts as expired and gives
// nothing. Minutes stop at 99.
std::optional<QString> tempoDoConvite(qint64 restanteMs) {
  const qint64 s = restanteMs / 1000;
  if (s <= 0) return std::nullopt;
  const qint64 m = std::clamp<qint64>(s / 60, 0, 99);
  const qint64 ss = std::clamp<qint64>(s % 60, 0, 59);
  return QString::number(m) + u':' + QStringLiteral("%1").arg(ss, 2, 10, QLatin1Char('0'));
}

QStringList linhasDaPonte(const EstadoDaPonteNaTela &e) {
  QStringList r;
  if (e.cofreFalhou) r << traduzir("Não consegui ler a chave da ponte no cofre deste aparelho.");
  if (e.usarNoCelular && !e.iaLigada) r << traduzir("Ligue a IA local acima para os aparelhos usarem.");
  if (e.noAr && e.temPorta) r << traduzir("Na rede de casa: pronto");
  if (e.noAr) r << traduzir("Se o Windows perguntar, permita o Vexora em redes privadas (é a rede de casa).");
  if (e.noAr && e.comEscuta && e.nuvemConectada) r << traduzir("Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)");
  if (e.noAr && !e.contaDisponivel) r << traduzir("Para usar fora de casa, entre na sua conta Vexora neste PC.");
  // The exact opposite of the "pronto" condition once an account is available, so the two lines
  // never appear together.
  if (e.noAr && e.contaDisponivel && !(e.comEscuta && e.nuvemConectada)) r << traduzir("Fora de casa: conectando…");
  return r;
}

// ---------------------------------------------------------------- card

CelularDaIaLocal::CelularDaIaLocal(QObject *parent) : QObject(parent), _ia(IaLocal::instance()) {
  _relogio.setInterval(1000);
  connect(&_relogio, &QTimer::timeout, this, &CelularDaIaLocal::_tique);
  // Without the local AI the object still exists, but the getters answer false or empty and the
  // actions do nothing.
  if (!_ia) return;
  connect(_ia, &IaLocal::mudou, this, &CelularDaIaLocal::mudou);
  connect(&_ia->ponte(), &PonteDoPc::pareou, this, [this](const QString &nome) {
    Q_EMIT aviso(traduzir("Novo aparelho com acesso: {nome}").replace(QStringLiteral("{nome}"), nome));
  });
}

PonteDoPc *CelularDaIaLocal::_ponte() const { return _ia ? &_ia->ponte() : nullptr; }
// A replaced clock must count milliseconds since the epoch as well, because the result is compared
// with the times the devices were seen and the invitation's expiry.
qint64 CelularDaIaLocal::_agora() const { return agora ? agora() : QDateTime::currentMSecsSinceEpoch(); }

bool CelularDaIaLocal::usarNoCelular() const { return _ponte() && _ponte()->usarNoCelular(); }
bool CelularDaIaLocal::noAr() const { return _ponte() && _ponte()->noAr(); }

// Copies the bridge's state into plain values, so linhasDaPonte can choose the sentences without a
// bridge.
QStringList CelularDaIaLocal::linhas() const {
  const PonteDoPc *p = _ponte();
  if (!p) return {};
  EstadoDaPonteNaTela e;
  e.usarNoCelular = p->usarNoCelular();
  e.iaLigada = _ia->config.ativo;
  e.noAr = p->noAr();
  e.temPorta = p->portaEmUso().has_value();
  e.comEscuta = p->escuta() != nullptr;
  e.nuvemConectada = p->nuvemConectada();
  e.contaDisponivel = p->contaDisponivel();
  e.cofreFalhou = !p->erroDoCofre().isEmpty();
  return linhasDaPonte(e);
}

QVariantList CelularDaIaLocal::aparelhos() const {
  QVariantList r;
  const PonteDoPc *p = _ponte();
  if (!p) return r;
  // Read once, so every row is measured against the same moment.
  const qint64 agora = _agora();
  for (const AparelhoPareado &a : p->aparelhos()) {
    QStringList partes{quandoVisto(a.visto, agora)};
    if (a.via == u"casa") partes << traduzir("na rede de casa");
    else if (a.via == u"nuvem") partes << traduzir("pela internet");
    r << QVariantMap{{QStringLiteral("id"), a.id},
                     {QStringLiteral("nome"), a.nome},
                     {QStringLiteral("detalhe"), partes.join(QStringLiteral(" · "))}};
  }
  return r;
}

QVariantList CelularDaIaLocal::equipes() const {
  QVariantList r;
  const PonteDoPc *p = _ponte();
  if (!p) return r;
  // The names come from the screen's hook and the consent from the bridge; a consented id the hook
  // doesn't list gets no row.
  const QStringList consentidas = p->equipes();
  for (const auto &[id, nome] : GanchosDaTelaDaIaLocal::instance().equipes())
    r << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}, {QStringLiteral("consentida"), consentidas.contains(id)}};
  return r;
}

void CelularDaIaLocal::definirEquipe(const QString &id, bool consentida) {
  if (!_ia) return;
  _tarefas.iniciar(_ia->ponte().definirEquipe(id, consentida));
}

QString CelularDaIaLocal::textoDoQr() const { return _qr; }
// Empty once the invitation has expired, and also when there is none, since _expira is then 0.
QString CelularDaIaLocal::tempoDoQr() const { return tempoDoConvite(_expira - _agora()).value_or(QString()); }

void CelularDaIaLocal::alternar(bool ligar) {
  if (_ocupado || !_ia) return;
  // The coroutine runs at once up to its first suspension, so _ocupado is already set when a
  // second click arrives.
  _tarefas.iniciar(_alternar(ligar));
}

QCoro::Task<void> CelularDaIaLocal::_alternar(bool ligar) {
  QPointer<IaLocal> ia = _ia;
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  try {
    GUARDADO(eu, co_await ia->ponte().definirUsarNoCelular(ligar, ia->config.ativo));
  } catch (const std::exception &e) {
    // A failure is only logged. Execution then goes on to release _ocupado, and the mudou below
    // makes the switch show the bridge's real state again.
    console::escrever(QStringLiteral("ponte"), QStringLiteral("usar no celular: ") + QString::fromUtf8(e.what()));
  }
  _ocupado = false;
  Q_EMIT mudou();
}

void CelularDaIaLocal::parear() {
  // Also covers a missing local AI, for which noAr is false; _parear uses the pointer without
  // testing it.
  if (!noAr()) return;
  _tarefas.iniciar(_parear());
}

QCoro::Task<void> CelularDaIaLocal::_parear() {
  QPointer<IaLocal> ia = _ia;
  Guarda eu(this);
  GUARDADO(eu, const ConviteDaPonte convite = co_await ia->ponte().novoConvite());
  _qr = convite.paraQr();
  _expira = convite.expira;
  // Counted as the dialog opens: a phone that pairs within its first second
  // closes it too.
  _aparelhosAntes = qsizetype(ia->ponte().aparelhos().size());
  _relogio.start();
  // Emitted only after the text, expiry and device count are set, because whoever answers these
  // signals reads them through the getters.
  Q_EMIT conviteMudou();
  Q_EMIT abrirQr();
}

void CelularDaIaLocal::_tique() {
  PonteDoPc *p = _ponte();
  if (!p) return;
  // More devices than at the opening means a phone has paired: 2 then and 3 now closes the dialog.
  // The clock is left running here; qrFechado stops it.
  if (_aparelhosAntes && qsizetype(p->aparelhos().size()) > *_aparelhosAntes) {
    Q_EMIT fecharQr();
    return;
  }
  // Nothing else changes each second, but the remaining time is computed when read and needs this
  // signal to move on.
  Q_EMIT conviteMudou();
}

void CelularDaIaLocal::qrFechado() {
  _relogio.stop();
  _qr.clear();
  _expira = 0;
  // The invitation is withdrawn from the bridge as well, not just cleared from the screen.
  if (PonteDoPc *p = _ponte()) p->cancelarConvites();
  Q_EMIT conviteMudou();
}

// Only asks, with the device's name in the sentence; revogar does the removal once called. An
// unknown id raises no question.
void CelularDaIaLocal::pedirRevogacao(const QString &id) {
  const PonteDoPc *p = _ponte();
  if (!p) return;
  for (const AparelhoPareado &a : p->aparelhos())
    if (a.id == id)
      Q_EMIT perguntarRevogacao(
          id, traduzir("\"{nome}\" deixa de usar a IA deste PC na hora. Para voltar, será preciso parear de novo.")
                  .replace(QStringLiteral("{nome}"), a.nome));
}

void CelularDaIaLocal::revogar(const QString &id) {
  if (!_ia) return;
  _tarefas.iniciar(_ia->ponte().revogar(id));
}

// ---------------------------------------------------------------- QR

DesenhoDoQr::DesenhoDoQr(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void DesenhoDoQr::definirTexto(const QString &t) {
  if (t == _texto) return;
  _texto = t;
  // Cleared before encoding, so an empty text or a failed encoding leaves a side of 0 and paint
  // draws just the white background.
  _lado = 0;
  _modulos.clear();
  if (!t.isEmpty()) {
    const QByteArray utf8 = t.toUtf8();
    if (QRcode *qr = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
      _lado = qr->width;
      // A deep copy, one byte per module in rows, which must be made before the library's symbol
      // is freed.
      _modulos = QByteArray(reinterpret_cast<const char *>(qr->data), qr->width * qr->width);
      QRcode_free(qr);
    }
  }
  update();
  Q_EMIT textoMudou();
}

void DesenhoDoQr::paint(QPainter *pintor) {
  pintor->fillRect(boundingRect(), Qt::white);
  if (_lado <= 0) return;
  // Whole pixels per module, the symbol centred with its quiet zone inside.
  const int margem = 2;
  // In a 200 by 200 item, a 33-module symbol gets 200 / 37 = 5 pixels per module and starts at
  // (200 - 165) / 2 = 17. An item too small still gets 1 pixel per module, and the symbol may then
  // overflow it.
  const int passo = std::max(1, int(std::min(width(), height())) / (_lado + 2 * margem));
  const int x0 = (int(width()) - passo * _lado) / 2, y0 = (int(height()) - passo * _lado) / 2;
  // Only the lowest bit of a module's byte says whether it is black; the library uses the others
  // to mark its role in the symbol.
  for (int y = 0; y < _lado; ++y)
    for (int x = 0; x < _lado; ++x)
      if (_modulos[y * _lado + x] & 1) pintor->fillRect(x0 + x * passo, y0 + y * passo, passo, passo, Qt::black);
}
