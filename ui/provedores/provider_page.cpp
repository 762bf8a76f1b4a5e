/*
 * Drives the page that creates or edits a provider profile, and the short list of stored
 * providers. The form fields are kept apart from the working copy _p: preencher fills them when a
 * profile is opened, and _collect writes them back before a test or a save. Long work runs in
 * coroutines that report through a shared busy flag, message and success flag, and that watch for
 * the page being destroyed while they wait. For official accounts, a started login sets off a
 * timer that reads the account state until it is connected or the time runs out.
 */
#include "ui/provedores/provider_page.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "llm/fornecedores/certificacao_modelo.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"
#include "llm/provedores_locais.h"
#include "ui/provedores/matriz_certificacao.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include "data/base/proximo_sinal.h"

#include <QGuiApplication>
#include <QUrl>
#include <cmath>

namespace {

GanchosDosProvedores &ganchos() { return ServicosDosProvedores::instance().ganchos; }
AppState &estado() { return ganchos().estado(); }

// Empty, unreadable or below 1: the automatic limit.
std::optional<qint64> limite(const QString &campo) {
  bool ok = false;
  const qint64 n = campo.trimmed().toLongLong(&ok);
  // "12" gives 12, while "", "0", "-3" and "abc" give nothing.
  return ok && n >= 1 ? std::optional<qint64>(n) : std::nullopt;
}

QString textoDaFalha(const std::exception &e) {
  // LlmException carries its text in mensagem; any other exception has only what(), read here as
  // UTF-8.
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

} // namespace

ProviderPageState::ProviderPageState(QObject *parent) : QObject(parent) {
  _vigia.setInterval(intervaloDaVigia());
  connect(&_vigia, &QTimer::timeout, this, [this] {
    // The watch gives up at the first tick past the limit. With the defaults, 600000 ms and a tick
    // every 3000 ms, that is ten minutes and about 200 probes.
    if (_inicioDaVigia.elapsed() > limiteDaVigia().count()) {
      _vigia.stop();
      return;
    }
    _tarefas.iniciar(_carregarEstadoConta());
  });
  // Back in the foreground: the person may have signed in meanwhile.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState e) {
      // Skipped while busy, because a running connect or test of an official account reads the
      // state itself.
      if (e == Qt::ApplicationActive && contaOficial() && !_ocupado) _tarefas.iniciar(_carregarEstadoConta());
    });
  iniciarComPreset(QString());
}

// Returned by reference so that the value can be changed from outside. _vigiarLogin reads the
// interval again at each start, and the limit is read at each tick.
std::chrono::milliseconds &ProviderPageState::intervaloDaVigia() {
  static std::chrono::milliseconds m{3000};
  return m;
}

std::chrono::milliseconds &ProviderPageState::limiteDaVigia() {
  static std::chrono::milliseconds m{600000};
  return m;
}

void ProviderPageState::iniciarComPreset(const QString &presetId) {
  const Preset *pr = presetById(presetId);
  // An id that matches no preset falls back to the last one, which relies on the preset list not
  // being empty.
  if (!pr) pr = &presets().last();
  _p = pr->toProfile(newId());
  _novo = true;
  preencher();
  if (contaOficial()) _tarefas.iniciar(_carregarEstadoConta());
}

void ProviderPageState::iniciarComPerfil(const QString &id) {
  // An id that is not in the list leaves the page as it was.
  for (const ProviderProfile &p : estado().providers) {
    if (p.id != id) continue;
    _p = p.copy();
    _novo = false;
    preencher();
    if (!_p.usaContaOficial()) {
      // Set after preencher, which clears this flag along with the rest of the page.
      _lendoChave = true;
      Q_EMIT mudou();
      _tarefas.iniciar(_lerChave(id));
    } else {
      _tarefas.iniciar(_carregarEstadoConta());
    }
    return;
  }
}

QCoro::Task<void> ProviderPageState::_lerChave(QString id) {
  Guarda eu(this);
  QString chave;
  try {
    GUARDADO(eu, chave = co_await estado().keyOf(id));
  } catch (const std::exception &) {
    // Unread: the field stays empty and saving leaves the stored key alone.
  }
  // The page may have moved to another profile during the read, and this key must not land in that
  // profile's field.
  if (!eu || _p.id != id) co_return;
  _lendoChave = false;
  // What was typed while the read was pending wins over the stored key.
  if (!_chaveEditada) _chave = chave;
  Q_EMIT mudou();
}

void ProviderPageState::definirChave(const QString &c) {
  // Writing back the same text is not an edit. After a failed read, an echoed empty field would
  // otherwise set _chaveEditada, and _save would pass an empty key.
  if (c == _chave) return;
  _chave = c;
  _chaveEditada = true;
  Q_EMIT mudou();
}

QString ProviderPageState::exemploDaUrl() {
  const Preset *casa = presetById(QStringLiteral("vexora"));
  return casa && !casa->baseUrl.isEmpty() ? casa->baseUrl : QStringLiteral("https://api.vexora.ia/v1");
}

// Resets the page to what _p holds. The key is the exception: it is not part of the copied fields,
// so it starts empty and unedited until _lerChave brings it.
void ProviderPageState::preencher() {
  _nome = _p.name;
  _baseUrl = _p.baseUrl;
  _chave.clear();
  _chaveEditada = false;
  _lendoChave = false;
  _estadoConta.reset();
  _versao.clear();
  _loginPendente = false;
  // A watch started for the previous profile would otherwise go on probing on behalf of this one.
  _vigia.stop();
  _modelo = _p.model;
  _instrucao = _p.systemPrompt;
  // An absent limit is shown as an empty field, which limite reads back as absent.
  _voltas = _p.voltasFerramenta ? QString::number(*_p.voltasFerramenta) : QString();
  _minutos = _p.minutosCicloFerramentas ? QString::number(*_p.minutosCicloFerramentas) : QString();
  _mensagem.clear();
  Q_EMIT mudou();
}

QString ProviderPageState::titulo() const {
  if (contaOficial()) return traduzir("Assinaturas oficiais");
  return _novo ? traduzir("Novo provedor") : traduzir("Editar provedor");
}

// A new profile is not treated as the house provider, whatever preset it came from.
bool ProviderPageState::daCasa() const { return !_novo && estado().ehDaCasa(_p); }

bool ProviderPageState::presetDaCasa() const {
  const Preset *pr = presetById(_p.presetId);
  return pr && pr->featured;
}

bool ProviderPageState::servidorLocal() const {
  const QString id = _p.presetId.value_or(QString());
  return id == u"ollama" || id == u"lmstudio" || id == u"llamacpp";
}

QString ProviderPageState::rotuloDaChaveUrl() const {
  if (!_p.keyUrl || _p.keyUrl->isEmpty()) return {};
  const QUrl u(*_p.keyUrl);
  // Shows only the host, or the text as stored when it does not parse to an address with a host.
  return traduzir("Pegar uma chave em") + QLatin1Char(' ') + (u.isValid() && !u.host().isEmpty() ? u.host() : *_p.keyUrl);
}

QString ProviderPageState::rotuloDosModelos() const {
  if (_p.models.isEmpty()) return traduzir("Buscar modelos");
  // With 12 models of which 3 are shown the label is "3/12"; without a filter it is the word for
  // all followed by "(12)".
  if (_p.temFiltroDeModelos())
    return QString::number(_p.modelosParaMostrar().size()) + QLatin1Char('/') + QString::number(_p.models.size());
  return traduzir("Todos") + QStringLiteral(" (") + QString::number(_p.models.size()) + QLatin1Char(')');
}

void ProviderPageState::definirTemperatura(double t) {
  // Keeps one decimal, so a slider value of 0.74 is stored as 0.7.
  _p.temperature = std::round(t * 10) / 10;
  Q_EMIT mudou();
}

int ProviderPageState::resumoLimite() const {
  // The recommended limit is only a fallback for display. The profile keeps no value of its own
  // until one of the setters below writes it.
  return int(_p.resumoLimite.value_or(limiteDeResumoRecomendado(_p.presetId)));
}

void ProviderPageState::definirResumoLimite(int v) {
  _p.resumoLimite = qint64(std::lround(double(v)));
  Q_EMIT mudou();
}

void ProviderPageState::usarResumoRecomendado() {
  _p.autoResumo = true;
  _p.resumoLimite = limiteDeResumoRecomendado(_p.presetId);
  Q_EMIT mudou();
}

// Writes the trimmed form into _p and returns a reference to it. The callers copy the result, so
// what they change afterwards reaches _p only where they assign it. The key is not collected, as
// it travels apart from the profile.
ProviderProfile &ProviderPageState::_collect() {
  const QString nome = _nome.trimmed();
  _p.name = nome.isEmpty() ? QStringLiteral("Provedor") : nome;
  _p.baseUrl = _baseUrl.trimmed();
  _p.model = _modelo.trimmed();
  _p.systemPrompt = _instrucao.trimmed();
  _p.voltasFerramenta = limite(_voltas);
  _p.minutosCicloFerramentas = limite(_minutos);
  return _p;
}

QCoro::Task<void> ProviderPageState::_test() {
  if (!podeAgir()) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  // The test works on a copy. On success the whole copy replaces _p; on failure the catch block
  // takes over only the fields a test can fill in.
  ProviderProfile p = _collect();
  AppState &s = estado();
  const bool oficial = p.usaContaOficial();
  QString chave = _chave.trimmed();
  try {
    // An empty field means the stored key is tested. An official account goes without a key.
    if (chave.isEmpty() && !oficial) {
      GUARDADO(eu, const QString guardada = co_await s.keyOf(p.id));
      chave = guardada;
    }
    if (oficial) {
      GUARDADO(eu, const EstadoRuntimeOficial conta = co_await RuntimeOficial::estado(p.runtimeId));
      _estadoConta = conta;
      // A refused account ends the test here, with its own detail as the message shown.
      if (conta.recusa()) throw LlmException(conta.detalhe);
    }
    GUARDADO(eu, const QStringList modelos = co_await s.vizinhos.provedores.modelosDoProvedor(p, chave));
    p.models = modelos;
    // A tool's default must be one its account offers.
    const bool ficaOPadrao = !p.model.isEmpty() && (!oficial || modelos.contains(p.model));
    if (!ficaOPadrao && !modelos.isEmpty()) {
      // The model with this fixed name is preferred, else the first one offered. With "x" as
      // default and "a", "b" offered, an official account moves to "a", while another provider
      // keeps "x".
      p.model = modelos.contains(QStringLiteral("Vexora")) ? QStringLiteral("Vexora") : modelos.first();
      // The form field must follow, or the next _collect would put the old model back.
      _modelo = p.model;
    }
    if (oficial) {
      GUARDADO(eu, co_await RuntimeOficial::validarConta(PerfilDoTransporte::deJson(p.toJson())));
      _estadoConta = EstadoRuntimeOficial{true, true, p.name, true};
    }
    GUARDADO(eu, co_await s.detectarCapacidades(p, chave));
    std::optional<CertificacaoCode> certificacao;
    const QString modelo = p.model.trimmed();
    if (!modelo.isEmpty()) {
      // Built after the default model is settled, so the probe's transport and the model it
      // certifies agree.
      const PerfilDoTransporte t = PerfilDoTransporte::deJson(p.toJson());
      if (oficial) {
        GUARDADO(eu, const QString versao = co_await RuntimeOficial::versaoInstalada(p.runtimeId));
        // Kept for matrizCode, which then reads the certification against the version it was
        // probed with.
        _versao = versao;
        GUARDADO(eu, const CertificacaoCode c = co_await CertificacaoDeModelo::sondarRuntimeOficialCompleta(
                         modelo, p, transportFor(t), versao));
        certificacao = c;
      } else {
        GUARDADO(eu, const CertificacaoCode c =
                         co_await CertificacaoDeModelo::sondarCompleta(chave, modelo, p, transportFor(t)));
        certificacao = c;
      }
    }
    _p = p;
    // A test alone does not store a new ordinary profile; that waits for _save. A stored profile
    // or an official account is saved with what the test learnt.
    if (!_novo || oficial) {
      GUARDADO(eu, co_await s.saveProvider(p));
    }
    QStringList linhas{modelos.size() == 1 ? traduzir("1 modelo disponível.")
                                           : traduzir("{n} modelos disponíveis.")
                                                 .replace(QStringLiteral("{n}"), QString::number(modelos.size()))};
    if (oficial) linhas << traduzir("Conta validada pelo cliente oficial; o Vexora não copiou seu token.");
    if (p.qbSync) linhas << traduzir("Conta reconhecida: dá para sincronizar o histórico.");
    if (p.supportsWeb) linhas << traduzir("Pesquisa na internet habilitada.");
    if (p.supportsImageGeneration) linhas << traduzir("Geração de imagens habilitada em /v1/images/generations.");
    if (certificacao)
      linhas << traduzir("Code: ") +
                    (certificacao->completa() ? traduzir("homologação completa") : traduzir("não aprovado")) +
                    QStringLiteral(" — ") + traduzir(certificacao->motivo);
    _mensagem = linhas.join(QLatin1Char('\n'));
    _sucesso = true;
  } catch (const std::exception &e) {
    // What the steps before the failure learnt stays in the page's copy.
    _p.models = p.models;
    _p.model = p.model;
    _p.modelInfo = p.modelInfo;
    _p.qbSync = p.qbSync;
    _p.supportsWeb = p.supportsWeb;
    _p.supportsImageGeneration = p.supportsImageGeneration;
    _mensagem = textoDaFalha(e);
    _sucesso = false;
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

QVariantMap ProviderPageState::matrizCode() const {
  // The environment as the form holds it now, not as last collected.
  ProviderProfile p = _p;
  p.baseUrl = _baseUrl.trimmed();
  // _versao stays empty until a probe has read it, so for an official account the matrix can
  // change once the version arrives.
  const std::optional<MatrizCertificacaoCode> m = matrizCertificacaoCode(p, _modelo, _versao);
  return m ? m->paraQml() : QVariantMap();
}

QCoro::Task<void> ProviderPageState::_save() {
  if (!podeAgir()) co_return;
  Guarda eu(this);
  ProviderProfile p = _collect();
  // The form is already in _p at this point; only the storing is refused, and the busy flag has
  // not been raised yet.
  if (p.baseUrl.isEmpty()) {
    _mensagem = QStringLiteral("Informe a URL base (ex.: ") + exemploDaUrl() + QStringLiteral(").");
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  AppState &s = estado();
  // The profile and its key are stored in one step: on any failure neither
  // stays, the page is free again and says why.
  std::optional<QString> recusa;
  try {
    // A field left as read passes nothing when the read gave nothing: a
    // failed read must not turn into a deleted key.
    std::optional<QString> chave;
    // A new profile, an edited field or a non-empty one passes its key. A stored profile whose
    // field was emptied by hand passes an empty key, and one whose read failed passes nothing.
    if (!p.usaContaOficial() && (_novo || _chaveEditada || !_chave.isEmpty())) chave = _chave.trimmed();
    GUARDADO(eu, co_await s.saveProvider(p, chave));
  } catch (const CofreIndisponivel &) {
    recusa = traduzir("O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
  } catch (const std::exception &e) {
    recusa = traduzir("Não consegui salvar o provedor") + QStringLiteral(": ") + textoDaFalha(e);
  }
  if (!eu) co_return;
  if (recusa) {
    _ocupado = false;
    _mensagem = *recusa;
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  // Made active only after the store has accepted the profile, so a refused save leaves the active
  // provider unchanged.
  GUARDADO(eu, co_await s.setActiveProvider(p.id));
  try {
    GUARDADO(eu, co_await s.fetchModels(p));
  } catch (const std::exception &) {
    // A provider that does not list its models yet is still saved.
  }
  if (!eu) co_return;
  try {
    GUARDADO(eu, co_await s.vizinhos.conta.carregarConta(true));
  } catch (const std::exception &) {
    // The account reloads itself on its own schedule too.
  }
  _ocupado = false;
  Q_EMIT mudou();
  // Sent last, from the local copy's id, so a listener finds the page free again.
  Q_EMIT salvo(p.id);
}

QCoro::Task<void> ProviderPageState::_pickModel() {
  if (!podeAgir()) co_return;
  Guarda eu(this);
  if (_p.models.isEmpty()) {
    // With no models known, the whole test runs first, since it fetches them. If it fails, its
    // message stays on the page and no sheet opens.
    GUARDADO(eu, co_await _test());
  }
  if (_p.models.isEmpty()) co_return;
  // No labels are passed, so the rows show the ids. The current mark follows the form field, which
  // may differ from the model in _p.
  _folhaDeModelos.definir(_p.models, {}, _modelo.trimmed(), std::nullopt);
  Q_EMIT abrirFolhaDeModelos();
}

QCoro::Task<void> ProviderPageState::_escolherVisiveis() {
  if (!podeAgir()) co_return;
  Guarda eu(this);
  if (_p.models.isEmpty()) {
    GUARDADO(eu, co_await _test());
  }
  if (_p.models.isEmpty()) co_return;
  AppState &s = estado();
  QStringList rotulos;
  rotulos.reserve(_p.models.size());
  for (const QString &m : _p.models) rotulos << s.rotuloDoModelo(m, _p.presetId);
  // One label per id in the same order, because the sheet pairs them by index.
  _folhaDeVisiveis.definir(_p.models, rotulos, QString(), _p.modelosVisiveis);
  Q_EMIT abrirFolhaDeVisiveis();
}

// Only the form field changes here; _p.model follows at the next _collect.
void ProviderPageState::escolherModelo(const QString &id) {
  _modelo = id;
  Q_EMIT mudou();
}

void ProviderPageState::aplicarVisiveis(const QStringList &visiveis) {
  // The sheet returns an empty list when every model is marked, so empty is stored as no filter at
  // all.
  if (visiveis.isEmpty()) _p.modelosVisiveis.reset();
  else _p.modelosVisiveis = visiveis;
  Q_EMIT mudou();
}

QCoro::Task<void> ProviderPageState::_detectarServidorLocal() {
  if (!podeAgir()) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem = traduzir("Procurando servidores neste computador…");
  _sucesso = true;
  Q_EMIT mudou();
  const GanchosDosProvedores &g = ganchos();
  // The probe object lives in the coroutine's frame, so it lasts until the wait below is over.
  ProvedoresLocais sonda(g.alvosLocais, g.limiteDaSondagem);
  GUARDADO(eu, const auto achados = co_await sonda.detectar(_p.presetId));
  _ocupado = false;
  if (achados.empty()) {
    _mensagem = traduzir("Não encontrei esse servidor no computador. Abra o programa, inicie o servidor local e tente novamente.");
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  // Only the first server found is used, even when several answered.
  const ProvedorLocalEncontrado &a = achados.front();
  _baseUrl = a.baseUrl;
  // The field and the copy are set together: with only _p changed, the next _collect would
  // overwrite the address with the old field.
  _p.baseUrl = a.baseUrl;
  _p.models = a.modelos;
  // A server that lists no models keeps the model typed before, although the known list has just
  // become empty.
  if (!a.modelos.isEmpty()) {
    _modelo = a.modelos.first();
    _p.model = _modelo;
  }
  if (a.modelos.isEmpty()) _mensagem = a.nome + QStringLiteral(" encontrado.");
  else _mensagem = a.nome + QStringLiteral(" encontrado · ") + QString::number(a.modelos.size()) + QStringLiteral(" modelo(s).");
  _sucesso = true;
  Q_EMIT mudou();
}

QCoro::Task<void> ProviderPageState::_remover() {
  if (!removivel() || _ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  // The failure text is held in a local until eu confirms that the page still exists.
  std::optional<QString> falha;
  try {
    GUARDADO(eu, co_await estado().removeProvider(_p.id));
  } catch (const std::exception &e) {
    falha = traduzir("Não consegui remover o provedor") + QStringLiteral(": ") + textoDaFalha(e);
  }
  if (!eu) co_return;
  _ocupado = false;
  if (falha) {
    _mensagem = *falha;
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  Q_EMIT mudou();
  Q_EMIT removido();
}

void ProviderPageState::abrirLoginConta() {
  const QString endereco = _p.keyUrl.value_or(QString()).trimmed();
  if (endereco.isEmpty()) return;
  const QUrl u(endereco, QUrl::StrictMode);
  const QString esquema = u.scheme().toLower();
  // Only http and https addresses with a host go to the opener; an ftp address or text that fails
  // strict parsing drops to the notice below.
  const bool web = u.isValid() && !u.host().isEmpty() && (esquema == u"http" || esquema == u"https");
  if (web && ganchos().abrirEndereco(u)) return;
  // When nothing was opened, the address itself is shown, so it can still be visited by hand.
  Q_EMIT avisoPassageiro(endereco);
}

ListaDeProvedoresState::ListaDeProvedoresState(QObject *parent) : QObject(parent) {
  // The hook that gives the application state may not be set; then there is nothing to connect to,
  // and provedores returns an empty list.
  if (ganchos().estado)
    connect(&estado(), &AppState::mudou, this, &ListaDeProvedoresState::mudou);
}

QVariantList ListaDeProvedoresState::provedores() const {
  QVariantList l;
  if (!ganchos().estado) return l;
  AppState &s = estado();
  const QString ativo = s.store.activeProviderId().value_or(QString());
  for (const ProviderProfile &p : s.providers)
    l << QVariantMap{{QStringLiteral("id"), p.id},
                     {QStringLiteral("nome"), p.name},
                     {QStringLiteral("modelo"), p.model},
                     {QStringLiteral("ativo"), p.id == ativo}};
  return l;
}

QString ProviderPageState::descricaoDoPreset() const {
  const Preset *pr = presetById(_p.presetId);
  return pr ? traduzir(pr->hint) : QString();
}

// The order decides. A connected account wins even where the tool is not supported, and a state
// not read yet counts as "conectar", so "instalar" appears only after a probe found the tool
// missing.
QString ProviderPageState::faceDoEstado() const {
  if (_estadoConta && _estadoConta->conectado) return QStringLiteral("conectado");
  if (!suportado()) return QStringLiteral("desk");
  if (!_estadoConta || _estadoConta->instalado) return QStringLiteral("conectar");
  return QStringLiteral("instalar");
}

QString ProviderPageState::tituloDoEstado() const {
  // Derived from the face, so the title and the face cannot disagree.
  const QString f = faceDoEstado();
  if (f == u"conectado") return traduzir("Conectado");
  if (f == u"desk") return traduzir("Desk necessário");
  if (f == u"instalar") return traduzir("Cliente oficial não instalado");
  return traduzir("Conta não conectada");
}

QString ProviderPageState::detalheDoEstado() const {
  if (!_estadoConta) return traduzir("A assinatura e o token permanecem no cliente oficial deste computador.");
  return _estadoConta->detalhe;
}

QVariantList ProviderPageState::modelosDaConta() const {
  QVariantList l;
  // The models are listed only for an account known to be connected; before the first probe the
  // list is empty.
  if (!_estadoConta || !_estadoConta->conectado || !ganchos().estado) return l;
  AppState &s = estado();
  for (const QString &m : _p.models)
    l << QVariantMap{{QStringLiteral("id"), m},
                     {QStringLiteral("rotulo"), s.rotuloDoModelo(m, _p.presetId)},
                     {QStringLiteral("padrao"), m == _p.model}};
  return l;
}

QCoro::Task<void> ProviderPageState::_carregarEstadoConta() {
  if (!contaOficial()) co_return;
  Guarda eu(this);
  const QString id = _p.runtimeId;
  // Both probes at once: the state and the version.
  auto tarefaDoEstado = RuntimeOficial::estado(id);
  // A QCoro task starts running when it is called, so this probe is already under way while the
  // first one is awaited.
  auto tarefaDaVersao = RuntimeOficial::versaoInstalada(id);
  GUARDADO(eu, const EstadoRuntimeOficial e = co_await std::move(tarefaDoEstado));
  GUARDADO(eu, const QString v = co_await std::move(tarefaDaVersao));
  // The page may show another tool by now, and these answers belong to the earlier one.
  if (_p.runtimeId != id) co_return;
  // Must be computed before _estadoConta is overwritten. Unread or disconnected to connected gives
  // true, connected to connected gives false, so repeated probes do not reload the models each
  // time.
  const bool novaConexao = e.conectado && !(_estadoConta && _estadoConta->conectado);
  _estadoConta = e;
  _versao = v;
  if (e.conectado && _loginPendente) {
    // The message still holds the login instructions, which no longer apply.
    _loginPendente = false;
    _mensagem.clear();
  }
  if (e.conectado) _vigia.stop();
  Q_EMIT mudou();
  if (novaConexao) _tarefas.iniciar(_recarregarModelosDaConta());
}

QCoro::Task<void> ProviderPageState::_recarregarModelosDaConta() {
  Guarda eu(this);
  AppState &s = estado();
  std::optional<ProviderProfile> guardado;
  // Copied out of the list, so the profile stays valid if the list changes during the fetch.
  for (const ProviderProfile &p : s.providers)
    if (p.id == _p.id) guardado = p;
  try {
    if (guardado) {
      GUARDADO(eu, co_await s.fetchModels(*guardado));
      // The list is read again because the fetched models are taken from the stored profile, not
      // from the copy made before the wait.
      for (const ProviderProfile &p : s.providers) {
        if (p.id != _p.id) continue;
        _p.models = p.models;
        _p.model = p.model;
        _p.modelInfo = p.modelInfo;
        _modelo = p.model;
      }
    } else {
      ProviderProfile p = _p;
      // A profile not stored yet is asked directly, with an empty key. Only the list is taken
      // over, and the chosen model stays.
      GUARDADO(eu, const QStringList modelos = co_await s.vizinhos.provedores.modelosDoProvedor(p, QString()));
      _p.models = modelos;
    }
  } catch (const std::exception &) {
    // The page stays as it was.
  }
  if (!eu) co_return;
  Q_EMIT mudou();
}

// Stores the form and makes it the active provider. It leaves the busy flag and the message to
// _conectarContaOficial, which calls it while already busy. Clearing _novo last means a failed
// save still leaves the page in its new state.
QCoro::Task<void> ProviderPageState::_salvarPerfilOficial() {
  AppState &s = estado();
  Guarda eu(this);
  const ProviderProfile p = _collect();
  GUARDADO(eu, co_await s.saveProvider(p));
  GUARDADO(eu, co_await s.setActiveProvider(p.id));
  _novo = false;
}

void ProviderPageState::_vigiarLogin() {
  _vigia.stop();
  _vigia.setInterval(intervaloDaVigia());
  // Restarted on each login, so the limit counts from the latest attempt.
  _inicioDaVigia.start();
  _vigia.start();
}

QCoro::Task<void> ProviderPageState::_conectarContaOficial() {
  if (_ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  const QString id = _p.runtimeId;
  std::optional<QString> falha;
  try {
    if (!suportado()) {
      falha = traduzir("Este provedor precisa de um computador vinculado e online.");
    } else {
      GUARDADO(eu, EstadoRuntimeOficial e = co_await RuntimeOficial::estado(id));
      _estadoConta = e;
      Q_EMIT mudou();
      bool seguir = true;
      if (!e.instalado) {
        // The dialog runs the vendor's installer only now, after "Instalar".
        ProximoSinal resposta(this, &ProviderPageState::instalacaoRespondida);
        // The listener above exists before the dialog is requested; created later, it would miss
        // an answer sent straight from this signal.
        Q_EMIT abrirInstalacao(id, _p.name);
        GUARDADO(eu, const auto instalado = co_await resposta);
        // No answer and a negative answer both end the attempt quietly: nothing is saved and no
        // failure is reported.
        seguir = instalado && *instalado;
        if (seguir) {
          GUARDADO(eu, const EstadoRuntimeOficial depois = co_await RuntimeOficial::estado(id));
          e = depois;
          _estadoConta = e;
          Q_EMIT mudou();
          // The tool is probed again after the dialog, and its own answer decides, not the
          // dialog's.
          if (!e.instalado) throw LlmException(e.detalhe);
        }
      }
      if (seguir && e.conectado) {
        GUARDADO(eu, co_await _salvarPerfilOficial());
        _mensagem = traduzir("Conta já conectada no cliente oficial. ") + e.detalhe;
        _sucesso = true;
      } else if (seguir) {
        // Saved before the login begins, so the profile is kept and active even if the login is
        // abandoned or fails.
        GUARDADO(eu, co_await _salvarPerfilOficial());
        GUARDADO(eu, const InicioLoginOficial inicio = co_await RuntimeOficial::iniciarLogin(id));
        if (inicio.endereco && !ganchos().abrirEndereco(*inicio.endereco))
          throw LlmException(traduzir("Não consegui abrir a página oficial de login."));
        _mensagem = traduzir(inicio.mensagem);
        _sucesso = true;
        // An account that is already connected needs no watch. Otherwise _carregarEstadoConta
        // clears the pending mark when a probe sees the connection.
        if (!inicio.jaConectado) {
          _loginPendente = true;
          _vigiarLogin();
        }
      }
    }
  } catch (const std::exception &ex) {
    falha = textoDaFalha(ex);
  }
  if (!eu) co_return;
  if (falha) {
    _mensagem = *falha;
    _sucesso = false;
  }
  _ocupado = false;
  Q_EMIT mudou();
}

QCoro::Task<void> ProviderPageState::_desconectarContaOficial() {
  if (_ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  const QString id = _p.runtimeId;
  try {
    GUARDADO(eu, const ResultadoLogoutRuntime r = co_await RuntimeOficial::desconectar(id));
    // The account state is replaced only when the logout is confirmed. The tool stays installed,
    // so the page goes back to offering a connection instead of an installation.
    if (r.desconectado)
      _estadoConta = EstadoRuntimeOficial{true, false, traduzir(r.mensagem), id == u"codex" || id == u"claude"};
    _mensagem = traduzir(r.mensagem);
    _sucesso = true;
  } catch (const std::exception &ex) {
    _mensagem = textoDaFalha(ex);
    _sucesso = false;
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}
