/*
 * Keeps the state behind a project's file tree and its editor, and turns the user's actions into
 * coroutines started through `_tarefas`. `iniciar` subscribes to the outside sources, and `_mudou`
 * compares the project's identity and the agent's change signature with the last ones seen to
 * decide what must be reloaded. Listings land in `_cache`, from which `_reconstruir` makes the
 * visible rows together with the expanded set, the filter and the name being edited. File
 * operations get their connection from `_clientes`, wrap it with `_acesso` and go to `Projetos`,
 * while `_mutacao` lets one change run at a time. A wait can outlast the panel or the project
 * shown, so code that resumes checks the guard, and the tree loads also compare `_identidade`,
 * before writing anything back.
 */
#include "ui/area/estado_do_projeto_painel.h"

#include "core/codigo/servicos_desenvolvimento.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "core/shell/idioma.h"
#include "core/tarefas/tarefa.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "ui/area/area_trabalho.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/mensagem/icones_de_arquivo.h"
#include "ui/mensagem/links_da_conversa.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QCoroFuture>
#include <algorithm>
#include <memory>

namespace {


// Source text that goes through t() where it is used, both when `_clientes` throws it and when
// `_terminalMudou` shows it.
const QString kSemTerminal = QStringLiteral("Conecte o terminal no servidor para ver os arquivos.");
const QString kSemRede = QStringLiteral("Reconecte a pasta do outro aparelho para ver os arquivos.");

// Reduces an exception to the words meant for the user. "Exception: Bad state: sem rede" becomes
// "sem rede": the first prefix goes only when it opens the text, the second wherever it appears.
// The bytes are read as UTF-8, which is what the toStdString() calls at the throw sites produce.
QString mensagemDe(const std::exception &e) {
  QString m = QString::fromUtf8(e.what());
  if (m.startsWith(QLatin1String("Exception: "))) m.remove(0, 11);
  return m.replace(QLatin1String("Bad state: "), QString());
}

// View and download copies of files that are not on this disk: a folder of
// this user's only, with a name nobody can guess, gone when the program ends.
QString copiaTemporaria(const QString &nome, const QByteArray &bytes) {
  // One folder serves every panel and is made on first use. If making it failed, the next call
  // tries again instead of keeping the invalid one.
  static std::unique_ptr<QTemporaryDir> pasta;
  if (!pasta || !pasta->isValid()) pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexora-XXXXXX"));
  if (!pasta->isValid()) throw std::runtime_error("não consegui criar a pasta temporária");
  // The owner needs the execute bit as well, since without it the files inside a directory cannot
  // be reached.
  QFile::setPermissions(pasta->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString caminho = pasta->filePath(nome);
  QFile f(caminho);
  // Permissions are narrowed before the first byte is written, so the content never sits in a file
  // with wider access. The flush brings a late write error, such as a full disk, out here, where
  // it can still be thrown; on closing in the destructor it would be lost.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || f.write(bytes) != bytes.size() ||
      !f.flush())
    throw std::runtime_error(f.errorString().toStdString());
  return caminho;
}

QString severidadeDe(SeveridadeProblema s) {
  switch (s) {
  case SeveridadeProblema::erro: return QStringLiteral("erro");
  case SeveridadeProblema::aviso: return QStringLiteral("aviso");
  case SeveridadeProblema::informacao: return QStringLiteral("informacao");
  }
  return {};
}

// Accepts both separators because paths may come from another system. Without any separator the
// index is -1, so mid(0) returns the whole text; a path ending in a separator gives an empty name.
QString ultimoSegmento(const QString &c) {
  const qsizetype i = std::max(c.lastIndexOf(u'/'), c.lastIndexOf(u'\\'));
  return c.mid(i + 1);
}

} // namespace

// The hooks are shared by all panels and may be unset, so callers test one before calling it.
// Being static, the object also keeps references to its members valid across a co_await.
GanchosDoProjetoPainel &EstadoDoProjetoPainel::ganchos() {
  static GanchosDoProjetoPainel g;
  return g;
}

EstadoDoProjetoPainel::EstadoDoProjetoPainel(QObject *parent) : QObject(parent) {
  // Every start() on a running single-shot timer begins the wait again, so a burst of changes by
  // the agent ends in one reload after the last of them.
  _recarga.setSingleShot(true);
  connect(&_recarga, &QTimer::timeout, this, [this] { _tarefas.iniciar(recarregarPreservando()); });
  // Typing alters whether there is something to save, so the editor's text change is passed on as
  // a change of the panel's state.
  connect(&_editor, &EditorDoProjeto::textoMudou, this, &EstadoDoProjetoPainel::estadoMudou);
}

// A panel that never started holds empty connections here; disconnecting those does nothing but
// return false.
EstadoDoProjetoPainel::~EstadoDoProjetoPainel() {
  disconnect(_ouvindoEstado);
  disconnect(_ouvindoTerminal);
}

// Has no effect after `iniciar`, because the terminal subscription and the project lookup are by
// then tied to the old id.
void EstadoDoProjetoPainel::setConversaId(const QString &id) {
  if (_iniciado || _conversaId == id) return;
  _conversaId = id.trimmed();
  Q_EMIT conversaMudou();
}

// Must come before `iniciar`. The project given here wins over both the conversation's project and
// the one open globally.
void EstadoDoProjetoPainel::usarProjeto(Projeto p) {
  if (_iniciado) return;
  _explicito = std::move(p);
}

// Runs once; later calls return at once. The subscriptions are set up before the first `_mudou`,
// so a change arriving after that first reading is not missed.
void EstadoDoProjetoPainel::iniciar() {
  if (_iniciado) return;
  _iniciado = true;
  GanchosDoProjetoPainel &g = ganchos();
  const bool comConversa = !_conversaId.isEmpty();
  if (comConversa && g.estado.ouvir) _ouvindoEstado = g.estado.ouvir(this, [this] { _mudou(); });
  // A panel with a fixed project and no conversation is the one case that does not follow
  // `Projetos`, since nothing there could change what it shows.
  if (comConversa || !_explicito) connect(&Projetos::instance(), &Projetos::mudou, this, &EstadoDoProjetoPainel::_mudou);
  if (comConversa && g.conexoes.ouvirTerminal) {
    _ouvindoTerminal = g.conexoes.ouvirTerminal(_conversaId, this, [this] { _terminalMudou(); });
    // The starting value is read here so that `_terminalMudou` reacts to real transitions, not to
    // the first notice.
    _conectado = g.conexoes.terminalConectado && g.conexoes.terminalConectado(_conversaId);
  }
  _mudou();
}

// Picks the project in order: the explicit one, then the global one when there is no conversation,
// then the one the conversation names. A conversation that names none gets no project instead of
// falling back to the global one, which could belong to other work.
std::optional<Projeto> EstadoDoProjetoPainel::_projetoAtual() const {
  if (_explicito) return _explicito;
  if (_conversaId.isEmpty()) return Projetos::instance().atual;
  const auto &nome = ganchos().estado.nomeDoProjeto;
  const QString n = nome ? nome(_conversaId).trimmed() : QString();
  if (n.isEmpty()) return std::nullopt;
  return Projetos::instance().porNome(n);
}

// Called for any outside change, often with nothing new for the tree, so it does two comparisons
// first. A new identity throws away the tree and loads the root; a new change signature only
// schedules a reload that keeps the expanded folders. With neither, the listings and rows stay as
// they are.
void EstadoDoProjetoPainel::_mudou() {
  const std::optional<Projeto> p = _projetoAtual();
  const QString identidade = identidadeDoProjeto(p);
  bool reconstruir = false;
  if (identidade != _identidade) {
    _identidade = identidade;
    _projeto = p;
    // Cached and expanded paths belong to the project they were listed from and could match
    // unrelated folders in the next one, so they go before the views hear of the change.
    _cache.clear();
    _expandidas.clear();
    _erro.clear();
    Q_EMIT projetoMudou();
    reconstruir = true;
    if (_projeto) _tarefas.iniciar(recarregarRaiz());
  } else if (p != _projeto) {
    // Still the same project by identity, with some other field changed: the views read it again,
    // but the listings remain valid.
    _projeto = p;
    Q_EMIT projetoMudou();
  }
  // The agent's changes: a new signature reloads the tree in place once
  // they stop changing.
  const auto &mensagens = ganchos().estado.mensagens;
  const QList<Message> msgs = mensagens && !_conversaId.isEmpty() ? mensagens() : QList<Message>();
  const std::optional<ExecucaoDaTarefa> e = execucaoObservadaDaConversa(msgs, _conversaId);
  const QList<MudancaObservada> mudancas = mudancasObservadasDaConversa(msgs, _conversaId);
  // The signature joins the promotion state with one "|type:path" piece per change. State "s" with
  // type name "m" on "a.cpp" gives "s|m:a.cpp". A changed type, path or order therefore counts as
  // new, while repeated notices with the same content do not.
  QString assinatura = e ? e->estadoDaPromocao : QString();
  for (const MudancaObservada &m : mudancas) assinatura += u'|' + nomeDe(m.tipo) + u':' + m.caminho;
  if (assinatura != _assinatura) {
    _assinatura = assinatura;
    _mudancas = mudancas;
    _mudancaPorCaminho.clear();
    // When a path occurs twice in the list, the last type wins in this lookup, while `_mudancas`
    // keeps both entries.
    for (const MudancaObservada &m : mudancas) _mudancaPorCaminho.insert(m.caminho, m.tipo);
    _recarga.start(esperaDaRecarga);
    reconstruir = true;
  }
  // The change marks appear on the rows already loaded right away; the fresh listings follow when
  // the timer fires.
  if (reconstruir) _reconstruir();
  Q_EMIT estadoMudou();
}

// Notices that do not alter the connected flag are dropped. The flag is recorded even when the
// project is not remote, so it is right if a remote one is shown later. Losing the terminal leaves
// the loaded listings in place under an error; getting it back reloads from the root.
void EstadoDoProjetoPainel::_terminalMudou() {
  const auto &conectado = ganchos().conexoes.terminalConectado;
  const bool agora = conectado && conectado(_conversaId);
  if (agora == _conectado) return;
  _conectado = agora;
  if (!remoto()) return;
  if (agora) {
    _tarefas.iniciar(recarregarRaiz());
  } else {
    _definirErro(t(kSemTerminal));
    _reconstruir();
  }
}

// For SSH the tip has the familiar form, for example "dev@host:/app"; otherwise it is just the
// path.
QString EstadoDoProjetoPainel::dicaDoRotulo() const {
  if (!_projeto) return {};
  if (_projeto->onde == OndeMora::ssh) return _projeto->usuario + u'@' + _projeto->host + u':' + _projeto->caminho;
  return _projeto->caminho;
}

// Only the exact answer "permitir" allows editing, so any other answer, or no permission hook at
// all, leaves the files read-only.
bool EstadoDoProjetoPainel::editavel() const {
  const auto &de = ganchosDePermissoes().de;
  return de && de(QStringLiteral("arquivos")) == u"permitir";
}

// Also false while a change is running, which closes the rename and drop paths until `_mutacao` is
// done.
bool EstadoDoProjetoPainel::podeEditar() const { return editavel() && !_ocupado; }

// Not the opposite of `editavel`: for an answer that is neither "permitir" nor "negar", and with
// no hook, both are false.
bool EstadoDoProjetoPainel::bloqueado() const {
  const auto &de = ganchosDePermissoes().de;
  return de && de(QStringLiteral("arquivos")) == u"negar";
}

// Keeps the text as typed for the field; trimming and lower-casing happen only on the copy made in
// `_reconstruir`.
void EstadoDoProjetoPainel::setFiltro(const QString &f) {
  if (_filtro == f) return;
  _filtro = f;
  Q_EMIT filtroMudou();
  _reconstruir();
}

void EstadoDoProjetoPainel::setEscuro(bool e) {
  if (_escuro == e) return;
  _escuro = e;
  _linhas.escuro = e;
  _editor.setEscuro(e);
  Q_EMIT escuroMudou();
  // The rows are copied first, then the model is emptied and filled again, so that they are all
  // made anew under the new theme. Emptying before copying would lose them.
  const QList<LinhaDoExplorador> l = _linhas.linhas();
  _linhas.definir({});
  _linhas.definir(l);
}

// Counts the items of every cached listing, including folders fetched ahead that are not expanded.
int EstadoDoProjetoPainel::emCache() const {
  int n = 0;
  for (const auto &l : _cache) n += int(l.size());
  return n;
}

// Removal is the remaining case and gives "D". The order must stay that of `_mudancas`, because
// `abrirMudanca` receives an index into that list.
QVariantList EstadoDoProjetoPainel::mudancas() const {
  QVariantList r;
  for (const MudancaObservada &m : _mudancas)
    r << QVariantMap{{QStringLiteral("caminho"), nomeLegivel(m.caminho)},
                     {QStringLiteral("letra"), m.tipo == TipoMudancaObservada::adicionada   ? QStringLiteral("A")
                                               : m.tipo == TipoMudancaObservada::modificada ? QStringLiteral("M")
                                                                                            : QStringLiteral("D")}};
  return r;
}

void EstadoDoProjetoPainel::setMudancasAbertas(bool a) {
  if (_mudancasAbertas == a) return;
  _mudancasAbertas = a;
  Q_EMIT arvoreMudou();
}

void EstadoDoProjetoPainel::_definirErro(const QString &e) {
  _erro = e;
  Q_EMIT estadoMudou();
}

// Nothing calls this by itself when the cache, the expanded set, the filter, the selection or the
// edit changes, so code that touches them must call it afterwards. The tree description only
// points at the panel's own containers and lives for this call. A filter typed as "  Main " is
// matched as "main", and without a project the list is emptied.
void EstadoDoProjetoPainel::_reconstruir() {
  ArvoreDoExplorador a;
  a.raiz = raiz();
  a.cache = &_cache;
  a.expandidas = &_expandidas;
  a.carregando = &_carregando;
  a.selecionada = _selecionado;
  a.filtro = _filtro.trimmed().toLower();
  a.edicao = _edicao;
  a.mudancas = &_mudancaPorCaminho;
  _linhas.definir(_projeto ? linhasDaArvore(a) : QList<LinhaDoExplorador>());
  Q_EMIT arvoreMudou();
}

Acesso EstadoDoProjetoPainel::_acesso(const Clientes &c) const {
  Acesso a;
  a.projeto = _projeto;
  a.sftp = c.sftp;
  a.rede = c.rede;
  return a;
}

// Asks for the connection again for each operation, so the panel never stores a client that a
// reconnection would make stale. A missing SSH or network client is thrown as a translated
// message, which callers show like any other failure. A local project, or none, returns without a
// client.
QCoro::Task<EstadoDoProjetoPainel::Clientes> EstadoDoProjetoPainel::_clientes() {
  Clientes c;
  if (!_projeto) co_return c;
  // A copy, because `_projeto` can be replaced while the hook is being awaited.
  const Projeto p = *_projeto;
  GanchosDoProjetoPainel &g = ganchos();
  if (p.onde == OndeMora::ssh) {
    Guarda eu(this, Clientes{});
    ClienteDeArquivos *sftp = nullptr;
    if (g.conexoes.sftp) {
      GUARDADO(eu, ClienteDeArquivos *s = co_await g.conexoes.sftp(p, _conversaId));
      sftp = s;
    }
    if (!sftp) throw std::runtime_error(t(kSemTerminal).toStdString());
    c.sftp = sftp;
  } else if (p.onde == OndeMora::rede) {
    c.rede = g.conexoes.rede ? g.conexoes.rede(p) : nullptr;
    if (!c.rede) throw std::runtime_error(t(kSemRede).toStdString());
  }
  co_return c;
}

// Lets errors through to the caller, since each caller treats them differently: shown, swallowed,
// or used to collapse the folder. The folder is taken by value because a coroutine's reference
// parameters may dangle after its first wait.
QCoro::Task<QList<ItemArquivo>> EstadoDoProjetoPainel::_listar(QString pasta) {
  Guarda eu(this, QList<ItemArquivo>());
  GUARDADO(eu, const Clientes c = co_await _clientes());
  const Acesso a = _acesso(c);
  GUARDADO(eu, const QList<ItemArquivo> l = co_await Projetos::instance().listar(pasta, a));
  co_return l;
}

void EstadoDoProjetoPainel::recarregar() { _tarefas.iniciar(recarregarRaiz()); }

// The full reload: drops every listing and collapses the tree before asking for the root.
// `recarregarPreservando` is the gentler way, for when the user's expanded folders should stay.
QCoro::Task<void> EstadoDoProjetoPainel::recarregarRaiz() {
  if (!_projeto) co_return;
  Guarda eu(this);
  const QString raiz = _projeto->caminho;
  const QString identidade = _identidade;
  // While this is set, `recarregarPreservando` stands aside, and `_abrirPastaLocal` knows that a
  // load is already under way.
  _carregandoRaiz = true;
  _erro.clear();
  _cache.clear();
  _expandidas.clear();
  _reconstruir();
  Q_EMIT estadoMudou();
  std::optional<QString> falha;
  QList<ItemArquivo> lista;
  try {
    GUARDADO(eu, QList<ItemArquivo> l = co_await _listar(raiz));
    lista = std::move(l);
  } catch (const std::exception &e) {
    // Only noted here. The members are touched after the check below, because the panel may be
    // gone by the time the exception arrives.
    falha = mensagemDe(e);
  }
  // If the identity changed during the wait, this answer is for a project no longer shown, and
  // storing it would put one project's files into another's tree.
  if (!eu || identidade != _identidade) co_return;
  if (falha) {
    _erro = *falha;
  } else {
    _cache.insert(raiz, lista);
    _tarefas.iniciar(_adiantarFilhos(lista));
  }
  _carregandoRaiz = false;
  _reconstruir();
  Q_EMIT estadoMudou();
}

// On failure the previous listing stays in the cache and only the error is set, so a folder
// already on screen does not go blank.
QCoro::Task<void> EstadoDoProjetoPainel::_recarregarPasta(QString pasta) {
  Guarda eu(this);
  const QString identidade = _identidade;
  std::optional<QString> falha;
  QList<ItemArquivo> lista;
  try {
    GUARDADO(eu, QList<ItemArquivo> l = co_await _listar(pasta));
    lista = std::move(l);
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu || identidade != _identidade) co_return;
  if (falha) _erro = *falha;
  else _cache.insert(pasta, lista);
  _reconstruir();
  Q_EMIT estadoMudou();
}

// Collapses an expanded folder, expands one from the cache, or expands and lists it. If the user
// collapses it while the listing is under way, the result is still cached and the next expansion
// needs no wait.
QCoro::Task<void> EstadoDoProjetoPainel::alternarPasta(ItemArquivo item) {
  Guarda eu(this);
  const QString c = item.caminho;
  // remove() returns true only when the path was there, so this one call is both the test and the
  // collapse.
  if (_expandidas.remove(c)) {
    _reconstruir();
    co_return;
  }
  _expandidas.insert(c);
  if (_cache.contains(c)) {
    _reconstruir();
    co_return;
  }
  _carregando.insert(c);
  _reconstruir();
  const QString identidade = _identidade;
  std::optional<QString> falha;
  QList<ItemArquivo> lista;
  try {
    GUARDADO(eu, QList<ItemArquivo> l = co_await _listar(c));
    lista = std::move(l);
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  // Cleared before the identity check, so that the path does not stay marked as loading after the
  // project has changed.
  _carregando.remove(c);
  if (identidade != _identidade) co_return;
  if (falha) {
    // Collapsed again, so that the next expansion tries again.
    _expandidas.remove(c);
    _erro = *falha;
    Q_EMIT estadoMudou();
  } else {
    _cache.insert(c, lista);
    _tarefas.iniciar(_adiantarFilhos(lista));
  }
  _reconstruir();
}

// Lists ahead some subfolders of a folder just loaded, for projects that are not local, so that
// expanding them can be served from the cache. It does not redraw, as the results only matter once
// a folder is expanded.
QCoro::Task<void> EstadoDoProjetoPainel::_adiantarFilhos(QList<ItemArquivo> listagem) {
  if (!_projeto || _projeto->onde == OndeMora::local) co_return;
  QList<QString> candidatas;
  for (const ItemArquivo &i : listagem) {
    // The limit counts folders chosen, not items looked at. Of 30 suitable folders the first 12
    // are listed and the other 18 wait until they are expanded.
    if (candidatas.size() == 12) break;
    // Folders the tree never shows are never worth a listing.
    if (!i.pasta || pastaNuncaMostrada(i.nome) || _cache.contains(i.caminho) || _adiantadas.contains(i.caminho)) continue;
    // Marked before the listing starts, so that an overlapping prefetch does not ask for the same
    // folder and a failed one is not repeated.
    _adiantadas.insert(i.caminho);
    candidatas << i.caminho;
  }
  if (candidatas.isEmpty()) co_return;
  Guarda eu(this);
  const QString identidade = _identidade;
  // Counts running prefetches, as several may overlap. Each increment needs its decrement below,
  // or `adiantamentosTerminados` would wait forever.
  ++_adiantando;
  for (const QList<QString> &grupo : emGrupos(candidatas)) {
    if (!eu) co_return;
    // The group's listings run at once; the next group waits for them all.
    std::vector<QCoro::Task<void>> idas;
    for (const QString &pasta : grupo) {
      // The lambda captures nothing and takes its values as parameters. Parameters are copied into
      // the coroutine's frame, whereas captures live in the lambda object, a temporary destroyed
      // at the end of this statement while the listing still runs.
      idas.push_back([](QPointer<EstadoDoProjetoPainel> eu, QString pasta, QString identidade) -> QCoro::Task<void> {
        try {
          const QList<ItemArquivo> l = co_await eu->_listar(pasta);
          // An expansion may have listed the folder in the meantime; that listing is kept instead
          // of being overwritten.
          if (eu && identidade == eu->_identidade && !eu->_cache.contains(pasta)) eu->_cache.insert(pasta, l);
        } catch (const std::exception &) {
          // A prefetch that fails shows nothing.
        }
      }(QPointer<EstadoDoProjetoPainel>(this), pasta, identidade));
    }
    // The tasks began running when they were created, so awaiting them in turn takes about as long
    // as the slowest, not the sum of all.
    for (QCoro::Task<void> &ida : idas) co_await std::move(ida);
    // Leaves the loop instead of returning, so that the counter is still brought down when the
    // project has changed.
    if (!eu || identidade != _identidade) break;
  }
  if (!eu) co_return;
  if (--_adiantando == 0) Q_EMIT _adiantou();
}

// Tests the counter again after each signal, because another prefetch may have started before this
// coroutine resumed.
QCoro::Task<void> EstadoDoProjetoPainel::adiantamentosTerminados() {
  while (_adiantando > 0) co_await ProximoSinal(this, &EstadoDoProjetoPainel::_adiantou);
}

// Refreshes the root and the expanded folders without collapsing anything. The new listings are
// gathered apart and put in the cache only when all have arrived: with two expanded folders, three
// listings must succeed or none is replaced. A failure shows no message, as the user did not ask
// for this reload.
QCoro::Task<void> EstadoDoProjetoPainel::recarregarPreservando() {
  if (!_projeto || _carregandoRaiz) co_return;
  Guarda eu(this);
  const QString identidade = _identidade;
  QStringList caminhos{_projeto->caminho};
  // The paths are copied out because the user may expand or collapse folders during the waits
  // below, which would invalidate an iteration over the set.
  for (const QString &c : _expandidas) caminhos << c;
  QHash<QString, QList<ItemArquivo>> novas;
  try {
    for (const QString &c : caminhos) {
      GUARDADO(eu, QList<ItemArquivo> l = co_await _listar(c));
      novas.insert(c, l);
    }
  } catch (const std::exception &) {
    co_return;
  }
  if (!eu || identidade != _identidade) co_return;
  for (auto it = novas.cbegin(); it != novas.cend(); ++it) _cache.insert(it.key(), it.value());
  _reconstruir();
}

// Finds an item among the listings already loaded, first in its parent's and then in all of them.
// A path never listed gives nothing, and that includes the project's root, which is in no listing
// of its own.
std::optional<ItemArquivo> EstadoDoProjetoPainel::itemDe(const QString &caminho) const {
  const auto buscar = [&](const QList<ItemArquivo> &l) -> std::optional<ItemArquivo> {
    for (const ItemArquivo &i : l)
      if (i.caminho == caminho) return i;
    return std::nullopt;
  };
  if (auto i = buscar(_cache.value(pastaPai(caminho)))) return i;
  for (const auto &l : _cache)
    if (auto i = buscar(l)) return i;
  return std::nullopt;
}

void EstadoDoProjetoPainel::selecionar(const QString &caminho) {
  _selecionado = caminho;
  _reconstruir();
}

void EstadoDoProjetoPainel::abrirItem(const QString &caminho) {
  const std::optional<ItemArquivo> i = itemDe(caminho);
  if (!i) return;
  if (i->pasta) _tarefas.iniciar(alternarPasta(*i));
  else _tarefas.iniciar(abrirArquivoItem(*i));
}

void EstadoDoProjetoPainel::alternar(const QString &caminho) {
  const std::optional<ItemArquivo> i = itemDe(caminho);
  if (i && i->pasta) _tarefas.iniciar(alternarPasta(*i));
}

// Builds the menu for one item, with each flag combining what the file is with what the project
// and hooks allow. Running and testing need the task hook and are not offered on a network folder.
// An item no longer in the cache gets an empty menu.
QVariantList EstadoDoProjetoPainel::opcoesDe(const QString &caminho) const {
  const std::optional<ItemArquivo> i = itemDe(caminho);
  if (!i || !_projeto) return {};
  const bool naRede = _projeto->onde == OndeMora::rede;
  const bool tarefas = bool(ganchos().tarefas.iniciar);
  FlagsDoItem f;
  f.podeEditar = podeEditar();
  f.abreEmIde = podeAbrirEmIde();
  f.executavel = tarefas && !naRede && arquivoExecutavelNoVexora(i->nome);
  f.teste = tarefas && !naRede && arquivoDeTesteNoVexora(i->nome);
  const auto &visivel = ganchos().previa.ehVisivel;
  f.previa = comPrevia() && visivel && visivel(i->nome);
  QVariantList r;
  // An option without an action carries an empty action name, and an empty text is not sent
  // through translation.
  for (const OpcaoDoItem &o : opcoesDoItem(*i, f))
    r << QVariantMap{{QStringLiteral("acao"), o.acao ? nomeDe(*o.acao) : QString()},
                     {QStringLiteral("texto"), o.texto.isEmpty() ? QString() : t(o.texto)},
                     {QStringLiteral("icone"), o.icone},
                     {QStringLiteral("perigosa"), o.perigosa}};
  return r;
}

// Takes the action name handed out by `opcoesDe`. The item is looked up again, since the tree may
// have changed while the menu was open; an unknown path or name does nothing.
void EstadoDoProjetoPainel::agir(const QString &caminho, const QString &nome) {
  const std::optional<ItemArquivo> i = itemDe(caminho);
  const std::optional<AcaoItem> acao = acaoItemDeNome(nome);
  if (!i || !acao) return;
  switch (*acao) {
  case AcaoItem::abrir: abrirItem(caminho); break;
  case AcaoItem::visualizar: _tarefas.iniciar(visualizarArquivo(*i)); break;
  case AcaoItem::baixar: _tarefas.iniciar(baixarItem(*i)); break;
  case AcaoItem::abrirNoVexora: _tarefas.iniciar(_abrirPrevia(*i, QStringLiteral("vexora"), std::nullopt)); break;
  case AcaoItem::abrirNoNavegador:
    _tarefas.iniciar(_abrirPrevia(*i, QStringLiteral("navegadorPadrao"), std::nullopt));
    break;
  case AcaoItem::abrirEmIde: abrirEmIde(i->caminho); break;
  case AcaoItem::executar: _tarefas.iniciar(executarItem(*i, false)); break;
  case AcaoItem::testar: _tarefas.iniciar(executarItem(*i, true)); break;
  case AcaoItem::novoArquivo: _tarefas.iniciar(iniciarCriacao(i->caminho, false)); break;
  case AcaoItem::novaPasta: _tarefas.iniciar(iniciarCriacao(i->caminho, true)); break;
  case AcaoItem::renomear:
    // A rename carries the item and no target folder, while a creation carries a target folder and
    // no item. `confirmarEdicao` tells the two apart by that.
    if (podeEditar()) _prepararEdicao({*i, QString(), i->pasta}, i->nome);
    break;
  case AcaoItem::excluir: _tarefas.iniciar(excluirItem(*i)); break;
  }
}

void EstadoDoProjetoPainel::criarNaRaiz(bool pasta) {
  // The root is passed as a path because `itemDe` cannot find it.
  if (_projeto && podeEditar()) _tarefas.iniciar(iniciarCriacao(_projeto->caminho, pasta));
}

// The folder is listed and expanded before the edit begins, so that the name field has its place
// among the folder's children.
QCoro::Task<void> EstadoDoProjetoPainel::iniciarCriacao(QString pasta, bool ehPasta) {
  Guarda eu(this);
  if (!_cache.contains(pasta)) {
    GUARDADO(eu, co_await _recarregarPasta(pasta));
  }
  _expandidas.insert(pasta);
  _prepararEdicao({std::nullopt, pasta, ehPasta}, QString());
}

// Replaces any edit already open, along with its text and error. Renaming also selects the item;
// creating leaves the selection alone.
void EstadoDoProjetoPainel::_prepararEdicao(EdicaoNaArvore e, const QString &texto) {
  if (e.item) _selecionado = e.item->caminho;
  _edicao = std::move(e);
  _nomeEmEdicao = texto;
  _erroDoNome.clear();
  _reconstruir();
  Q_EMIT edicaoMudou();
}

void EstadoDoProjetoPainel::setNomeEmEdicao(const QString &n) {
  if (_nomeEmEdicao == n) return;
  _nomeEmEdicao = n;
  Q_EMIT edicaoMudou();
}

// Also closes the field after a successful change, not only when the user gives up.
void EstadoDoProjetoPainel::cancelarNome() {
  if (!_edicao) return;
  _edicao.reset();
  _nomeEmEdicao.clear();
  _erroDoNome.clear();
  _reconstruir();
  Q_EMIT edicaoMudou();
}

void EstadoDoProjetoPainel::confirmarNome() { _tarefas.iniciar(confirmarEdicao()); }

// Runs one change at a time; a second one is refused, not queued. Failures are announced here and
// not thrown on, so callers learn of success only through a variable that the operation fills at
// its end. Taking the function by value keeps its captures alive for as long as the coroutine made
// from it runs.
QCoro::Task<void> EstadoDoProjetoPainel::_mutacao(std::function<QCoro::Task<void>()> operacao) {
  if (_ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  Q_EMIT estadoMudou();
  std::optional<QString> falha;
  try {
    GUARDADO(eu, co_await operacao());
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) Q_EMIT avisar(*falha, 4000);
  _ocupado = false;
  Q_EMIT estadoMudou();
}

// Finishes a rename or a creation: checks the name, makes the change, drops stale paths, reloads
// the parent and selects the result.
QCoro::Task<void> EstadoDoProjetoPainel::confirmarEdicao() {
  if (!_edicao || _ocupado || !_projeto) co_return;
  Guarda eu(this);
  QString nome;
  try {
    nome = Projetos::validarNome(_nomeEmEdicao);
  } catch (const std::exception &e) {
    // A rejected name is reported at the field, which stays open with the typed text.
    _erroDoNome = t(mensagemDe(e));
    Q_EMIT edicaoMudou();
    co_return;
  }
  // A copy, because `cancelarNome` resets `_edicao` below while these details are still needed.
  const EdicaoNaArvore e = *_edicao;
  // An unchanged name just closes the field, with no file operation.
  if (e.item && nome == e.item->nome) {
    cancelarNome();
    co_return;
  }
  const QString pai = e.item ? pastaPai(e.item->caminho) : e.pastaAlvo;
  // Read now, since the old paths are removed from the expanded set after the rename.
  const bool expandidaAntes = e.item && e.item->pasta && _expandidas.contains(e.item->caminho);
  std::optional<ItemArquivo> novo;
  const std::function<QCoro::Task<void>()> operacao = [this, &novo, &e, &nome, &pai]() -> QCoro::Task<void> {
    const Clientes c = co_await _clientes();
    const Acesso a = _acesso(c);
    Projetos &p = Projetos::instance();
    ItemArquivo i;
    if (e.item) i = co_await p.renomear(*e.item, nome, a);
    else if (e.pasta) i = co_await p.criarPasta(pai, nome, a);
    else i = co_await p.criarArquivo(pai, nome, a);
    novo = i;
  };
  GUARDADO(eu, co_await _mutacao(operacao));
  // Nothing was filled in, so the change failed or was refused; the field stays open for another
  // try.
  if (!novo) co_return;
  if (e.item && e.item->pasta) {
    const QString velho = e.item->caminho;
    // Renaming a folder makes every path under it stale: after "/p/old" becomes "/p/new",
    // "/p/old/x" names nothing. Such paths leave both containers, and erase() gives the next
    // iterator, so the step forward happens only when an entry is kept.
    for (auto it = _expandidas.begin(); it != _expandidas.end();) it = dentroDe(*it, velho) ? _expandidas.erase(it) : ++it;
    for (auto it = _cache.begin(); it != _cache.end();) it = dentroDe(it.key(), velho) ? _cache.erase(it) : ++it;
  }
  cancelarNome();
  GUARDADO(eu, co_await _recarregarPasta(pai));
  _selecionado = novo->caminho;
  if (novo->pasta && (!e.item || expandidaAntes)) {
    _expandidas.insert(novo->caminho);
    // A new folder is empty, so an empty listing is already right. For a renamed one that had been
    // expanded it is a placeholder until the last line loads the real content.
    if (!_cache.contains(novo->caminho)) _cache.insert(novo->caminho, {});
  }
  _reconstruir();
  if (e.item && expandidaAntes) co_await _recarregarPasta(novo->caminho);
}

// A quick test for use while dragging. Dropping an item on the folder it is already in passes here
// and is settled in `moverPara`.
bool EstadoDoProjetoPainel::aceitaSoltar(const QString &origem, const QString &pasta) const {
  return podeEditar() && !origem.isEmpty() && origem != pasta;
}

void EstadoDoProjetoPainel::soltar(const QString &origem, const QString &pasta) {
  const std::optional<ItemArquivo> i = itemDe(origem);
  if (i && aceitaSoltar(origem, pasta)) _tarefas.iniciar(moverPara(*i, pasta));
}

QCoro::Task<void> EstadoDoProjetoPainel::moverPara(ItemArquivo item, QString pasta) {
  if (!_projeto || _ocupado) co_return;
  Guarda eu(this);
  QString destino;
  try {
    // Works out the full destination first, and an invalid one is reported before any operation
    // starts.
    destino = Projetos::caminhoFilho(pasta, item.nome, *_projeto);
  } catch (const std::exception &e) {
    Q_EMIT avisar(t(mensagemDe(e)), 4000);
    co_return;
  }
  // Dropping "/p/a.txt" on "/p" leads back to "/p/a.txt", so there is nothing to move.
  if (destino == item.caminho) co_return;
  std::optional<ItemArquivo> movido;
  const std::function<QCoro::Task<void>()> operacao = [this, &movido, &item, &destino]() -> QCoro::Task<void> {
    const Clientes c = co_await _clientes();
    const ItemArquivo i = co_await Projetos::instance().mover(item, destino, _acesso(c));
    movido = i;
  };
  GUARDADO(eu, co_await _mutacao(operacao));
  if (!movido) co_return;
  // Reloading from the root refreshes the source and target folders together, at the price of
  // collapsing the tree.
  GUARDADO(eu, co_await recarregarRaiz());
  Q_EMIT avisar(nomeLegivel(item.nome) + u' ' + t(QStringLiteral("movido com segurança")), 2000);
}

// Puts a question to the view and waits for the answer carrying the same request name; answers to
// other requests are passed over. The wait begins after the signal has been delivered, so the
// answer has to come later, not from inside the slot. A wait that ends without an answer counts as
// no.
QCoro::Task<bool> EstadoDoProjetoPainel::_perguntar(QString pedido, QVariantMap dados) {
  Q_EMIT perguntar(pedido, dados);
  const auto resposta =
      co_await ProximoSinal(this, &EstadoDoProjetoPainel::respondido,
                            [pedido](const QString &p, bool) { return p == pedido; });
  co_return resposta && std::get<1>(*resposta);
}

void EstadoDoProjetoPainel::responder(const QString &pedido, bool sim) { Q_EMIT respondido(pedido, sim); }

QCoro::Task<void> EstadoDoProjetoPainel::excluirItem(ItemArquivo item) {
  if (!_projeto || _ocupado) co_return;
  Guarda eu(this);
  const QVariantMap dados{{QStringLiteral("nome"), nomeLegivel(item.nome)}};
  GUARDADO(eu, const bool sim = co_await _perguntar(QStringLiteral("excluir"), dados));
  if (!sim) co_return;
  QString novo;
  const std::function<QCoro::Task<void>()> operacao = [this, &novo, &item]() -> QCoro::Task<void> {
    const Clientes c = co_await _clientes();
    const QString n = co_await Projetos::instance().moverParaLixeira(item, _acesso(c));
    novo = n;
  };
  GUARDADO(eu, co_await _mutacao(operacao));
  // Still empty when the operation failed or was refused, and then there is nothing to reload or
  // announce.
  if (novo.isEmpty()) co_return;
  GUARDADO(eu, co_await recarregarRaiz());
  // The bar's action copies where the item went.
  AvisoFlutuante aviso;
  aviso.mensagem = t(QStringLiteral("Item movido para a lixeira do projeto."));
  aviso.rotuloDaAcao = t(QStringLiteral("Ver caminho"));
  // The path is captured by value because the notice outlives this coroutine.
  aviso.acao = [novo] {
    if (const auto &copiar = ganchos().telas.copiar) copiar(novo);
  };
  AvisosFlutuantes::instance().substituir(aviso);
}


// Builds a command from the file's path relative to the project. A folder, a network project or a
// file without a suitable command ends here without a message.
QCoro::Task<void> EstadoDoProjetoPainel::executarItem(ItemArquivo item, bool teste) {
  if (!_projeto || item.pasta || _projeto->onde == OndeMora::rede) co_return;
  const std::optional<QString> comando =
      comandoContextualDoArquivo(relativoAoProjeto(item.caminho, _projeto->caminho), teste);
  if (!comando) co_return;
  const QString titulo = t(teste ? QStringLiteral("Testar") : QStringLiteral("Executar")) + u' ' + item.nome;
  co_await _iniciarTarefa(*comando, titulo, QString());
}

// The success text also chooses the reaction. Empty means the tasks panel opens with a general
// notice; otherwise it is a prefix for the id, so "Tarefa iniciada: " and id "42" show "Tarefa
// iniciada: 42".
QCoro::Task<void> EstadoDoProjetoPainel::_iniciarTarefa(QString comando, QString titulo, QString sucesso) {
  const auto &iniciar = ganchos().tarefas.iniciar;
  if (!_projeto || !iniciar) co_return;
  Guarda eu(this);
  std::optional<QString> falha;
  QString id;
  try {
    GUARDADO(eu, const QString i = co_await iniciar(comando, _conversaId, titulo, _projeto->caminho));
    id = i;
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT avisar(*falha, 4000);
  } else if (sucesso.isEmpty()) {
    // A file's run shows beside the conversation with its other tasks.
    AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas);
    Q_EMIT avisar(t(QStringLiteral("Execução iniciada em segundo plano.")), 4000);
  } else {
    Q_EMIT avisar(sucesso + id, 4000);
  }
}

// The item is built from the change itself, as its folder may never have been listed. A removed
// file has nothing to open.
void EstadoDoProjetoPainel::abrirMudanca(int indice) {
  if (indice < 0 || indice >= _mudancas.size() || !_projeto) return;
  const MudancaObservada &m = _mudancas[indice];
  if (m.tipo == TipoMudancaObservada::removida) return;
  ItemArquivo i;
  i.nome = ultimoSegmento(m.caminho);
  i.caminho = caminhoNoProjeto(_projeto->caminho, m.caminho);
  _tarefas.iniciar(abrirArquivoItem(i));
}

void EstadoDoProjetoPainel::navegarPara(const QString &pasta, bool fecharEditor) {
  _tarefas.iniciar(navegarParaPasta(pasta, fecharEditor));
}

// Reveals a folder by expanding its ancestors and then loading those not yet cached. The question
// about unsaved text comes first, so a refusal leaves the tree as it was.
QCoro::Task<void> EstadoDoProjetoPainel::navegarParaPasta(QString pasta, bool fecharEditor) {
  if (!_projeto) co_return;
  Guarda eu(this);
  if (fecharEditor) {
    GUARDADO(eu, const bool pode = co_await _podeFecharEditor());
    if (!pode) co_return;
  }
  const QStringList ancestrais = ancestraisDaPasta(_projeto->caminho, pasta);
  for (const QString &a : ancestrais) _expandidas.insert(a);
  _selecionado = pasta;
  // An active filter could hide the folder being shown, so it is cleared.
  if (!_filtro.isEmpty()) {
    _filtro.clear();
    Q_EMIT filtroMudou();
  }
  if (fecharEditor) _limparEditor();
  _reconstruir();
  for (const QString &a : ancestrais)
    if (!_cache.contains(a)) {
      GUARDADO(eu, co_await _recarregarPasta(a));
    }
}

QVariantList EstadoDoProjetoPainel::segmentosDoEditor() const {
  QVariantList r;
  if (!_projeto || !_editor.aberto()) return r;
  const auto segmentos = icones::segmentosDoCaminho(_editor.caminho(), _projeto->nome, _projeto->caminho);
  // Only the last segment is the file itself: three segments give folder, folder, not folder.
  for (qsizetype i = 0; i < segmentos.size(); ++i)
    r << QVariantMap{{QStringLiteral("rotulo"), nomeLegivel(segmentos[i].rotulo)},
                     {QStringLiteral("caminho"), segmentos[i].caminho},
                     {QStringLiteral("pasta"), i + 1 < segmentos.size()}};
  return r;
}

void EstadoDoProjetoPainel::fecharProjeto() { _tarefas.iniciar(_fecharProjeto()); }

QCoro::Task<void> EstadoDoProjetoPainel::_fecharProjeto() {
  Guarda eu(this);
  GUARDADO(eu, const bool pode = co_await _podeFecharEditor());
  if (!pode) co_return;
  _limparEditor();
  // A conversation's panel only hides; the project stays open.
  if (!_conversaId.isEmpty() || _explicito) {
    Q_EMIT fechar();
    co_return;
  }
  co_await Projetos::instance().fechar();
}

void EstadoDoProjetoPainel::abrirPastaLocal() { _tarefas.iniciar(_abrirPastaLocal()); }

QCoro::Task<void> EstadoDoProjetoPainel::_abrirPastaLocal() {
  const auto &abrir = ganchos().telas.abrirPastaLocal;
  if (!abrir) co_return;
  Guarda eu(this);
  GUARDADO(eu, co_await abrir());
  // Brings the new project in at once. If it started a root load, `_carregandoRaiz` is already
  // set, because a QCoro task runs up to its first wait on creation. Choosing the same folder
  // again changes no identity and loads nothing, so the next line does the reload.
  _mudou();
  if (_projeto && !_carregandoRaiz) co_await recarregarRaiz();
}

void EstadoDoProjetoPainel::abrirPastaRemota() { _tarefas.iniciar(_abrirPastaRemota()); }

QCoro::Task<void> EstadoDoProjetoPainel::_abrirPastaRemota() {
  const auto &pasta = ganchos().conexoes.pastaNoServidor;
  if (!pasta) co_return;
  Guarda eu(this);
  GUARDADO(eu, const std::optional<Projeto> p = co_await pasta());
  if (!p) co_return;
  GUARDADO(eu, co_await Projetos::instance().abrir(*p));
  _mudou();
}

// ---------------------------------------------------------------- editor

QString EstadoDoProjetoPainel::_chaveDaPosicao(const QString &caminho) const {
  // The conversation is part of the key, so the same file keeps a separate position in each one,
  // as in "c1|id|/p/a.cpp".
  return _conversaId + u'|' + _identidade + u'|' + caminho;
}

void EstadoDoProjetoPainel::abrirArquivo(const QString &caminho) {
  const std::optional<ItemArquivo> i = itemDe(caminho);
  if (i && !i->pasta) _tarefas.iniciar(abrirArquivoItem(*i));
}

// Must be awaited before the editor is closed or given another file. Without unsaved text it
// agrees at once; otherwise the user's answer decides.
QCoro::Task<bool> EstadoDoProjetoPainel::_podeFecharEditor() {
  if (!_editor.alterado()) co_return true;
  Guarda eu(this, true);
  const QVariantMap nada;
  GUARDADO(eu, const bool sim = co_await _perguntar(QStringLiteral("descartar"), nada));
  co_return sim;
}

// Reads the file completely before touching the editor, so a failure leaves the previous file
// open. A local file's size is checked before reading; for the others the limit can be tested only
// once the bytes are here.
QCoro::Task<void> EstadoDoProjetoPainel::abrirArquivoItem(ItemArquivo item) {
  if (!_projeto) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool pode = co_await _podeFecharEditor());
  if (!pode) co_return;
  const bool local = _projeto->onde == OndeMora::local;
  QString texto, aviso;
  std::optional<QString> falha;
  try {
    GUARDADO(eu, const Clientes c = co_await _clientes());
    const Acesso a = _acesso(c);
    Projetos &p = Projetos::instance();
    std::optional<qint64> tamanho;
    if (local) {
      GUARDADO(eu, const std::optional<qint64> n = co_await p.tamanho(item.caminho, a));
      if (!n) throw std::runtime_error(QString(QStringLiteral("Arquivo não encontrado: ") + item.caminho).toStdString());
      tamanho = n;
    }
    // A file cut at the reading limit, or not UTF-8, opens read-only: one
    // save would replace it with its first part, or with replaced bytes.
    const QString cortado = QStringLiteral("Arquivo maior que 400 KB: mostrado até o corte e só para leitura, "
                                           "para que salvar não apague o resto.");
    if (tamanho && *tamanho > Projetos::corteDeLeitura) {
      GUARDADO(eu, const QString lido = co_await p.ler(item.caminho, a));
      texto = lido;
      aviso = cortado;
    } else {
      GUARDADO(eu, QByteArray bytes = co_await p.lerBytes(item.caminho, a));
      if (bytes.size() > Projetos::corteDeLeitura) {
        // The cut is made in bytes and may split a character, which then decodes as a replacement
        // mark. That does no harm to the file, since this text is opened read-only.
        bytes.truncate(Projetos::corteDeLeitura);
        texto = QString::fromUtf8(bytes) + QStringLiteral("\n\n[... arquivo cortado em 400 KB ...]");
        aviso = cortado;
      } else {
        // With this flag a leading byte order mark stays in the text as U+FEFF; by default the
        // decoder would drop it and the editor could not tell that the file had one.
        QStringDecoder d(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        texto = d(bytes);
        // The conversion happens in the assignment above, so the error state means something only
        // after it.
        if (d.hasError())
          aviso = QStringLiteral("Este arquivo não é UTF-8: mostrado só para leitura, para que salvar não o corrompa.");
      }
    }
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT avisar(t(*falha), 4000);
    co_return;
  }
  _editor.abrir({item, texto, aviso.isEmpty() ? QString() : t(aviso)}, _chaveDaPosicao(item.caminho));
  _selecionado = item.caminho;
  // The problems listed so far belong to the file that was open before.
  _problemas.clear();
  Q_EMIT problemasMudaram();
  _reconstruir();
  Q_EMIT estadoMudou();
}

void EstadoDoProjetoPainel::fecharEditor() {
  // The pointer goes in as a parameter for the same reason as in `_adiantarFilhos`: a capture
  // would not survive the temporary lambda.
  _tarefas.iniciar([](QPointer<EstadoDoProjetoPainel> eu) -> QCoro::Task<void> {
    const bool pode = co_await eu->_podeFecharEditor();
    if (eu && pode) eu->_limparEditor();
  }(this));
}

void EstadoDoProjetoPainel::_limparEditor() {
  _editor.fechar();
  _problemas.clear();
  Q_EMIT problemasMudaram();
  Q_EMIT estadoMudou();
}

void EstadoDoProjetoPainel::salvar() { _tarefas.iniciar(salvarArquivo()); }

QCoro::Task<void> EstadoDoProjetoPainel::salvarArquivo() {
  // Ctrl+S reaches here even when the button is off; this is what stops it.
  if (!_editor.aberto() || _editor.salvando() || !_editor.alterado() || _editor.somenteLeitura() || !editavel())
    co_return;
  Guarda eu(this);
  const ItemArquivo item = *_editor.item();
  // Identifies this opening of the editor, so that the end of the save can tell whether another
  // file has taken its place.
  const int vez = _editor.vez();
  // Both texts are taken before the wait, since typing can go on during the save. `gravado` later
  // receives this exact text, so whatever was typed afterwards still counts as unsaved.
  const QString texto = _editor.texto();
  const QString doArquivo = _editor.textoParaGravar();
  _editor.definirSalvando(true);
  std::optional<QString> falha;
  try {
    GUARDADO(eu, const Clientes c = co_await _clientes());
    const Acesso a = _acesso(c);
    GUARDADO(eu, co_await Projetos::instance().gravar(item.caminho, doArquivo, a));
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) {
    _editor.definirErro(t(*falha));
  } else {
    // Another file opened meanwhile is not marked saved.
    if (_editor.vez() == vez) _editor.gravado(texto);
    Q_EMIT avisar(t(QStringLiteral("Arquivo salvo")), 900);
  }
  _editor.definirSalvando(false);
}

QCoro::Task<void> EstadoDoProjetoPainel::_abrirPrevia(ItemArquivo item, QString destino,
                                                      std::optional<QString> conteudo) {
  const auto &abrir = ganchos().previa.abrir;
  if (!_projeto || !abrir) co_return;
  Guarda eu(this);
  std::optional<QString> falha;
  try {
    GUARDADO(eu, co_await abrir(item, *_projeto, destino, _conversaId, conteudo));
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (eu && falha) Q_EMIT avisar(t(QStringLiteral("Não consegui abrir a prévia")) + QStringLiteral(": ") + *falha, 4000);
}

void EstadoDoProjetoPainel::testarArquivo(const QString &destino) {
  if (!_editor.aberto()) return;
  // Unsaved text goes along, so the preview shows what is in the editor without saving it; with no
  // changes, no content is passed.
  const std::optional<QString> conteudo = _editor.alterado() ? std::optional<QString>(_editor.texto()) : std::nullopt;
  _tarefas.iniciar(_abrirPrevia(*_editor.item(), destino, conteudo));
}

QCoro::Task<void> EstadoDoProjetoPainel::visualizarArquivo(ItemArquivo item) {
  if (item.pasta || !links::arquivoPodeSerVisualizado(item.nome) || !_projeto) co_return;
  Guarda eu(this);
  ArquivoVisualizavel a;
  a.nome = item.nome;
  a.id = item.caminho;
  std::optional<QString> falha;
  try {
    // A local file is shown from where it is. Anything else is read through `Projetos` and placed
    // in a temporary copy, because the viewer takes a path.
    if (_projeto->onde == OndeMora::local && QFileInfo(item.caminho).isFile()) {
      a.caminho = item.caminho;
    } else {
      GUARDADO(eu, const Clientes c = co_await _clientes());
      const Acesso acesso = _acesso(c);
      GUARDADO(eu, const QByteArray bytes = co_await Projetos::instance().lerBytes(item.caminho, acesso));
      // The extension is kept on the copy: "Foto.PNG" gives "png", and a name without a dot gives
      // none.
      const QString ext = item.nome.contains(u'.') ? item.nome.mid(item.nome.lastIndexOf(u'.') + 1).toLower() : QString();
      a.caminho = copiaTemporaria(QStringLiteral("vexora-view-") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
                                      (ext.isEmpty() ? QString() : u'.' + ext),
                                  bytes);
      if (arquivoTextual(item.nome)) a.texto = QString::fromUtf8(bytes);
    }
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT avisar(t(QStringLiteral("Não consegui abrir a prévia")) + QStringLiteral(": ") + *falha, 4000);
    co_return;
  }
  VisualizadoresDeArquivo::instance().definir(a, _conversaId.isEmpty() ? std::nullopt : std::optional(_conversaId));
  AreaTrabalho::instance().mostrarPainelEm(Painel::arquivo);
}

QCoro::Task<void> EstadoDoProjetoPainel::baixarItem(ItemArquivo item) {
  if (item.pasta || !_projeto) co_return;
  Guarda eu(this);
  QString fonte;
  std::optional<QString> falha;
  try {
    if (_projeto->onde == OndeMora::local && QFileInfo(item.caminho).isFile()) {
      fonte = item.caminho;
    } else {
      GUARDADO(eu, const Clientes c = co_await _clientes());
      const Acesso acesso = _acesso(c);
      GUARDADO(eu, const QByteArray bytes = co_await Projetos::instance().lerBytes(item.caminho, acesso));
      fonte = copiaTemporaria(QStringLiteral("vexora-download-") +
                                  QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' + item.nome,
                              bytes);
    }
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT avisar(t(QStringLiteral("Não consegui baixar o arquivo")) + QStringLiteral(": ") + *falha, 4000);
    co_return;
  }
  // The panel only offers a readable source and a name; whoever receives the signal does the
  // saving.
  Q_EMIT baixar(fonte, item.nome);
}

// ---------------------------------------------------------------- external editors

bool EstadoDoProjetoPainel::podeAbrirEmIde() const {
  // The order matters, as `local()` is tested before `_projeto` is dereferenced. The folder must
  // also exist on this disk, since an outside program will be given its path.
  return local() && Projetos::instance().daquiMesmo(*_projeto) && QFileInfo(_projeto->caminho).isDir();
}

QVariantList EstadoDoProjetoPainel::editoresExternos() const {
  QVariantList r;
  for (const IdeExterna &e : _editoresExternos)
    r << QVariantMap{{QStringLiteral("id"), e.id}, {QStringLiteral("nome"), e.nome}};
  return r;
}

void EstadoDoProjetoPainel::abrirEmIde(const QString &caminho) {
  if (!podeAbrirEmIde()) return;
  // An empty path means that no file was chosen, and `abrirNoEditorExterno` then falls back to the
  // one in the editor.
  _arquivoParaIde = caminho.isEmpty() ? std::nullopt : std::optional<QString>(caminho);
  // The sheet opens before detection starts and is filled by the `editoresMudaram` signals.
  Q_EMIT folha(QStringLiteral("editores"), raiz());
  _tarefas.iniciar(detectarEditores());
}

QCoro::Task<void> EstadoDoProjetoPainel::detectarEditores() {
  // A detection already running will serve this request too; a second one would clear the list
  // under it.
  if (_detectandoEditores) co_return;
  Guarda eu(this);
  _detectandoEditores = true;
  _editoresExternos.clear();
  Q_EMIT editoresMudaram();
  GUARDADO(eu, const QList<IdeExterna> achados = co_await IdeExternas::detectar());
  _editoresExternos = achados;
  _detectandoEditores = false;
  Q_EMIT editoresMudaram();
}

void EstadoDoProjetoPainel::abrirNoEditorExterno(int indice) {
  if (indice < 0 || indice >= _editoresExternos.size() || !podeAbrirEmIde()) return;
  const IdeExterna &ide = _editoresExternos.at(indice);
  // The file chosen in the tree comes first, then the one open in the editor; with neither, only
  // the project folder is opened.
  const std::optional<QString> arquivo =
      _arquivoParaIde ? _arquivoParaIde : _editor.aberto() ? std::optional<QString>(_editor.caminho()) : std::nullopt;
  // The editor's entry is copied into the coroutine, so a new detection can clear the list
  // meanwhile.
  _tarefas.iniciar(abrirNoEditor(ide, arquivo));
}

QCoro::Task<void> EstadoDoProjetoPainel::abrirNoEditor(IdeExterna ide, std::optional<QString> arquivo) {
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await ide.abrir(arquivo, raiz()));
    Q_EMIT avisar(t(QStringLiteral("Projeto aberto no")) + u' ' + ide.nome, 2000);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT avisar(t(QStringLiteral("Não consegui abrir o editor")) + QStringLiteral(": ") + mensagemDe(e), 4000);
  }
}

void EstadoDoProjetoPainel::abrirPastaNoSistema() {
  const auto &abrir = ganchos().telas.abrirPastaNoSistema;
  if (!abrir || !podeAbrirEmIde()) return;
  // A returned value is the reason for failure; an empty result means that it worked.
  if (const std::optional<QString> falha = abrir(raiz()))
    Q_EMIT avisar(t(QStringLiteral("Não consegui abrir a pasta")) + QStringLiteral(": ") + *falha, 4000);
}

// ---------------------------------------------------------------- problems

QVariantList EstadoDoProjetoPainel::problemas() const {
  QVariantList r;
  for (const ProblemaCodigo &p : _problemas)
    r << QVariantMap{{QStringLiteral("mensagem"), p.mensagem},
                     {QStringLiteral("severidade"), severidadeDe(p.severidade)},
                     {QStringLiteral("linha"), p.linha},
                     {QStringLiteral("coluna"), p.coluna},
                     {QStringLiteral("subtitulo"), QString(ultimoSegmento(p.caminho) + QStringLiteral(" · ") + t(QStringLiteral("Linha")) +
                                                       u' ' + QString::number(p.linha) + QStringLiteral(", ") +
                                                       t(QStringLiteral("Coluna")).toLower() + u' ' + QString::number(p.coluna) +
                                                       (p.codigo.isEmpty() ? QString() : QStringLiteral(" · ") + p.codigo))}};
  return r;
}

void EstadoDoProjetoPainel::mostrarDiff() {
  if (_editor.aberto()) Q_EMIT folha(QStringLiteral("diff"), _editor.diff());
}

void EstadoDoProjetoPainel::analisarProblemas() { _tarefas.iniciar(analisar()); }

QCoro::Task<void> EstadoDoProjetoPainel::analisar() {
  const auto &diagnosticar = ganchos().codigo.diagnosticar;
  if (!_projeto || !_editor.aberto() || _projeto->onde != OndeMora::local || !diagnosticar || _analisando) co_return;
  // The diagnosis is given the file's path, not the editor's text, so unsaved changes would make
  // the lines disagree with what is on screen.
  if (_editor.alterado()) {
    Q_EMIT avisar(t(QStringLiteral("Salve o arquivo antes de analisar.")), 4000);
    co_return;
  }
  Guarda eu(this);
  const QString caminho = _editor.caminho();
  _analisando = true;
  Q_EMIT problemasMudaram();
  std::optional<QString> falha;
  QList<ProblemaCodigo> novos;
  try {
    GUARDADO(eu, const Json dados = co_await diagnosticar(caminho, _projeto->caminho));
    novos = problemasDoLsp(dados, caminho);
  } catch (const std::exception &e) {
    falha = mensagemDe(e);
  }
  if (!eu) co_return;
  // Released before the outcome is examined, so a failure also allows another analysis.
  _analisando = false;
  if (falha) {
    Q_EMIT avisar(*falha, 4000);
    Q_EMIT problemasMudaram();
    co_return;
  }
  // A stable sort keeps problems of equal severity in the order in which they were reported.
  std::stable_sort(novos.begin(), novos.end(),
                   [](const ProblemaCodigo &a, const ProblemaCodigo &b) { return a.severidade < b.severidade; });
  _problemas = novos;
  Q_EMIT problemasMudaram();
  Q_EMIT folha(QStringLiteral("problemas"), problemas());
}

// ---------------------------------------------------------------- sheets

void EstadoDoProjetoPainel::abrirExecucoes() { _tarefas.iniciar(carregarExecucoes()); }

QCoro::Task<void> EstadoDoProjetoPainel::carregarExecucoes() {
  if (!local()) co_return;
  Guarda eu(this);
  GUARDADO(eu, const QList<ConfiguracaoExecucaoProjeto> c = co_await ConfiguracoesExecucaoProjeto::descobrir(raiz()));
  // The list and its map for the view are filled in the same order, because the sheet answers with
  // an index that `_rodarConfiguracao` uses on this list.
  _execucoes = c;
  _execucoesMapa.clear();
  for (const ConfiguracaoExecucaoProjeto &x : c)
    _execucoesMapa << QVariantMap{{QStringLiteral("nome"), x.nome},
                                  {QStringLiteral("subtitulo"), QString(x.origem + QStringLiteral(" · ") + x.comando)},
                                  {QStringLiteral("depuravel"), x.permiteDebug()}};
  Q_EMIT folha(QStringLiteral("execucoes"), _execucoesMapa);
}

void EstadoDoProjetoPainel::rodarConfiguracao(int indice, bool depurar) {
  _tarefas.iniciar(_rodarConfiguracao(indice, depurar));
}

QCoro::Task<void> EstadoDoProjetoPainel::_rodarConfiguracao(int indice, bool depurar) {
  if (indice < 0 || indice >= _execucoes.size()) co_return;
  Guarda eu(this);
  // A copy, because the list may be replaced while the question is open. The command run is thus
  // the one the user was shown.
  const ConfiguracaoExecucaoProjeto c = _execucoes[indice];
  const QString comando = depurar ? c.comandoDebug : c.comando;
  const QVariantMap dados{
      {QStringLiteral("titulo"), t(depurar ? QStringLiteral("Iniciar depuração?") : QStringLiteral("Executar configuração?"))},
      {QStringLiteral("comando"), comando},
      {QStringLiteral("botao"), t(depurar ? QStringLiteral("Depurar") : QStringLiteral("Executar"))}};
  GUARDADO(eu, const bool sim = co_await _perguntar(QStringLiteral("executar"), dados));
  if (!sim) co_return;
  co_await _iniciarTarefa(comando,
                          t(depurar ? QStringLiteral("Depuração") : QStringLiteral("Execução")) + QStringLiteral(" · ") + c.nome,
                          t(QStringLiteral("Tarefa iniciada:")) + u' ');
}

void EstadoDoProjetoPainel::abrirTestes() { _tarefas.iniciar(carregarTestes()); }

// Gathers the test sheet from three sources: the project map, the conversation's latest run in
// this folder and a coverage report. Only the map is required; without it no sheet opens, while a
// missing run or report just leaves its part out.
QCoro::Task<void> EstadoDoProjetoPainel::carregarTestes() {
  const auto &mapear = ganchos().codigo.mapear;
  if (!local() || !mapear) co_return;
  Guarda eu(this);
  const QString raiz = this->raiz();
  std::optional<MapaDoProjeto> mapa;
  try {
    GUARDADO(eu, std::optional<MapaDoProjeto> m = co_await mapear(raiz));
    mapa = std::move(m);
  } catch (const std::exception &) {
  }
  if (!mapa) co_return;
  QVariantList arquivos;
  for (const ArquivoIndexado &a : mapa->arquivos)
    if (a.teste)
      arquivos << QVariantMap{{QStringLiteral("caminho"), a.caminho},
                              {QStringLiteral("linguagem"), a.linguagem},
                              {QStringLiteral("tamanho"), a.tamanho}};
  const auto &daConversa = ganchos().tarefas.daConversa;
  const std::optional<Tarefa> ultima = !_conversaId.isEmpty() && daConversa
                                           ? ultimaExecucaoNaPasta(daConversa(_conversaId), raiz)
                                           : std::nullopt;
  QVariantMap r;
  if (ultima) {
    const std::optional<int> codigo = ultima->codigoSaida ? std::optional<int>(int(*ultima->codigoSaida)) : std::nullopt;
    const ResumoTestes resumo = LeitorResultadoTestes::analisar(ultima->saida(), codigo);
    const bool ok = resumo.sucesso;
    r.insert(QStringLiteral("chip"), t(ok ? QStringLiteral("Verificado") : QStringLiteral("Última execução")));
    r.insert(QStringLiteral("verificado"), ok);
    r.insert(QStringLiteral("execucao"), ultima->id);
    // Totals appear only when at least one test was counted; otherwise the chip stands alone
    // instead of showing "0 passaram".
    if (resumo.passaram > 0 || resumo.falharam > 0) {
      const QString linha = QString::number(resumo.passaram) + u' ' + t(QStringLiteral("passaram")) +
                            QStringLiteral(" · ") + QString::number(resumo.falharam) + u' ' +
                            t(QStringLiteral("falharam")) + QStringLiteral(" · ") + t(QStringLiteral("execução")) +
                            u' ' + ultima->id;
      r.insert(QStringLiteral("resumo"), linha);
    }
  }
  // The coverage report, when it was written for that run.
  const QString relatorio = raiz + QStringLiteral("/coverage/lcov.info");
  const bool semConversa = _conversaId.isEmpty();
  const std::optional<qint64> inicio = ultima ? std::optional<qint64>(ultima->inicio) : std::nullopt;
  const std::optional<qint64> fim = ultima ? ultima->fim : std::nullopt;
  // The report is read on another thread, so the lambda holds copies of plain values and never
  // touches the panel. File type, size and time are checked before the content is read, and
  // whatever does not fit gives an empty list, which is treated as no coverage.
  const QFuture<QList<CoberturaArquivo>> leitura = QtConcurrent::run([relatorio, semConversa, inicio, fim] {
    const QFileInfo fi(relatorio);
    if (!fi.isFile() || fi.size() > LeitorLcov::kTamanhoMaximo) return QList<CoberturaArquivo>();
    const qint64 modificado = fi.lastModified().toMSecsSinceEpoch();
    if (!relatorioDaExecucao(semConversa, inicio, fim, modificado, QDateTime::currentMSecsSinceEpoch()))
      return QList<CoberturaArquivo>();
    QFile f(relatorio);
    if (!f.open(QIODevice::ReadOnly)) return QList<CoberturaArquivo>();
    return LeitorLcov::analisar(QString::fromUtf8(f.readAll()));
  });
  GUARDADO(eu, const QList<CoberturaArquivo> cobertura = co_await leitura);
  const std::optional<double> geral = LeitorLcov::percentual(cobertura);
  QString subtitulo = QString::number(arquivos.size()) + u' ' + t(QStringLiteral("arquivos de teste")) +
                      QStringLiteral(" · ") + QString::number(mapa->comandos.size()) + u' ' +
                      t(QStringLiteral("comandos detectados"));
  if (geral) subtitulo += QStringLiteral(" · ") + t(QStringLiteral("Cobertura")) + u' ' + percentual(*geral);
  r.insert(QStringLiteral("subtitulo"), subtitulo);
  r.insert(QStringLiteral("comandos"), QVariant(mapa->comandos));
  r.insert(QStringLiteral("arquivos"), arquivos);
  if (!cobertura.isEmpty()) {
    QVariantList registros;
    // The sheet lists at most the first 80 files, while the overall figure above covers them all.
    // A file with 45 of 60 lines covered gives 75, and one with no countable lines gives 0 instead
    // of dividing by zero.
    for (const CoberturaArquivo &c : cobertura.mid(0, 80))
      registros << QVariantMap{{QStringLiteral("arquivo"), c.arquivo},
                               {QStringLiteral("cobertura"),
                                percentual(c.linhasTotais ? 100.0 * double(c.linhasCobertas) / double(c.linhasTotais) : 0.0)}};
    r.insert(QStringLiteral("tituloDaCobertura"),
             QString(t(QStringLiteral("Cobertura")) + u' ' + (geral ? percentual(*geral) : QStringLiteral("—"))));
    r.insert(QStringLiteral("cobertura"), registros);
  }
  _testes = r;
  Q_EMIT folha(QStringLiteral("testes"), r);
}

void EstadoDoProjetoPainel::rodarTeste(const QString &comando) {
  // The success text is not empty, so the notice carries the task's id and the tasks panel is not
  // opened.
  _tarefas.iniciar(_iniciarTarefa(comando, t(QStringLiteral("Testes")) + QStringLiteral(" · ") + comando,
                                  t(QStringLiteral("Teste iniciado em segundo plano:")) + u' '));
}

void EstadoDoProjetoPainel::abrirBuscaRapida() { _tarefas.iniciar(carregarBuscaRapida()); }

QCoro::Task<void> EstadoDoProjetoPainel::carregarBuscaRapida() {
  const auto &mapear = ganchos().codigo.mapear;
  if (!local() || !mapear) co_return;
  Guarda eu(this);
  std::optional<MapaDoProjeto> mapa;
  try {
    GUARDADO(eu, std::optional<MapaDoProjeto> m = co_await mapear(raiz()));
    mapa = std::move(m);
  } catch (const std::exception &) {
  }
  if (!mapa) {
    Q_EMIT avisar(t(QStringLiteral("O índice deste projeto não está disponível.")), 4000);
    co_return;
  }
  // Replaced only after a successful load, so a failed one leaves the earlier index usable.
  _mapa = std::move(mapa);
  Q_EMIT folha(QStringLiteral("busca"), QVariant());
}

// Searches the index kept by `carregarBuscaRapida` without waiting, as suits a query on each
// keystroke; before that load the result is empty.
QVariantList EstadoDoProjetoPainel::buscarRapido(const QString &texto) const {
  QVariantList r;
  if (!_mapa) return r;
  for (const ItemBuscaRapida &i : BuscaRapidaProjeto::buscar(*_mapa, texto))
    r << QVariantMap{{QStringLiteral("rotulo"), nomeLegivel(i.rotulo)},
                     {QStringLiteral("linguagem"), i.arquivo.linguagem},
                     {QStringLiteral("caminho"), i.arquivo.caminho},
                     {QStringLiteral("tamanho"), i.arquivo.tamanho}};
  return r;
}

void EstadoDoProjetoPainel::abrirDaBusca(const QString &relativo, qint64 tamanho) {
  if (!_projeto) return;
  // Built from the index entry instead of through `itemDe`, because a file found by search may lie
  // in a folder the tree has never listed.
  ItemArquivo i;
  i.nome = ultimoSegmento(relativo);
  i.caminho = caminhoNoProjeto(_projeto->caminho, relativo);
  i.tamanho = tamanho;
  _tarefas.iniciar(abrirArquivoItem(i));
}
