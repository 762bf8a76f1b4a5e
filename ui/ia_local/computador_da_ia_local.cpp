/*
 * Turns the measured hardware profile, the verdicts and the configuration held by the coordinator
 * into texts and maps for QML, and writes the chosen settings back. Free functions do the
 * formatting, and the two QObject classes add the null checks and the change signals. Both classes
 * take the coordinator from IaLocal::instance() once, when constructed, and pass its mudou on as
 * their own. A setting is assigned in the configuration first, then saved, and for CUDA and the
 * context size the page is asked to religar after that, if the local AI is active.
 */
#include "ui/ia_local/computador_da_ia_local.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "data/base/numeros.h"
#include "ia_local/ia_local.h"

namespace {

QString comN(const char *modelo, const QString &n) { return traduzir(modelo).replace(QStringLiteral("{n}"), n); }

} // namespace

// Apple chips come first because their memory is shared and is described by a budget instead of by
// card. Otherwise there is one line per card; the size appears only for a card that is not
// integrated and reports a non-zero vram.
QString textoDaPlaca(const PerfilDoComputador &p) {
  if (p.appleSilicon) return comN("Memória unificada do chip Apple: até {n} GB para a IA (Metal)", gb(orcamentoMetal(p.ramTotal)));
  if (p.gpus.isEmpty()) return traduzir("nenhuma placa encontrada (roda no processador)");
  QStringList linhas;
  for (const GpuDetectada &g : p.gpus)
    linhas << (!g.integrada && g.vram != 0 ? QString(g.nome + QStringLiteral(" · ") + gb(g.vram) + QStringLiteral(" GB"))
                                            : QString(g.nome + QStringLiteral(" (") + traduzir("integrada") + u')'));
  return linhas.join(u'\n');
}

// Follows the same order as textoDaPlaca, but speaks of the best card alone; when melhorGpu gives
// none, the advice is for running on the processor.
QString resumoDoPc(const PerfilDoComputador &p) {
  if (p.appleSilicon) return traduzir("Macs com chip Apple rodam bem modelos até cerca de 2/3 da memória total.");
  const std::optional<GpuDetectada> g = p.melhorGpu();
  if (!g) return traduzir("Sem placa de vídeo dedicada: prefira modelos leves (até 4B), que rodam bem no processador.");
  return comN("Os modelos que cabem nos {n} GB da placa respondem rápido; os maiores dividem o trabalho com o processador.",
              gb(g->vram));
}

// The result holds four meters in a fixed order: memory, card, processor, disk. An empty fracao
// means that there is no proportion to draw, which is the case for the last two.
QList<MedidorDoPc> medidoresDoPc(const PerfilDoComputador &p) {
  QList<MedidorDoPc> r;
  const qint64 usada = numeros::somar(p.ramTotal, -p.ramLivre);
  MedidorDoPc ram{QStringLiteral("ram"), traduzir("Memória (RAM)"),
                  traduzir("{n} GB no total · {m} GB livres agora")
                      .replace(QStringLiteral("{n}"), gb(p.ramTotal))
                      .replace(QStringLiteral("{m}"), gb(p.ramLivre)),
                  std::nullopt, {}};
  qint64 porcento = 0;
  // Guards the division: with a total of zero there is no fraction and the note says 0%. With 16
  // GB in total and 4 GB free, 12 are in use, giving 0.75 and "75% em uso".
  if (p.ramTotal != 0) {
    ram.fracao = double(usada) / double(p.ramTotal);
    porcento = numeros::arredondar(double(usada) * 100.0 / double(p.ramTotal));
  }
  ram.nota = comN("{n}% em uso", QString::number(porcento));
  r << ram;

  MedidorDoPc placa{QStringLiteral("placa"), traduzir("Placa de vídeo"), textoDaPlaca(p), std::nullopt, {}};
  // The bar shows the used share, so 6 GB free of 8 gives 0.25. The note needs only the free
  // amount, while the bar also needs a positive total.
  if (const std::optional<GpuDetectada> g = p.melhorGpu(); g && g->vramLivre) {
    if (g->vram > 0) placa.fracao = 1.0 - double(*g->vramLivre) / double(g->vram);
    placa.nota = comN("{n} GB livres", gb(*g->vramLivre));
  }
  r << placa;

  QStringList partes;
  if (!p.cpu.isEmpty()) partes << p.cpu;
  partes << comN("{n} núcleos", QString::number(p.nucleosFisicos));
  if (p.appleSilicon) partes << QStringLiteral("Apple Silicon");
  // Only the wider instruction set is named when the processor has both.
  if (p.avx512) partes << QStringLiteral("AVX-512");
  else if (p.avx2) partes << QStringLiteral("AVX2");
  r << MedidorDoPc{QStringLiteral("processador"), traduzir("Processador"), partes.join(QStringLiteral(" · ")), std::nullopt, {}};

  r << MedidorDoPc{QStringLiteral("disco"), traduzir("Disco livre"),
                   p.discoLivre ? comN("{n} GB livres na pasta de modelos", gb(*p.discoLivre)) : traduzir("não deu para medir"),
                   std::nullopt, {}};
  return r;
}

// These strings are compared literally by the catalogue's filter, its icons and its download
// checks, so a renamed seal must change there as well. The switch has no default, which lets a
// compiler warn when a new seal is not handled.
QString nomeDoSelo(Selo s) {
  switch (s) {
  case Selo::liso: return QStringLiteral("liso");
  case Selo::lento: return QStringLiteral("lento");
  case Selo::naoCabe: return QStringLiteral("naoCabe");
  }
  return {};
}

// Without a verdict the three keys are still present, with empty strings, so that QML does not
// read undefined values.
QVariantMap seloParaATela(const std::optional<Veredito> &v) {
  if (!v) return {{QStringLiteral("selo"), QString()}, {QStringLiteral("rotulo"), QString()}, {QStringLiteral("dica"), QString()}};
  QString dica = v->explicacao;
  if (!v->sugestao.isEmpty()) dica += u'\n' + v->sugestao;
  return {{QStringLiteral("selo"), nomeDoSelo(v->selo)},
          {QStringLiteral("rotulo"), v->rotulo()},
          {QStringLiteral("dica"), dica}};
}

// Built at first use and kept until the program ends, so a coroutine may hold a reference to one
// of its hooks across a suspension.
GanchosDaTelaDaIaLocal &GanchosDaTelaDaIaLocal::instance() {
  static GanchosDaTelaDaIaLocal g;
  return g;
}

// ---------------------------------------------------------------- computer

ComputadorDaIaLocal::ComputadorDaIaLocal(QObject *parent) : QObject(parent), _ia(IaLocal::instance()) {
  // Signal to signal: each change of the coordinator makes QML read the properties again.
  if (_ia) connect(_ia, &IaLocal::mudou, this, &ComputadorDaIaLocal::mudou);
}

// The other getters call this before they dereference the profile.
bool ComputadorDaIaLocal::temPerfil() const { return _ia && _ia->perfil; }
bool ComputadorDaIaLocal::analisando() const { return _ia && _ia->analisando; }

// A fraction of -1 tells QML that there is no bar. Real values are clamped to 0..1, so a card
// reporting more free memory than its total, say 9 of 8, gives 0 and not -0.125, which could pass
// for that mark.
QVariantList ComputadorDaIaLocal::medidores() const {
  QVariantList r;
  if (!temPerfil()) return r;
  for (const MedidorDoPc &m : medidoresDoPc(*_ia->perfil))
    r << QVariantMap{{QStringLiteral("chave"), m.chave},
                     {QStringLiteral("titulo"), m.titulo},
                     {QStringLiteral("valor"), m.valor},
                     {QStringLiteral("fracao"), m.fracao ? std::clamp(*m.fracao, 0.0, 1.0) : -1.0},
                     {QStringLiteral("nota"), m.nota}};
  return r;
}

QString ComputadorDaIaLocal::resumo() const { return temPerfil() ? resumoDoPc(*_ia->perfil) : QString(); }

QString ComputadorDaIaLocal::subtituloDoAtalho() const {
  return temPerfil() ? comN("{n} GB de memória", gb(_ia->perfil->ramTotal)) : traduzir("Analisando…");
}

// Models without a verdict are not counted, so the three numbers may add up to less than the
// catalogue.
QVariantMap ComputadorDaIaLocal::oQueCabe() const {
  if (!temPerfil()) return {};
  int liso = 0, lento = 0, naoCabe = 0;
  // Points into the coordinator's catalogue, which is valid because nothing suspends before the
  // function returns. Only "liso" models compete, and on equal sizes the first one stays.
  const ModeloParaBaixar *maior = nullptr;
  for (const ModeloParaBaixar &m : _ia->catalogo) {
    const std::optional<Veredito> v = _ia->veredito(m.ficha());
    if (!v) continue;
    switch (v->selo) {
    case Selo::liso:
      ++liso;
      if (!maior || m.tamanho() > maior->tamanho()) maior = &m;
      break;
    case Selo::lento: ++lento; break;
    case Selo::naoCabe: ++naoCabe; break;
    }
  }
  return {{QStringLiteral("subtitulo"), comN("Os modelos do catálogo, medidos com o contexto de {n}k tokens.",
                                             QString::number(_ia->config.contexto / 1024))},
          {QStringLiteral("liso"), liso},
          {QStringLiteral("lento"), lento},
          {QStringLiteral("naoCabe"), naoCabe},
          {QStringLiteral("maior"), maior ? traduzir("O maior que roda liso aqui: {nome} ({n} GB).")
                                                .replace(QStringLiteral("{nome}"), maior->nome)
                                                .replace(QStringLiteral("{n}"), gb(maior->tamanho()))
                                          : QString()}};
}

void ComputadorDaIaLocal::analisar() {
  if (!_ia) return;
  // The pointer is a parameter and not a capture: the lambda object dies at the end of this
  // statement, and its captures with it, while parameters live in the coroutine's own frame.
  _tarefas.iniciar([](QPointer<IaLocal> ia) -> QCoro::Task<void> {
    try {
      if (ia) co_await ia->analisar();
    } catch (...) {
      // The previous profile stays on the tab.
    }
  }(_ia));
}

// ---------------------------------------------------------------- settings

AjustesDaIaLocal::AjustesDaIaLocal(QObject *parent) : QObject(parent), _ia(IaLocal::instance()) {
  if (!_ia) return;
  // The last preference seen. The coordinator's mudou comes for many reasons, and comparing with
  // this value keeps the installation check from starting at each of them.
  _preferirCudaVisto = _ia->config.preferirCuda;
  connect(_ia, &IaLocal::mudou, this, [this] {
    if (_ia && _ia->config.preferirCuda != _preferirCudaVisto) {
      // Updated before the check starts, so a further mudou with the same preference does not
      // start another one.
      _preferirCudaVisto = _ia->config.preferirCuda;
      if (_preferirCudaVisto && !_cudaInstalado) _tarefas.iniciar(_conferirCuda());
    }
    Q_EMIT mudou();
  });
  _tarefas.iniciar(_conferirCuda());
}

QCoro::Task<void> AjustesDaIaLocal::_conferirCuda() {
  QPointer<IaLocal> ia = _ia;
  if (!ia) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool instalado = co_await ia->cudaInstalado());
  // Silent when nothing changed, so QML is not told to read everything again for the same answer.
  if (instalado == _cudaInstalado) co_return;
  _cudaInstalado = instalado;
  Q_EMIT mudou();
}

// Only the first record is considered. The shared pointer keeps it alive for the caller even if
// the list changes; null means that there is no coordinator or no download.
std::shared_ptr<Download> AjustesDaIaLocal::_registroDoCuda() const {
  if (!_ia) return nullptr;
  const auto &lista = _ia->baixadorCuda().downloads;
  return lista.isEmpty() ? nullptr : lista.first();
}

// The order decides: an installed CUDA wins over any download record. "baixando" covers each state
// other than concluido, so a download that stopped with an error still shows here, with its text
// in erroDoCuda. A finished record without a confirmed installation goes back to "oferta".
QString AjustesDaIaLocal::formaDoCuda() const {
  if (_cudaInstalado) return QStringLiteral("instalado");
  if (!_ia || !_ia->cudaDisponivel()) return QStringLiteral("indisponivel");
  const auto d = _registroDoCuda();
  return !d || d->estado == EstadoDoDownload::concluido ? QStringLiteral("oferta") : QStringLiteral("baixando");
}

double AjustesDaIaLocal::progressoDoCuda() const {
  const auto d = _registroDoCuda();
  return d ? d->progresso() : 0;
}

// An unfinished download's own error comes before the coordinator's general one.
QString AjustesDaIaLocal::erroDoCuda() const {
  const auto d = _registroDoCuda();
  if (d && d->estado != EstadoDoDownload::concluido && !d->erro.isEmpty()) return d->erro;
  return _ia ? _ia->erroDoCuda : QString();
}

bool AjustesDaIaLocal::preferirCuda() const { return _ia && _ia->config.preferirCuda; }

void AjustesDaIaLocal::baixarCuda() {
  if (_ia) _tarefas.iniciar(_ia->baixarCuda());
}

void AjustesDaIaLocal::definirCuda(bool ligada) { _tarefas.iniciar(_definirCuda(ligada)); }

QCoro::Task<void> AjustesDaIaLocal::_definirCuda(bool ligada) {
  QPointer<IaLocal> ia = _ia;
  if (!ia) co_return;
  Guarda eu(this);
  ia->config.preferirCuda = ligada;
  GUARDADO(eu, co_await ia->salvar());
  // ia is tested again because the coordinator may have gone while saving. The restart comes after
  // the save has finished, and not at all when the local AI is off.
  if (ia && ia->config.ativo && _pagina) _pagina->religar();
}

bool AjustesDaIaLocal::nuvem() const { return _ia && _ia->config.nuvemQuandoNaoAguentar; }

QVariantList AjustesDaIaLocal::opcoesDeContexto() const {
  QVariantList r;
  for (int v : kContextos)
    r << QVariantMap{{QStringLiteral("valor"), v}, {QStringLiteral("rotulo"), QString(QString::number(v / 1024) + QStringLiteral("k tokens"))}};
  return r;
}

// Falls back to index 1 when the configured size is not among the options; without a coordinator
// it looks for 8192.
int AjustesDaIaLocal::indiceDoContexto() const {
  const int atual = _ia ? _ia->config.contexto : 8192;
  for (int i = 0; i < int(std::size(kContextos)); ++i)
    if (kContextos[i] == atual) return i;
  return 1;
}

QString AjustesDaIaLocal::pastaDeModelos() const { return _ia ? _ia->pastaDeModelos() : QString(); }
bool AjustesDaIaLocal::mostrarCuda() const { return _ia && _ia->perfil && _ia->perfil->temNvidia(); }

// Only saved: unlike CUDA and the context size, this choice does not call religar.
void AjustesDaIaLocal::definirNuvem(bool ligada) {
  if (!_ia) return;
  _ia->config.nuvemQuandoNaoAguentar = ligada;
  _tarefas.iniciar(_ia->salvar());
}

void AjustesDaIaLocal::escolherContexto(int tokens) {
  // Accepts only the sizes offered in the list, so a value chosen here can be found again by
  // indiceDoContexto.
  if (std::find(std::begin(kContextos), std::end(kContextos), tokens) == std::end(kContextos)) return;
  _tarefas.iniciar(_escolherContexto(tokens));
}

QCoro::Task<void> AjustesDaIaLocal::_escolherContexto(int tokens) {
  QPointer<IaLocal> ia = _ia;
  if (!ia) co_return;
  Guarda eu(this);
  ia->config.contexto = tokens;
  GUARDADO(eu, co_await ia->salvar());
  if (ia && ia->config.ativo && _pagina) _pagina->religar();
}

void AjustesDaIaLocal::trocarPasta() { _tarefas.iniciar(_trocarPasta()); }

QCoro::Task<void> AjustesDaIaLocal::_trocarPasta() {
  QPointer<IaLocal> ia = _ia;
  const auto &escolher = GanchosDaTelaDaIaLocal::instance().escolherPasta;
  // Without a folder picker installed in the hooks, the request does nothing.
  if (!ia || !escolher) co_return;
  Guarda eu(this);
  GUARDADO(eu, const std::optional<QString> pasta = co_await escolher(ia->pastaDeModelos(), QStringLiteral("Usar esta pasta")));
  // A cancelled dialog or an empty path leaves the current folder in place.
  if (!pasta || pasta->isEmpty() || !ia) co_return;
  ia->config.pastaDeModelos = *pasta;
  try {
    // The order matters: the new folder is saved, then its models are listed, and the analysis
    // runs last, since the free disk space shown is that of the models folder. An exception in one
    // step skips those after it, and ia is tested again after each wait.
    GUARDADO(eu, co_await ia->salvar());
    if (!ia) co_return;
    GUARDADO(eu, co_await ia->atualizarModelosNoPc());
    if (!ia) co_return;
    GUARDADO(eu, co_await ia->analisar());
  } catch (...) {
    // The tabs show what the coordinator holds.
  }
}
