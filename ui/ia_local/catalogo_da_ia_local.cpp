/*
 * Turns the coordinator's model list into filtered rows for QML, runs the Hugging Face search, and
 * leads a chosen model through the licence and disk checks to its download. Changes of state go
 * through _avisar, which rebuilds the rows from entradas before it emits mudou. _abrir keeps the
 * opened repository in _folha, and baixarOpcao later indexes into it, so a sheet has to be opened
 * first. Both ways to download meet in _pedirLicencaEBaixar; a licence not yet accepted parks the
 * model in _aguardandoLicenca until responderLicenca takes it out.
 */
#include "ui/ia_local/catalogo_da_ia_local.h"

#include "core/conversa/traducao.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "ia_local/ia_local.h"
#include "ui/ia_local/computador_da_ia_local.h"

#include <QDesktopServices>

namespace {

// Typed qint64 so that sums with file sizes stay in 64 bits. It serves both as the unit of the
// size filter and as the margin that must stay free on the disk.
constexpr qint64 kGiB = qint64(1) << 30;

// The neutral bullet stands for a model without a verdict, whose seal is the empty string.
QString iconeDoSelo(const QString &selo) {
  if (selo == u"liso") return QStringLiteral("🟢");
  if (selo == u"lento") return QStringLiteral("🟡");
  if (selo == u"naoCabe") return QStringLiteral("🔴");
  return QStringLiteral("•");
}

} // namespace

CatalogoDaIaLocal::CatalogoDaIaLocal(QObject *parent)
    : QObject(parent), abrirNoNavegador([](const QUrl &u) { return QDesktopServices::openUrl(u); }) {
  if (IaLocal *ia = IaLocal::instance()) connect(ia, &IaLocal::mudou, this, &CatalogoDaIaLocal::_avisar);
  _atualizar();
}

// The delegated constructor has already connected the shared instance, if there is one.
// Qt::UniqueConnection prevents a second connection when ia is that same object, which would
// notify twice per change; it works with a member function pointer, not with a lambda. The rows
// are filled again because the first fill ran before _iaPropria was set.
CatalogoDaIaLocal::CatalogoDaIaLocal(IaLocal &ia, QObject *parent) : CatalogoDaIaLocal(parent) {
  _iaPropria = &ia;
  connect(&ia, &IaLocal::mudou, this, &CatalogoDaIaLocal::_avisar, Qt::UniqueConnection);
  _atualizar();
}

// Rows change in place: a card's "Baixar" is not rebuilt under the pointer
// while another model's percentage moves.
// The rows before the notification: QML reads the counts as it is told.
void CatalogoDaIaLocal::_avisar() {
  _atualizar();
  Q_EMIT mudou();
}

void CatalogoDaIaLocal::_atualizar() {
  QList<QVariantMap> linhas;
  for (const QVariant &v : entradas()) {
    const QVariantMap e = v.toMap();
    linhas << QVariantMap{{QStringLiteral("chave"), e.value(QStringLiteral("id"))}, {QStringLiteral("dados"), e}};
  }
  _linhas.definir(std::move(linhas));
}

// Resolved at each call: the coordinator given to the constructor wins while it lives, and once it
// is destroyed the QPointer reads null and the shared instance takes over. The result can be null,
// so callers test it.
IaLocal *CatalogoDaIaLocal::_ia() const { return _iaPropria ? _iaPropria.data() : IaLocal::instance(); }

// A reload over a catalogue that already has entries does not count, since there is something to
// show.
bool CatalogoDaIaLocal::carregando() const {
  const IaLocal *ia = _ia();
  return ia && ia->carregandoCatalogo && ia->catalogo.isEmpty();
}

int CatalogoDaIaLocal::total() const { return _ia() ? int(_ia()->catalogo.size()) : 0; }

QString CatalogoDaIaLocal::_selo(const ModeloParaBaixar &m) const {
  const IaLocal *ia = _ia();
  const auto v = ia ? ia->veredito(m.ficha()) : std::nullopt;
  return v ? nomeDoSelo(v->selo) : QString();
}

bool CatalogoDaIaLocal::passaNoFiltro(const ModeloParaBaixar &m, const QString &selo, const QString &uso,
                                      const QString &tamanho) {
  bool porUso = true;
  if (uso == u"leves")
    porUso = m.tags.contains(QStringLiteral("leve"));
  else if (uso == u"codigo" || uso == u"raciocinio")
    porUso = m.tags.contains(uso);
  else if (uso == u"cabem")
    porUso = selo == u"liso";
  const double x = double(m.tamanho()) / double(kGiB);
  bool porTamanho = true;
  if (tamanho == u"pequeno")
    porTamanho = x < 3;
  else if (tamanho == u"medio")
    porTamanho = x >= 3 && x < 8;
  else if (tamanho == u"grande")
    porTamanho = x >= 8;
  return porUso && porTamanho;
}

QVariantList CatalogoDaIaLocal::entradas() const {
  QVariantList r;
  IaLocal *ia = _ia();
  if (!ia) return r;
  const QString idioma = Idioma::instance().codigo();
  for (const ModeloParaBaixar &m : ia->catalogo) {
    const auto v = ia->veredito(m.ficha());
    const QString selo = v ? nomeDoSelo(v->selo) : QString();
    if (!passaNoFiltro(m, selo, _uso, _tamanho)) continue;
    QString porcentagem;
    // The text stays empty unless an unfinished download has this model's id; a progress of 0.426
    // becomes "43%".
    for (const auto &d : ia->baixador().downloads)
      if (d->id() == m.id && d->estado != EstadoDoDownload::concluido) {
        porcentagem = QString::number(qRound(d->progresso() * 100)) + u'%';
        break;
      }
    // Without a verdict selo is empty, so podeBaixar stays true: just a definite "naoCabe"
    // disables the button.
    r << QVariantMap{
        {QStringLiteral("id"), m.id},
        {QStringLiteral("nome"), m.nome},
        {QStringLiteral("linha"),
         QString(m.familia + QStringLiteral(" · ") + gb(m.tamanho()) + QStringLiteral(" GB · ") + m.licenca)},
        {QStringLiteral("descricao"), m.descricaoNoIdioma(idioma)},
        {QStringLiteral("selo"), selo},
        {QStringLiteral("veredito"), seloParaATela(v)},
        {QStringLiteral("explicacao"), v ? v->explicacao : QString()},
        {QStringLiteral("sugestao"), v ? v->sugestao : QString()},
        {QStringLiteral("noPc"), ia->jaBaixado(m).has_value()},
        {QStringLiteral("porcentagem"), porcentagem},
        {QStringLiteral("podeBaixar"), selo != u"naoCabe"},
    };
  }
  return r;
}

// The early return ends the round trip in which a QML field, told of the change, writes the same
// text back.
void CatalogoDaIaLocal::definirTextoDaBusca(const QString &t) {
  if (t == _texto) return;
  _texto = t;
  _avisar();
}

// Empty both before the first search and after one that found nothing; semResultados tells the two
// apart through the optional.
QVariantList CatalogoDaIaLocal::resultados() const {
  QVariantList r;
  if (!_resultados) return r;
  for (const ResultadoDaBusca &x : *_resultados)
    r << QVariantMap{{QStringLiteral("id"), x.id},
                     {QStringLiteral("downloads"),
                      traduzir("{n} downloads").replace(QStringLiteral("{n}"), QString::number(x.downloads))}};
  return r;
}

void CatalogoDaIaLocal::definirUso(const QString &uso) {
  _uso = uso;
  _avisar();
}

void CatalogoDaIaLocal::definirTamanho(const QString &tamanho) {
  _tamanho = tamanho;
  _avisar();
}

void CatalogoDaIaLocal::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> CatalogoDaIaLocal::_carregar() {
  QPointer<IaLocal> ia = _ia();
  // A catalogue that already has entries is not fetched again, so opening the tab repeatedly is
  // cheap.
  if (!ia || !ia->catalogo.isEmpty()) co_return;
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await ia->carregarCatalogo());
  } catch (...) {
    // The built-in copy is the floor; a failure leaves the list as it was.
  }
}

void CatalogoDaIaLocal::buscar() {
  // One search at a time. QCoro tasks start running at once, so _buscando is already set when this
  // method returns and a second click stops here.
  if (_buscando) return;
  _tarefas.iniciar(_buscar());
}

QCoro::Task<void> CatalogoDaIaLocal::_buscar() {
  Guarda eu(this);
  _buscando = true;
  _erroDaBusca.clear();
  _avisar();
  try {
    CatalogoIaLocal fonte;
    GUARDADO(eu, const QList<ResultadoDaBusca> achados = co_await fonte.buscarNoHuggingFace(_texto));
    // Replaced on success only: after a failure the earlier results remain, next to the error
    // text.
    _resultados = achados;
  } catch (...) {
    // The tab may have been destroyed during the request, and then no member may be touched.
    if (!eu) co_return;
    _erroDaBusca = traduzir("Não consegui falar com o Hugging Face agora.");
  }
  _buscando = false;
  _avisar();
}

void CatalogoDaIaLocal::abrirRepositorio(const QString &id) { _tarefas.iniciar(_abrir(id)); }

// id is taken by value: the coroutine outlives the caller's string, and a reference would dangle
// after the first suspension.
QCoro::Task<void> CatalogoDaIaLocal::_abrir(QString id) {
  Guarda eu(this);
  std::optional<RepositorioHf> repo;
  try {
    CatalogoIaLocal fonte;
    GUARDADO(eu, RepositorioHf lido = co_await fonte.abrirRepositorio(id));
    repo = std::move(lido);
  } catch (...) {
  }
  if (!eu) co_return;
  if (!repo) {
    Q_EMIT aviso(traduzir("Não consegui falar com o Hugging Face agora."));
    co_return;
  }
  // Stored before folhaAberta goes out, so a handler may call baixarOpcao straight away. The
  // options are listed in the order of repo->opcoes, which makes a row's position the index that
  // baixarOpcao expects.
  _folha = repo;
  QVariantList opcoes;
  for (const OpcaoDoRepositorio &o : repo->opcoes) {
    const ModeloParaBaixar m = repo->paraBaixar(o);
    const IaLocal *ia = _ia();
    const auto v = ia ? ia->veredito(m.ficha()) : std::nullopt;
    QString subtitulo = gb(o.tamanho()) + QStringLiteral(" GB");
    // Split models tell their number of files, giving for example "12 GB · 3 partes" before the
    // verdict's label.
    if (o.arquivos.size() >= 2)
      subtitulo += QStringLiteral(" · ") + QString::number(o.arquivos.size()) + u' ' + traduzir("partes");
    if (v) subtitulo += QStringLiteral(" · ") + v->rotulo();
    opcoes << QVariantMap{{QStringLiteral("icone"), iconeDoSelo(v ? nomeDoSelo(v->selo) : QString())},
                          {QStringLiteral("rotulo"), o.rotulo},
                          {QStringLiteral("subtitulo"), subtitulo},
                          {QStringLiteral("podeBaixar"), !repo->restrito && !(v && v->selo == Selo::naoCabe)}};
  }
  Q_EMIT folhaAberta(QVariantMap{
      {QStringLiteral("repo"), repo->repo},
      {QStringLiteral("licenca"), QString(traduzir("Licença") + QStringLiteral(": ") +
                                          (repo->licenca.isEmpty() ? traduzir("não informada") : repo->licenca))},
      {QStringLiteral("restrito"), repo->restrito},
      {QStringLiteral("restricao"),
       traduzir("Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.")},
      {QStringLiteral("semOpcoes"), repo->opcoes.isEmpty()},
      {QStringLiteral("opcoes"), opcoes},
  });
}

void CatalogoDaIaLocal::baixarEntrada(const QString &id) {
  const IaLocal *ia = _ia();
  if (!ia) return;
  for (const ModeloParaBaixar &m : ia->catalogo)
    if (m.id == id) return _pedirLicencaEBaixar(m);
}

void CatalogoDaIaLocal::baixarOpcao(int indice) {
  // The index comes from QML, so it is checked against the stored sheet, and the restriction and
  // the seal are tested again here instead of relying on a disabled row.
  if (!_folha || indice < 0 || indice >= _folha->opcoes.size() || _folha->restrito) return;
  const ModeloParaBaixar m = _folha->paraBaixar(_folha->opcoes[indice]);
  if (_selo(m) == u"naoCabe") return;
  _pedirLicencaEBaixar(m);
}

void CatalogoDaIaLocal::_pedirLicencaEBaixar(const ModeloParaBaixar &m) {
  const IaLocal *ia = _ia();
  if (!ia) return;
  if (ia->licencaJaAceita(m)) return _baixarSeCouber(m);
  // One model can wait at a time; a new request replaces the one before it. A copy is kept, since
  // the answer comes after this call has returned and m may be gone.
  _aguardandoLicenca = m;
  const QString lic = m.licenca.isEmpty() ? traduzir("não informada") : m.licenca;
  Q_EMIT licencaPedida(QVariantMap{
      {QStringLiteral("frase"), traduzir("{nome} é distribuído por {repo} sob a licença {lic}.")
                                    .replace(QStringLiteral("{nome}"), m.nome)
                                    .replace(QStringLiteral("{repo}"), m.repo)
                                    .replace(QStringLiteral("{lic}"), lic)},
      {QStringLiteral("aviso"),
       licencaPermissiva(m.licenca)
           ? traduzir("É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face.")
           : traduzir("Esta licença pode ter restrições. Leia antes de usar.")},
      {QStringLiteral("temLink"), enderecoDeLicencaValido(m.licencaUrl)},
  });
}

void CatalogoDaIaLocal::responderLicenca(bool aceita) {
  // Emptied before use, so a repeated answer finds nothing to download, and a refusal forgets the
  // model too.
  const std::optional<ModeloParaBaixar> m = std::exchange(_aguardandoLicenca, std::nullopt);
  if (aceita && m) _baixarSeCouber(*m);
}

void CatalogoDaIaLocal::abrirLicenca() {
  // Works only while a licence question is open, under the same test that sets temLink. The model
  // keeps waiting for its answer afterwards.
  if (!_aguardandoLicenca || !enderecoDeLicencaValido(_aguardandoLicenca->licencaUrl)) return;
  abrirNoNavegador(QUrl(_aguardandoLicenca->licencaUrl, QUrl::StrictMode));
}

void CatalogoDaIaLocal::_baixarSeCouber(const ModeloParaBaixar &m) {
  IaLocal *ia = _ia();
  if (!ia) return;
  // An unmeasured disk does not block the download. Otherwise the model's size plus 1 GiB must be
  // free: a 4 GiB model with 4.5 GiB free is refused, and the message asks for the missing 0.5
  // GiB.
  const std::optional<qint64> livre = ia->perfil ? ia->perfil->discoLivre : std::nullopt;
  if (livre && *livre < m.tamanho() + kGiB) {
    Q_EMIT aviso(traduzir("Falta espaço no disco: o modelo precisa de mais {n} GB livres nesta pasta.")
                     .replace(QStringLiteral("{n}"), gb(m.tamanho() + kGiB - *livre)));
    return;
  }
  // Refused only for file names that could not be stored (a console line says so).
  if (!ia->baixar(m)) return;
  Q_EMIT aviso(traduzir("Baixando {nome} direto do Hugging Face.").replace(QStringLiteral("{nome}"), m.nome));
}
