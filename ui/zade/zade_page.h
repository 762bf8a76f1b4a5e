#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/revisao/pergunta_do_desfazer.h"
#include "ui/zade/modelo_da_fila.h"
#include "ui/zade/modelo_das_mensagens.h"
#include "ui/zade/servicos_do_zade.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The chat page's state: what the person is typing and attaching, whether
// the list follows the newest message, and everything the column shows,
// rebuilt from the application state on each of its notifications.
class ZadePageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool janelaFlutuante READ janelaFlutuante WRITE definirJanelaFlutuante NOTIFY mudou)
  Q_PROPERTY(QString textoDoCompositor READ textoDoCompositor WRITE definirTexto NOTIFY textoMudou)
  Q_PROPERTY(QVariantList anexos READ anexos NOTIFY anexosMudou)
  Q_PROPERTY(bool seguindoOFim READ seguindoOFim WRITE definirSeguindoOFim NOTIFY seguindoMudou)
  Q_PROPERTY(ModeloDasMensagens *mensagens READ mensagens CONSTANT)
  // The undo asked from an answer's menu.
  Q_PROPERTY(PerguntaDoDesfazer *perguntaDoDesfazer READ perguntaDoDesfazer CONSTANT)
  Q_PROPERTY(ModeloDaFila *fila READ fila CONSTANT)
  Q_PROPERTY(QString conversaId READ conversaId NOTIFY mudou)
  Q_PROPERTY(QString tituloDaConversa READ tituloDaConversa NOTIFY mudou)
  Q_PROPERTY(QString tituloCurto READ tituloCurto NOTIFY mudou)
  Q_PROPERTY(bool temMensagens READ temMensagens NOTIFY mudou)
  Q_PROPERTY(bool mostrarCompositor READ mostrarCompositor NOTIFY mudou)
  Q_PROPERTY(bool gerando READ gerando NOTIFY mudou)
  Q_PROPERTY(bool configurado READ configurado NOTIFY mudou)
  Q_PROPERTY(QVariantMap motivo READ motivo NOTIFY mudou)
  Q_PROPERTY(QString avisoDoMotor READ avisoDoMotor NOTIFY mudou)
  Q_PROPERTY(QVariantList convites READ convites NOTIFY mudou)
  Q_PROPERTY(QVariantMap vazio READ vazio NOTIFY mudou)
  Q_PROPERTY(bool enviarComEnter READ enviarComEnter NOTIFY mudou)
  Q_PROPERTY(QString dicaDoEnviar READ dicaDoEnviar NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoModelo READ rotuloDoModelo NOTIFY mudou)
  // The service is out of reach: the model selector's dot says so.
  Q_PROPERTY(bool semContato READ semContato NOTIFY mudou)
  Q_PROPERTY(QString rotuloDaColagem READ rotuloDaColagem NOTIFY textoMudou)
  Q_PROPERTY(QString politica READ politica NOTIFY mudou)
  // The gates as they stand ({nome, valor}), for the custom policy's note.
  Q_PROPERTY(QVariantList portas READ portas NOTIFY mudou)
  // The composer's notice that this conversation's turns go without commands.
  Q_PROPERTY(bool avisoDeComandos READ avisoDeComandos NOTIFY mudou)
  Q_PROPERTY(bool leNoServidor READ leNoServidor NOTIFY mudou)
  Q_PROPERTY(QStringList niveisDeRaciocinio READ niveisDeRaciocinio NOTIFY mudou)
  Q_PROPERTY(QString nivelDeRaciocinio READ nivelDeRaciocinio NOTIFY mudou)
  Q_PROPERTY(QString nivelPadrao READ nivelPadrao NOTIFY mudou)
  // The work strip above the list (`mostrar` false for none), the usage
  // meter of the composer, and its MCP chip and sheet row.
  Q_PROPERTY(QVariantMap faixa READ faixa NOTIFY mudou)
  Q_PROPERTY(QVariantMap medidor READ medidor NOTIFY mudou)
  Q_PROPERTY(QVariantMap mcp READ mcp NOTIFY mudou)
public:
  explicit ZadePageState(QObject *parent = nullptr);

  bool janelaFlutuante() const { return _flutuante; }
  void definirJanelaFlutuante(bool f);
  QString textoDoCompositor() const { return _texto; }
  void definirTexto(const QString &t);
  QVariantList anexos() const;
  const QList<ContentPart> &anexosPendentes() const { return _anexos; }
  void definirAnexos(const QList<ContentPart> &a);
  bool seguindoOFim() const { return _seguindoOFim; }
  void definirSeguindoOFim(bool s);
  ModeloDasMensagens *mensagens() { return &_mensagens; }
  PerguntaDoDesfazer *perguntaDoDesfazer() { return &_perguntaDoDesfazer; }
  ModeloDaFila *fila() { return &_fila; }
  QString conversaId() const { return _conversa ? _conversa->id : QString(); }
  QString tituloDaConversa() const;
  QString tituloCurto() const;
  bool temMensagens() const { return _mensagens.quantidade() > 0; }
  bool mostrarCompositor() const { return _mostrarCompositor; }
  bool gerando() const { return _gerando; }
  bool configurado() const { return _configurado; }
  QVariantMap motivo() const { return _motivo; }
  QString avisoDoMotor() const { return _avisoDoMotor; }
  // The agent's invitations to go on in another chat, for this conversation.
  QVariantList convites() const { return _convites; }
  QVariantMap vazio() const { return _vazio; }
  bool enviarComEnter() const { return _enviarComEnter; }
  QString dicaDoEnviar() const;
  QString rotuloDoModelo() const { return _rotuloDoModelo; }
  bool semContato() const { return _semContato; }
  QString politica() const { return _politica; }
  // What the app cannot read of an attachment is read by the maker's service.
  bool leNoServidor() const { return _leNoServidor; }
  QStringList niveisDeRaciocinio() const { return _niveis; }
  QString nivelDeRaciocinio() const { return _nivel; }
  QString nivelPadrao() const { return _nivelPadrao; }
  Q_INVOKABLE QString rotuloDoNivel(const QString &id) const;
  Q_INVOKABLE QString fraseDoNivel(const QString &id) const;
  // A model sheet's state for the conversation, owned by the caller.
  Q_INVOKABLE QObject *novaFolhaDeModelos(const QString &conversaId);
  QVariantMap faixa() const { return _faixa; }
  QVariantMap medidor() const { return _medidor; }
  QVariantMap mcp() const { return _mcp; }
  // The strip's place pill and step pill.
  Q_INVOKABLE virtual void acaoDoLugar() { _tarefas.iniciar(_acaoDoLugar()); }
  Q_INVOKABLE virtual void acaoDaEtapa() { _tarefas.iniciar(_escolherProjeto()); }
  QCoro::Task<void> _acaoDoLugar();
  QCoro::Task<void> _escolherProjeto();
  // The header menu's "Compartilhar": the link's panel, or a bar.
  Q_INVOKABLE void compartilhar() { _tarefas.iniciar(_compartilhar()); }
  QCoro::Task<void> _compartilhar();
  Q_INVOKABLE void copiarLink(const QString &link);
  Q_INVOKABLE void pararDeCompartilhar() { _tarefas.iniciar(_pararDeCompartilhar()); }
  QCoro::Task<void> _pararDeCompartilhar();
  // The level choice's release or "Restaurar padrão".
  Q_INVOKABLE virtual void escolherNivel(const QString &nivel) { _tarefas.iniciar(g().raciocinio.escolher(nivel)); }
  // The policy chip's choice (full access already confirmed) and its "Ajuste fino".
  Q_INVOKABLE void aplicarPolitica(const QString &preset) { _tarefas.iniciar(g().politica.aplicar(preset)); }
  Q_INVOKABLE void abrirPermissoes() { g().telas.abrirTela(QStringLiteral("permissoes")); }
  Q_INVOKABLE void abrirRelato() { g().telas.abrirTela(QStringLiteral("relatar")); }
  QVariantList portas() const { return _portas; }
  bool avisoDeComandos() const { return _avisoDeComandos; }
  // The notice's way out: the terminal's gate opened to asking.
  Q_INVOKABLE void permitirComandos() { _tarefas.iniciar(g().politica.abrirComandos()); }
  Q_INVOKABLE void dispensarAvisoDeComandos();

  // Sending (the composer's send, and Enter); completes when the engine answered.
  QCoro::Task<void> _send();
  Q_INVOKABLE virtual void enviar();
  // Ctrl+V of a text too long for the field to lay out at once: it waits
  // beside the field as one pasted block, sent after what is typed. True
  // when the paste was taken here.
  Q_INVOKABLE bool colarTextoGrande();
  Q_INVOKABLE void descartarColagem();
  // Ctrl+V in the composer: files or an image on the clipboard become
  // attachments; otherwise its text replaces [inicio, fim) of the draft.
  Q_INVOKABLE void colarDaAreaDeTransferencia(int inicio, int fim) { _tarefas.iniciar(_colar(inicio, fim)); }
  QCoro::Task<void> _colar(int inicio, int fim);
  // The controls sheet's "Arquivos": the picker, then the chosen files attached.
  Q_INVOKABLE void anexarArquivos() { _tarefas.iniciar(_anexarArquivos()); }
  QCoro::Task<void> _anexarArquivos();
  QString textoColado() const { return _colado; }
  QString rotuloDaColagem() const;
  // Widest the composer's chip strip may grow in a footer of that width.
  Q_INVOKABLE double larguraDasPastilhas(double largura) const;
  Q_INVOKABLE virtual void parar();
  // The empty state's chips and the suggestions: the composer holds the text, focused.
  Q_INVOKABLE void usarTexto(const QString &t);
  Q_INVOKABLE void removerAnexo(int i);
  Q_INVOKABLE virtual void acaoDaMensagem(const QString &mensagemId, const QString &acao);
  Q_INVOKABLE void editarEReenviar(const QString &mensagemId, const QString &texto);
  Q_INVOKABLE void resolverIndisponivel();
  // The banner's "Reconectar"; completes when the connection answered.
  QCoro::Task<void> _reconectar();
  // Opens the invitation as a new conversation with its prompt in the
  // composer, unsent.
  QCoro::Task<void> _abrirConvite(QString id);
  Q_INVOKABLE void dispensarAvisoDoMotor();
  Q_INVOKABLE void dispensarConvite(const QString &id);
  Q_INVOKABLE void abrirConvite(const QString &id) { _tarefas.iniciar(_abrirConvite(id)); }
  // The fork's cards: "conversar", "codar", "qb".
  Q_INVOKABLE void escolherModo(const QString &modo);
  Q_INVOKABLE void abrirAjustes();
  // The composer's model button: the provider's models, the choice of one,
  // and the provider's page.
  Q_INVOKABLE virtual void abrirProvedor();
  // The folder request's "Escolher pasta"; completes once the folder is
  // attached or the picker dismissed.
  Q_INVOKABLE void escolherPasta() { _escolherPasta(); }
  QCoro::Task<void> _escolherPasta();
  QCoro::Task<void> _escolherCodar();
  // The to-bottom button.
  Q_INVOKABLE void irParaOFim();
  // The list's scroll: away from the end stops following; an end of scroll
  // within 120 px of the end follows again.
  Q_INVOKABLE void rolou(bool paraTras, double posicao, double maxima, bool terminou);
  // The conversation grew (a rebuild, or the live answer revealing more):
  // the list goes on to the end while it follows and the person keeps the
  // answer followed.
  Q_INVOKABLE void acompanharAResposta();

  // The queue panel.
  Q_INVOKABLE void retomarFila();
  Q_INVOKABLE void alternarFila();
  Q_INVOKABLE void orientar(const QString &mensagemId);
  Q_INVOKABLE void cancelarNaFila(const QString &mensagemId);
  Q_INVOKABLE void moverParaBaixo(const QString &mensagemId);
  Q_INVOKABLE void editarNaFila(const QString &mensagemId, const QString &texto);

  // The work cards' ways out of the column: the tasks panel, the project's
  // files, the answer's isolated area. A side panel has its own.
  virtual bool podeAbrirTarefas() const;
  Q_INVOKABLE virtual void abrirTarefas();
  virtual bool podeAbrirArquivosDoProjeto() const;
  virtual void abrirArquivosDoProjeto(const QString &projeto);
  virtual bool comAreaIsolada() const { return true; }
  // The name of the project linked to the column's conversation; empty for none.
  QString projetoDaConversa() const { return _conversa ? _conversa->projeto.trimmed() : QString(); }

  // Rebuilds from the application state.
  virtual void reconstruir();

Q_SIGNALS:
  void mudou();
  void textoMudou();
  void anexosMudou();
  void seguindoMudou();
  // A transient bar; `erro` in the error colour; `curto` lasts 2 s.
  void aviso(const QString &texto, bool erro, bool curto);
  void boasVindas(const QString &texto);
  void focarCompositor();
  // Where the composer's caret goes after a change made here (a paste).
  void cursorDoCompositor(int posicao);
  void rolarParaOFim(bool animar);
  // The message view asked for "Editar e reenviar".
  void pedirEdicao(const QString &mensagemId, const QString &texto);
  // The share link came: its panel opens; and it closes again.
  void painelDeCompartilhamento(const QString &link, bool exigeConta);
  void fecharCompartilhamento();

protected:
  // A side panel's state: it reads its own conversation, not the current one.
  struct DoPainel {};
  ZadePageState(QObject *parent, DoPainel);
  QCoro::Task<void> _orientar(QString id);
  QCoro::Task<void> _moverParaBaixo(QString id);
  QCoro::Task<void> _editarNaFila(QString id, QString texto);
  void agendarRolagem();
  void montarVazio();
  void montarFaixa(const QList<Message> &todas);
  void montarMedidorEMcp();
  // The values of every property that `mudou` announces, to announce only
  // a real change: a streamed piece changes none of them.
  QVariantList retrato() const;

  GanchosDoZade &g();
  void _ligarODesfazer();
  void acrescentarAnexos(const QList<ContentPart> &novos);
  TarefasDaTela _tarefas;
  bool _flutuante = false;
  QVariantList _retrato;
  QString _texto;
  QString _colado;
  QList<ContentPart> _anexos;
  bool _seguindoOFim = true;
  bool _rolagemAgendada = false;
  bool _boasVindasMostradas = false;
  ModeloDasMensagens _mensagens;
  PerguntaDoDesfazer _perguntaDoDesfazer;
  ModeloDaFila _fila;
  std::optional<Conversation> _conversa;
  bool _semNenhumaMensagem = true;
  bool _mostrarCompositor = true;
  bool _gerando = false;
  bool _configurado = false;
  QVariantMap _motivo;
  // The last failed reconnection of a conversation's remote project, shown
  // as the banner's detail while the banner still offers "Reconectar".
  QString _conversaDaFalha, _falhaDaReligacao;
  QString _avisoDoMotor;
  QVariantList _convites;
  QVariantMap _vazio;
  bool _enviarComEnter = true;
  QString _rotuloDoModelo;
  bool _semContato = false;
  QString _politica;
  QVariantList _portas;
  bool _avisoDeComandos = false;
  // Told once: the conversations whose notice the person put away.
  QSet<QString> _comandosDispensados;
  bool _leNoServidor = false;
  QStringList _niveis;
  QString _nivel, _nivelPadrao;
  QVariantMap _faixa, _medidor, _mcp;
};
