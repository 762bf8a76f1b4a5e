/*
 * Runs the sharing of a conversation as a coroutine that pauses while the window's host draws a
 * screen. The flow itself lives in compartilharConversa; here it gets callbacks that emit a
 * request signal and wait for the matching answer signal. A host must be registered before a flow
 * starts, or the flow ends without a word.
 */
#include "ui/equipe/compartilhar_na_tela.h"

#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/compartilhar_conversa.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/equipe/seletor_com_quem.h"

#include <QPointer>
#include <QQmlEngine>

CompartilharNaTela &CompartilharNaTela::instance() {
  static auto *c = new CompartilharNaTela();
  return *c;
}

CompartilharNaTela *CompartilharNaTela::create(QQmlEngine *, QJSEngine *) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

std::function<void(const QString &)> &CompartilharNaTela::avisar() {
  static std::function<void(const QString &)> f;
  return f;
}

void CompartilharNaTela::iniciar(const QString &conversaId, bool preferirEquipe) {
  // Finished tasks are dropped here, at the next start, and one that ends without suspending is
  // not stored.
  std::erase_if(_emCurso, [](const QCoro::Task<void> &t) { return t.isReady(); });
  QCoro::Task<void> t = compartilhar(conversaId, preferirEquipe);
  if (!t.isReady()) _emCurso.push_back(std::move(t));
}

void CompartilharNaTela::registrarHospede(QObject *hospede) {
  // Without this, the end of an earlier host would clear the pointer to the newer one.
  disconnect(_fim);
  _hospede = hospede;
  if (hospede) _fim = connect(hospede, &QObject::destroyed, this, [this] { _hospede = nullptr; });
}

QCoro::Task<void> CompartilharNaTela::compartilhar(QString conversaId, bool preferirEquipe) {
  Guarda eu(this);
  Db &banco = db ? *db : Db::instance();
  AppState &app = estado ? *estado : AppState::instance();
  CaixaDaEquipe &cx = caixa ? *caixa : CaixaDaEquipe::instance();
  auto leitura = banco.getConversation(conversaId);
  GUARDADO(eu, const std::optional<Conversation> c = co_await leitura);
  if (!c || !_hospede) co_return;
  // The flow stays bound to the host it began with, even if another registers meanwhile.
  const QPointer<QObject> hospede = _hospede;
  compartilhar::Telas telas;
  telas.naTela = [hospede] { return !hospede.isNull(); };
  telas.escolher = [this, hospede](bool preferir) -> QCoro::Task<std::optional<acoes_equipe::DestinoDoCompartilhar>> {
    if (!hospede) co_return std::nullopt;
    // The wait is set up before the request goes out, since the host may answer inside the emit.
    ProximoSinal espera(this, &CompartilharNaTela::escolheu);
    Q_EMIT pedirEscolha(preferir);
    const std::optional<QVariantMap> m = co_await espera;
    // No signal and an empty map both count as a cancelled choice.
    if (!m || m->isEmpty()) co_return std::nullopt;
    co_return SeletorComQuemNaTela::destinoDe(*m);
  };
  telas.abrirPessoas = [this, hospede](Json sala) -> QCoro::Task<void> {
    if (!hospede) co_return;
    ProximoSinal espera(this, &CompartilharNaTela::fecharamPessoas);
    Q_EMIT pedirPessoas(acoes_equipe::paraVariant(sala).toMap());
    co_await espera;
  };
  telas.avisar = [](const QString &texto) {
    if (avisar()) avisar()(texto);
  };
  telas.abrirSala = [](QString sala, QString equipe) -> QCoro::Task<void> {
    if (!sala.isEmpty()) SalaNaTela::abrirSalaDaEquipe(sala, equipe);
    co_return;
  };
  auto fluxo = compartilhar::compartilharConversa(*c, std::move(telas), banco, app, cx, preferirEquipe);
  GUARDADO(eu, co_await fluxo);
}
