#include "core/tarefas/sessao_remota.h"

#include "core/conversa/sinal.h"
#include "core/tarefas/scripts_remotos.h"
#include "core/terminal/falhas_ssh.h"
#include "data/base/espera.h"

#include <QElapsedTimer>
#include <QPointer>
#include <climits>

namespace {
// What a channel may hand back: a tail of 60,000 bytes and a pid are all
// the tasks read, so a runaway command cannot fill the memory.
constexpr qsizetype kMaiorSaida = 4 * 1024 * 1024;
} // namespace

struct SessaoRemota::Estado {
  QPointer<ClienteSsh> cliente;
  Sinalizador sinal;
  int canal = -1;
  std::optional<FalhaSsh> falha;
  std::optional<int> codigo;
  QByteArray saida, erro;
  bool caiu = false, morta = false, usada = false;
};

SessaoRemota::SessaoRemota(ClienteSsh *cliente) : _e(std::make_shared<Estado>()) { _e->cliente = cliente; }

SessaoRemota::~SessaoRemota() { matar(); }

namespace {

// The session's object may go while its command waits: what the wait
// touches lives in the shared state.
void matarEstado(SessaoRemota::Estado &e) {
  if (e.morta) return;
  e.morta = true;
  if (e.canal >= 0 && !e.codigo && e.cliente) e.cliente->fecharCanal(e.canal);
  Q_EMIT e.sinal.mudou();
}

QCoro::Task<void> abrirCanal(std::shared_ptr<SessaoRemota::Estado> e, QString comando);

} // namespace

void SessaoRemota::matar() { matarEstado(*_e); }

QCoro::Task<std::optional<ResultadoDoExec>> SessaoRemota::executar(QString comando, int abrirMs, int fimMs, int totalMs) {
  std::shared_ptr<Estado> e = _e;
  ClienteSsh *c = e->cliente;
  if (!c || !c->ativo()) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("Sem conexão com o servidor."));
  if (e->usada) throw std::logic_error("uma sessão remota roda um comando só");
  e->usada = true;
  QElapsedTimer relogio;
  relogio.start();
  auto limite = [&](int passo) {
    int ms = passo > 0 ? passo : INT_MAX;
    if (totalMs > 0) ms = std::min<qint64>(ms, std::max<qint64>(0, totalMs - relogio.elapsed()));
    return ms;
  };
  Estado *x = e.get();
  QObject::connect(c, &ClienteSsh::dados, &x->sinal, [x](int canal, QByteArray b, bool erro) {
    if (canal != x->canal) return;
    QByteArray &alvo = erro ? x->erro : x->saida;
    if (alvo.size() < kMaiorSaida) alvo += b.left(kMaiorSaida - alvo.size());
  });
  QObject::connect(c, &ClienteSsh::canalTerminou, &x->sinal, [x](int canal, int codigo) {
    if (canal != x->canal) return;
    x->codigo = codigo;
    Q_EMIT x->sinal.mudou();
  });
  QObject::connect(c, &ClienteSsh::caiu, &x->sinal, [x](QString) {
    x->caiu = true;
    Q_EMIT x->sinal.mudou();
  });
  QObject::connect(c, &QObject::destroyed, &x->sinal, [x] {
    x->caiu = true;
    Q_EMIT x->sinal.mudou();
  });
  (void)abrirCanal(e, comando);

  const std::function<void(QObject *, Espera::Chegou)> ligar = [x](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(&x->sinal, &Sinalizador::mudou, ctx, chegou);
  };
  const std::function<bool()> aberto = [x] { return x->canal >= 0 || x->falha || x->morta || x->caiu; };
  Espera abertura(&x->sinal, limite(abrirMs), ligar, aberto);
  co_await abertura;
  if (x->falha) throw FalhaSsh(*x->falha);
  if (!aberto() || x->morta) {
    matarEstado(*x);
    co_return std::nullopt;
  }
  const std::function<bool()> fim = [x] { return x->codigo || x->morta || x->caiu; };
  Espera termino(&x->sinal, limite(fimMs), ligar, fim);
  co_await termino;
  if (x->codigo) {
    ResultadoDoExec r;
    r.codigo = *x->codigo;
    r.saida = x->saida;
    r.erro = x->erro;
    co_return r;
  }
  if (x->caiu && !x->morta) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão caiu"));
  matarEstado(*x);
  co_return std::nullopt;
}

namespace {

QCoro::Task<void> abrirCanal(std::shared_ptr<SessaoRemota::Estado> e, QString comando) {
  QPointer<ClienteSsh> c = e->cliente;
  try {
    const int id = co_await c->abrirExec(comando);
    // Killed or timed out while it opened: the late channel goes at once.
    if (e->morta) {
      if (c) c->fecharCanal(id);
      co_return;
    }
    e->canal = id;
  } catch (const FalhaSsh &f) {
    e->falha = f;
  } catch (const std::exception &x) {
    e->falha = FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(x.what()));
  }
  Q_EMIT e->sinal.mudou();
}

} // namespace
