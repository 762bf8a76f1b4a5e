/*
 * Moves a provider and its key from one device to another, by a typed code or by a QR. The sender
 * builds a package from the chosen profile and key, encrypts it under a fresh code, and either
 * publishes it in a mailbox whose id comes from that code or puts code and envelope together in
 * the QR. The receiver derives the same id from the typed code, fetches and opens the envelope,
 * asks before replacing a provider with the same id, and stores the result. A one-second ticker on
 * the sending side drives the countdowns and the renewals.
 */
#include "ui/conta/pareamento_page.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "data/preferencias/cofre_seguro.h"
#include "sync/enderecos.h"
#include "ui/conta/servicos_da_conta.h"

#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <climits>
#include <qrencode.h>

namespace {

// Null while no state hook is set, so callers test the pointer before use.
AppState *estadoDoApp() {
  const GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  return g.estado ? &g.estado() : nullptr;
}

constexpr qsizetype kMaiorTextoDoQr = 1700;
constexpr int kBorda = 4;

QString naoCabe() {
  return traduzir("Este provedor não cabe num QR (a instrução de sistema é longa demais). Use o código digitado.");
}
QString semServidor() { return traduzir("Não consegui falar com o servidor de pareamento."); }

} // namespace

// ---- the QR ----------------------------------------------------------------------

QrDoPareamento::QrDoPareamento(QQuickItem *parent) : QQuickPaintedItem(parent) {}

// Encodes the UTF-8 bytes of the text; an empty text or a refusal by the encoder gives a null
// image, which coute() reports as false.
QImage QrDoPareamento::modulos(const QString &texto) {
  if (texto.isEmpty()) return {};
  const QByteArray bytes = texto.toUtf8();
  // Version 0 lets libqrencode pick the smallest symbol that holds the data.
  QRcode *qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                 QR_ECLEVEL_L);
  if (!qr) return {};
  const int w = qr->width;
  // The border counts on both sides: a symbol 21 modules wide gives an image of 21 + 2 * 4 = 29
  // pixels.
  QImage img(w + 2 * kBorda, w + 2 * kBorda, QImage::Format_Grayscale8);
  img.fill(255);
  // The lowest bit of a module's byte tells dark from light; the other bits describe its role in
  // the symbol and are masked out.
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x)
      if (qr->data[y * w + x] & 1) img.setPixel(x + kBorda, y + kBorda, qRgb(0, 0, 0));
  QRcode_free(qr);
  return img;
}

void QrDoPareamento::definirTexto(const QString &t) {
  if (t == _texto) return;
  _texto = t;
  _modulos = modulos(t);
  Q_EMIT mudou();
  update();
}

void QrDoPareamento::paint(QPainter *p) {
  const QRectF r(0, 0, width(), height());
  p->fillRect(r, Qt::white);
  if (_modulos.isNull()) return;
  // Whole device pixels per module keep every module the same size.
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->drawImage(r, _modulos);
}

// ---- the send view ---------------------------------------------------------------

EnviarPareamentoState::EnviarPareamentoState(QObject *parent) : QObject(parent) {
  _relogio.setInterval(1000);
  connect(&_relogio, &QTimer::timeout, this, &EnviarPareamentoState::tique);
}

EnviarPareamentoState::~EnviarPareamentoState() { _apagarCaixa(); }

// Deletes the published mailbox without waiting, which also lets the destructor call it. The
// lambda captures nothing and takes its strings by value, so the request does not depend on this
// object.
void EnviarPareamentoState::_apagarCaixa() {
  if (!_caixa) return;
  // Nobody waits for it: a box left behind expires on the service.
  auto apagar = [](QString base, QString id) -> QCoro::Task<void> {
    Rendezvous r(base);
    auto a = r.apagar(id);
    co_await a;
  };
  apagar(EnderecosDoServico::base(), *_caixa);
  _caixa.reset();
}

QVariantList EnviarPareamentoState::provedores() const {
  QVariantList r;
  if (AppState *s = estadoDoApp())
    for (const ProviderProfile &p : std::as_const(s->providers))
      r << QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("nome"), p.name}};
  return r;
}

int EnviarPareamentoState::restanteDoCodigo() const {
  if (!_horaDoCodigo) return 0;
  // Whole seconds, rounded down: 12,400 ms after publication leave 17,600 ms, shown as 17. The
  // clamp keeps an overdue code at 0, and a clock set back at 30.
  return int(std::clamp<qint64>((30'000 - (Pareamento::agoraMs() - *_horaDoCodigo)) / 1000, 0, 30));
}

int EnviarPareamentoState::restanteDoQr() const {
  if (!_horaDoQr) return 0;
  return int(std::clamp<qint64>((60'000 - (Pareamento::agoraMs() - *_horaDoQr)) / 1000, 0, 60));
}

void EnviarPareamentoState::iniciar() {
  AppState *s = estadoDoApp();
  // The first provider is the starting choice; with none, _perfil stays empty and _carregarChave
  // just ends the loading state.
  if (s && !s->providers.isEmpty()) _perfil = s->providers.first();
  _relogio.start();
  _tarefas.iniciar(_carregarChave());
}

void EnviarPareamentoState::escolherProvedor(const QString &id) {
  AppState *s = estadoDoApp();
  if (!s || id == provedorId()) return;
  for (const ProviderProfile &p : std::as_const(s->providers))
    if (p.id == id) _perfil = p;
  _carregando = true;
  // The code and the QR on screen carry the former provider's package, so both go, with their
  // times and the mailbox, before the new key is read.
  _codigo.reset();
  _horaDoCodigo.reset();
  _horaDoQr.reset();
  _textoDoQr.clear();
  _apagarCaixa();
  Q_EMIT mudou();
  _tarefas.iniciar(_carregarChave());
}

void EnviarPareamentoState::trocarAba(int aba) {
  _aba = aba == 1 ? 1 : 0;
  Q_EMIT mudou();
  // While the key is loading nothing is made here: _carregarChave looks at _aba when it finishes
  // and makes what that tab needs.
  if (_carregando) return;
  if (_aba == 0 && !_codigo) _tarefas.iniciar(_girarCodigo());
  if (_aba == 1 && _textoDoQr.isEmpty()) _tarefas.iniciar(_girarQr());
}

void EnviarPareamentoState::tique() {
  const qint64 agora = Pareamento::agoraMs();
  // The tab on screen is the one renewed, and not while a renewal is running. The comparison is
  // strict: at exactly 30,000 ms the code stays, at 30,001 it is replaced. A failed renewal leaves
  // the old time in place, so the next tick tries again.
  if (_aba == 0 && _codigo && !_girandoCodigo && _horaDoCodigo && 30'000 - (agora - *_horaDoCodigo) < 0)
    _tarefas.iniciar(_girarCodigo());
  if (_aba == 1 && !_textoDoQr.isEmpty() && !_girandoQr && _horaDoQr && 60'000 - (agora - *_horaDoQr) < 0)
    _tarefas.iniciar(_girarQr());
  Q_EMIT mudou();
}

QCoro::Task<void> EnviarPareamentoState::_carregarChave() {
  Guarda eu(this);
  if (!_perfil) {
    _carregando = false;
    Q_EMIT mudou();
    co_return;
  }
  AppState *s = estadoDoApp();
  QString chave;
  if (s) {
    auto leitura = s->keyOf(_perfil->id);
    GUARDADO(eu, const QString lida = co_await leitura);
    chave = lida;
  }
  _chave = chave;
  _carregando = false;
  Q_EMIT mudou();
  if (_aba == 0) {
    auto giro = _girarCodigo();
    GUARDADO(eu, co_await giro);
  } else {
    auto giro = _girarQr();
    GUARDADO(eu, co_await giro);
  }
}

// No package without a profile. An empty key does not stop it; semChave lets the page tell the
// user.
std::optional<Pacote> EnviarPareamentoState::_montarPacote() const {
  if (!_perfil) return std::nullopt;
  AppState *s = estadoDoApp();
  return Pacote::deProvedor(*_perfil, _chave, s ? s->store.localName() : QString());
}

QCoro::Task<void> EnviarPareamentoState::_girarCodigo() {
  const std::optional<Pacote> pacote = _montarPacote();
  if (!pacote || _girandoCodigo) co_return;
  Guarda eu(this);
  _girandoCodigo = true;
  _erroDoCodigo.clear();
  Q_EMIT mudou();
  // The former mailbox is remembered and deleted after the new one is published, so the code still
  // on screen keeps its mailbox during the change.
  const std::optional<QString> antiga = _caixa;
  QString erro;
  try {
    Rendezvous r(EnderecosDoServico::base());
    // The mailbox id comes from the code, so a taken id needs a new code, and with it a new
    // envelope. Collisions on tries 1 to 3 go round again; one on try 4 is thrown on to the outer
    // handlers, as is any other service error at once.
    for (int tentativa = 1;; ++tentativa) {
      const QString codigo = Pareamento::novoCodigo();
      auto selo = Pareamento::cifrar(*pacote, codigo);
      GUARDADO(eu, const QString envelope = co_await selo);
      auto derivacao = Pareamento::idDaCaixa(codigo);
      GUARDADO(eu, const QString id = co_await derivacao);
      bool colidiu = false;
      try {
        auto publicacao = r.publicar(envelope, id);
        GUARDADO(eu, co_await publicacao);
      } catch (const RendezvousErro &e) {
        if ((e.tipoDoServico != u"pairing_id_taken" && e.status != 409) || tentativa >= 4) throw;
        colidiu = true;
      }
      if (colidiu) continue;
      _codigo = codigo;
      _caixa = id;
      _horaDoCodigo = Pareamento::agoraMs();
      break;
    }
    if (antiga && antiga != _caixa) {
      auto apagar = [](QString base, QString id) -> QCoro::Task<void> {
        Rendezvous r(base);
        auto a = r.apagar(id);
        co_await a;
      };
      apagar(EnderecosDoServico::base(), *antiga);
    }
  } catch (const PareamentoErro &e) {
    erro = e.mensagem;
  } catch (...) {
    erro = semServidor();
  }
  // The page may have gone during the awaits; its fields are touched only after this test.
  if (!eu) co_return;
  _erroDoCodigo = erro;
  _girandoCodigo = false;
  Q_EMIT mudou();
}

// Makes a fresh code and envelope and carries both inside the QR text, so no mailbox is involved.
QCoro::Task<void> EnviarPareamentoState::_girarQr() {
  const std::optional<Pacote> pacote = _montarPacote();
  if (!pacote || _girandoQr) co_return;
  Guarda eu(this);
  _girandoQr = true;
  _erroDoQr.clear();
  Q_EMIT mudou();
  try {
    const QString codigo = Pareamento::novoCodigo();
    auto selo = Pareamento::cifrar(*pacote, codigo);
    GUARDADO(eu, const QString envelope = co_await selo);
    const QString texto = Pareamento::textoDoQr(codigo, envelope);
    if (texto.size() > kMaiorTextoDoQr) {
      // Clearing the text also stops tique from renewing a QR that would not fit again.
      _textoDoQr.clear();
      _erroDoQr = naoCabe();
    } else {
      _textoDoQr = texto;
      _horaDoQr = Pareamento::agoraMs();
    }
  } catch (const PareamentoErro &e) {
    _erroDoQr = e.mensagem;
  } catch (...) {
    // The flag is lowered before the error goes on; left raised, it would block later turns of the
    // QR.
    _girandoQr = false;
    Q_EMIT mudou();
    throw;
  }
  _girandoQr = false;
  Q_EMIT mudou();
}

// ---- the receive view -------------------------------------------------------------

struct ReceberPareamentoState::Resposta {
  // The answer to the replace question, shared between responder() and the waiting _aplicar.
  bool substituir = false;
  bool respondida = false;
  Espera::Chegou avisar;
};

QString ReceberPareamentoState::formatarEntrada(const QString &texto) {
  return Pareamento::formatar(Pareamento::normalizar(texto).left(8));
}

void ReceberPareamentoState::editar(const QString &texto) {
  const QString f = formatarEntrada(texto);
  if (f == _codigo) return;
  _codigo = f;
  Q_EMIT mudou();
}

void ReceberPareamentoState::responder(bool substituir) {
  // Moving the pointer out leaves _resposta empty, so a second press finds no question to answer.
  const std::shared_ptr<Resposta> r = std::move(_resposta);
  _pergunta.clear();
  Q_EMIT mudou();
  if (!r || r->respondida) return;
  r->substituir = substituir;
  // Recorded before the wake-up call, since the wait checks respondida to know that it is over.
  r->respondida = true;
  if (r->avisar) r->avisar();
}

// Needs a complete code and no reception under way; otherwise it returns without a message.
QCoro::Task<void> ReceberPareamentoState::_porCodigo() {
  if (_recebendo || !Pareamento::codigoCompleto(_codigo)) co_return;
  const QString codigo = Pareamento::normalizar(_codigo);
  Guarda eu(this);
  _recebendo = true;
  _erro.clear();
  _sucesso.clear();
  Q_EMIT mudou();
  QString erro;
  // Filled as soon as the id is known, so that the mailbox is deleted at the end even when
  // fetching or opening the envelope failed.
  std::optional<QString> caixa;
  const QString base = EnderecosDoServico::base();
  try {
    Rendezvous r(base);
    auto derivacao = Pareamento::idDaCaixa(codigo);
    GUARDADO(eu, const QString id = co_await derivacao);
    caixa = id;
    auto busca = r.buscar(id);
    GUARDADO(eu, const QString envelope = co_await busca);
    auto abertura = Pareamento::decifrar(envelope, codigo);
    GUARDADO(eu, const Pacote pacote = co_await abertura);
    auto aplicacao = _aplicar(pacote);
    GUARDADO(eu, co_await aplicacao);
  } catch (const RendezvousErro &e) {
    erro = e.naoEncontrado() ? traduzir("Código incorreto ou já vencido. Confira no computador.") : e.mensagem;
  } catch (const PareamentoErro &e) {
    erro = e.mensagem;
  } catch (...) {
    erro = semServidor();
  }
  if (caixa) {
    auto apagar = [](QString base, QString id) -> QCoro::Task<void> {
      Rendezvous r(base);
      auto a = r.apagar(id);
      co_await a;
    };
    apagar(base, *caixa);
  }
  if (!eu) co_return;
  // _aplicar may have set _erro itself and returned normally, so an empty text here must not
  // overwrite it.
  if (!erro.isEmpty()) _erro = erro;
  _recebendo = false;
  Q_EMIT mudou();
}

QCoro::Task<void> ReceberPareamentoState::_aplicar(Pacote pacote) {
  AppState *s = estadoDoApp();
  if (!s) throw std::runtime_error("sem estado");
  Guarda eu(this);
  // The state may be destroyed while this coroutine waits; the pointer then turns null and is
  // tested again before later uses.
  QPointer<AppState> estado(s);
  // A received profile is an ordinary one: never the account's, the
  // house's or the guest's, whatever the sender wrote.
  ProviderProfile p = pacote.provedor;
  p.qbSync = false;
  p.builtin = false;
  p.guestAccess = false;
  QString nomeExistente;
  bool existe = false;
  for (const ProviderProfile &e : std::as_const(s->providers))
    if (e.id == p.id) {
      existe = true;
      nomeExistente = e.name;
    }
  if (existe) {
    _pergunta = traduzir("Substituir {nome} por este provedor recebido?").replace(QStringLiteral("{nome}"), nomeExistente);
    auto r = std::make_shared<Resposta>();
    _resposta = r;
    Q_EMIT mudou();
    Q_EMIT perguntar();
    const std::function<void(QObject *, Espera::Chegou)> ligar = [r](QObject *, Espera::Chegou c) { r->avisar = c; };
    const std::function<bool()> pronta = [r] { return r->respondida; };
    // INT_MAX in place of a real limit: the question waits for the user's answer.
    Espera espera(this, INT_MAX, ligar, pronta);
    GUARDADO(eu, co_await espera);
    r->avisar = nullptr;
    // Keeping both needs a new id: the old one, a dash and eight hex digits, as in
    // "casa-1f2e3d4c". On replacement the id stays, and the save lands on the existing provider.
    if (!r->substituir) p.id = p.id + QStringLiteral("-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
  }
  if (!estado) co_return;
  // C++ allows no co_await inside a catch block, so the handler just sets this flag and the second
  // save runs after it.
  bool semCofre = false;
  try {
    auto gravacao = estado->saveProvider(p, pacote.chave);
    GUARDADO(eu, co_await gravacao);
  } catch (const CofreIndisponivel &) {
    semCofre = true;
  }
  if (semCofre) {
    // The profile stays; its key could not be kept.
    if (estado) {
      auto semChave = estado->saveProvider(p, std::nullopt);
      GUARDADO(eu, co_await semChave);
    }
    if (!eu) co_return;
    _erro = traduzir("O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
    co_return;
  }
  // The key has been stored by now, so this copy is dropped before the remaining waits.
  pacote.chave.clear();
  if (!estado) co_return;
  auto ativar = estado->setActiveProvider(p.id);
  GUARDADO(eu, co_await ativar);
  // The list of models is an extra: if it cannot be fetched, the provider is already stored and
  // active, and the reception still counts as a success.
  try {
    if (estado) {
      auto modelos = estado->fetchModels(p);
      GUARDADO(eu, co_await modelos);
    }
  } catch (...) {
  }
  if (!eu) co_return;
  _sucesso = p.name + u' ' + traduzir("chegou neste aparelho.");
  _codigo.clear();
  Q_EMIT mudou();
}
