#pragma once

// The guided Git publishing panel of the review's summary: the folder's
// repository state and pull request, read again after every action, and one
// Git flow operation per action, its output kept for the panel to show. The
// questions and confirmations are the view's; each operation checks its own
// input.
#include "core/git/fluxo_git.h"
#include "ui/revisao/conflitos_do_git.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class FluxoGitGuiado : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("criado pela revisão")
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(QString branch READ branch NOTIFY mudou)
  Q_PROPERTY(bool temRemoto READ temRemoto NOTIFY mudou)
  Q_PROPERTY(bool ghPronto READ ghPronto NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString saida READ saida NOTIFY mudou)
  // The output is one of the panel's own sentences (translated on screen),
  // not a command's.
  Q_PROPERTY(bool saidaDoPainel READ saidaDoPainel NOTIFY mudou)
  Q_PROPERTY(QVariantMap pr READ pr NOTIFY mudou)
  Q_PROPERTY(QString evidencias READ evidencias NOTIFY mudou)
public:
  using PastaGit = std::function<QCoro::Task<std::optional<QString>>()>;
  FluxoGitGuiado(PastaGit pastaGit, QString evidencias, QObject *parent = nullptr);

  bool visivel() const { return _estado.repositorio && !_pasta.value_or(QString()).isEmpty(); }
  QString branch() const { return _estado.branch; }
  bool temRemoto() const { return _estado.temRemoto; }
  bool ghPronto() const { return _estado.ghAutenticado; }
  bool ocupado() const { return _ocupado; }
  QString saida() const { return _saida; }
  bool saidaDoPainel() const { return _saidaDoPainel; }
  QVariantMap pr() const;
  QString evidencias() const { return _evidencias; }
  void setEvidencias(const QString &e);

  Q_INVOKABLE void verDiff();
  Q_INVOKABLE void criarBranch(const QString &nome);
  Q_INVOKABLE void commit(const QString &mensagem);
  Q_INVOKABLE void enviar();
  Q_INVOKABLE void abrirPr(const QString &titulo, const QString &descricao);
  Q_INVOKABLE void comentarPr(const QString &texto);
  // Nothing runs and nothing is shown when the line is not an integer.
  Q_INVOKABLE void comentarLinha(const QString &arquivo, const QString &linha, const QString &comentario);
  Q_INVOKABLE void publicarEvidencias();
  Q_INVOKABLE void atualizarComBase(const QString &base);
  // Reads the pull request now: mergeable with every check passed gives
  // `mesclaPossivel`, anything else the panel's sentence.
  Q_INVOKABLE void prepararMescla();
  Q_INVOKABLE void mesclar();
  Q_INVOKABLE void reexecutar(int check);
  Q_INVOKABLE void atualizar();
  // Reads the conflicted files: none gives the panel's sentence, else the
  // conflict dialog's model is handed out.
  Q_INVOKABLE void abrirConflitos();

  // The runner every fresh flow gets; a test may point it elsewhere.
  ExecutorDeComando executor = executorLocal();

Q_SIGNALS:
  void mudou();
  void mesclaPossivel();
  void conflitosAbertos(ConflitosDoGit *conflitos);

private:
  QCoro::Task<void> _executar(std::function<QCoro::Task<ResultadoGit>(FluxoGit &)> acao);
  QCoro::Task<void> _atualizar();
  QCoro::Task<void> _prepararMescla();
  QCoro::Task<void> _abrirConflitos();
  QCoro::Task<std::optional<QString>> _obterPasta();

  PastaGit _pastaGit;
  QString _evidencias;
  std::optional<QString> _pasta;
  bool _pastaLida = false;
  EstadoGit _estado;
  EstadoPullRequest _pr;
  bool _ocupado = false;
  QString _saida;
  bool _saidaDoPainel = false;
  quint64 _leitura = 0;
};
