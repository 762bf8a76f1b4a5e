#pragma once

#include "core/terminal/gravador.h"
#include "mensagens/mensagens_estado.h"
#include "mensagens/modelo_mensagens.h"
#include "ui/comum/linhas_da_lista.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class MensagensEstado;

// What the composer takes from the program: the file picker and the
// microphone recorder (assigned by the wiring, and by each test).
struct GanchosDoCompositor {
  // The picked paths; empty when dismissed.
  std::function<QCoro::Task<QStringList>(QString titulo)> escolherArquivos;
  // A recorder for one conversation view, made on its first voice note.
  std::function<std::shared_ptr<Gravador>()> novoGravador;
};

// The view model of `ConversaMensagensView`: one conversation's messages
// from the store, newest at the end, older pages on demand; the header, the
// banners and which of the composer's three forms is drawn; sending texts,
// notes and the draft; AI suggestions and the summary.
class ConversaDeMensagens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contaId READ contaId WRITE setContaId NOTIFY mudou)
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY mudou)
  Q_PROPERTY(bool carregou READ carregou NOTIFY mudou)
  Q_PROPERTY(bool temMais READ temMais NOTIFY mudou)
  Q_PROPERTY(bool carregandoAntigas READ carregandoAntigas NOTIFY mudou)
  Q_PROPERTY(bool enviando READ enviando NOTIFY mudou)
  Q_PROPERTY(bool modoNota READ modoNota WRITE setModoNota NOTIFY mudou)
  Q_PROPERTY(bool sugerindo READ sugerindo NOTIFY mudou)
  Q_PROPERTY(QStringList sugestoes READ sugestoes NOTIFY mudou)
  Q_PROPERTY(QString citacao READ citacao NOTIFY mudou)
  Q_PROPERTY(bool temRegistro READ temRegistro NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString subtitulo READ subtitulo NOTIFY mudou)
  Q_PROPERTY(QString iniciais READ iniciais NOTIFY mudou)
  Q_PROPERTY(QString corAvatar READ corAvatar NOTIFY mudou)
  Q_PROPERTY(QString canal READ canal NOTIFY mudou)
  Q_PROPERTY(QString faixaRespondendo READ faixaRespondendo NOTIFY mudou)
  Q_PROPERTY(QString faixaJanela READ faixaJanela NOTIFY mudou)
  Q_PROPERTY(QString forma READ forma NOTIFY mudou)
  Q_PROPERTY(bool compartilhada READ compartilhada NOTIFY mudou)
  Q_PROPERTY(bool possoResponder READ possoResponder NOTIFY mudou)
  Q_PROPERTY(bool resumindo READ resumindo NOTIFY resumoMudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY resumoMudou)
  Q_PROPERTY(LinhasDaLista *linhas READ linhas CONSTANT)
  Q_PROPERTY(bool gravando READ gravando NOTIFY mudou)
  Q_PROPERTY(QString relogio READ relogio NOTIFY relogioMudou)
  Q_PROPERTY(QVariantList emojis READ emojis CONSTANT)

public:
  explicit ConversaDeMensagens(QObject *parent = nullptr);
  ~ConversaDeMensagens() override;

  QString contaId() const { return _contaId; }
  QString conversaId() const { return _conversaId; }
  void setContaId(const QString &v) { _contaId = v; }
  void setConversaId(const QString &v) { _conversaId = v; }
  bool carregou() const { return _carregou; }
  bool temMais() const { return _temMais; }
  bool carregandoAntigas() const { return _carregandoAntigas; }
  bool enviando() const { return _enviando; }
  bool modoNota() const { return _modoNota; }
  void setModoNota(bool v);
  bool sugerindo() const { return _sugerindo; }
  QStringList sugestoes() const { return _sugestoes; }
  QString citacao() const;
  bool temRegistro() const { return _conversa.has_value(); }
  QString titulo() const;
  QString subtitulo() const;
  QString iniciais() const { return _conversa ? _conversa->iniciais() : QString(); }
  QString corAvatar() const;
  QString canal() const { return _contaId.section(u':', 0, 0); }
  QString faixaRespondendo() const;
  QString faixaJanela() const;
  QString forma() const;
  bool compartilhada() const;
  bool possoResponder() const;
  bool resumindo() const { return _resumindo; }
  QString resumo() const { return _resumo; }
  LinhasDaLista *linhas() { return &_linhas; }

  Q_INVOKABLE void iniciar();
  // The view goes: the draft from the field is saved, the typing signal off
  // (also when the model is destroyed).
  Q_INVOKABLE void encerrar(const QString &textoDoCampo);
  Q_INVOKABLE void carregarAntigas();
  // Who is answering right now ("" for nobody): the view asks before sending.
  Q_INVOKABLE QString quemResponde() const;
  Q_INVOKABLE void enviar(const QString &texto);
  Q_INVOKABLE void responder(const QString &id);
  Q_INVOKABLE void cancelarCitacao();
  Q_INVOKABLE void digitou(const QString &texto);
  Q_INVOKABLE void sugerir();
  Q_INVOKABLE void resumir();
  Q_INVOKABLE void copiar(const QString &texto);
  // Whether a text of this message may be copied or replied to (its menu).
  Q_INVOKABLE QVariantMap menuDe(const QString &id) const;

  // ---- assignment, voice notes, emoji and attachments ----
  bool gravando() const { return _gravandoDesde.has_value(); }
  QString relogio() const;
  // {emoji, nome}
  QVariantList emojis() const;
  // The people the conversation may go to: asks the service, then
  // `escolherAtribuicao` with the options {id, rotulo}.
  Q_INVOKABLE void escolherPessoaParaAtribuir();
  // The picker's answer: an id assigns, "" clears.
  Q_INVOKABLE void atribuirA(const QString &pessoaId);
  Q_INVOKABLE void alternarGravacao();
  Q_INVOKABLE void cancelarGravacao();
  Q_INVOKABLE void anexar();
  // The field's text with the emoji in place of [inicio, fim): {texto, cursor}.
  Q_INVOKABLE QVariant comEmoji(const QString &texto, int inicio, int fim, const QString &emoji) const;

  static GanchosDoCompositor &ganchosDoCompositor();
  // The largest attachment, in bytes (16 MiB).
  static constexpr qint64 kTetoDoAnexo = qint64(16) << 20;
  // A voice note of at most this many bytes is dropped unsent.
  static constexpr qint64 kMenorVoz = 800;
  // The recording clock (tests move it).
  static inline std::function<qint64()> agoraMs;
  // Where voice notes are written: a folder of this run, its owner's alone.
  static std::optional<QString> pastaDasGravacoes();

  static inline int pausaDoRascunhoMs = 800;
  // The clock of the 24-hour window (tests move it).
  static inline std::function<qint64()> agoraS;

Q_SIGNALS:
  void mudou();
  void resumoMudou();
  void aviso(const QString &texto);
  // The field's text is replaced (a draft, a cleared send, a failed one).
  void definirCampo(const QString &texto);
  void focarCampo();
  void relogioMudou();
  void escolherAtribuicao(const QVariantList &opcoes);

private:
  QCoro::Task<void> _recarregar(bool primeira);
  QCoro::Task<void> _carregarAntigas();
  QCoro::Task<void> _enviar(QString texto);
  QCoro::Task<void> _enviarNota(QString texto);
  QCoro::Task<void> _sugerir();
  QCoro::Task<void> _resumir();
  QCoro::Task<void> _salvarRascunho(QString texto);
  QCoro::Task<void> _escolherPessoa();
  QCoro::Task<void> _atribuir(QString pessoaId);
  QCoro::Task<void> _alternarGravacao();
  QCoro::Task<void> _pararGravacao(bool enviar);
  QCoro::Task<void> _anexar();
  QCoro::Task<void> _enviarArquivo(QByteArray bytes, QString nome, QString mime, bool voz);
  void _descartarGravacao();
  qint64 _agoraMs() const;
  void _mudou();
  void _montar();
  Json _trecho(int n) const;
  std::optional<ContaMensageiro> _conta() const;
  const MensagemMsg *_achar(const QString &id) const;
  qint64 _agora() const;

  QPointer<MensagensEstado> _estado;
  QString _contaId, _conversaId, _campo;
  quint64 _escritasDoRascunho = 0;
  QList<MensagemMsg> _mensagens;
  std::optional<ConversaMsg> _conversa;
  bool _carregou = false, _temMais = false, _enviando = false, _modoNota = false, _sugerindo = false;
  bool _carregandoAntigas = false, _resumindo = false, _iniciada = false;
  std::optional<MensagemMsg> _respondendoA;
  QStringList _sugestoes;
  QString _resumo;
  quint64 _geracaoDoResumo = 0;
  int _versaoVista = -1;
  QTimer _timerRascunho;
  std::shared_ptr<Gravador> _gravador;
  std::optional<QString> _caminhoGravacao;
  std::optional<qint64> _gravandoDesde;
  QTimer _relogio;
  bool _comecandoGravacao = false, _parandoGravacao = false, _escolhendo = false;
  LinhasDaLista _linhas;
  TarefasDaTela _tarefas;
};
