#pragma once

#include "core/shell/janelas_flutuantes.h"
#include "ui/zade/zade_page.h"

// A conversation shown beside the main one, in the mosaic: its own header,
// strip, list, queue, goal bar and composer over the chat page's models,
// addressing the engine by its conversation id only, never through the
// main column's current conversation. It reads the stored conversation when
// it opens, after each send and when a turn starts or ends; in between the
// answer comes from the engine's live message.
class PainelDeZadeState : public ZadePageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString conversa READ conversa WRITE definirConversa NOTIFY conversaMudou)
  Q_PROPERTY(bool carregada READ carregada NOTIFY mudou)
  // The visual mode is code and no project is chosen yet: no composer.
  Q_PROPERTY(bool aguardandoLugar READ aguardandoLugar NOTIFY mudou)
  Q_PROPERTY(bool modoCodigo READ modoCodigo NOTIFY mudou)
  Q_PROPERTY(bool terminalPermitido READ terminalPermitido NOTIFY mudou)
  // The open side panel ("biblioteca", "resumo", "web", "term", "tasks"),
  // empty for none; "term" counts as none while the terminal is not allowed.
  Q_PROPERTY(QString painelLateral READ painelLateral NOTIFY mudou)
  // The host has a tasks panel to open beside the list.
  Q_PROPERTY(bool temPainelDeTarefas READ temPainelDeTarefas WRITE definirTemPainelDeTarefas NOTIFY mudou)
public:
  explicit PainelDeZadeState(QObject *parent = nullptr);

  QString conversa() const { return _id; }
  void definirConversa(const QString &id);
  bool carregada() const { return _conversa.has_value(); }
  bool aguardandoLugar() const { return _aguardando; }
  bool modoCodigo() const { return _modo == u"vibeCoding"; }
  bool terminalPermitido() const { return modoCodigo() && !(_conversa && _conversa->qb); }
  QString painelLateral() const;
  bool temPainelDeTarefas() const { return _temPainelDeTarefas; }
  void definirTemPainelDeTarefas(bool t);

  // A panel button: opens its side panel, or closes it when it is the open one.
  Q_INVOKABLE void alternarPainel(const QString &chave);
  // The title, and "Abrir" of the empty state: the conversation goes to the
  // main column and leaves the mosaic.
  Q_INVOKABLE void abrirNaColunaPrincipal() { _tarefas.iniciar(_abrirNaColunaPrincipal()); }
  // The "Projeto" button and the strip's place pill.
  Q_INVOKABLE void abrirProjeto() { _tarefas.iniciar(_abrirProjetoDesteZade(_projeto)); }
  Q_INVOKABLE void abrirEmNovaJanela();

  void enviar() override { _tarefas.iniciar(_mandar()); }
  void parar() override;
  void escolherNivel(const QString &nivel) override { _tarefas.iniciar(_ajustarNivel(nivel)); }
  void acaoDaMensagem(const QString &mensagemId, const QString &acao) override;
  void acaoDoLugar() override { abrirProjeto(); }
  void acaoDaEtapa() override { _tarefas.iniciar(_escolherProjetoDesteZade()); }
  void abrirProvedor() override;
  bool podeAbrirTarefas() const override { return _temPainelDeTarefas; }
  void abrirTarefas() override;
  bool podeAbrirArquivosDoProjeto() const override;
  void abrirArquivosDoProjeto(const QString &projeto) override {
    _tarefas.iniciar(_abrirProjetoDesteZade(projeto));
  }
  bool comAreaIsolada() const override { return false; }
  void reconstruir() override;

  QCoro::Task<void> _mandar();
  QCoro::Task<void> _recarregar();
  QCoro::Task<void> _ajustarNivel(QString nivel);
  QCoro::Task<void> _abrirNaColunaPrincipal();
  QCoro::Task<void> _abrirProjetoDesteZade(QString projeto);
  QCoro::Task<void> _escolherProjetoDesteZade();
  // What moving the conversation to a floating window says, by outcome;
  // empty when it opened.
  static QString avisoDaJanela(ResultadoJanelaFlutuante r);

Q_SIGNALS:
  void conversaMudou();
  // The panel leaves the mosaic.
  void sair();

private:
  void montarFaixaDoPainel(const QList<Message> &naTela, const std::optional<QString> &emStreaming);
  void montarMedidorDoPainel(AppState *s, const QList<Message> &naTela);
  void _restaurarEnvio(const QString &texto, const QList<ContentPart> &anexos);

  QString _id;
  QList<Message> _guardadas;
  bool _vistoGerando = false;
  quint64 _recargas = 0;
  bool _aguardando = false;
  QString _modo = QStringLiteral("zadeAgent");
  QString _projeto;
  QString _lateral;
  bool _temPainelDeTarefas = false;
};
