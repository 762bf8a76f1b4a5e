// The review actions on a turn checkpoint: the undo store and the tool
// runtime's checks live in the projects and tools areas, reached through the
// project hooks.
#include "core/conversa/app_state.h"

#include "data/base/guarda.h"

std::runtime_error semRevisao() {
  return std::runtime_error("A revisão das alterações ainda não está disponível neste aparelho.");
}

// The arguments are taken by value, so they live in the coroutine frame until the hook answers.
// Nothing of AppState is read after the wait, and a failure of the hook reaches whoever awaits
// this task.
QCoro::Task<ResultadoDeRestauracao> AppState::desfazerTurno(QString conversationId, QString messageId) {
  ResultadoDeRestauracao r = co_await vizinhos.projetos.desfazerTurno(conversationId, messageId);
  co_return r;
}

// Takes the same two ids as desfazerTurno and gives the same result type, but goes through its own
// hook, so a screen can ask for it separately.
QCoro::Task<ResultadoDeRestauracao> AppState::preverDesfazerTurno(QString conversationId, QString messageId) {
  ResultadoDeRestauracao r = co_await vizinhos.projetos.preverDesfazerTurno(conversationId, messageId);
  co_return r;
}

QCoro::Task<ResultadoDeRestauracao> AppState::desfazerArquivo(QString conversationId, QString messageId,
                                                              QString caminho) {
  ResultadoDeRestauracao r = co_await vizinhos.projetos.desfazerArquivo(conversationId, messageId, caminho);
  co_return r;
}

// The hunk number is passed on together with its path, unchecked here; the hook decides what an
// unknown number gives.
QCoro::Task<ResultadoDeRestauracao> AppState::desfazerHunk(QString conversationId, QString messageId,
                                                           QString caminho, int id) {
  ResultadoDeRestauracao r = co_await vizinhos.projetos.desfazerHunk(conversationId, messageId, caminho, id);
  co_return r;
}

// There is no result to read: a refusal can reach the caller only as an exception.
QCoro::Task<void> AppState::aceitarArquivo(QString conversationId, QString messageId, QString caminho) {
  co_await vizinhos.projetos.aceitarArquivo(conversationId, messageId, caminho);
}

// The pointer is handed over as it came, so a caller must be ready for null.
QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> AppState::revisarArquivo(QString conversationId, QString messageId,
                                                                          QString caminho) {
  std::shared_ptr<ArquivoParaRevisao> r = co_await vizinhos.projetos.revisarArquivo(conversationId, messageId, caminho);
  co_return r;
}

// An empty optional passes through unchanged and is not turned into an error.
QCoro::Task<std::optional<QString>> AppState::pastaGitDaRevisao(QString conversationId) {
  std::optional<QString> r = co_await vizinhos.projetos.pastaGitDaRevisao(conversationId);
  co_return r;
}

QCoro::Task<std::optional<QString>> AppState::contextoGitDaRevisao(QString conversationId) {
  std::optional<QString> r = co_await vizinhos.projetos.contextoGitDaRevisao(conversationId);
  co_return r;
}
