/*
 * Reads, writes and deletes named texts in the system's credential store, and offers an in-memory
 * double with the same interface. Each system operation builds a QtKeychain job, runs it through
 * rodarJob and then reads the job's error: a missing entry is a normal outcome for reads and
 * deletes, and other errors become FalhaDoCofre with a readable reason.
 */
#include "data/preferencias/cofre_seguro.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

// Per platform: why the vault is missing, or empty when it is there.
QString cofreSemServico();

namespace {

QString motivoDe(const QKeychain::Job &job) {
  // A missing service is asked about first, as it explains the failure better than the job's own
  // error code.
  if (const QString sem = cofreSemServico(); !sem.isEmpty()) return sem;
  switch (job.error()) {
  case QKeychain::NoBackendAvailable:
    return QStringLiteral("nenhum cofre de credenciais disponível neste computador");
  case QKeychain::AccessDeniedByUser:
    return QStringLiteral("acesso ao cofre recusado pela pessoa");
  case QKeychain::AccessDenied:
    return QStringLiteral("acesso ao cofre negado pelo sistema");
  default: {
    const QString t = job.errorString().trimmed();
    return t.isEmpty() ? QStringLiteral("falha desconhecida do cofre do sistema") : t;
  }
  }
}

template <typename J> std::unique_ptr<J> novoJob(const QString &servico, const QString &nome) {
  auto job = std::make_unique<J>(servico);
  // QtKeychain jobs delete themselves after finishing by default. The unique_ptr owns this one,
  // and its error and text are read after it has finished.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(nome);
  return job;
}

// Some back ends finish inside start(); the signal may fire before we wait.
QCoro::Task<void> rodarJob(QKeychain::Job *j) {
  bool terminou = false;
  auto c = QObject::connect(j, &QKeychain::Job::finished, j, [&terminou] { terminou = true; });
  j->start();
  // Waiting for a signal that has already fired would never end, hence the flag.
  if (!terminou) co_await qCoro(j, &QKeychain::Job::finished);
  // The lambda refers to a local variable, so it must not outlive this coroutine.
  QObject::disconnect(c);
}

} // namespace

CofreDoSistema::CofreDoSistema(QString servico) : _servico(std::move(servico)) {}

QCoro::Task<std::optional<QString>> CofreDoSistema::ler(QString nome) {
  auto job = novoJob<QKeychain::ReadPasswordJob>(_servico, nome);
  auto *j = job.get();
  co_await rodarJob(j);
  if (j->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (j->error() != QKeychain::NoError) throw FalhaDoCofre(motivoDe(*j));
  co_return j->textData();
}

QCoro::Task<void> CofreDoSistema::gravar(QString nome, QString valor) {
  auto job = novoJob<QKeychain::WritePasswordJob>(_servico, nome);
  auto *j = job.get();
  j->setTextData(valor);
  co_await rodarJob(j);
  if (j->error() != QKeychain::NoError) throw FalhaDoCofre(motivoDe(*j));
}

QCoro::Task<void> CofreDoSistema::apagar(QString nome) {
  auto job = novoJob<QKeychain::DeletePasswordJob>(_servico, nome);
  auto *j = job.get();
  co_await rodarJob(j);
  if (j->error() == QKeychain::EntryNotFound) co_return;
  if (j->error() != QKeychain::NoError) throw FalhaDoCofre(motivoDe(*j));
}

QCoro::Task<std::optional<QString>> CofreEmMemoria::ler(QString nome) {
  // Refusals come first and throw the same exception as the real vault, whether or not the entry
  // exists.
  if (recusarLeituras || recusarLeituraDe.contains(nome)) throw FalhaDoCofre(motivo);
  auto it = entradas.find(nome);
  if (it == entradas.end()) co_return std::nullopt;
  co_return std::optional<QString>(it->second); // QCoro 0.8 would move the stored value out
}

QCoro::Task<void> CofreEmMemoria::gravar(QString nome, QString valor) {
  if (recusarGravacoes || recusarGravacaoDe.contains(nome)) throw FalhaDoCofre(motivo);
  entradas[nome] = valor;
  // Counts accepted writes only; a refused one has already thrown.
  ++gravacoes;
  co_return;
}

QCoro::Task<void> CofreEmMemoria::apagar(QString nome) {
  if (recusarRemocoes) throw FalhaDoCofre(motivo);
  entradas.erase(nome);
  // Deleting a missing entry succeeds and is counted too.
  ++remocoes;
  co_return;
}
