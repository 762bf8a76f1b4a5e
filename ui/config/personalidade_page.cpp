/*
 * Holds an unsaved copy of the tone and the custom text, and writes both to the store on request.
 * The constructor fills the copy, edits raise _alterado, and _salvar awaits the writes before it
 * notifies the app. Typed text comes in through definirPrompt, while text the page inserts itself
 * goes through _trocarTexto, which also tells the field to take it.
 */
#include "ui/config/personalidade_page.h"

#include "core/config/personalidade.h"
#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/texto.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QPointer>

namespace {
GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// An index outside the list counts as amigavel, including the -1 that indexOf gives for a stored
// tone that isn't listed.
TomPersonalidade tomDe(int i) {
  const auto &tons = tonsDaPersonalidade();
  return i >= 0 && i < tons.size() ? tons[i] : TomPersonalidade::amigavel;
}
} // namespace

PersonalidadeState::PersonalidadeState(QObject *parent) : QObject(parent) {
  if (!g().estado) return;
  const Store &store = g().estado().store;
  _tom = int(tonsDaPersonalidade().indexOf(store.personalidade()));
  _prompt = texto::cortar(store.personalidadePersonalizada(), limite());
}

QStringList PersonalidadeState::rotulos() const {
  QStringList r;
  // The loop variable hides the translation function t, hence ::t.
  for (TomPersonalidade t : tonsDaPersonalidade()) r << ::t(rotuloDaPersonalidade(t));
  return r;
}

QString PersonalidadeState::descricao() const { return t(descricaoDaPersonalidade(tomDe(_tom))); }

bool PersonalidadeState::personalizada() const { return tomDe(_tom) == TomPersonalidade::personalizada; }

QStringList PersonalidadeState::atalhos() const {
  QStringList r;
  for (const AtalhoDePersonalidade &a : atalhosDePersonalidade()) r << t(a.rotulo);
  return r;
}

void PersonalidadeState::escolherTom(int indice) {
  if (indice == _tom || indice < 0 || indice >= tonsDaPersonalidade().size()) return;
  _tom = indice;
  _alterado = true;
  // Fills in the default text only when there is none. _tom has to be set before this, because
  // personalizada reads it.
  if (personalizada() && _prompt.trimmed().isEmpty()) _trocarTexto(Store::textoPadraoPersonalidade().trimmed());
  Q_EMIT mudou();
}

QString PersonalidadeState::definirPrompt(const QString &texto) {
  const QString cortado = texto::cortar(texto, limite());
  if (cortado != _prompt) {
    _prompt = cortado;
    // Only the first edit emits mudou, not each keystroke. mudouOTexto is left out because the
    // field already has the text, and taking it again would move the cursor.
    if (!_alterado) {
      _alterado = true;
      Q_EMIT mudou();
    }
  }
  return cortado;
}

void PersonalidadeState::_trocarTexto(const QString &t) {
  _prompt = texto::cortar(t, limite());
  _alterado = true;
  Q_EMIT mudouOTexto();
  Q_EMIT mudou();
}

void PersonalidadeState::usarModelo() { _trocarTexto(Store::textoPadraoPersonalidade().trimmed()); }

void PersonalidadeState::aplicarAtalho(int indice) {
  const auto &atalhos = atalhosDePersonalidade();
  if (indice < 0 || indice >= atalhos.size()) return;
  _trocarTexto(acrescentarInstrucao(_prompt, t(atalhos[indice].instrucao)));
}

void PersonalidadeState::salvar() {
  if (_salvando || !g().estado) return;
  _salvar();
}

QCoro::Task<void> PersonalidadeState::_salvar() {
  QPointer<PersonalidadeState> eu(this);
  _salvando = true;
  Q_EMIT mudou();
  AppState &estado = g().estado();
  QString erro;
  try {
    co_await estado.store.setPersonalidade(tomDe(_tom));
    co_await estado.store.setPersonalidadePersonalizada(_prompt.trimmed());
    co_await estado.store.gravadoSemFalha();
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // Comes before the test of eu: the store has changed even if the page was closed meanwhile, and
  // the listeners still have to hear of it.
  if (erro.isEmpty()) estado.notifyListeners();
  if (!eu) co_return;
  _salvando = false;
  // A failed write keeps the edits and says why; the save may be retried.
  if (erro.isEmpty()) _alterado = false;
  Q_EMIT mudou();
  Q_EMIT aviso(erro.isEmpty() ? t(QStringLiteral("Personalidade aplicada a todos os chats."))
                              : t(QStringLiteral("Não consegui salvar a personalidade")) + QStringLiteral(": ") + erro);
}
