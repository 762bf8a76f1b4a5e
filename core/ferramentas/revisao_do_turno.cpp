/*
 * Carries out a person's decisions on the files an answer's turn changed: undo, preview, review or
 * accept. Checkpoint actions first resolve the conversation, message and project into a private
 * copy, then let `Ferramentas` do the file work. Those that change something note the outcome in
 * that copy and hand it to `_salvar`, which updates the loaded list, the database and the
 * listeners in that order. The Git lookups need just the conversation and answer with an empty
 * optional where the checkpoint actions would throw.
 */
#include "core/ferramentas/revisao_do_turno.h"

#include "core/conversa/app_state.h"
#include "core/projetos/falhas.h"
#include "core/projetos/git_seguro.h"
#include "data/banco/db.h"

#include <QDir>

using json::qs;
using json::u8;

// Holds copies, so the lists in the application state may change during a wait without leaving
// dangling references; edits reach the state through `_salvar`. Once `_execucaoParaRevisao`
// returns one, `execucao` and `checkpoint` are set and callers dereference them unchecked.
struct RevisaoDoTurno::Alvo {
  Conversation conversa;
  Message mensagem;
  std::optional<Projeto> projeto;
};

RevisaoDoTurno::RevisaoDoTurno(AppState &estado, Ferramentas &ferramentas) : _estado(estado), _ferramentas(ferramentas) {
  // The clock is a replaceable member, so the timestamps written by `_salvar` can be controlled
  // from outside.
  agoraMs = [] { return nowMs(); };
}

namespace {
// Returns a reference into the checkpoint's own list, so what is changed through it is saved with
// the message. The path must match exactly; otherwise this throws before any file work starts.
ArquivoDoCheckpoint &arquivoDe(CheckpointDoTurno &c, const QString &caminho) {
  for (ArquivoDoCheckpoint &a : c.arquivos)
    if (a.caminho == caminho) return a;
  throw Falha(QStringLiteral("Arquivo fora deste checkpoint."));
}
} // namespace

QCoro::Task<RevisaoDoTurno::Alvo> RevisaoDoTurno::_execucaoParaRevisao(QString conversationId, QString messageId) {
  std::optional<Conversation> conversa;
  for (const Conversation &c : _estado.conversations)
    if (c.id == conversationId) conversa = c;
  if (!conversa) {
    // Reached when the conversation is not among the loaded ones.
    const std::optional<Conversation> doBanco = co_await _estado.db.getConversation(conversationId);
    conversa = doBanco;
  }
  if (!conversa) throw Falha(QStringLiteral("Conversa não encontrada."));
  std::optional<Message> mensagem;
  // The loaded messages belong to the open conversation, so they are searched only when that is
  // the one asked for; otherwise, or when the id is not there, the database is read.
  if (_estado.current && _estado.current->id == conversationId)
    for (const Message &m : _estado.messages)
      if (m.id == messageId) mensagem = m;
  if (!mensagem) {
    const QList<Message> lidas = co_await _estado.db.listMessages(conversationId);
    for (const Message &m : lidas)
      if (m.id == messageId) mensagem = m;
  }
  if (!mensagem || !mensagem->execucao || !mensagem->execucao->checkpoint)
    throw Falha(QStringLiteral("Esta resposta não tem alterações protegidas."));
  Alvo a{*conversa, *mensagem, std::nullopt};
  const QString nome = conversa->projeto.trimmed();
  // A blank project name is valid and leaves `projeto` empty. A name that matches no project stops
  // the action here, before files are touched.
  if (!nome.isEmpty()) {
    a.projeto = _ferramentas.projetos().porNome(conversa->projeto);
    if (!a.projeto)
      throw Falha(QStringLiteral("O projeto \"") + conversa->projeto + QStringLiteral("\" não está disponível neste aparelho."));
  }
  co_return a;
}

QCoro::Task<void> RevisaoDoTurno::_salvar(Alvo &alvo) {
  // The clock is read once so that the record and the message carry the same time.
  const qint64 agora = agoraMs();
  alvo.mensagem.execucao->atualizadaEm = agora;
  alvo.mensagem.updatedAt = agora;
  // When another conversation is open no id matches, and the change goes to the database alone.
  // Listeners are told after the write, so a failed write throws without notifying.
  for (Message &m : _estado.messages)
    if (m.id == alvo.mensagem.id) m = alvo.mensagem;
  co_await _estado.db.upsertMessage(alvo.mensagem);
  _estado.notifyListeners();
}

QCoro::Task<ResultadoDeRestauracao> RevisaoDoTurno::desfazerTurno(QString conversationId, QString messageId) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  // Refers into `alvo`, which lives in the coroutine frame and therefore survives the waits below.
  ExecucaoDaTarefa &e = *alvo.mensagem.execucao;
  ResultadoDeRestauracao r = co_await _ferramentas.desfazerCheckpoint(*e.checkpoint, conversationId, alvo.projeto);
  if (r.concluiu()) {
    e.etapa = QStringLiteral("desfeita");
    e.evidencias = e.evidencias + QStringList{QString::number(r.restaurados.size()) +
                                              QStringLiteral(" arquivo(s) restaurado(s) pela pessoa.")};
    e.pendencias = {};
  } else {
    // An incomplete undo replaces the pending list instead of adding to it: two conflicts and one
    // failure leave two entries, the conflict count and the failure text. The message is saved in
    // this case too, so the blocked state persists.
    e.etapa = QStringLiteral("bloqueada");
    QStringList p;
    if (!r.conflitos.isEmpty())
      p << QStringLiteral("Não sobrescrevi ") + QString::number(r.conflitos.size()) +
               QStringLiteral(" arquivo(s) que mudaram depois do turno.");
    p << r.falhas;
    e.pendencias = p;
  }
  co_await _salvar(alvo);
  co_return r;
}

QCoro::Task<ResultadoDeRestauracao> RevisaoDoTurno::preverDesfazerTurno(QString conversationId, QString messageId) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  ResultadoDeRestauracao r =
      co_await _ferramentas.preverDesfazerCheckpoint(*alvo.mensagem.execucao->checkpoint, conversationId, alvo.projeto);
  co_return r;
}

QCoro::Task<ResultadoDeRestauracao> RevisaoDoTurno::desfazerArquivo(QString conversationId, QString messageId,
                                                                    QString caminho) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  ExecucaoDaTarefa &e = *alvo.mensagem.execucao;
  // Limits the checkpoint undo to this one path.
  const QSet<QString> somente{caminho};
  ResultadoDeRestauracao r = co_await _ferramentas.desfazerCheckpoint(*e.checkpoint, conversationId, alvo.projeto, somente);
  if (r.concluiu()) {
    // Asked after the undo, so the turn is marked undone only when nothing in the checkpoint can
    // be undone any more; until then the stage keeps its value.
    if (!e.checkpoint->podeDesfazer()) e.etapa = QStringLiteral("desfeita");
    e.evidencias = e.evidencias + QStringList{QStringLiteral("Alteração rejeitada pela pessoa: ") + caminho};
  } else {
    // Added to the existing pending items, unlike in `desfazerTurno`, because earlier notes may
    // concern other files.
    e.pendencias = e.pendencias + QStringList{QStringLiteral("Não restaurei ") + caminho +
                                              QStringLiteral(" porque ele mudou depois do turno.")};
  }
  co_await _salvar(alvo);
  co_return r;
}

QCoro::Task<ResultadoDeRestauracao> RevisaoDoTurno::desfazerHunk(QString conversationId, QString messageId,
                                                                 QString caminho, int id) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  ExecucaoDaTarefa &e = *alvo.mensagem.execucao;
  // Points into `e.checkpoint`, so the call below receives the checkpoint and one of its own
  // entries, not a detached copy.
  ArquivoDoCheckpoint &arquivo = arquivoDe(*e.checkpoint, caminho);
  ResultadoDeRestauracao r =
      co_await _ferramentas.desfazerHunkDoCheckpoint(*e.checkpoint, arquivo, id, conversationId, alvo.projeto);
  if (r.concluiu()) {
    if (!e.checkpoint->podeDesfazer()) e.etapa = QStringLiteral("desfeita");
    e.evidencias = e.evidencias + QStringList{QStringLiteral("Trecho rejeitado pela pessoa em ") + caminho + QLatin1Char('.')};
  } else {
    e.pendencias = e.pendencias + r.falhas;
  }
  co_await _salvar(alvo);
  co_return r;
}

QCoro::Task<void> RevisaoDoTurno::aceitarArquivo(QString conversationId, QString messageId, QString caminho) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  ExecucaoDaTarefa &e = *alvo.mensagem.execucao;
  ArquivoDoCheckpoint &arquivo = arquivoDe(*e.checkpoint, caminho);
  // An entry without a destination gets one worked out from the area's root and the project's
  // folder. It is stored in the checkpoint entry and so saved with the message; if none can be
  // derived, the field stays blank.
  if (arquivo.caminhoDestino.trimmed().isEmpty() && alvo.projeto) {
    const std::optional<QString> d = destinoRealLegado(arquivo.caminho, e.pontoSeguro, alvo.projeto->caminho);
    if (d) arquivo.caminhoDestino = *d;
  }
  // If accepting throws, neither the evidence line nor the save below happens.
  const QString novo = co_await _ferramentas.aceitarArquivoDoCheckpoint(arquivo, conversationId, alvo.projeto);
  e.evidencias = e.evidencias + QStringList{QStringLiteral("Alteração aceita e persistida pela pessoa: ") + novo};
  co_await _salvar(alvo);
}

QCoro::Task<ArquivoParaRevisao> RevisaoDoTurno::revisarArquivo(QString conversationId, QString messageId,
                                                               QString caminho) {
  Alvo alvo = co_await _execucaoParaRevisao(conversationId, messageId);
  // `alvo` ends with this coroutine, so the entry is copied into a member that outlasts it. The
  // next review overwrites that copy.
  _emRevisao = arquivoDe(*alvo.mensagem.execucao->checkpoint, caminho);
  ArquivoParaRevisao r = co_await _ferramentas.revisarArquivoDoCheckpoint(_emRevisao, conversationId, alvo.projeto);
  co_return r;
}

QCoro::Task<std::optional<QString>> RevisaoDoTurno::pastaGitDaRevisao(QString conversationId) {
  std::optional<Conversation> conversa;
  for (const Conversation &c : _estado.conversations)
    if (c.id == conversationId) conversa = c;
  if (!conversa) {
    const std::optional<Conversation> doBanco = co_await _estado.db.getConversation(conversationId);
    conversa = doBanco;
  }
  if (!conversa || conversa->projeto.trimmed().isEmpty()) co_return std::nullopt;
  const auto p = _ferramentas.projetos().porNome(conversa->projeto);
  // Git runs on this computer, so the folder of a project kept elsewhere would be of no use to it.
  if (!p || p->onde != OndeMora::local) co_return std::nullopt;
  co_return p->caminho;
}

QCoro::Task<std::optional<QString>> RevisaoDoTurno::contextoGitDaRevisao(QString conversationId) {
  const std::optional<QString> pasta = co_await pastaGitDaRevisao(conversationId);
  if (!pasta) co_return std::nullopt;
  // `--branch` makes Git print a heading such as `## main` even when nothing changed, so an
  // unmodified repository still gives text.
  const QStringList a{QStringLiteral("-C"), *pasta, QStringLiteral("status"), QStringLiteral("--short"),
                      QStringLiteral("--branch")};
  // Its limit ends the process tree, and no credential prompt waits.
  OpcoesDoGit o;
  o.processo.limiteMs = 3000;
  SaidaCrua r;
  try {
    r = co_await rodarGit(QString(), a, o);
  } catch (const FalhaDoProcesso &) {
    // A process failure counts as no context, so the caller gets an empty optional and no
    // exception.
    co_return std::nullopt;
  }
  // Trimming cannot eat the leading blank of a status such as ` M file`, because the branch
  // heading comes first. A folder that is no repository makes Git exit with a non-zero code and
  // ends as empty below.
  const QString saida = QString::fromUtf8(r.saida).trimmed();
  if (r.codigo != 0 || saida.isEmpty()) co_return std::nullopt;
  co_return saida;
}

namespace {
// Not a capturing lambda: the coroutine must not read its closure after a wait.
QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> revisarCompartilhado(RevisaoDoTurno *r, QString c, QString m,
                                                                      QString caminho) {
  ArquivoParaRevisao a = co_await r->revisarArquivo(c, m, caminho);
  co_return std::make_shared<ArquivoParaRevisao>(std::move(a));
}
} // namespace

void ligarRevisao(Vizinhos::Projetos &v, RevisaoDoTurno &revisao) {
  RevisaoDoTurno *r = &revisao;
  // These lambdas are not coroutines: they start a member coroutine, which takes its strings by
  // value, and return its task. Nothing reads the closure afterwards, but the captured pointer
  // must stay valid.
  v.desfazerTurno = [r](QString c, QString m) { return r->desfazerTurno(c, m); };
  v.preverDesfazerTurno = [r](QString c, QString m) { return r->preverDesfazerTurno(c, m); };
  v.desfazerArquivo = [r](QString c, QString m, QString caminho) { return r->desfazerArquivo(c, m, caminho); };
  v.desfazerHunk = [r](QString c, QString m, QString caminho, int id) { return r->desfazerHunk(c, m, caminho, id); };
  v.aceitarArquivo = [r](QString c, QString m, QString caminho) { return r->aceitarArquivo(c, m, caminho); };
  v.revisarArquivo = [r](QString c, QString m, QString caminho) { return revisarCompartilhado(r, c, m, caminho); };
  v.pastaGitDaRevisao = [r](QString c) { return r->pastaGitDaRevisao(c); };
  v.contextoGitDaRevisao = [r](QString c) { return r->contextoGitDaRevisao(c); };
}

// Moves a path from the area to the same relative place in the project: `/tmp/a/src/x.cpp` with
// area `/tmp/a` and project `/home/p` gives `/home/p/src/x.cpp`. Blank input or a path outside the
// area gives an empty optional. Relative paths are resolved against the process's current folder.
std::optional<QString> destinoRealLegado(const QString &caminho, const QString &raizDaArea, const QString &raizDoProjeto) {
  const QString c = caminho.trimmed(), a = raizDaArea.trimmed(), p = raizDoProjeto.trimmed();
  if (c.isEmpty() || a.isEmpty() || p.isEmpty()) return std::nullopt;
  const QString cc = QDir::cleanPath(QDir().absoluteFilePath(c)), ca = QDir::cleanPath(QDir().absoluteFilePath(a)),
                cp = QDir::cleanPath(QDir().absoluteFilePath(p));
  // The added slash keeps `/tmp/ab/x` from passing as part of `/tmp/a`. Cleaning came first, so
  // `/tmp/a/../b` is compared as `/tmp/b` and refused.
  if (!cc.startsWith(ca + QLatin1Char('/'))) return std::nullopt;
  const QString destino = QDir::cleanPath(cp + QLatin1Char('/') + cc.mid(ca.size() + 1));
  if (destino != cp && !destino.startsWith(cp + QLatin1Char('/'))) return std::nullopt;
  return destino;
}
