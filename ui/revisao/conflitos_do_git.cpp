/*
 * Takes a list of conflicted files through reading, choosing and saving, one file at a time.
 * _carregar reads both sides of the selected file and fills the editor with the current one;
 * _salvar writes the result, drops the file and loads the first one left. _salvando blocks
 * selection, filling and closing during a write, and _encerrado stops a resumed coroutine from
 * touching the state.
 */
#include "ui/revisao/conflitos_do_git.h"

#include "data/base/guarda.h"
#include "ui/revisao/regras_da_revisao.h"

ConflitosDoGit::ConflitosDoGit(QString pasta, QStringList arquivos, ExecutorDeComando executor, QObject *parent)
    : QObject(parent), _pasta(std::move(pasta)), _arquivos(std::move(arquivos)), _executor(std::move(executor)) {
  if (!_arquivos.isEmpty()) _selecionado = _arquivos.first();
  _tarefas.iniciar(_carregar());
}

bool ConflitosDoGit::podeSalvar() const {
  // During a load _conteudo may still hold the previous file, hence the _carregando test.
  if (!_conteudo || _carregando || _salvando) return false;
  return _conteudo->motivoAtual.isEmpty() || _conteudo->motivoRecebido.isEmpty();
}

void ConflitosDoGit::selecionar(int indice) {
  if (_salvando || indice < 0 || indice >= _arquivos.size() || _arquivos[indice] == _selecionado) return;
  _selecionado = _arquivos[indice];
  _tarefas.iniciar(_carregar());
}

void ConflitosDoGit::_preencherCom(const QString &texto) {
  _preenchidoCom = texto;
  // The reset comes before the signal, so that a `preenchido` called from within it is kept.
  _comoOEditorMostra.reset();
  Q_EMIT preencher(texto);
}

void ConflitosDoGit::usar(const QString &lado) {
  if (_salvando) return;
  _preencherCom(lado == u"recebido" ? recebido() : atual());
}

void ConflitosDoGit::preenchido(const QString &comoOEditorMostra) { _comoOEditorMostra = comoOEditorMostra; }

QCoro::Task<void> ConflitosDoGit::_carregar() {
  Guarda eu(this);
  const quint64 leitura = ++_leitura;
  _carregando = true;
  _mensagem.clear();
  Q_EMIT mudou();
  FluxoGit f(_pasta, _executor);
  GUARDADO(eu, const std::optional<ConteudoConflitoGit> c = co_await f.carregarConflito(_selecionado));
  // If B is selected while A is being read, A's number is behind _leitura and its content is
  // dropped.
  if (_encerrado || leitura != _leitura) co_return;
  _conteudo = c;
  _carregando = false;
  _preencherCom(c ? c->atual : QString());
  Q_EMIT mudou();
}

void ConflitosDoGit::salvar(const QString &textoDoEditor) {
  if (!podeSalvar()) return;
  _tarefas.iniciar(_salvar(revisao::resultadoDoConflito(_preenchidoCom, _comoOEditorMostra, textoDoEditor)));
}

QCoro::Task<void> ConflitosDoGit::_salvar(QString texto) {
  Guarda eu(this);
  _salvando = true;
  Q_EMIT mudou();
  const QString caminho = _conteudo->caminho;
  FluxoGit f(_pasta, _executor);
  GUARDADO(eu, const ResultadoGit r = co_await f.resolverConflito(caminho, texto));
  if (_encerrado) co_return;
  _salvando = false;
  _mensagem = r.saida;
  // A failed save keeps the file in the list and the editor's text untouched.
  if (!r.ok) {
    Q_EMIT mudou();
    co_return;
  }
  _arquivos.removeAll(caminho);
  if (_arquivos.isEmpty()) {
    _encerrado = true;
    Q_EMIT mudou();
    Q_EMIT encerrado(r.saida);
    co_return;
  }
  _selecionado = _arquivos.first();
  Q_EMIT mudou();
  _tarefas.iniciar(_carregar());
}

void ConflitosDoGit::fechar() {
  if (_salvando || _encerrado) return;
  // Set before the signal, so a second close emits nothing.
  _encerrado = true;
  Q_EMIT encerrado(QString());
}
