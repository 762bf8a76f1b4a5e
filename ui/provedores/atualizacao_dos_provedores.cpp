/*
 * Passes the updater's state to QML and starts its tasks from there. Until ligar() supplies an
 * updater, queries return empty values and update actions do nothing. Notices from the updater and
 * from the app state go through one timer, which raises _revisao and emits mudou, so bindings read
 * everything again together.
 */
#include "ui/provedores/atualizacao_dos_provedores.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "core/provedores/atualizador_de_provedores.h"
#include "llm/fornecedores/regras_oficiais.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QClipboard>
#include <QGuiApplication>

AtualizacaoDosProvedores::AtualizacaoDosProvedores(QObject *parent) : QObject(parent) {
  _pintura.setSingleShot(true);
  _pintura.setInterval(50);
  connect(&_pintura, &QTimer::timeout, this, [this] {
    ++_revisao;
    Q_EMIT mudou();
  });
}

AtualizacaoDosProvedores &AtualizacaoDosProvedores::instance() {
  static auto *a = new AtualizacaoDosProvedores;
  return *a;
}

AtualizacaoDosProvedores *AtualizacaoDosProvedores::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void AtualizacaoDosProvedores::ligar(AtualizadorDeProvedores *a) {
  if (_a == a) return;
  // The old updater must stop triggering repaints here; the null test comes first because
  // disconnect needs a sender.
  if (_a) disconnect(_a, nullptr, this, nullptr);
  _a = a;
  ++_revisao;
  if (a) {
    const auto pintar = [this] {
      // A running timer is left alone. Restarting it at each notice would postpone the repaint for
      // as long as notices came less than 50 ms apart; this way notices at 0, 10 and 20 ms share
      // one repaint at about 50 ms.
      if (!_pintura.isActive()) _pintura.start();
    };
    connect(a, &AtualizadorDeProvedores::mudou, this, pintar);
    // The tools in use follow the profiles (a repaint too many once the
    // updater is replaced, which only tests do).
    connect(&ServicosDosProvedores::instance().ganchos.estado(), &AppState::mudou, a, pintar);
  }
  Q_EMIT mudou();
}

QStringList AtualizacaoDosProvedores::emUso() const { return _a ? _a->runtimesEmUso() : QStringList(); }

int AtualizacaoDosProvedores::disponiveis() const {
  if (!_a) return 0;
  int n = 0;
  for (const QString &id : _a->runtimesEmUso())
    if (_a->estadoDe(id).disponivel) ++n;
  return n;
}

// Busy means a check is running or a tool in use is updating; an update of a tool not in use does
// not count.
bool AtualizacaoDosProvedores::ocupado() const {
  if (!_a) return false;
  if (_a->conferindo) return true;
  for (const QString &id : _a->runtimesEmUso())
    if (_a->estadoDe(id).atualizando) return true;
  return false;
}

bool AtualizacaoDosProvedores::conferindo() const { return _a && _a->conferindo; }
bool AtualizacaoDosProvedores::automatico() const { return _a && _a->automatico; }

// The unnamed number is not read. Passing revisao from QML makes the binding depend on it, so the
// call is repeated when it grows.
QVariantMap AtualizacaoDosProvedores::estado(const QString &runtimeId, int) const {
  // Without an updater the map still has all its keys, with default values, and "nome" is filled
  // in.
  const EstadoAtualizacaoProvedor e = _a ? _a->estadoDe(runtimeId) : EstadoAtualizacaoProvedor{};
  return {{QStringLiteral("instalada"), e.instalada},
          {QStringLiteral("ultima"), e.ultima},
          {QStringLiteral("disponivel"), e.disponivel},
          {QStringLiteral("atualizando"), e.atualizando},
          {QStringLiteral("erro"), traduzir(e.erro)},
          {QStringLiteral("passoManual"), e.passoManual},
          {QStringLiteral("linha"), e.linha},
          {QStringLiteral("nome"), RuntimeOficial::nomeDoClienteOficial(runtimeId)}};
}

void AtualizacaoDosProvedores::conferirSeNovo(const QString &runtimeId) {
  if (!_a || _a->conferindo || !_a->estadoDe(runtimeId).instalada.isEmpty()) return;
  // The lambda captures nothing because the closure dies at the end of this statement, while the
  // coroutine may run on. Its parameters live in the coroutine frame, and the QPointer turns null
  // if the updater is destroyed first.
  auto t = [](QPointer<AtualizadorDeProvedores> a, QString id) -> QCoro::Task<void> {
    if (!a) co_return;
    try {
      co_await a->conferir(id);
    } catch (const std::exception &) {
      // A failed check is in the tool's state.
    }
  }(_a, runtimeId);
  _tarefas.iniciar(std::move(t));
}

void AtualizacaoDosProvedores::conferirTodos() {
  if (_a) _tarefas.iniciar(_a->conferirTodos(false));
}

void AtualizacaoDosProvedores::atualizar(const QString &runtimeId) {
  if (!_a) return;
  auto t = [](QPointer<AtualizadorDeProvedores> a, QString id) -> QCoro::Task<void> {
    if (!a) co_return;
    co_await a->atualizar(id, false);
  }(_a, runtimeId);
  _tarefas.iniciar(std::move(t));
}

void AtualizacaoDosProvedores::atualizarTodos() {
  if (_a) _tarefas.iniciar(_a->atualizarTodos());
}

void AtualizacaoDosProvedores::definirAutomatico(bool ligado) {
  if (_a) _tarefas.iniciar(_a->definirAutomatico(ligado));
}

void AtualizacaoDosProvedores::copiar(const QString &texto) {
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
}
