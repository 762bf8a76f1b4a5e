#include "app/fiacao_da_revisao.h"

#include "core/conversa/app_state.h"
#include "core/projetos/falhas.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/revisao/revisoes.h"

#include <QPointer>

namespace {

// The answer as the open conversation holds it (its records are the ones
// the operations change), else as stored.
std::optional<Message> daSessao(AppState &a, const QString &conversaId, const QString &mensagemId) {
  if (!a.current || a.current->id != conversaId) return std::nullopt;
  for (const Message &m : a.messages)
    if (m.id == mensagemId) return m;
  return std::nullopt;
}

QList<ArquivoDoCheckpoint> alterados(const Message &m) {
  if (m.execucao && m.execucao->checkpoint) return m.execucao->checkpoint->arquivosDaRevisao();
  return {};
}

void exigirConcluida(const ResultadoDeRestauracao &r, const char *semProblemas) {
  if (r.concluiu()) return;
  const QStringList problemas = r.conflitos + r.falhas;
  throw Falha(problemas.isEmpty() ? QString::fromUtf8(semProblemas) : problemas.join(QLatin1Char('\n')));
}

} // namespace

void ligarRevisoes(GanchosDaMensagem &mensagens, std::function<AppState &()> estado) {
  mensagens.vizinhos.revisarAlteracoes = [](const QString &c, const QString &m) { Revisoes::instance().abrir(c, m); };
  Revisoes::instance().abrirDaMensagem = [estado](QString c, QString m) -> QCoro::Task<void> {
    AppState &a = estado();
    std::optional<Message> mensagem = daSessao(a, c, m);
    if (!mensagem) {
      const QList<Message> lidas = co_await a.db.listMessages(c);
      for (const Message &x : lidas)
        if (x.id == m) mensagem = x;
    }
    if (!mensagem || alterados(*mensagem).isEmpty()) co_return;
    EntradaDaRevisao e;
    e.arquivos = alterados(*mensagem);
    e.acoes = mensagem->acoes;
    e.execucao = *mensagem->execucao;
    e.carregarRevisao = [estado, c, m](QString caminho) { return estado().revisarArquivo(c, m, caminho); };
    e.aceitarArquivo = [estado, c, m](QString caminho) { return estado().aceitarArquivo(c, m, caminho); };
    e.restaurarArquivo = [estado, c, m](QString caminho) -> QCoro::Task<void> {
      const ResultadoDeRestauracao r = co_await estado().desfazerArquivo(c, m, caminho);
      exigirConcluida(r, "O arquivo mudou depois deste turno.");
    };
    e.restaurarHunk = [estado, c, m](QString caminho, int hunk) -> QCoro::Task<void> {
      const ResultadoDeRestauracao r = co_await estado().desfazerHunk(c, m, caminho, hunk);
      exigirConcluida(r, "O trecho mudou depois deste turno.");
    };
    e.preverDesfazerTurno = [estado, c, m] { return estado().preverDesfazerTurno(c, m); };
    e.desfazerTurno = [estado, c, m] { return estado().desfazerTurno(c, m); };
    e.contextoGit = [estado, c] { return estado().contextoGitDaRevisao(c); };
    e.pastaGit = [estado, c] { return estado().pastaGitDaRevisao(c); };
    e.arquivosAtuais = [estado, c, m]() -> std::optional<QList<ArquivoDoCheckpoint>> {
      const std::optional<Message> atual = daSessao(estado(), c, m);
      if (!atual) return std::nullopt;
      return alterados(*atual);
    };
    co_await mostrarRevisaoDeCodigo(std::move(e));
  };
}
