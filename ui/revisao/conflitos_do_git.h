#pragma once

// The conflict dialog's model: the conflicted files still to resolve, the
// two sides of the one shown, and its save through the Git flow. The result
// the person saves is the one written; an editor left as it was filled
// saves the side's exact text (the editor itself turns line ends and a few
// characters into others).
#include "core/git/fluxo_git.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ConflitosDoGit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("aberto pelo painel do Git")
  Q_PROPERTY(QStringList arquivos READ arquivos NOTIFY mudou)
  Q_PROPERTY(QString selecionado READ selecionado NOTIFY mudou)
  Q_PROPERTY(int indiceSelecionado READ indiceSelecionado NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudou)
  Q_PROPERTY(bool temConteudo READ temConteudo NOTIFY mudou)
  Q_PROPERTY(QString atual READ atual NOTIFY mudou)
  Q_PROPERTY(QString recebido READ recebido NOTIFY mudou)
  Q_PROPERTY(QString motivoAtual READ motivoAtual NOTIFY mudou)
  Q_PROPERTY(QString motivoRecebido READ motivoRecebido NOTIFY mudou)
  Q_PROPERTY(bool podeSalvar READ podeSalvar NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
public:
  ConflitosDoGit(QString pasta, QStringList arquivos, ExecutorDeComando executor, QObject *parent = nullptr);

  QStringList arquivos() const { return _arquivos; }
  QString selecionado() const { return _selecionado; }
  int indiceSelecionado() const { return int(_arquivos.indexOf(_selecionado)); }
  bool carregando() const { return _carregando; }
  bool salvando() const { return _salvando; }
  bool temConteudo() const { return _conteudo.has_value(); }
  QString atual() const { return _conteudo ? _conteudo->atual : QString(); }
  QString recebido() const { return _conteudo ? _conteudo->recebido : QString(); }
  QString motivoAtual() const { return _conteudo ? _conteudo->motivoAtual : QString(); }
  QString motivoRecebido() const { return _conteudo ? _conteudo->motivoRecebido : QString(); }
  // Not when neither side is text this dialog can show.
  bool podeSalvar() const;
  QString mensagem() const { return _mensagem; }

  Q_INVOKABLE void selecionar(int indice);
  // Fills the result editor with a side ("atual" or "recebido").
  Q_INVOKABLE void usar(const QString &lado);
  // The editor's text right after a fill, as the editor gives it back.
  Q_INVOKABLE void preenchido(const QString &comoOEditorMostra);
  Q_INVOKABLE void salvar(const QString &textoDoEditor);
  // Closed by the person: nothing more is shown, nothing is returned.
  Q_INVOKABLE void fechar();

Q_SIGNALS:
  void mudou();
  // The editor is to show this text.
  void preencher(const QString &texto);
  // The dialog ends: with the last save's message once every file is
  // resolved, or empty when the person closed it.
  void encerrado(const QString &mensagem);

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _salvar(QString texto);
  void _preencherCom(const QString &texto);

  QString _pasta;
  QStringList _arquivos;
  ExecutorDeComando _executor;
  QString _selecionado;
  std::optional<ConteudoConflitoGit> _conteudo;
  bool _carregando = true;
  bool _salvando = false;
  bool _encerrado = false;
  QString _mensagem;
  // The side the editor was filled with, and the editor's text of it.
  QString _preenchidoCom;
  std::optional<QString> _comoOEditorMostra;
  quint64 _leitura = 0;
  TarefasDaTela _tarefas;
};
