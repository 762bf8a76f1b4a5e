/*
 * Prepares what the long-tasks page shows: the policy drop-downs, the mission cards, the cases
 * waiting for review and the isolation status, with the external executors in a member object of
 * their own. The policy lives in the store: a choice arrives as a key and an index, is written
 * through the table in `camposDaPolitica`, and the drop-downs are rebuilt from the store once the
 * write ends. Mission cards are rebuilt when the missions change and, while one is live, on each
 * tick of a one-second timer. That timer also drives the executors' periodic work. Services that
 * belong to the rest of the program are reached through one shared set of hooks.
 */
#include "ui/tarefas/pagina_de_tarefas_longas.h"

#include "core/conversa/traducao.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/tarefas/missao_longa.h"
#include "data/base/guarda.h"
#include "data/preferencias/store.h"
#include "ui/tarefas/regras_das_tarefas_longas.h"

#include <QDateTime>

using namespace tarefas_longas;

namespace {

// One drop-down of the policy grid: the values it offers, how each reads,
// and where it is kept.
struct Campo {
  // Names the field to the page, and comes back in `escolher` to find it again, so it must be
  // unique in the table.
  const char *chave;
  // Label and hint are kept untranslated because the table is built once; they pass through
  // `traduzir` each time the policy is rebuilt.
  const char *rotulo;
  // Null when the field has no hint; the page then gets an empty text.
  const char *dica;
  // Called when the drop-down is built and again when a choice comes in. An index has a meaning
  // only against this list, so its order must be the same in both calls while the store is
  // unchanged.
  std::function<QList<QVariant>(const Store &)> valores;
  std::function<QVariant(const Store &)> atual;
  std::function<QString(const QVariant &)> rotuloDe;
  // Returns the write still to be waited for; `_depoisDeGravar` takes it and refreshes the page
  // afterwards.
  std::function<QCoro::Task<void>(Store &, const QVariant &)> gravar;
};

QList<QVariant> variantes(const QList<qint64> &l) {
  QList<QVariant> r;
  for (qint64 v : l) r << QVariant(v);
  return r;
}

QList<qint64> deUmAOito() { return {1, 2, 3, 4, 5, 6, 7, 8}; }

QString numero(const QVariant &v) { return QString::number(v.toLongLong()); }
// 100 or more reads as no extra ceiling, below that as a percentage: 80 gives "80%". Both the
// drop-down and the resource line use it.
QString cpu(qint64 v) { return v >= 100 ? traduzir("Sem teto adicional") : QString::number(v) + u'%'; }

// The choice lists of the two losses, and of the network policy.
QString perda(const QVariant &v) {
  // Any value other than "pausar" reads as waiting.
  return v.toString() == u"pausar" ? traduzir("Pausar para revisar") : traduzir("Aguardar e retomar");
}

// The table behind the policy grid; its order is the order of the fields on the page. The
// functions capture nothing and get the store as an argument, so the one static table serves
// whichever store a page was built with.
const QList<Campo> &camposDaPolitica() {
  static const QList<Campo> c = {
      {"tarefa_longa_duracao_minutos", "Duração máxima da missão", nullptr,
       [](const Store &s) { return variantes(opcoesCom({120, 240, 480, 720, 1440, 2880}, s.duracaoMaximaTarefaLongaMinutos())); },
       [](const Store &s) { return QVariant(s.duracaoMaximaTarefaLongaMinutos()); },
       [](const QVariant &v) { return duracaoCurta(v.toLongLong() * 60000); },
       [](Store &s, const QVariant &v) { return s.setDuracaoMaximaTarefaLongaMinutos(v.toLongLong()); }},
      {"tarefas_longas_simultaneas", "Missões simultâneas", nullptr,
       [](const Store &) { return variantes(deUmAOito()); },
       [](const Store &s) { return QVariant(s.maxTarefasLongasSimultaneas()); }, numero,
       [](Store &s, const QVariant &v) { return s.setMaxTarefasLongasSimultaneas(v.toLongLong()); }},
      {"tarefa_longa_processos_locais", "Processos locais em segundo plano",
       "Evita que builds e instalações concorrentes disputem todos os núcleos do aparelho.",
       [](const Store &) { return variantes(deUmAOito()); },
       [](const Store &s) { return QVariant(s.maxProcessosLocaisTarefaLonga()); }, numero,
       [](Store &s, const QVariant &v) { return s.setMaxProcessosLocaisTarefaLonga(v.toLongLong()); }},
      {"tarefa_longa_processos_por_tarefa", "Processos por tarefa",
       "Limita compiladores, workers e watchers abertos por uma única missão.",
       [](const Store &) { return variantes({16, 32, 64, 128, 256, 512}); },
       [](const Store &s) { return QVariant(s.maxProcessosPorTarefaLonga()); }, numero,
       [](Store &s, const QVariant &v) { return s.setMaxProcessosPorTarefaLonga(v.toLongLong()); }},
      {"tarefa_longa_memoria_por_tarefa_mb", "Memória máxima por tarefa",
       "Mede o comando e todos os processos filhos; ao ultrapassar, encerra a árvore e preserva o checkpoint.",
       [](const Store &s) {
         // The stored value goes in with the fixed steps, in megabytes, because it may be one that
         // is not among them.
         return variantes(opcoesCom({512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}, s.memoriaMaximaPorTarefaLongaMb()));
       },
       [](const Store &s) { return QVariant(s.memoriaMaximaPorTarefaLongaMb()); },
       [](const QVariant &v) { return tamanho(v.toLongLong()); },
       [](Store &s, const QVariant &v) { return s.setMemoriaMaximaPorTarefaLongaMb(v.toLongLong()); }},
      {"tarefa_longa_cpu_por_tarefa_percentual", "CPU máxima por tarefa",
       "Tolera picos curtos e interrompe somente após uso sustentado acima do limite.",
       [](const Store &s) { return variantes(opcoesCom({50, 60, 70, 80, 90, 100}, s.cpuMaximaPorTarefaLongaPercentual())); },
       [](const Store &s) { return QVariant(s.cpuMaximaPorTarefaLongaPercentual()); },
       [](const QVariant &v) { return cpu(v.toLongLong()); },
       [](Store &s, const QVariant &v) { return s.setCpuMaximaPorTarefaLongaPercentual(v.toLongLong()); }},
      {"tarefa_longa_politica_rede", "Rede da missão",
       "Sem rede só inicia quando o sistema consegue impor o bloqueio de verdade.",
       [](const Store &) { return QList<QVariant>{QStringLiteral("permissoes"), QStringLiteral("bloqueada")}; },
       [](const Store &s) { return QVariant(s.politicaRedeTarefaLonga()); },
       [](const QVariant &v) {
         // Anything but "bloqueada" reads as following the permissions, the same split
         // `_carregarDiagnostico` makes when it picks the policy to check.
         return v.toString() == u"bloqueada" ? traduzir("Sem acesso à rede") : traduzir("Conforme permissões do Vexora");
       },
       [](Store &s, const QVariant &v) { return s.setPoliticaRedeTarefaLonga(v.toString()); }},
      {"tarefa_longa_reserva_disco_mb", "Reserva mínima de disco",
       "Não inicia tarefas quando o projeto ou a pasta interna ficarem abaixo desta reserva.",
       [](const Store &s) {
         // Also in megabytes, from 512 to 51200, with the stored reserve passed along for the same
         // reason as the memory limit.
         return variantes(opcoesCom({512, 1024, 2048, 5120, 10240, 20480, 51200}, s.reservaMinimaDiscoTarefaLongaMb()));
       },
       [](const Store &s) { return QVariant(s.reservaMinimaDiscoTarefaLongaMb()); },
       [](const QVariant &v) { return tamanho(v.toLongLong()); },
       [](Store &s, const QVariant &v) { return s.setReservaMinimaDiscoTarefaLongaMb(v.toLongLong()); }},
      {"tarefa_longa_perda_rede", "Se a rede cair", nullptr,
       [](const Store &) { return QList<QVariant>{QStringLiteral("aguardar"), QStringLiteral("pausar")}; },
       [](const Store &s) { return QVariant(s.perdaRedeTarefaLonga()); }, perda,
       [](Store &s, const QVariant &v) { return s.setPerdaRedeTarefaLonga(v.toString()); }},
      {"tarefa_longa_perda_ssh", "Se o SSH cair", nullptr,
       [](const Store &) { return QList<QVariant>{QStringLiteral("aguardar"), QStringLiteral("pausar")}; },
       [](const Store &s) { return QVariant(s.perdaSshTarefaLonga()); }, perda,
       [](Store &s, const QVariant &v) { return s.setPerdaSshTarefaLonga(v.toString()); }},
      {"tarefa_longa_orcamento_centavos", "Orçamento máximo de API", nullptr,
       [](const Store &s) { return variantes(opcoesCom({0, 1000, 2500, 5000, 10000}, s.orcamentoTarefaLongaCentavos())); },
       [](const Store &s) { return QVariant(s.orcamentoTarefaLongaCentavos()); },
       [](const QVariant &v) { return v.toLongLong() == 0 ? traduzir("Sem teto adicional") : dinheiro(v.toLongLong()); },
       [](Store &s, const QVariant &v) { return s.setOrcamentoTarefaLongaCentavos(v.toLongLong()); }},
  };
  return c;
}

QVariantMap linha(const QString &titulo, const QString &subtitulo) {
  return {{QStringLiteral("titulo"), titulo}, {QStringLiteral("subtitulo"), subtitulo}};
}

// Everything a card shows, as ready text. `agora` comes from the caller so that the cards of one
// rebuild measure their durations against the same instant.
QVariantMap cartaoDaMissao(const MissaoLonga &m, qint64 agora) {
  const VisualDoEstado v = visualDoEstado(m.estado);
  QStringList origem;
  // Blank parts are left out before joining, so a mission with no provider shows the model alone,
  // without a stray separator.
  for (const QString &t : {m.provedorId.trimmed(), m.modelo.trimmed()})
    if (!t.isEmpty()) origem << t;
  const int n = m.tarefasPendentes();
  QVariantList fatos;
  // Adds one icon and text pair; the order of the calls below is the order of the facts in the
  // card.
  const auto fato = [&fatos](const QString &icone, const QString &texto) {
    fatos << QVariantMap{{QStringLiteral("icone"), icone}, {QStringLiteral("texto"), texto}};
  };
  fato(QStringLiteral("atualizar"), traduzir("Ciclo") + u' ' + QString::number(m.ciclo));
  fato(QStringLiteral("relogio"), duracaoCurta(m.duracaoMs(agora)));
  fato(QStringLiteral("ajustes"), traduzir("Executor") + QStringLiteral(": ") +
                                     (m.executor.trimmed().isEmpty() ? traduzir("Não informado") : m.executor));
  fato(QStringLiteral("fixar"), m.ultimoCheckpoint.isEmpty() ? traduzir("Sem checkpoint") : traduzir("Checkpoint salvo"));
  if (n >= 1)
    fato(QStringLiteral("terminal"), QString::number(n) + u' ' +
                                   (n == 1 ? traduzir("tarefa em segundo plano") : traduzir("tarefas em segundo plano")));
  // The icon follows `podeFecharComSeguranca`, but the text looks at the background tasks first:
  // with one or more pending it says that closing interrupts them, whatever the icon.
  const bool seguro = m.podeFecharComSeguranca();
  fato(seguro ? QStringLiteral("cadeado") : QStringLiteral("relogio"),
       n >= 1 ? traduzir("Fechar interrompe com checkpoint")
              : (seguro ? traduzir("Pode fechar com segurança") : traduzir("Aguarde o checkpoint")));
  fato(QStringLiteral("recibo"), orcamentoDaMissao(m));
  QVariantList falhas;
  // Walks back from the end of the list and stops at five: of seven failures it takes indexes 6 to
  // 2, while `totalDeFalhas` still says 7. The index is signed, so an empty list starts at -1 and
  // the loop does not run.
  for (qsizetype i = m.falhas.size() - 1; i >= 0 && falhas.size() < 5; --i) falhas << m.falhas[i].motivo;
  // A request of nothing but spaces counts as empty and gets the general title.
  const QString titulo = m.pedido.trimmed();
  return {
      {QStringLiteral("conversaId"), m.conversaId},
      {QStringLiteral("titulo"), titulo.isEmpty() ? traduzir("Missão de Código") : titulo},
      {QStringLiteral("estado"), traduzir(v.rotulo)},
      {QStringLiteral("cor"), v.cor},
      {QStringLiteral("icone"), v.icone},
      {QStringLiteral("viva"), v.vivo},
      {QStringLiteral("origem"), origem.join(QStringLiteral(" · "))},
      {QStringLiteral("fatos"), fatos},
      {QStringLiteral("plano"), QVariant(m.plano)},
      {QStringLiteral("proximoPasso"), m.proximoPasso.trimmed().isEmpty() ? QString() : traduzir(m.proximoPasso)},
      {QStringLiteral("totalDeFalhas"), int(m.falhas.size())},
      {QStringLiteral("falhas"), falhas},
  };
}

// The closed reason in the words of the rating menu it came from.
QString rotuloDoMotivo(const QString &motivo) {
  static const std::pair<const char *, const char *> motivos[] = {
      {"incorrect", "Incorreta"},           {"ignored_request", "Não seguiu o pedido"},
      {"looped", "Travou ou repetiu"},      {"tool_failed", "Ferramentas falharam"},
      {"unclear", "Confusa ou incompleta"}, {"offensive", "Ofensiva ou inadequada"}};
  // Compares with the stored code, not with the label, so the match does not depend on the
  // language in use.
  for (const auto &[valor, rotulo] : motivos)
    if (motivo == QLatin1String(valor)) return traduzir(rotulo);
  // A code missing from the table is shown as it was stored, so the card still gives some reason.
  return motivo;
}

// The line reads, for example, "Motivo fechado: Travou ou repetiu · Ciclo 3 · Sem checkpoint" for
// the code "looped" in cycle 3. The id goes along because `revisar` needs it to name the case.
QVariantMap cartaoDoCenario(const CenarioRegressaoMissao &c) {
  return {
      {QStringLiteral("id"), c.id},
      {QStringLiteral("cenario"), c.cenario},
      {QStringLiteral("linha"), QString(traduzir("Motivo fechado") + QStringLiteral(": ") + rotuloDoMotivo(c.motivo) + QStringLiteral(" · ") +
                                        traduzir("Ciclo") + u' ' + QString::number(c.ciclo) + QStringLiteral(" · ") +
                                        (c.temCheckpoint ? traduzir("Checkpoint salvo") : traduzir("Sem checkpoint")))},
  };
}

} // namespace

// One set for the whole program, made on first use and returned by reference, so what is assigned
// here is what the page and its executors call. `comConta` and `diagnosticarIsolamento` are called
// without a test while a page is being built, so they must be assigned before the first page is
// made.
GanchosDaPaginaDeTarefasLongas &ganchosDaPaginaDeTarefasLongas() {
  static GanchosDaPaginaDeTarefasLongas g;
  return g;
}

// Delegates to the constructor below with the program's shared services; that one accepts others
// in their place.
PaginaDeTarefasLongas::PaginaDeTarefasLongas(QObject *parent)
    : PaginaDeTarefasLongas(Store::instance(), MissoesLongas::instance(), CatalogoExecutoresExternos::instance(),
                            ExecucoesExternas::instance(), parent) {}

// The services are held by reference and must outlive the page. `_executores` is a member and is
// therefore given no parent: it is destroyed with the page, not by the object tree.
PaginaDeTarefasLongas::PaginaDeTarefasLongas(Store &store, MissoesLongas &missoes, CatalogoExecutoresExternos &catalogo,
                                             ExecucoesExternas &execucoes, QObject *parent)
    : QObject(parent), _store(store), _missoes(missoes), _executores(store, catalogo, execucoes) {
  connect(&_missoes, &MissoesLongas::mudou, this, &PaginaDeTarefasLongas::_montarMissoes);
  // The first build of policy and missions runs here, without waiting, so the properties have
  // values as soon as the page exists. The isolation status starts as provisional and is completed
  // later.
  _montarPolitica();
  _montarMissoes();
  _carregarDiagnostico();
  // Probes at once, since the clock would otherwise leave the executors without a diagnosis for
  // the first 30 seconds.
  _executores.sondar();
  _relogio.setInterval(1000);
  connect(&_relogio, &QTimer::timeout, this, &PaginaDeTarefasLongas::_tique);
  _relogio.start();
}

bool PaginaDeTarefasLongas::missoesAtivas() const { return _store.tarefasLongasAtivas(); }
bool PaginaDeTarefasLongas::continuarAutomaticamente() const { return _store.continuarTarefaLongaAutomaticamente(); }

void PaginaDeTarefasLongas::_tique() {
  // Elapsed times move only while a mission is live.
  if (_missoes.emAndamento() > 0) _montarMissoes();
  // Counted before it is passed on, so the first value is 1. A zero would be a multiple of both
  // periods and start the reconciliation and the probe on the first tick.
  ++_segundos;
  _executores.aCadaSegundo(_segundos);
}

// The page needs this list for the order of the fields: `_campos` is a map sorted by key and has
// lost the order of the table.
QStringList PaginaDeTarefasLongas::chavesDosCampos() const {
  QStringList r;
  for (const Campo &c : camposDaPolitica()) r << QString::fromLatin1(c.chave);
  return r;
}

// Reads the whole policy back from the store, so it must run after a write has ended, not beside
// it.
void PaginaDeTarefasLongas::_montarPolitica() {
  QVariantMap campos;
  for (const Campo &c : camposDaPolitica()) {
    QStringList opcoes;
    // Stays at -1, no selection, when the stored value is not among those offered.
    int indice = -1;
    const QVariant atual = c.atual(_store);
    const QList<QVariant> valores = c.valores(_store);
    for (qsizetype i = 0; i < valores.size(); ++i) {
      opcoes << c.rotuloDe(valores[i]);
      // Compared as text, so numbers held in different integer types still match, and the same
      // line serves the fields whose values are words. A stored 64 among 16, 32, 64 gives index 2.
      if (valores[i].toString() == atual.toString()) indice = int(i);
    }
    campos.insert(QString::fromLatin1(c.chave), QVariantMap{{QStringLiteral("rotulo"), traduzir(c.rotulo)},
                                                            {QStringLiteral("dica"), c.dica ? traduzir(c.dica) : QString()},
                                                            {QStringLiteral("opcoes"), opcoes},
                                                            {QStringLiteral("indice"), indice}});
  }
  _campos = campos;
  // The stated return type turns the sum into a finished string, also where `+` on strings builds
  // a lazy expression that refers to its operands.
  const auto rotulo = [](const char *t, const QString &valor) -> QString { return traduzir(t) + QStringLiteral(": ") + valor; };
  // Built in the same pass and with the same formatters as the drop-downs, so the summary and the
  // chosen option read alike after a change.
  _recursos = {
      linha(rotulo("Processos locais em segundo plano", QString::number(_store.maxProcessosLocaisTarefaLonga())),
            traduzir("Motores locais mantêm o teto curto por ciclo e obedecem ao número máximo de missões "
                     "simultâneas.")),
      linha(rotulo("Processos por tarefa", QString::number(_store.maxProcessosPorTarefaLonga())),
            traduzir("Limita compiladores, workers e watchers abertos por uma única missão.")),
      linha(rotulo("CPU máxima por tarefa", cpu(_store.cpuMaximaPorTarefaLongaPercentual())),
            traduzir("Picos de compilação são preservados; somente uso alto sustentado encerra a árvore e mantém o "
                     "checkpoint.")),
      linha(rotulo("Memória máxima por tarefa", tamanho(_store.memoriaMaximaPorTarefaLongaMb())),
            traduzir("O Vexora mede a árvore inteira do processo local e interrompe antes que ela esgote o aparelho.")),
      linha(rotulo("Reserva mínima de disco", tamanho(_store.reservaMinimaDiscoTarefaLongaMb())),
            traduzir("Não inicia tarefas quando o projeto ou a pasta interna ficarem abaixo desta reserva.")),
  };
  Q_EMIT politicaMudou();
}

// Runs on every change of the missions and, while one is live, each second, so it announces as
// little as it can: the cards each time, the list of conversations and the review cases only when
// they differ from what is shown.
void PaginaDeTarefasLongas::_montarMissoes() {
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  QStringList conversas;
  QVariantMap m;
  for (const MissaoLonga &x : _missoes.tudo()) {
    // The conversation id is both the row's name in the list and the key of its card, so the two
    // must be filled together.
    conversas << x.conversaId;
    m.insert(x.conversaId, cartaoDaMissao(x, agora));
  }
  QVariantList r;
  for (const CenarioRegressaoMissao &c : _missoes.aguardandoRevisao()) r << cartaoDoCenario(c);
  // The cards first: a new card finds its values when it is made.
  _missoesNaTela = m;
  Q_EMIT missoesMudaram();
  // On a tick that only moves the elapsed times this is false, and the rows on screen are kept. A
  // change of order counts as a change.
  if (conversas != _conversas) {
    _conversas = conversas;
    Q_EMIT listaMudou();
  }
  // Compares the cards by content, so a rebuilt but equal list does not disturb a review in
  // progress.
  if (r != _regressoesNaTela) {
    _regressoesNaTela = r;
    Q_EMIT regressoesMudaram();
  }
}

// Shows a provisional status first, with `pronto` false, and replaces it when the answer arrives.
// It runs when the page is made and again after the network policy is written, because the check
// depends on that policy.
void PaginaDeTarefasLongas::_carregarDiagnostico() {
  _isolamento = {{QStringLiteral("pronto"), false},
                 {QStringLiteral("forte"), false},
                 {QStringLiteral("titulo"), traduzir("Proteção monitorada")},
                 {QStringLiteral("subtitulo"), traduzir("Verificando a proteção disponível neste aparelho…")}};
  Q_EMIT isolamentoMudou();
  // Read before the task starts and carried by value, so the check is for the policy in force at
  // this call.
  const PoliticaRedeMissao rede = _store.politicaRedeTarefaLonga() == u"bloqueada" ? PoliticaRedeMissao::semRede
                                                                                     : PoliticaRedeMissao::conformePermissoes;
  _tarefas.iniciar([](PaginaDeTarefasLongas *p, PoliticaRedeMissao rede) -> QCoro::Task<void> {
    Guarda eu(p);
    GUARDADO(eu, const DiagnosticoIsolamentoTarefa d = co_await ganchosDaPaginaDeTarefasLongas().diagnosticarIsolamento(rede));
    const bool forte = d.nivel == NivelIsolamentoTarefa::forte;
    // The mechanism's name is shown as it came, while the detail goes through the translation.
    // `pronto` turns true for either level; it says that the check ended, not that the protection
    // is strong.
    eu->_isolamento = {{QStringLiteral("pronto"), true},
                       {QStringLiteral("forte"), forte},
                       {QStringLiteral("titulo"), forte ? traduzir("Proteção forte do sistema") : traduzir("Proteção monitorada")},
                       {QStringLiteral("subtitulo"), QString(d.mecanismo + QStringLiteral(" · ") + traduzir(d.detalhe))}};
    Q_EMIT eu->isolamentoMudou();
  }(this, rede));
}

// The common end of the policy writes: waits for the write, then rebuilds from the store, so the
// page shows what was stored and not what was asked for. `rede` adds a new isolation check.
void PaginaDeTarefasLongas::_depoisDeGravar(QCoro::Task<void> escrita, bool rede) {
  _tarefas.iniciar([](PaginaDeTarefasLongas *p, QCoro::Task<void> escrita, bool rede) -> QCoro::Task<void> {
    Guarda eu(p);
    // The task can be moved but not copied, so it is handed from the caller into the coroutine's
    // frame and awaited from there.
    GUARDADO(eu, co_await std::move(escrita));
    eu->_montarPolitica();
    if (rede) eu->_carregarDiagnostico();
  }(this, std::move(escrita), rede));
}

void PaginaDeTarefasLongas::definirMissoesAtivas(bool v) { _depoisDeGravar(_store.setTarefasLongasAtivas(v)); }

void PaginaDeTarefasLongas::definirContinuar(bool v) {
  // Continuing on its own has no meaning while missions are turned off, so the stored choice is
  // left as it is.
  if (!missoesAtivas()) return;
  _depoisDeGravar(_store.setContinuarTarefaLongaAutomaticamente(v));
}

// Turns an index of the drop-down back into a value: "tarefa_longa_processos_por_tarefa" with
// index 2 writes 64. An unknown key writes nothing.
void PaginaDeTarefasLongas::escolher(const QString &chave, int indice) {
  for (const Campo &c : camposDaPolitica()) {
    if (chave != QLatin1String(c.chave)) continue;
    const QList<QVariant> valores = c.valores(_store);
    // The page's index may be -1, or may come from a list that has since become shorter; both are
    // ignored.
    if (indice < 0 || indice >= valores.size()) return;
    // Only the network field asks for a new isolation check, as it is the one setting that check
    // is given.
    _depoisDeGravar(c.gravar(_store, valores[indice]), chave == u"tarefa_longa_politica_rede");
    return;
  }
}

void PaginaDeTarefasLongas::pausar(const QString &conversaId) {
  // The task comes from the missions and touches nothing of the page. The card follows through
  // their `mudou` signal, so no rebuild is asked for here.
  _tarefas.iniciar(_missoes.pausar(conversaId, traduzir("Pausada pela pessoa.")));
}

void PaginaDeTarefasLongas::parar(const QString &conversaId) {
  _tarefas.iniciar(_missoes.parar(conversaId, traduzir("Parada pela pessoa.")));
}

void PaginaDeTarefasLongas::revisar(const QString &id, bool aprovar) {
  // Works on the missions alone and holds its own copy of the id, since the reference received
  // from the page need not last through the wait.
  _tarefas.iniciar([](MissoesLongas *m, QString id, bool aprovar) -> QCoro::Task<void> {
    co_await m->revisarRegressao(QDateTime::currentMSecsSinceEpoch(), aprovar, id);
  }(&_missoes, id, aprovar));
}

void PaginaDeTarefasLongas::exportar() {
  // Does nothing when the program assigned no diagnostics screen.
  if (ganchosDaPaginaDeTarefasLongas().abrirDiagnostico) ganchosDaPaginaDeTarefasLongas().abrirDiagnostico();
}
