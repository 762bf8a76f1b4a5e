/*
 * Runs the PC's end of the bridge: it keeps the identity and the paired phones, accepts
 * connections from the local network and from the cloud relay, and answers team requests with the
 * local engine. carregar comes first, since nothing goes up without the private key; sincronizar
 * then brings the sockets and the relay listener to the wanted state. Incoming channels become
 * sessions, except team channels, which go to _pedidoDaEquipe. Saves and state changes run in one
 * queue each, and a QPointer tells a resumed coroutine whether the service still exists.
 */
#include "ia_local/ponte/ponte_do_pc.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "ia_local/ponte/motor_da_ponte.h"
#include "ia_local/ponte/ponte_cripto.h"
#include "ia_local/ponte/sessao_no_pc.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

using namespace std::chrono_literals;

namespace {

void escrever(const QString &texto) { console::escrever(QStringLiteral("ponte"), texto); }

// A missing field arrives as null and gives an empty string; other values that are not strings
// give their JSON text, so the number 12 becomes "12".
QString textoDe(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

qint64 inteiroDe(const Json &v) {
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_number()) {
    // Casting a double outside the qint64 range is undefined, so such values give 0, and so does
    // NaN, which fails both comparisons. 1.9 gives 1.
    const double d = v.get<double>();
    return d > -9.2e18 && d < 9.2e18 ? qint64(d) : 0;
  }
  return 0;
}

} // namespace

// ------------------------------------------------------------------ records

Json AparelhoPareado::toJson() const {
  return Json{{"id", json::u8(id)}, {"nome", json::u8(nome)}, {"pub", json::u8(pub)},
              {"criado", criado},   {"visto", visto},         {"via", json::u8(via)}};
}

AparelhoPareado AparelhoPareado::fromJson(const Json &j) {
  AparelhoPareado a;
  a.id = textoDe(j.value("id", Json()));
  a.nome = textoDe(j.value("nome", Json()));
  a.pub = textoDe(j.value("pub", Json()));
  // The one field that is checked: a wrong key throws here, so chavePublica() of a loaded phone
  // gives 32 bytes. Missing values elsewhere fall back to empty text or 0.
  if (PonteCripto::_deB64(a.pub).size() != 32) throw ErroDeFormato(QStringLiteral("chave pública inválida"));
  a.criado = inteiroDe(j.value("criado", Json()));
  a.visto = inteiroDe(j.value("visto", Json()));
  a.via = textoDe(j.value("via", Json()));
  return a;
}

QByteArray AparelhoPareado::chavePublica() const { return PonteCripto::_deB64(pub); }

QString ConviteDaPonte::paraQr() const {
  Json e = Json::array();
  for (const QString &x : enderecos) e.push_back(json::u8(x));
  // The secret is base64 inside the JSON, and the whole JSON is base64 again, so a reader decodes
  // twice to reach its bytes.
  const Json j{{"pc", json::u8(pc)},      {"n", json::u8(nome)}, {"k", json::u8(chavePublica)},
               {"s", json::u8(CanalExecutorCrypto::_b64(segredo))}, {"e", e}, {"x", expira}};
  return QStringLiteral("vexoraponte:1:") + CanalExecutorCrypto::_b64(QByteArray::fromStdString(json::texto(j)));
}

// ------------------------------------------------------------------ service

QCoro::Task<std::optional<CredencialDaConta>> credencialDaConta(AppState &estado) {
  // A guest's device key, even one the service accepts as linked, is no
  // person's account: the relay waits for a sign-in.
  if (Store::ehConvidado(estado.store.contaLocal())) co_return std::nullopt;
  const std::optional<ProviderProfile> p = estado.syncProvider();
  if (!p) co_return std::nullopt;
  const QString chave = co_await estado.keyOf(p->id);
  if (chave.isEmpty()) co_return std::nullopt;
  co_return CredencialDaConta{p->baseUrl, chave};
}

// Only stores its parts: no file is read and no socket opened before carregar and sincronizar.
PonteDoPc::PonteDoPc(std::function<MotorParaPonte()> motor, FonteDaCredencial credencial, Store *store,
                     Ajustes ajustes, QObject *pai)
    : QObject(pai), _motorAgora(std::move(motor)), _credencial(std::move(credencial)), _store(store),
      _ajustes(std::move(ajustes)) {}

PonteDoPc::~PonteDoPc() {
  // The coroutines started in _novaSessao share ownership, so a session can outlive the service;
  // hence this call on each one.
  for (auto &s : _sessoes) s->soltar();
}

qint64 PonteDoPc::agora() const {
  return _ajustes.agora ? _ajustes.agora() : QDateTime::currentMSecsSinceEpoch();
}

QString PonteDoPc::nome() const {
  const QString n = _ajustes.nome ? _ajustes.nome() : QHostInfo::localHostName();
  return n.trimmed().isEmpty() ? QStringLiteral("PC") : n;
}

// The port really bound, which differs from portaTcp after the fallback in _subir; none while the
// server is down.
std::optional<quint16> PonteDoPc::portaEmUso() const {
  if (!_tcp || !_tcp->isListening()) return std::nullopt;
  return _tcp->serverPort();
}

std::optional<quint16> PonteDoPc::portaDaDescoberta() const {
  if (!_udp || _udp->state() != QAbstractSocket::BoundState) return std::nullopt;
  return _udp->localPort();
}

QCoro::Task<void> PonteDoPc::carregar(QString pasta) {
  QPointer<PonteDoPc> eu(this);
  _arquivo = QDir(pasta).filePath(QStringLiteral("ponte.json"));
  std::optional<QString> daChave;
  QFile f(_arquivo);
  if (f.exists()) {
    try {
      if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
      const std::optional<Json> j = json::ler(QString::fromUtf8(f.read(qint64(4) << 20)));
      if (!j || !j->is_object()) throw std::runtime_error("não é um objeto JSON");
      _usarNoCelular = j->value("usarNoCelular", Json()) == true;
      _idDoPc = textoDe(j->value("pc", Json()));
      if (const auto k = j->find("k"); k != j->end() && k->is_string()) daChave = textoDe(*k);
      // One unreadable phone costs only itself: the others stay paired.
      std::vector<AparelhoPareado> lidos;
      if (const auto a = j->find("aparelhos"); a != j->end() && a->is_array())
        for (const Json &x : *a) {
          if (!x.is_object()) continue;
          try {
            lidos.push_back(AparelhoPareado::fromJson(x));
          } catch (const std::exception &e) {
            escrever(QStringLiteral("ponte.json ilegível: aparelho %1: %2")
                         .arg(textoDe(x.value("id", Json())), QString::fromUtf8(e.what())));
            _guardarIlegivel = true;
          }
        }
      _aparelhos = std::move(lidos);
      _equipes.clear();
      if (const auto e = j->find("equipes"); e != j->end() && e->is_array())
        for (const Json &x : *e) _equipes.insert(textoDe(x));
    } catch (const std::exception &e) {
      escrever(QStringLiteral("ponte.json ilegível: ") + QString::fromUtf8(e.what()));
      _guardarIlegivel = true;
    }
  }

  // A new identity voids every pairing: made only when the vault answered
  // that it has no key, never when it could not be read.
  std::optional<QString> guardada;
  bool cofreLido = true;
  try {
    if (_store) guardada = co_await _store->cofre().ler(kEntradaNoCofre);
  } catch (const std::exception &e) {
    cofreLido = false;
    _erroDoCofre = QString::fromUtf8(e.what());
    escrever(QStringLiteral("cofre: ") + _erroDoCofre);
  }
  if (!eu) co_return;
  // An unread key may still exist, so nothing is generated or written. The empty key keeps
  // _aplicar from going up until a later carregar succeeds.
  if (!cofreLido) {
    _privadaDoPc.clear();
    _publica.clear();
    Q_EMIT mudou();
    co_return;
  }
  _erroDoCofre.clear();
  QByteArray privada;
  try {
    if (guardada) privada = PonteCripto::_deB64(*guardada);
  } catch (const std::exception &) {
  }
  // A key in the file serves when the vault gave no usable one. It goes to the vault first:
  // _gravar writes no "k", so salvar removes it from the file, and a vault failure skips that step
  // and leaves the file as it was.
  if (privada.size() != 32 && daChave) {
    try {
      privada = PonteCripto::_deB64(*daChave);
      if (privada.size() == 32 && _store) {
        co_await _store->gravarSegredo(kEntradaNoCofre, CanalExecutorCrypto::_b64(privada));
        if (!eu) co_return;
        co_await salvar();
      }
    } catch (const std::exception &e) {
      escrever(QStringLiteral("cofre: ") + QString::fromUtf8(e.what()));
    }
  }
  if (!eu) co_return;
  // The identity is the id from the file plus the key; with one of them missing, both are made
  // anew.
  if (!_idDoPc.isEmpty() && privada.size() == 32) {
    _privadaDoPc = privada;
    _publica = co_await PonteCripto::publicaDe(privada);
  } else {
    const ParDeChaves par = co_await PonteCripto::novoPar();
    _privadaDoPc = par.privada;
    _publica = par.publica;
    _idDoPc = CanalExecutorCrypto::_b64(PonteCripto::aleatorio(12));
    try {
      if (_store) co_await _store->gravarSegredo(kEntradaNoCofre, CanalExecutorCrypto::_b64(par.privada));
    } catch (const std::exception &e) {
      escrever(QStringLiteral("cofre: ") + QString::fromUtf8(e.what()));
    }
    if (!eu) co_return;
    co_await salvar();
  }
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::salvar() {
  // Saves follow one another: the file always holds the last state.
  auto feito = std::make_shared<Conclusao>();
  QPointer<PonteDoPc> eu(this);
  // The step takes eu and not this, since the queue may reach it late; feito completes even
  // without the service, which frees the waiting caller.
  _gravacoes.encadear([eu, feito]() -> QCoro::Task<void> {
    if (eu) co_await eu->_gravar();
    feito->completar();
  });
  co_await feito->esperar();
}

QCoro::Task<void> PonteDoPc::_gravar() {
  // There is no path before carregar, so nothing is written.
  if (_arquivo.isEmpty()) co_return;
  try {
    QDir().mkpath(QFileInfo(_arquivo).absolutePath());
    // The rewrite below drops what could not be read, so the old file is copied first, once per
    // bad load. QFile::copy does not overwrite, hence the removal.
    if (std::exchange(_guardarIlegivel, false) && QFile::exists(_arquivo)) {
      QFile::remove(_arquivo + QStringLiteral(".ilegivel"));
      QFile::copy(_arquivo, _arquivo + QStringLiteral(".ilegivel"));
    }
    Json aparelhos = Json::array();
    for (const AparelhoPareado &a : _aparelhos) aparelhos.push_back(a.toJson());
    Json equipes = Json::array();
    for (const QString &e : _equipes) equipes.push_back(json::u8(e));  // a std::set of QString: code-unit order
    const Json j{{"usarNoCelular", _usarNoCelular}, {"pc", json::u8(_idDoPc)}, {"aparelhos", aparelhos},
                 {"equipes", equipes}};
    co_await ArquivoAtomico::gravarBytes(_arquivo, QByteArray::fromStdString(json::texto(j)));
  } catch (const std::exception &e) {
    escrever(QStringLiteral("salvar: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> PonteDoPc::sincronizar(bool ligado) {
  // Set at once and not in the queue, because each step reads the latest wish: if on is followed
  // by off while both steps wait, both see off and nothing goes up.
  _querLigado = ligado && _usarNoCelular;
  struct Passo {
    Conclusao feito;
    std::exception_ptr erro;
  };
  auto passo = std::make_shared<Passo>();
  QPointer<PonteDoPc> eu(this);
  _subidas.encadear([eu, passo]() -> QCoro::Task<void> {
    try {
      if (eu) co_await eu->_aplicar();
    } catch (...) {
      passo->erro = std::current_exception();
    }
    passo->feito.completar();
  });
  co_await passo->feito.esperar();
  if (passo->erro) std::rethrow_exception(passo->erro);
}

QCoro::Task<void> PonteDoPc::_aplicar() {
  // Without its key the bridge cannot speak to a phone: it stays down.
  const bool querer = _querLigado && _privadaDoPc.size() == 32;
  // Wanted and down goes up; wanted and already up only renews the cloud side, since the account
  // may have changed; unwanted and up goes down.
  if (querer && !_noAr) co_await _subir();
  else if (querer) co_await _ajustarNuvem();
  else if (_noAr) co_await _descer();
}

QCoro::Task<void> PonteDoPc::_subir() {
  _noAr = true;
  _tcp = new QTcpServer(this);
  connect(_tcp, &QTcpServer::newConnection, this, &PonteDoPc::_aceitar);
  if (!_tcp->listen(_ajustes.endereco, _ajustes.portaTcp)) {
    const auto erro = _tcp->serverError();
    // A taken port is not the end: port 0 lets the system choose a free one, and portaEmUso
    // carries it into discovery replies and invites. Another error is logged and the rest still
    // goes up.
    if (erro != QAbstractSocket::AddressInUseError || !_tcp->listen(_ajustes.endereco, 0))
      escrever(QStringLiteral("porta TCP: ") + _tcp->errorString());
  }
  _udp = new QUdpSocket(this);
  // A failed bind only leaves discovery silent; portaDaDescoberta then gives none.
  if (_udp->bind(_ajustes.endereco, _ajustes.portaDescoberta))
    connect(_udp, &QUdpSocket::readyRead, this, &PonteDoPc::_descoberta);
  QPointer<PonteDoPc> eu(this);
  co_await _ajustarNuvem();
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::_descer() {
  QPointer<PonteDoPc> eu(this);
  _noAr = false;
  if (_tcp) {
    _tcp->close();
    _tcp->deleteLater();
    _tcp = nullptr;
  }
  if (_udp) {
    _udp->close();
    _udp->deleteLater();
    _udp = nullptr;
  }
  QPointer<EscutaDoPc> velha = std::exchange(_escuta, nullptr);
  _repasse.reset();
  // A copy, because ending sessions are erased from _sessoes while this loop waits.
  const auto sessoes = _sessoes;
  for (const auto &s : sessoes) {
    co_await s->encerrar();
    if (!eu) co_return;
  }
  if (velha) {
    co_await velha->parar();
    if (velha) velha->deleteLater();
  }
  if (!eu) co_return;
  _convites.clear();
  Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::_ajustarNuvem() {
  QPointer<PonteDoPc> eu(this);
  std::optional<CredencialDaConta> c;
  if (_credencial) {
    try {
      // A failure here counts as no account: the relay goes down, the local network stays up.
      c = co_await _credencial();
    } catch (const std::exception &e) {
      escrever(QStringLiteral("conta: ") + QString::fromUtf8(e.what()));
    }
    if (!eu) co_return;
  }
  if (c) {
    if (const auto recusa = RepasseDaPonte::recusa(c->baseUrl)) {
      escrever(QStringLiteral("repasse recusado: ") + *recusa);
      c.reset();
    }
  }
  _contaDisponivel = c.has_value();
  if (c) {
    // Same address and key: the running listener is kept and only gets the current name and teams.
    if (_escuta && _credencialDaEscuta.chave == c->chave && _credencialDaEscuta.baseUrl == c->baseUrl) {
      _escuta->definirNome(nome());
      _escuta->definirEquipes(equipes());
      co_return;
    }
    // The old listener is stopped before the new one is made, so the two do not overlap.
    if (QPointer<EscutaDoPc> velha = std::exchange(_escuta, nullptr)) {
      co_await velha->parar();
      if (velha) velha->deleteLater();
      if (!eu) co_return;
    }
    _credencialDaEscuta = *c;
    _repasse = std::make_shared<RepasseDaPonte>(c->baseUrl, c->chave);
    _escuta = new EscutaDoPc([this](CanalNuvemPc *canal) { _rotear(canal); }, equipes(), nome(), _idDoPc, _repasse,
                             this);
    connect(_escuta, &EscutaDoPc::conexaoMudou, this, &PonteDoPc::mudou);
    // Started and not awaited, so going up does not wait for the cloud. The pointer is a parameter
    // because a coroutine copies parameters into its frame, while captures would die with the
    // temporary lambda.
    [](QPointer<EscutaDoPc> e) -> QCoro::Task<void> {
      if (e) co_await e->iniciar();
    }(_escuta);
  } else if (QPointer<EscutaDoPc> velha = std::exchange(_escuta, nullptr)) {
    _repasse.reset();
    co_await velha->parar();
    if (velha) velha->deleteLater();
  }
  if (eu) Q_EMIT mudou();
}

void PonteDoPc::_rotear(CanalNuvemPc *canal) {
  // The id prefix alone decides; a channel without eq: is taken for a phone.
  if (canal->id().startsWith(QStringLiteral("eq:"))) _pedidoDaEquipe(canal);
  else _novaSessao(canal);
}

void PonteDoPc::_aceitar() {
  while (_tcp && _tcp->hasPendingConnections()) {
    QTcpSocket *s = _tcp->nextPendingConnection();
    const QHostAddress de = s->peerAddress();
    int doMesmo = 0;
    for (const auto &x : _sessoes)
      if (x->origem() == de) ++doMesmo;
    // Checked before a session exists: only private addresses pass, under one bound for all
    // sessions and another for each address.
    if (!PonteProtocolo::enderecoPrivado(de) || _sessoes.size() >= size_t(kSessoesVivas) ||
        doMesmo >= kConexoesPorEndereco) {
      s->abort();
      s->deleteLater();
      continue;
    }
    _novaSessao(new CanalTcp(s, this));
  }
}

// A sliding window of one minute for each address. Refused attempts are not recorded, so they do
// not lengthen the wait: an attempt at 0 ms still counts at 60000 and is dropped at 60001.
bool PonteDoPc::_tentativaPermitida(const QHostAddress &origem) {
  if (origem.isNull()) return true;  // a relay channel: the service answers for it
  const qint64 t = agora();
  // Addresses are many on a LAN with IPv6: forget the ones a minute quiet.
  if (_tentativas.size() > 1024)
    std::erase_if(_tentativas, [t](const auto &e) { return e.second.empty() || t - e.second.back() > 60000; });
  auto &vezes = _tentativas[origem.toString()];
  while (!vezes.empty() && t - vezes.front() > 60000) vezes.pop_front();
  if (vezes.size() >= size_t(kTentativasPorMinuto)) return false;
  vezes.push_back(t);
  return true;
}

void PonteDoPc::_descoberta() {
  while (_udp && _udp->hasPendingDatagrams()) {
    const QNetworkDatagram d = _udp->receiveDatagram(512);
    if (!PonteProtocolo::enderecoPrivado(d.senderAddress())) continue;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(d.data());
    const QString marca = PonteProtocolo::marcaDoPc(_idDoPc);
    const auto porta = portaEmUso();
    // The question must match the mark of this PC exactly; other text gets silence. The answer is
    // VXP!, the mark, a colon and the TCP port.
    if (texto != QStringLiteral("VXP?") + marca || !porta) continue;
    _udp->writeDatagram((QStringLiteral("VXP!") + marca + u':' + QString::number(*porta)).toUtf8(),
                        d.senderAddress(), quint16(d.senderPort()));
  }
}

void PonteDoPc::_novaSessao(CanalDaPonte *canal) {
  // Relay channels count against the same bound as LAN connections.
  if (_sessoes.size() >= size_t(kSessoesVivas)) {
    canal->fechar();
    return;
  }
  auto s = std::make_shared<SessaoNoPc>(this, canal);
  _sessoes.push_back(s);
  Q_EMIT mudou();
  QPointer<PonteDoPc> eu(this);
  // Runs detached and shares ownership, so the session lives until rodar ends. However it ends, it
  // then leaves _sessoes, which frees a place under kSessoesVivas.
  [](QPointer<PonteDoPc> eu, std::shared_ptr<SessaoNoPc> s) -> QCoro::Task<void> {
    try {
      co_await s->rodar();
    } catch (...) {
    }
    if (!eu) co_return;
    std::erase(eu->_sessoes, s);
    Q_EMIT eu->mudou();
  }(eu, s);
}

QCoro::Task<ConviteDaPonte> PonteDoPc::novoConvite() {
  _convites.clear();
  ConviteDaPonte c;
  c.pc = _idDoPc;
  c.nome = nome();
  c.chavePublica = CanalExecutorCrypto::_b64(_publica);
  c.segredo = PonteCripto::aleatorio(16);
  c.expira = agora() + 300000;
  QPointer<PonteDoPc> eu(this);
  c.enderecos = co_await PonteProtocolo::enderecosLocais(portaEmUso().value_or(kPortaTcp));
  // Stored after the wait, and only if the service is still there; the caller gets the invite in
  // both cases.
  if (eu) _convites.push_back(c);
  co_return c;
}

void PonteDoPc::cancelarConvites() { _convites.clear(); }

std::vector<ConviteDaPonte> PonteDoPc::_convitesVivos() const { return _convites; }

void PonteDoPc::_tirarConvite(const QByteArray &segredo) {
  std::erase_if(_convites, [&](const ConviteDaPonte &c) { return c.segredo == segredo; });
}

std::optional<AparelhoPareado> PonteDoPc::_aparelho(const QString &id) const {
  for (const AparelhoPareado &a : _aparelhos)
    if (a.id == id) return a;
  return std::nullopt;
}

QCoro::Task<void> PonteDoPc::_guardarPareado(AparelhoPareado a) {
  // Pairing again with the same id replaces the old record, so an id is not listed twice.
  std::erase_if(_aparelhos, [&](const AparelhoPareado &x) { return x.id == a.id; });
  _aparelhos.push_back(a);
  QPointer<PonteDoPc> eu(this);
  co_await salvar();
  if (!eu) co_return;
  Q_EMIT pareou(a.nome);
  Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::revogar(QString id) {
  // Removed from the list before sessions end: a phone that returns during the waits is no longer
  // found by _aparelho.
  std::erase_if(_aparelhos, [&](const AparelhoPareado &x) { return x.id == id; });
  QPointer<PonteDoPc> eu(this);
  co_await salvar();
  if (!eu) co_return;
  const auto sessoes = _sessoes;
  for (const auto &s : sessoes)
    if (s->idDoAparelho() == id) {
      co_await s->revogar();
      if (!eu) co_return;
    }
  Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::definirEquipe(QString equipe, bool consentida) {
  if (consentida) _equipes.insert(equipe);
  else _equipes.erase(equipe);
  QPointer<PonteDoPc> eu(this);
  co_await salvar();
  if (!eu) co_return;
  // While the bridge is down there is no listener; _ajustarNuvem gives the teams to the next one.
  if (_escuta) _escuta->definirEquipes(equipes());
  Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::definirUsarNoCelular(bool sim, bool iaLocalLigada) {
  _usarNoCelular = sim;
  QPointer<PonteDoPc> eu(this);
  co_await salvar();
  if (!eu) co_return;
  co_await sincronizar(iaLocalLigada);
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::_registrarVisto(QString id, QString via) {
  const qint64 t = agora();
  bool gravar = false;
  for (AparelhoPareado &a : _aparelhos)
    if (a.id == id) {
      // Limits disk writes: saved when the route changed or the previous sighting is over 60 s
      // old. Sightings 30 s apart by the same route change only memory.
      gravar = t - a.visto > 60000 || a.via != via;
      a.visto = t;
      a.via = via;
      break;
    }
  QPointer<PonteDoPc> eu(this);
  if (gravar) co_await salvar();
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> PonteDoPc::encerrar() {
  // Off first, so steps still queued do not bring the bridge up; then the queue drains before
  // _descer runs.
  _querLigado = false;
  QPointer<PonteDoPc> eu(this);
  co_await _subidas.esperar();
  if (eu) co_await _descer();
}

// ------------------------------------------------------------------ team requests

QCoro::Task<void> PonteDoPc::_pedidoDaEquipe(QPointer<CanalNuvemPc> canal) {
  QPointer<CanalDaPonte> comoCanal = canal.data();
  QPointer<PonteDoPc> eu(this);
  const TemposDaPonte tempos = _ajustes.tempos;
  // Answers go nowhere once the channel is gone: each call looks at the QPointer again.
  const auto responder = [canal](const Json &j) {
    if (canal) canal->enviar(QString::fromStdString(json::texto(j)));
  };
  // At most a few at once: each holds the engine for up to 1,024 tokens.
  const bool cabe = _pedidosDaEquipe < kPedidosDaEquipeJuntos;
  // The place is taken before the first wait, so requests arriving together cannot pass the bound;
  // only a request that took one gives it back below.
  if (cabe) ++_pedidosDaEquipe;
  try {
    if (!cabe) {
      responder(Json{{"op", "erro"}, {"tipo", "motor"}, {"status", 429}});
    } else {
      const std::optional<QString> primeira = co_await ponte::primeiraLinha(comoCanal, tempos.primeiraLinhaDaEquipe);
      if (!eu) co_return;
      if (!primeira) throw std::runtime_error("sem pedido");
      // An unreadable line becomes an empty object, whose missing op then ends in
      // sem_consentimento.
      const Json pedido = PonteProtocolo::lerLinha(*primeira).value_or(Json::object());
      const QString equipe = textoDe(pedido.value("equipe", Json()));
      const MotorParaPonte motor = _motor();
      // Consent comes before the engine's state, so a team without it gets the same answer whether
      // the engine is on or off.
      if (pedido.value("op", Json()) != "equipe" || !_equipes.count(equipe)) {
        responder(Json{{"op", "erro"}, {"tipo", "sem_consentimento"}});
      } else if (motor.motor != QStringLiteral("ligado") || !motor.baseUrl) {
        responder(Json{{"op", "erro"}, {"tipo", "motor_desligado"}});
      } else {
        const Json mensagens = pedido.contains("mensagens") && pedido["mensagens"].is_array() ? pedido["mensagens"]
                                                                                              : Json::array();
        // Only the messages come from the request; model, streaming and the token limit are set
        // here whatever the team sent.
        const Json corpo{{"model", json::u8(motor.modelo)},
                         {"messages", mensagens},
                         {"stream", true},
                         {"chat_template_kwargs", {{"enable_thinking", false}}},
                         {"max_tokens", 1024}};
        co_await ponte::responderDaEquipe(motor, corpo, tempos, responder);
      }
    }
  } catch (const std::exception &e) {
    escrever(QStringLiteral("equipe: ") + QString::fromUtf8(e.what()));
    responder(Json{{"op", "erro"}, {"tipo", "falha"}});
  }
  if (!eu) co_return;
  // The place is free before the pause, which keeps the channel open for a while after the last
  // answer.
  if (cabe) --_pedidosDaEquipe;
  co_await QCoro::sleepFor(tempos.depoisDaEquipe);
  if (canal) co_await canal->fechar();
}
