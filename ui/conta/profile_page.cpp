/*
 * Feeds the profile page with the account, its usage, activity, devices, key and Google link, and
 * carries out the changes made there. Most getters read the shared app state afresh, while
 * statistics, activity, device count, key and Google address are cached by coroutines that emit
 * mudou when they finish. The state's own change signal leads to _aoMudarOEstado, which reloads
 * when the account differs and paces the statistics during a synchronisation. Actions need a
 * signed-in account where they talk to the service, and they check that the page still exists
 * after each wait before they touch its fields.
 */
#include "ui/conta/profile_page.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "sync/privacidade.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/conta/cliente_da_conta.h"
#include "ui/conta/regras_da_conta.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {
using namespace regras_da_conta;

// A name as the header and the account keep it: no control characters, a
// bounded length.
QString nomeLimpo(const QString &texto) {
  QString r;
  r.reserve(std::min<qsizetype>(texto.size(), 200));
  for (const QChar c : texto)
    if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) r += c;
  // Trimmed before the cut, so leading blanks do not use up the 120 places.
  return r.trimmed().left(120);
}

// The account's picture as a data address; empty when there is none.
QString fotoDaConta(const AppState *s) {
  // Without a loaded account the bytes are ignored, and a picture over the size limit counts as
  // none.
  if (!s || !s->conta || s->avatarDaConta.isEmpty() || s->avatarDaConta.size() > QbAccount::kMaiorAvatar) return {};
  const QByteArray &b = s->avatarDaConta;
  // The type is read from the first bytes, PNG or GIF; anything else is labelled JPEG.
  const char *tipo = b.startsWith("\x89PNG") ? "image/png" : b.startsWith("GIF8") ? "image/gif" : "image/jpeg";
  return QStringLiteral("data:") + QLatin1String(tipo) + QStringLiteral(";base64,") + QString::fromLatin1(b.toBase64());
}

QString naoConsegui(const QString &falha) { return traduzir("Não consegui") + QStringLiteral(": ") + semExcecao(falha); }
} // namespace

ProfilePageState::ProfilePageState(QObject *parent) : QObject(parent) {
  // One shot per start: a further read has to be asked for by _acompanharSync or by the end of a
  // read.
  _espera.setSingleShot(true);
  connect(&_espera, &QTimer::timeout, this, [this] { _tarefas.iniciar(_lerEstatisticas()); });
}

void ProfilePageState::iniciar() {
  AppState *s = estadoDaConta();
  if (!s) return;
  // A unique connection, so calling iniciar again does not run the slot twice for one change.
  connect(s, &AppState::mudou, this, &ProfilePageState::_aoMudarOEstado, Qt::UniqueConnection);
  // Called by hand to record the first signature; the load below is then the one for this account,
  // not a reaction to a change.
  _aoMudarOEstado();
  carregar();
  _tarefas.iniciar(_verGoogle());
  _tarefas.iniciar(_lerChave());
}

void ProfilePageState::_aoMudarOEstado() {
  _acompanharConta();
  _acompanharSync();
  Q_EMIT mudou();
}

void ProfilePageState::_acompanharConta() {
  AppState *s = estadoDaConta();
  if (!s) return;
  // Read on every change of the state: kept to what tells one account from
  // another.
  QString assinatura = s->store.contaLocal();
  // Local account, whether its data is loaded, and the first synced provider's id: "ana", loaded,
  // with provider "p1" gives "ana|true|p1". A sign-in, a sign-out or a switch changes the text,
  // while a new message does not.
  assinatura += s->conta ? QLatin1String("|true|") : QLatin1String("|false|");
  for (const ProviderProfile &p : std::as_const(s->providers))
    if (p.qbSync) {
      assinatura += p.id;
      break;
    }
  if (_assinatura == assinatura) return;
  const bool primeira = !_assinatura.has_value();
  _assinatura = assinatura;
  // The first signature has nothing to be compared with, so it clears and reloads nothing.
  if (primeira) return;
  // The former account's activity and key leave the page at once, and the next key starts out
  // masked.
  _atividade = Json::object();
  _chave.clear();
  _chaveMostrada = false;
  // Put off to the event loop, so the load does not start inside the state's own change signal.
  // With this as context, the call is dropped if the page goes first.
  QTimer::singleShot(0, this, [this] {
    carregar();
    _tarefas.iniciar(_lerChave());
  });
}

// A running synchronisation changes the state thousands of times: the
// numbers follow it with one read at a time, at most every 250 ms, the last
// change always read.
void ProfilePageState::_acompanharSync() {
  AppState *s = estadoDaConta();
  if (!s || !s->sincronizando) return;
  // A change during a read is only noted; the end of that read starts the timer again for it.
  if (_lendo) {
    _outraLeitura = true;
    return;
  }
  // A running timer is left alone: restarting it on each change would push the read back for as
  // long as changes kept coming faster than the interval.
  if (!_espera.isActive()) _espera.start(espacoDasEstatisticasMs);
}

QCoro::Task<void> ProfilePageState::_lerEstatisticas() {
  AppState *s = estadoDaConta();
  if (!s || _lendo) co_return;
  Guarda eu(this);
  _lendo = true;
  // Cleared before the query, so a change that arrives while it runs asks for another read.
  _outraLeitura = false;
  ++_leituras;
  QMap<QString, int> stats;
  bool lido = false;
  try {
    auto leitura = s->db.stats(s->contaDasConversas());
    GUARDADO(eu, stats = co_await leitura);
    lido = true;
  } catch (...) {
  }
  if (!eu) co_return;
  _lendo = false;
  // A failed read keeps the previous numbers on screen.
  if (lido) _stats = stats;
  Q_EMIT mudou();
  if (_outraLeitura) {
    _outraLeitura = false;
    _espera.start(espacoDasEstatisticasMs);
  }
}

// Signed in means that a sync provider exists. The account's data may still be missing then, which
// is what contaCarregada tells.
bool ProfilePageState::entrou() const {
  AppState *s = estadoDaConta();
  return s && s->syncProvider().has_value();
}
QString ProfilePageState::idDaContaLigada() const {
  AppState *s = estadoDaConta();
  const std::optional<ProviderProfile> p = s ? s->syncProvider() : std::nullopt;
  return p ? p->id : QString();
}
bool ProfilePageState::contaCarregada() const {
  AppState *s = estadoDaConta();
  return s && s->conta.has_value();
}
QString ProfilePageState::nome() const {
  AppState *s = estadoDaConta();
  if (s && s->conta && !s->conta->name.trimmed().isEmpty()) return nomeLimpo(s->conta->name);
  const QString local = nomeLocal();
  return local.isEmpty() ? traduzir("Você") : local;
}
QString ProfilePageState::email() const {
  AppState *s = estadoDaConta();
  if (s && s->conta && !s->conta->email.trimmed().isEmpty()) return s->conta->email.trimmed().left(320);
  return traduzir("modo local, sem conta");
}
QString ProfilePageState::plano() const {
  AppState *s = estadoDaConta();
  return s && s->conta ? s->conta->planLabel.left(60) : QString();
}
bool ProfilePageState::aoVivo() const {
  AppState *s = estadoDaConta();
  return s && s->tempoRealConectado;
}
QString ProfilePageState::nomeLocal() const {
  AppState *s = estadoDaConta();
  return s ? nomeLimpo(s->store.localName()) : QString();
}

QString ProfilePageState::foto() const { return fotoDaConta(estadoDaConta()); }

QVariantMap ProfilePageState::atividade() const {
  // An empty map means no answer from the service yet, which the page can tell from an activity of
  // zeros.
  if (!_atividade.is_object() || _atividade.empty()) return {};
  const auto texto = [this](const char *chave) -> QString {
    return _atividade.contains(chave) ? QString::number(contagem(_atividade[chave])) : QStringLiteral("0");
  };
  QVariantMap m;
  m[QStringLiteral("online")] = json::booleano(_atividade, "online");
  m[QStringLiteral("tempo")] = regras_da_conta::tempoOnline(_atividade.contains("segundos_online") ? _atividade["segundos_online"] : Json());
  m[QStringLiteral("tokens")] = texto("tokens_hoje");
  m[QStringLiteral("aparelhos")] = texto("aparelhos_online");
  m[QStringLiteral("modelos")] = regras_da_conta::modelosUsados(_atividade).join(QStringLiteral(" · "));
  m[QStringLiteral("linguagens")] = regras_da_conta::linguagensUsadas(_atividade).join(QStringLiteral(" · "));
  return m;
}

QString ProfilePageState::subtituloDosAparelhos() const { return regras_da_conta::subtituloDosAparelhos(_aparelhos); }

QString ProfilePageState::subtituloDaMemoria() const {
  AppState *s = estadoDaConta();
  if (!s) return {};
  if (!s->store.memoriaAtiva()) return traduzir("desligada");
  return QString::number(s->memorias) + u' ' +
         (s->memorias == 1 ? traduzir("lembrança sobre você") : traduzir("lembranças sobre você"));
}

QString ProfilePageState::subtituloDosProvedores() const {
  AppState *s = estadoDaConta();
  const qsizetype n = s ? s->providers.size() : 0;
  return QString::number(n) + u' ' + (n == 1 ? traduzir("configurado") : traduzir("configurados"));
}

QString ProfilePageState::privacidade() const { return Privacidade::curta(contaCarregada()); }

QVariantMap ProfilePageState::uso() const {
  AppState *s = estadoDaConta();
  if (!s || !s->conta) return {};
  const QbAccount &c = *s->conta;
  QVariantList barras;
  // Builds one bar with its text: a limit of 50 with 12 used reads "12 de 50 respostas".
  const auto barraDe = [&barras](const QString &rotulo, qint64 limite, qint64 usado, const QString &unidade) {
    const Barra b = regras_da_conta::barra(limite, usado);
    QVariantMap m;
    m[QStringLiteral("rotulo")] = rotulo;
    m[QStringLiteral("fracao")] = b.fracao;
    m[QStringLiteral("porcento")] = QString(QString::number(b.porcento) + u'%');
    m[QStringLiteral("aviso")] = b.aviso;
    m[QStringLiteral("linha")] =
        QString(QString::number(usado) + u' ' + traduzir("de") + u' ' + QString::number(limite) + u' ' + unidade);
    barras << m;
  };
  const qint64 teto = 1'000'000'000'000LL;
  // Counts come from the service, so negative ones become 0 and huge ones stop at the ceiling
  // before the bar is worked out.
  const auto n = [teto](qint64 v) { return std::clamp<qint64>(v, 0, teto); };
  QString ilimitado;
  // A plan without a limit shows a sentence in place of the daily and weekly bars. Calls from
  // other programs have their own limit and keep their bar in both cases.
  if (c.ilimitado) {
    ilimitado = c.planLabel == u"Administrador" ? traduzir("Sem limite de respostas. Você é admin da casa.")
                                                : traduzir("Sem limite de respostas. Seu plano não tem teto diário.");
  } else {
    barraDe(traduzir("Hoje"), n(c.limiteMensagens), n(c.mensagens), traduzir("respostas"));
    // No weekly limit, no bar; the daily bar is shown for every limited plan.
    if (c.limiteSemana > 0) barraDe(traduzir("Últimos 7 dias"), n(c.limiteSemana), n(c.semana), traduzir("respostas"));
  }
  if (c.limiteExterno > 0)
    barraDe(traduzir("Fora do app (sua chave em outros programas)"), n(c.limiteExterno), n(c.chamadasExternas),
            traduzir("chamadas"));
  QVariantMap m;
  m[QStringLiteral("plano")] = c.planLabel.left(60);
  m[QStringLiteral("ilimitado")] = ilimitado;
  m[QStringLiteral("barras")] = barras;
  return m;
}

QVariantMap ProfilePageState::sync() const {
  AppState *s = estadoDaConta();
  if (!s) return {};
  const auto p = s->syncProvider();
  QVariantMap m;
  m[QStringLiteral("titulo")] =
      QString(traduzir("Histórico da conta") + QStringLiteral(" (") + (p ? p->name : QString()) + u')');
  m[QStringLiteral("ultima")] = QString(traduzir("Última sincronização") + QStringLiteral(": ") +
                                        quando(s->store.lastSync(), QDateTime::currentMSecsSinceEpoch()));
  m[QStringLiteral("rodando")] = s->sincronizando;
  return m;
}

QString ProfilePageState::chaveVista() const { return _chaveMostrada ? _chave : mascararChave(_chave); }

void ProfilePageState::alternarChave() {
  _chaveMostrada = !_chaveMostrada;
  Q_EMIT mudou();
}

void ProfilePageState::copiarChave() {
  if (_chave.isEmpty()) return;
  // The whole key is copied, even while the page shows it masked.
  ServicosDaConta::instance().ganchos.copiar(_chave);
  Q_EMIT barra(traduzir("Chave copiada"));
}

// Without a sync provider, or when the read fails, the key becomes empty and copiarChave does
// nothing.
QCoro::Task<void> ProfilePageState::_lerChave() {
  AppState *s = estadoDaConta();
  if (!s) co_return;
  const auto p = s->syncProvider();
  if (!p) {
    _chave.clear();
    Q_EMIT mudou();
    co_return;
  }
  Guarda eu(this);
  QString chave;
  try {
    auto leitura = s->keyOf(p->id);
    GUARDADO(eu, chave = co_await leitura);
  } catch (...) {
  }
  if (!eu) co_return;
  _chave = chave;
  Q_EMIT mudou();
}

// Loads in order of reach: local statistics first, shown at once, then the account, its activity
// and its devices. A failure in the first two ends the load; activity and devices fail separately.
QCoro::Task<void> ProfilePageState::_carregar() {
  AppState *s = estadoDaConta();
  if (!s) co_return;
  Guarda eu(this);
  // Each load takes a number, and a newer one makes the older stop: load 1 is waiting, load 2
  // raises _geracao to 2, and load 1 finds 1 != 2 when it wakes and writes nothing more.
  const qint64 minha = ++_geracao;
  const auto minhaAinda = [this, minha] { return minha == _geracao; };
  try {
    auto leitura = s->db.stats(s->contaDasConversas());
    GUARDADO(eu, const QMap<QString, int> stats = co_await leitura);
    if (!minhaAinda()) co_return;
    _stats = stats;
    Q_EMIT mudou();
    auto carga = s->carregarConta(false);
    GUARDADO(eu, co_await carga);
  } catch (...) {
    co_return;
  }
  if (!minhaAinda()) co_return;
  if (!entrou() || !contaCarregada()) {
    // Signed out or without account data, the device count returns to unknown, which is not the
    // same as zero.
    _aparelhos.reset();
    Q_EMIT mudou();
    co_return;
  }
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (cliente) {
      auto pedido = cliente->atividade();
      GUARDADO(eu, const Json r = co_await pedido);
      if (!minhaAinda()) co_return;
      // The stand-in and the service answer the map, or the map in "data".
      Json mapa = r.is_object() && r.contains("data") && r["data"].is_object() ? r["data"] : r;
      if (mapa.is_object()) {
        // Here "data" holds something other than a map, so it is no part of the activity and is
        // taken out before the rest is kept.
        if (mapa.contains("data") && !mapa["data"].is_object()) mapa.erase("data");
        _atividade = mapa;
      }
      Q_EMIT mudou();
    }
  } catch (...) {
  }
  if (!eu || !minhaAinda()) co_return;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (cliente) {
      auto pedido = cliente->sessoes(s->store.idAparelho());
      GUARDADO(eu, const Json r = co_await pedido);
      if (!minhaAinda()) co_return;
      // An answer without "data" counts as zero devices, a list gives its length, and any other
      // shape leaves the last count in place.
      if (r.is_object() && (!r.contains("data") || r["data"].is_array())) {
        _aparelhos = r.contains("data") ? qint64(r["data"].size()) : 0;
        Q_EMIT mudou();
      }
    }
  } catch (...) {
  }
}

QCoro::Task<void> ProfilePageState::_verGoogle() {
  if (!entrou()) co_return;
  Guarda eu(this);
  _googleOcupado = true;
  Q_EMIT mudou();
  std::optional<QString> email;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (cliente) {
      auto pedido = cliente->googleEstado();
      GUARDADO(eu, const Json r = co_await pedido);
      const QString e = json::str(r, "email").trimmed().left(320);
      // Both are needed: the service says connected and names an address. Otherwise, and after a
      // failure, the page shows no Google link.
      if (json::booleano(r, "conectado") && !e.isEmpty()) email = e;
    }
  } catch (...) {
  }
  if (!eu) co_return;
  _google = email;
  _googleOcupado = false;
  Q_EMIT mudou();
}

// Opens the consent page in the browser, then asks the service at intervals until it reports the
// link or the deadline passes.
QCoro::Task<void> ProfilePageState::_ligarGoogle() {
  if (!entrou()) co_return;
  Guarda eu(this);
  QString falha;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (!cliente) co_return;
    auto inicio = cliente->googleIniciar();
    GUARDADO(eu, const Json r = co_await inicio);
    const QString url = json::str(r, "url").trimmed();
    // Only a secure address goes to the browser: anything else counts as none.
    if (url.isEmpty() || !enderecoDeConsentimentoSeguro(url)) throw std::runtime_error("sem url");
    if (!ServicosDaConta::instance().ganchos.abrirEndereco(QUrl(url)))
      throw std::runtime_error(traduzir("Não consegui abrir o navegador.").toStdString());
    const qint64 prazo = QDateTime::currentMSecsSinceEpoch() + prazoDoGoogleMs;
    while (true) {
      // Checked before the pause, so the last question to the service may come shortly after the
      // deadline.
      if (QDateTime::currentMSecsSinceEpoch() >= prazo)
        throw std::runtime_error(traduzir("Não conectou; tente novamente").toStdString());
      auto pausa = QCoro::sleepFor(std::chrono::milliseconds(intervaloDoGoogleMs));
      GUARDADO(eu, co_await pausa);
      // The client is asked for again in each round; when there is none any more, the wait ends
      // with an error.
      GUARDADO(eu, auto outro = co_await clienteDaConta());
      if (!outro) throw std::runtime_error(traduzir("Não conectou; tente novamente").toStdString());
      auto estado = outro->googleEstado();
      GUARDADO(eu, const Json e = co_await estado);
      if (json::booleano(e, "conectado")) break;
    }
    auto ver = _verGoogle();
    GUARDADO(eu, co_await ver);
  } catch (...) {
    falha = textoDaFalhaDaConta(std::current_exception());
    // An empty text means success below, so a failure without a message needs some text of its
    // own.
    if (falha.isEmpty()) falha = QStringLiteral("?");
  }
  if (!eu) co_return;
  Q_EMIT barra(falha.isEmpty() ? traduzir("Google conectado com sucesso") : naoConsegui(falha));
}

QCoro::Task<void> ProfilePageState::_desligarGoogle() {
  if (!entrou()) co_return;
  Guarda eu(this);
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (cliente) {
      auto pedido = cliente->googleDesconectar();
      GUARDADO(eu, co_await pedido);
    }
  } catch (...) {
    // What the service reports next is shown.
  }
  if (!eu) co_return;
  // Runs after success and failure alike, so the page shows the link as the service now reports
  // it.
  auto ver = _verGoogle();
  co_await ver;
}

QCoro::Task<void> ProfilePageState::_editarNome(QString texto) {
  AppState *s = estadoDaConta();
  if (!s) co_return;
  Guarda eu(this);
  const QString nome = nomeLimpo(texto);
  // The name is stored on this device first and stays there, whatever happens with the account.
  auto gravar = s->store.setLocalName(nome);
  GUARDADO(eu, co_await gravar);
  Q_EMIT mudou();
  // A name shorter than two characters, an empty one included, is not sent to the account.
  if (!entrou() || nome.size() < 2) co_return;
  bool falhou = false;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (!cliente) throw std::runtime_error("sem conta");
    auto pedido = cliente->atualizarPerfil(nome);
    GUARDADO(eu, co_await pedido);
    auto carga = s->carregarConta(true);
    GUARDADO(eu, co_await carga);
  } catch (...) {
    falhou = true;
  }
  if (!eu) co_return;
  if (falhou) Q_EMIT barra(traduzir("Salvei aqui, mas não consegui atualizar na conta."));
  Q_EMIT mudou();
}

// Turns a picture file into a plain JPEG of at most 512 pixels in width, or gives nothing when the
// file is missing, empty, too large or unreadable.
std::optional<QByteArray> ProfilePageState::fotoParaAConta(const QString &caminho) {
  const QFileInfo info(caminho);
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaiorFoto) return std::nullopt;
  QImageReader leitor(caminho);
  // Applies the rotation noted in the file to the pixels, since that note is lost with the rest of
  // the metadata.
  leitor.setAutoTransform(true);
  // A picture that claims to be huge is not decoded at all.
  const QSize tamanho = leitor.size();
  // The size is known before decoding. 20,000 by 6,000 is 120 million pixels and is refused; the
  // product is taken in 64 bits so that it cannot overflow an int.
  if (tamanho.isValid() && qint64(tamanho.width()) * tamanho.height() > 100'000'000LL) return std::nullopt;
  const QImage lida = leitor.read();
  if (lida.isNull()) return std::nullopt;
  // Scaled by width with the proportions kept: 2048 by 1536 becomes 512 by 384. Narrower pictures
  // keep their size.
  QImage medida = lida.width() > 512 ? lida.scaledToWidth(512, Qt::SmoothTransformation) : lida;
  // Drawn into a new picture: nothing of the file's metadata comes along.
  QImage limpa(medida.size(), QImage::Format_RGB32);
  // JPEG has no transparency, so transparent parts come out white.
  limpa.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is saved.
    QPainter p(&limpa);
    p.drawImage(0, 0, medida);
  }
  QByteArray saida;
  QBuffer buffer(&saida);
  buffer.open(QIODevice::WriteOnly);
  if (!limpa.save(&buffer, "JPEG", 82)) return std::nullopt;
  return saida;
}

QCoro::Task<void> ProfilePageState::_trocarFoto() {
  Guarda eu(this);
  QStringList escolhidos;
  try {
    auto escolha = ServicosDaConta::instance().ganchos.escolherFoto(traduzir("Trocar foto"));
    GUARDADO(eu, escolhidos = co_await escolha);
  } catch (...) {
    Q_EMIT barra(traduzir("Não consegui trocar a foto agora."));
    co_return;
  }
  // An empty list means that nothing was picked, so nothing is sent and no message appears.
  if (escolhidos.isEmpty()) co_return;
  auto envio = _enviarFoto(escolhidos.first());
  co_await envio;
}

QCoro::Task<void> ProfilePageState::_enviarFoto(QString caminho) {
  AppState *s = estadoDaConta();
  if (!s || _ocupado) co_return;
  Guarda eu(this);
  if (!entrou()) {
    Q_EMIT barra(traduzir("Entre na sua conta para trocar a foto."));
    co_return;
  }
  // Prepared before _ocupado is raised, so the early return has no flag to lower.
  const std::optional<QByteArray> foto = fotoParaAConta(caminho);
  if (!foto) {
    Q_EMIT barra(traduzir("Não consegui trocar a foto agora."));
    co_return;
  }
  _ocupado = true;
  Q_EMIT mudou();
  bool falhou = false;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (!cliente) throw std::runtime_error("sem conta");
    auto pedido = cliente->atualizarPerfil({}, QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(foto->toBase64()));
    GUARDADO(eu, co_await pedido);
    // Loads the account again, since foto() shows the picture held in the state and not the file
    // just sent.
    auto carga = s->carregarConta(true);
    GUARDADO(eu, co_await carga);
  } catch (...) {
    falhou = true;
  }
  if (!eu) co_return;
  _ocupado = false;
  if (falhou) Q_EMIT barra(traduzir("Não consegui trocar a foto agora."));
  Q_EMIT mudou();
}

QCoro::Task<void> ProfilePageState::_sair() {
  AppState *s = estadoDaConta();
  if (!s) co_return;
  Guarda eu(this);
  auto saida = s->sairDaConta();
  GUARDADO(eu, co_await saida);
  Q_EMIT mudou();
}

// Clears this device after the account was deleted: sign-out, the account's messenger data, then
// its conversations one by one.
QCoro::Task<void> ProfilePageState::_aposExcluir() {
  AppState *s = estadoDaConta();
  if (!s) co_return;
  Guarda eu(this);
  // Whose conversations go is read before the sign-out changes it: other
  // accounts' and the guest's stay.
  const QString dona = s->contaDasConversas();
  const QString contaId = s->conta ? s->conta->id : QString();
  try {
    auto saida = s->sairDaConta();
    GUARDADO(eu, co_await saida);
    // The id is empty when the account's data was not loaded, and the messenger step is then left
    // out.
    if (!contaId.isEmpty()) {
      auto mensageiro = ServicosDaConta::instance().ganchos.apagarMensageiroDaConta(contaId);
      GUARDADO(eu, co_await mensageiro);
    }
    auto lista = s->db.listConversationsDaConta(dona);
    GUARDADO(eu, const QList<Conversation> conversas = co_await lista);
    for (const Conversation &c : conversas) {
      auto apagar = s->db.deleteConversation(c.id);
      GUARDADO(eu, co_await apagar);
    }
  } catch (...) {
    co_return;
  }
  s->notifyListeners();
  const QString frase = traduzir("Conta excluída. Não sobrou nada nosso.");
  AvisosFlutuantes::instance().esconderAtual();
  AvisosFlutuantes::instance().passar(frase, 6000);
  Q_EMIT excluida(frase);
  // After this coroutine: the page that holds this state goes with it.
  QTimer::singleShot(0, qApp, [] { ServicosDaConta::instance().ganchos.voltarAoInicio(); });
}

QCoro::Task<void> ProfilePageState::_abrirConta(bool criando) {
  GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  if (!g.abrirConta) co_return;
  Guarda eu(this);
  auto tela = g.abrirConta(criando);
  GUARDADO(eu, const bool entrou = co_await tela);
  // A closed or abandoned account screen changes nothing, so the page reloads only after a
  // sign-in.
  if (entrou) carregar();
}

PessoaDoAvatar::PessoaDoAvatar(QObject *parent) : QObject(parent) {
  // Passes the state's changes on as its own signal, so the name and picture are read again.
  if (AppState *s = estadoDaConta()) connect(s, &AppState::mudou, this, &PessoaDoAvatar::mudou);
}

QString PessoaDoAvatar::nome() const {
  const AppState *s = estadoDaConta();
  if (!s) return {};
  // The cleaned name is what gets tested, so one made of control characters falls back to the
  // local name. With neither, the result is empty.
  if (s->conta && !nomeLimpo(s->conta->name).isEmpty()) return nomeLimpo(s->conta->name);
  return nomeLimpo(s->store.localName());
}

QString PessoaDoAvatar::foto() const { return fotoDaConta(estadoDaConta()); }
