/*
 * Coordinates the local engine with the rest of the application. iniciar loads the settings,
 * connects the signals and, if the feature is on, starts the engine in the background; ativar,
 * usar and desativar change that state later. Starts go through ligarMotor, which picks a model,
 * fits the request to the computer's profile and registers the running engine as a provider in
 * AppState. The coroutines share config, modelosNoPc, perfil and the engine's state, which can
 * change during a wait, so they hold a Guarda and look again afterwards. Downloads and the bridge
 * are created on first use.
 */
#include "ia_local/ia_local.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "data/base/espera_de_processo.h"
#include "data/base/pastas.h"
#include "ia_local/catalogo_ia_local.h"
#include "ia_local/processo_do_motor.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtConcurrent>
#include <algorithm>

namespace {

IaLocal *g_instancia = nullptr;

// Only a JSON true counts: a missing key, the number 1 or the text "true" all read as false.
bool soVerdadeiro(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// `filho` inside `pai`, both canonical (links resolved): a models folder
// reached through a link compares as the folder it names.
bool dentroDe(const QString &filho, const QString &pai) {
  // canonicalFilePath gives an empty string for a path that does not exist, so such a path is not
  // inside anything. The slash added below keeps "/a/modelos2" out of "/a/modelos", and the folder
  // does not count as inside itself.
  if (filho.isEmpty() || pai.isEmpty()) return false;
  const QString p = pai.endsWith(u'/') ? pai : pai + u'/';
  return filho.startsWith(p) && filho.size() > p.size();
}

void escreverNoConsole(const QString &texto) { console::escrever(QStringLiteral("ia-local"), texto); }

} // namespace

// ---------------------------------------------------------------- settings

ConfigIaLocal ConfigIaLocal::deJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("config.json não é um objeto");
  ConfigIaLocal c;
  c.ativo = soVerdadeiro(j, "ativo");
  c.pastaDeModelos = textoDe(j.value("pastaDeModelos", Json()));
  c.modeloAtivo = textoDe(j.value("modeloAtivo", Json()));
  // A missing or null field keeps the default, but one of the wrong kind throws. iniciar answers
  // that by setting the file aside instead of silently losing what was in it.
  const Json contexto = j.value("contexto", Json());
  if (contexto.is_number()) c.contexto = int(contexto.get<double>());
  else if (!contexto.is_null()) throw std::runtime_error("\"contexto\" não é um número");
  c.nuvemQuandoNaoAguentar = soVerdadeiro(j, "nuvemQuandoNaoAguentar");
  c.preferirCuda = soVerdadeiro(j, "preferirCuda");
  const Json licencas = j.value("licencasAceitas", Json());
  if (licencas.is_array()) {
    for (const Json &l : licencas) c.licencasAceitas.insert(textoDe(l));
  } else if (!licencas.is_null()) {
    throw std::runtime_error("\"licencasAceitas\" não é uma lista");
  }
  return c;
}

Json ConfigIaLocal::paraJson() const {
  // A QSet's order may differ between runs; sorting makes equal settings produce the same text.
  QStringList licencas(licencasAceitas.begin(), licencasAceitas.end());
  licencas.sort();
  Json l = Json::array();
  for (const QString &x : licencas) l.push_back(x.toStdString());
  Json j = Json::object();
  j["ativo"] = ativo;
  j["pastaDeModelos"] = pastaDeModelos.toStdString();
  j["modeloAtivo"] = modeloAtivo.toStdString();
  j["contexto"] = contexto;
  j["nuvemQuandoNaoAguentar"] = nuvemQuandoNaoAguentar;
  j["preferirCuda"] = preferirCuda;
  j["licencasAceitas"] = l;
  return j;
}

// Leaves one core free on small machines and two on larger ones, with a cap of eight: 2 cores give
// 1 thread, 4 give 3, 6 give 4, 8 give 6, and 10 or more give 8.
int threadsDoMotor(int nucleos) {
  int t = nucleos <= 2 ? 1 : nucleos <= 5 ? nucleos - 1 : nucleos - 2;
  return std::min(t, 8);
}

QString velocidadeLegivel(double v) {
  // The format is chosen before rounding: 7.46 shows as "7.5", 42.4 as "42" and 9.96 as "10.0".
  const QString n = v < 10 ? QString::number(v, 'f', 1) : QString::number(v, 'f', 0);
  return traduzir("{n} tokens/s").replace(QStringLiteral("{n}"), n);
}

// ---------------------------------------------------------------- coordinator

// The CUDA build of llama.cpp's release b11696 for this platform. Its
// digests are to be taken from the release's published checksums; until
// then the add-on is not offered.
static QList<IaLocal::PacoteDoMotor> tabelaDePacotesCuda() {
#ifdef Q_OS_WIN
  return {{QStringLiteral("llama-b11696-bin-win-cuda-12.4-x64.zip"), 266794276, {}},
          {QStringLiteral("cudart-llama-bin-win-cuda-12.4-x64.zip"), 391443627, {}}};
#else
  return {{QStringLiteral("llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz"), 172702022, {}},
          {QStringLiteral("cudart-llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz"), 594375745, {}}};
#endif
}

// pastaDeSuporte is stored as a function and called only in iniciar, so it can still be replaced
// between construction and start-up.
IaLocal::IaLocal(AppState &estado, QObject *parent)
    : QObject(parent), estado(estado), pastaDeSuporte([] { return Pastas::atuais().suporte; }),
      pacotesCuda(tabelaDePacotesCuda()) {}

IaLocal::~IaLocal() {
  // Only the installed instance clears the pointer, so destroying another one does not uninstall
  // it.
  if (g_instancia == this) g_instancia = nullptr;
}

// Created on the first call. The callbacks ask for the engine and the credential when they are
// called, so the bridge sees the current ones. They capture this, and the bridge is owned here.
PonteDoPc &IaLocal::ponte() {
  if (!_ponte)
    _ponte = std::make_unique<PonteDoPc>([this] { return _motorParaPonte(); },
                                         [this] { return credencialDaConta(estado); }, &estado.store, ajustesDaPonte);
  return *_ponte;
}

MotorParaPonte IaLocal::_motorParaPonte() const {
  MotorParaPonte m;
  switch (motor.estado) {
  case EstadoDoMotor::desligado: m.motor = QStringLiteral("desligado"); break;
  case EstadoDoMotor::ligando: m.motor = QStringLiteral("ligando"); break;
  case EstadoDoMotor::ligado: m.motor = QStringLiteral("ligado"); break;
  case EstadoDoMotor::erro: m.motor = QStringLiteral("erro"); break;
  }
  // The address is given only while the engine is up, but the key is given in every state except
  // off, so also while starting and after an error.
  if (motor.estado == EstadoDoMotor::ligado) m.baseUrl = QUrl(motor.baseUrl());
  if (motor.estado != EstadoDoMotor::desligado) m.chave = motor.chave;
  if (motor.pedido) m.modelo = motor.pedido->apelido;
  return m;
}

IaLocal *IaLocal::instance() { return g_instancia; }
void IaLocal::instalar(IaLocal *i) { g_instancia = i; }

QString IaLocal::_arquivoDeConfig() const {
  // Without a support folder the result is empty and not a bare "config.json", which would land in
  // the working directory.
  return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("config.json"));
}

QString IaLocal::pastaPadraoDeModelos() const {
  QString casa = ambiente.value(QStringLiteral("HOME"));
  if (casa.isEmpty()) casa = ambiente.value(QStringLiteral("USERPROFILE"));
  return casa.isEmpty() ? QStringLiteral("VexoraIA/modelos") : QDir(casa).filePath(QStringLiteral("VexoraIA/modelos"));
}

QString IaLocal::pastaDeModelos() const {
  return config.pastaDeModelos.isEmpty() ? pastaPadraoDeModelos() : config.pastaDeModelos;
}

// The match is by full path. When the configured file is no longer in the list the result is
// empty, and ligarMotor then chooses another model and saves that choice.
std::optional<ModeloNoPc> IaLocal::modeloAtivo() const {
  for (const ModeloNoPc &m : modelosNoPc)
    if (m.caminho == config.modeloAtivo) return m;
  return std::nullopt;
}

// Merges two sources. The catalogue entry with the same file name supplies parameters, layers and
// bytes per token; the file's own header then overrides the last two where it has them, since it
// describes the actual file.
FichaDoModelo IaLocal::fichaDe(const ModeloNoPc &m) const {
  FichaDoModelo e;
  e.bytes = m.bytes;
  e.nome = m.nome;
  // Only the last part of the path is compared, because catalogue names may include a folder.
  const QString base = m.caminho.section(u'/', -1);
  // Points into catalogo, which a reload replaces, so it must not outlive this call.
  const ModeloParaBaixar *entrada = nullptr;
  for (const ModeloParaBaixar &c : catalogo) {
    for (const ArquivoDoModelo &f : c.arquivos)
      if (f.nome.section(u'/', -1) == base) entrada = &c;
    if (entrada) break;
  }
  if (entrada) {
    e.parametrosB = entrada->parametrosB;
    e.camadas = entrada->camadas;
    e.kvBytesPorToken = entrada->kvBytesPorToken;
  }
  // The value is empty both for a header not read yet and for one that could not be read; either
  // way the catalogue's numbers stand.
  if (const std::optional<CabecalhoGguf> c = cabecalhos.value(m.caminho)) {
    if (c->camadas) e.camadas = c->camadas;
    if (c->kvBytesPorToken) e.kvBytesPorToken = c->kvBytesPorToken;
  }
  return e;
}

std::optional<Veredito> IaLocal::veredito(const FichaDoModelo &e) const {
  // No profile means the fit is unknown, which _escolherAutomatico keeps apart from "does not
  // fit".
  if (!perfil) return std::nullopt;
  return avaliarCabimento(e, *perfil, config.contexto);
}

// Prefers the largest model rated liso, otherwise the smallest not rated naoCabe. With 4 GB and 7
// GB rated liso, the 7 GB one is taken; with no profile nothing is rated and the 4 GB one is. If
// every model is rated naoCabe, the result is empty.
std::optional<ModeloNoPc> IaLocal::_escolherAutomatico() const {
  std::optional<ModeloNoPc> liso, menor;
  for (const ModeloNoPc &m : modelosNoPc) {
    const auto v = veredito(fichaDe(m));
    if (v && v->selo == Selo::liso) {
      if (!liso || m.bytes > liso->bytes) liso = m;
    } else if (!v || v->selo != Selo::naoCabe) {
      if (!menor || m.bytes < menor->bytes) menor = m;
    }
  }
  return liso ? liso : menor;
}

std::optional<ProviderProfile> IaLocal::_provedorLocal() const {
  for (const ProviderProfile &p : estado.providers)
    if (p.id == QLatin1String(kProvedor)) return p;
  return std::nullopt;
}

std::optional<ProviderProfile> IaLocal::_servicoComModelo() const {
  for (const ProviderProfile &p : estado.providers)
    if (p.presetId == u"vexora" && !p.model.trimmed().isEmpty()) return p;
  return std::nullopt;
}

void IaLocal::_falhaNoInicio(const char *passo, const std::exception &e) {
  escreverNoConsole(QStringLiteral("iniciar: ") + QString::fromUtf8(passo) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
}

// Each step in its own guard: one that fails leaves a line and the next
// steps still run, so the routing and the provider sweep never go missing.
QCoro::Task<void> IaLocal::iniciar() {
  if (_iniciado) co_return;
  // Set before the first wait, so a second call returns at once even while the first is still
  // running.
  _iniciado = true;
  Guarda eu(this);
  try {
    // On failure pasta stays empty. The later steps test for that, and salvar then writes nothing.
    const QString suporte = pastaDeSuporte ? pastaDeSuporte() : QString();
    if (suporte.isEmpty()) throw std::runtime_error("sem pasta de suporte do aplicativo");
    pasta = QDir(suporte).filePath(QStringLiteral("ia_local"));
    motor.pasta = pasta;
  } catch (const std::exception &e) {
    _falhaNoInicio("pasta", e);
  }
  try {
    const QString arquivo = _arquivoDeConfig();
    if (!arquivo.isEmpty() && QFileInfo::exists(arquivo)) {
      QFile f(arquivo);
      if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
      const QByteArray texto = f.read(1 << 20);
      try {
        config = ConfigIaLocal::deJson(Json::parse(texto.toStdString()));
      } catch (const std::exception &) {
        // Kept aside before the first save replaces it: the licences and
        // the folder in it are the person's.
        const QString aparte = arquivo + QStringLiteral(".ilegivel");
        // QFile::copy does not replace an existing file, so an earlier copy has to go first. After
        // the rethrow the outer handler writes the line and config keeps its defaults.
        QFile::remove(aparte);
        QFile::copy(arquivo, aparte);
        throw;
      }
    }
  } catch (const std::exception &e) {
    _falhaNoInicio("config.json", e);
  }
  try {
    if (!pasta.isEmpty()) {
      // The registry's path has to be set before the registry is loaded.
      baixador().arquivoDoRegistro = QDir(pasta).filePath(QStringLiteral("downloads.json"));
      GUARDADO(eu, co_await baixador().carregarRegistro());
    }
  } catch (const std::exception &e) {
    _falhaNoInicio("downloads.json", e);
  }
  if (!_ouvindo) {
    _ouvindo = true;
    // Connected before any engine is started below, so its changes reach this object.
    // _motorTalvezCaiu runs ahead of the signal so that listeners already find its warnings in
    // place.
    connect(&motor, &MotorLocal::mudou, this, [this] {
      _motorTalvezCaiu();
      Q_EMIT mudou();
    });
    connect(&estado, &AppState::mudou, this, [this] { _contaTalvezMudou(); });
    connect(&ponte(), &PonteDoPc::mudou, this, &IaLocal::mudou);
  }
  try {
    // Waited for before _ligarAoAbrir can start an engine, so the two do not overlap.
    GUARDADO(eu, co_await motor.matarOrfao());
  } catch (const std::exception &e) {
    _falhaNoInicio("motor.pid", e);
  }
  AppState::provedoresQueSaemDoAr.insert(QLatin1String(kProvedor));
  if (!pasta.isEmpty()) {
    try {
      GUARDADO(eu, co_await ponte().carregar(pasta));
    } catch (const std::exception &e) {
      _falhaNoInicio("ponte", e);
    }
  }
  // The starting point for _contaTalvezMudou. Without it the next AppState change of any kind
  // would look like a change of account.
  _vinculoAtual = _vinculoDaConta();
  try {
    if (config.ativo) {
      // Not awaited: analysis and engine start can take long, and start-up goes on without them.
      // The bridge may therefore be synchronised below while the engine is still starting.
      _ligarAoAbrir();
    } else {
      // With the feature off, a provider entry left by an earlier run is cleared out.
      GUARDADO(eu, co_await _tirarProvedor());
    }
  } catch (const std::exception &e) {
    _falhaNoInicio("provedor", e);
  }
  try {
    GUARDADO(eu, co_await ponte().sincronizar(config.ativo));
  } catch (const std::exception &e) {
    _falhaNoInicio("ponte", e);
  }
  Q_EMIT mudou();
}

QCoro::Task<void> IaLocal::_ligarAoAbrir() {
  Guarda eu(this);
  try {
    // The order matters: ligarMotor chooses from the list found here and rates it with the profile
    // from analisar. Exceptions stop in this coroutine because its caller does not wait for them.
    GUARDADO(eu, co_await atualizarModelosNoPc());
    GUARDADO(eu, co_await analisar());
    GUARDADO(eu, co_await ligarMotor());
  } catch (...) {
    // The engine's state and message tell what happened.
  }
}

QCoro::Task<void> IaLocal::encerrar() {
  Guarda eu(this);
  // Tests the member instead of calling ponte(), which would create a bridge just to close it. The
  // bridge goes first because it relies on the engine.
  if (_ponte) {
    GUARDADO(eu, co_await _ponte->encerrar());
  }
  GUARDADO(eu, co_await motor.desligar(true));
}

QCoro::Task<void> IaLocal::ligarMotor() {
  Guarda eu(this);
  std::optional<ModeloNoPc> m = modeloAtivo();
  if (!m) {
    // The automatic choice is written to the settings, so the next start uses the same model while
    // the file is still there.
    m = _escolherAutomatico();
    if (!m) {
      motor.estado = EstadoDoMotor::erro;
      motor.mensagem = traduzir("Baixe um modelo do catálogo para ligar a IA local.");
      // The engine's state was set by hand here, so _ultimoEstado must follow. Otherwise the
      // engine's next signal could be taken for a fall from running to error and warn the
      // conversations.
      _ultimoEstado = motor.estado;
      Q_EMIT mudou();
      co_return;
    }
    config.modeloAtivo = m->caminho;
    GUARDADO(eu, co_await salvar());
  }
  const auto v = veredito(fichaDe(*m));
  PedidoDoMotor p;
  p.caminho = m->caminho;
  p.apelido = m->apelido();
  // Without a verdict no layers are requested for the GPU. The thread count likewise keeps its
  // default when there is no profile.
  p.camadasNaGpu = v ? v->camadasNaGpu : 0;
  p.contexto = config.contexto;
  if (perfil) p.threads = threadsDoMotor(perfil->nucleosFisicos);
  GUARDADO(eu, co_await motor.ligar(p, config.preferirCuda));
  // Another call may have switched models during the wait. The provider is registered only if the
  // engine is up and still serving the model this call asked for.
  if (motor.estado == EstadoDoMotor::ligado && motor.pedido && motor.pedido->caminho == m->caminho) {
    GUARDADO(eu, co_await _registrarProvedor(m->apelido()));
  }
}

QCoro::Task<void> IaLocal::_registrarProvedor(QString apelido) {
  Guarda eu(this);
  ProviderProfile p;
  // An existing entry is the starting point, so fields not set below keep their values. The
  // address, the model and the vision flag are rewritten on each registration.
  if (const auto r = _provedorLocal()) {
    p = *r;
  } else {
    p.id = QLatin1String(kProvedor);
    p.name = QStringLiteral("Vexora Local");
    p.kind = ProviderKind::openai;
    p.presetId = QLatin1String(kProvedor);
    p.builtin = false;
    p.guestAccess = false;
    p.qbSync = false;
    p.supportsWeb = false;
    p.supportsImageGeneration = false;
    p.fallbackCoding = false;
    p.access = ProviderAccess::api;
  }
  p.baseUrl = motor.baseUrl();
  p.model = apelido;
  p.models = {apelido};
  p.supportsVision = false;
  // The key is stored for the session before the entry is saved, so whatever reacts to the saved
  // entry finds the key of the engine now running.
  AppState::chavesDaSessao.insert(QLatin1String(kProvedor), motor.chave);
  GUARDADO(eu, co_await estado.saveProvider(p));
}

QCoro::Task<void> IaLocal::_tirarProvedor() {
  Guarda eu(this);
  AppState::chavesDaSessao.remove(QLatin1String(kProvedor));
  if (_provedorLocal()) {
    GUARDADO(eu, co_await estado.removeProvider(QLatin1String(kProvedor)));
  }
  // Checked after the removal, when the stored active id may still name the local provider. If
  // there is no reserve, the id is left alone.
  if (estado.store.activeProviderId() == QLatin1String(kProvedor)) {
    if (const auto reserva = estado.motorDeReserva()) {
      GUARDADO(eu, co_await estado.setActiveProvider(reserva->id));
    }
  }
  // Runs even when there was no entry to remove, because conversations may still point at the
  // local provider.
  GUARDADO(eu, co_await estado.realocarConversasDoProvedor(
                   traduzir("IA local desligada — continuando no Vexora."),
                   traduzir("A IA local está desligada. Escolha outro modelo no topo da conversa.")));
}

// An empty result means the request goes ahead with the profile it has. Otherwise the returned
// route replaces it, and a third field carries the message of a refusal. The order is: wait for a
// start in progress, use the running engine, try to start it, use the cloud if allowed, refuse.
QCoro::Task<std::optional<RotaDeMotor>> IaLocal::_desvioNaGeracao(ProviderProfile perfil, QString modelo) {
  if (perfil.id != QLatin1String(kProvedor)) co_return std::nullopt;
  Guarda eu(this, std::optional<RotaDeMotor>());
  const qint64 prazo = QDateTime::currentMSecsSinceEpoch() + esperaDoDesvio.count();
  while (motor.estado == EstadoDoMotor::ligando && QDateTime::currentMSecsSinceEpoch() < prazo) {
    GUARDADO(eu, co_await QCoro::sleepFor(olharDoDesvio));
  }
  if (motor.estado == EstadoDoMotor::ligado) {
    const auto registrado = _provedorLocal();
    // The engine's address may have changed since the caller took its profile. The same address
    // means that profile still works; a different one calls for the registered entry.
    if (!registrado || registrado->baseUrl == perfil.baseUrl) co_return std::nullopt;
    co_return RotaDeMotor{*registrado, registrado->model};
  }
  // An engine still starting after the deadline is not started a second time; the request moves on
  // to the cloud or a refusal.
  if (config.ativo && motor.estado != EstadoDoMotor::ligando) {
    try {
      GUARDADO(eu, co_await ligarMotor());
      const auto registrado = _provedorLocal();
      if (motor.estado == EstadoDoMotor::ligado && registrado) co_return RotaDeMotor{*registrado, registrado->model};
    } catch (...) {
      // A failed start becomes the fallback or a refusal below.
    }
  }
  if (config.nuvemQuandoNaoAguentar) {
    if (const auto servico = _servicoComModelo()) co_return RotaDeMotor{*servico, servico->model};
  }
  if (config.ativo)
    co_return RotaDeMotor{perfil, modelo,
                          traduzir("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.")};
  co_return RotaDeMotor{perfil, modelo, traduzir("A IA local está desligada. Escolha outro modelo no topo da conversa.")};
}

void IaLocal::_motorTalvezCaiu() {
  const EstadoDoMotor antes = _ultimoEstado;
  // Updated before the test, so one fall warns once: running to error passes, and a following
  // error to error does not. A start that fails from ligando gives no warning here.
  _ultimoEstado = motor.estado;
  if (antes != EstadoDoMotor::ligado || motor.estado != EstadoDoMotor::erro || !config.ativo) return;
  const QString aviso =
      config.nuvemQuandoNaoAguentar && _servicoComModelo()
          ? traduzir("O motor da IA local parou — continuando no Vexora enquanto ele não volta.")
          : traduzir("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.");
  // A set, because the open conversation may also be in the list, and it is added separately in
  // case it is not.
  QSet<QString> alvos;
  for (const Conversation &c : estado.conversations)
    if (c.providerId == QLatin1String(kProvedor)) alvos.insert(c.id);
  if (estado.current && estado.current->providerId == QLatin1String(kProvedor)) alvos.insert(estado.current->id);
  for (const QString &id : alvos) estado._avisosDoMotor.insert(id, aviso);
  estado.notifyListeners();
}

// The account, its local owner and the provider linked to it: signing out
// drops the account first, then the link, then a guest takes the owner, so
// the relay follows all three.
QString IaLocal::_vinculoDaConta() const {
  const std::optional<ProviderProfile> p = estado.syncProvider();
  return (estado.conta ? estado.conta->id : QString()) + u'\n' + estado.store.contaLocal() + u'\n' +
         (p ? p->id + u'\n' + p->baseUrl : QString());
}

void IaLocal::_contaTalvezMudou() {
  QString vinculo = _vinculoDaConta();
  // AppState signals changes of many kinds; only one that alters the account, its owner or the
  // linked provider goes further.
  if (vinculo == _vinculoAtual) return;
  _vinculoAtual = std::move(vinculo);
  // The relay follows the account: a new key, or none after signing out.
  if (_ponte && (_ponte->noAr() || (_ponte->usarNoCelular() && config.ativo))) _ponte->sincronizar(config.ativo);
}

QCoro::Task<void> IaLocal::ativar() {
  Guarda eu(this);
  config.ativo = true;
  Q_EMIT mudou();
  // A failure is held until the settings and the bridge match the outcome, and only then passed on
  // to the caller.
  std::exception_ptr falha;
  try {
    // The list and the profile are reused when present, which spares a new search and the slow
    // analysis.
    if (modelosNoPc.isEmpty()) {
      GUARDADO(eu, co_await atualizarModelosNoPc());
    }
    if (!perfil) {
      GUARDADO(eu, co_await analisar());
    }
    GUARDADO(eu, co_await ligarMotor());
  } catch (...) {
    falha = std::current_exception();
  }
  // The engine's state decides, not the exception: a start can also end in an error state without
  // throwing, as when there is no model.
  if (motor.estado != EstadoDoMotor::ligado) {
    config.ativo = false;
    GUARDADO(eu, co_await _tirarProvedor());
  }
  // Records the outcome. The save inside ligarMotor may already have written the feature as on,
  // and this one corrects it if the start failed.
  GUARDADO(eu, co_await salvar());
  GUARDADO(eu, co_await ponte().sincronizar(config.ativo));
  if (falha) std::rethrow_exception(falha);
}

QCoro::Task<void> IaLocal::desativar() {
  Guarda eu(this);
  // Turned off first, so that while the rest shuts down _motorTalvezCaiu does not warn and
  // _desvioNaGeracao does not start the engine again.
  config.ativo = false;
  GUARDADO(eu, co_await salvar());
  Baixador *const ambos[] = {&baixador(), &baixadorCuda()};
  for (Baixador *b : ambos) {
    // The ids are collected before any pause, so the list is not walked while pausar may be
    // changing it.
    QStringList ativos;
    for (const auto &d : b->downloads)
      if (d->estado == EstadoDoDownload::baixando || d->estado == EstadoDoDownload::naFila ||
          d->estado == EstadoDoDownload::conferindo)
        ativos << d->id();
    for (const QString &id : ativos) b->pausar(id);
    GUARDADO(eu, co_await b->ocioso());
  }
  // The engine stops before its provider is removed, and conversations are moved as part of that
  // removal.
  GUARDADO(eu, co_await motor.desligar());
  GUARDADO(eu, co_await _tirarProvedor());
  GUARDADO(eu, co_await ponte().sincronizar(false));
}

QCoro::Task<void> IaLocal::usar(ModeloNoPc m) {
  Guarda eu(this);
  // The choice is saved even with the feature off and then applies at the next start.
  config.modeloAtivo = m.caminho;
  GUARDADO(eu, co_await salvar());
  if (config.ativo) {
    GUARDADO(eu, co_await ligarMotor());
  }
}

QCoro::Task<bool> IaLocal::remover(ModeloNoPc m) {
  Guarda eu(this, false);
  // Only models whose origin is vexora can be deleted, and not the one in use.
  if (m.origem != OrigemDoModelo::vexora || m.caminho == config.modeloAtivo) co_return false;
  // Both paths are resolved before they are compared, so a link inside the models folder that
  // leads elsewhere is refused, as is a file that no longer exists.
  const QString raiz = QFileInfo(pastaDeModelos()).canonicalFilePath();
  const QString alvo = QFileInfo(m.caminho).canonicalFilePath();
  if (!dentroDe(alvo, raiz)) co_return false;
  bool ok = true;
  try {
    const QFileInfo arquivo(alvo);
    static const QRegularExpression parte(QStringLiteral(R"(^(.*)-\d{5}-of-\d{5}\.gguf$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch mp = parte.match(arquivo.fileName());
    const QDir pastaDoModelo = arquivo.absoluteDir();
    if (mp.hasMatch() && pastaDoModelo.exists()) {
      // All parts of a split model go together: removing "m-00001-of-00003.gguf" also removes
      // parts 2 and 3. The stem is escaped because names often contain dots, which would otherwise
      // match any character.
      const QRegularExpression irmas(QStringLiteral("^") + QRegularExpression::escape(mp.captured(1)) +
                                         QStringLiteral(R"(-\d{5}-of-\d{5}\.gguf$)"),
                                     QRegularExpression::CaseInsensitiveOption);
      for (const QFileInfo &f : pastaDoModelo.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (irmas.match(f.fileName()).hasMatch() && !QFile::remove(f.absoluteFilePath()))
          throw std::runtime_error("não consegui apagar " + f.absoluteFilePath().toStdString());
    } else if (arquivo.exists() && !QFile::remove(alvo)) {
      throw std::runtime_error("não consegui apagar " + alvo.toStdString());
    }
    QDir d = pastaDoModelo;
    // Climbs from the model's folder and removes each one left empty, stopping below the models
    // folder itself. Hidden and system files count as content.
    while (dentroDe(d.absolutePath(), raiz) && d.exists() && d.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      // The name is taken before cdUp because the folder is removed from its parent.
      const QString nome = d.dirName();
      if (!d.cdUp() || !d.rmdir(nome)) break;
    }
    // A different file placed later at this path must have its own header read.
    cabecalhos.remove(m.caminho);
    const QString base = arquivo.fileName();
    const std::function<bool(const Download &)> doArquivo = [base](const Download &r) {
      for (const ArquivoDoModelo &f : r.modelo.arquivos)
        if (f.nome.section(u'/', -1) == base) return true;
      return false;
    };
    GUARDADO(eu, co_await baixador().esquecerConcluidos(doArquivo));
  } catch (const std::exception &e) {
    escreverNoConsole(QStringLiteral("remover: ") + QString::fromUtf8(e.what()));
    ok = false;
  }
  try {
    // Refreshed even after a failure, since some parts may already be gone. An error here does not
    // change the result.
    GUARDADO(eu, co_await atualizarModelosNoPc());
  } catch (const std::exception &e) {
    escreverNoConsole(QStringLiteral("remover: ") + QString::fromUtf8(e.what()));
  }
  co_return ok;
}

QCoro::Task<void> IaLocal::atualizarModelosNoPc() {
  Guarda eu(this);
  GUARDADO(eu, const QList<ModeloNoPc> lista = co_await procurarModelosNoPc(pastaDeModelos(), PastasConhecidas(ambiente)));
  // Published before the headers are read, so meanwhile fichaDe works with catalogue numbers. The
  // loop walks the local list because another call may replace the member during a wait.
  modelosNoPc = lista;
  for (const ModeloNoPc &m : lista) {
    if (cabecalhos.contains(m.caminho)) continue;
    GUARDADO(eu, const std::optional<CabecalhoGguf> c = co_await LeitorGguf::ler(m.caminho));
    // An empty result is stored too, so a file without a readable header is not tried again on
    // each refresh.
    cabecalhos.insert(m.caminho, c);
  }
  Q_EMIT mudou();
}

// A second call while one runs returns at once: the page's button and the
// start-up may ask together, and each probe run costs seconds.
QCoro::Task<void> IaLocal::analisar() {
  if (analisando) co_return;
  Guarda eu(this);
  analisando = true;
  Q_EMIT mudou();
  QString inicio = pastaDeModelos();
  // The models folder may not exist yet, so the nearest existing parent is analysed:
  // "/home/u/VexoraIA/modelos" may become "/home/u". At the root the parent equals the folder,
  // which ends the loop.
  while (!QFileInfo(inicio).isDir()) {
    const QString pai = QFileInfo(inicio).absolutePath();
    if (pai == inicio || pai.isEmpty()) break;
    inicio = pai;
  }
  const AnalisadorDoComputador analisador = AnalisadorDoComputador::real();
  try {
    GUARDADO(eu, PerfilDoComputador p = co_await analisador.analisar(inicio));
    perfil = std::move(p);
  } catch (...) {
    // The flag must be cleared on failure as well, or later calls would return at once. An earlier
    // profile stays in place.
    analisando = false;
    Q_EMIT mudou();
    throw;
  }
  analisando = false;
  Q_EMIT mudou();
}

QCoro::Task<void> IaLocal::carregarCatalogo() {
  if (carregandoCatalogo) co_return;
  Guarda eu(this);
  carregandoCatalogo = true;
  Q_EMIT mudou();
  // Without a support folder the path is empty, which turns the cache off.
  CatalogoIaLocal fonte(pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("catalogo.json")));
  std::exception_ptr falha;
  try {
    GUARDADO(eu, const QList<ModeloParaBaixar> lista = co_await fonte.carregar());
    catalogo = lista;
  } catch (...) {
    falha = std::current_exception();
  }
  // The catch above can lead here straight from a wait, so the guard is tested before members are
  // touched again.
  if (!eu) co_return;
  carregandoCatalogo = false;
  Q_EMIT mudou();
  if (falha) std::rethrow_exception(falha);
}

// ---------------------------------------------------------------- downloads

Baixador &IaLocal::baixador() {
  if (!_baixador) {
    const Baixador::DiscoLivre livre = [this](QString p) { return _discoLivre(std::move(p)); };
    _baixador = std::make_unique<Baixador>(livre);
    // Asked each time it is needed, so a changed models folder takes effect without a new
    // downloader.
    _baixador->raiz = [this] { return pastaDeModelos(); };
    // What a repository publishes for a file without a known digest.
    _baixador->publicado = [](QString repo, QString nome) {
      // The temporary instance is gone before the answer arrives, which publicado allows by
      // working from copies.
      return CatalogoIaLocal().publicado(std::move(repo), std::move(nome));
    };
    _baixador->aoConcluir = [this](std::shared_ptr<Download>) { atualizarModelosNoPc(); };
    connect(_baixador.get(), &Baixador::mudou, this, &IaLocal::mudou);
  }
  return *_baixador;
}

Baixador &IaLocal::baixadorCuda() {
  if (!_baixadorCuda) {
    const Baixador::DiscoLivre livre = [this](QString p) { return _discoLivre(std::move(p)); };
    const Baixador::Endereco endereco = [this](const QString &, const QString &nome) -> QUrl {
      // resolved() replaces whatever follows the last slash of the base, so origemDosPacotesCuda
      // has to end in a slash for its last folder to be kept.
      return origemDosPacotesCuda.resolved(QUrl(nome, QUrl::StrictMode));
    };
    _baixadorCuda = std::make_unique<Baixador>(livre, endereco);
    _baixadorCuda->raiz = [this] { return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("cuda-pacotes")); };
    connect(_baixadorCuda.get(), &Baixador::mudou, this, &IaLocal::mudou);
  }
  return *_baixadorCuda;
}

std::shared_ptr<Download> IaLocal::baixar(const ModeloParaBaixar &modelo) {
  auto d = baixador().baixar(modelo, pastaDeModelos());
  // The licence is recorded only when the downloader returned a download. The key joins repository
  // and licence, as in "org/m|apache-2.0", so a repository that changes its licence is not covered
  // by the old acceptance.
  if (d && !modelo.licenca.isEmpty()) {
    config.licencasAceitas.insert(modelo.repo + u'|' + modelo.licenca);
    salvar();
  }
  return d;
}

bool IaLocal::licencaJaAceita(const ModeloParaBaixar &modelo) const {
  // A model without a stated licence does not count as accepted.
  return !modelo.licenca.isEmpty() && config.licencasAceitas.contains(modelo.repo + u'|' + modelo.licenca);
}

std::optional<ModeloNoPc> IaLocal::jaBaixado(const ModeloParaBaixar &modelo) const {
  // One matching file name is enough, whatever folder it is in, so a split model is found through
  // any of its parts.
  QSet<QString> nomes;
  for (const ArquivoDoModelo &f : modelo.arquivos) nomes.insert(f.nome.section(u'/', -1));
  for (const ModeloNoPc &m : modelosNoPc)
    if (nomes.contains(QFileInfo(m.caminho).fileName())) return m;
  return std::nullopt;
}

QCoro::Task<std::optional<qint64>> IaLocal::_discoLivre(QString caminho) {
  auto medida = QtConcurrent::run([caminho]() -> std::optional<qint64> {
    QString pasta = QDir::cleanPath(QDir(caminho).absolutePath());
    // The target folder may not exist yet, so the volume is looked up through the nearest existing
    // parent. An unmeasured volume gives an empty result, which differs from zero bytes free.
    while (!QFileInfo(pasta).isDir()) {
      const QString acima = QFileInfo(pasta).absolutePath();
      if (acima == pasta) break;
      pasta = acima;
    }
    const QStorageInfo volume(pasta);
    if (!volume.isValid() || volume.bytesAvailable() < 0) return std::nullopt;
    return volume.bytesAvailable();
  });
  const std::optional<qint64> livre = co_await medida;
  co_return livre;
}

// ---------------------------------------------------------------- CUDA add-on

bool IaLocal::cudaDisponivel() const {
  if (pacotesCuda.isEmpty()) return false;
  // One package that cannot be checked withdraws the whole add-on, since the packages are
  // downloaded and unpacked together.
  for (const PacoteDoMotor &p : pacotesCuda)
    if (!ArquivoDoModelo{p.nome, p.tamanho, p.sha256}.conferivel() || !nomeDeArquivoSeguro(p.nome)) return false;
  return true;
}

QCoro::Task<bool> IaLocal::cudaInstalado() const {
  const QString pastaCuda = motor.pastaCuda();
  if (pastaCuda.isEmpty()) co_return false;
  const QString programa = QDir(pastaCuda).filePath(processoDoMotor::nomeDoPrograma());
  // Only the presence of the program file is tested, on a pool thread so that a slow disk does not
  // block the caller.
  auto existe = QtConcurrent::run([programa] { return QFileInfo(programa).isFile(); });
  const bool sim = co_await existe;
  co_return sim;
}

QCoro::Task<void> IaLocal::baixarCuda() {
  const QString destino = motor.pastaCuda();
  if (destino.isEmpty() || !cudaDisponivel()) co_return;
  ModeloParaBaixar m;
  m.id = QStringLiteral("motor-cuda-b11696");
  m.nome = QStringLiteral("CUDA");
  m.repo = QStringLiteral("cuda");
  m.camadas = 0;
  m.kvBytesPorToken = 0;
  for (const PacoteDoMotor &p : pacotesCuda) m.arquivos.append({p.nome, p.tamanho, p.sha256});
  erroDoCuda.clear();
  // Set before the download starts so its completion is not missed. This coroutine ends once the
  // download is requested; unpacking happens later in _extrairCuda.
  baixadorCuda().aoConcluir = [this, destino](std::shared_ptr<Download> d) { _extrairCuda(std::move(d), destino); };
  baixadorCuda().baixar(m, QDir(pasta).filePath(QStringLiteral("cuda-pacotes")));
  Q_EMIT mudou();
}

QCoro::Task<void> IaLocal::_extrairCuda(std::shared_ptr<Download> d, QString destino) {
  Guarda eu(this);
  try {
    QStringList arquivos;
    for (const ArquivoDoModelo &f : d->modelo.arquivos) arquivos << Baixador::_destino(*d, f);
    // Starts from an empty folder, so files of an earlier installation do not mix with the new
    // ones.
    auto limpar = QtConcurrent::run([destino] {
      QDir(destino).removeRecursively();
      return QDir().mkpath(destino);
    });
    GUARDADO(eu, const bool criada = co_await limpar);
    if (!criada) throw std::runtime_error("não consegui criar " + destino.toStdString());
    for (const QString &arquivo : arquivos) {
      ProcessoFilho tar(new QProcess);
      tar->setProgram(QStringLiteral("tar"));
      // With -xf tar detects the archive's format itself, which covers both the .zip and the
      // .tar.gz packages. The arguments go as a list, so spaces in a path need no quoting.
      tar->setArguments({QStringLiteral("-xf"), arquivo, QStringLiteral("-C"), destino});
      tar->start();
      GUARDADO(eu, const bool terminou = co_await processoTerminado(tar.get(), 600000));
      if (!terminou) throw std::runtime_error("tar demorou demais");
      // The exit code means something only after a normal exit, so both are tested. When tar wrote
      // nothing, for instance because it could not be started, Qt's own error text is used.
      if (tar->exitStatus() != QProcess::NormalExit || tar->exitCode() != 0) {
        QString erro = QString::fromUtf8(tar->readAllStandardError().left(4000)).trimmed();
        if (erro.isEmpty()) erro = tar->errorString();
        throw std::runtime_error(erro.toStdString());
      }
    }
    auto arrumar = QtConcurrent::run([destino, arquivos] {
      QDir raiz(destino);
      // An archive may unpack into a "llama-" subfolder, while cudaInstalado looks for the program
      // directly in the destination, so the contents move up one level.
      for (const QString &sub : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!sub.startsWith(QStringLiteral("llama-"))) continue;
        QDir dentro(raiz.filePath(sub));
        for (const QString &e : dentro.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
          const QString alvo = raiz.filePath(e);
          // Whatever already has that name is removed first, because a rename onto an existing
          // entry can fail.
          if (QFileInfo(alvo).isDir()) QDir(alvo).removeRecursively();
          else QFile::remove(alvo);
          QDir().rename(dentro.filePath(e), alvo);
        }
        dentro.removeRecursively();
      }
      // The archives are deleted only at this point; a failed extraction leaves them on disk.
      for (const QString &a : arquivos) QFile::remove(a);
      return true;
    });
    GUARDADO(eu, co_await arrumar);
    // The preference is switched on only after everything is in place, and a local AI that is on
    // then goes through ligarMotor to use it.
    config.preferirCuda = true;
    GUARDADO(eu, co_await salvar());
    if (config.ativo) {
      GUARDADO(eu, co_await ligarMotor());
    }
  } catch (const std::exception &e) {
    erroDoCuda = traduzir("Não consegui instalar a aceleração CUDA: ") + QString::fromUtf8(e.what());
    escreverNoConsole(QStringLiteral("cuda: ") + QString::fromUtf8(e.what()));
  }
  Q_EMIT mudou();
}

// Saves one after the other, each writing the settings as they are when it
// starts: the last change always lands, and no two share a temporary file.
QCoro::Task<void> IaLocal::salvar() {
  if (pasta.isEmpty()) co_return;
  Guarda eu(this);
  // Each call takes a number and returns once a write covering it has finished. If call 1 is
  // writing when calls 2 and 3 arrive, one of them then writes for both, and the other finds its
  // number covered and writes nothing.
  const quint64 meu = ++_gravacaoPedida;
  while (_gravacaoFeita < meu) {
    if (_gravando) {
      const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou chegou) {
        connect(this, &IaLocal::gravou, ctx, chegou);
      };
      // Covers a write that ended before the wait was connected to the signal. After the wait,
      // even a timed-out one, the loop checks the state again.
      const std::function<bool()> pronto = [this] { return !_gravando; };
      Espera espera(this, 60000, ligar, pronto);
      GUARDADO(eu, co_await espera);
      continue;
    }
    _gravando = true;
    // Taken together with the text, with no wait between them, so the text includes the changes of
    // every request up to this number.
    const quint64 ate = _gravacaoPedida;
    const QString texto = QString::fromStdString(config.paraJson().dump());
    const QString arquivo = _arquivoDeConfig();
    try {
      QDir().mkpath(pasta);
      GUARDADO(eu, co_await ArquivoAtomico::gravarTexto(arquivo, texto));
    } catch (const std::exception &e) {
      escreverNoConsole(QStringLiteral("salvar: ") + QString::fromUtf8(e.what()));
    }
    // A failed write counts as done too: it leaves its console line and the waiting calls return
    // instead of retrying. Both fields change before the signal, so those it wakes see the new
    // state.
    _gravacaoFeita = ate;
    _gravando = false;
    Q_EMIT gravou();
  }
  Q_EMIT mudou();
}
