// The vendor tools' versions, the newest published ones, and the runs of
// their installers and updaters: one of each at a time in the program.
#include "llm/fornecedores/filho_oficial.h"
#include "llm/fornecedores/regras_oficiais.h"

#include "llm/espera_do_envio.h"
#include "llm/http.h"
#include "llm/llm_exception.h"
#include "llm/texto_json.h"

#include <QElapsedTimer>
#include <climits>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <deque>

namespace {

// A process-wide slot, taken before the first wait and let go in every outcome.
struct Vaga {
  explicit Vaga(bool &b) : ocupada(b) { ocupada = true; }
  ~Vaga() { ocupada = false; }
  Vaga(const Vaga &) = delete;
  Vaga &operator=(const Vaga &) = delete;
  bool &ocupada;
};

bool atualizando = false;
bool instalandoAgora = false;
bool cancelada = false;
FilhoOficial *instalador = nullptr;

constexpr int maximoDaRespostaDoRegistro = 1024 * 1024;
// A longer output line of an installer is skipped whole.
constexpr qsizetype tetoDaLinhaDoInstalador = 256 * 1024;

struct Execucao {
  std::optional<int> codigo;  // none: killed at the limit
};

// Runs the plan to its end or to the limit, handing on the cleaned
// non-empty output lines (both streams). Of the lines that arrived together
// only the last `guardar` are cleaned and handed on: a person sees the latest
// and a failure keeps the last few, and an installer that prints fast must
// not hold the UI thread. Throws FalhaDoFilho when it cannot start.
QCoro::Task<Execucao> rodarPlano(PlanoInstalacaoRuntime plano, QProcessEnvironment ambiente, std::chrono::milliseconds limite,
                                 size_t guardar, std::function<void(const QString &)> aoLer, FilhoOficial **registro,
                                 const bool *parar = nullptr) {
  FilhoOficial filho;
  FilhoOficial::Opcoes o;
  o.programa = plano.programa;
  o.argumentos = plano.argumentos;
  o.ambiente = ambiente;
  o.shell = RuntimeOficial::precisaShell(plano.programa);
  o.juntarErro = true;
  o.tetoDaLinha = tetoDaLinhaDoInstalador;
  co_await filho.iniciar(o);
  filho.fecharEntrada();
  if (registro) *registro = &filho;
  struct Soltar {
    FilhoOficial **r;
    ~Soltar() {
      if (r) *r = nullptr;
    }
  } soltar{registro};
  // A cancel that came while it was starting.
  if (parar && *parar) filho.encerrar();
  QElapsedTimer relogio;
  relogio.start();
  const qint64 ms = limite.count();
  for (;;) {
    const qint64 resto = ms - relogio.elapsed();
    if (resto <= 0) break;
    const auto l = co_await filho.proximaLinha(int(std::min<qint64>(resto, INT_MAX)));
    if (!l) {
      if (filho.esgotou()) continue;
      break;
    }
    std::deque<QByteArray> lote = filho.tomarLinhasProntas();
    lote.push_front(*l);
    std::deque<QString> ultimas;
    for (auto it = lote.rbegin(); it != lote.rend() && ultimas.size() < guardar; ++it) {
      const QString limpa = RuntimeOficial::_linhaSeguraDaInstalacao(QString::fromUtf8(*it));
      if (!limpa.isEmpty()) ultimas.push_front(limpa);
    }
    if (aoLer)
      for (const QString &u : ultimas) aoLer(u);
  }
  const qint64 resto = std::max<qint64>(0, ms - relogio.elapsed());
  Execucao e;
  const bool terminou = co_await filho.terminar(int(std::min<qint64>(resto, INT_MAX)));
  if (terminou) e.codigo = filho.codigo().value_or(-1);
  // The whole tree goes: an installer's child may outlive its parent.
  filho.encerrar();
  co_return e;
}

void manter(std::deque<QString> &linhas, const QString &l, size_t quantas) {
  linhas.push_back(l);
  while (linhas.size() > quantas) linhas.pop_front();
}

QString juntar(const std::deque<QString> &linhas) {
  QStringList l(linhas.begin(), linhas.end());
  return l.join(QLatin1Char('\n'));
}

} // namespace

std::chrono::milliseconds &RuntimeOficial::limiteDaInstalacao() {
  static std::chrono::milliseconds l{900000};
  return l;
}

std::chrono::milliseconds &RuntimeOficial::limiteDaAtualizacao() {
  static std::chrono::milliseconds l{600000};
  return l;
}

QCoro::Task<QString> RuntimeOficial::versaoInstalada(QString id) {
  const auto exe = co_await executavel(id);
  if (!exe) co_return QString();
  QString t;
  try {
    const QProcessEnvironment amb = co_await _prepararAmbiente(id);
    const SondaDoFilho s = co_await _sondarVersao(*exe, amb);
    if (s.codigo == 0) t = QString(s.saida + s.erro).trimmed();
  } catch (const FalhaDoFilho &) {
  }
  co_return t.isEmpty() ? QString() : _curto(t);
}

QCoro::Task<QString> RuntimeOficial::ultimaVersaoPublicada(QString id) {
  const auto pacote = pacoteNpmOficial(id);
  if (!pacote) co_return QString();
  QString base = enderecos().registroNpm.trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  const QUrl url = QUrl::fromEncoded((base + QLatin1Char('/') + QString(*pacote).replace(QLatin1Char('/'), QLatin1String("%2F")) +
                                      QStringLiteral("/latest"))
                                         .toUtf8(),
                                     QUrl::StrictMode);
  if (!url.isValid()) co_return QString();
  ClienteHttp cliente = newClient();
  QNetworkRequest req(url);
  req.setRawHeader("accept", "application/json");
  RespostaHttp resposta(cliente->get(req));
  const bool enviou = co_await esperarEnvio(resposta.reply(), std::chrono::seconds(8));
  if (!enviou) co_return QString();
  const bool cabeca = co_await esperarCabeca(resposta.reply(), std::chrono::seconds(10));
  if (!cabeca) co_return QString();
  if (resposta.status() != 200) co_return QString();
  QByteArray corpo;
  try {
    const QByteArray lido = co_await resposta.lerTudo(std::chrono::seconds(10), maximoDaRespostaDoRegistro);
    corpo = lido;
  } catch (const LlmException &) {
    co_return QString();
  }
  const Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) co_return QString();
  const Json *v = campoDe(j, "version");
  co_return v && v->is_string() ? versaoNumerica(textoDe(*v)) : QString();
}

QCoro::Task<ConferenciaDeVersao> RuntimeOficial::conferirVersao(QString id) {
  auto instalada = versaoInstalada(id);
  auto ultima = ultimaVersaoPublicada(id);
  ConferenciaDeVersao c;
  const QString texto = co_await std::move(instalada);
  c.instalada = versaoNumerica(texto);
  const QString publicada = co_await std::move(ultima);
  c.ultima = publicada;
  c.atualizacaoDisponivel = !c.instalada.isEmpty() && !c.ultima.isEmpty() && compararVersoes(c.instalada, c.ultima) < 0;
  co_return c;
}

QCoro::Task<ResultadoAtualizacaoRuntime> RuntimeOficial::atualizar(QString id, std::function<void(QString)> linha) {
  ResultadoAtualizacaoRuntime r;
  // The slot is taken before the first wait: two updates started together
  // never both run.
  if (atualizando) {
    r.mensagem = QStringLiteral("Já existe uma atualização em andamento.");
    co_return r;
  }
  Vaga vaga(atualizando);
  const auto exe = co_await executavel(id);
  if (!exe) {
    r.mensagem = QStringLiteral("Cliente oficial não encontrado neste computador.");
    co_return r;
  }
  const QString antes = co_await versaoInstalada(id);
  r.versaoAnterior = versaoNumerica(antes);
  r.versaoAtual = r.versaoAnterior;
  const QString manual = passoManualDeAtualizacao(id, *exe);
  PlanoInstalacaoRuntime plano;
  try {
    plano = planoDeAtualizacao(id, *exe);
  } catch (const LlmException &e) {
    r.mensagem = e.mensagem;
    r.passoManual = manual;
    co_return r;
  }
  std::deque<QString> linhas;
  int codigo = -1;
  std::optional<QString> falha;
  try {
    const QProcessEnvironment amb = co_await _prepararAmbiente(id);
    // Named, not built inside the co_await (a GCC 12 trap, docs/desenvolvimento.md).
    const std::function<void(const QString &)> aoLer = [&](const QString &l) {
      manter(linhas, l, 6);
      if (linha) linha(l);
    };
    const Execucao e = co_await rodarPlano(plano, amb, limiteDaAtualizacao(), 6, aoLer, nullptr);
    codigo = e.codigo.value_or(-1);
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (falha) {
    const QString l = _linhaSeguraDaInstalacao(*falha);
    if (!l.isEmpty()) manter(linhas, l, 6);
  }
  const QString depois = co_await versaoInstalada(id);
  r.versaoAtual = versaoNumerica(depois);
  if (r.versaoAtual.isEmpty() || (!r.versaoAnterior.isEmpty() && compararVersoes(r.versaoAtual, r.versaoAnterior) <= 0)) {
    const QString publicada = co_await ultimaVersaoPublicada(id);
    if (!r.versaoAtual.isEmpty() && !publicada.isEmpty() && compararVersoes(r.versaoAtual, publicada) >= 0) {
      r.ok = true;
      r.mensagem = QStringLiteral("Já está na versão mais nova (") + r.versaoAtual + QStringLiteral(").");
      co_return r;
    }
    r.mensagem = !linhas.empty() ? juntar(linhas)
                                 : QStringLiteral("O atualizador oficial terminou (código ") + QString::number(codigo) +
                                       QStringLiteral("), mas a versão não mudou.");
    r.passoManual = manual;
    co_return r;
  }
  r.ok = true;
  r.mensagem = QStringLiteral("Atualizado de ") + r.versaoAnterior + QStringLiteral(" para ") + r.versaoAtual + QStringLiteral(".");
  co_return r;
}

bool RuntimeOficial::instalando() { return instalandoAgora; }

void RuntimeOficial::cancelarInstalacao() {
  cancelada = true;
  if (instalador) instalador->encerrar();
}

QCoro::Task<ResultadoInstalacaoRuntime> RuntimeOficial::instalar(QString id,
                                                                 std::function<void(ProgressoInstalacaoRuntime)> progresso) {
  auto relatar = [&](const QString &etapa, const QString &detalhe, std::optional<double> fracao) {
    if (progresso) progresso(ProgressoInstalacaoRuntime{etapa, detalhe, fracao});
  };
  if (!suportadoNoDispositivo(id))
    co_return ResultadoInstalacaoRuntime{false, QStringLiteral("Este cliente oficial não está disponível neste aparelho.")};
  if (instalandoAgora) co_return ResultadoInstalacaoRuntime{false, QStringLiteral("Já existe uma instalação em andamento.")};
  Vaga vaga(instalandoAgora);
  struct Limpar {
    ~Limpar() { cancelada = false; }
  } limpar;
  cancelada = false;
  const auto antes = co_await executavel(id);
  if (antes) co_return ResultadoInstalacaoRuntime{true, QStringLiteral("Cliente oficial ") + id + QStringLiteral(" já está instalado.")};
  if (cancelada) co_return ResultadoInstalacaoRuntime{false, QStringLiteral("Instalação cancelada.")};
  // A plan failure goes to the caller.
  const PlanoInstalacaoRuntime plano = planoDeInstalacao(id);
  const QString host = plano.pagina.host();
  relatar(QStringLiteral("Preparando instalação"), host, 0.08);
  std::deque<QString> linhas;
  int codigo = -1;
  std::optional<QString> falha;
  try {
    relatar(QStringLiteral("Instalando"), host, std::nullopt);
    const std::function<void(const QString &)> aoLer = [&](const QString &l) {
      manter(linhas, l, 8);
      relatar(QStringLiteral("Instalando"), l, std::nullopt);
    };
    const Execucao e = co_await rodarPlano(plano, ambienteDoProcesso(), limiteDaInstalacao(), 8, aoLer, &instalador, &cancelada);
    codigo = e.codigo.value_or(-1);
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (cancelada) co_return ResultadoInstalacaoRuntime{false, QStringLiteral("Instalação cancelada.")};
  if (falha) co_return ResultadoInstalacaoRuntime{false, _linhaSeguraDaInstalacao(*falha)};
  relatar(QStringLiteral("Verificando instalação"), QStringLiteral("Conferindo o cliente instalado…"), 0.92);
  const auto depois = co_await executavel(id);
  if (depois) {
    relatar(QStringLiteral("Instalação concluída"), QStringLiteral("Cliente oficial pronto neste computador."), 1.0);
    co_return ResultadoInstalacaoRuntime{true, codigo != 0 ? QStringLiteral("Cliente oficial já estava instalado e está pronto para usar.")
                                                           : QStringLiteral("Cliente oficial instalado com sucesso.")};
  }
  if (codigo != 0)
    co_return ResultadoInstalacaoRuntime{false, !linhas.empty() ? juntar(linhas)
                                                                : QStringLiteral("O instalador oficial encerrou com código ") +
                                                                      QString::number(codigo) + QStringLiteral(".")};
  co_return ResultadoInstalacaoRuntime{
      false, QStringLiteral("O instalador terminou, mas o cliente ainda não foi encontrado. Reinicie o Vexora e tente novamente.")};
}
