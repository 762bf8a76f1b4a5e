/*
 * Shows the stored memories of the current account key and edits, switches, forgets and syncs
 * them. The list is a copy of the database rows: an edit changes a copy of one row, writes it and
 * then loads the list again, so the list does not show a change that was not stored. With a linked
 * account, the write is followed by a sync. The work runs in coroutines that hold a guarded
 * pointer, since the page can close while they wait.
 */
#include "ui/config/memoria_page.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/caracteres_invisiveis.h"
#include "data/base/texto.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QPointer>

namespace {
GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// A row shows the start of a long memory; the dialog has all of it.
constexpr qsizetype kNaLinha = 600;
} // namespace

MemoriaState::MemoriaState(QObject *parent) : QObject(parent) {
  carregar();
  // Linked to an account, what the account holds comes in too, silently.
  if (vinculada()) _sincronizar(true);
}

bool MemoriaState::vinculada() const { return g().estado && g().estado().syncProvider().has_value(); }

bool MemoriaState::memoriaAtiva() const { return g().estado && g().estado().store.memoriaAtiva(); }

// The pointer leads into _lista and is good only until _carregar replaces the list.
const Memoria *MemoriaState::_achar(const QString &id) const {
  for (const Memoria &m : _lista)
    if (m.id == id) return &m;
  return nullptr;
}

QString MemoriaState::textoDe(const QString &id) const {
  const Memoria *m = _achar(id);
  return m ? m->texto : QString();
}

QVariantList MemoriaState::memorias() const {
  QVariantList r;
  r.reserve(_lista.size());
  for (const Memoria &m : _lista) {
    QStringList partes;
    if (!m.origem.isEmpty()) partes << t(m.origem);
    const bool erro = m.syncState == u"error";
    // A typed memory not yet sent reads "você escreveu · aguardando sincronização"; a state not
    // named here adds nothing.
    if (m.syncState == u"synced") partes << t(QStringLiteral("sincronizada na sua conta"));
    else if (m.syncState == u"dirty" || m.syncState == u"local") partes << t(QStringLiteral("aguardando sincronização"));
    else if (erro) partes << t(QStringLiteral("não sincronizada"));
    r << QVariantMap{{QStringLiteral("id"), m.id},
                     {QStringLiteral("texto"), texto::invisiveisComoCodigos(texto::cortarCom(m.texto, kNaLinha, QStringLiteral("…")))},
                     {QStringLiteral("ativa"), m.ativa},
                     {QStringLiteral("automatica"), m.automatica},
                     {QStringLiteral("subtitulo"), texto::invisiveisComoCodigos(partes.join(QStringLiteral(" · ")))},
                     {QStringLiteral("erro"), erro}};
  }
  return r;
}

void MemoriaState::carregar() { _carregar(); }

QCoro::Task<void> MemoriaState::_carregar() {
  QPointer<MemoriaState> eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  QList<Memoria> lista;
  try {
    lista = co_await estado.db.listMemorias(estado.contaDasConversas());
  } catch (const std::exception &e) {
    if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  // A failed read gets here with an empty list, so loading ends in that case too.
  _lista = std::move(lista);
  _carregando = false;
  Q_EMIT mudou();
  co_await estado.contarMemorias();
}

void MemoriaState::ligarMemoria(bool ligada) { _ligar(ligada); }

QCoro::Task<void> MemoriaState::_ligar(bool ligada) {
  QPointer<MemoriaState> eu(this);
  if (!g().estado) co_return;
  co_await g().estado().store.setMemoriaAtiva(ligada);
  if (eu) Q_EMIT eu->mudou();
}

void MemoriaState::salvar(const QString &id, const QString &texto) {
  const QString limpo = texto.trimmed();
  if (limpo.isEmpty() || !g().estado) return;
  Memoria m;
  // An id that is not in the list, empty or not, makes a new memory. For a known one the copy
  // keeps createdAt, remoteRevision, conta and ativa.
  if (const Memoria *existente = _achar(id)) {
    m = *existente;
    m.syncState = QStringLiteral("dirty");
  } else {
    m.id = newId();
    // Stored in Portuguese; memorias translates it when it is shown.
    m.origem = QStringLiteral("você escreveu");
    m.ativa = true;
    m.automatica = false;
    m.remoteRevision = 0;
    m.syncState = QStringLiteral("local");
    m.conta = g().estado().contaDasConversas();
    m.createdAt = nowMs();
  }
  m.texto = limpo;
  m.updatedAt = nowMs();
  _gravar(m);
}

void MemoriaState::alternar(const QString &id, bool ativa) {
  const Memoria *existente = _achar(id);
  // Setting the same value again would mark the row dirty and cause a pointless write.
  if (!existente || existente->ativa == ativa) return;
  Memoria m = *existente;
  m.ativa = ativa;
  m.updatedAt = nowMs();
  m.syncState = QStringLiteral("dirty");
  _gravar(m);
}

// Needs the state hook set: salvar tests it, and alternar needs a row that only _carregar, behind
// the same test, puts in the list.
QCoro::Task<void> MemoriaState::_gravar(Memoria m) {
  QPointer<MemoriaState> eu(this);
  AppState &estado = g().estado();
  try {
    co_await estado.db.upsertMemoria(m);
    // The row is stored first, so a sync that throws leaves the edit in the database; the reload
    // below runs either way.
    if (eu && vinculada()) co_await estado.sincronizarMemorias();
  } catch (const std::exception &e) {
    if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
  }
  if (eu) eu->carregar();
}

void MemoriaState::esquecer(const QString &id) { _esquecer(id); }

QCoro::Task<void> MemoriaState::_esquecer(QString id) {
  QPointer<MemoriaState> eu(this);
  const Memoria *m = _achar(id);
  if (!m || !g().estado) co_return;
  AppState &estado = g().estado();
  try {
    co_await estado.esquecerMemoria(*m);
  } catch (const std::exception &e) {
    if (eu)
      Q_EMIT eu->aviso(t(QStringLiteral("Não foi possível apagar esta lembrança da conta.")) + u' ' +
                       estado.erroParaTela(QString::fromUtf8(e.what())));
    // No reload after a failure: the list stays as it was.
    co_return;
  }
  if (eu) eu->carregar();
}

void MemoriaState::esquecerTudo() { _esquecerTudo(); }

QCoro::Task<void> MemoriaState::_esquecerTudo() {
  QPointer<MemoriaState> eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  co_await estado.esquecerTudo();
  if (!eu) co_return;
  if (!estado.avisoDaMemoria.isEmpty()) Q_EMIT aviso(t(estado.avisoDaMemoria));
  carregar();
}

void MemoriaState::sincronizar() { _sincronizar(false); }

QCoro::Task<void> MemoriaState::_sincronizar(bool calado) {
  QPointer<MemoriaState> eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  _carregando = true;
  Q_EMIT mudou();
  const int n = co_await estado.sincronizarMemorias();
  if (!eu) co_return;
  // _carregar clears _carregando, and waiting for it puts the fresh list on show before the
  // message.
  co_await _carregar();
  if (!eu || calado) co_return;
  // The state's own warning beats the count; without one, 3 gives "Lembranças sincronizadas: 3"
  // and 0 says that the memory was already up to date.
  if (!estado.avisoDaMemoria.isEmpty()) Q_EMIT aviso(estado.avisoDaMemoria);
  else if (n != 0) Q_EMIT aviso(t(QStringLiteral("Lembranças sincronizadas")) + QStringLiteral(": ") + QString::number(n));
  else Q_EMIT aviso(t(QStringLiteral("Memória já estava em dia.")));
}
