/*
 * Turns each move through the remote folder tree into one asynchronous listing over an SFTP
 * channel that is already open. Opening, entering and going up end in _ler, which hands a
 * _lerAgora coroutine to _tarefas. Once open, the path and the list change only when a reading
 * succeeds, and _leitura decides which of several overlapping readings may write.
 */
#include "ui/ssh/navegador_remoto.h"

#include "core/conversa/traducao.h"
#include "core/terminal/cliente_ssh.h"
#include "core/terminal/falhas_ssh.h"
#include "data/base/guarda.h"
#include "ui/ssh/regras_do_ssh.h"
#include "ui/ssh/telas_do_ssh.h"

void NavegadorRemoto::setPedido(int p) {
  _pedido = p;
  const QVariantMap d = TelasDoSsh::instance().dadosDe(p);
  abrir(TelasDoSsh::instance().conexaoDe(p), d.value(QStringLiteral("sftp"), -1).toInt(),
        d.value(QStringLiteral("inicial")).toString(), d.value(QStringLiteral("titulo")).toString());
}

void NavegadorRemoto::abrir(ClienteSsh *conexao, int sftp, QString inicial, QString titulo) {
  _conexao = conexao;
  _sftp = sftp;
  _titulo = titulo.isEmpty() ? traduzir("Escolher pasta") : titulo;
  _aqui = inicial.isEmpty() ? QStringLiteral("/") : inicial;
  Q_EMIT mudou();
  _ler(_aqui);
}

void NavegadorRemoto::entrar(const QString &nome) { _ler(regras_ssh::juntar(_aqui, nome)); }

void NavegadorRemoto::subir() { _ler(regras_ssh::acima(_aqui)); }

void NavegadorRemoto::_ler(QString pasta) { _tarefas.iniciar(_lerAgora(std::move(pasta))); }

QCoro::Task<void> NavegadorRemoto::_lerAgora(QString pasta) {
  // Only the last reading asked for is shown.
  const int leitura = ++_leitura;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  QStringList nomes;
  QString falha;
  Guarda eu(this);
  if (!_conexao) {
    falha = traduzir("A conexão com o servidor caiu.");
  } else {
    try {
      auto lista = _conexao->subpastas(_sftp, pasta);
      GUARDADO(eu, nomes = co_await lista);
    } catch (const std::exception &e) {
      if (!eu) co_return;
      falha = textoDaFalha(e);
    }
  }
  // With _leitura at 2, the reading that holds 1 stops here: it emits no lido and leaves
  // _carregando for the newer one to clear.
  if (leitura != _leitura) co_return;
  _carregando = false;
  if (falha.isEmpty()) {
    _aqui = pasta;
    _pastas.setStringList(regras_ssh::ordenar(nomes));
  } else {
    // The path and list stay as they were, so atualizar retries the folder last shown.
    _erro = regras_ssh::erroDaListagem(falha);
  }
  Q_EMIT mudou();
  Q_EMIT lido();
}
