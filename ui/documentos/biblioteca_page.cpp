/*
 * Reads the files of one conversation or of all of them from the application state's database,
 * filters them and hands them to the screen as rows. The loaded items are the source: the search,
 * the selection and the actions work on them, and _mostrar turns the visible ones into rows and
 * tells the list model, which signals the smallest change it can recognise. Reloading and loading
 * more share _carregando, so that one runs at a time. Deletions and cloud changes go to the
 * application state first and reach the list once it reports success. The page can close while a
 * coroutine waits, so each member coroutine holds a Guarda on it.
 */
#include "ui/documentos/biblioteca_page.h"

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/documentos/documentos.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include <QDate>
#include <QFileInfo>

using namespace biblioteca;

namespace {

// The hooks are functions set from elsewhere and may be empty, so callers test a hook before
// calling it.
GanchosDosDocumentos &g() { return ServicosDosDocumentos::instance().ganchos; }
bool temNuvem() { return g().nuvemDaConta && g().nuvemDaConta(); }

// Both the size of a database page and the number of accepted items at which a load stops.
constexpr int kPagina = 24;
// Bounds a load whose filter rejects nearly everything: it asks for at most 8 × 24 = 192 rows,
// then gives back what it found.
constexpr int kPaginasPorCarga = 8;

// A name's position is its role number, Qt::UserRole plus the index, in roleNames, data and marcar
// alike. The names must match the keys that linhaDe writes; "selecionado" is the exception,
// answered from the selection set.
const QStringList kPapeis = {"id",      "titulo",   "nome",      "meta",        "tipo",       "rotuloDoTipo",
                             "icone",   "cor",      "caminho",   "imagem",      "sensivel",   "naNuvem",
                             "remoto",  "gerada",   "video",     "videoId",     "cloudId",    "duracao",     "extensao",   "origem",
                             "iconeDaOrigem", "quando", "tamanho", "armazenamento", "dicaDoArmazenamento",
                             "acessivel", "selecionado"};

// "Localizar na conversa": the conversation opens, then the screens over
// the chat page close.
QCoro::Task<void> localizarNaConversa(QString conversaId) {
  // The caller has checked that the state hook is set. The screens close after the wait, once the
  // conversation has finished opening.
  co_await g().estado().openConversation(conversaId);
  if (g().fecharTelas) g().fecharTelas();
}

// "1:05": a generated video's length.
QString duracaoCurta(double segundos) {
  // Rounds to whole seconds first: 64.6 becomes 65 and reads "1:05". There is no hours field, so
  // an hour reads "60:00", and the clamp stops at "599:59".
  const qint64 s = std::clamp<qint64>(qRound64(segundos), 0, 35999);
  return QString::number(s / 60) + u':' + QString::number(s % 60).rightJustified(2, u'0');
}

} // namespace

// ---------------------------------------------------------------- the rows

QVariant ItensDaBibliotecaNaTela::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() < 0 || i.row() >= _linhas.size()) return {};
  const int k = papel - Qt::UserRole;
  if (k < 0 || k >= kPapeis.size()) return {};
  const QVariantMap &l = _linhas[i.row()];
  // The selection is kept out of the row maps, so ticking an item does not rebuild its row.
  if (kPapeis[k] == u"selecionado") return _selecionados.contains(l.value(QStringLiteral("id")).toString());
  return l.value(kPapeis[k]);
}

QHash<int, QByteArray> ItensDaBibliotecaNaTela::roleNames() const {
  QHash<int, QByteArray> r;
  for (int k = 0; k < kPapeis.size(); ++k) r.insert(Qt::UserRole + k, kPapeis[k].toUtf8());
  return r;
}

// Compares the old and new ids to choose the signal. From [a, b] to [a, b, c] inserts row 2; from
// [a, b, c] to [a, c] removes row 1; anything else, the same ids in the same order included,
// resets the model. Insertions and removals let the view keep its scroll position and delegates,
// which a reset does not.
void ItensDaBibliotecaNaTela::mostrar(const QList<QVariantMap> &linhas, const QSet<QString> &selecionados) {
  auto idDe = [](const QVariantMap &m) { return m.value(QStringLiteral("id")).toString(); };
  QStringList antes, depois;
  QHash<QString, QVariantMap> velhas;
  for (const QVariantMap &m : _linhas) {
    antes << idDe(m);
    velhas.insert(idDe(m), m);
  }
  for (const QVariantMap &m : linhas) depois << idDe(m);
  QStringList ficam;
  for (const QString &id : antes)
    if (depois.contains(id)) ficam << id;
  // Set before any signal goes out, because a view may call data() while it handles one.
  _selecionados = selecionados;
  if (!antes.isEmpty() && depois.size() > antes.size() && depois.mid(0, antes.size()) == antes) {
    // More loaded at the end: only the new rows, so the view keeps its place.
    beginInsertRows({}, int(antes.size()), int(depois.size()) - 1);
    _linhas = linhas;
    endInsertRows();
  } else if (depois.size() < antes.size() && ficam == depois) {
    // Some left (a deletion): only those rows go.
    for (int i = int(antes.size()) - 1; i >= 0; --i) {
      // Going from the last row down keeps i valid in _linhas: removals so far were all below this
      // row, so its index has not moved.
      if (depois.contains(antes[i])) continue;
      beginRemoveRows({}, i, i);
      _linhas.removeAt(i);
      endRemoveRows();
    }
    // The removals left the surviving rows with their old contents; this brings in the new maps,
    // which the loop at the end compares with the old ones.
    _linhas = linhas;
  } else {
    beginResetModel();
    _linhas = linhas;
    endResetModel();
    // After a reset the view reads every row again, so no row needs its own signal.
    return;
  }
  // The rows that stayed may have changed (a file moved to the cloud).
  for (int i = 0; i < _linhas.size(); ++i) {
    // A row that was just inserted has no old version here and is skipped.
    const auto v = velhas.constFind(idDe(_linhas[i]));
    if (v != velhas.constEnd() && *v != _linhas[i]) Q_EMIT dataChanged(index(i), index(i));
  }
}

// Changes the selection without touching the rows. With {a, b} becoming {b, c}, only the rows of a
// and c signal, and just for the selection role, so the rest of each delegate is not evaluated
// again.
void ItensDaBibliotecaNaTela::marcar(const QSet<QString> &selecionados) {
  const QSet<QString> antes = _selecionados;
  _selecionados = selecionados;
  const int papel = Qt::UserRole + int(kPapeis.indexOf(QStringLiteral("selecionado")));
  for (int i = 0; i < _linhas.size(); ++i) {
    const QString id = _linhas[i].value(QStringLiteral("id")).toString();
    if (antes.contains(id) != selecionados.contains(id)) Q_EMIT dataChanged(index(i), index(i), {papel});
  }
}

// ---------------------------------------------------------------- the state

BibliotecaState::BibliotecaState(QObject *parent) : QObject(parent) {}

// Qt Quick calls this once the properties set in QML have their values, so the first load already
// knows which conversation it is for. Until _iniciada is set, setConversaId just stores the id,
// which avoids a load for a half-configured page. The storage figures load in their own task and
// do not hold up the list.
void BibliotecaState::componentComplete() {
  if (_daConversaAberta && g().estado && g().estado().current) _conversaId = g().estado().current->id;
  _iniciada = true;
  recarregar();
  _tarefas.iniciar(_carregarStorage());
}

void BibliotecaState::setConversaId(const QString &id) {
  if (id == _conversaId) return;
  _conversaId = id;
  Q_EMIT conversaMudou();
  Q_EMIT mudou();
  if (_iniciada) recarregar();
}

// Flattens an item into the map the delegates and the full-screen viewer read, with the texts
// already translated and formatted. It is static and takes daConversa as an argument, so the row
// depends on nothing else in the page.
QVariantMap BibliotecaState::linhaDe(const ItemDaBiblioteca &item, bool daConversa) {
  const TipoDoArquivo tipo = tipoDoItem(item);
  const bool raster = ehImagemRaster(item);
  const QString origem = t(rotuloDaOrigem(item.origem));
  const QString titulo = tituloDoItem(item);
  QStringList meta{origem, quando(item.criadoEm)};
  if (item.tamanho > 0) meta << bytes(item.tamanho);
  // The conversation's title helps only where several conversations are mixed, and pictures go
  // without it. A document there reads origin · date · size · conversation, the size being left
  // out when it is zero.
  if (!daConversa && !raster) meta << item.tituloConversa;
  const QString ext = Documentos::extensaoDe(item.nome).toUpper();
  QString armazenamento = QStringLiteral("computador"), dica = QStringLiteral("Só neste aparelho");
  // Being remote wins over being in the cloud: an item that is both is shown as on the server.
  if (item.remoto) {
    armazenamento = QStringLiteral("servidor");
    dica = QStringLiteral("Arquivo pronto no servidor");
  } else if (item.naNuvem()) {
    armazenamento = QStringLiteral("nuvem");
    dica = QStringLiteral("Na nuvem");
  }
  return {{QStringLiteral("id"), item.id},
          {QStringLiteral("titulo"), titulo},
          {QStringLiteral("nome"), item.nome.trimmed().isEmpty() ? t(QStringLiteral("Arquivo")) : item.nome.trimmed()},
          {QStringLiteral("meta"), meta.join(QStringLiteral(" · "))},
          {QStringLiteral("tipo"), nomeDoTipo(tipo)},
          {QStringLiteral("rotuloDoTipo"), t(rotuloDoTipo(tipo))},
          {QStringLiteral("icone"), iconeDoTipo(tipo, item.nome)},
          {QStringLiteral("cor"), corDoTipo(tipo)},
          {QStringLiteral("caminho"), item.caminho},
          // Pictures are read only from this computer; a remote one shows
          // its kind's box.
          {QStringLiteral("imagem"), raster && !item.remoto && item.videoId.isEmpty()},
          {QStringLiteral("sensivel"), item.sensivel},
          {QStringLiteral("naNuvem"), item.naNuvem()},
          {QStringLiteral("remoto"), item.remoto},
          {QStringLiteral("gerada"), item.origem == OrigemImagem::gerada},
          {QStringLiteral("video"), !item.videoId.isEmpty()},
          {QStringLiteral("videoId"), item.videoId},
          {QStringLiteral("cloudId"), item.cloudId.value_or(QString())},
          {QStringLiteral("duracao"), item.duracao > 0 ? duracaoCurta(item.duracao) : QString()},
          {QStringLiteral("extensao"), ext.isEmpty() ? t(QStringLiteral("Arquivo")) : ext},
          {QStringLiteral("origem"), origem},
          {QStringLiteral("iconeDaOrigem"), iconeDaOrigem(item.origem)},
          {QStringLiteral("quando"), quando(item.criadoEm)},
          {QStringLiteral("tamanho"), item.tamanho > 0 ? bytes(item.tamanho) : QString()},
          {QStringLiteral("armazenamento"), armazenamento},
          {QStringLiteral("dicaDoArmazenamento"), t(dica)},
          {QStringLiteral("acessivel"), QString(titulo + QStringLiteral(" · ") + origem)}};
}

// Searches the loaded items in memory, without regard to case, by file name or conversation title;
// items not loaded yet are not found. A search of blanks alone counts as none.
QList<ItemDaBiblioteca> BibliotecaState::_visiveis() const {
  const QString b = _busca.trimmed().toLower();
  if (b.isEmpty()) return _carregados;
  QList<ItemDaBiblioteca> r;
  for (const ItemDaBiblioteca &it : _carregados)
    if (it.nome.toLower().contains(b) || it.tituloConversa.toLower().contains(b)) r << it;
  return r;
}

// Walks the loaded items rather than the set, so the result follows the list's order and an id
// with no loaded item drops out.
QList<ItemDaBiblioteca> BibliotecaState::_itensSelecionados() const {
  QList<ItemDaBiblioteca> r;
  for (const ItemDaBiblioteca &it : _carregados)
    if (_selecionados.contains(it.id)) r << it;
  return r;
}

// Gives a copy, so what the caller holds stays valid when a reload replaces the list.
std::optional<ItemDaBiblioteca> BibliotecaState::_item(const QString &id) const {
  for (const ItemDaBiblioteca &it : _carregados)
    if (it.id == id) return it;
  return std::nullopt;
}

// Must follow every change of the loaded items or of the search. The model is updated before
// mudou, so that handlers of the signal find the new rows.
void BibliotecaState::_mostrar() {
  QList<QVariantMap> linhas;
  for (const ItemDaBiblioteca &it : _visiveis()) linhas << linhaDe(it, daConversa());
  _modelo.mostrar(linhas, _selecionados);
  Q_EMIT mudou();
}

void BibliotecaState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  _mostrar();
}

void BibliotecaState::setVisualizacao(const QString &v) {
  if ((v != u"grade" && v != u"lista") || v == _visualizacao) return;
  _visualizacao = v;
  Q_EMIT mudou();
}

// Comparing counts is enough as long as each selected id belongs to a loaded item; the reload and
// the deletion drop the ids that left. An empty list is not "all selected".
bool BibliotecaState::todosSelecionados() const {
  return !_carregados.isEmpty() && _selecionados.size() == _carregados.size();
}

// One item that allows it is enough: the download later skips the sensitive ones, so a mixed
// selection keeps its button. podeExcluirSelecao does the same with read-only items.
bool BibliotecaState::podeBaixarSelecao() const {
  for (const ItemDaBiblioteca &it : _itensSelecionados())
    if (!it.sensivel) return true;
  return false;
}

bool BibliotecaState::podeExcluirSelecao() const {
  for (const ItemDaBiblioteca &it : _itensSelecionados())
    if (!it.soLeitura()) return true;
  return false;
}

QStringList BibliotecaState::tipos() const {
  QStringList r;
  for (TipoDoArquivo tp : _filtro.tipos) r << nomeDoTipo(tp);
  return r;
}

// Loaded items come first, so an error or a running load does not replace a list already on
// screen. "nadaEncontrado" means the search hides all that was loaded, while "vazio" means nothing
// was loaded.
QString BibliotecaState::corpo() const {
  if (_carregados.isEmpty()) {
    if (_erro) return QStringLiteral("erro");
    if (_carregando) return QStringLiteral("carregando");
    return QStringLiteral("vazio");
  }
  return _visiveis().isEmpty() ? QStringLiteral("nadaEncontrado") : QStringLiteral("itens");
}

QString BibliotecaState::titulo() const {
  return t(daConversa() ? QStringLiteral("Arquivos desta conversa") : QStringLiteral("Todas as conversas"));
}

QString BibliotecaState::subtitulo() const {
  QString s = t(daConversa() ? QStringLiteral("Só o que nasceu nesta conversa, em todos os seus aparelhos.")
                             : QStringLiteral("Tudo o que você criou, enviou e recebeu nas conversas."));
  if (_carregados.isEmpty()) return s;
  // The singular needs exactly one item and no more to come. 24 loaded with more waiting reads
  // "24+ itens", and a single one with more waiting "1+ itens".
  const bool um = _carregados.size() == 1 && !_temMais;
  return s + QStringLiteral(" · ") + QString::number(_carregados.size()) + (_temMais ? QStringLiteral("+") : QString()) +
         u' ' + t(um ? QStringLiteral("item") : QStringLiteral("itens"));
}

QString BibliotecaState::tituloDoVazio() const {
  return t(_filtro.vazio() && _periodo == Periodo::todas ? QStringLiteral("Nenhum arquivo por aqui")
                                                         : QStringLiteral("Nada neste filtro"));
}

QString BibliotecaState::textoDoVazio() const {
  return t(daConversa() ? QStringLiteral("Imagens, documentos e arquivos desta conversa aparecem aqui.")
                        : QStringLiteral("Imagens, documentos e códigos das conversas aparecerão aqui."));
}

QVariantMap BibliotecaState::medidor() const {
  const Medidor m = medidorDoArmazenamento(_armazenamento, _soNesteAparelho);
  return {{QStringLiteral("visivel"), m.visivel && temNuvem()}, {QStringLiteral("nuvem"), m.nuvem},
          {QStringLiteral("texto"), t(m.texto)},  {QStringLiteral("dica"), t(m.dica)},
          {QStringLiteral("barra"), m.barra},     {QStringLiteral("fracao"), m.fracao},
          {QStringLiteral("alerta"), m.alerta}};
}

// ---------------------------------------------------------------- loading

QCoro::Task<BibliotecaState::Busca> BibliotecaState::_buscar(int offset) {
  // Collects one load's worth of items into a local result. Everything it needs from the page is
  // copied before the first wait and no member is touched afterwards; the callers store the result
  // once they know the page still exists.
  Busca b;
  b.offset = offset;
  if (!g().estado) co_return b;
  AppState &estado = g().estado();
  OpcoesDaBiblioteca opcoes;
  // The database narrows by origin and dates; the whole filter is then applied to each item in the
  // loop, so a page of 24 may yield fewer.
  opcoes.filtro = restricaoDaOrigem(_filtro.origem);
  opcoes.inicio = _intervalo.inicio;
  opcoes.fimExclusivo = _intervalo.fimExclusivo;
  const FiltroDaBiblioteca filtro = _filtro;
  const QString conta = estado.contaDasConversas();
  const std::optional<QString> conversa = daConversa() ? std::optional<QString>(_conversaId) : std::nullopt;
  // With 5 of every 24 rows accepted, it stops after five pages with 25 items: the last page is
  // kept whole, because the offset has already moved past it. With 1 in 24 it stops after eight
  // pages with 8 items, and temMais still lets the next load go on from there.
  for (int i = 0; i < kPaginasPorCarga; ++i) {
    opcoes.offset = b.offset;
    auto leitura = estado.db.listarImagensDaBiblioteca(conta, conversa, kPagina, opcoes);
    const PaginaDaBiblioteca pagina = co_await leitura;
    for (const ItemDaBiblioteca &it : pagina.itens)
      if (filtro.aceita(it)) b.itens << it;
    b.offset = pagina.proximoOffset;
    b.temMais = pagina.temMais;
    if (!pagina.temMais || b.itens.size() >= kPagina) break;
  }
  co_return b;
}

void BibliotecaState::recarregar() {
  if (_carregando) return;
  _tarefas.iniciar(_recarregar());
}

// The old items stay in place until the answer comes, and a failure keeps them. A QCoro task runs
// at once up to its first wait, so _carregando is already set when recarregar returns and a second
// call finds it.
QCoro::Task<void> BibliotecaState::_recarregar() {
  Guarda eu(this);
  _carregando = true;
  _erro.reset();
  _offset = 0;
  Q_EMIT mudou();
  std::optional<Busca> achou;
  try {
    auto busca = _buscar(0);
    GUARDADO(eu, achou = co_await busca);
  } catch (const std::exception &e) {
    // The failure may arrive after the page was destroyed, so this check must come before _erro is
    // written.
    if (!eu) co_return;
    _erro = QString::fromUtf8(e.what());
  }
  // Empty after a failure, which keeps "could not read" apart from "read and found nothing".
  if (achou) {
    _carregados = achou->itens;
    QSet<QString> ids;
    for (const ItemDaBiblioteca &it : _carregados) ids.insert(it.id);
    // Selected items that did not come back are forgotten: with {a, b} selected and [b, c] loaded,
    // {b} remains.
    _selecionados.intersect(ids);
    _offset = achou->offset;
    _temMais = achou->temMais;
  }
  // Cleared before _mostrar, whose signal makes the screen read the body's state again; an empty
  // result would otherwise still show as loading.
  _carregando = false;
  _mostrar();
}

void BibliotecaState::carregarMais() {
  if (_carregando || !_temMais) return;
  _tarefas.iniciar(_carregarMais());
}

QCoro::Task<void> BibliotecaState::_carregarMais() {
  Guarda eu(this);
  _carregando = true;
  _erro.reset();
  Q_EMIT mudou();
  std::optional<Busca> achou;
  try {
    // Goes on from the database position, not from the number of loaded items, since the filter
    // may have dropped rows in between.
    auto busca = _buscar(_offset);
    GUARDADO(eu, achou = co_await busca);
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _erro = QString::fromUtf8(e.what());
  }
  if (achou) {
    // If rows entered the database between two loads, the offset can point at items already
    // loaded. Skipping known ids keeps one row per id, which the model's comparison and
    // indiceVisivel rely on. New items go at the end, so the model can insert them without a
    // reset.
    QSet<QString> ja;
    for (const ItemDaBiblioteca &it : _carregados) ja.insert(it.id);
    for (const ItemDaBiblioteca &it : achou->itens)
      if (!ja.contains(it.id)) {
        ja.insert(it.id);
        _carregados << it;
      }
    _offset = achou->offset;
    _temMais = achou->temMais;
  }
  _carregando = false;
  _mostrar();
}

// Without a sync provider there is nothing to ask, and the gauge is told that files live on this
// device alone.
QCoro::Task<void> BibliotecaState::_carregarStorage() {
  Guarda eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  const auto p = estado.syncProvider();
  if (!p) {
    _soNesteAparelho = true;
    Q_EMIT mudou();
    co_return;
  }
  _soNesteAparelho = false;
  // Stays an empty object when the request fails or the answer is not an object, so old figures
  // are replaced rather than left to look current.
  Json figuras = Json::object();
  try {
    GUARDADO(eu, const QString chave = co_await estado.keyOf(p->id));
    QbSync cliente(p->baseUrl, chave, std::chrono::seconds(20));
    auto pedido = cliente.storage();
    GUARDADO(eu, const Json r = co_await pedido);
    if (r.is_object()) figuras = r;
  } catch (const std::exception &) {
    // The gauge then shows nothing.
  }
  // An exception also leads here, and the page may have gone during the wait that threw it.
  if (!eu) co_return;
  _armazenamento = figuras;
  Q_EMIT mudou();
}

// ---------------------------------------------------------------- filters

void BibliotecaState::_aplicarFiltro(const FiltroDaBiblioteca &f) {
  // Refused while a load runs, because recarregar would ignore the request and the chips would
  // show a filter that the list does not follow.
  if (_carregando) return;
  _filtro = f;
  Q_EMIT mudou();
  recarregar();
}

void BibliotecaState::alternarTipo(const QString &nome) {
  const auto tp = tipoDeNome(nome);
  if (!tp || *tp == TipoDoArquivo::outro) return;
  QList<TipoDoArquivo> tipos = _filtro.tipos;
  // removeOne says whether the kind was there, which makes this a toggle: an absent kind is added.
  if (!tipos.removeOne(*tp)) tipos << *tp;
  _aplicarFiltro(_filtro.copiar(tipos));
}

void BibliotecaState::escolherOrigem(const QString &nome) {
  const auto o = origemDoFiltroDeNome(nome);
  if (!o) return;
  // Choosing the active origin again goes back to all origins.
  _aplicarFiltro(_filtro.copiar(std::nullopt, *o == _filtro.origem ? OrigemDoFiltro::todas : *o));
}

void BibliotecaState::_aplicarIntervalo(Periodo p, Intervalo i) {
  _periodo = p;
  _intervalo = i;
  Q_EMIT mudou();
  recarregar();
}

void BibliotecaState::aplicarPeriodo(const QString &nome) {
  const auto p = periodoDeNome(nome);
  // A custom period needs two dates, so it comes in through aplicarPeriodoEntre.
  if (!p || *p == Periodo::personalizado) return;
  _aplicarIntervalo(*p, intervaloDo(*p, QDate::currentDate()));
}

// Returns the sentence to show when the dates are refused, or an empty string once they are
// applied. Both days count, so the same day twice is a valid range, and today is the latest end.
QString BibliotecaState::aplicarPeriodoEntre(const QString &de, const QString &ate) {
  const QString formato = QStringLiteral("dd/MM/yyyy");
  const QDate primeiro = QDate::fromString(de.trimmed(), formato);
  const QDate ultimo = QDate::fromString(ate.trimmed(), formato);
  const QDate minimo(2020, 1, 1), hoje = QDate::currentDate();
  if (!primeiro.isValid() || !ultimo.isValid() || primeiro < minimo || ultimo > hoje || primeiro > ultimo)
    return t(QStringLiteral("Escolha datas de 01/01/2020 até hoje, a primeira antes da última."));
  _aplicarIntervalo(Periodo::personalizado, intervaloEntre(primeiro, ultimo));
  return {};
}

QVariantMap BibliotecaState::intervaloAtual() const {
  const QString formato = QStringLiteral("dd/MM/yyyy");
  QVariantMap r{{QStringLiteral("primeiro"), QDate(2020, 1, 1).toString(formato)},
                {QStringLiteral("ultimo"), QDate::currentDate().toString(formato)},
                {QStringLiteral("de"), QString()},
                {QStringLiteral("ate"), QString()}};
  // Filled in when the interval has both ends. The stored end is exclusive, so the last day shown
  // is one day earlier: an end at midnight on 11/03 reads "10/03".
  if (_intervalo.inicio && _intervalo.fimExclusivo) {
    r[QStringLiteral("de")] = QDateTime::fromMSecsSinceEpoch(*_intervalo.inicio).date().toString(formato);
    r[QStringLiteral("ate")] =
        QDateTime::fromMSecsSinceEpoch(*_intervalo.fimExclusivo - 24LL * 3600 * 1000).date().toString(formato);
  }
  return r;
}

QVariantList BibliotecaState::periodos() const {
  QVariantList r;
  for (Periodo p : {Periodo::todas, Periodo::hoje, Periodo::seteDias, Periodo::trintaDias, Periodo::personalizado})
    r << QVariantMap{{QStringLiteral("valor"), nomeDoPeriodo(p)},
                     {QStringLiteral("rotulo"), t(rotuloDoPeriodo(p))},
                     {QStringLiteral("marcado"), p == _periodo}};
  return r;
}

// ---------------------------------------------------------------- selection

bool BibliotecaState::tocar(const QString &id) {
  // True tells the caller that the touch was not used for selecting, so it can treat it as an
  // ordinary one.
  if (!_selecionando) return true;
  // remove returns false when the id was not selected, and then it is added. Unticking the last
  // item also leaves selection mode.
  if (!_selecionados.remove(id)) _selecionados.insert(id);
  if (_selecionados.isEmpty()) _selecionando = false;
  _modelo.marcar(_selecionados);
  Q_EMIT mudou();
  return false;
}

void BibliotecaState::comecarSelecao(const QString &id) {
  if (_selecionando || !_item(id)) return;
  _selecionando = true;
  _selecionados = {id};
  _modelo.marcar(_selecionados);
  Q_EMIT mudou();
}

// Unlike comecarSelecao, this enters the mode with nothing ticked; with no items loaded it does
// nothing.
void BibliotecaState::alternarModoDeSelecao() {
  if (_selecionando) return encerrarSelecao();
  if (_carregados.isEmpty()) return;
  _selecionando = true;
  Q_EMIT mudou();
}

// Takes in all loaded items, even those the search hides. Clearing leaves selection mode on,
// unlike encerrarSelecao.
void BibliotecaState::selecionarCarregadasOuLimpar() {
  if (todosSelecionados()) {
    _selecionados.clear();
  } else {
    for (const ItemDaBiblioteca &it : _carregados) _selecionados.insert(it.id);
  }
  _modelo.marcar(_selecionados);
  Q_EMIT mudou();
}

void BibliotecaState::encerrarSelecao() {
  _selecionando = false;
  _selecionados.clear();
  _modelo.marcar(_selecionados);
  Q_EMIT mudou();
}

// ---------------------------------------------------------------- actions

QVariantList BibliotecaState::acoesDe(const QString &id) const {
  QVariantList r;
  const auto item = _item(id);
  if (!item) return r;
  // The namespace has to be written out: inside the class, the plain name finds this method and
  // hides the free function.
  for (AcaoImagem a : biblioteca::acoesDe(*item, temNuvem())) {
    if (a == AcaoImagem::excluir) r << QVariantMap{{QStringLiteral("divisor"), true}, {QStringLiteral("valor"), QStringLiteral("divisor")}};
    r << QVariantMap{{QStringLiteral("valor"), nomeDaAcao(a)},
                     {QStringLiteral("rotulo"), t(rotuloDaAcao(a))},
                     {QStringLiteral("curto"), t(rotuloCurtoDaAcao(a))},
                     {QStringLiteral("icone"), iconeDaAcao(a)},
                     {QStringLiteral("perigo"), a == AcaoImagem::excluir}};
  }
  return r;
}

QVariantList BibliotecaState::copiaDosVisiveis() const {
  QVariantList r;
  for (const QVariantMap &l : _modelo.linhas()) r << l;
  return r;
}

// The position among the rows on screen, the same list copiaDosVisiveis copies, so the viewer gets
// a matching index. -1 when the search hides the item, and then opening does nothing.
int BibliotecaState::indiceVisivel(const QString &id) const {
  const QList<QVariantMap> l = _modelo.linhas();
  for (int i = 0; i < l.size(); ++i)
    if (l[i].value(QStringLiteral("id")).toString() == id) return i;
  return -1;
}

// An unknown action or an item no longer loaded does nothing. The conditions are tested here
// again, so a menu opened before a change cannot start an action that no longer applies.
void BibliotecaState::executar(const QString &nome, const QString &id, QQuickItem *vista) {
  const auto a = acaoDeNome(nome);
  const auto item = _item(id);
  if (!a || !item) return;
  ServicosDaMensagem &m = ServicosDaMensagem::instance();
  switch (*a) {
  case AcaoImagem::abrir: {
    const int i = indiceVisivel(id);
    if (i >= 0) Q_EMIT abrirTelaCheia(copiaDosVisiveis(), i);
    return;
  }
  case AcaoImagem::localizar: {
    if (!g().estado) return;
    _tarefas.iniciar(localizarNaConversa(item->conversaId));
    return;
  }
  case AcaoImagem::baixar: m.baixarArquivo(vista, item->caminho, item->mime, item->nome); return;
  case AcaoImagem::compartilhar: m.compartilharArquivo(vista, item->caminho, item->mime, item->nome); return;
  case AcaoImagem::adicionarNuvem:
    if (item->soLeitura() || !temNuvem()) return;
    // A sensitive file goes to the cloud after the person agrees; the screen asks and then calls
    // alterarNuvem, which does not ask again. Taking a file out of the cloud needs no question.
    if (item->sensivel) {
      Q_EMIT pedirNuvemSensivel(id);
      return;
    }
    _tarefas.iniciar(_alterarNuvem(*item));
    return;
  case AcaoImagem::removerNuvem:
    if (!item->soLeitura() && temNuvem()) _tarefas.iniciar(_alterarNuvem(*item));
    return;
  case AcaoImagem::excluir:
    if (item->soLeitura()) return;
    // Nothing is deleted here: the screen asks, and excluir does the work with the confirmed ids.
    Q_EMIT pedirExclusao({id}, t(QStringLiteral("Excluir arquivo permanentemente?")));
    return;
  }
}

// Looks the item up again, since the list may have changed while the question was open.
void BibliotecaState::alterarNuvem(const QString &id) {
  if (const auto item = _item(id); item && !item->soLeitura() && temNuvem()) _tarefas.iniciar(_alterarNuvem(*item));
}

// The item is taken by value because a reload may replace the list during the waits. Its state at
// the start decides the direction: in the cloud it is removed, otherwise added.
QCoro::Task<void> BibliotecaState::_alterarNuvem(ItemDaBiblioteca item) {
  Guarda eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  const bool tirar = item.naNuvem();
  bool ok = false;
  if (tirar) {
    GUARDADO(eu, ok = co_await estado.removerArquivoDaNuvem(item));
  } else {
    GUARDADO(eu, ok = co_await estado.adicionarArquivoNaNuvem(item));
  }
  if (!ok) {
    Q_EMIT aviso(estado.erroSync.value_or(t(QStringLiteral("Não consegui atualizar a nuvem"))));
    co_return;
  }
  Q_EMIT aviso(t(tirar ? QStringLiteral("Arquivo mantido somente neste aparelho") : QStringLiteral("Arquivo adicionado à nuvem")));
  // After the reload, the storage figures.
  if (!_carregando) {
    // Calls the coroutine itself rather than recarregar so that it can be waited for. It has no
    // check of its own for a load already running, hence the test before it.
    auto recarga = _recarregar();
    GUARDADO(eu, co_await recarga);
  }
  auto figuras = _carregarStorage();
  GUARDADO(eu, co_await figuras);
}

void BibliotecaState::excluirSelecionadas() {
  QStringList ids;
  // Read-only items are left out before the count chooses between the singular and plural
  // question.
  for (const ItemDaBiblioteca &it : _itensSelecionados())
    if (!it.soLeitura()) ids << it.id;
  if (ids.isEmpty()) return;
  Q_EMIT pedirExclusao(ids, t(ids.size() > 1 ? QStringLiteral("Excluir arquivos permanentemente?")
                                             : QStringLiteral("Excluir arquivo permanentemente?")));
}

void BibliotecaState::excluir(const QStringList &ids) {
  QList<ItemDaBiblioteca> itens;
  for (const ItemDaBiblioteca &it : _carregados)
    if (ids.contains(it.id) && !it.soLeitura()) itens << it;
  if (!itens.isEmpty()) _tarefas.iniciar(_excluir(itens));
}

QCoro::Task<void> BibliotecaState::_excluir(QList<ItemDaBiblioteca> itens) {
  Guarda eu(this);
  if (!g().estado) co_return;
  AppState &estado = g().estado();
  GUARDADO(eu, const bool ok = co_await estado.excluirMidiasDaBiblioteca(itens));
  if (!ok) {
    Q_EMIT aviso(estado.erroSync.value_or(t(QStringLiteral("Não consegui excluir a mídia"))));
    co_return;
  }
  QStringList ids;
  for (const ItemDaBiblioteca &it : itens) ids << it.id;
  // The items are taken out in memory without another read, so the model sees a shorter list in
  // the same order and removes just those rows.
  _carregados.removeIf([&ids](const ItemDaBiblioteca &it) { return ids.contains(it.id); });
  for (const QString &id : ids) _selecionados.remove(id);
  if (_selecionados.isEmpty()) _selecionando = false;
  _mostrar();
  Q_EMIT excluidos(ids);
  Q_EMIT aviso(t(ids.size() > 1 ? QStringLiteral("Arquivos excluídos") : QStringLiteral("Arquivo excluído")));
  auto figuras = _carregarStorage();
  GUARDADO(eu, co_await figuras);
}

void BibliotecaState::baixarSelecionadas(QQuickItem *vista) {
  QList<ItemDaBiblioteca> itens;
  for (const ItemDaBiblioteca &it : _itensSelecionados())
    if (!it.sensivel) itens << it;
  if (!itens.isEmpty()) _tarefas.iniciar(_baixarUmaAUma(itens, vista));
}

// Files are saved one after another, each wait ending before the next begins. The QPointer turns
// null if the view is destroyed meanwhile.
QCoro::Task<void> BibliotecaState::_baixarUmaAUma(QList<ItemDaBiblioteca> itens, QPointer<QQuickItem> vista) {
  Guarda eu(this);
  ServicosDaMensagem &m = ServicosDaMensagem::instance();
  // Remembered at the start because a null pointer later could mean either that no view was given,
  // when saving goes on, or that it was destroyed, when the rest stop.
  const bool temVista = !vista.isNull();
  for (const ItemDaBiblioteca &it : itens) {
    // Each one asks where it goes; the rest stop when the screen closes.
    if (temVista && (!vista || !vista->window())) co_return;
    auto salvar = m.baixar(vista, temVista, it.caminho, it.mime, it.nome);
    GUARDADO(eu, co_await salvar);
  }
}

void BibliotecaState::abrirArquivo(const QString &id) {
  const auto item = _item(id);
  if (!item) return;
  if (item->remoto) {
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(item->caminho.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != u"http" && esquema != u"https")) {
      Q_EMIT aviso(t(QStringLiteral("Não consegui abrir este endereço.")));
      return;
    }
    // With no browser hook set, the person gets the same notice as when opening fails.
    if (!g().abrirNoNavegador || !g().abrirNoNavegador(url)) Q_EMIT aviso(t(QStringLiteral("Não consegui abrir este endereço.")));
    return;
  }
  ArquivoVisualizavel a;
  a.caminho = item->caminho;
  a.nome = item->nome;
  a.mime = item->mime;
  // The viewer's id is the file's path, not the library item's id.
  a.id = item->caminho;
  VisualizadoresDeArquivo::instance().abrirPagina(a, item->conversaId);
}
