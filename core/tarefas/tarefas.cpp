#include "core/tarefas/tarefas.h"

#include "core/ferramentas/permissoes.h"
#include "core/tarefas/scripts_remotos.h"
#include "core/tarefas/sessao_remota.h"
#include "core/shell/idioma.h"
#include "core/terminal/metricas_por_ssh.h"
#include "core/terminal/terminal.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "data/base/espera_de_processo.h"
#include "data/base/pastas.h"
#include "data/base/texto.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

namespace {

Tarefas *instalada = nullptr;

const QString kSemCerca = QStringLiteral("A missão exige rede bloqueada, mas este sistema não ofereceu uma cerca de "
                                         "rede verificável. A tarefa não foi iniciada.");
const QString kLimiteLocal = QStringLiteral("Limite de processos locais atingido. Aguarde uma tarefa terminar ou "
                                            "aumente o limite em Tarefas longas.");
const QString kPoucoEspaco = QStringLiteral("Pouco espaço livre para iniciar a tarefa. Libere espaço ou reduza a "
                                            "reserva em Tarefas longas.");
constexpr qint64 kMiB = 1048576;
constexpr const char16_t *kFaltaDeDisco =
    u"Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. Libere espaço e retome pelo "
    u"último checkpoint seguro.";

QString tr_(const QString &s) { return Idioma::instance().texto(s); }

// The last `limite` characters of a file, read from its end and started at
// a character boundary: a verbose build's log of gigabytes is never read
// whole. Nothing when it cannot be read.
std::optional<QString> finalDoArquivo(const QString &caminho, qsizetype limite, bool *cortado) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 tamanho = f.size();
  // UTF-8 takes at most 3 bytes per UTF-16 unit, plus slack for the cut.
  const qint64 bytes = qint64(limite) * 3 + 4;
  qint64 inicio = 0;
  if (tamanho > bytes) {
    inicio = tamanho - bytes;
    f.seek(inicio);
  }
  QString t = utf8DoFinal(f.readAll());
  *cortado = inicio > 0 || t.size() > limite;
  return t;
}

// What the monitor reads of a local task's files, on a worker: the output
// as the task shows it (cut the same way) and the wrapper's exit status.
struct ArquivosDaTarefa {
  std::optional<QString> saida;
  std::optional<qint64> codigo;
};

ArquivosDaTarefa lerArquivosDaTarefa(const QString &saida, const QString &estado) {
  ArquivosDaTarefa r;
  bool cortado = false;
  if (!saida.isEmpty() && QFileInfo::exists(saida))
    if (const std::optional<QString> texto = finalDoArquivo(saida, Tarefa::kLimiteDaSaida, &cortado))
      r.saida = cortado ? QStringLiteral("[... início cortado ...]\n") + ::texto::finalDe(*texto, Tarefa::kLimiteDaSaida)
                        : *texto;
  if (!estado.isEmpty()) {
    QFile f(estado);
    if (f.open(QIODevice::ReadOnly)) r.codigo = lerCodigoDeSaida(f.read(64));
  }
  return r;
}

const QString kSemIdentidade = QStringLiteral("[o processo desta tarefa foi gravado sem a sua identidade; nada foi "
                                              "encerrado pelo número do processo]");
const QString kOutroPrograma = QStringLiteral("[o número do processo desta tarefa já é de outro programa; nada foi "
                                              "encerrado]");

QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const SemPermissao &s) {
    return s.texto();
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("falha desconhecida");
  }
}

} // namespace

// Per running task, in memory only.
struct Tarefas::Monitor {
  std::unique_ptr<Temporizador> timer;
  std::optional<qint64> disco, memoria, cpu, processos, falha;
  int cpuAcima = 0;
  std::shared_ptr<arvore_local::AmostraCpu> amostra = std::make_shared<arvore_local::AmostraCpu>();
};

Tarefas::Tarefas() : Tarefas(Servicos{}) {}

Tarefas::Tarefas(Servicos servicos, QObject *parent) : QObject(parent), _s(std::move(servicos)) {
  if (!_s.agora) _s.agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
  if (!_s.temporizacao) _s.temporizacao = temporizacaoDoQt();
  if (!_s.espacoLivre)
    _s.espacoLivre = [](QString caminho) -> std::optional<qint64> {
      QStorageInfo s(caminho);
      if (!s.isValid() || !s.isReady()) return std::nullopt;
      return s.bytesAvailable();
    };
}

// A task outlives the program that started it: recovery finds it again.
Tarefas::~Tarefas() = default;

Tarefas &Tarefas::instance() {
  if (!instalada) instalada = new Tarefas();
  return *instalada;
}

void Tarefas::instalar(Tarefas *t) { instalada = t; }

qint64 Tarefas::_agora() const { return _s.agora(); }
Store &Tarefas::_store() const { return _s.store ? *_s.store : Store::instance(); }
LogLocal &Tarefas::_log() const { return _s.log ? *_s.log : LogLocal::instance(); }

QString Tarefas::_raiz() const {
  QString r = _s.raiz;
  if (r.isEmpty()) {
    const QString suporte = Pastas::atuais().suporte;
    r = suporte.isEmpty() ? QString(QDir::tempPath() + QStringLiteral("/vexora-tasks-test-") +
                                    QString::number(QCoreApplication::applicationPid()) + QStringLiteral("/tasks"))
                          : QString(suporte + QStringLiteral("/tasks"));
  }
  QDir().mkpath(r);
  return r;
}

QList<Tarefa> Tarefas::tudo() const {
  QList<Tarefa> r(_tarefas.crbegin(), _tarefas.crend());
  return r;
}

const Tarefa *Tarefas::porId(const QString &id) const {
  for (const Tarefa &t : _tarefas)
    if (t.id == id) return &t;
  return nullptr;
}

Tarefa *Tarefas::_mut(const QString &id) {
  for (Tarefa &t : _tarefas)
    if (t.id == id) return &t;
  return nullptr;
}

QList<Tarefa> Tarefas::daConversa(const QString &conversaId) const {
  QList<Tarefa> r;
  for (auto it = _tarefas.crbegin(); it != _tarefas.crend(); ++it)
    if (it->conversaId == conversaId) r.append(*it);
  return r;
}

const Tarefa *Tarefas::porConversaFilha(const QString &conversaId) const {
  for (const Tarefa &t : _tarefas)
    if (t.tipo == TipoTarefa::agente && t.conversaFilhaId == conversaId) return &t;
  return nullptr;
}

QCoro::Task<void> Tarefas::limparTerminadas() {
  _tarefas.removeIf([](const Tarefa &t) { return t.tipo == TipoTarefa::comando && t.estado != EstadoTarefa::rodando; });
  co_await _persistir();
  _notificar();
}

void Tarefas::_notificarConclusaoSeCanonica(const QString &id) {
  const Tarefa *t = porId(id);
  if (t && aoConcluirTarefa) aoConcluirTarefa(*t);
}

// ------------------------------------------------------------ persistence

QCoro::Task<void> Tarefas::_persistir() {
  auto erro = std::make_shared<std::exception_ptr>();
  QPointer<Tarefas> eu(this);
  _filaDeGravacao.encadear([eu, erro]() -> QCoro::Task<void> {
    if (!eu) co_return;
    try {
      co_await eu->_persistirAgora();
    } catch (...) {
      *erro = std::current_exception();
      console::escrever(QStringLiteral("tarefas"), QStringLiteral("falha ao persistir: ") + erroDe(*erro));
    }
  });
  co_await _filaDeGravacao.esperar();
  if (*erro) std::rethrow_exception(*erro);
}

QCoro::Task<void> Tarefas::aguardarGravacoes() const { return _filaDeGravacao.esperar(); }

QString Tarefas::_preservarEstadoInvalido() {
  if (!_estadoInvalido) return {};
  if (!QFileInfo::exists(*_estadoInvalido)) {
    _estadoInvalido.reset();
    return {};
  }
  const QString copia = ArquivoAtomico::preservarInvalido(*_estadoInvalido);
  // Still set when the copy failed: the next write tries again first.
  if (!QFileInfo::exists(copia)) throw std::runtime_error("não consegui copiar o arquivo ilegível de lado");
  _estadoInvalido.reset();
  return copia;
}

QCoro::Task<void> Tarefas::_persistirAgora() {
  _preservarEstadoInvalido();
  const QString raiz = _raiz();
  Json comandos = Json::array(), agentes = Json::array();
  for (const Tarefa &t : _tarefas) (t.tipo == TipoTarefa::comando ? comandos : agentes).push_back(t.toJson());
  auto doc = [](Json lista) {
    Json d = Json::object();
    d["versao"] = 1;
    d["tarefas"] = std::move(lista);
    return QByteArray::fromStdString(json::texto(d));
  };
  // Both documents are taken now, so a later change never mixes in.
  const QByteArray a = doc(std::move(comandos)), b = doc(std::move(agentes));
  co_await ArquivoAtomico::gravarBytes(raiz + QStringLiteral("/commands.json"), a);
  co_await ArquivoAtomico::gravarBytes(raiz + QStringLiteral("/agents.json"), b);
}

QCoro::Task<void> Tarefas::carregarComandos() {
  QPointer<Tarefas> eu(this);
  _tarefas.removeIf([](const Tarefa &t) { return t.tipo == TipoTarefa::comando; });
  _estadoInvalido.reset();
  const QString caminho = _raiz() + QStringLiteral("/commands.json");
  QString falha;
  QList<QString> recuperar;
  if (QFileInfo::exists(caminho)) {
    QFile f(caminho);
    std::optional<Json> doc;
    if (f.open(QIODevice::ReadOnly)) doc = json::ler(f.readAll().toStdString());
    if (!doc || !doc->is_object()) {
      falha = QStringLiteral("commands.json não é um documento JSON");
    } else if (doc->contains("tarefas") && !(*doc)["tarefas"].is_array()) {
      falha = QStringLiteral("\"tarefas\" não é uma lista");
    } else if (doc->contains("tarefas")) {
      int indice = 0;
      for (const Json &e : (*doc)["tarefas"]) {
        ++indice;
        if (!e.is_object()) continue;
        try {
          Tarefa t = Tarefa::fromJson(e);
          if (t.id.isEmpty()) continue;
          if (t.estado == EstadoTarefa::rodando) recuperar.append(t.id);
          _tarefas.append(std::move(t));
        } catch (const std::exception &x) {
          // One bad entry is skipped alone: every other task stays.
          const QString motivo = QStringLiteral("tarefa ") + QString::number(indice) + QStringLiteral(": ") +
                                 QString::fromUtf8(x.what());
          console::escrever(QStringLiteral("tarefas"), QStringLiteral("entrada ignorada: ") + motivo);
          if (falha.isEmpty()) falha = motivo;
        }
      }
    }
  }
  // The file is copied aside before any recovery writes over it.
  if (!falha.isEmpty()) _registrarEstadoInvalido(caminho, falha);
  QString falhaNaRecuperacao;
  for (const QString &id : recuperar) {
    try {
      co_await _recuperar(id);
    } catch (...) {
      if (falhaNaRecuperacao.isEmpty()) falhaNaRecuperacao = erroDe(std::current_exception());
    }
    if (!eu) co_return;
  }
  _notificar();
  if (!falhaNaRecuperacao.isEmpty()) _registrarEstadoInvalido(caminho, falhaNaRecuperacao);
}

void Tarefas::_registrarEstadoInvalido(const QString &caminho, const QString &falha) {
  _estadoInvalido = caminho;
  Json dados = Json::object();
  dados["erro"] = json::u8(falha);
  try {
    const QString copia = _preservarEstadoInvalido();
    if (!copia.isEmpty()) dados["copia_preservada"] = json::u8(copia);
  } catch (const std::exception &x) {
    Json d = Json::object();
    d["erro"] = x.what();
    (void)_log().registrar(QStringLiteral("tarefas_estado_backup_falhou"), QStringLiteral("erro"), d);
  }
  (void)_log().registrar(QStringLiteral("tarefas_estado_invalido"), QStringLiteral("erro"), dados);
}

QCoro::Task<void> Tarefas::_recuperar(QString id) {
  Tarefa *t = _mut(id);
  if (!t) co_return;
  if (t->remota) {
    // Followed again: the first tick with the server back finds its end.
    _monitorarRemota(id);
    co_return;
  }
  QPointer<Tarefas> eu(this);
  const std::optional<qint64> codigo = co_await _lerArquivos(id);
  if (!eu) co_return;
  if (codigo) {
    co_await _encerrou(id, *codigo);
    co_return;
  }
  const bool vive = co_await _launcherVivo(id);
  if (!eu) co_return;
  if (vive) {
    _monitorarLocal(id);
    co_return;
  }
  co_await _semProcesso(id, false);
}

QCoro::Task<bool> Tarefas::_launcherVivo(QString id) {
  const Tarefa *t = porId(id);
  if (!t || !t->pid || t->saidaArquivo.isEmpty()) co_return false;
  const qint64 pid = *t->pid;
  const IdentidadeDoProcesso identidade = t->identidadePid;
  const QString pasta = QFileInfo(t->saidaArquivo).absolutePath();
  const bool vive = co_await arvore_local::vivo(pid, identidade, pasta);
  co_return vive;
}

QCoro::Task<void> Tarefas::_semProcesso(QString id, bool anunciar) {
  Tarefa *t = _mut(id);
  if (!t || t->estado != EstadoTarefa::rodando) co_return;
  t->estado = EstadoTarefa::falhou;
  t->fim = _agora();
  t->_escrever(QStringLiteral("\n[processo interrompido antes de gravar a saída final]\n"));
  _processos.remove(id);
  _limparMonitor(id);
  QPointer<Tarefas> eu(this);
  try {
    co_await _persistir();
  } catch (...) {
    if (!anunciar) throw;
  }
  if (!eu || !anunciar) co_return;
  _notificar();
  _notificarConclusaoSeCanonica(id);
}

// ------------------------------------------------------------ start

QCoro::Task<Tarefa> Tarefas::iniciar(QString comando, QString conversaId, QString titulo, OpcoesDeInicio opcoes) {
  QPointer<Tarefas> eu(this);
  Terminais &terminais = _s.terminais ? *_s.terminais : Terminais::instance();
  Terminal &terminal = terminais.de(conversaId.isEmpty() ? std::nullopt : std::optional<QString>(conversaId));
  const bool remota = terminal.destino == Destino::ssh;
  const Capacidade porta = remota ? Capacidade::terminalSsh : Capacidade::terminalLocal;
  Permissoes &permissoes = _s.permissoes ? *_s.permissoes : Permissoes::instance();
  if (opcoes.porIA) {
    co_await permissoes.exigirComando(porta, comando, opcoes.escopo);
  } else if (permissoes.de(porta) == Permissao::negar) {
    throw std::runtime_error(
        QString(tr_(CapacidadeInfo::nome(porta)) + QStringLiteral(" está desligado nos Ajustes.")).toStdString());
  }
  if (!eu) throw std::runtime_error("o serviço de tarefas foi encerrado");
  const std::optional<QString> pasta =
      opcoes.pasta && !opcoes.pasta->trimmed().isEmpty() ? std::optional<QString>(opcoes.pasta->trimmed()) : std::nullopt;
  ClienteSsh *cliente = remota ? terminal.ssh() : nullptr;
  co_await _validarRecursosAntesDeIniciar(pasta, remota, cliente);
  if (!eu) throw std::runtime_error("o serviço de tarefas foi encerrado");

  Tarefa t;
  t.id = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  t.comando = comando;
  t.titulo = titulo.trimmed().isEmpty() ? comando : titulo.trimmed();
  t.conversaId = conversaId;
  t.remota = remota;
  t.pastaTrabalho = pasta.value_or(QString());
  t.politicaRede =
      _store().politicaRedeTarefaLonga() == u"bloqueada" ? QStringLiteral("bloqueada") : QStringLiteral("permissoes");
  t.escopo = opcoes.escopo;
  t.inicio = _agora();
  const QString id = t.id;
  _tarefas.append(std::move(t));
  _notificar();
  if (remota) co_await _iniciarRemota(id);
  else co_await _iniciarLocal(id);
  if (!eu) throw std::runtime_error("o serviço de tarefas foi encerrado");
  try {
    co_await permissoes.anotar(porta, comando, QStringLiteral("em segundo plano"));
  } catch (...) {
  }
  const Tarefa *feita = porId(id);
  if (!feita) throw std::runtime_error("a tarefa sumiu ao iniciar");
  co_return *feita;
}

void Tarefas::_falhouAoIniciar(const QString &id, const QString &erro) {
  _processos.remove(id);
  Tarefa *t = _mut(id);
  if (!t) return;
  t->estado = EstadoTarefa::falhou;
  t->fim = _agora();
  t->_escrever(erro);
  (void)_persistir();
  _notificar();
  _notificarConclusaoSeCanonica(id);
}

QCoro::Task<void> Tarefas::_iniciarLocal(QString id) {
  QPointer<Tarefas> eu(this);
  try {
    Tarefa *t = _mut(id);
    if (!t) co_return;
    // The project's snapshot before the command, the same one the
    // terminal's commands take.
    const auto antes = _s.antesDeComandoLocal
                           ? _s.antesDeComandoLocal
                           : (_s.terminais ? *_s.terminais : Terminais::instance()).servicos.antesDeComandoLocal;
    if (!t->pastaTrabalho.isEmpty() && antes) {
      const QString pasta = t->pastaTrabalho;
      co_await antes(pasta);
      if (!eu || !(t = _mut(id))) co_return;
    }
    const QString dir = _raiz() + u'/' + id;
    if (!QDir().mkpath(dir)) throw std::runtime_error("não consegui criar a pasta da tarefa");
    const PoliticaRedeMissao rede =
        t->politicaRede == u"bloqueada" ? PoliticaRedeMissao::semRede : PoliticaRedeMissao::conformePermissoes;
    const DiagnosticoIsolamentoTarefa d = co_await diagnosticarIsolamentoLocal(rede);
    if (!eu || !(t = _mut(id))) co_return;
    if (rede == PoliticaRedeMissao::semRede && !d.cercaDeRede) throw std::runtime_error(tr_(kSemCerca).toStdString());
    const QString cmd = dir + u'/' + arvore_local::nomeDoComando();
    const QString run = dir + u'/' + arvore_local::nomeDoInvolucro();
    t->saidaArquivo = dir + QStringLiteral("/output.log");
    t->estadoArquivo = dir + QStringLiteral("/exit.code");
    t->nivelIsolamento = d.nomeDoNivel();
    t->mecanismoIsolamento = d.mecanismo;
    t->diagnosticoIsolamento = d.detalhe;
    const QString comando = t->comando, log = t->saidaArquivo, rc = t->estadoArquivo;
    const QString pastaDeTrabalho = t->pastaTrabalho.isEmpty() ? QDir::currentPath() : t->pastaTrabalho;
    co_await ArquivoAtomico::gravarBytes(cmd, comando.toUtf8());
    co_await ArquivoAtomico::gravarBytes(run, arvore_local::involucro(cmd, log, rc).toUtf8());
    QString isolado;
    if (d.nivel == NivelIsolamentoTarefa::forte) {
      isolado = dir + QStringLiteral("/isolated.ps1");
      Store &s = _store();
      co_await ArquivoAtomico::gravarBytes(
          isolado, scriptJobObjectWindows(int(s.cpuMaximaPorTarefaLongaPercentual()), run,
                                          s.memoriaMaximaPorTarefaLongaMb(), pastaDeTrabalho,
                                          int(s.maxProcessosPorTarefaLonga()))
                       .toUtf8());
    }
    if (!eu || !(t = _mut(id))) co_return;
    co_await _persistir();
    if (!eu || !(t = _mut(id))) co_return;
    const arvore_local::Lancamento l = arvore_local::lancador(run, isolado);
    auto p = std::shared_ptr<QProcess>(new QProcess, [](QProcess *q) { q->deleteLater(); });
    p->setProgram(l.programa);
    p->setArguments(l.argumentos);
    p->setWorkingDirectory(pastaDeTrabalho);
    // The command's output goes to "output.log"; the launcher's own is dropped.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->setStandardInputFile(QProcess::nullDevice());
    arvore_local::prepararProcesso(*p);
    // Whatever ends the launcher, a signal included, ends the task: its pid
    // is then free for any other program. A stop or an interruption that
    // took the handle out ends the task its own way.
    QProcess *q = p.get();
    QObject::connect(q, &QProcess::finished, this, [this, id, q](int codigo, QProcess::ExitStatus status) {
      if (_processos.value(id).get() != q) return;
      _codigosVistos.insert(id, status == QProcess::NormalExit ? qint64(codigo) : arvore_local::codigoDaQueda(codigo));
      (void)_verificarTarefaLocal(id);
    });
    _processos.insert(id, p);
    p->start();
    const bool comecou = co_await processoIniciado(p.get(), 30000);
    if (!comecou)
      throw std::runtime_error(QString(QStringLiteral("não consegui iniciar ") + l.programa + QStringLiteral(": ") + p->errorString()).toStdString());
    if (!eu || !(t = _mut(id))) co_return;
    t->pid = p->processId();
    // Taken while the handle keeps the launcher from being reaped unseen.
    t->identidadePid = arvore_local::identidade(*t->pid).value_or(IdentidadeDoProcesso{});
    co_await _persistir();
    if (!eu) co_return;
    _monitorarLocal(id);
  } catch (...) {
    if (eu) _falhouAoIniciar(id, erroDe(std::current_exception()));
  }
}

QCoro::Task<void> Tarefas::_iniciarRemota(QString id) {
  QPointer<Tarefas> eu(this);
  try {
    Tarefa *t = _mut(id);
    if (!t) co_return;
    QPointer<ClienteSsh> cliente = _clienteDe(t->conversaId);
    if (!cliente) throw std::runtime_error(tr_(QStringLiteral("Sem conexão com o servidor.")).toStdString());
    const bool semRede = t->politicaRede == u"bloqueada";
    const bool systemd = co_await _suportaSystemdRemoto(cliente, semRede);
    if (!eu || !(t = _mut(id))) co_return;
    if (semRede && !systemd) throw std::runtime_error(tr_(kSemCerca).toStdString());
    const auto antes = (_s.terminais ? *_s.terminais : Terminais::instance()).servicos.antesDeComandoRemoto;
    if (!t->pastaTrabalho.isEmpty() && antes && cliente) {
      const QString pasta = t->pastaTrabalho;
      co_await antes(cliente, pasta);
      if (!eu || !(t = _mut(id))) co_return;
    }
    if (!cliente) throw std::runtime_error(tr_(QStringLiteral("Sem conexão com o servidor.")).toStdString());
    const QString dir = pastaRemotaDaTarefa(id);
    t->saidaArquivo = dir + QStringLiteral("/output.log");
    t->estadoArquivo = dir + QStringLiteral("/exit.code");
    t->nivelIsolamento = systemd ? QStringLiteral("forte") : QStringLiteral("monitorado");
    t->mecanismoIsolamento = systemd ? QStringLiteral("systemd/cgroup") : QStringLiteral("monitor Vexora");
    t->diagnosticoIsolamento =
        tr_(systemd ? QStringLiteral("CPU, memória, processos filhos e encerramento são impostos pelo cgroup da tarefa.")
                    : QStringLiteral("A sessão systemd do usuário não está disponível; o Vexora acompanha a tarefa sem "
                                     "prometer uma cerca nativa."));
    t->alvoIsolamento = systemd ? QStringLiteral("vexora-task-") + id : QString();
    Store &s = _store();
    const QString lancador =
        systemd ? _scriptIniciarSystemdRemoto(t->alvoIsolamento, int(s.cpuMaximaPorTarefaLongaPercentual()),
                                              s.memoriaMaximaPorTarefaLongaMb(), s.maxProcessosPorTarefaLonga(), semRede)
                : lancadorNohupRemoto();
    const QString script = scriptIniciarRemoto(id, t->comando, t->pastaTrabalho, lancador);
    co_await _persistir();
    if (!eu || !_mut(id)) co_return;
    const std::optional<ResultadoDoExec> r = co_await _executarRemoto(id, cliente, script, 0, 0);
    if (!eu || !(t = _mut(id)) || t->estado != EstadoTarefa::rodando) co_return;
    if (!r || r->codigo != 0) {
      const QString erro = r ? utf8DoFinal(r->erro).trimmed() : QString();
      throw std::runtime_error(
          (erro.isEmpty() ? tr_(QStringLiteral("O servidor não iniciou a tarefa.")) : erro).toStdString());
    }
    bool ok = false;
    const qint64 pid = utf8DoFinal(r->saida).trimmed().toLongLong(&ok);
    t->pid = ok ? std::optional<qint64>(pid) : std::nullopt;
    co_await _persistir();
    if (!eu) co_return;
    _monitorarRemota(id);
  } catch (...) {
    if (eu) _falhouAoIniciar(id, erroDe(std::current_exception()));
  }
}

ClienteSsh *Tarefas::_clienteDe(const QString &conversaId) const {
  Terminais &terminais = _s.terminais ? *_s.terminais : Terminais::instance();
  Terminal *t = terminais.existente(conversaId.isEmpty() ? std::nullopt : std::optional<QString>(conversaId));
  return t && t->destino == Destino::ssh && t->conectado() ? t->ssh() : nullptr;
}

QCoro::Task<std::optional<ResultadoDoExec>> Tarefas::_executarRemoto(QString id, QPointer<ClienteSsh> cliente,
                                                                    QString comando, int abrirMs, int fimMs) {
  if (!cliente) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("Sem conexão com o servidor."));
  auto sessao = std::make_shared<SessaoRemota>(cliente);
  _sessoes.insert(id, sessao);
  QPointer<Tarefas> eu(this);
  std::optional<ResultadoDoExec> r;
  std::exception_ptr falha;
  try {
    r = co_await sessao->executar(comando, abrirMs, fimMs);
  } catch (...) {
    falha = std::current_exception();
  }
  if (eu && _sessoes.value(id) == sessao) _sessoes.remove(id);
  if (falha) std::rethrow_exception(falha);
  co_return r;
}

QCoro::Task<bool> Tarefas::_suportaSystemdRemoto(QPointer<ClienteSsh> cliente, bool semRede) {
  if (!cliente) co_return false;
  try {
    SessaoRemota s(cliente);
    const qint64 us = QDateTime::currentMSecsSinceEpoch() * 1000;
    const QString sonda = comandoSondaSystemdRemota(us, semRede);
    const std::optional<ResultadoDoExec> r = co_await s.executar(sonda, 8000, 8000);
    co_return r && r->codigo == 0;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<void> Tarefas::_validarEspacoMedido(QString destino, std::optional<qint64> livre, qint64 reserva) {
  if (!livre) {
    Json d = Json::object();
    d["destino"] = json::u8(destino);
    (void)_log().registrar(QStringLiteral("tarefa_espaco_indisponivel"), QStringLiteral("aviso"), d);
    co_return;
  }
  if (*livre < reserva) {
    Json d = Json::object();
    d["destino"] = json::u8(destino);
    d["livre"] = *livre;
    d["reserva"] = reserva;
    (void)_log().registrar(QStringLiteral("tarefa_espaco_insuficiente"), QStringLiteral("aviso"), d);
    throw std::runtime_error(tr_(kPoucoEspaco).toStdString());
  }
}

QCoro::Task<void> Tarefas::_validarRecursosAntesDeIniciar(std::optional<QString> pasta, bool remota,
                                                           ClienteSsh *cliente) {
  const qint64 reserva = _store().reservaMinimaDiscoTarefaLongaMb() * kMiB;
  if (remota) {
    // Without a connection nothing is measured: the start fails with its
    // own reason.
    if (!cliente) co_return;
    const QString onde = pasta.value_or(QString());
    const std::optional<qint64> livre = co_await espacoLivreProjetoSsh(cliente, onde);
    const QString destino = QStringLiteral("ssh");
    co_await _validarEspacoMedido(destino, livre, reserva);
    co_return;
  }
  qint64 rodando = 0;
  for (const Tarefa &t : _tarefas)
    if (t.tipo == TipoTarefa::comando && !t.remota && t.estado == EstadoTarefa::rodando) ++rodando;
  if (rodando >= _store().maxProcessosLocaisTarefaLonga()) throw std::runtime_error(tr_(kLimiteLocal).toStdString());
  QStringList destinos = {_raiz()};
  if (pasta && !destinos.contains(*pasta)) destinos << *pasta;
  for (const QString &d : destinos) co_await _validarEspacoMedido(d, _s.espacoLivre(d), reserva);
}

// ------------------------------------------------------------ end and stop

QCoro::Task<std::optional<qint64>> Tarefas::_lerArquivos(QString id) {
  const Tarefa *t = porId(id);
  if (!t) co_return std::nullopt;
  const QString saida = t->saidaArquivo, estado = t->estadoArquivo;
  QPointer<Tarefas> eu(this);
  QFuture<ArquivosDaTarefa> leitura = QtConcurrent::run(lerArquivosDaTarefa, saida, estado);
  const ArquivosDaTarefa lidos = co_await leitura;
  Tarefa *x = eu ? _mut(id) : nullptr;
  if (!x) co_return std::nullopt;
  if (lidos.saida && *lidos.saida != x->saida()) x->_substituirSaida(*lidos.saida);
  co_return lidos.codigo;
}

QCoro::Task<void> Tarefas::_encerrou(QString id, qint64 codigo) {
  Tarefa *t = _mut(id);
  if (!t || t->estado != EstadoTarefa::rodando) co_return;
  QPointer<Tarefas> eu(this);
  if (!t->remota) {
    (void)co_await _lerArquivos(id);
    if (!eu || !(t = _mut(id)) || t->estado != EstadoTarefa::rodando) co_return;
  }
  t->codigoSaida = codigo;
  t->estado = codigo == 0 ? EstadoTarefa::terminou : EstadoTarefa::falhou;
  t->fim = _agora();
  _processos.remove(id);
  _sessoes.remove(id);
  _limparMonitor(id);
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (!eu) co_return;
  _notificar();
  _notificarConclusaoSeCanonica(id);
}

QCoro::Task<void> Tarefas::_aguardarFimProcesso(QProcess *p) {
  if (!p) co_return;
  const bool terminou = co_await processoTerminado(p, 2000);
  if (terminou) co_return;
  p->kill();
  (void)co_await processoTerminado(p, 2000);
}

QCoro::Task<bool> Tarefas::parar(QString id) {
  Tarefa *t = _mut(id);
  if (t && t->tipo == TipoTarefa::agente) {
    const bool parou = co_await _pararAgente(id);
    co_return parou;
  }
  if (!t || t->tipo != TipoTarefa::comando || t->estado != EstadoTarefa::rodando || _parando.contains(id))
    co_return false;
  QPointer<Tarefas> eu(this);
  // While the tree goes down its launcher's end is the stop's, not a loss.
  _parando.insert(id);
  std::shared_ptr<QProcess> p = _processos.take(id);
  const QString nota = co_await _pararProcessos(*t);
  if (!eu) co_return false;
  co_await _aguardarFimProcesso(p.get());
  if (!eu) co_return false;
  _parando.remove(id);
  if (!(t = _mut(id)) || t->estado != EstadoTarefa::rodando) co_return false;
  t->estado = EstadoTarefa::parada;
  t->fim = _agora();
  if (!nota.isEmpty()) t->_escrever(u'\n' + nota);
  t->_escrever(QStringLiteral("\n[parada por você]\n"));
  _limparMonitor(id);
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
  co_return true;
}

QCoro::Task<void> Tarefas::pararTudo() {
  QPointer<Tarefas> eu(this);
  QStringList ids;
  for (const Tarefa &t : _tarefas)
    if (t.estado == EstadoTarefa::rodando || (t.tipo == TipoTarefa::agente && t.estado == EstadoTarefa::pausada))
      ids << t.id;
  for (const QString &id : ids) {
    co_await parar(id);
    if (!eu) co_return;
  }
  co_await aguardarGravacoes();
}

QCoro::Task<QString> Tarefas::_pararProcessos(Tarefa t) {
  QPointer<Tarefas> eu(this);
  QPointer<ClienteSsh> cliente = t.remota ? _clienteDe(t.conversaId) : nullptr;
  try {
    if (t.remota && cliente && !t.alvoIsolamento.trimmed().isEmpty() && t.mecanismoIsolamento == u"systemd/cgroup") {
      SessaoRemota s(cliente);
      const QString parar = QStringLiteral("systemctl --user stop ") + _literalShell(t.alvoIsolamento);
      (void)co_await s.executar(parar, 8000, 8000);
    }
  } catch (...) {
  }
  QString nota;
  try {
    if (!t.remota && t.pid && *t.pid >= 1) {
      // A pid whose process is not known to be the task's is left alone.
      const bool parou = co_await arvore_local::parar(*t.pid, t.identidadePid);
      if (!parou) nota = tr_(t.identidadePid.conhecida() ? kOutroPrograma : kSemIdentidade);
    }
    if (t.remota && t.pid && *t.pid >= 1 && cliente) {
      SessaoRemota s(cliente);
      const QString script = scriptPararArvoreRemota(*t.pid);
      (void)co_await s.executar(script, 5000, 5000);
    }
  } catch (...) {
  }
  if (!eu) co_return nota;
  if (std::shared_ptr<SessaoRemota> s = _sessoes.take(t.id)) s->matar();
  co_return nota;
}

// ------------------------------------------------------------ monitor

void Tarefas::_limparMonitor(const QString &id) {
  _monitores.remove(id);
  _verificando.remove(id);
  _codigosVistos.remove(id);
}

void Tarefas::_monitorarLocal(const QString &id) {
  auto m = std::make_shared<Monitor>();
  _monitores.insert(id, m);
  QPointer<Tarefas> eu(this);
  (void)_verificarTarefaLocal(id);
  m->timer = _s.temporizacao(_s.tique, true, [eu, id] {
    if (eu) (void)eu->_verificarTarefaLocal(id);
  });
}

QCoro::Task<void> Tarefas::_verificarTarefaLocal(QString id) {
  Tarefa *t = _mut(id);
  if (!t || t->estado != EstadoTarefa::rodando || _verificando.contains(id)) co_return;
  _verificando.insert(id);
  QPointer<Tarefas> eu(this);
  // The wrapper's "exit.code" is the command's status; the launcher's own
  // exit status is only a fallback for a wrapper that died before writing it.
  // The files are read on a worker; the in-flight mark keeps two readings
  // of one task from overlapping.
  auto codigo = [this, &id](std::optional<qint64> persistido) -> std::optional<qint64> {
    if (persistido) {
      _codigosVistos.remove(id);
      return persistido;
    }
    if (_codigosVistos.contains(id)) return _codigosVistos.take(id);
    return std::nullopt;
  };
  try {
    std::optional<qint64> lido = co_await _lerArquivos(id);
    if (!eu) co_return;
    std::optional<qint64> c = codigo(lido);
    bool feito = false;
    if (c) {
      _monitores.remove(id);
      co_await _encerrou(id, *c);
      feito = true;
    } else if (!_processos.contains(id)) {
      // A launcher that is not our child (found again after a restart)
      // tells its end only by being gone.
      const bool vive = co_await _launcherVivo(id);
      if (!eu) co_return;
      if (!vive && !_parando.contains(id)) {
        lido = co_await _lerArquivos(id);
        if (!eu) co_return;
        if (lido) co_await _encerrou(id, *lido);
        else co_await _semProcesso(id, true);
        feito = true;
      }
    }
    // Each limit in its order; the first one crossed ends the check.
    struct Teste {
      QCoro::Task<bool> (Tarefas::*medir)(QString);
      const char *evento;
      const char16_t *frase;
    };
    static const Teste testes[] = {
        {&Tarefas::_discoAbaixoDaReserva, "tarefa_interrompida_por_disco", kFaltaDeDisco},
        {&Tarefas::_memoriaAcimaDoTeto, "tarefa_interrompida_por_memoria",
         u"Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória configurado. Ajuste o "
         u"limite ou retome pelo último checkpoint seguro."},
        {&Tarefas::_cpuAcimaDoTeto, "tarefa_interrompida_por_cpu",
         u"Tarefa interrompida porque a árvore de processos manteve uso de CPU acima do limite configurado. Ajuste o "
         u"limite ou retome pelo último checkpoint seguro."},
        {&Tarefas::_processosAcimaDoTeto, "tarefa_interrompida_por_processos",
         u"Tarefa interrompida porque a árvore abriu mais processos que o limite configurado. Ajuste o limite ou "
         u"retome pelo último checkpoint seguro."},
    };
    for (const Teste &x : testes) {
      if (feito || !eu) break;
      const bool acima = co_await (this->*x.medir)(id);
      if (!eu || !acima) continue;
      const QString evento = QString::fromLatin1(x.evento);
      const QString frase = tr_(QString::fromUtf16(x.frase));
      co_await _interromperPorRecurso(id, evento, frase);
      feito = true;
    }
    if (!feito && eu) {
      lido = co_await _lerArquivos(id);
      if (!eu) co_return;
      c = codigo(lido);
      if (c) {
        _monitores.remove(id);
        co_await _encerrou(id, *c);
      } else {
        _notificar();
      }
    }
  } catch (...) {
    if (eu) _registrarFalhaMonitor(id, erroDe(std::current_exception()));
  }
  if (!eu) co_return;
  _verificando.remove(id);
  const Tarefa *x = porId(id);
  if (x && x->estado == EstadoTarefa::rodando && _codigosVistos.contains(id))
    QTimer::singleShot(0, this, [this, id] { (void)_verificarTarefaLocal(id); });
}

namespace {

// Whether a test is due, stamping the time before it measures.
bool devido(std::optional<qint64> &ultima, qint64 agora, qint64 periodo) {
  if (ultima && agora - *ultima < periodo) return false;
  ultima = agora;
  return true;
}

} // namespace

void Tarefas::_monitorarRemota(const QString &id) {
  auto m = std::make_shared<Monitor>();
  _monitores.insert(id, m);
  QPointer<Tarefas> eu(this);
  m->timer = _s.temporizacao(_s.tiqueRemoto, true, [eu, id] {
    if (eu) (void)eu->_verificarTarefaRemota(id);
  });
}

QCoro::Task<void> Tarefas::_verificarTarefaRemota(QString id) {
  const Tarefa *t = porId(id);
  if (!t || t->estado != EstadoTarefa::rodando || _verificando.contains(id)) co_return;
  // A lost connection only waits for the next tick.
  QPointer<ClienteSsh> cliente = _clienteDe(t->conversaId);
  if (!cliente || t->estadoArquivo.isEmpty()) co_return;
  _verificando.insert(id);
  QPointer<Tarefas> eu(this);
  try {
    const QString comando = comandoMonitorRemoto(t->estadoArquivo, t->saidaArquivo);
    const std::optional<ResultadoDoExec> r = co_await _executarRemoto(id, cliente, comando, 10000, 25000);
    if (!eu) co_return;
    Tarefa *x = _mut(id);
    // A stop may have killed the check: the task is no longer ours to follow.
    if (x && x->estado == EstadoTarefa::rodando) {
      if (!r) throw std::runtime_error("tempo esgotado ao consultar a tarefa no servidor");
      const LeituraDoMonitorRemoto l = lerMonitorRemoto(r->saida);
      if (l.saida && *l.saida != x->saida()) x->_substituirSaida(*l.saida);
      if (l.codigo) {
        _monitores.remove(id);
        co_await _encerrou(id, *l.codigo);
      } else {
        const bool semEspaco = co_await _discoRemotoAbaixoDaReserva(id, cliente);
        if (!eu) co_return;
        if (semEspaco) {
          const QString evento = QStringLiteral("tarefa_interrompida_por_disco");
          const QString frase = tr_(QString::fromUtf16(kFaltaDeDisco));
          co_await _interromperPorRecurso(id, evento, frase);
        } else {
          _notificar();
        }
      }
    }
  } catch (...) {
    if (eu) _registrarFalhaMonitor(id, erroDe(std::current_exception()));
  }
  if (eu) _verificando.remove(id);
}

QCoro::Task<bool> Tarefas::_discoRemotoAbaixoDaReserva(QString id, QPointer<ClienteSsh> cliente) {
  const Tarefa *t = porId(id);
  auto m = _monitores.value(id);
  if (!t || !m || !cliente || !devido(m->disco, _agora(), 30000)) co_return false;
  const qint64 reserva = _store().reservaMinimaDiscoTarefaLongaMb() * kMiB;
  QStringList lugares = {QStringLiteral(".")};
  if (!t->pastaTrabalho.trimmed().isEmpty() && !lugares.contains(t->pastaTrabalho.trimmed()))
    lugares << t->pastaTrabalho.trimmed();
  for (const QString &l : lugares) {
    const std::optional<qint64> livre = co_await espacoLivreProjetoSsh(cliente, l);
    if (livre && *livre < reserva) co_return true;
  }
  co_return false;
}

QCoro::Task<bool> Tarefas::_discoAbaixoDaReserva(QString id) {
  const Tarefa *t = porId(id);
  auto m = _monitores.value(id);
  if (!t || !m || t->remota || !devido(m->disco, _agora(), 30000)) co_return false;
  const qint64 reserva = _store().reservaMinimaDiscoTarefaLongaMb() * kMiB;
  QStringList lugares;
  if (!t->saidaArquivo.isEmpty()) lugares << QFileInfo(t->saidaArquivo).absolutePath();
  if (!t->pastaTrabalho.trimmed().isEmpty() && !lugares.contains(t->pastaTrabalho.trimmed()))
    lugares << t->pastaTrabalho.trimmed();
  for (const QString &l : lugares) {
    const std::optional<qint64> livre = _s.espacoLivre(l);
    if (livre && *livre < reserva) co_return true;
  }
  co_return false;
}

QCoro::Task<bool> Tarefas::_memoriaAcimaDoTeto(QString id) {
  const Tarefa *t = porId(id);
  auto m = _monitores.value(id);
  if (!t || !m || t->remota || !t->pid || *t->pid <= 0 || !devido(m->memoria, _agora(), 30000)) co_return false;
  const qint64 teto = _store().memoriaMaximaPorTarefaLongaMb() * kMiB;
  const std::optional<qint64> bytes = co_await arvore_local::memoriaBytes(*t->pid, t->identidadePid);
  co_return bytes && *bytes > teto;
}

QCoro::Task<bool> Tarefas::_cpuAcimaDoTeto(QString id) {
  const Tarefa *t = porId(id);
  auto m = _monitores.value(id);
  if (!t || !m || t->remota || !t->pid || *t->pid <= 0) co_return false;
  const qint64 teto = _store().cpuMaximaPorTarefaLongaPercentual();
  if (teto >= 100) {
    m->cpuAcima = 0;
    co_return false;
  }
  if (!devido(m->cpu, _agora(), 10000)) co_return false;
  const qint64 pid = *t->pid;
  const IdentidadeDoProcesso identidade = t->identidadePid;
  arvore_local::AmostraCpu *amostra = m->amostra.get();
  const std::optional<double> uso = co_await arvore_local::cpuPercentual(pid, identidade, amostra);
  if (!uso || *uso <= double(teto)) {
    m->cpuAcima = 0;
    co_return false;
  }
  co_return ++m->cpuAcima >= 3;
}

QCoro::Task<bool> Tarefas::_processosAcimaDoTeto(QString id) {
  const Tarefa *t = porId(id);
  auto m = _monitores.value(id);
  if (!t || !m || t->remota || !t->pid || *t->pid <= 0 || !devido(m->processos, _agora(), 10000)) co_return false;
  const qint64 teto = _store().maxProcessosPorTarefaLonga();
  const std::optional<qint64> n = co_await arvore_local::contar(*t->pid, t->identidadePid);
  co_return n && *n > teto;
}

QCoro::Task<void> Tarefas::_interromperPorRecurso(QString id, QString evento, QString frase) {
  Tarefa *t = _mut(id);
  if (!t || t->estado != EstadoTarefa::rodando) co_return;
  QPointer<Tarefas> eu(this);
  t->estado = EstadoTarefa::falhou;
  t->fim = _agora();
  t->_escrever(u'\n' + frase + u'\n');
  const bool remota = t->remota;
  std::shared_ptr<QProcess> p = _processos.take(id);
  const QString nota = co_await _pararProcessos(*t);
  if (!eu) co_return;
  co_await _aguardarFimProcesso(p.get());
  if (!eu) co_return;
  if (!nota.isEmpty())
    if (Tarefa *x = _mut(id)) x->_escrever(nota + u'\n');
  _limparMonitor(id);
  Json d = Json::object();
  d["tarefa"] = json::u8(id);
  d["remota"] = remota;
  (void)_log().registrar(evento, QStringLiteral("aviso"), d);
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (!eu) co_return;
  _notificar();
  _notificarConclusaoSeCanonica(id);
}

void Tarefas::_registrarFalhaMonitor(const QString &id, const QString &erro) {
  auto m = _monitores.value(id);
  const qint64 agora = _agora();
  if (m && m->falha && agora - *m->falha < 60000) return;
  if (m) m->falha = agora;
  const Tarefa *t = porId(id);
  Json d = Json::object();
  d["tarefa_id"] = json::u8(id);
  d["remota"] = t && t->remota;
  d["erro"] = json::u8(erro);
  (void)_log().registrar(QStringLiteral("tarefa_monitor_falhou"), QStringLiteral("aviso"), d);
}
