/*
 * Offers the more-options menu of one conversation and carries out the chosen entry through hooks
 * into the database, the state, the shell and the team space. Opening reads the pinned flag and
 * title, rebuilds the entries from the hooks that are assigned, then emits `pronto`. The choice
 * comes back as the entry's "valor" string, so the strings written in `_montar` and compared in
 * `escolher` must stay the same. Pinning and the rename dialog work from what the last opening
 * read. The id is copied before each wait, because the property can change or the button can go
 * away meanwhile.
 */
#include "ui/zade/cabecalho/menu_da_conversa.h"

#include "core/shell/idioma.h"
#include "ui/zade/servicos_do_zade.h"

#include <QJSEngine>

ServicosDoCabecalho::ServicosDoCabecalho(QObject *parent) : QObject(parent) {
  // The state's notice (a new unread count, another conversation) reaches
  // every header.
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ServicosDoCabecalho::mudou);
}

ServicosDoCabecalho &ServicosDoCabecalho::instance() {
  // Created at the first call and not deleted, so no static destructor runs on it at exit while
  // other objects may still be using it.
  static auto *s = new ServicosDoCabecalho;
  return *s;
}

ServicosDoCabecalho *ServicosDoCabecalho::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the object that `create` returns and delete it with
  // itself, while C++ code goes on using `instance()`.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

namespace menu_da_conversa {

// Before translation, 0 gives "Mais opções da conversa" and 3 gives "Mais opções da conversa ·
// Meus avisos (3)".
QString dica(int naoLidas) {
  QString r = t(QStringLiteral("Mais opções da conversa"));
  if (naoLidas >= 1) r += QStringLiteral(" · ") + rotuloDosAvisos(naoLidas);
  return r;
}

QString rotuloDosAvisos(int naoLidas) {
  QString r = t(QStringLiteral("Meus avisos"));
  if (naoLidas >= 1) r += QStringLiteral(" (") + QString::number(naoLidas) + u')';
  return r;
}

QString textoParaCopiar(const QList<Message> &mensagens) {
  QStringList partes;
  // Messages with any other role are left out. A question "Oi" answered by "Olá" gives
  // "Você\nOi\n\n---\n\nVexora\nOlá"; an empty list gives an empty text.
  for (const Message &m : mensagens) {
    if (m.role == u"user") partes << t(QStringLiteral("Você")) + u'\n' + m.text();
    else if (m.role == u"assistant") partes << QStringLiteral("Vexora\n") + m.text();
  }
  return partes.join(QStringLiteral("\n\n---\n\n"));
}

} // namespace menu_da_conversa

namespace {

QVariantMap item(const QString &valor, const QString &rotulo, const QString &icone) {
  return {{QStringLiteral("valor"), valor}, {QStringLiteral("rotulo"), rotulo}, {QStringLiteral("icone"), icone}};
}

// The empty "valor" matches no branch of `escolher`, so a divider that came back as a choice would
// do nothing.
QVariantMap divisor() { return {{QStringLiteral("divisor"), true}, {QStringLiteral("valor"), QString()}}; }

} // namespace

ModeloDoMenuDaConversa::ModeloDoMenuDaConversa(QObject *parent) : QObject(parent) {
  // The in-memory conversation (its project, its pinned flag) follows the state.
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ModeloDoMenuDaConversa::conversaMudou);
}

// The entries, pinned flag and title stay as the last opening left them; `abrir` has to run for
// the new id before they describe it.
void ModeloDoMenuDaConversa::definirConversaId(const QString &id) {
  if (id == _id) return;
  _id = id;
  Q_EMIT conversaMudou();
}

void ModeloDoMenuDaConversa::definirNaoLidas(int n) {
  // A negative count is taken as 0, so going from 0 to -2 emits nothing.
  n = std::max(0, n);
  if (n == _naoLidas) return;
  _naoLidas = n;
  Q_EMIT naoLidasMudou();
}

QString ModeloDoMenuDaConversa::chave() const {
  return QStringLiteral("menu-conversa-") + (_id.isEmpty() ? QStringLiteral("nova") : _id);
}

// Looks at the conversation in memory without reading the database; one that the state does not
// hold counts as having no project.
bool ModeloDoMenuDaConversa::temProjeto() const {
  if (_id.isEmpty() || !g().estado.naMemoria) return false;
  const auto c = g().estado.naMemoria(_id);
  return c && !c->projeto.isEmpty();
}

QCoro::Task<void> ModeloDoMenuDaConversa::abrir() {
  QPointer<ModeloDoMenuDaConversa> eu(this);
  const QString id = _id;
  bool fixada = false;
  QString titulo;
  if (!id.isEmpty()) {
    // Read again: another window may have pinned or renamed it.
    std::optional<Conversation> c;
    if (g().banco.conversa) {
      try {
        auto leitura = g().banco.conversa(id);
        c = co_await leitura;
      } catch (const std::exception &) {
        // A failed read is treated like a conversation that was not found, so the copy in memory
        // below still gets its chance.
        c.reset();
      }
    }
    // Must come before anything that reaches through `this`, such as `g()` or `_id`, since the
    // object may have been destroyed during the wait.
    if (!eu) co_return;
    if (!c && g().estado.naMemoria) c = g().estado.naMemoria(id);
    if (c) {
      fixada = c->pinned;
      titulo = c->title;
    }
  }
  // If the button moved from conversation "a" to "b" while "a" was being read, the result is
  // dropped and `pronto` is not emitted for it.
  if (!eu || id != _id) co_return;
  _fixada = fixada;
  _tituloGuardado = titulo;
  // The flag and title are set first, since the pin label depends on the flag and `itensMudaram`
  // also announces the title. `pronto` comes last so that the dropdown opens on the new list.
  _montar();
  Q_EMIT pronto();
}

void ModeloDoMenuDaConversa::_montar() {
  const GanchosDoMenuDaConversa &h = g();
  QVariantList r;
  if (!_id.isEmpty()) {
    r << item(QStringLiteral("nome"), t(QStringLiteral("Renomear")), QStringLiteral("lapis"))
      << item(QStringLiteral("pin"), t(_fixada ? QStringLiteral("Desafixar") : QStringLiteral("Fixar")),
              QStringLiteral("pino"))
      << divisor();
    // Beside the main one only where the workspace shows conversations side by side.
    if (h.area.abrirNoMosaico && h.estado.novoChatLateral)
      r << item(QStringLiteral("lado"), t(QStringLiteral("Novo chat lateral")), QStringLiteral("somar"));
    if (_comCompartilhar)
      r << item(QStringLiteral("share"), t(QStringLiteral("Compartilhar")), QStringLiteral("compartilhar"));
    // The permission and the action are separate hooks, and both must be there. Each is tested
    // before the call because calling an empty `std::function` throws.
    if (h.equipe.podeAdicionarPessoas && h.equipe.podeAdicionarPessoas() && h.equipe.compartilharConversa)
      r << item(QStringLiteral("pessoas"), t(QStringLiteral("Adicionar pessoas")), QStringLiteral("pessoaMais"));
    if (h.equipe.podeCompartilharComEquipe && h.equipe.podeCompartilharComEquipe() && h.equipe.compartilharComEquipe)
      r << item(QStringLiteral("equipe"), t(QStringLiteral("Compartilhar com a equipe")), QStringLiteral("equipe"));
    r << item(QStringLiteral("copiar"), t(QStringLiteral("Copiar conversa")), QStringLiteral("copiar"));
    if (_janelaPropria || h.janelas.abrir)
      r << item(QStringLiteral("janela"), t(QStringLiteral("Abrir em nova janela")), QStringLiteral("abrirFora"));
  }
  if (_comAvisos) {
    // With no conversation the list is still empty here, and the notices stand alone without a
    // leading divider.
    if (!r.isEmpty()) r << divisor();
    r << item(QStringLiteral("avisos"), menu_da_conversa::rotuloDosAvisos(_naoLidas),
              _naoLidas >= 1 ? QStringLiteral("sinoAtivo") : QStringLiteral("sino"));
  }
  _itens = r;
  Q_EMIT itensMudaram();
}

QCoro::Task<void> ModeloDoMenuDaConversa::escolher(QString valor) {
  const QString id = _id;
  if (valor == u"avisos") {
    if (_comAvisos) Q_EMIT abrirAvisos();
    co_return;
  }
  // Without a conversation only the notices have an effect.
  if (id.isEmpty()) co_return;
  GanchosDoMenuDaConversa &h = g();
  if (valor == u"nome") {
    Q_EMIT pedirNome(_tituloGuardado);
  } else if (valor == u"pin") {
    if (!h.estado.fixar) co_return;
    QPointer<ModeloDoMenuDaConversa> eu(this);
    // Asks for the opposite of the flag read at the last opening. The flag itself is not flipped
    // here; the next opening reads it again.
    auto mudanca = h.estado.fixar(id, !_fixada);
    const bool ok = co_await mudanca;
    if (eu && !ok) Q_EMIT eu->aviso(t(QStringLiteral("Não foi possível fixar a conversa.")));
  } else if (valor == u"lado") {
    auto lado = _lado(id);
    co_await lado;
  } else if (valor == u"share") {
    if (_comCompartilhar) Q_EMIT compartilhar();
  } else if (valor == u"pessoas") {
    if (h.equipe.compartilharConversa) h.equipe.compartilharConversa(id);
  } else if (valor == u"equipe") {
    if (h.equipe.compartilharComEquipe) h.equipe.compartilharComEquipe(id);
  } else if (valor == u"copiar") {
    auto copia = _copiar(id);
    co_await copia;
  } else if (valor == u"janela") {
    // The caller's own window action takes precedence over the shell's hook.
    if (_janelaPropria) {
      Q_EMIT abrirJanela();
      co_return;
    }
    // A missing hook counts as unavailable, so the person gets the same notice as for a window
    // that failed to open.
    const ResultadoJanelaFlutuante r = h.janelas.abrir ? h.janelas.abrir(id) : ResultadoJanelaFlutuante::indisponivel;
    if (r != ResultadoJanelaFlutuante::abriu)
      Q_EMIT aviso(t(QStringLiteral("Não consegui abrir esta conversa em outra janela.")));
  }
}

QCoro::Task<void> ModeloDoMenuDaConversa::renomear(QString texto) {
  const QString id = _id;
  if (id.isEmpty() || texto.trimmed().isEmpty() || !g().estado.renomear) co_return;
  QPointer<ModeloDoMenuDaConversa> eu(this);
  auto mudanca = g().estado.renomear(id, texto.trimmed());
  const bool ok = co_await mudanca;
  if (eu && !ok) Q_EMIT eu->aviso(t(QStringLiteral("Não foi possível renomear a conversa.")));
}

QCoro::Task<void> ModeloDoMenuDaConversa::_copiar(QString id) {
  QPointer<ModeloDoMenuDaConversa> eu(this);
  // After the wait this reference is used once `eu` is known to be alive, as the hooks may belong
  // to a test that goes away with the model.
  GanchosDoMenuDaConversa &h = g();
  if (!h.banco.mensagens) co_return;
  QList<Message> mensagens;
  try {
    auto leitura = h.banco.mensagens(id);
    mensagens = co_await leitura;
  } catch (const std::exception &) {
    if (eu) Q_EMIT eu->aviso(t(QStringLiteral("Não consegui copiar a conversa.")));
    co_return;
  }
  if (!eu) co_return;
  if (h.estado.copiar) h.estado.copiar(menu_da_conversa::textoParaCopiar(mensagens));
}

QCoro::Task<void> ModeloDoMenuDaConversa::_lado(QString id) {
  QPointer<ModeloDoMenuDaConversa> eu(this);
  GanchosDoMenuDaConversa &h = g();
  // Both hooks are checked before the creation, otherwise a new conversation would be stored with
  // no place to show it.
  if (!h.estado.novoChatLateral || !h.area.abrirNoMosaico) co_return;
  auto criacao = h.estado.novoChatLateral(id);
  const std::optional<QString> nova = co_await criacao;
  // No id means that nothing was created; the step ends without a notice.
  if (!eu || !nova) co_return;
  h.area.abrirNoMosaico(*nova);
}
