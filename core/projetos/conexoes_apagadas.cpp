/*
 * Waits for the deletion record to be written before forgetting the project, so an exception from
 * that write leaves the recent projects untouched.
 */
#include "core/projetos/conexoes_apagadas.h"

#include "core/projetos/projetos.h"
#include "data/preferencias/store.h"

QCoro::Task<void> esquecerConexao(Projetos &projetos, Store &store, Projeto conexao, qint64 agoraS) {
  QMap<QString, qint64> apagados = store.projetosApagados();
  const qint64 em = store.projetosEm().value(conexao.nome, -1);
  // With 100 held and agoraS 90 the entry is 101; with none held, -1 lets agoraS through.
  apagados.insert(conexao.nome, em >= agoraS ? em + 1 : agoraS);
  auto gravacao = store.setProjetosApagados(apagados);
  co_await gravacao;
  auto esquecimento = projetos.esquecer(conexao);
  co_await esquecimento;
}
