/*
 * Runs the review of a turn's changed files, from picking a file to accepting or restoring it.
 * Picking a file or reloading goes through _carregar, which fills _r with the loaded review, and
 * the getters build their QML maps from _r and _entrada on each read. Decisions go through
 * _executar, which awaits the caller's callback and reloads on success. Both coroutines compare
 * the _vista they started with to the current one after waiting, so a late result cannot overwrite
 * a newer view. After each wait a QPointer is also tested, since the object may be gone by then.
 */
#include "ui/revisao/revisao_de_codigo.h"

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/rotulos_das_ferramentas.h"
#include "core/projetos/falhas.h"
#include "ui/revisao/fluxo_git_guiado.h"
#include "ui/revisao/regras_da_revisao.h"
#include "data/preferencias/store.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <exception>

namespace {

const char *tipoDaLinha(TipoLinhaDoDiff t) {
  switch (t) {
  case TipoLinhaDoDiff::contexto: return "contexto";
  case TipoLinhaDoDiff::adicionada: return "adicionada";
  case TipoLinhaDoDiff::removida: return "removida";
  case TipoLinhaDoDiff::movidaDe: return "movidaDe";
  case TipoLinhaDoDiff::movidaPara: return "movidaPara";
  }
  // Reached only by a value outside the enum, which is then shown as plain context.
  return "contexto";
}

// Moved lines get a two-character mark, so their text starts one column further right than that of
// the other lines.
QString marcador(TipoLinhaDoDiff t) {
  switch (t) {
  case TipoLinhaDoDiff::adicionada: return QStringLiteral("+");
  case TipoLinhaDoDiff::removida: return QStringLiteral("-");
  case TipoLinhaDoDiff::movidaDe: return QStringLiteral("↔-");
  case TipoLinhaDoDiff::movidaPara: return QStringLiteral("↔+");
  default: return QStringLiteral(" ");
  }
}

// A preview tells the person itself whether it opened; the review only
// waits for it to end.
QCoro::Task<void> semResposta(QCoro::Task<bool> abriu) {
  try {
    co_await std::move(abriu);
  } catch (...) {
  }
}

// Pads to four columns: 7 becomes three spaces and the digit, and a side without a number gives
// four spaces. Numbers of five digits or more are not cut, so they push the text to the right.
QString numero(std::optional<int> n) {
  return n ? QString::number(*n).rightJustified(4, QLatin1Char(' ')) : QStringLiteral("    ");
}

} // namespace

// The first file must be selected before _carregar, which loads whatever _selecionado holds. The
// undo question is wired only when both the dry run and the undo exist; its two string arguments
// are ignored because these callbacks already stand for the whole turn. A finished undo reloads
// the records and the view.
RevisaoDeCodigo::RevisaoDeCodigo(EntradaDaRevisao entrada, QObject *parent)
    : QObject(parent), _entrada(std::move(entrada)) {
  if (!_entrada.arquivos.isEmpty()) _selecionado = _entrada.arquivos.first().caminho;
  if (_entrada.pastaGit)
    _git = new FluxoGitGuiado(_entrada.pastaGit, evidencias(), this);
  _perguntaDoDesfazer = new PerguntaDoDesfazer(this);
  if (_entrada.preverDesfazerTurno && _entrada.desfazerTurno) {
    _perguntaDoDesfazer->prever = [f = _entrada.preverDesfazerTurno](QString, QString) { return f(); };
    _perguntaDoDesfazer->desfazer = [f = _entrada.desfazerTurno](QString, QString) { return f(); };
  }
  connect(_perguntaDoDesfazer, &PerguntaDoDesfazer::aviso, this, [this](const QString &t, bool) { Q_EMIT barra(t); });
  connect(_perguntaDoDesfazer, &PerguntaDoDesfazer::desfeito, this, &RevisaoDeCodigo::recarregar);
  _carregar();
  lerEstadoGit();
}

RevisaoDeCodigo::~RevisaoDeCodigo() = default;

QVariantList RevisaoDeCodigo::arquivos() const {
  QVariantList r;
  for (const ArquivoDoCheckpoint &a : revisao::filtrados(_entrada.arquivos, _filtro))
    r << QVariantMap{{QStringLiteral("caminho"), a.caminho},
                     {QStringLiteral("base"), revisao::base(a.caminho)},
                     {QStringLiteral("pasta"), revisao::pasta(a.caminho)},
                     {QStringLiteral("estado"), revisao::estadoDoArquivo(a)},
                     {QStringLiteral("revisao"), a.revisao},
                     {QStringLiteral("selecionado"), a.caminho == _selecionado}};
  return r;
}

QVariantList RevisaoDeCodigo::todos() const {
  QVariantList r;
  for (const ArquivoDoCheckpoint &a : _entrada.arquivos) r << revisao::base(a.caminho);
  return r;
}

void RevisaoDeCodigo::setFiltro(const QString &f) {
  if (f == _filtro) return;
  _filtro = f;
  Q_EMIT arquivosMudaram();
}

int RevisaoDeCodigo::indiceSelecionado() const {
  for (qsizetype i = 0; i < _entrada.arquivos.size(); ++i)
    if (_entrada.arquivos[i].caminho == _selecionado) return int(i);
  return -1;
}

// The pointer aims into _entrada.arquivos, so it must not be kept across recarregar(), which may
// replace that list.
const ArquivoDoCheckpoint *RevisaoDeCodigo::_registro(const QString &caminho) const {
  for (const ArquivoDoCheckpoint &a : _entrada.arquivos)
    if (a.caminho == caminho) return &a;
  return nullptr;
}

QString RevisaoDeCodigo::tamanhos() const {
  if (!_r) return {};
  return revisao::bytes(_r->bytesAntes) + QStringLiteral(" → ") + revisao::bytes(_r->bytesDepois);
}

bool RevisaoDeCodigo::visualizavel() const {
  return _r && !_r->binario && previas.testarNoVexora && previas.testarNoNavegador && ehArquivoVisivel(_selecionado);
}

// The gate for accepting and restoring: the review has loaded, it is not flagged mudou, and the
// record still exists and has not been restored.
bool RevisaoDeCodigo::podeDecidir() const {
  const ArquivoDoCheckpoint *a = _registro(_selecionado);
  return _situacao == u"pronto" && _r && !_r->mudou && a && !a->restaurado;
}

QVariantList RevisaoDeCodigo::hunks() const {
  QVariantList r;
  if (!_r || !_r->diff) return r;
  for (const HunkDoDiff &h : _r->diff->hunks) {
    const int total = int(h.linhas.size());
    const int paginas = revisao::paginas(total);
    // The stored page is clamped again on reading, which relies on paginas() giving at least 1.
    // With 250 lines there are 3 pages; page 2 starts at 240 and ends at min(360, 250), so it
    // shows 10 lines.
    const int pagina = std::clamp(_paginas.value(h.indice, 0), 0, paginas - 1);
    QVariantList linhas;
    const int fim = std::min(pagina * revisao::linhasPorPagina + revisao::linhasPorPagina, total);
    for (int i = pagina * revisao::linhasPorPagina; i < fim; ++i) {
      const LinhaDoDiff &l = h.linhas[size_t(i)];
      linhas << QVariantMap{{QStringLiteral("tipo"), QString::fromLatin1(tipoDaLinha(l.tipo))},
                            {QStringLiteral("texto"), QString(numero(l.numeroAntes) + QLatin1Char(' ') +
                                                                  numero(l.numeroDepois) + QLatin1Char(' ') +
                                                                  marcador(l.tipo) + QLatin1Char(' ') + l.texto)}};
    }
    r << QVariantMap{{QStringLiteral("indice"), h.indice},
                     {QStringLiteral("cabecalho"), h.cabecalho()},
                     {QStringLiteral("temMovimento"), h.temMovimento},
                     {QStringLiteral("pagina"), pagina},
                     {QStringLiteral("paginas"), paginas},
                     {QStringLiteral("linhas"), linhas}};
  }
  return r;
}

QVariantList RevisaoDeCodigo::atividade() const {
  QVariantList r;
  for (const AcaoDaIa &a : _entrada.acoes)
    r << QVariantMap{{QStringLiteral("ok"), a.ok},
                     {QStringLiteral("rotulo"), a.rotulo},
                     {QStringLiteral("ferramenta"), rotuloDaFerramenta(a.ferramenta)},
                     {QStringLiteral("detalhe"), a.detalhe},
                     {QStringLiteral("saida"), a.saida}};
  return r;
}

QVariantList RevisaoDeCodigo::metricas() const {
  QVariantList r;
  for (const MetricaDaRevisao &m : revisao::metricas(_entrada.arquivos, _entrada.acoes))
    r << QVariantMap{{QStringLiteral("rotulo"), m.rotulo}, {QStringLiteral("valor"), m.valor}};
  return r;
}

QVariantList RevisaoDeCodigo::secoes() const {
  QVariantList r;
  for (const SecaoDaRevisao &s : revisao::secoes(_entrada.acoes, _entrada.execucao))
    r << QVariantMap{{QStringLiteral("titulo"), s.titulo}, {QStringLiteral("itens"), s.itens}};
  return r;
}

QString RevisaoDeCodigo::evidencias() const {
  return revisao::evidenciasMarkdown(_entrada.acoes, _entrada.arquivos, _entrada.execucao);
}

// Ignores unknown paths and the current one. The list signal is needed too, because each row
// carries its own selected flag.
void RevisaoDeCodigo::selecionar(const QString &caminho) {
  if (!_registro(caminho) || caminho == _selecionado) return;
  _selecionado = caminho;
  _carregar();
  Q_EMIT arquivosMudaram();
}

// The records are replaced first, since evidencias() and the list are built from them. When
// arquivosAtuais is unset or gives nothing, the old records stay. The selection and the filter are
// kept.
void RevisaoDeCodigo::recarregar() {
  ++_recargas;
  if (_entrada.arquivosAtuais)
    if (auto atuais = _entrada.arquivosAtuais()) _entrada.arquivos = *atuais;
  if (_git) _git->setEvidencias(evidencias());
  _carregar();
  Q_EMIT arquivosMudaram();
  lerEstadoGit();
}

QCoro::Task<void> RevisaoDeCodigo::_carregar() {
  // Raising _vista makes every earlier load or action stale. If A is loading as 1 and B is picked
  // as 2, A's answer finds 1 != 2 and is dropped.
  const quint64 vista = ++_vista;
  _situacao = QStringLiteral("carregando");
  _erro.clear();
  _r.reset();
  _paginas.clear();
  // An action of the previous view will not clear this flag, because its _vista no longer matches,
  // so it is cleared here.
  _ocupado = false;
  Q_EMIT vistaMudou();
  Q_EMIT hunksMudaram();
  QPointer<RevisaoDeCodigo> eu(this);
  std::shared_ptr<ArquivoParaRevisao> r;
  QString erro;
  try {
    // Thrown inside the try so that a missing callback ends in the same error state as a failed
    // load.
    if (!_entrada.carregarRevisao) throw std::runtime_error("Revisão indisponível.");
    r = co_await _entrada.carregarRevisao(_selecionado);
    if (!r) erro = QStringLiteral("Não consegui preparar a revisão deste arquivo.");
  } catch (...) {
    erro = textoDaFalha(std::current_exception());
  }
  if (!eu || vista != _vista) co_return;
  _r = erro.isEmpty() ? r : nullptr;
  _erro = erro;
  _situacao = erro.isEmpty() ? QStringLiteral("pronto") : QStringLiteral("erro");
  Q_EMIT vistaMudou();
  Q_EMIT hunksMudaram();
}

void RevisaoDeCodigo::mudarPagina(int hunk, int passo) {
  if (!_r || !_r->diff) return;
  for (const HunkDoDiff &h : _r->diff->hunks)
    if (h.indice == hunk) {
      const int paginas = revisao::paginas(int(h.linhas.size()));
      // Stepping past either end stays on the first or last page.
      _paginas[hunk] = std::clamp(_paginas.value(hunk, 0) + passo, 0, paginas - 1);
      Q_EMIT hunksMudaram();
      return;
    }
}

// The action is taken by value so that its captures live in this frame during the wait. A failure
// leaves the view as it is and shows its text in the bar.
QCoro::Task<void> RevisaoDeCodigo::_executar(std::function<QCoro::Task<void>()> acao) {
  if (_ocupado) co_return;
  const quint64 vista = _vista;
  _ocupado = true;
  Q_EMIT vistaMudou();
  QPointer<RevisaoDeCodigo> eu(this);
  std::optional<QString> falha;
  try {
    co_await acao();
  } catch (...) {
    falha = textoDaFalha(std::current_exception());
  }
  if (!eu) co_return;
  if (vista == _vista) {
    _ocupado = false;
    Q_EMIT vistaMudou();
  }
  // Tested a second time because handlers of vistaMudou may have selected another file meanwhile.
  if (vista == _vista) Q_EMIT barra(falha.value_or(QStringLiteral("Revisão atualizada.")));
  // Comes last because reloading raises _vista, which would suppress the bar above. It also runs
  // when the person has moved to another file, since the action may have changed the records.
  if (!falha) recarregar();
}

void RevisaoDeCodigo::aceitar() {
  if (!podeDecidir() || _ocupado || !_entrada.aceitarArquivo) return;
  const QString c = _selecionado;
  _executar([this, c] { return _entrada.aceitarArquivo(c); });
}

void RevisaoDeCodigo::rejeitarArquivo() {
  if (!podeDecidir() || _ocupado || !_entrada.restaurarArquivo) return;
  const QString c = _selecionado;
  _executar([this, c] { return _entrada.restaurarArquivo(c); });
}

void RevisaoDeCodigo::rejeitarTrecho(int hunk) {
  if (!podeDecidir() || _ocupado || !_entrada.restaurarHunk || !_r->diff) return;
  // Stays false for an index that is not in the diff. A hunk with moved lines is refused here;
  // rejeitarArquivo() has no such limit.
  bool podeSo = false;
  for (const HunkDoDiff &h : _r->diff->hunks)
    if (h.indice == hunk) podeSo = !h.temMovimento;
  if (!podeSo) return;
  const QString c = _selecionado;
  _executar([this, c, hunk] { return _entrada.restaurarHunk(c, hunk); });
}

void RevisaoDeCodigo::lerEstadoGit() { _lerEstadoGit(); }

QCoro::Task<void> RevisaoDeCodigo::_lerEstadoGit() {
  if (!_entrada.contextoGit) co_return;
  QPointer<RevisaoDeCodigo> eu(this);
  std::optional<QString> t;
  try {
    t = co_await _entrada.contextoGit();
  } catch (...) {
    // A failed read counts as no text, so the shown state is emptied instead of keeping an old
    // one.
    t.reset();
  }
  if (!eu) co_return;
  const QString novo = t.value_or(QString()).trimmed();
  if (novo == _estadoGit) co_return;
  _estadoGit = novo;
  Q_EMIT estadoGitMudou();
}

void RevisaoDeCodigo::testar(bool noApp) {
  if (!visualizavel()) return;
  const QFileInfo f(_selecionado);
  // A relative path would be resolved against the process's working directory and could name
  // another file, so it is refused, as are folders and missing files.
  if (!f.isAbsolute() || !f.isFile()) return;
  const QString arquivo = f.absoluteFilePath();
  if (noApp) {
    _tarefas.iniciar(semResposta(previas.testarNoVexora(arquivo, QUrl::fromLocalFile(arquivo).fileName())));
    return;
  }
  const QString destino = Store::instance().destinoPrevia();
  // Any stored choice other than chrome or edge passes both preferences as false.
  _tarefas.iniciar(semResposta(previas.testarNoNavegador(arquivo, destino == u"chrome", destino == u"edge")));
}

// Only signals; mostrarRevisaoDeCodigo waits for this and then deletes the object.
void RevisaoDeCodigo::fechar() { Q_EMIT fechada(); }

// One file not yet restored is enough to offer the undo.
bool RevisaoDeCodigo::podeDesfazerTurno() const {
  if (!_perguntaDoDesfazer->disponivel()) return false;
  for (const ArquivoDoCheckpoint &a : _entrada.arquivos)
    if (!a.restaurado) return true;
  return false;
}

void RevisaoDeCodigo::perguntarDesfazer() {
  if (!podeDesfazerTurno()) return;
  const CheckpointDoTurno turno =
      _entrada.execucao.checkpoint ? *_entrada.execucao.checkpoint : CheckpointDoTurno{};
  // The ids can be empty because the callbacks set in the constructor ignore them.
  _perguntaDoDesfazer->perguntar(QString(), QString(), turno);
}
