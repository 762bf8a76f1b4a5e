/*
 * Drives two permission screens: the page that shows and changes capabilities, policy and folders,
 * and the history with its filters and paging. Both reach the service through `permissoesDaTela`,
 * which gives the substitute set by `usarPermissoesNaTela` or else the shared instance. Changes
 * made on the page run through `_fazer` and `_guardado`, where failures are caught, `_erro` is set
 * and `mudou` is emitted. The history works everything out again in `recarregar` after each change
 * of filter or page. What depends on the system comes in through hooks, which may be unset.
 */
#include "ui/permissoes/pagina_de_permissoes.h"

#include "core/shell/idioma.h"
#include "data/base/console.h"

#include <QPointer>

// One set for the whole program, built on first use, so it can be filled before a page exists.
GanchosDaPaginaDePermissoes &ganchosDaPaginaDePermissoes() {
  static GanchosDaPaginaDePermissoes g;
  return g;
}

namespace {
// Not owned: whoever sets it must keep it alive while the screens use it.
Permissoes *servicoDaTela = nullptr;

QVariantMap porta(Capacidade c) {
  // `valor` is the permission at the time of the call, as the same kind of integer that `definir`
  // takes back.
  return {{QStringLiteral("id"), CapacidadeInfo::id(c)},
          {QStringLiteral("nome"), CapacidadeInfo::nome(c)},
          {QStringLiteral("descricao"), CapacidadeInfo::descricao(c)},
          {QStringLiteral("valor"), int(permissoesDaTela().de(c))}};
}
} // namespace

Permissoes &permissoesDaTela() { return servicoDaTela ? *servicoDaTela : Permissoes::instance(); }
// Null goes back to the shared instance. No signal is sent, so a page already open shows the other
// service only at its next refresh.
void usarPermissoesNaTela(Permissoes *p) { servicoDaTela = p; }

PaginaDePermissoes::PaginaDePermissoes(QObject *parent) : QObject(parent) { verificarControle(); }

int PaginaDePermissoes::politica() const {
  const auto p = permissoesDaTela().politica();
  // -1 tells the view that no policy applies; `aplicar` refuses it as input.
  return p ? int(*p) : -1;
}

QVariantList PaginaDePermissoes::politicas() const {
  QVariantList r;
  for (Politica p : PoliticaInfo::todas())
    r << QVariantMap{{QStringLiteral("nome"), PoliticaInfo::nome(p)},
                     {QStringLiteral("descricao"), PoliticaInfo::descricao(p)},
                     {QStringLiteral("indice"), int(p)}};
  return r;
}

QVariantList PaginaDePermissoes::portasGerais() const {
  QVariantList r;
  for (Capacidade c : CapacidadeInfo::todas())
    if (c != Capacidade::navegador && c != Capacidade::aplicativos && c != Capacidade::controleAparelho &&
        c != Capacidade::controleRemoto)  // no remote control on this desktop build
      r << porta(c);
  return r;
}

QVariantList PaginaDePermissoes::portasDoNavegador() const {
  return {porta(Capacidade::navegador), porta(Capacidade::aplicativos)};
}

QVariantMap PaginaDePermissoes::portaDoControle() const { return porta(Capacidade::controleAparelho); }

QString PaginaDePermissoes::destinoPadrao() const {
  const auto &g = ganchosDaPaginaDePermissoes();
  return g.destinoPadrao ? g.destinoPadrao() : QStringLiteral("vexora");
}

// `acao` is taken by value so that it lives in this coroutine's frame: a lambda that is itself a
// coroutine needs its captures until the wait ends.
QCoro::Task<void> PaginaDePermissoes::_guardado(std::function<QCoro::Task<void>()> acao) {
  // The page may be destroyed during the wait. The pointer then turns null, and no member is
  // touched.
  QPointer<PaginaDePermissoes> eu(this);
  QString erro;
  try {
    co_await acao();
  } catch (const std::exception &e) {
    erro = Idioma::instance().texto(QStringLiteral("Não consegui salvar a mudança: ")) + QString::fromUtf8(e.what());
    console::escrever(QStringLiteral("permissoes"), erro);
  }
  if (!eu) co_return;
  // Set on success too, when `erro` is empty, which clears the message of an earlier failure. The
  // signal follows in both cases, so the view reads the stored values again.
  _erro = erro;
  Q_EMIT mudou();
}

void PaginaDePermissoes::_fazer(std::function<QCoro::Task<void>()> acao) {
  // The callback is empty because `_guardado` has already dealt with the outcome.
  QCoro::connect(_guardado(std::move(acao)), this, [] {});
}

void PaginaDePermissoes::definir(const QString &id, int valor) {
  const auto c = CapacidadeInfo::deId(id);
  // Checked before the cast below, which would take any integer. An unknown id or a value outside
  // 0 to 2 changes nothing.
  if (!c || valor < 0 || valor > 2) return;
  const Capacidade cap = *c;
  _fazer([cap, valor] { return permissoesDaTela().definir(cap, Permissao(valor)); });
}

void PaginaDePermissoes::aplicar(int politica) {
  if (politica < 0 || politica > 2) return;
  _fazer([politica] { return permissoesDaTela().aplicar(Politica(politica)); });
}

void PaginaDePermissoes::liberarTudo() {
  _fazer([] { return permissoesDaTela().liberarTudo(); });
}
void PaginaDePermissoes::bloquearTudo() {
  _fazer([] { return permissoesDaTela().bloquearTudo(); });
}
void PaginaDePermissoes::ligarCerca(bool ligada) {
  _fazer([ligada] { return permissoesDaTela().ligarCerca(ligada); });
}
void PaginaDePermissoes::adicionarPasta(const QString &caminho) {
  _fazer([caminho] { return permissoesDaTela().adicionarPasta(caminho); });
}
void PaginaDePermissoes::removerPasta(const QString &caminho) {
  _fazer([caminho] { return permissoesDaTela().removerPasta(caminho); });
}

void PaginaDePermissoes::escolherPasta() {
  // Copied out of the hooks, so the pending action keeps its own function even if the hook is
  // replaced meanwhile.
  const auto escolher = ganchosDaPaginaDePermissoes().escolherPasta;
  if (!escolher) return;
  _fazer([escolher]() -> QCoro::Task<void> {
    const std::optional<QString> pasta = co_await escolher();
    // Closing the chooser without a choice adds nothing, and neither does an empty path.
    if (pasta && !pasta->isEmpty()) co_await permissoesDaTela().adicionarPasta(*pasta);
  });
}

void PaginaDePermissoes::adicionarPastaEscolhida(const QUrl &pasta) {
  // A URL that is not a local file gives an empty path here and is ignored.
  const QString local = pasta.toLocalFile();
  if (!local.isEmpty()) adicionarPasta(local);
}

void PaginaDePermissoes::definirDestinoPadrao(const QString &destino) {
  const auto definir = ganchosDaPaginaDePermissoes().definirDestinoPadrao;
  if (!definir) return;
  _fazer([definir, destino] { return definir(destino); });
}

QCoro::Task<void> PaginaDePermissoes::_lerControle() {
  QPointer<PaginaDePermissoes> eu(this);
  GanchosDaPaginaDePermissoes::EstadoDoControle e;
  const auto ler = ganchosDaPaginaDePermissoes().estadoDoControle;
  if (ler) {
    try {
      e = co_await ler();
    } catch (const std::exception &x) {
      // A failed reading becomes a message inside the state, as does an unset hook, so the view
      // handles both like a normal result.
      e.mensagem = QString::fromUtf8(x.what());
    }
  } else {
    e.mensagem = QStringLiteral("A integração do sistema não está disponível nesta versão.");
  }
  if (!eu) co_return;
  _controle = e;
  _lido = true;
  // Lowered before the signal, so a slot may ask for a new check straight away.
  _consultando = false;
  Q_EMIT controleMudou();
}

void PaginaDePermissoes::verificarControle() {
  // One check at a time: a call made during another is dropped, not queued.
  if (_consultando) return;
  _consultando = true;
  Q_EMIT controleMudou();
  QCoro::connect(_lerControle(), this, [] {});
}

void PaginaDePermissoes::abrirConfiguracaoDoControle() {
  if (ganchosDaPaginaDePermissoes().abrirConfiguracaoDoControle) ganchosDaPaginaDePermissoes().abrirConfiguracaoDoControle();
}

// ------------------------------------------------------------------ history

HistoricoDePermissoes::HistoricoDePermissoes(QObject *parent) : QObject(parent) { recarregar(); }

void HistoricoDePermissoes::recarregar() {
  // Each step feeds the next: the service's list, the filtered list, then the page cut from it.
  // The history is read again even when only the page changes.
  _todas = permissoesDaTela().historico();
  _filtradas = filtrarHistorico(_todas, _busca, _porta, _filtro);
  _pagina = paginaDoHistorico(_filtradas, _indice);
  Q_EMIT mudou();
}

void HistoricoDePermissoes::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  // The old index belonged to another result, so a new search starts at the first page. The other
  // filters do the same.
  _indice = 0;
  recarregar();
}
void HistoricoDePermissoes::setPorta(const QString &p) {
  if (p == _porta) return;
  _porta = p;
  _indice = 0;
  recarregar();
}
void HistoricoDePermissoes::setFiltro(int f) {
  if (f < 0 || f > 2 || f == int(_filtro)) return;
  _filtro = FiltroDoHistorico(f);
  _indice = 0;
  recarregar();
}

int HistoricoDePermissoes::paginasDoTotal() const { return paginasDoHistorico(int(_filtradas.size())); }
// `_indice` may point past the end once the history shrinks: at 4 with three pages left, page
// index 2 is shown. The count must be at least 1, even for an empty list, or this gives -1.
int HistoricoDePermissoes::paginaMostrada() const { return std::min(_indice, paginasDoTotal() - 1); }

QVariantList HistoricoDePermissoes::escolhasDePorta() const {
  QStringList chaves;
  // Built from the whole history and not the filtered one, so picking a capability does not remove
  // the others from the choices.
  for (const Registro &r : _todas)
    if (!chaves.contains(r.porta)) chaves << r.porta;
  // Sorted by the name on screen, since the order of the ids would look random to the reader.
  std::sort(chaves.begin(), chaves.end(),
            [](const QString &a, const QString &b) { return nomeDaCapacidade(a) < nomeDaCapacidade(b); });
  // The empty id comes first and stands for no filter, the same value `limparFiltros` leaves in
  // `_porta`.
  QVariantList r{QVariantMap{{QStringLiteral("id"), QString()},
                             {QStringLiteral("nome"), Idioma::instance().texto(QStringLiteral("Todas as capacidades"))}}};
  for (const QString &k : chaves) r << QVariantMap{{QStringLiteral("id"), k}, {QStringLiteral("nome"), nomeDaCapacidade(k)}};
  return r;
}

void HistoricoDePermissoes::anterior() {
  // Steps from the page shown, not from `_indice`: at 4 with three pages left, going back lands on
  // 1 rather than 3.
  const int p = paginaMostrada();
  if (p == 0) return;
  _indice = p - 1;
  recarregar();
}
void HistoricoDePermissoes::proxima() {
  const int p = paginaMostrada();
  if (p + 1 >= paginasDoTotal()) return;
  _indice = p + 1;
  recarregar();
}
void HistoricoDePermissoes::limparFiltros() {
  // Reset directly and not through the setters, which would reload once for each filter.
  _busca.clear();
  _porta.clear();
  _filtro = FiltroDoHistorico::todos;
  _indice = 0;
  recarregar();
}

void HistoricoDePermissoes::limpar() {
  QPointer<HistoricoDePermissoes> eu(this);
  // The reload waits for the clearing to finish, and passing the object as context keeps the
  // callback from running after it is destroyed.
  QCoro::connect(permissoesDaTela().limparHistorico(), this, [this] {
    _indice = 0;
    recarregar();
  });
  (void)eu;
}

QVariantList HistoricoDePermissoes::cartoes() const {
  QVariantList l;
  // Covers the current page only, so formatting costs stay the same however long the history is.
  for (const Registro &r : _pagina)
    l << QVariantMap{{QStringLiteral("pedido"), r.pedido},
                     {QStringLiteral("nomeDaPorta"), nomeDaCapacidade(r.porta)},
                     {QStringLiteral("decisao"), r.decisao},
                     {QStringLiteral("quando"), quandoDoRegistro(r.quando)},
                     {QStringLiteral("bloqueado"), registroFoiBloqueado(r)}};
  return l;
}
