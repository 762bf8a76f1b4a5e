/*
 * Turns the updater's state into the texts, flags and lists that the update banner, the version
 * page and the release history show. EstadoDaAtualizacao holds no update state of its own: its
 * getters read the updater on each call, and the updater's change signal is passed on so that QML
 * reads them again. HistoricoDaTela loads release pages through its own source and remembers which
 * entries are expanded. Both use the updater chosen by usarAtualizadorNasTelas, or the shared
 * instance when none is set.
 */
#include "ui/novidades/estado_da_atualizacao.h"

#include "core/shell/processo.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"

#include <QTimer>
#include <QVariantMap>
#include <cmath>

namespace {

// Not owned: whoever sets it must keep the object alive while the screens use it, or set it back
// to null.
Updater *g_atualizador = nullptr;

QString t(const QString &s) { return traducao::traduzir(s); }

QString porCento(double progresso) { return QString::number(EstadoDaAtualizacao::porcentagem(progresso)) + QLatin1Char('%'); }

} // namespace

Updater &atualizadorDasTelas() { return g_atualizador ? *g_atualizador : Updater::instance(); }

// To be called before the screens are built. EstadoDaAtualizacao connects its signal once, in its
// constructor, and HistoricoDaTela takes the manifest setting there too, so neither follows a
// later swap.
void usarAtualizadorNasTelas(Updater *u) { g_atualizador = u; }

std::function<void()> &abrirTelaDaAtualizacaoPelasTelas() {
  static std::function<void()> f;
  return f;
}

QString formatarDataLancamento(const QDateTime &quando) {
  return quando.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" · ") + quando.toString(QStringLiteral("HH:mm"));
}

// Takes a fraction and rounds to the nearest whole: 0.456 gives 46, and 0.996 already gives 100
// although the phase has not ended.
int EstadoDaAtualizacao::porcentagem(double progresso) { return int(std::lround(progresso * 100)); }

// QML reads each section as a map, so the keys "titulo" and "itens" are a contract with the pages;
// HistoricoDaTela uses the same shape for its releases.
QVariantList EstadoDaAtualizacao::secoes(const QList<SecaoDetalhesLancamento> &s) {
  QVariantList r;
  for (const auto &secao : s) r.append(QVariantMap{{QStringLiteral("titulo"), secao.titulo}, {QStringLiteral("itens"), secao.itens}});
  return r;
}

EstadoDaAtualizacao::EstadoDaAtualizacao(QObject *parent) : QObject(parent) {
  connect(&u(), &Updater::mudou, this, &EstadoDaAtualizacao::mudou);
}

// The updater's info may be absent, so both this and detalhes() answer empty until there is some.
QString EstadoDaAtualizacao::notas() const { return u().info ? u().info->notas.trimmed() : QString(); }

QVariantList EstadoDaAtualizacao::detalhes() const { return u().info ? secoes(u().info->detalhes) : QVariantList(); }

QString EstadoDaAtualizacao::linhaDaTransferencia() const {
  const Updater &a = u();
  // Nothing is shown until the first bytes arrive.
  if (a.fase != UpdateFase::baixando || a.baixados <= 0) return {};
  QString r = a.tamanhoBaixado();
  // A total below 1 counts as unknown, and the line then shows only the amount received. Speed and
  // remaining time are likewise added only when the updater has a text for them.
  if (a.total >= 1) r += QStringLiteral(" / ") + a.tamanhoTotal();
  if (!a.velocidade().isEmpty()) r += QStringLiteral(" · ") + a.velocidade();
  if (!a.tempoRestanteTexto().isEmpty()) r += QStringLiteral(" · ") + a.tempoRestanteTexto();
  return r;
}

bool EstadoDaAtualizacao::bannerVisivel() const {
  const Updater &a = u();
  // A dismissal hides the banner in every phase, a failed one included.
  if (a.dispensada || !a.haVersaoNova()) return false;
  switch (a.fase) {
  case UpdateFase::pronto:
  case UpdateFase::baixando:
  case UpdateFase::verificando:
  case UpdateFase::instalando:
  case UpdateFase::erro: return true;
  // An idle updater with a new version is worth a banner only when the download is left to the
  // person; otherwise there is nothing to act on here.
  case UpdateFase::parado: return a.baixaManual;
  case UpdateFase::checando: return false;
  }
  // The switch names each phase and has no default, so a compiler can warn when a new one is
  // added; this line answers for a value outside the list.
  return false;
}

QString EstadoDaAtualizacao::iconeDoBanner() const {
  switch (u().fase) {
  case UpdateFase::pronto: return QStringLiteral("atualizar");
  case UpdateFase::verificando: return QStringLiteral("escudo");
  case UpdateFase::instalando: return QStringLiteral("instalar");
  default: return QStringLiteral("nuvem");
  }
}

QString EstadoDaAtualizacao::tituloDoBanner() const {
  const Updater &a = u();
  const QString nome = nomeDaVersao();
  // Tested before the switch, whose default would give an idle updater an empty title.
  if (a.baixaManual && a.fase == UpdateFase::parado) return t(QStringLiteral("Versão nova disponível")) + QStringLiteral(": ") + nome;
  switch (a.fase) {
  case UpdateFase::instalando: return t(QStringLiteral("Aplicando a atualização e reiniciando..."));
  case UpdateFase::verificando:
    return t(QStringLiteral("Verificando o arquivo baixado")) + QLatin1Char(' ') + porCento(a.progresso);
  case UpdateFase::pronto:
    // Waiting for a running task comes before the wording for very old versions, so the person
    // learns why the ready update is not being applied.
    if (a.aguardandoOcioso) return t(QStringLiteral("Atualização aguardando a tarefa terminar"));
    if (a.versaoMuitoAntiga()) return t(QStringLiteral("Instalador pronto para aplicar")) + QStringLiteral(": ") + nome;
    return QStringLiteral("Versão ") + nome + QStringLiteral(" pronta para instalar");
  case UpdateFase::baixando:
    if (a.versaoMuitoAntiga()) return t(QStringLiteral("Baixando o instalador oficial...")) + QLatin1Char(' ') + porCento(a.progresso);
    return QStringLiteral("Baixando a versão ") + nome + QStringLiteral("... ") + porCento(a.progresso);
  case UpdateFase::erro:
    // The error phase covers two failures; trocaFalhou tells an update that was downloaded but not
    // applied from one that never came down.
    return a.trocaFalhou ? QStringLiteral("A atualização não se aplicou") : QStringLiteral("Não consegui baixar a atualização");
  default: return {};
  }
}

QString EstadoDaAtualizacao::botaoInstalar() const {
  const Updater &a = u();
  // The empty text stands for no button, as only a ready update can be installed.
  if (a.fase != UpdateFase::pronto) return {};
  if (a.aguardandoOcioso) return t(QStringLiteral("Aguardando"));
  return a.versaoMuitoAntiga() ? t(QStringLiteral("Instalar agora")) : t(QStringLiteral("Reiniciar para atualizar"));
}

bool EstadoDaAtualizacao::mostraFechar() const {
  const Updater &a = u();
  // The banner cannot be closed while installing, nor at any time when the release is mandatory.
  // Missing info counts as not mandatory.
  return a.fase != UpdateFase::instalando && !(a.info && a.info->obrigatoria);
}

bool EstadoDaAtualizacao::mostraBarra() const {
  const UpdateFase f = u().fase;
  return f == UpdateFase::baixando || f == UpdateFase::verificando || f == UpdateFase::instalando;
}

QString EstadoDaAtualizacao::tituloDaVersao() const {
  // Availability is tested first, so a build without automatic updates is not told that it is up
  // to date.
  if (!disponivel()) return t(QStringLiteral("As atualizações automáticas não estão disponíveis nesta versão."));
  return versaoNova() ? t(QStringLiteral("Versão nova disponível")) + QStringLiteral(": ") + nomeDaVersao()
                      : t(QStringLiteral("Você está na versão mais recente"));
}

QString EstadoDaAtualizacao::voceTem() const { return t(QStringLiteral("Você tem")) + QLatin1Char(' ') + u().config().versaoAtual; }

QString EstadoDaAtualizacao::linhaDoProgresso() const {
  const Updater &a = u();
  // Left empty at zero progress, so a download that has just begun reads "Baixando..." and one at
  // 0.42 reads "Baixando 42%", before translation.
  const QString pct = a.progresso > 0 ? porCento(a.progresso) : QString();
  switch (a.fase) {
  case UpdateFase::verificando: return t(QStringLiteral("Verificando assinatura")) + QLatin1Char(' ') + pct;
  case UpdateFase::baixando:
    if (a.versaoMuitoAntiga()) return t(QStringLiteral("Baixando o instalador oficial...")) + QLatin1Char(' ') + pct;
    return a.progresso > 0 ? t(QStringLiteral("Baixando")) + QLatin1Char(' ') + pct : t(QStringLiteral("Baixando..."));
  case UpdateFase::instalando: return t(QStringLiteral("Abrindo o instalador e preparando a reinicialização..."));
  default: return {};
  }
}

// The result is a code for the page to compare, not a text to show, so it is not translated. Idle,
// checking and error all fall to "baixar", which lets a failed update be tried again.
QString EstadoDaAtualizacao::acao() const {
  switch (u().fase) {
  case UpdateFase::baixando:
  case UpdateFase::verificando:
  case UpdateFase::instalando: return QStringLiteral("progresso");
  case UpdateFase::pronto: return u().aguardandoOcioso ? QStringLiteral("aguardando") : QStringLiteral("instalar");
  default: return QStringLiteral("baixar");
  }
}

// The coroutine is handed to _tarefas, so the call from QML returns without waiting; progress
// comes back through the updater's signal.
void EstadoDaAtualizacao::procurar() { _tarefas.iniciar(u().verificarEBaixar(true)); }

void EstadoDaAtualizacao::instalar() { _tarefas.iniciar(u().instalar()); }

void EstadoDaAtualizacao::abrirTela() {
  // With no function assigned the request is ignored, since calling an empty std::function would
  // throw.
  if (abrirTelaDaAtualizacaoPelasTelas()) abrirTelaDaAtualizacaoPelasTelas()();
}

// ---------------------------------------------------------------- history

HistoricoDaTela::HistoricoDaTela(QObject *parent)
    : QObject(parent), _fonte(std::make_unique<HistoricoAtualizacoes>(atualizadorDasTelas().config().manifesto)) {
  // Counts open history screens for the whole process. The destructor takes the same one off, so
  // two open screens give 2 and closing one gives 1.
  ++Processo::atual().telasDeAtualizacaoAbertas;
}

HistoricoDaTela::~HistoricoDaTela() {
  --Processo::atual().telasDeAtualizacaoAbertas;
  _fonte->fechar();
}

int HistoricoDaTela::abertas() { return Processo::atual().telasDeAtualizacaoAbertas; }

// The loaded page wins over the requested one: asking for page 3 while page 2 is shown still
// answers 2 until page 3 arrives, and also if it fails.
int HistoricoDaTela::pagina() const { return int(_historico ? _historico->pagina : _pagina); }

int HistoricoDaTela::totalPaginas() const {
  // Clamped as a 64-bit number before narrowing to int, so a huge count from the source cannot
  // overflow. No history, or a count of 0, gives 1.
  return int(std::clamp<qint64>(_historico ? _historico->totalPaginas : 1, 1, 1000000));
}

QString HistoricoDaTela::rodapeDaPaginacao() const {
  if (!_historico) return {};
  // For a total of 37 with 10 on each page: "37 lançamentos · 10 por página", before translation.
  return QString::number(_historico->total) + QLatin1Char(' ') + t(QStringLiteral("lançamentos")) + QStringLiteral(" · ") +
         QString::number(_historico->porPagina) + QLatin1Char(' ') + t(QStringLiteral("por página"));
}

QVariantList HistoricoDaTela::lancamentos() const {
  QVariantList r;
  if (!_historico) return r;
  const QString plataforma = _historico->plataforma.toLower() == QLatin1String("windows") ? QStringLiteral("Windows")
                                                                                          : QStringLiteral("Android");
  const qint64 build = atualizadorDasTelas().config().buildAtual;
  for (const LancamentoVexora &l : _historico->versoes) {
    // The key joins version code and platform, such as "lancamento-120-windows". It does not
    // depend on the position in the list, so an expanded entry stays expanded when the list is
    // rebuilt or its page is loaded again.
    const QString chave = QStringLiteral("lancamento-") + QString::number(l.versionCode) + QLatin1Char('-') +
                          _historico->plataforma;
    const QString data = formatarDataLancamento(l.quando);
    // The explicit QString makes each concatenation a plain string for QVariant, even where Qt's
    // string builder gives operator+ another result type.
    r.append(QVariantMap{{QStringLiteral("chave"), chave},
                         {QStringLiteral("titulo"), QString(QStringLiteral("Vexora ") + l.versionName)},
                         {QStringLiteral("nome"), l.versionName},
                         {QStringLiteral("subtitulo"), QString(data + QStringLiteral("  • ") + plataforma)},
                         {QStringLiteral("instalada"), l.versionCode == build},
                         {QStringLiteral("aberta"), _abertos.contains(chave)},
                         {QStringLiteral("notas"), l.notas},
                         {QStringLiteral("detalhes"), EstadoDaAtualizacao::secoes(l.detalhes)},
                         {QStringLiteral("complemento"), QString(data + QStringLiteral(" · ") + plataforma)}});
  }
  return r;
}

void HistoricoDaTela::alternar(const QString &chave) {
  // remove() reports whether the key was there: an open entry is closed by the test itself, and a
  // closed one is inserted.
  if (!_abertos.remove(chave)) _abertos.insert(chave);
  Q_EMIT mudou();
}

void HistoricoDaTela::abrir() {
  // Once the screen has drawn: the check and the load start on the next pass.
  QTimer::singleShot(0, this, [this] {
    // The history does not wait for the update check; the two run side by side. With this object
    // as the timer's context, nothing starts if the screen is destroyed first.
    _tarefas.iniciar(atualizadorDasTelas().verificarEBaixar(true));
    carregar(1);
  });
}

void HistoricoDaTela::carregar(int n) { _tarefas.iniciar(_carregar(n)); }

QCoro::Task<void> HistoricoDaTela::_carregar(int n) {
  // A page below 1 is ignored before any state changes, so the current page and error stay as they
  // were.
  if (n < 1) co_return;
  _pagina = n;
  _carregando = true;
  _erro.reset();
  // Announced before the wait, so the page can show the loading state and drop the old error at
  // once.
  Q_EMIT mudou();
  // The screen may be closed during the load; the guard is what tells the code after the wait
  // whether this object still exists.
  Guarda eu(this);
  // Declared outside the try so that success and failure meet below: an exception just leaves it
  // empty, and both pass the guard's test before a member is touched.
  std::optional<PaginaHistoricoAtualizacoes> lida;
  try {
    GUARDADO(eu, PaginaHistoricoAtualizacoes p = co_await _fonte->carregar(n));
    lida = std::move(p);
  } catch (const std::exception &) {
  }
  if (!eu) co_return;
  _carregando = false;
  if (lida) {
    _historico = std::move(lida);
    // The page number comes from the answer, which may differ from the one asked for.
    _pagina = int(_historico->pagina);
  } else {
    // _historico is left alone, so the list loaded before stays visible beside the error.
    _erro = t(QStringLiteral("Não foi possível carregar o histórico de lançamentos."));
  }
  Q_EMIT mudou();
}
