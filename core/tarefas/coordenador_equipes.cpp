/*
 * Holds the team plans in memory and writes the whole list back to one JSON file after a change.
 * adicionar() takes a plan in, iniciarProntas() obtains a worker from the installed iniciarFrente
 * callback for its ready fronts, and sincronizarTarefa() finds the front again by task id when the
 * worker's state changes. A finished front that unlocks others starts them in a detached
 * coroutine, tracked in _pendentes until it ends. The object may be destroyed while a coroutine is
 * suspended, so a QPointer is tested before members are used again.
 */
#include "core/tarefas/coordenador_equipes.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

CoordenadorEquipes *instalado = nullptr;
const char *const kCatalogo = "vexora.agent-teams.v1";

QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const ErroDeEquipe &x) {
    return x.frase;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("falha desconhecida");
  }
}

} // namespace

CoordenadorEquipes::CoordenadorEquipes() : CoordenadorEquipes(Servicos{}) {}

CoordenadorEquipes::CoordenadorEquipes(Servicos s, QObject *parent) : QObject(parent), _s(std::move(s)) {
  // _agora() calls this without a check, and an empty std::function throws when called, so a
  // missing clock is filled in here.
  if (!_s.agora) _s.agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

CoordenadorEquipes &CoordenadorEquipes::instance() {
  if (!instalado) instalado = new CoordenadorEquipes();
  return *instalado;
}

// Only the pointer changes: the previous coordinator is not deleted, and after a null the next
// instance() creates a new one.
void CoordenadorEquipes::instalar(CoordenadorEquipes *c) { instalado = c; }

qint64 CoordenadorEquipes::_agora() const { return _s.agora(); }

QString CoordenadorEquipes::_arquivo() const {
  QString pasta = _s.pasta;
  if (pasta.isEmpty()) {
    // The folder given in Servicos wins, then the support folder. With neither, the process id in
    // the temporary folder's name keeps two running processes apart: process 412 uses
    // "vexora-equipes-412".
    const QString suporte = Pastas::atuais().suporte;
    pasta = suporte.isEmpty() ? QString(QDir::tempPath() + QStringLiteral("/vexora-equipes-") +
                                        QString::number(QCoreApplication::applicationPid()))
                              : QString(suporte + QStringLiteral("/equipes"));
  }
  return pasta + QStringLiteral("/equipes.json");
}

// The pointer leads into _planos and holds only until that list changes. Look the plan up again
// after a co_await instead of keeping it.
PlanoEquipeAgentes *CoordenadorEquipes::_plano(const QString &id) {
  for (PlanoEquipeAgentes &p : _planos)
    if (p.id == id) return &p;
  return nullptr;
}

std::optional<PlanoEquipeAgentes> CoordenadorEquipes::porConversa(const QString &conversaId) const {
  // The newest: a conversation's earlier teams stay for the record only.
  for (auto it = _planos.crbegin(); it != _planos.crend(); ++it)
    if (it->conversaId == conversaId) return *it;
  return std::nullopt;
}

QCoro::Task<void> CoordenadorEquipes::_persistir() {
  // The queued write catches its own exception and leaves it in this shared slot, so the caller
  // gets it rethrown below. The slot is shared because the write and this coroutine can end at
  // different times.
  auto erro = std::make_shared<std::exception_ptr>();
  QPointer<CoordenadorEquipes> eu(this);
  // The document is taken when its turn in the chain comes, so an older
  // state never lands after a newer one.
  _gravacoes.encadear([eu, erro]() -> QCoro::Task<void> {
    if (!eu) co_return;
    Json d = Json::object();
    d["schema"] = kCatalogo;
    Json l = Json::array();
    for (const PlanoEquipeAgentes &p : eu->_planos) l.push_back(p.toJson());
    d["teams"] = std::move(l);
    const QString caminho = eu->_arquivo();
    try {
      co_await ArquivoAtomico::gravarTexto(caminho, json::qtexto(d));
    } catch (...) {
      *erro = std::current_exception();
      console::escrever(QStringLiteral("equipes"), QStringLiteral("falha ao gravar: ") + erroDe(*erro));
    }
  });
  co_await _gravacoes.esperar();
  if (*erro) std::rethrow_exception(*erro);
}

QCoro::Task<void> CoordenadorEquipes::carregar() {
  _planos.clear();
  const QString caminho = _arquivo();
  if (!QFileInfo::exists(caminho)) co_return;
  QString falha;
  QList<PlanoEquipeAgentes> lidos;
  QFile f(caminho);
  std::optional<Json> doc;
  if (f.open(QIODevice::ReadOnly)) doc = json::ler(f.readAll().toStdString());
  if (!doc || !doc->is_object() || !doc->contains("schema") || !(*doc)["schema"].is_string() ||
      (*doc)["schema"].get<std::string>() != kCatalogo) {
    falha = QStringLiteral("Catálogo de equipes incompatível.");
  } else if (doc->contains("teams") && !(*doc)["teams"].is_array()) {
    falha = QStringLiteral("\"teams\" não é uma lista");
  } else if (doc->contains("teams")) {
    int indice = 0;
    for (const Json &e : (*doc)["teams"]) {
      ++indice;
      if (!e.is_object()) continue;
      try {
        PlanoEquipeAgentes p = PlanoEquipeAgentes::fromJson(e);
        if (!p.validar().valido()) continue;
        // Loading starts no worker, so a front saved as running comes back paused. That still
        // counts as active, and concluir() accepts it.
        for (FrenteAgente &x : p.frentes)
          if (x.estado == EstadoFrenteAgente::rodando) x.estado = EstadoFrenteAgente::pausada;
        // A repeated id keeps the later entry, at the later place: A, B, A' loads as B, A'. The
        // order matters because porConversa() searches from the end.
        lidos.removeIf([&](const PlanoEquipeAgentes &o) { return o.id == p.id; });
        lidos << p;
      } catch (...) {
        // One plan that does not read is left out alone; the others load.
        const QString motivo = QStringLiteral("equipe ") + QString::number(indice) + QStringLiteral(": ") +
                               erroDe(std::current_exception());
        console::escrever(QStringLiteral("equipes"), QStringLiteral("entrada ignorada: ") + motivo);
        if (falha.isEmpty()) falha = motivo;
      }
    }
  }
  // A copy of the unreadable file is requested now, before a later _persistir() writes over it
  // with only the plans that loaded. If the copy fails, that goes into the same log entry and
  // loading continues.
  if (!falha.isEmpty()) {
    Json d = Json::object();
    d["erro"] = json::u8(falha);
    try {
      d["copia_preservada"] = json::u8(ArquivoAtomico::preservarInvalido(caminho));
    } catch (const std::exception &x) {
      d["falha_da_copia"] = x.what();
    }
    LogLocal &log = _s.log ? *_s.log : LogLocal::instance();
    (void)log.registrar(QStringLiteral("equipes_estado_invalido"), QStringLiteral("erro"), d);
  }
  _planos = lidos;
  Q_EMIT mudou();
}

QCoro::Task<void> CoordenadorEquipes::adicionar(PlanoEquipeAgentes plano) {
  const ResultadoValidacaoEquipe v = plano.validar();
  if (!v.valido()) throw ErroDeEquipe(v.erros.join(u' '));
  if (_plano(plano.id)) throw ErroDeEquipe(QStringLiteral("Equipe já existe: ") + plano.id + u'.');
  // ativo() looks for running or paused fronts, so an earlier plan whose fronts are all pending
  // does not block a new one.
  for (const PlanoEquipeAgentes &p : _planos)
    if (p.conversaId == plano.conversaId && p.ativo())
      throw ErroDeEquipe(QStringLiteral("Esta conversa já possui uma equipe ativa."));
  _planos << plano;
  QPointer<CoordenadorEquipes> eu(this);
  co_await _persistir();
  if (eu) Q_EMIT mudou();
}

QString CoordenadorEquipes::_instrucao(const PlanoEquipeAgentes &p, const FrenteAgente &f) {
  QStringList l;
  l << QStringLiteral("Você é a frente \"") + f.titulo + QStringLiteral("\" de uma equipe Vexora.");
  l << QStringLiteral("Trabalhe somente no ownership reservado: ") + f.ownership.join(QStringLiteral(", ")) + u'.';
  l << QStringLiteral("Não altere escopo de outra frente. Faça checkpoint, teste e relate um resumo");
  l << QStringLiteral("curto para o coordenador.");
  l << QStringLiteral("Use ver_equipe_de_agentes para consultar handoffs já registrados e");
  l << QStringLiteral("enviar_mensagem_equipe quando outra frente ou o coordenador precisar receber");
  l << QStringLiteral("progresso, decisão ou localização de artefato.");
  QStringList deps;
  // A front is started once its dependencies are concluded, so resumo here is the result each one
  // left for its successors.
  for (const QString &d : f.dependencias)
    if (const FrenteAgente *x = p.porId(d)) deps << QStringLiteral("- ") + x->titulo + QStringLiteral(": ") + x->resumo;
  if (!deps.isEmpty()) l << QStringLiteral("Dependências concluídas:") << deps;
  return l.join(u'\n').trimmed();
}

QCoro::Task<QList<Tarefa>> CoordenadorEquipes::iniciarProntas(QString planoId) {
  QPointer<CoordenadorEquipes> eu(this);
  PlanoEquipeAgentes *p = _plano(planoId);
  if (!p) throw ErroDeEquipe(QStringLiteral("Equipe não encontrada."));
  if (!iniciarFrente) throw ErroDeEquipe(QStringLiteral("Executor de equipe indisponível."));
  // The list is a snapshot of copies: a front that becomes ready during the loop waits for another
  // call. The plan itself is looked up again after each wait, because _planos may have changed
  // meanwhile and left the old pointer dangling.
  const QList<FrenteAgente> prontas = p->prontas();
  QList<Tarefa> r;
  for (const FrenteAgente &f : prontas) {
    p = _plano(planoId);
    if (!p) break;
    const QString instrucao = _instrucao(*p, f);
    const PlanoEquipeAgentes copia = *p;
    const Tarefa t = co_await iniciarFrente(copia, f, instrucao);
    if (!eu) co_return r;
    p = _plano(planoId);
    if (!p) break;
    // The task id exists only after the worker has started, so the front is marked running
    // afterwards. Saving inside the loop records each start before the next front is tried.
    p->iniciar(f.id, t.id, _agora());
    r << t;
    co_await _persistir();
    if (!eu) co_return r;
    Q_EMIT mudou();
  }
  co_return r;
}

QCoro::Task<void> CoordenadorEquipes::registrarMensagem(QString planoId, MensagemEquipeAgentes m) {
  PlanoEquipeAgentes *p = _plano(planoId);
  if (!p) throw ErroDeEquipe(QStringLiteral("Equipe não encontrada."));
  p->registrarMensagem(m, _agora());
  QPointer<CoordenadorEquipes> eu(this);
  co_await _persistir();
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> CoordenadorEquipes::sincronizarTarefa(QString tarefaId, EstadoTarefa estado, QString saida) {
  PlanoEquipeAgentes *p = nullptr;
  FrenteAgente *f = nullptr;
  for (PlanoEquipeAgentes &x : _planos) {
    for (FrenteAgente &y : x.frentes)
      if (y.tarefaId == tarefaId) f = &y;
    if (f) {
      p = &x;
      break;
    }
  }
  // A task that belongs to no front is ignored, without a write or a signal.
  if (!p || !f) co_return;
  switch (estado) {
  case EstadoTarefa::terminou:
    p->concluir(f->id, saida.trimmed().isEmpty() ? QStringLiteral("Frente concluída.") : saida, _agora());
    break;
  case EstadoTarefa::pausada: f->estado = EstadoFrenteAgente::pausada; break;
  case EstadoTarefa::parada: f->estado = EstadoFrenteAgente::cancelada; break;
  default:
    f->estado = EstadoFrenteAgente::falhou;
    f->resumo = saida;
    break;
  }
  p->atualizadoEm = _agora();
  // What is needed after the wait is taken now, since p and f may no longer be valid then. Only a
  // concluded front leads to new starts; one that failed, paused or was cancelled does not.
  const QString planoId = p->id;
  const bool seguir = f->estado == EstadoFrenteAgente::concluida && !p->prontas().isEmpty();
  QPointer<CoordenadorEquipes> eu(this);
  co_await _persistir();
  if (!eu) co_return;
  Q_EMIT mudou();
  if (seguir) _dispararInicioPendente(planoId);
}

void CoordenadorEquipes::_dispararInicioPendente(const QString &planoId) {
  auto fim = std::make_shared<Conclusao>();
  // Registered before the coroutine runs, because it may finish without suspending and must then
  // find its entry to remove.
  _pendentes << fim;
  QPointer<CoordenadorEquipes> eu(this);
  // The lambda captures nothing on purpose: it is a temporary, while its parameters live in the
  // coroutine's frame until the end. fim is completed even when the coordinator is gone, so
  // whoever waits on it is released.
  [](QPointer<CoordenadorEquipes> eu, QString id, std::shared_ptr<Conclusao> fim) -> QCoro::Task<void> {
    if (eu) co_await eu->_iniciarProntasSemPerderFalha(id);
    if (eu) eu->_pendentes.removeAll(fim);
    fim->completar();
  }(eu, planoId, fim);
}

QCoro::Task<void> CoordenadorEquipes::_iniciarProntasSemPerderFalha(QString planoId) {
  QPointer<CoordenadorEquipes> eu(this);
  std::optional<QString> falha;
  try {
    co_await iniciarProntas(planoId);
  } catch (...) {
    falha = erroDe(std::current_exception());
  }
  if (!eu || !falha) co_return;
  PlanoEquipeAgentes *p = _plano(planoId);
  if (!p) co_return;
  // No caller is left to receive the exception, so the failure is written on a front. Fronts
  // already started are running and no longer in this list: with b and c ready, if b starts and c
  // throws, c is the one marked.
  const QList<FrenteAgente> prontas = p->prontas();
  if (prontas.isEmpty()) co_return;
  FrenteAgente *f = p->porId(prontas.first().id);
  f->estado = EstadoFrenteAgente::falhou;
  f->resumo = QStringLiteral("Não foi possível iniciar esta frente: ") + *falha;
  p->atualizadoEm = _agora();
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> CoordenadorEquipes::aguardarPendencias() {
  QPointer<CoordenadorEquipes> eu(this);
  // A start being awaited can lead to further ones, so the list is read again until it is empty.
  // The inner loop walks a copy because entries are removed during the waits.
  while (eu && !_pendentes.isEmpty()) {
    const QList<std::shared_ptr<Conclusao>> agora = _pendentes;
    for (const auto &c : agora) co_await c->esperar();
    if (eu) for (const auto &c : agora) _pendentes.removeAll(c);
  }
}
