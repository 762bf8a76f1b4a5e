/*
 * Turns a captured exception into a sentence for the screen by rethrowing it and choosing the text
 * by its type.
 */
#include "ui/conta/cliente_da_conta.h"

#include "llm/llm_exception.h"
#include "ui/conta/regras_da_conta.h"

QString textoDaFalhaDaConta(const std::exception_ptr &falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException &e) {
    // The service's own sentence when it gave one.
    if (e.detalhes && e.detalhes->is_object()) {
      const QString propria = json::str(*e.detalhes, "message").trimmed().left(500);
      if (!propria.isEmpty()) return propria;
    }
    return regras_da_conta::semExcecao(e.mensagem);
  } catch (const std::exception &e) {
    return regras_da_conta::semExcecao(QString::fromUtf8(e.what()));
  } catch (...) {
  }
  // Reached when the thrown object is of neither type above; the text is then empty.
  return {};
}
