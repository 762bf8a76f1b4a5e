/*
 * Finds, downloads, verifies and installs new versions of the program. A check reads the signed
 * manifest, fetches the package into a partial file, compares its SHA-256 and renames it;
 * installing compares the digest again, writes the swap scripts, starts the launcher and leaves
 * the process. The member fase drives all of this: it decides which calls are ignored, and mudou
 * is emitted after the fields it describes are set. File work and hashing run on workers, while
 * the members are changed on the object's own thread. The object may be destroyed during a
 * co_await, which is why the coroutines hold a Guarda and test it before touching members again.
 */
#include "novidades/updater.h"

#include "novidades/busca.h"
#include "novidades/constantes_do_build.h"
#include "novidades/scripts_de_troca.h"

#include "core/shell/bandeja.h"
#include "core/shell/janelas_flutuantes.h"
#include "core/shell/notificacoes.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"
#include "data/base/traducao.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <cmath>
#include <openssl/evp.h>

namespace {

// 128 MiB and 256 MiB of slack, added on top of the multiples of the package size that the space
// check asks for.
constexpr qint64 kReservaDoDownload = 134217728;
constexpr qint64 kReservaDoPrograma = 268435456;
// A package that declares no size is still not read without end.
constexpr qint64 kTetoSemTamanho = qint64(2) << 30;
constexpr qint64 kBlocoDoHash = qint64(1) << 20;

// The program's own exceptions carry a sentence ready for the screen and are tried first; what()
// is the last resort for the others.
QString textoDaFalha(const std::exception &e) {
  if (const auto *f = dynamic_cast<const FalhaDeAtualizacao *>(&e)) return f->mensagem;
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  if (const auto *a = dynamic_cast<const ErroDeArquivo *>(&e)) return QString::fromUtf8(a->what());
  return QString::fromUtf8(e.what());
}

QString semConferir() { return QStringLiteral("arquivo baixado não confere com a assinatura publicada"); }

// The scripts need backslashes, while Qt builds its paths with forward slashes.
QString nativo(const QString &caminho) { return QDir::toNativeSeparators(caminho); }

// The SHA-256 of a file, read in blocks on a worker; `andou` hears the bytes
// hashed so far (on the worker). Nothing when the file cannot be read.
std::optional<QString> somaDoArquivo(const QString &caminho, const std::function<void(qint64)> &andou) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
    // EVP_MD_CTX_free accepts null, so this branch serves both a failed allocation and a failed
    // start.
    EVP_MD_CTX_free(ctx);
    return std::nullopt;
  }
  QByteArray bloco(kBlocoDoHash, Qt::Uninitialized);
  qint64 feitos = 0;
  bool ok = true;
  while (true) {
    const qint64 n = f.read(bloco.data(), bloco.size());
    // A read error must not pass for the end of the file, or the digest of just the first part
    // would be returned as a valid one.
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx, bloco.constData(), size_t(n));
    feitos += n;
    andou(feitos);
  }
  unsigned char md[32];
  unsigned int tam = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, md, &tam) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::nullopt;
  // toHex gives 64 lowercase digits and _confere compares them exactly, so the expected digest has
  // to be lowercase too.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(tam)).toHex());
}

// The partial file, written only on workers, one block after the other.
struct Parcial {
  // Held through a shared_ptr that each worker task copies: the file stays alive until the running
  // task ends, even if the coroutine that started it is gone.
  QFile arquivo;
  explicit Parcial(const QString &caminho) : arquivo(caminho) {}
};

QCoro::Task<void> abrirParcial(std::shared_ptr<Parcial> p, bool continuar) {
  // Continuing appends after the bytes of an earlier run; otherwise the old content is cut to zero
  // before the first block.
  QFuture<bool> futuro = QtConcurrent::run([p, continuar] {
    return p->arquivo.open(continuar ? (QIODevice::WriteOnly | QIODevice::Append)
                                     : (QIODevice::WriteOnly | QIODevice::Truncate));
  });
  const bool ok = co_await futuro;
  if (!ok)
    throw FalhaDeAtualizacao(QStringLiteral("não consegui gravar a atualização: ") + p->arquivo.errorString());
}

QCoro::Task<void> gravarNoParcial(std::shared_ptr<Parcial> p, QByteArray bloco) {
  // A short write, as on a full disk, counts as failure. The flush hands each block to the system
  // at once, so the size on disk is what a later run can resume from.
  QFuture<bool> futuro =
      QtConcurrent::run([p, bloco] { return p->arquivo.write(bloco) == bloco.size() && p->arquivo.flush(); });
  const bool ok = co_await futuro;
  if (!ok)
    throw FalhaDeAtualizacao(QStringLiteral("não consegui gravar a atualização: ") + p->arquivo.errorString());
}

QCoro::Task<void> fecharParcial(std::shared_ptr<Parcial> p) {
  // Has to be awaited before the partial file is measured, removed or renamed: Windows refuses to
  // rename or delete a file that is still open here.
  QFuture<void> futuro = QtConcurrent::run([p] { p->arquivo.close(); });
  co_await futuro;
}

// Runs file work on a worker; its answer is the failure's sentence, empty
// when it went well.
QCoro::Task<void> noFio(std::function<QString()> f) {
  QFuture<QString> futuro = QtConcurrent::run(std::move(f));
  const QString falha = co_await futuro;
  if (!falha.isEmpty()) throw FalhaDeAtualizacao(falha);
}

} // namespace

// ---------------------------------------------------------------- state

EspacoAtualizacaoInsuficiente::EspacoAtualizacaoInsuficiente(qint64 livres, qint64 necessarios)
    : FalhaDeAtualizacao(QStringLiteral("Pouco espaço para atualizar. Há ") + Updater::formatarBytes(double(livres)) +
                         QStringLiteral(" livres; libere pelo menos ") +
                         Updater::formatarBytes(double(necessarios - livres)) + QStringLiteral(" e tente novamente.")),
      livres(livres), necessarios(necessarios) {}

qint64 bytesNecessariosNoVolumeDeDownload(qint64 baixados, qint64 tamanho) {
  // An unknown size asks for nothing. Otherwise it is what is left to fetch, one more package size
  // and the reserve: for 100 MiB with 40 already on disk, 200 - 40 + 128 = 288 MiB. The clamp
  // keeps an oversized partial file from lowering the result below one package size plus the
  // reserve.
  if (tamanho < 1) return 0;
  return 2 * tamanho - std::clamp<qint64>(baixados, 0, tamanho) + kReservaDoDownload;
}

QString nomeDe(UpdateFase f) {
  // With no default case, a compiler that warns about switches can point at a phase added later
  // without a name. The empty string answers a value outside the enum.
  switch (f) {
  case UpdateFase::parado: return QStringLiteral("parado");
  case UpdateFase::checando: return QStringLiteral("checando");
  case UpdateFase::baixando: return QStringLiteral("baixando");
  case UpdateFase::verificando: return QStringLiteral("verificando");
  case UpdateFase::pronto: return QStringLiteral("pronto");
  case UpdateFase::instalando: return QStringLiteral("instalando");
  case UpdateFase::erro: return QStringLiteral("erro");
  }
  return {};
}

std::function<Updater::Config()> &Updater::configDoProcesso() {
  // Returned by reference so that a caller can assign it. It is read once, when instance() first
  // builds the object; an assignment after that has no effect.
  static std::function<Config()> f;
  return f;
}

Updater::Config Updater::configDoBuild() {
  Config c;
  // The manifest address and the accepted keys are compiled in, so a settings file cannot replace
  // them. The application object must exist before this runs, since the program path comes from
  // it.
  c.manifesto = QUrl(QStringLiteral(VEXORA_MANIFESTO_DE_ATUALIZACAO));
  c.chaves = manifesto::chavesDoTexto(QStringLiteral(VEXORA_CHAVES_DE_ATUALIZACAO));
  c.pasta = Pastas::atuais().suporte;
  c.programa = QCoreApplication::applicationFilePath();
  return c;
}

Updater &Updater::instance() {
  // Built on the first call and never deleted, so no destructor runs during static destruction,
  // after the Qt application may be gone.
  static Updater *u = [] {
    Config c = configDoProcesso() ? configDoProcesso()() : configDoBuild();
    return new Updater(std::move(c), Ganchos{});
  }();
  return *u;
}

Updater::Updater(Config config, Ganchos ganchos, QObject *parent)
    : QObject(parent), _config(std::move(config)), _g(std::move(ganchos)) {
  // Every hook a test leaves unset reaches the process's own services.
  if (!_g.relogioMs) {
    // A monotonic clock: changing the system time in the middle of a download does not disturb the
    // speed. The lambda shares ownership, which keeps the timer alive as long as a copy of the
    // hook exists.
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    _g.relogioMs = [relogio] { return relogio->elapsed(); };
  }
  if (!_g.pid) _g.pid = [] { return qint64(QCoreApplication::applicationPid()); };
  // These lambdas look up the service when called, not here, so building an Updater does not by
  // itself create the store, the notifications or the tray.
  if (!_g.autoUpdate) _g.autoUpdate = [] { return Store::instance().autoUpdate(); };
  if (!_g.versaoAvisada) _g.versaoAvisada = [] { return Store::instance().versaoNovaAvisada(); };
  if (!_g.gravarVersaoAvisada)
    _g.gravarVersaoAvisada = [](qint64 n) { return Store::instance().setVersaoNovaAvisada(n); };
  if (!_g.avisar)
    _g.avisar = [](QString botao, QString corpo, QString titulo) {
      return Notificacoes::instance().avisarAtualizacao(botao, corpo, titulo);
    };
  if (!_g.registrar)
    _g.registrar = [](QString evento, QString nivel, Json dados) {
      LogLocal::instance().registrar(evento, nivel, std::move(dados));
    };
  if (!_g.fecharJanelas) _g.fecharJanelas = [] { JanelasFlutuantes::instance().fecharTodas(); };
  if (!_g.limparBandeja) _g.limparBandeja = [] { Bandeja::instance().limpar(); };
  if (!_g.sair) _g.sair = [](int codigo) { QCoreApplication::exit(codigo); };
  if (!_g.troca) _g.troca = CamadaDaTroca::daPlataforma();
}

Updater::~Updater() = default;

void Updater::_notificar() { Q_EMIT mudou(); }

void Updater::_falhar(const QString &texto) {
  // Phase and sentence are both set before the signal, so a listener never sees the error phase
  // with an old text.
  fase = UpdateFase::erro;
  erro = texto;
  _notificar();
}

qint64 Updater::_agoraMs() const { return _g.relogioMs(); }

bool Updater::haVersaoNova() const { return info && info->versionCode > _config.buildAtual; }

// Counts builds, not version names: with build 100 running, 109 is not yet too old (9), 110 is
// (10).
bool Updater::versaoMuitoAntiga() const { return info && info->versionCode - _config.buildAtual > 9; }

void Updater::dispensar() {
  // Lasts until a check brings a manifest with another versionCode; _verificar clears it then.
  dispensada = true;
  _notificar();
}

// ---------------------------------------------------------------- check

void Updater::vigiar() {
  if (!disponivel()) return;
  // A second call replaces the running timer. The first check comes one full interval later, not
  // at once.
  _vigia = std::make_unique<QTimer>();
  _vigia->setInterval(_config.intervaloDaVigia);
  connect(_vigia.get(), &QTimer::timeout, this, [this] {
    // A package that is ready or on its way is left alone. A check already running is not in this
    // list because verificarEBaixar turns that case away itself.
    if (fase == UpdateFase::pronto || fase == UpdateFase::baixando || fase == UpdateFase::verificando ||
        fase == UpdateFase::instalando)
      return;
    verificarEBaixar(false);
  });
  _vigia->start();
}

void Updater::pararDeVigiar() { _vigia.reset(); }

QCoro::Task<void> Updater::verificarEBaixar(bool forcado) {
  if (!disponivel()) co_return;
  // A forced call differs in one case here: it may start over from a ready package. While work is
  // in progress both kinds are ignored.
  if (fase == UpdateFase::checando || fase == UpdateFase::baixando || fase == UpdateFase::verificando ||
      fase == UpdateFase::instalando || (fase == UpdateFase::pronto && !forcado))
    co_return;
  // Set before the first suspension, so a second call arriving during the request sees the phase
  // and returns instead of starting a parallel download.
  fase = UpdateFase::checando;
  erro.reset();
  _notificar();
  // Must come before _verificar, which compares the published version with the one whose swap
  // failed.
  _conferirTrocaAnterior();
  Guarda eu(this);
  std::optional<QString> falha;
  try {
    GUARDADO(eu, co_await _verificar(forcado));
  } catch (const std::exception &e) {
    falha = textoDaFalha(e);
  }
  // The Updater may have been destroyed while the check was suspended, and _falhar writes to its
  // members.
  if (falha && eu) _falhar(*falha);
}

QCoro::Task<QByteArray> Updater::_manifesto() {
  const Cabecalhos cabecalhos{cabecalho("User-Agent", "VexoraZade/" + _config.versaoAtual.toUtf8())};
  Guarda eu(this, QByteArray());
  GUARDADO(eu, const DocumentoPublicado doc = co_await lerDocumentoPublicado(
                   _config.manifesto, cabecalhos, _config.limiteDoPedido, manifesto::kMaximoDoManifesto));
  // Error answers stop here with their status, before a signature is asked for.
  if (doc.status >= 400)
    throw FalhaDeAtualizacao(QStringLiteral("manifesto respondeu ") + QString::number(doc.status));
  // Not one field is read before the maker's signature over these very bytes
  // is checked; a host that can change the manifest cannot sign it.
  QUrl sig = _config.manifesto;
  // Only the path changes, so a query stays in place: /v/m.json?x=1 becomes /v/m.json.sig?x=1.
  sig.setPath(sig.path() + QStringLiteral(".sig"));
  std::optional<DocumentoPublicado> assinatura;
  // A signature that cannot be fetched is treated like one that does not match: both leave through
  // the same refusal below.
  try {
    GUARDADO(eu, const DocumentoPublicado a = co_await lerDocumentoPublicado(
                     sig, cabecalhos, _config.limiteDoPedido, manifesto::kMaximoDaAssinatura));
    assinatura = a;
  } catch (const std::exception &) {
  }
  if (!assinatura || assinatura->status != 200 ||
      !manifesto::assinaturaConfere(doc.corpo, assinatura->corpo, _config.chaves))
    throw FalhaDeAtualizacao(manifesto::semAssinaturaValida());
  // Decoding comes after the check because the signature covers the raw bytes; checking the
  // converted text could fail on a manifest that is valid.
  co_return manifesto::decodificar(doc.corpo, doc.tipo).toUtf8();
}

QCoro::Task<void> Updater::_verificar(bool forcado) {
  Guarda eu(this);
  GUARDADO(eu, const QByteArray corpo = co_await _manifesto());
  const auto lido = json::ler(corpo.toStdString());
  if (!lido || !lido->is_object()) throw FalhaDeAtualizacao(QStringLiteral("manifesto inválido"));
  const UpdateInfo novo = UpdateInfo::fromJson(*lido);
  // Compared before info is replaced: dismissing version 42 holds while 42 is published and ends
  // when 43 appears.
  if (info && info->versionCode != novo.versionCode) dispensada = false;
  info = novo;
  verificadoEm = _g.agora();
  // An equal or older published build is no update; the check ends at rest without an error.
  if (_config.buildAtual >= info->versionCode) {
    fase = UpdateFase::parado;
    _notificar();
    co_return;
  }
  _notificar();
  // Not awaited: the notice runs beside the download and does not delay it. It takes its own copy
  // of the data, since info may be replaced meanwhile.
  _avisarVersaoNova(*info);
  // An automatic check does not repeat a swap that already failed for this very version, which
  // would close the program again and again. A forced check, as from Tentar de novo, goes past
  // this and clears the flag.
  if (versaoDaTrocaFalha == info->versionCode && !forcado) {
    trocaFalhou = true;
    erro = QStringLiteral("a atualização para ") + info->versionName +
           QStringLiteral(" não terminou. Feche outras janelas do Vexora e toque em Tentar de novo; o instalador "
                          "oficial será aplicado por aqui.");
    fase = UpdateFase::erro;
    _notificar();
    co_return;
  }
  if (forcado && versaoDaTrocaFalha == info->versionCode) trocaFalhou = false;
  // With automatic updates off, the version is announced but nothing is fetched until a forced
  // call comes.
  if (!forcado && !_g.autoUpdate()) {
    baixaManual = true;
    fase = UpdateFase::parado;
    _notificar();
    co_return;
  }
  baixaManual = false;
  const PacoteDeAtualizacao pacote = info->pacoteWindows();
  // Without a digest no package could ever verify: nothing is fetched.
  if (!manifesto::somaValida(pacote.sha256)) throw FalhaDeAtualizacao(manifesto::semSomaDoPacote());
  if (!manifesto::enderecoAceito(QUrl(pacote.url)))
    throw FalhaDeAtualizacao(QStringLiteral("endereço do pacote recusado: ") + enderecoSemConsulta(QUrl(pacote.url)));
  const QString caminho = _destino(*info, pacote.url);
  // A package from an earlier run is hashed again instead of trusted by its name. If it does not
  // match, the code falls through to _baixar, and _pronto later replaces it.
  if (QFileInfo(caminho).isFile()) {
    fase = UpdateFase::verificando;
    _zerarMedicao();
    total = QFileInfo(caminho).size();
    _notificar();
    GUARDADO(eu, const bool confere = co_await _confere(caminho, pacote.sha256));
    if (confere) {
      arquivoPronto = caminho;
      fase = UpdateFase::pronto;
      _notificar();
      co_return;
    }
  }
  GUARDADO(eu, co_await _baixar(pacote, caminho));
}

void Updater::_conferirTrocaAnterior() {
  // Once per process. _dispararTroca writes a new mark later on, and a check in this same process
  // must not read that one as a failure.
  if (trocaConferida) return;
  trocaConferida = true;
  QFile marca(_marcaDeTroca());
  if (!marca.exists()) return;
  // A mark is a few digits; whatever else it holds is not a version.
  if (!marca.open(QIODevice::ReadOnly)) return;
  const QByteArray lido = marca.read(32);
  marca.close();
  // A mark that cannot be removed is ignored; otherwise the same failure would be reported at
  // every start.
  if (!marca.remove()) return;
  bool ok = false;
  const qint64 n = QString::fromLatin1(lido).trimmed().toLongLong(&ok);
  // A mark newer than the running build means the swap did not take: mark 42 with build 41 is a
  // failure, mark 42 with build 42 is a success. A mark of 0, written when no info was at hand,
  // never passes this test.
  if (ok && n > _config.buildAtual) versaoDaTrocaFalha = n;
}

QCoro::Task<void> Updater::_avisarVersaoNova(UpdateInfo dados) {
  const qint64 n = dados.versionCode;
  // One notice per version: the stored number is the newest one already announced.
  if (_config.buildAtual >= n || _g.versaoAvisada() >= n) co_return;
  Guarda eu(this);
  // Saved before it is shown. If saving fails there is no notice, because the next check would not
  // know about it and would show it again.
  try {
    GUARDADO(eu, co_await _g.gravarVersaoAvisada(n));
  } catch (const std::exception &) {
    co_return;
  }
  GUARDADO(eu, const bool mostrou = co_await _g.avisar(QStringLiteral("Atualizar"), QStringLiteral("Clique para atualizar."),
                                                     QStringLiteral("Zade Vexora IA ") + dados.versionName +
                                                         QStringLiteral(" chegou")));
  _g.registrar(QStringLiteral("atualizacao_aviso_sistema"), mostrou ? QStringLiteral("info") : QStringLiteral("aviso"),
               Json{{"versao", n}, {"mostrou", mostrou}});
}

// Written just before the launcher starts and read by the next process, so it has to live in the
// data folder and not in the program folder that is being replaced.
QString Updater::_marcaDeTroca() const { return QDir(_config.pasta).filePath(QStringLiteral("troca-tentada.txt")); }

// ---------------------------------------------------------------- download

QString Updater::_destino(const UpdateInfo &m, const QString &url) const {
  // Only the path counts, so a query does not hide the extension: /x/app.EXE?k=1 with versionCode
  // 42 gives velorin-qb-42.exe. Whatever is not .exe becomes .zip, and that suffix later chooses
  // the swap script.
  const QString ultimo = QUrl(url).path().section(QLatin1Char('/'), -1);
  const int ponto = ultimo.lastIndexOf(QLatin1Char('.'));
  const bool exe = ponto >= 0 && ultimo.mid(ponto).toLower() == QLatin1String(".exe");
  return QDir(_config.pasta).filePath(QStringLiteral("velorin-qb-") + QString::number(m.versionCode) +
                                      (exe ? QStringLiteral(".exe") : QStringLiteral(".zip")));
}

void Updater::_validarEspacoParaAtualizacao(qint64 baixadosAntes, const QString &pacote, qint64 tamanho) {
  if (tamanho < 1) return;
  const QString pastaDoDownload = QFileInfo(pacote).absolutePath();
  const QString pastaDoPrograma = QFileInfo(_config.programa).absolutePath();
  // For a package of 100 MiB with nothing fetched yet, the download folder needs 2 * 100 + 128 =
  // 328 MiB and the program folder 3 * 100 + 256 = 556 MiB. When both are the same folder, the
  // larger figure is used, not the sum.
  const qint64 doDownload = bytesNecessariosNoVolumeDeDownload(baixadosAntes, tamanho);
  const qint64 doPrograma = 3 * tamanho + kReservaDoPrograma;
  QList<std::pair<QString, qint64>> pastas;
  if (pastaDoPrograma == pastaDoDownload) pastas = {{pastaDoDownload, std::max(doDownload, doPrograma)}};
  else pastas = {{pastaDoDownload, doDownload}, {pastaDoPrograma, doPrograma}};
  for (const auto &[pasta, necessarios] : pastas) {
    const std::optional<qint64> livres = _g.espacoLivre ? _g.espacoLivre(pasta) : std::nullopt;
    // Unknown free space is logged and does not stop the update; a disk that really is full shows
    // up later as a write failure.
    if (!livres) {
      _g.registrar(QStringLiteral("atualizacao_espaco_indisponivel"), QStringLiteral("aviso"),
                   Json{{"destino", json::u8(pasta)}});
      continue;
    }
    if (*livres < necessarios) throw EspacoAtualizacaoInsuficiente(*livres, necessarios);
  }
}

void Updater::_zerarMedicao() {
  // Sends no signal; callers set the phase or the total next and notify once.
  progresso = 0;
  baixados = 0;
  total = 0;
  bytesPorSegundo = 0;
}

QCoro::Task<bool> Updater::_confere(QString arquivo, QString esperado) {
  // Without an expected digest the answer is no, so an empty value can never approve a file.
  if (esperado.isEmpty() || !QFileInfo(arquivo).isFile()) co_return false;
  total = QFileInfo(arquivo).size();
  baixados = 0;
  progresso = 0;
  // The worker reports at most once per interval (and the last block); the
  // screens hear it on this thread.
  const qint64 intervalo = _config.intervaloDeAviso.count();
  QPointer<Updater> eu(this);
  const std::function<void(qint64)> andou = [eu, intervalo, ultimo = std::make_shared<QElapsedTimer>(),
                                             tamanho = total](qint64 feitos) {
    // The comparison with tamanho lets the last block through whatever the interval, so the bar
    // reaches its end. The timer sits behind a shared_ptr because the const lambda could not
    // change a timer of its own.
    if (ultimo->isValid() && ultimo->elapsed() < intervalo && feitos != tamanho) return;
    ultimo->start();
    QMetaObject::invokeMethod(
        eu.data(),
        [eu, feitos] {
          // The object can go away between posting and running this call, so the pointer is tested
          // again here.
          if (!eu) return;
          eu->baixados = feitos;
          eu->progresso = eu->total < 1 ? 0 : double(feitos) / double(eu->total);
          eu->_notificar();
        },
        Qt::QueuedConnection);
  };
  QFuture<std::optional<QString>> futuro = QtConcurrent::run([arquivo, andou] { return somaDoArquivo(arquivo, andou); });
  Guarda eu2(this, false);
  GUARDADO(eu2, const std::optional<QString> soma = co_await futuro);
  // An unreadable file has no digest and counts as a mismatch.
  co_return soma && *soma == esperado;
}

void Updater::_limparAntigos(const QString &manter) {
  const QFileInfo fi(manter);
  const QString sufixo = fi.suffix().toLower();
  const QDir pasta = fi.absoluteDir();
  for (const QFileInfo &f : pasta.entryInfoList(QDir::Files)) {
    // Removes only packages of the same kind: keeping velorin-qb-42.zip deletes velorin-qb-41.zip,
    // but leaves velorin-qb-41.exe and velorin-qb-41.zip.parcial, whose last suffix is another. A
    // file that cannot be deleted is passed over.
    if (!f.fileName().startsWith(QLatin1String("velorin-qb-")) || f.suffix().toLower() != sufixo ||
        f.fileName() == fi.fileName())
      continue;
    QFile::remove(f.absoluteFilePath());
  }
}

QCoro::Task<void> Updater::_pronto(QString parcial, QString caminho) {
  const std::function<QString()> mover = [parcial, caminho]() -> QString {
    // QFile::rename does not overwrite, so an older file of that name has to go first. Should it
    // resist, the rename fails and its sentence is reported. Callers come here only after the
    // digest matched.
    QFile::remove(caminho);
    if (!QFile::rename(parcial, caminho)) return QStringLiteral("não consegui mover a atualização para ") + caminho;
    return {};
  };
  co_await noFio(mover);
}

QCoro::Task<void> Updater::_baixar(PacoteDeAtualizacao pacote, QString caminho) {
  Guarda eu(this);
  fase = UpdateFase::baixando;
  _zerarMedicao();
  _notificar();
  const QString parcial = caminho + QStringLiteral(".parcial");
  // What an earlier run left behind is the starting point of this one.
  qint64 offset = QFileInfo(parcial).isFile() ? QFileInfo(parcial).size() : 0;
  // More bytes than the package has cannot be its beginning, so the fetch starts over.
  if (pacote.tamanho > 0 && pacote.tamanho < offset) {
    QFile::remove(parcial);
    offset = 0;
  }
  _validarEspacoParaAtualizacao(offset, caminho, pacote.tamanho);
  // All bytes are already there, as when the program closed between the last block and the rename.
  // Only the digest is missing, so no request is made; if it does not match, the download restarts
  // from zero.
  if (pacote.tamanho > 0 && pacote.tamanho == offset) {
    fase = UpdateFase::verificando;
    _notificar();
    GUARDADO(eu, const bool completo = co_await _confere(parcial, pacote.sha256));
    if (completo) {
      GUARDADO(eu, co_await _pronto(parcial, caminho));
      arquivoPronto = caminho;
      progresso = 1;
      total = baixados = pacote.tamanho;
      fase = UpdateFase::pronto;
      _limparAntigos(caminho);
      _notificar();
      co_return;
    }
    QFile::remove(parcial);
    fase = UpdateFase::baixando;
    offset = 0;
  }

  PedidoHttp pedido;
  pedido.url = QUrl(pacote.url);
  // The address that was checked has to be the one that answers. A redirect is not followed and
  // ends below as a refused status.
  pedido.seguirRedirecoes = false;
  pedido.cabecalhos = {cabecalho("User-Agent", "VexoraZade/" + _config.versaoAtual.toUtf8())};
  if (!manifesto::enderecoAceito(pedido.url))
    throw FalhaDeAtualizacao(QStringLiteral("endereço do pacote recusado: ") + enderecoSemConsulta(pedido.url));
  PedidoHttp comFaixa = pedido;
  // With 1000 bytes on disk this asks for "bytes=1000-", and the answer must be a 206 whose
  // content-range begins with "bytes 1000-".
  if (offset > 0) comFaixa.cabecalhos.append(cabecalho("Range", "bytes=" + QByteArray::number(offset) + "-"));
  GUARDADO(eu, std::unique_ptr<RespostaHttp> resposta = co_await enviarEmFluxo(comFaixa, {}, _config.limiteDoPedido));
  bool continua = offset > 0 && resposta->status() == 206;
  if (continua && !resposta->cabecalho("content-range").startsWith(QByteArray("bytes " + QByteArray::number(offset) + "-"))) {
    // Another range than the one asked: that body is not ours to append.
    resposta.reset();
    QFile::remove(parcial);
    offset = 0;
    continua = false;
    // Asked again from the start with the request that carries no Range header.
    GUARDADO(eu, std::unique_ptr<RespostaHttp> inteira = co_await enviarEmFluxo(pedido, {}, _config.limiteDoPedido));
    resposta = std::move(inteira);
  }
  // A 200 answer to a range request carries the whole file, so the partial file is truncated and
  // counted from zero.
  if (!continua) offset = 0;
  // Only a body of the package is written: redirects and other answers fail.
  const int status = resposta->status();
  if (status != 200 && status != 206)
    throw FalhaDeAtualizacao(QStringLiteral("download HTTP ") + QString::number(status));
  // Without any announced length the progress stays at 0 until the end.
  bool okTamanho = false;
  const qint64 declarado = resposta->cabecalho("content-length").toLongLong(&okTamanho);
  total = pacote.tamanho;
  // The content-length of a 206 covers only the remainder: 4000 announced after 1000 on disk makes
  // a total of 5000. This figure feeds the progress alone; the write limit below does not use it.
  if (total < 1) total = okTamanho && declarado > 0 ? declarado + offset : 0;
  baixados = offset;
  progresso = total < 1 ? 0 : std::clamp(double(offset) / double(total), 0.0, 1.0);
  _notificar();

  // Past the announced size (or 2 GiB when none is announced) nothing more
  // is written: a host cannot fill the disk.
  const qint64 teto = pacote.tamanho > 0 ? pacote.tamanho : kTetoSemTamanho;
  auto arquivo = std::make_shared<Parcial>(parcial);
  GUARDADO(eu, co_await abrirParcial(arquivo, continua));
  const qint64 inicio = _agoraMs();
  qint64 ultimo = inicio;
  qint64 recebidos = 0;
  std::optional<QString> falha;
  bool grande = false;
  try {
    while (true) {
      GUARDADO(eu, std::optional<QByteArray> pedaco = co_await resposta->proximoPedaco(_config.limiteDoPedido));
      if (!pedaco) break;
      // Tested before writing: with a limit of 5000, 1000 resumed and 3900 received, a block of
      // 200 would reach 5100 and is not written.
      if (offset + recebidos + pedaco->size() > teto) {
        grande = true;
        break;
      }
      GUARDADO(eu, co_await gravarNoParcial(arquivo, *pedaco));
      recebidos += pedaco->size();
      const qint64 agora = _agoraMs();
      // Limits how often the screens are told, but lets the block that completes the total through
      // at once.
      if (agora - ultimo >= _config.intervaloDeAviso.count() || (total > 0 && offset + recebidos >= total)) {
        ultimo = agora;
        baixados = offset + recebidos;
        progresso = total < 1 ? 0 : std::clamp(double(baixados) / double(total), 0.0, 1.0);
        const qint64 passados = agora - inicio;
        // An average since this run began, without the resumed bytes: 3000000 received in 2000 ms
        // give 1500000 per second.
        bytesPorSegundo = passados < 1 ? 0 : double(recebidos) * 1000.0 / double(passados);
        _notificar();
      }
    }
  } catch (const std::exception &e) {
    // Kept instead of thrown on, because the file has to be closed first and C++ does not allow
    // co_await inside a catch block.
    falha = textoDaFalha(e);
  }
  resposta.reset();
  GUARDADO(eu, co_await fecharParcial(arquivo));
  if (grande) {
    QFile::remove(parcial);
    throw FalhaDeAtualizacao(traducao::traduzir(QStringLiteral("O arquivo baixado é maior do que o anunciado.")));
  }
  // The partial file stays on disk here, unlike in the oversized case, so the next attempt can
  // resume from it.
  if (falha) throw FalhaDeAtualizacao(*falha);

  // Taken from the closed file instead of the counters, so it shows what is really on disk.
  baixados = QFileInfo(parcial).size();
  if (total < 1) total = baixados;
  fase = UpdateFase::verificando;
  progresso = 0;
  bytesPorSegundo = 0;
  _notificar();
  GUARDADO(eu, const bool confere = co_await _confere(parcial, pacote.sha256));
  // The bad file is deleted; left there, the next run would resume from the same wrong bytes.
  if (!confere) {
    QFile::remove(parcial);
    throw FalhaDeAtualizacao(semConferir());
  }
  GUARDADO(eu, co_await _pronto(parcial, caminho));
  arquivoPronto = caminho;
  progresso = 1;
  baixados = total;
  fase = UpdateFase::pronto;
  // Older packages go only after the new one carries its final name, so a failed download does not
  // cost the previous one.
  _limparAntigos(caminho);
  _g.avisar(QStringLiteral("Instalar"), QStringLiteral("Atualização baixada. Clique para instalar."),
            QStringLiteral("Zade Vexora IA ") + (info ? info->versionName : QString()) +
                QStringLiteral(" pronto para instalar"));
  _notificar();
}

QString Updater::formatarBytes(double bytes) {
  // Infinite, undefined and negative values show as 0 B. Units are chosen before rounding: 1536
  // gives 1.5 KB, and 1048575 still gives 1024.0 KB.
  const double b = std::max(0.0, std::isfinite(bytes) ? bytes : 0.0);
  auto umaCasa = [](double v) { return QString::number(v, 'f', 1); };
  if (b < 1024) return QString::number(qint64(std::round(b))) + QStringLiteral(" B");
  if (b < 1048576) return umaCasa(b / 1024) + QStringLiteral(" KB");
  if (b < 1073741824) return umaCasa(b / 1048576) + QStringLiteral(" MB");
  return umaCasa(b / 1073741824) + QStringLiteral(" GB");
}

QString Updater::velocidade() const {
  return bytesPorSegundo > 0 ? formatarBytes(bytesPorSegundo) + QStringLiteral("/s") : QString();
}

std::optional<qint64> Updater::tempoRestante() const {
  // Covers an unknown total as well, since it is 0 and baixados is never below it.
  if (bytesPorSegundo <= 0 || baixados >= total) return std::nullopt;
  // Rounded up: 10000000 bytes left at 3000000 per second give 4 s. The cap of one day is applied
  // while the value is still a double, as a huge one would not fit the integer.
  const double s = std::ceil(double(total - baixados) / bytesPorSegundo);
  return std::clamp<qint64>(qint64(std::min(s, 86400.0)), 1, 86400);
}

QString Updater::tempoRestanteTexto() const {
  const auto t = tempoRestante();
  if (!t) return {};
  if (*t < 60) return QStringLiteral("~") + QString::number(*t) + QStringLiteral("s");
  // Minutes are rounded up too: 60 s gives ~1 min, 61 s gives ~2 min.
  return QStringLiteral("~") + QString::number((*t + 59) / 60) + QStringLiteral(" min");
}

// ---------------------------------------------------------------- install

bool Updater::bloqueadaPorTrabalho() const { return trabalhoEmAndamento && trabalhoEmAndamento(); }

QCoro::Task<void> Updater::instalar() {
  if (fase == UpdateFase::instalando) co_return;
  // Work in progress postpones the install instead of refusing it; the timer calls this method
  // again when the work ends.
  if (bloqueadaPorTrabalho()) {
    _adiarAteFicarOcioso();
    co_return;
  }
  _esperaOcioso.reset();
  if (aguardandoOcioso) {
    aguardandoOcioso = false;
    _notificar();
  }
  if (arquivoPronto && QFileInfo(*arquivoPronto).isFile()) {
    // Asked before the phase changes, so a platform without the swap goes straight to its
    // explanation.
    if (const auto motivo = _g.troca->indisponivel()) {
      _falhar(*motivo);
      co_return;
    }
    fase = UpdateFase::instalando;
    _notificar();
    co_await _instalarWindows(*arquivoPronto);
    co_return;
  }
  // There is no package, or it vanished from the folder. The forced check ignores both the
  // automatic setting and an earlier failed swap, and fetches it again.
  arquivoPronto.reset();
  fase = UpdateFase::parado;
  _notificar();
  co_await verificarEBaixar(true);
}

void Updater::_adiarAteFicarOcioso() {
  aguardandoOcioso = true;
  _notificar();
  // Asking several times while busy keeps the one timer already waiting.
  if (_esperaOcioso) return;
  _esperaOcioso = std::make_unique<QTimer>();
  _esperaOcioso->setInterval(_config.intervaloDoOcioso);
  connect(_esperaOcioso.get(), &QTimer::timeout, this, [this] {
    if (bloqueadaPorTrabalho()) return;
    // This runs inside the timer's own signal, and instalar resets _esperaOcioso. Releasing it
    // first and deleting it later keeps the timer from being destroyed while it is still emitting.
    _esperaOcioso.release()->deleteLater();
    instalar();
  });
  _esperaOcioso->start();
}

QCoro::Task<void> Updater::_instalarWindows(QString pacote) {
  // The suffix is the one _destino gave the file, so it tells an archive from an installer.
  co_await _trocarPorScript(pacote, QFileInfo(pacote).suffix().toLower() == QLatin1String("zip"));
}

QCoro::Task<void> Updater::_instalarWindowsZip(QString zip) { co_await _trocarPorScript(zip, true); }

// The installer and the archive differ only in the script that swaps them in.
QCoro::Task<void> Updater::_trocarPorScript(QString pacote, bool arquivoZip) {
  Guarda eu(this);
  const QString prefixo = arquivoZip ? QStringLiteral("não consegui trocar os arquivos: ")
                                     : QStringLiteral("não consegui abrir o instalador: ");
  std::optional<QString> falha;
  bool adulterado = false;
  try {
    // Checked again right before it runs: the folder it waited in is one
    // that any program of the person can write.
    const QString soma = info ? info->pacoteWindows().sha256 : QString();
    GUARDADO(eu, const bool confere = co_await _confere(pacote, soma));
    if (!confere) {
      adulterado = true;
    } else {
      const QDir pasta = QFileInfo(pacote).absoluteDir();
      const QString novaPasta = pasta.filePath(QStringLiteral("nova-") + QString::number(info ? info->versionCode : 0));
      CaminhosDaTroca c;
      c.programa = nativo(_config.programa);
      c.pastaDoPrograma = nativo(QFileInfo(_config.programa).absolutePath());
      c.pacote = nativo(pacote);
      // The installer script uses neither folder nor pid; they stay empty and 0, which
      // caminhoRecusado accepts.
      if (arquivoZip) {
        c.novaPasta = nativo(novaPasta);
        c.anterior = nativo(pasta.filePath(QStringLiteral("anterior-") + QString::number(_config.buildAtual)));
        c.pid = _g.pid();
      }
      c.log = nativo(pasta.filePath(QStringLiteral("atualizacao-ultima.log")));
      c.vbs = nativo(pasta.filePath(QStringLiteral("atualizar.vbs")));
      c.bat = nativo(pasta.filePath(QStringLiteral("atualizar.bat")));
      // Runs before the first script is written: a path with a quote or a line break would change
      // the commands themselves.
      const QString recusado = scripts_de_troca::caminhoRecusado(c);
      if (!recusado.isEmpty())
        throw FalhaDeAtualizacao(QStringLiteral("caminho que um script não pode levar: ") + recusado);
      if (arquivoZip) {
        // Emptied first, because the script copies all of this folder over the program and
        // leftovers of an earlier attempt would go along.
        const std::function<QString()> recriar = [novaPasta]() -> QString {
          QDir(novaPasta).removeRecursively();
          if (!QDir().mkpath(novaPasta)) return QStringLiteral("não consegui criar ") + novaPasta;
          return {};
        };
        GUARDADO(eu, co_await noFio(recriar));
      }
      const QByteArray script = arquivoZip ? scripts_de_troca::scriptTroca(c) : scripts_de_troca::scriptInstalador(c);
      // The batch file is complete on disk before the launcher that names it, and both before the
      // launcher is started.
      GUARDADO(eu, co_await ArquivoAtomico::gravarBytes(pasta.filePath(QStringLiteral("atualizar.bat")), script));
      GUARDADO(eu, co_await ArquivoAtomico::gravarBytes(pasta.filePath(QStringLiteral("atualizar.vbs")),
                                                        scripts_de_troca::lancador(c.bat)));
      GUARDADO(eu, co_await _dispararTroca(pasta.filePath(QStringLiteral("atualizar.vbs"))));
    }
  } catch (const std::exception &e) {
    falha = textoDaFalha(e);
  }
  if (!eu) co_return;
  // Handled outside the try because it awaits a new check. With the file gone, that check cannot
  // find it and downloads the package again.
  if (adulterado) {
    QFile::remove(pacote);
    arquivoPronto.reset();
    _falhar(semConferir());
    co_await verificarEBaixar(true);
    co_return;
  }
  if (falha) _falhar(prefixo + *falha);
}

QCoro::Task<void> Updater::_dispararTroca(QString vbs) {
  const QString marca = _marcaDeTroca();
  try {
    // Written before the launcher starts, since the process is about to leave. Failing to write it
    // does not stop the swap; only the report of a failed one is lost.
    ArquivoAtomico::gravarBytesAgora(marca, QByteArray::number(info ? info->versionCode : 0));
  } catch (const std::exception &) {
  }
  try {
    _g.troca->iniciarLancador(nativo(QFileInfo(vbs).absoluteFilePath()));
  } catch (...) {
    // Nothing was tried: the next start must not report a failed swap.
    QFile::remove(marca);
    throw;
  }
  // From here on the swap is waiting for this process: the archive script gives up after about a
  // minute if the pid is still alive. The exit comes last, after the hook had its time to finish.
  _g.fecharJanelas();
  Guarda eu(this);
  GUARDADO(eu, co_await _encerrarAntesDaTroca());
  _g.limparBandeja();
  _g.sair(0);
}

QCoro::Task<void> Updater::_encerrarAntesDaTroca() {
  if (!antesDaTroca) co_return;
  // Shared between the hook and the wait, because a hook that passes the limit may still write
  // here after this coroutine has ended.
  struct Estado {
    bool feito = false;
    std::optional<QString> erro;
    Espera::Chegou chegou;
  };
  auto estado = std::make_shared<Estado>();
  // Captures nothing on purpose: a coroutine lambda's captures live in the lambda object, while
  // its parameters are kept in the coroutine's own frame.
  auto rodar = [](std::function<QCoro::Task<void>()> gancho, std::shared_ptr<Estado> e) -> QCoro::Task<void> {
    try {
      co_await gancho();
    } catch (const std::exception &x) {
      e->erro = textoDaFalha(x);
    } catch (...) {
      e->erro = QStringLiteral("falha desconhecida");
    }
    // Set before the wake-up call, since the wait looks at it. chegou is still empty when the hook
    // finishes without suspending.
    e->feito = true;
    if (e->chegou) e->chegou();
  };
  // The hook starts running here, before the wait exists; one that ends at once is noticed through
  // pronto.
  QCoro::Task<void> tarefa = rodar(antesDaTroca, estado);
  const std::function<bool()> pronto = [estado] { return estado->feito; };
  const std::function<void(QObject *, Espera::Chegou)> ligar = [estado](QObject *, Espera::Chegou c) {
    estado->chegou = std::move(c);
  };
  Espera espera(this, int(_config.limiteAntesDaTroca.count()), ligar, pronto);
  Guarda eu(this);
  GUARDADO(eu, const bool aTempo = co_await espera);
  // A late or failed hook is only logged, and the swap goes on.
  if (!aTempo || estado->erro)
    _g.registrar(QStringLiteral("atualizacao_encerramento_incompleto"), QStringLiteral("erro"),
                 Json{{"erro", json::u8(estado->erro.value_or(QStringLiteral("o encerramento passou do limite")))}});
}

