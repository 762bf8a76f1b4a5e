/*
 * Presents the coordinator's engine, settings and models to QML and runs the page's actions as
 * coroutines. Getters compute their answer when read, and the coordinator's mudou is passed on as
 * this page's mudou so that QML reads them again. The page or the coordinator may go away during a
 * wait, so coroutines hold the coordinator in a QPointer, and those that touch the page afterwards
 * also hold a Guarda on it. Switching and restarting share _ocupado, which refuses a second run
 * while one is under way.
 */
#include "ui/ia_local/pagina_da_ia_local.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/preferencias/store.h"
#include "data/base/guarda.h"
#include "ia_local/ia_local.h"
#include "ui/ia_local/computador_da_ia_local.h"
#include "ui/lista/regras_do_trilho.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtConcurrent>

namespace {

trilho::EstadoVisivel visivelDe(const IaLocal &ia) { return trilho::estadoVisivelDe(estadoParaOTrilho(ia)); }

QString rotuloDo(trilho::EstadoVisivel v) {
  switch (v) {
  case trilho::EstadoVisivel::desligado: return traduzir("Desligada");
  case trilho::EstadoVisivel::carregando: return traduzir("Carregando o modelo…");
  case trilho::EstadoVisivel::ligado: return traduzir("Ligada");
  case trilho::EstadoVisivel::erro: return traduzir("Parada com erro");
  }
  return {};
}

// "LM Studio · 4.2 GB": where it was found and its size.
QString detalheDe(const ModeloNoPc &m) {
  return rotuloDe(m.origem) + QStringLiteral(" · ") + PaginaDaIaLocal::gb(m.bytes) + QStringLiteral(" GB");
}

} // namespace

// Translates the engine's state enum into the rail's own, value by value, so a new engine state
// needs a case here too. The model and speed are set when the engine has them and otherwise keep
// the defaults of the struct.
trilho::EstadoDaIaLocal estadoParaOTrilho(const IaLocal &ia) {
  trilho::EstadoDaIaLocal e;
  switch (ia.motor.estado) {
  case EstadoDoMotor::desligado: e.motor = trilho::EstadoDoMotor::desligado; break;
  case EstadoDoMotor::ligando: e.motor = trilho::EstadoDoMotor::ligando; break;
  case EstadoDoMotor::ligado: e.motor = trilho::EstadoDoMotor::ligado; break;
  case EstadoDoMotor::erro: e.motor = trilho::EstadoDoMotor::erro; break;
  }
  e.ligadaNaConfiguracao = ia.config.ativo;
  if (ia.motor.pedido) e.modelo = ia.motor.pedido->apelido;
  if (ia.motor.tokensPorSegundo) e.velocidade = velocidadeLegivel(*ia.motor.tokensPorSegundo);
  e.erro = ia.motor.mensagem;
  return e;
}

PaginaDaIaLocal::PaginaDaIaLocal(QObject *parent) : QObject(parent) {
  if (IaLocal *ia = IaLocal::instance()) connect(ia, &IaLocal::mudou, this, &PaginaDaIaLocal::mudou);
}

// Does not delegate to the other constructor, so a page given its own coordinator is not also
// connected to the global one.
PaginaDaIaLocal::PaginaDaIaLocal(IaLocal &ia, AppState &estado, QObject *parent)
    : QObject(parent), _iaPropria(&ia), _estadoProprio(&estado) {
  connect(&ia, &IaLocal::mudou, this, &PaginaDaIaLocal::mudou);
}

IaLocal *PaginaDaIaLocal::_ia() const { return _iaPropria ? _iaPropria.data() : IaLocal::instance(); }
// Without an AppState of its own the page uses the coordinator's, so the result is null when
// neither exists.
AppState *PaginaDaIaLocal::_estado() const { return _estadoProprio ? _estadoProprio.data() : (_ia() ? &_ia()->estado : nullptr); }

// The leading :: picks the free function; without it the method would call itself without end.
QString PaginaDaIaLocal::gb(qint64 bytes) { return ::gb(bytes); }

QString PaginaDaIaLocal::estadoVisivel() const {
  const IaLocal *ia = _ia();
  return ia ? trilho::nomeDe(visivelDe(*ia)) : QStringLiteral("desligado");
}

QString PaginaDaIaLocal::linhaDoEstado() const {
  const IaLocal *ia = _ia();
  if (!ia) return rotuloDo(trilho::EstadoVisivel::desligado);
  const trilho::EstadoVisivel v = visivelDe(*ia);
  QString nome;
  // The model the engine was asked to run comes before the configured one, so the line names what
  // the engine is dealing with even if the configuration has since changed.
  if (ia->motor.pedido) nome = ia->motor.pedido->apelido;
  else if (const auto m = ia->modeloAtivo()) nome = m->apelido();
  QStringList partes{rotuloDo(v)};
  // A switched-off engine shows its label alone; the speed is added just for a running one, giving
  // label, model and speed joined by " · ".
  if (v != trilho::EstadoVisivel::desligado && !nome.isEmpty()) partes << nome;
  if (v == trilho::EstadoVisivel::ligado && ia->motor.tokensPorSegundo)
    partes << velocidadeLegivel(*ia->motor.tokensPorSegundo);
  return partes.join(QStringLiteral(" · "));
}

bool PaginaDaIaLocal::ativo() const { return _ia() && _ia()->config.ativo; }

QString PaginaDaIaLocal::erroDoMotor() const {
  const IaLocal *ia = _ia();
  return ia && ia->motor.estado == EstadoDoMotor::erro ? ia->motor.mensagem : QString();
}

bool PaginaDaIaLocal::motorLigado() const { return _ia() && _ia()->motor.estado == EstadoDoMotor::ligado; }

// The address alone: the key never reaches the screen.
QString PaginaDaIaLocal::endereco() const {
  const IaLocal *ia = _ia();
  return ia && ia->motor.porta ? QStringLiteral("127.0.0.1:") + QString::number(*ia->motor.porta) : QString();
}

QString PaginaDaIaLocal::contexto() const {
  // Integer division: 8192 gives "8k tokens", and 5000 would give "4k tokens".
  return _ia() ? QString::number(_ia()->config.contexto / 1024) + QStringLiteral("k tokens") : QString();
}

QString PaginaDaIaLocal::velocidade() const {
  const IaLocal *ia = _ia();
  return ia && ia->motor.tokensPorSegundo ? velocidadeLegivel(*ia->motor.tokensPorSegundo) : QString();
}

bool PaginaDaIaLocal::podeReligar() const {
  // Restarting is offered after an error while the setting is still on; with the setting off, the
  // switch is the way back.
  return _ia() && _ia()->motor.estado == EstadoDoMotor::erro && _ia()->config.ativo;
}

QString PaginaDaIaLocal::nomeDoModeloAtivo() const {
  const auto m = _ia() ? _ia()->modeloAtivo() : std::nullopt;
  return m ? m->nome : QString();
}

QString PaginaDaIaLocal::detalheDoModeloAtivo() const {
  const auto m = _ia() ? _ia()->modeloAtivo() : std::nullopt;
  return m ? detalheDe(*m) : QString();
}

QVariantMap PaginaDaIaLocal::vereditoDoModeloAtivo() const {
  const IaLocal *ia = _ia();
  const auto m = ia ? ia->modeloAtivo() : std::nullopt;
  // With no coordinator or no active model the verdict is nullopt, which seloParaATela turns into
  // an empty badge.
  return seloParaATela(m ? ia->veredito(ia->fichaDe(*m)) : std::nullopt);
}

QString PaginaDaIaLocal::semModeloAtivo() const {
  const IaLocal *ia = _ia();
  if (!ia || ia->modelosNoPc.isEmpty()) return traduzir("Nenhum modelo ainda. Escolha um no catálogo.");
  return traduzir("O Vexora escolhe o melhor modelo do PC quando você liga.");
}

QVariantList PaginaDaIaLocal::modelos() const {
  QVariantList r;
  const IaLocal *ia = _ia();
  if (!ia) return r;
  for (const ModeloNoPc &m : ia->modelosNoPc) {
    // Compared by path, not by apelido, since the configuration stores the active model's path.
    const bool emUso = m.caminho == ia->config.modeloAtivo;
    const auto v = ia->veredito(ia->fichaDe(m));
    const char *origem = m.origem == OrigemDoModelo::vexora ? "vexora" : m.origem == OrigemDoModelo::lmStudio ? "lmStudio" : "ollama";
    // A model without a verdict can still be used; just naoCabe blocks it. Models found in LM
    // Studio or Ollama are listed but not removable, as removal is offered for the vexora origin
    // alone.
    r << QVariantMap{{QStringLiteral("apelido"), m.apelido()},
                     {QStringLiteral("nome"), m.nome},
                     {QStringLiteral("origem"), QString::fromLatin1(origem)},
                     {QStringLiteral("detalhe"), detalheDe(m)},
                     {QStringLiteral("emUso"), emUso},
                     {QStringLiteral("podeUsar"), !v || v->selo != Selo::naoCabe},
                     {QStringLiteral("removivel"), m.origem == OrigemDoModelo::vexora},
                     {QStringLiteral("dicaDeRemover"),
                      emUso ? traduzir("Em uso — escolha outro modelo antes de remover") : traduzir("Remover do PC")},
                     {QStringLiteral("veredito"), seloParaATela(v)}};
  }
  return r;
}

// Returns a copy, so a coroutine can go on using it after a new search replaces modelosNoPc.
std::optional<ModeloNoPc> PaginaDaIaLocal::_modelo(const QString &apelido) const {
  if (const IaLocal *ia = _ia())
    for (const ModeloNoPc &m : ia->modelosNoPc)
      if (m.apelido() == apelido) return m;
  return std::nullopt;
}

void PaginaDaIaLocal::_ocupar(bool v) {
  _ocupado = v;
  Q_EMIT mudou();
}

void PaginaDaIaLocal::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> PaginaDaIaLocal::_carregar() {
  QPointer<IaLocal> ia = _ia();
  if (!ia) co_return;
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await ia->iniciar());
    if (!ia) co_return;
    // The analysis runs while the models are searched.
    std::optional<QCoro::Task<void>> analise;
    // A QCoro task starts running when it is called, not when it is awaited, so the analysis is
    // already under way during the search below. An existing profile skips it.
    if (!ia->perfil) analise = ia->analisar();
    // The search failure is kept aside so that the analysis is still awaited before leaving; C++
    // does not allow co_await inside a catch handler.
    std::exception_ptr falha;
    try {
      GUARDADO(eu, co_await ia->atualizarModelosNoPc());
    } catch (...) {
      falha = std::current_exception();
    }
    if (analise) {
      GUARDADO(eu, co_await std::move(*analise));
    }
    if (falha) std::rethrow_exception(falha);
  } catch (...) {
    // What the coordinator produced shows through its notifications.
  }
  Q_EMIT mudou();
}

void PaginaDaIaLocal::alternar(bool ligar) {
  // The coroutine runs up to its first wait within the call, so _ocupado is already true when a
  // second click arrives.
  if (_ocupado) return;
  _tarefas.iniciar(_alternar(ligar));
}

QCoro::Task<void> PaginaDaIaLocal::_alternar(bool ligar) {
  QPointer<IaLocal> ia = _ia();
  if (!ia) co_return;
  Guarda eu(this);
  _ocupar(true);
  try {
    if (ligar) {
      GUARDADO(eu, co_await ia->ativar());
      // ativar can return without the engine running, so success is announced after looking at the
      // state. ia is tested again because the coordinator may have gone during the wait.
      if (ia && ia->motor.estado == EstadoDoMotor::ligado)
        Q_EMIT aviso(traduzir("IA local ligada. Escolha \"Vexora Local\" no seletor de modelo."));
    } else {
      GUARDADO(eu, co_await ia->desativar());
      Q_EMIT aviso(traduzir("IA local desligada. Nenhum processo ficou rodando."));
    }
  } catch (...) {
    // The header and the engine card show the coordinator's state and error.
  }
  // Reached after success and after a caught failure alike; if it were skipped, alternar and
  // religar would refuse every later call.
  _ocupar(false);
}

void PaginaDaIaLocal::religar() {
  if (_ocupado) return;
  _tarefas.iniciar(_religar());
}

QCoro::Task<void> PaginaDaIaLocal::_religar() {
  QPointer<IaLocal> ia = _ia();
  if (!ia) co_return;
  Guarda eu(this);
  _ocupar(true);
  try {
    // Starts the engine alone; unlike alternar it goes through neither ativar nor desativar.
    GUARDADO(eu, co_await ia->ligarMotor());
  } catch (...) {
  }
  _ocupar(false);
}

void PaginaDaIaLocal::usarNoZade() { _tarefas.iniciar(_usarNoZade()); }

QCoro::Task<void> PaginaDaIaLocal::_usarNoZade() {
  QPointer<AppState> estado = _estado();
  if (!estado) co_return;
  Guarda eu(this);
  std::optional<ProviderProfile> local;
  for (const ProviderProfile &p : estado->providers)
    if (p.id == QLatin1String(IaLocal::kProvedor)) {
      // Copied out of the list, because providers may change during the waits below.
      local = p;
      break;
    }
  if (!local) co_return;
  if (estado->current) {
    // The id is taken before the wait: by the time updateCurrent returns, current may be another
    // conversation, and the notice to dismiss belongs to this one.
    const QString id = estado->current->id;
    GUARDADO(eu, co_await estado->updateCurrent(local->id, local->model));
    if (!estado) co_return;
    estado->dispensarAvisoDoMotor(id);
  }
  if (!estado) co_return;
  // Runs even when no conversation is open, so the provider becomes the active one in both cases.
  GUARDADO(eu, co_await estado->setActiveProvider(QLatin1String(IaLocal::kProvedor)));
  Q_EMIT aviso(traduzir("Pronto: as próximas mensagens desta conversa vão para a IA local."));
}

void PaginaDaIaLocal::usar(const QString &apelido) { _tarefas.iniciar(_usar(apelido)); }

// The name is taken by value: a coroutine keeps copies of its parameters, while a reference could
// dangle after the first suspension.
QCoro::Task<void> PaginaDaIaLocal::_usar(QString apelido) {
  QPointer<IaLocal> ia = _ia();
  const auto m = _modelo(apelido);
  if (!ia || !m) co_return;
  try {
    co_await ia->usar(*m);
  } catch (...) {
    // The engine card shows an engine error.
  }
}

void PaginaDaIaLocal::procurarDeNovo() {
  IaLocal *ia = _ia();
  if (!ia) return;
  // The lambda captures nothing and receives the pointer as an argument. Captures live in the
  // temporary closure, which is gone after this statement, whereas arguments are kept in the
  // coroutine's frame.
  _tarefas.iniciar([](QPointer<IaLocal> i) -> QCoro::Task<void> {
    try {
      if (i) co_await i->atualizarModelosNoPc();
    } catch (...) {
    }
  }(ia));
}

void PaginaDaIaLocal::pedirRemocao(const QString &apelido) {
  const auto m = _modelo(apelido);
  if (!m) return;
  Q_EMIT perguntarRemocao(apelido, traduzir("{nome} ({n} GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo.")
                                       .replace(QStringLiteral("{nome}"), m->nome)
                                       .replace(QStringLiteral("{n}"), gb(m->bytes)));
}

void PaginaDaIaLocal::remover(const QString &apelido) { _tarefas.iniciar(_remover(apelido)); }

QCoro::Task<void> PaginaDaIaLocal::_remover(QString apelido) {
  QPointer<IaLocal> ia = _ia();
  const auto m = _modelo(apelido);
  if (!ia || !m) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool ok = co_await ia->remover(*m));
  Q_EMIT aviso(ok ? traduzir("Modelo removido.") : traduzir("Não consegui remover este modelo."));
}

void PaginaDaIaLocal::verRegistro() { _tarefas.iniciar(_verRegistro()); }

QCoro::Task<void> PaginaDaIaLocal::_verRegistro() {
  QPointer<IaLocal> ia = _ia();
  if (!ia) co_return;
  Guarda eu(this);
  QString texto = ia->motor.ultimasLinhasDoLog().join(u'\n');
  const QString arquivo = ia->motor.arquivoDeLog();
  // The file is read just when the lines in memory are empty, for example when this run has not
  // started the engine yet.
  if (texto.isEmpty() && !arquivo.isEmpty() && QFileInfo::exists(arquivo)) {
    // From the file's end, off this thread: it grows while the engine runs.
    auto f = QtConcurrent::run([arquivo] { return MotorLocal::ultimasLinhasDoArquivo(arquivo); });
    GUARDADO(eu, const std::optional<QStringList> linhas = co_await f);
    if (linhas) texto = linhas->join(u'\n');
  }
  // Emitted even with an empty text, so the screen gets an answer when there is nothing to show or
  // the file could not be read.
  Q_EMIT registroPronto(texto, arquivo);
}

void PaginaDaIaLocal::copiarCaminhoDoRegistro() {
  const IaLocal *ia = _ia();
  if (ia && !ia->motor.arquivoDeLog().isEmpty()) QGuiApplication::clipboard()->setText(ia->motor.arquivoDeLog());
}

bool PaginaDaIaLocal::contarUso() const {
  const AppState *estado = _estado();
  return estado && estado->store.contarUsoIaLocal();
}

void PaginaDaIaLocal::definirContarUso(bool ligado) { _tarefas.iniciar(_definirContarUso(ligado)); }

QCoro::Task<void> PaginaDaIaLocal::_definirContarUso(bool ligado) {
  QPointer<AppState> estado = _estado();
  if (!estado) co_return;
  Guarda eu(this);
  GUARDADO(eu, co_await estado->store.setContarUsoIaLocal(ligado));
  // This value lives in the store, not in the coordinator, so the page emits mudou itself after
  // the write.
  Q_EMIT mudou();
}
