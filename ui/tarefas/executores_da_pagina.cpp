/*
 * Turns the executor catalogue, the execution records and the diagnoses held in memory into the
 * lists and maps the page shows, and runs the person's actions on them. Change signals from the
 * catalogue and the records, a new diagnosis and a change of account all end in `_montar`, which
 * rebuilds the whole state. An action finds its executor or record by id, copies it and waits in a
 * coroutine handed to `_tarefas`. A new execution takes its steps in order: `novaExecucao` asks
 * for the capabilities, `revisar` prepares the request and keeps it in `_aConfirmar`, and
 * `executar` takes it out and submits it. Flags keep the probe, the reconciliation and the cloud
 * connection from overlapping themselves.
 */
#include "ui/tarefas/executores_da_pagina.h"

#include "core/codigo/metricas_projeto.h"
#include "core/conversa/traducao.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "data/base/erros.h"
#include "data/base/guarda.h"
#include "data/preferencias/store.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// How many records `_montar` takes from the front of the store's list; older or later ones stay in
// the store and get no row.
constexpr qsizetype kNoHistorico = 20;

// The text of a failure as the person reads it, without the prefixes raised
// errors may carry.
QString textoDe(const std::exception &e) {
  QString t = QString::fromUtf8(e.what());
  // One pass in this order, so "Bad state: Exception: x" loses both prefixes and ends as "x",
  // while "Exception: Bad state: x" loses just the first one.
  for (const QLatin1String p : {QLatin1String("Bad state: "), QLatin1String("FormatException: "),
                                QLatin1String("Exception: ")})
    if (t.startsWith(p)) t.remove(0, p.size());
  return t.trimmed();
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a state is added. The empty text at the end covers a value outside the enumeration.
QString rotuloDoEstado(EstadoExecucaoExterna e) {
  switch (e) {
  case EstadoExecucaoExterna::aguardando: return traduzir("Aguardando");
  case EstadoExecucaoExterna::rodando: return traduzir("Em execução");
  case EstadoExecucaoExterna::pausada: return traduzir("Pausada");
  case EstadoExecucaoExterna::concluida: return traduzir("Concluída");
  case EstadoExecucaoExterna::falhou: return traduzir("Falhou");
  case EstadoExecucaoExterna::cancelada: return traduzir("Cancelada");
  }
  return {};
}

// Gives the name of a colour, not a colour value. Waiting, running and paused share the default,
// and so would a state added later.
QString corDoEstado(EstadoExecucaoExterna e) {
  switch (e) {
  case EstadoExecucaoExterna::concluida: return QStringLiteral("verde");
  case EstadoExecucaoExterna::falhou: return QStringLiteral("erro");
  case EstadoExecucaoExterna::cancelada: return QStringLiteral("contorno");
  default: return QStringLiteral("primaria");
  }
}

// Cents as an amount with two decimals and a point, whatever the locale: 1234 gives "12.34". The
// currency sign is left to the caller.
QString reais(qint64 centavos) { return QString::number(double(centavos) / 100.0, 'f', 2); }

// Sorted so that the dialog and the notice list the platforms in a stable order. An executor that
// lists none is offered as "linux", so the result has at least one entry.
QStringList plataformasDe(const CapacidadesExecutorExterno &c) {
  QStringList l(c.platforms.begin(), c.platforms.end());
  l.sort();
  if (l.isEmpty()) l << QStringLiteral("linux");
  return l;
}

} // namespace

// The references are kept, not owned, so the three services must outlive this object. The closing
// `_montar` fills the properties before anyone reads them, since the signals connected here tell
// only of later changes.
ExecutoresDaPagina::ExecutoresDaPagina(Store &store, CatalogoExecutoresExternos &catalogo,
                                       ExecucoesExternas &execucoes, QObject *parent)
    : QObject(parent), _store(store), _catalogo(catalogo), _execucoes(execucoes) {
  connect(&_catalogo, &CatalogoExecutoresExternos::mudou, this, &ExecutoresDaPagina::_montar);
  connect(&_execucoes, &ExecucoesExternas::mudou, this, &ExecutoresDaPagina::_montar);
  // Signed out while the page is open, the cloud row stops offering its
  // connection.
  if (ganchosDaPaginaDeTarefasLongas().seguirConta)
    ganchosDaPaginaDeTarefasLongas().seguirConta(this, [this] {
      // `_comConta` holds what the last `_montar` saw, so a notice that leaves the person signed
      // in, or signed out, as before costs no rebuild.
      if (ganchosDaPaginaDeTarefasLongas().comConta() != _comConta) _montar();
    });
  _montar();
}

// Throws on an invalid configuration or when no factory is set, so it must be called where the
// exception is caught. `_testar` lets it pass on to its own callers, which catch it.
std::shared_ptr<ClienteExecutorExterno> ExecutoresDaPagina::_cliente(const ConfiguracaoExecutorExterno &c) const {
  c.validar();
  if (!_execucoes.fabrica) throw ErroDeEstado(traduzir("Os executores externos não estão disponíveis."));
  return _execucoes.fabrica(c);
}

// Rebuilds the rows, the history and the cloud entry from scratch and then swaps them in. It reads
// `_diagnosticos`, `_conectandoNuvem` and the account hook, so whoever changes one of these calls
// it afterwards.
void ExecutoresDaPagina::_montar() {
  const QList<ConfiguracaoExecutorExterno> itens = _catalogo.itens();
  QStringList executores;
  QVariantMap linhas;
  for (const ConfiguracaoExecutorExterno &c : itens) {
    const auto d = _diagnosticos.constFind(c.id);
    // Two separate facts: an executor that was asked but gave no capabilities is diagnosed and yet
    // not available. One not asked since the page opened is neither.
    const bool diagnosticado = d != _diagnosticos.cend();
    const bool disponivel = diagnosticado && d->capacidades.has_value();
    // The subtitle grows from the parts that are known. With 42 ms, system "linux", architecture
    // "x64", version "1.2", limit 4 and no free space given, it reads "host · 42 ms · linux x64 ·
    // v1.2 · Capacidade: 4".
    QStringList partes{c.endpoint.host()};
    if (diagnosticado) {
      // The cast to milliseconds cuts the fraction off, so 1999 microseconds show as 1 ms.
      partes << QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(d->latencia).count()) +
                    QStringLiteral(" ms");
      if (const auto &cap = d->capacidades) {
        if (!cap->system.trimmed().isEmpty()) {
          QStringList sistema{cap->system.trimmed()};
          if (!cap->architecture.trimmed().isEmpty()) sistema << cap->architecture.trimmed();
          partes << sistema.join(u' ');
        }
        if (!cap->executorVersion.trimmed().isEmpty()) partes << u'v' + cap->executorVersion.trimmed();
        partes << traduzir("Capacidade") + QStringLiteral(": ") + QString::number(cap->concurrencyLimit);
        if (cap->freeDiskBytes > 0)
          partes << traduzir("Espaço livre") + QStringLiteral(": ") + formatarBytesProjeto(cap->freeDiskBytes);
      }
      if (!d->erro.trimmed().isEmpty()) partes << d->erro.trimmed();
    }
    executores << c.id;
    linhas.insert(c.id, QVariantMap{{QStringLiteral("nome"), c.name},
                              {QStringLiteral("subtitulo"), partes.join(QStringLiteral(" · "))},
                              {QStringLiteral("diagnosticado"), diagnosticado},
                              {QStringLiteral("disponivel"), disponivel}});
  }

  QStringList historico;
  QVariantMap naTela;
  for (const RegistroExecucaoExterna &r : _execucoes.registros().mid(0, kNoHistorico)) {
    // A record can outlive its executor. The row then shows the bare executor id in place of the
    // name, and both of its actions are turned off because there is no configuration left to reach
    // the executor with.
    const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(r.executorId);
    QString sub = (c ? c->name : r.executorId) + QStringLiteral(" · ") + rotuloDoEstado(r.state);
    // Positions count from 1; zero or less means there is no place in the queue to show.
    if (r.queuePosition >= 1) sub += QStringLiteral(" · ") + QString::number(r.queuePosition) + traduzir("º na fila");
    if (r.estimatedCostCents > 0) sub += QStringLiteral(" · R$ ") + reais(r.estimatedCostCents);
    if (!r.artifacts.isEmpty()) sub += QStringLiteral(" · %1 ").arg(r.artifacts.size()) + traduzir("artefatos");
    if (!r.error.isEmpty()) sub += QStringLiteral(" · ") + r.error;
    historico << r.localId;
    naTela.insert(r.localId, QVariantMap{{QStringLiteral("titulo"), QString(r.request.platform + QStringLiteral(" · ") + r.request.revision)},
                             {QStringLiteral("subtitulo"), sub},
                             {QStringLiteral("cor"), corDoEstado(r.state)},
                             {QStringLiteral("atualizar"), c.has_value()},
                             {QStringLiteral("cancelar"), c.has_value() && !estadoExternoFinal(r.state)}});
  }

  const std::optional<ConfiguracaoExecutorExterno> casa = _catalogo.porId(CatalogoExecutoresExternos::kNuvemDaCasa);
  QString sub = traduzir("Build no servidor da Quimbo, com limite de CPU, memória e tempo por tarefa.");
  if (casa) {
    QStringList partes{traduzir("Conectada"), casa->endpoint.host()};
    // The house cloud is an ordinary catalogue entry under a fixed id, so its diagnosis comes from
    // the same table as the other executors'.
    const auto d = _diagnosticos.constFind(casa->id);
    if (d != _diagnosticos.cend() && d->capacidades)
      partes << traduzir("Capacidade") + QStringLiteral(": ") + QString::number(d->capacidades->concurrencyLimit);
    sub = partes.join(QStringLiteral(" · "));
  }
  // Recorded at each rebuild because the account watcher in the constructor compares against it;
  // the flags below must agree with the value stored here.
  _comConta = ganchosDaPaginaDeTarefasLongas().comConta();
  // `oferecida` and `entrarNaConta` exclude each other: both need the connection hook, and the
  // account decides which one is true. Without the hook both are false.
  _nuvem = {{QStringLiteral("conectada"), casa.has_value()},
            {QStringLiteral("subtitulo"), sub},
            {QStringLiteral("conectando"), _conectandoNuvem},
            {QStringLiteral("oferecida"),
             bool(ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa) && _comConta},
            {QStringLiteral("entrarNaConta"),
             bool(ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa) && !_comConta}};
  // The values first: a new row finds its own when it is made.
  _linhas = linhas;
  _execucoesNaTela = naTela;
  Q_EMIT mudou();
  // The comparison covers order as well as content, so a row that moves also counts as a change.
  // The stored lists are replaced before the signal, since its listeners read them back.
  if (executores != _executores || historico != _historico) {
    _executores = executores;
    _historico = historico;
    Q_EMIT listasMudaram();
  }
}

// A second press during a connection does nothing. An empty answer from the hook means success and
// any other text is the reason shown to the person; after a success the new catalogue entry is
// tested at once.
void ExecutoresDaPagina::conectarNuvem() {
  if (_conectandoNuvem || !ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa) return;
  _conectandoNuvem = true;
  _montar();
  // The page is passed as a parameter, not captured: a coroutine keeps its parameters in its own
  // frame, while captures live in the lambda object, which is gone once this statement ends. The
  // other coroutines here follow the same rule.
  _tarefas.iniciar([](ExecutoresDaPagina *p) -> QCoro::Task<void> {
    Guarda eu(p);
    // Declared outside the `try` so that a returned reason and a thrown one leave by the same path
    // below, after the flag is reset.
    QString motivo;
    try {
      GUARDADO(eu, const QString m = co_await ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa());
      motivo = m;
    } catch (const std::exception &e) {
      motivo = textoDe(e);
    }
    // The page may have gone during the wait, and the `catch` above does not test for it, so this
    // comes before any member is touched.
    if (!eu) co_return;
    // Reset before `_montar`, which copies the flag into `conectando`; the other way round the
    // page would go on showing a connection in progress.
    eu->_conectandoNuvem = false;
    eu->_montar();
    if (!motivo.isEmpty()) {
      Q_EMIT eu->aviso(motivo);
      co_return;
    }
    const std::optional<ConfiguracaoExecutorExterno> casa = eu->_catalogo.porId(CatalogoExecutoresExternos::kNuvemDaCasa);
    if (!casa) co_return;
    try {
      GUARDADO(eu, co_await eu->_testar(*casa, true));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this));
}

// Takes the configuration by value, so a change in the catalogue during the wait cannot reach it.
// The new diagnosis replaces the former one for that id; a throw leaves the former one in place.
// `avisar` is false for the periodic probe, which updates rows without a notice.
QCoro::Task<void> ExecutoresDaPagina::_testar(ConfiguracaoExecutorExterno c, bool avisar) {
  Guarda eu(this);
  const std::shared_ptr<ClienteExecutorExterno> cliente = _cliente(c);
  GUARDADO(eu, const DiagnosticoExecutorExterno d = co_await cliente->diagnosticar());
  eu->_diagnosticos.insert(c.id, d);
  eu->_montar();
  if (!avisar) co_return;
  // With capabilities the notice reads, for example, "Conectado · linux, windows · Concorrência:
  // 4"; without them the diagnosis's own error is the whole notice.
  if (d.capacidades)
    Q_EMIT eu->aviso(traduzir("Conectado") + QStringLiteral(" · ") + plataformasDe(*d.capacidades).join(QStringLiteral(", ")) +
                     QStringLiteral(" · ") + traduzir("Concorrência") + QStringLiteral(": ") +
                     QString::number(d.capacidades->concurrencyLimit));
  else
    Q_EMIT eu->aviso(d.erro);
}

void ExecutoresDaPagina::testar(const QString &id) {
  const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(id);
  if (!c) return;
  _tarefas.iniciar([](ExecutoresDaPagina *p, ConfiguracaoExecutorExterno c) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      GUARDADO(eu, co_await p->_testar(c, true));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, *c));
}

// An id that is no longer in the catalogue gives the same blank form as an empty id. The stored
// token is not among the values: the form says only that leaving the field blank keeps it.
QVariantMap ExecutoresDaPagina::paraEditar(const QString &id) const {
  const std::optional<ConfiguracaoExecutorExterno> c = id.isEmpty() ? std::nullopt : _catalogo.porId(id);
  return {{QStringLiteral("titulo"), c ? traduzir("Editar executor") : traduzir("Adicionar executor")},
          {QStringLiteral("nome"), c ? c->name : QString()},
          {QStringLiteral("endpoint"), c ? c->endpoint.toString() : QString()},
          {QStringLiteral("rede"), c ? c->networkAllowed : false},
          {QStringLiteral("ajuda"), c ? traduzir("Deixe vazio para manter o token atual.")
                                      : traduzir("O token não entra no catálogo nem nos logs.")}};
}

QString ExecutoresDaPagina::idNovo(const QString &nome, qint64 agoraMs) {
  static const QRegularExpression foraDoSlug(QStringLiteral("[^a-z0-9]+"));
  // A run of characters outside a-z and 0-9 becomes one hyphen, accented letters included: "São
  // Paulo!" turns into "s-o-paulo-", and the loops below trim it to "s-o-paulo". With 1700 as the
  // time the id is "external.s-o-paulo.1700".
  QString slug = nome.toLower().replace(foraDoSlug, QStringLiteral("-"));
  while (slug.startsWith(u'-')) slug.remove(0, 1);
  while (slug.endsWith(u'-')) slug.chop(1);
  // A name made of symbols alone, such as "!!!", is empty by now.
  if (slug.isEmpty()) slug = QStringLiteral("executor");
  return QStringLiteral("external.") + slug + u'.' + QString::number(agoraMs);
}

void ExecutoresDaPagina::salvar(const QString &id, const QString &nome, const QString &endpoint, const QString &token,
                                bool rede) {
  _tarefas.iniciar([](ExecutoresDaPagina *p, QString id, QString nome, QString endpoint, QString token,
                      bool rede) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      // An id that is not found is treated as a new executor and gets a new id. A found one keeps
      // its id, to which records and diagnoses are tied.
      const std::optional<ConfiguracaoExecutorExterno> antes = id.isEmpty() ? std::nullopt : p->_catalogo.porId(id);
      ConfiguracaoExecutorExterno c;
      c.id = antes ? antes->id : idNovo(nome, QDateTime::currentMSecsSinceEpoch());
      // An edit reuses the reference the executor already has, so a new token overwrites the old
      // one under the same key and leaves no second key behind.
      const QString referencia =
          antes && !antes->vaultReference.isEmpty() ? antes->vaultReference : QStringLiteral("executor_") + c.id;
      c.name = nome.trimmed();
      // Strict parsing leaves a malformed address as an invalid URL instead of repairing it.
      c.endpoint = QUrl(endpoint.trimmed(), QUrl::StrictMode);
      c.networkAllowed = rede;
      const bool comToken = !token.trimmed().isEmpty();
      // The reference is set only if there is a token to find under it: one typed now, or one
      // stored earlier. A new executor without a token gets an empty reference.
      c.vaultReference = comToken || (antes && !antes->vaultReference.isEmpty()) ? referencia : QString();
      // Checked before anything is written, so a form that fails here changes neither the stored
      // token nor the catalogue.
      c.validar();
      if (comToken) {
        // The token goes first: if this write throws, the catalogue is not touched and gains no
        // reference to a token that was not stored.
        GUARDADO(eu, co_await p->_store.writeKey(referencia, token.trimmed()));
      }
      GUARDADO(eu, co_await eu->_catalogo.salvar(c));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, id, nome, endpoint, token, rede));
}

void ExecutoresDaPagina::remover(const QString &id) {
  const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(id);
  if (!c) return;
  _tarefas.iniciar([](ExecutoresDaPagina *p, ConfiguracaoExecutorExterno c) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      // The token is deleted before the entry that names it. If the deletion throws, the entry
      // stays with its reference and the removal can be tried again.
      if (!c.vaultReference.isEmpty()) {
        GUARDADO(eu, co_await p->_store.deleteKey(c.vaultReference));
      }
      GUARDADO(eu, co_await eu->_catalogo.remover(c.id));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, *c));
}

void ExecutoresDaPagina::novaExecucao(const QString &id) {
  const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(id);
  if (!c) return;
  // Tested before the network is used, since a request needs a conversation to belong to.
  if (ganchosDaPaginaDeTarefasLongas().conversaDeCodigo().isEmpty()) {
    Q_EMIT aviso(traduzir("Abra uma conversa Code vinculada a um projeto para executar."));
    return;
  }
  _tarefas.iniciar([](ExecutoresDaPagina *p, ConfiguracaoExecutorExterno c) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      const std::shared_ptr<ClienteExecutorExterno> cliente = p->_cliente(c);
      // Asks the executor afresh instead of using the last diagnosis, so the dialog offers the
      // platforms of this moment.
      GUARDADO(eu, const CapacidadesExecutorExterno cap = co_await cliente->capacidades());
      Q_EMIT eu->pedirExecucao(c.id, plataformasDe(cap), c.networkAllowed);
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, *c));
}

PedidoExecucaoExterna ExecutoresDaPagina::pedidoDe(const QString &conversaId, qint64 agoraUs, const QString &repositorio,
                                                  const QString &revisao, const QString &plataforma,
                                                  const QString &comando, const QString &limite,
                                                  const QString &orcamento, bool rede) {
  PedidoExecucaoExterna p;
  p.id = QStringLiteral("run-") + QString::number(agoraUs);
  p.conversationId = conversaId;
  p.repository = repositorio.trimmed();
  p.revision = revisao.trimmed();
  p.platform = plataforma;
  p.command = comando.trimmed();
  bool ok = false;
  const int minutos = limite.trimmed().toInt(&ok);
  // Text that is no whole number, such as "1h" or an empty field, gives 45 minutes.
  p.timeoutMinutes = ok ? minutos : 45;
  // The decimal comma is accepted: "12,50" is read as 12.5 and becomes 1250 cents. `ok` is reused
  // here and now tells of the budget, no longer of the limit.
  const double valor = QString(orcamento.trimmed()).replace(u',', u'.').toDouble(&ok);
  // An infinity, a not-a-number or a sum past any budget gives no whole
  // number of cents.
  if (ok && !(std::abs(valor * 100.0) < 9.0e15)) throw ErroDeEstado(QStringLiteral("Pedido de execução externa inválido."));
  // Rounds instead of truncating because 19.99 * 100 falls just short of 1999 in floating point.
  // Text that is no number gives 0.
  p.budgetCents = ok ? qint64(std::llround(valor * 100.0)) : 0;
  p.networkAllowed = rede;
  return p;
}

void ExecutoresDaPagina::revisar(const QString &id, const QString &repositorio, const QString &revisao,
                                 const QString &plataforma, const QString &comando, const QString &limite,
                                 const QString &orcamento, bool rede) {
  const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(id);
  if (!c) return;
  _tarefas.iniciar([](ExecutoresDaPagina *p, ConfiguracaoExecutorExterno c, QString repositorio, QString revisao,
                      QString plataforma, QString comando, QString limite, QString orcamento,
                      bool rede) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      // The clock gives milliseconds, so they are multiplied by 1000 for the microseconds
      // `pedidoDe` expects. Network is granted only when both the person asked for it and the
      // executor's configuration allows it.
      const PedidoExecucaoExterna pedido =
          pedidoDe(ganchosDaPaginaDeTarefasLongas().conversaDeCodigo(),
                   QDateTime::currentMSecsSinceEpoch() * 1000, repositorio, revisao, plataforma, comando, limite,
                   orcamento, rede && c.networkAllowed);
      GUARDADO(eu, const PreparacaoExecucaoExterna prep = co_await p->_execucoes.preparar(c, pedido));
      // Stored before `confirmar` is emitted, since a listener may call `executar` straight away.
      // A later review replaces the pair, so the last one prepared is the one sent.
      eu->_aConfirmar = std::make_pair(c, pedido);
      // An estimate of zero still reads "R$ 0.00"; the other text is for an executor that gave no
      // estimate at all.
      const QString estimativa = prep.estimatedCostCents ? QStringLiteral("R$ ") + reais(*prep.estimatedCostCents)
                                                         : traduzir("Custo não informado pelo executor");
      Q_EMIT eu->confirmar(c.name + QStringLiteral(" · ") + pedido.platform + u'\n' + pedido.command +
                           QStringLiteral("\n\n") + traduzir("Estimativa") + QStringLiteral(": ") + estimativa);
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, *c, repositorio, revisao, plataforma, comando, limite, orcamento, rede));
}

void ExecutoresDaPagina::executar() {
  if (!_aConfirmar) return;
  // Takes the pair out and leaves none behind, so confirming twice submits once.
  auto [c, pedido] = *std::exchange(_aConfirmar, std::nullopt);
  _tarefas.iniciar([](ExecutoresDaPagina *p, ConfiguracaoExecutorExterno c, PedidoExecucaoExterna pedido) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      GUARDADO(eu, co_await p->_execucoes.submeter(c, pedido));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(textoDe(e));
    }
  }(this, c, pedido));
}

// Returns copies, which the callers carry through their waits while the store's list may change.
// None comes back for an unknown record and for one whose executor has left the catalogue, the
// same case in which the row offers no action.
std::optional<std::pair<RegistroExecucaoExterna, ConfiguracaoExecutorExterno>>
ExecutoresDaPagina::_comExecutor(const QString &localId) const {
  for (const RegistroExecucaoExterna &r : _execucoes.registros()) {
    if (r.localId != localId) continue;
    const std::optional<ConfiguracaoExecutorExterno> c = _catalogo.porId(r.executorId);
    if (!c) return std::nullopt;
    return std::make_pair(r, *c);
  }
  return std::nullopt;
}

void ExecutoresDaPagina::atualizar(const QString &localId) {
  const auto alvo = _comExecutor(localId);
  if (!alvo) return;
  _tarefas.iniciar([](ExecutoresDaPagina *p, RegistroExecucaoExterna r, ConfiguracaoExecutorExterno c) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      GUARDADO(eu, co_await p->_execucoes.atualizar(r, c));
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
    }
  }(this, alvo->first, alvo->second));
}

void ExecutoresDaPagina::cancelar(const QString &localId) {
  const auto alvo = _comExecutor(localId);
  if (!alvo) return;
  // A failed cancel leaves the record as it was, and says nothing.
  _tarefas.iniciar([](ExecucoesExternas *e, RegistroExecucaoExterna r, ConfiguracaoExecutorExterno c) -> QCoro::Task<void> {
    try {
      co_await e->cancelar(r, c);
    } catch (const std::exception &) {
    }
  }(&_execucoes, alvo->first, alvo->second));
}

void ExecutoresDaPagina::sondar() {
  // With no executors there is nothing to ask. While a sweep is running the call is dropped, not
  // queued, so slow executors do not pile up sweeps.
  if (_sondando || _catalogo.itens().isEmpty()) return;
  _sondando = true;
  _tarefas.iniciar([](ExecutoresDaPagina *p) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      // One executor after the other, never in parallel.
      const QList<ConfiguracaoExecutorExterno> itens = p->_catalogo.itens();
      // Goes through a copy of the list, so changes to the catalogue between waits do not disturb
      // the loop.
      for (const ConfiguracaoExecutorExterno &c : itens) {
        GUARDADO(eu, co_await eu->_testar(c, false));
      }
    } catch (const std::exception &) {
      // The rest waits for the next sweep.
    }
    // Reached after a complete sweep and after one cut short by an exception; otherwise one
    // failure would stop the probe for good.
    if (eu) eu->_sondando = false;
  }(this));
}

void ExecutoresDaPagina::reconciliar() {
  if (_reconciliando) return;
  _reconciliando = true;
  _tarefas.iniciar([](ExecutoresDaPagina *p) -> QCoro::Task<void> {
    Guarda eu(p);
    try {
      GUARDADO(eu, co_await p->_execucoes.reconciliar(p->_catalogo));
    } catch (const std::exception &) {
    }
    // Cleared after a failure too, so that the next turn of the clock tries again.
    if (eu) eu->_reconciliando = false;
  }(this));
}

void ExecutoresDaPagina::aCadaSegundo(int segundos) {
  // At second 30 both run, at 10 and 20 only the reconciliation. Neither call waits for the other.
  if (segundos % 10 == 0) reconciliar();
  if (segundos % 30 == 0) sondar();
}
