#include "ui/extensoes/automacoes_painel.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/automacoes.h"
#include "core/shell/idioma.h"
#include "data/base/console.h"
#include "ui/extensoes/regras_das_automacoes.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <tuple>

using namespace regras_automacoes;

namespace {

Automacoes &servico() { return ServicosDasExtensoes::instance().automacoes(); }
AppState &estado() { return ServicosDasExtensoes::instance().estado(); }

// The screen shows no message for a refusal; the console keeps it.
template <class T> QCoro::Task<void> semAviso(QCoro::Task<T> t) {
  try {
    co_await std::move(t);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("automacoes"), QString::fromUtf8(e.what()));
  }
}

FrequenciaAutomacao frequenciaDe(int i) {
  const QList<FrequenciaAutomacao> todas = frequencias::todas();
  return i >= 0 && i < todas.size() ? todas[i] : FrequenciaAutomacao::umaVez;
}

} // namespace

AutomacoesPainelState::AutomacoesPainelState(QObject *parent) : QObject(parent) {
  connect(&servico(), &Automacoes::mudou, this, &AutomacoesPainelState::mudou);
  // In show-all mode the conversation new automations go to is the open one.
  connect(&estado(), &AppState::mudou, this, [this] {
    if (_mostrarTodas && !_conversaDada()) Q_EMIT mudou();
  });
}

void AutomacoesPainelState::setConversaId(const QVariant &v) {
  if (v == _conversaId) return;
  _conversaId = v;
  Q_EMIT mudou();
}

void AutomacoesPainelState::setMostrarTodas(bool v) {
  if (v == _mostrarTodas) return;
  _mostrarTodas = v;
  Q_EMIT mudou();
}

void AutomacoesPainelState::setBusca(const QString &v) {
  if (v == _busca) return;
  _busca = v;
  Q_EMIT mudou();
}

void AutomacoesPainelState::setFiltro(int v) {
  if (v < 0 || v > 2 || v == _filtro) return;
  _filtro = v;
  Q_EMIT mudou();
}

std::optional<QString> AutomacoesPainelState::_conversaDada() const {
  if (!_conversaId.isValid() || _conversaId.metaType().id() == QMetaType::Nullptr) return std::nullopt;
  return _conversaId.toString();
}

std::optional<QString> AutomacoesPainelState::_conversaDeCriacao() const {
  if (std::optional<QString> c = _conversaDada()) return c;
  if (!_mostrarTodas) return std::nullopt;
  const std::optional<Conversation> &aberta = estado().current;
  return aberta ? std::optional<QString>(aberta->id) : std::nullopt;
}

QVariantList AutomacoesPainelState::cartoes() const {
  QVariantList r;
  for (const Automacao &a :
       regras_automacoes::cartoes(servico().tudo(), _conversaDada(), _mostrarTodas, _busca, Filtro(_filtro))) {
    const QString resumo = t(rotuloDaFrequencia(a.frequencia)) + QStringLiteral(" · ") + regras_automacoes::momento(a.proximaExecucao);
    const QString ultima =
        a.ultimoEstado.isEmpty() ? QString() : t(QStringLiteral("Última")) + QStringLiteral(": ") + t(a.ultimoEstado);
    const QString execucoes =
        a.execucoes > 0 ? QString::number(a.execucoes) + u' ' + t(QStringLiteral("execução(ões)")) : QString();
    r << QVariantMap{{QStringLiteral("id"), a.id},
                     {QStringLiteral("titulo"), a.titulo},
                     {QStringLiteral("instrucao"), a.instrucao},
                     {QStringLiteral("ativa"), a.ativa},
                     {QStringLiteral("executando"), a.executando},
                     {QStringLiteral("resumo"), resumo},
                     {QStringLiteral("ultima"), ultima},
                     {QStringLiteral("cor"), corDoEstado(a)},
                     {QStringLiteral("execucoes"), execucoes}};
  }
  return r;
}

bool AutomacoesPainelState::nenhumaAinda() const { return servico().tudo().isEmpty(); }

QVariantList AutomacoesPainelState::modelos() const {
  QVariantList r;
  for (const ModeloAutomacao &m : regras_automacoes::modelos())
    r << QVariantMap{{QStringLiteral("icone"), m.icone},
                     {QStringLiteral("titulo"), t(m.titulo)},
                     {QStringLiteral("subtitulo"), t(m.subtitulo)},
                     {QStringLiteral("chave"), m.titulo}};
  return r;
}

QStringList AutomacoesPainelState::frequencias() const {
  QStringList r;
  for (FrequenciaAutomacao f : frequencias::todas()) r << t(rotuloDaFrequencia(f));
  return r;
}

QVariant AutomacoesPainelState::valoresIniciais(int modelo, const QString &instrucaoInicial,
                                                   const QString &editar) const {
  const QList<ModeloAutomacao> &lista = regras_automacoes::modelos();
  std::optional<ModeloAutomacao> m;
  if (modelo >= 0 && modelo < lista.size()) {
    // Filled in the person's language, and saved as they read it.
    m = lista[modelo];
    m->titulo = t(m->titulo);
    m->instrucao = t(m->instrucao);
  }
  const std::optional<Automacao> editada = editar.isEmpty() ? std::nullopt : servico().porId(editar);
  const ValoresDoDialogo v = regras_automacoes::valoresIniciais(m ? &*m : nullptr, instrucaoInicial,
                                                                editada ? &*editada : nullptr, servico().agoraMs());
  return QVariantMap{{QStringLiteral("titulo"), v.titulo},
          {QStringLiteral("instrucao"), v.instrucao},
          {QStringLiteral("frequencia"), int(frequencias::todas().indexOf(v.frequencia))},
          {QStringLiteral("quando"), double(v.quando)},
          {QStringLiteral("perfil"), v.perfil},
          {QStringLiteral("motor"), v.motor},
          {QStringLiteral("editando"), editada.has_value()}};
}

QVariantList AutomacoesPainelState::opcoesDoMotor() const {
  QVariantList r;
  for (const OpcaoDoMotor &o : regras_automacoes::opcoesDoMotor(estado().providers, ServicosDasExtensoes::instance().perfis())) {
    const QString rotulo = o.valor.isEmpty()                       ? t(QStringLiteral("Como esta conversa"))
                           : o.valor.startsWith(QLatin1String("perfil:")) ? t(QStringLiteral("Perfil")) + QStringLiteral(": ") + o.rotulo
                                                                    : o.rotulo;
    r << QVariantMap{{QStringLiteral("rotulo"), rotulo}, {QStringLiteral("valor"), o.valor}};
  }
  return r;
}

QString AutomacoesPainelState::valorDoMotor(const QString &perfil, const QString &motor) const {
  return valorMostrado(perfil, motor,
                       regras_automacoes::opcoesDoMotor(estado().providers, ServicosDasExtensoes::instance().perfis()));
}

QString AutomacoesPainelState::momento(double ms) { return regras_automacoes::momento(qint64(ms)); }

double AutomacoesPainelState::compor(int ano, int mes, int dia, int hora, int minuto) {
  return double(regras_automacoes::compor(ano, mes, dia, hora, minuto));
}

double AutomacoesPainelState::agoraMs() const { return double(servico().agoraMs()); }

void AutomacoesPainelState::salvar(const QString &editar, const QString &titulo, const QString &instrucao,
                                   int frequencia, double quando, const QString &perfil, const QString &motor) {
  NovaAutomacao n;
  n.titulo = titulo;
  n.instrucao = instrucao;
  n.frequencia = frequenciaDe(frequencia);
  n.quando = qint64(quando);
  n.perfil = perfil;
  std::tie(n.provedorId, n.modelo) = dividirMotor(motor);
  if (!editar.isEmpty()) {
    _tarefas.iniciar(semAviso(servico().atualizar(editar, n)));
    return;
  }
  // Without a conversation the panel offers no creation; the service
  // refuses an empty one.
  n.conversaId = _conversaDeCriacao().value_or(QString());
  _tarefas.iniciar(semAviso(servico().criar(n)));
}

void AutomacoesPainelState::definirAtiva(const QString &id, bool ativa) {
  _tarefas.iniciar(semAviso(servico().definirAtiva(id, ativa)));
}

void AutomacoesPainelState::executarAgora(const QString &id) { _tarefas.iniciar(semAviso(servico().executarAgora(id))); }

void AutomacoesPainelState::excluir(const QString &id) { _tarefas.iniciar(semAviso(servico().excluir(id))); }
