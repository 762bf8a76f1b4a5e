#pragma once

// The terminal panel's state over one conversation's terminal: its bars,
// the problems and test counts found in the recent output, and opening a
// file reference from the output.

#include "core/projetos/projeto.h"
#include "core/terminal/leitura_da_saida.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Terminal;

class PainelDoTerminal : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY mudou)
  Q_PROPERTY(bool comConversa READ comConversa NOTIFY mudou)
  Q_PROPERTY(QObject *emulador READ emulador NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(bool aberto READ aberto NOTIFY mudou)
  Q_PROPERTY(bool ssh READ ssh NOTIFY mudou)
  Q_PROPERTY(bool temSsh READ temSsh CONSTANT)
  Q_PROPERTY(QString linhaDoSsh READ linhaDoSsh NOTIFY mudou)
  Q_PROPERTY(QString projeto READ projeto NOTIFY mudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY mudou)
  Q_PROPERTY(bool avisoBloqueado READ avisoBloqueado NOTIFY mudou)
  Q_PROPERTY(int quantosProblemas READ quantosProblemas NOTIFY saidaLida)
  Q_PROPERTY(bool problemaDeErro READ problemaDeErro NOTIFY saidaLida)
  Q_PROPERTY(bool temTestes READ temTestes NOTIFY saidaLida)
  Q_PROPERTY(bool testesFalharam READ testesFalharam NOTIFY saidaLida)
  Q_PROPERTY(QString textoDosTestes READ textoDosTestes NOTIFY saidaLida)
  Q_PROPERTY(QVariantList problemas READ problemas NOTIFY saidaLida)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mensagemMudou)
public:
  explicit PainelDoTerminal(QObject *parent = nullptr);
  ~PainelDoTerminal() override;

  // Where a tapped reference goes: the file viewer of the conversation
  // (conversation key, path, line, the text read over SSH or none).
  static std::function<void(QString conversaId, QString caminho, int linha, std::optional<QString> conteudo)>
      aoAbrirArquivo;
  // The project of a conversation key (none: the open project).
  static std::function<std::optional<Projeto>(QString conversaId)> projetoDaConversa;
  // The destination menu's "Servidor por SSH": the connection dialog for
  // the terminal (the row is hidden while unassigned).
  static std::function<void(Terminal &)> aoEscolherSsh;
  // The re-read of the output after a change, in milliseconds.
  static int esperaDaReleitura;

  QString conversaId() const { return _conversaId; }
  void setConversaId(const QString &id);
  bool comConversa() const { return !_conversaId.isEmpty(); }
  QObject *emulador();
  QString titulo();
  bool aberto();
  bool ssh();
  bool temSsh() const { return bool(aoEscolherSsh); }
  // "Conectado em" and the server, or "Nenhum servidor conectado".
  QString linhaDoSsh();
  QString projeto() const;
  QString aviso();
  bool avisoBloqueado();
  int quantosProblemas() const { return int(_leitura.problemas.size()); }
  bool problemaDeErro() const;
  bool temTestes() const { return _leitura.testes.has_value(); }
  bool testesFalharam() const { return _leitura.testes && _leitura.testes->falharam >= 1; }
  QString textoDosTestes() const;
  QVariantList problemas() const;
  QString mensagem() const { return _mensagem; }

  Terminal *terminal();
  void classBegin() override { _completo = false; }
  // The terminal is chosen once the panel's properties are all set.
  void componentComplete() override;
  const LeituraDaSaida &leitura() const { return _leitura; }

  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void abrir();
  // The destination menu: this computer's shell, or an SSH server.
  Q_INVOKABLE void usarEsteComputador();
  Q_INVOKABLE void escolherSsh();
  Q_INVOKABLE void limpar();
  Q_INVOKABLE void fechar();
  Q_INVOKABLE void abrirReferencia(int linha, int coluna);
  Q_INVOKABLE void abrirProblema(int indice);
  Q_INVOKABLE void relerSaida();

Q_SIGNALS:
  void mudou();
  void saidaLida();
  void mensagemMudou();

private:
  void _mudou();
  QCoro::Task<void> _abrirNaLinha(QString caminho, int linha);
  void _mostrar(const QString &texto);

  QString _conversaId;
  QPointer<Terminal> _term;
  bool _fixado = false;
  bool _completo = true;
  QTimer _releitura;
  QTimer _fimDaMensagem;
  LeituraDaSaida _leitura;
  QString _mensagem;
  TarefasDaTela _tarefas;
};
