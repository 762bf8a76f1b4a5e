/*
 * Feeds a settings view with the saved commands and passes saves and removals on to the service
 * behind a hook. Rows are rebuilt from the service on each read, so nothing but the loading flag
 * is kept here. The public calls start coroutines and return without waiting for them; failures
 * come back as signals.
 */
#include "ui/config/comandos_page.h"

#include "core/codigo/comandos_salvos.h"
#include "data/base/caracteres_invisiveis.h"
#include "data/base/texto.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QPointer>

namespace {
GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// Null when the hook is not set, so each use tests it first.
ComandosSalvos *servico() { return g().configuracao.comandos ? &g().configuracao.comandos() : nullptr; }
} // namespace

ComandosState::ComandosState(QObject *parent) : QObject(parent) {
  if (ComandosSalvos *s = servico()) connect(s, &ComandosSalvos::mudou, this, &ComandosState::mudou);
  _carregar();
}

QVariantList ComandosState::comandos() const {
  QVariantList r;
  ComandosSalvos *s = servico();
  if (!s) return r;
  for (const ComandoSalvo &c : s->itens()) {
    const QString resumo = c.descricao.isEmpty() ? c.texto : c.descricao;
    // The cut runs before invisible characters become codes, so it cannot split a code in half.
    r << QVariantMap{{QStringLiteral("nome"), c.nome},
                     {QStringLiteral("resumo"), texto::invisiveisComoCodigos(texto::cortarCom(resumo, 400, QStringLiteral("…")))},
                     {QStringLiteral("descricao"), c.descricao},
                     {QStringLiteral("texto"), c.texto},
                     {QStringLiteral("doProjeto"), c.doProjeto}};
  }
  return r;
}

QCoro::Task<void> ComandosState::_carregar() {
  QPointer<ComandosState> eu(this);
  ComandosSalvos *s = servico();
  if (s) {
    try {
      co_await s->carregar(g().configuracao.pastaDoProjetoAberto());
    } catch (const std::exception &e) {
      if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
    }
  }
  if (!eu) co_return;
  // Reached without a service and after a failed load too, so the loading state still ends.
  _carregando = false;
  Q_EMIT mudou();
}

void ComandosState::salvar(const QString &nome, const QString &descricao, const QString &texto, bool novo) {
  _salvar(nome, descricao, texto, novo);
}

// Parameters are taken by value because the coroutine frame must own them across the wait; the
// caller's references could be gone by the time reabrir needs them.
QCoro::Task<void> ComandosState::_salvar(QString nome, QString descricao, QString texto, bool novo) {
  QPointer<ComandosState> eu(this);
  ComandosSalvos *s = servico();
  if (!s) co_return;
  QString erro;
  try {
    // The service takes the text before the description, the reverse of this method's order; both
    // are QString, so a swap would compile.
    co_await s->salvar(nome, texto, descricao);
  } catch (const ComandoRecusado &e) {
    erro = e.texto;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu || erro.isEmpty()) co_return;
  Q_EMIT aviso(erro);
  // Nothing typed is lost to a refusal.
  Q_EMIT reabrir(nome, descricao, texto, novo);
}

void ComandosState::remover(const QString &nome) { _remover(nome); }

QCoro::Task<void> ComandosState::_remover(QString nome) {
  QPointer<ComandosState> eu(this);
  ComandosSalvos *s = servico();
  if (!s) co_return;
  try {
    co_await s->remover(nome);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
  }
}
