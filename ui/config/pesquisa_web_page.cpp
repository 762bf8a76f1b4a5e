/*
 * Feeds the settings page for web search servers and its single edit form. The list, the selector
 * and the active choice are read from the search service on each call, while the form's values
 * live in members that the edit, test and save steps overwrite. Public slots start coroutines
 * whose tasks are dropped, so results come back as signals: `mudouOFormulario` for the form,
 * `aviso` for a message outside it. The kind travels as an index into one fixed order, shared by
 * the labels, the form and the conversion back to the enum.
 */
#include "ui/config/pesquisa_web_page.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/pesquisa_web.h"
#include "core/shell/idioma.h"
#include "data/base/caracteres_invisiveis.h"
#include "data/base/texto.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QPointer>

namespace {

GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// Null while the hook is not set, so each caller tests the pointer before use.
PesquisaWeb *servico() { return g().configuracao.pesquisa ? &g().configuracao.pesquisa() : nullptr; }

// The position in this list is the form's `tipo`: `tipos()` lists its labels in the same order and
// `tipoDe` turns an index back into a kind. Index 2, for example, is brave in both directions.
// Reordering it moves both together, and puts another kind first for a new server.
const QList<TipoServidorPesquisa> &tiposEmOrdem() {
  static const QList<TipoServidorPesquisa> t{TipoServidorPesquisa::searxng, TipoServidorPesquisa::openWebUi,
                                             TipoServidorPesquisa::brave, TipoServidorPesquisa::tavily};
  return t;
}
// An index outside the list falls back to searxng instead of reading past the end.
TipoServidorPesquisa tipoDe(int i) { return i >= 0 && i < tiposEmOrdem().size() ? tiposEmOrdem()[i] : TipoServidorPesquisa::searxng; }

// The server the form describes, active, with a new id while it is new.
ServidorPesquisa servidorDoFormulario(const QString &id, int tipo, const QString &nome, const QString &endereco) {
  ServidorPesquisa v;
  // With an empty id each call makes another one, so testing a new server and then saving it uses
  // two different ids.
  v.id = id.isEmpty() ? newId() : id;
  v.nome = nome.trimmed();
  v.tipo = tipoDe(tipo);
  v.endpoint = endereco.trimmed();
  v.ativo = true;
  return v;
}

QString rotuloDe(TipoServidorPesquisa t) {
  switch (t) {
  case TipoServidorPesquisa::openWebUi: return QStringLiteral("OpenWebUI");
  case TipoServidorPesquisa::brave: return QStringLiteral("Brave Search");
  case TipoServidorPesquisa::tavily: return QStringLiteral("Tavily");
  default: return QStringLiteral("SearXNG");
  }
}

// These kinds can't be saved without a key, either typed now or already stored.
bool precisaDeChave(TipoServidorPesquisa t) { return t == TipoServidorPesquisa::brave || t == TipoServidorPesquisa::tavily; }

// Names and addresses typed elsewhere are shown as they are, never as marks.
QString mostrado(const QString &s) { return texto::invisiveisComoCodigos(texto::cortarCom(s, 200, QStringLiteral("…"))); }

} // namespace

PesquisaWebState::PesquisaWebState(QObject *parent) : QObject(parent) {
  // Signal to signal: a change in the service makes the page's bindings read the lists again. The
  // connection is made only if the service is there when this object is built.
  if (PesquisaWeb *s = servico()) connect(s, &PesquisaWeb::mudou, this, &PesquisaWebState::mudou);
}

QVariantList PesquisaWebState::servidores() const {
  QVariantList r;
  if (PesquisaWeb *s = servico())
    for (const ServidorPesquisa &v : s->servidores())
      r << QVariantMap{{QStringLiteral("id"), v.id},
                       {QStringLiteral("nome"), mostrado(v.nome)},
                       {QStringLiteral("descricao"), QString(rotuloDe(v.tipo) + QStringLiteral(" · ") + mostrado(v.endpoint))},
                       {QStringLiteral("ativo"), v.ativo}};
  return r;
}

QVariantList PesquisaWebState::opcoes() const {
  // The house's search is the first entry, even without a service, so the selector is not empty.
  QVariantList r{QVariantMap{{QStringLiteral("valor"), PesquisaWeb::kDaCasa}, {QStringLiteral("rotulo"), t(QStringLiteral("Automático da casa"))}}};
  if (PesquisaWeb *s = servico())
    for (const ServidorPesquisa &v : s->servidores())
      if (v.ativo)
        r << QVariantMap{{QStringLiteral("valor"), v.id},
                         {QStringLiteral("rotulo"), QString(mostrado(v.nome) + QStringLiteral(" · ") + rotuloDe(v.tipo))}};
  return r;
}

QString PesquisaWebState::idAtivo() const { return servico() ? servico()->idAtivo() : PesquisaWeb::kDaCasa; }

// Position within `opcoes()`, not `servidores()`. With A inactive and B active the options are
// house, B, so an active B gives 1. An id that is not among the options gives 0, the house's
// entry.
int PesquisaWebState::indiceAtivo() const {
  const QVariantList o = opcoes();
  for (int i = 0; i < o.size(); ++i)
    if (o[i].toMap().value(QStringLiteral("valor")).toString() == idAtivo()) return i;
  return 0;
}

bool PesquisaWebState::usaCasa() const { return !servico() || servico()->usaPesquisaDaCasa(); }

QString PesquisaWebState::modoWeb() const { return g().estado ? g().estado().store.defaultWebMode() : QStringLiteral("auto"); }

QStringList PesquisaWebState::tipos() const {
  QStringList r;
  // The loop variable hides the translating `t()`; the labels are product names and go out
  // untranslated.
  for (TipoServidorPesquisa t : tiposEmOrdem()) r << rotuloDe(t);
  return r;
}

QString PesquisaWebState::ajuda() const {
  switch (tipoDe(_tipo)) {
  case TipoServidorPesquisa::openWebUi: return t(QStringLiteral("Usa a busca de outra instalação OpenWebUI pela API dela."));
  case TipoServidorPesquisa::brave: return t(QStringLiteral("Pesquisa direta com a chave da Brave Search API."));
  case TipoServidorPesquisa::tavily: return t(QStringLiteral("Pesquisa otimizada para IA com a chave da Tavily."));
  default: return t(QStringLiteral("Servidor livre e auto-hospedado. A resposta JSON precisa estar habilitada."));
  }
}

QString PesquisaWebState::notaDoEndereco() const {
  switch (tipoDe(_tipo)) {
  case TipoServidorPesquisa::searxng: return t(QStringLiteral("Informe a raiz; /search?format=json é acrescentado."));
  case TipoServidorPesquisa::openWebUi: return t(QStringLiteral("Informe a raiz; o endpoint de busca é acrescentado."));
  default: return {};
  }
}

QString PesquisaWebState::dicaDaChave() const {
  // A stored key decides first, whatever the kind; only then does the hint tell an optional key
  // from a required one.
  if (_temChave) return t(QStringLiteral("Já guardada — deixe vazio para manter"));
  return precisaDeChave(tipoDe(_tipo)) ? QString() : t(QStringLiteral("Opcional"));
}

void PesquisaWebState::selecionar(const QString &id) {
  if (!id.isEmpty()) _selecionar(id);
}

QCoro::Task<void> PesquisaWebState::_selecionar(QString id) {
  // The id is taken by value because the coroutine outlives the caller's reference. No member is
  // touched after the wait, so no guard on this object is needed.
  if (PesquisaWeb *s = servico()) co_await s->selecionar(id);
}

void PesquisaWebState::definirModoWeb(const QString &modo) {
  if (!g().estado) return;
  // The lambda captures nothing and gets its values as parameters: parameters are kept in the
  // coroutine's frame, while captures would vanish with the temporary lambda at the first
  // suspension.
  [](QPointer<PesquisaWebState> eu, QString modo) -> QCoro::Task<void> {
    co_await g().estado().store.setDefaultWebMode(modo);
    if (eu) Q_EMIT eu->mudou();
  }(this, modo);
}

void PesquisaWebState::editar(const QString &id) { _editar(id); }

QCoro::Task<void> PesquisaWebState::_editar(QString id) {
  QPointer<PesquisaWebState> eu(this);
  PesquisaWeb *s = servico();
  if (!s) co_return;
  // A copy, not a pointer into the service's list, as it is read again after the wait below.
  std::optional<ServidorPesquisa> existente;
  for (const ServidorPesquisa &v : s->servidores())
    if (v.id == id) existente = v;
  bool temChave = false;
  if (existente) temChave = co_await s->possuiChave(existente->id);
  // The page may have been destroyed during the wait; members may be written only after this
  // check.
  if (!eu) co_return;
  // An id not found in the list leaves `_id` empty, which is what makes `novo()` true, and the
  // form opens with the first kind and its default address.
  _id = existente ? existente->id : QString();
  _tipo = existente ? int(tiposEmOrdem().indexOf(existente->tipo)) : 0;
  _nome = existente ? existente->nome : QString();
  _endereco = existente ? existente->endpoint : PesquisaWeb::enderecoPadrao(tipoDe(_tipo));
  _temChave = temChave;
  _testando = _salvando = false;
  _mensagem.clear();
  Q_EMIT mudouOFormulario();
  Q_EMIT formularioAberto();
}

void PesquisaWebState::trocarTipo(int indice, const QString &enderecoAtual) {
  if (indice < 0 || indice >= tiposEmOrdem().size()) return;
  // Read before `_tipo` changes, since it has to be the default of the kind being left.
  const QString anterior = PesquisaWeb::enderecoPadrao(tipoDe(_tipo));
  _tipo = indice;
  const QString e = enderecoAtual.trimmed();
  // An address typed by hand survives the change of kind. One that is blank or still equal to the
  // old kind's default is replaced by the new kind's default.
  _endereco = !e.isEmpty() && e != anterior ? enderecoAtual : PesquisaWeb::enderecoPadrao(tipoDe(_tipo));
  _mensagem.clear();
  Q_EMIT mudouOFormulario();
}

void PesquisaWebState::testar(const QString &nome, const QString &endereco, const QString &chave) {
  // One operation at a time: test and save block each other. The flag is set before the coroutine
  // first suspends, so a second click already sees it.
  if (_testando || _salvando) return;
  _testar(nome, endereco, chave);
}

QCoro::Task<void> PesquisaWebState::_testar(QString nome, QString endereco, QString chave) {
  QPointer<PesquisaWebState> eu(this);
  PesquisaWeb *s = servico();
  if (!s) co_return;
  _testando = true;
  _mensagem.clear();
  // Stored before the signal, because the bindings read these values again and would otherwise put
  // the old text back into the fields. The key is not kept in a member.
  _nome = nome;
  _endereco = endereco;
  Q_EMIT mudouOFormulario();
  ServidorPesquisa v = servidorDoFormulario(_id, _tipo, nome, endereco);
  // A test does not need a name, so a blank one takes the kind's label; saving refuses it instead.
  if (v.nome.isEmpty()) v.nome = rotuloDe(v.tipo);
  // The outcome is gathered in a local, so nothing in the try block touches this object before the
  // check that it still exists.
  QString mensagem;
  try {
    const auto resultados = co_await s->testar(v, chave);
    mensagem = t(QStringLiteral("Conexão confirmada:")) + u' ' + QString::number(resultados.size()) + u' ' +
               t(QStringLiteral("resultados")) + u'.';
  } catch (const FalhaPesquisa &e) {
    mensagem = t(QStringLiteral("Falhou")) + QStringLiteral(": ") + e.frase;
  } catch (const std::exception &e) {
    mensagem = t(QStringLiteral("Falhou")) + QStringLiteral(": ") + QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  _testando = false;
  _mensagem = mensagem;
  Q_EMIT mudouOFormulario();
}

void PesquisaWebState::salvar(const QString &nome, const QString &endereco, const QString &chave) {
  if (_testando || _salvando) return;
  _salvar(nome, endereco, chave);
}

QCoro::Task<void> PesquisaWebState::_salvar(QString nome, QString endereco, QString chave) {
  QPointer<PesquisaWebState> eu(this);
  PesquisaWeb *s = servico();
  if (!s) co_return;
  _salvando = true;
  _mensagem.clear();
  _nome = nome;
  _endereco = endereco;
  Q_EMIT mudouOFormulario();
  ServidorPesquisa v = servidorDoFormulario(_id, _tipo, nome, endereco);
  const QString k = chave.trimmed();
  QString falha;
  // The first failing check gives the message: missing key, then missing name, then the service's
  // own validation. A stored key counts, so an existing Brave server can be saved with the key
  // field blank.
  if (precisaDeChave(v.tipo) && k.isEmpty() && !_temChave) falha = t(QStringLiteral("Informe a chave de API deste servidor."));
  else if (v.nome.isEmpty()) falha = t(QStringLiteral("Informe um nome para o servidor."));
  else {
    try {
      s->_validar(v);
    } catch (const FalhaPesquisa &e) {
      falha = t(e.frase);
    }
  }
  // A refused form stays open with its message, and clearing `_salvando` lets the user try again.
  if (!falha.isEmpty()) {
    _salvando = false;
    _mensagem = falha;
    Q_EMIT mudouOFormulario();
    co_return;
  }
  // The form closes before the service has answered, so a later failure is told through `aviso`
  // rather than in the form.
  Q_EMIT formularioFechado();
  QString erro;
  try {
    // A named optional: GCC 12 loses a conditional's temporary inside co_await.
    std::optional<QString> paraGuardar;
    // A blank field passes an empty optional, not an empty string, so the service can tell no new
    // key from a key.
    if (!k.isEmpty()) paraGuardar = k;
    co_await s->salvar(v, paraGuardar);
    // Runs only if the save did not throw; the saved server then becomes the selected one.
    co_await s->selecionar(v.id);
  } catch (const FalhaPesquisa &e) {
    erro = e.frase;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  _salvando = false;
  Q_EMIT aviso(erro.isEmpty() ? t(QStringLiteral("Servidor de pesquisa salvo e ativado."))
                              : t(QStringLiteral("Não foi possível salvar")) + QStringLiteral(": ") + erro);
}

void PesquisaWebState::remover(const QString &id) { _remover(id); }

QCoro::Task<void> PesquisaWebState::_remover(QString id) {
  QPointer<PesquisaWebState> eu(this);
  PesquisaWeb *s = servico();
  if (!s) co_return;
  try {
    co_await s->remover(id);
  } catch (const std::exception &e) {
    // Only a failure is announced here, and only if the page still exists.
    if (eu) Q_EMIT eu->aviso(QString::fromUtf8(e.what()));
  }
}
