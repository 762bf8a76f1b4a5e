/*
 * Supplies the administration screens with their hooks, service client and failure texts, and
 * forwards the pure rules to QML. A failure from cliente() or from a request goes as an
 * exception_ptr to textoDaFalha() for its sentence and to recusada() to learn whether access was
 * denied.
 */
#include "ui/admin/admin_ui.h"

#include "core/conversa/app_state.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"
#include "ui/admin/regras_da_admin.h"

// The explicit return type keeps the lambda returning a reference; without it, it would deduce a
// copy.
GanchosDaAdmin::GanchosDaAdmin() : estado([]() -> AppState & { return AppState::instance(); }) {}

GanchosDaAdmin &ganchosDaAdmin() {
  static GanchosDaAdmin g;
  return g;
}

namespace admin {

QCoro::Task<std::optional<QbSync>> cliente(AppState &estado) {
  const std::optional<ProviderProfile> perfil = estado.syncProvider();
  if (!perfil) co_return std::nullopt;
  // Checked after the missing link, so an unlinked account gets no client rather than a failure,
  // and before the key is read.
  if (!estado.souAdmin()) throw FalhaDaAdmin(traducao::traduzir(kSemAcesso));
  auto leitura = estado.keyOf(perfil->id);
  const QString chave = co_await leitura;
  co_return QbSync(perfil->baseUrl, chave, std::chrono::seconds(20));
}

QString textoDaFalha(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return x.mensagem;
  } catch (const FalhaDaAdmin &x) {
    return x.frase;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
  }
  return traducao::traduzir(QStringLiteral("Resposta inválida do servidor."));
}

bool recusada(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return x.status && (*x.status == 401 || *x.status == 403);
  } catch (const FalhaDaAdmin &x) {
    // This refusal carries no HTTP status, so its translated sentence identifies it.
    return x.frase == traducao::traduzir(kSemAcesso);
  } catch (...) {
  }
  return false;
}

} // namespace admin

AdminUi &AdminUi::instance() {
  static AdminUi *u = new AdminUi;
  return *u;
}

AdminUi *AdminUi::create(QQmlEngine *, QJSEngine *) {
  // Keeps the QML engine from deleting the object that instance() shares.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QString AdminUi::adminToneForStatus(const QVariant &status) {
  if (!status.isValid() || status.isNull()) return admin::nomeDoTom(admin::Tom::neutral);
  return admin::nomeDoTom(admin::tomDoStatus(status.toString()));
}
QString AdminUi::adminResultCount(int mostrados, int total) { return admin::contagemDeResultados(mostrados, total); }
int AdminUi::colunasDaGrade(double largura, int maximo) { return admin::colunasDaGrade(largura, maximo); }
int AdminUi::colunasDosAtalhos(double largura) { return admin::colunasDosAtalhos(largura); }
