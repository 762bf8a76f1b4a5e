#pragma once

#include "data/registros/provider_profile.h"
#include "llm/fornecedores/regras_oficiais.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/provedores/modelos_da_folha.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The provider page: a new profile from a preset or an existing one, its
// form, the test that lists its models, its model sheets, the local-server
// search, removal, and saving it with its key.
class ProviderPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(bool novo READ novo NOTIFY mudou)
  Q_PROPERTY(bool daCasa READ daCasa NOTIFY mudou)
  Q_PROPERTY(bool presetDaCasa READ presetDaCasa NOTIFY mudou)
  Q_PROPERTY(bool servidorLocal READ servidorLocal NOTIFY mudou)
  Q_PROPERTY(QString nome MEMBER _nome NOTIFY mudou)
  Q_PROPERTY(QString baseUrl MEMBER _baseUrl NOTIFY mudou)
  Q_PROPERTY(QString chave READ chave WRITE definirChave NOTIFY mudou)
  // The stored key is still being read: saving or testing now would act on
  // an empty field that is not the person's.
  Q_PROPERTY(bool lendoChave READ lendoChave NOTIFY mudou)
  Q_PROPERTY(bool podeAgir READ podeAgir NOTIFY mudou)
  Q_PROPERTY(bool removivel READ removivel NOTIFY mudou)
  Q_PROPERTY(QString exemploDaUrl READ exemploDaUrl CONSTANT)
  Q_PROPERTY(ModelosDaFolha *folhaDeModelos READ folhaDeModelos CONSTANT)
  Q_PROPERTY(ModelosDaFolha *folhaDeVisiveis READ folhaDeVisiveis CONSTANT)
  Q_PROPERTY(QString modelo MEMBER _modelo NOTIFY mudou)
  Q_PROPERTY(QString instrucao MEMBER _instrucao NOTIFY mudou)
  Q_PROPERTY(QString voltas MEMBER _voltas NOTIFY mudou)
  Q_PROPERTY(QString minutos MEMBER _minutos NOTIFY mudou)
  Q_PROPERTY(bool chaveOculta MEMBER _chaveOculta NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
  Q_PROPERTY(bool mensagemDeSucesso READ mensagemDeSucesso NOTIFY mudou)
  Q_PROPERTY(QString rotuloDaChaveUrl READ rotuloDaChaveUrl NOTIFY mudou)
  Q_PROPERTY(QString rotuloDosModelos READ rotuloDosModelos NOTIFY mudou)
  Q_PROPERTY(QStringList modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(int indiceDoModelo READ indiceDoModelo NOTIFY mudou)
  Q_PROPERTY(double temperatura READ temperatura WRITE definirTemperatura NOTIFY mudou)
  Q_PROPERTY(bool visao READ visao WRITE definirVisao NOTIFY mudou)
  Q_PROPERTY(bool web READ web WRITE definirWeb NOTIFY mudou)
  Q_PROPERTY(bool imagens READ imagens WRITE definirImagens NOTIFY mudou)
  Q_PROPERTY(bool reserva READ reserva WRITE definirReserva NOTIFY mudou)
  Q_PROPERTY(bool autoResumo READ autoResumo WRITE definirAutoResumo NOTIFY mudou)
  Q_PROPERTY(int resumoLimite READ resumoLimite WRITE definirResumoLimite NOTIFY mudou)
  Q_PROPERTY(bool mostrarResumo READ mostrarResumo NOTIFY mudou)
  // The official-account page, for a vendor tool signed in with the
  // person's own account.
  Q_PROPERTY(bool contaOficial READ contaOficial NOTIFY mudou)
  Q_PROPERTY(bool suportado READ suportado NOTIFY mudou)
  Q_PROPERTY(QString descricaoDoPreset READ descricaoDoPreset NOTIFY mudou)
  Q_PROPERTY(QString tituloDoEstado READ tituloDoEstado NOTIFY mudou)
  Q_PROPERTY(QString detalheDoEstado READ detalheDoEstado NOTIFY mudou)
  // "conectado", "desk", "conectar" or "instalar": the status box's face.
  Q_PROPERTY(QString faceDoEstado READ faceDoEstado NOTIFY mudou)
  Q_PROPERTY(bool clienteInstalado READ clienteInstalado NOTIFY mudou)
  Q_PROPERTY(bool desconectarSemEstado READ desconectarSemEstado NOTIFY mudou)
  Q_PROPERTY(QString runtimeId READ runtimeId NOTIFY mudou)
  Q_PROPERTY(QString versaoInstalada READ versaoInstalada NOTIFY mudou)
  Q_PROPERTY(QVariantList modelosDaConta READ modelosDaConta NOTIFY mudou)
  Q_PROPERTY(bool aguardandoLogin READ aguardandoLogin NOTIFY mudou)
  // The "Homologação Code" box of the model in the form; empty when there is
  // nothing to show.
  Q_PROPERTY(QVariantMap matrizCode READ matrizCode NOTIFY mudou)
public:
  explicit ProviderPageState(QObject *parent = nullptr);

  // A new profile from the preset (the last built-in one when unknown).
  Q_INVOKABLE void iniciarComPreset(const QString &presetId);
  // An existing profile; its stored key fills the key field once read.
  Q_INVOKABLE void iniciarComPerfil(const QString &id);

  QString titulo() const;
  bool novo() const { return _novo; }
  bool daCasa() const;
  bool presetDaCasa() const;
  bool servidorLocal() const;
  bool ocupado() const { return _ocupado; }
  QString chave() const { return _chave; }
  // What the person typed: from now on the field is theirs.
  void definirChave(const QString &c);
  bool lendoChave() const { return _lendoChave; }
  bool podeAgir() const { return !_ocupado && !_lendoChave; }
  bool removivel() const { return !_novo && !daCasa(); }
  static QString exemploDaUrl();
  ModelosDaFolha *folhaDeModelos() { return &_folhaDeModelos; }
  ModelosDaFolha *folhaDeVisiveis() { return &_folhaDeVisiveis; }
  QString mensagem() const { return _mensagem; }
  bool mensagemDeSucesso() const { return _sucesso; }
  QString rotuloDaChaveUrl() const;
  QString rotuloDosModelos() const;
  // The models the server listed (by "Testar", or stored with the profile).
  QStringList modelos() const { return _p.models; }
  // The default model's place in that list; -1 when it is not there.
  int indiceDoModelo() const { return int(_p.models.indexOf(_modelo.trimmed())); }
  double temperatura() const { return _p.temperature.value_or(0.7); }
  void definirTemperatura(double t);
  bool visao() const { return _p.supportsVision; }
  void definirVisao(bool v) { _p.supportsVision = v; Q_EMIT mudou(); }
  bool web() const { return _p.supportsWeb; }
  void definirWeb(bool v) { _p.supportsWeb = v; Q_EMIT mudou(); }
  bool imagens() const { return _p.supportsImageGeneration; }
  void definirImagens(bool v) { _p.supportsImageGeneration = v; Q_EMIT mudou(); }
  bool reserva() const { return _p.fallbackCoding; }
  void definirReserva(bool v) { _p.fallbackCoding = v; Q_EMIT mudou(); }
  bool autoResumo() const { return _p.autoResumo.value_or(true); }
  void definirAutoResumo(bool v) { _p.autoResumo = v; Q_EMIT mudou(); }
  int resumoLimite() const;
  void definirResumoLimite(int v);
  bool mostrarResumo() const { return _p.presetId.value_or(QString()) != u"vexora"; }
  Q_INVOKABLE void usarResumoRecomendado();

  // Copies the form into the profile being edited.
  ProviderProfile &_collect();
  const ProviderProfile &perfil() const { return _p; }

  Q_INVOKABLE void testar() { _tarefas.iniciar(_test()); }
  Q_INVOKABLE void salvar() { _tarefas.iniciar(_save()); }
  Q_INVOKABLE void buscarModelos() { _tarefas.iniciar(_pickModel()); }
  Q_INVOKABLE void escolherVisiveis() { _tarefas.iniciar(_escolherVisiveis()); }
  Q_INVOKABLE void detectarServidorLocal() { _tarefas.iniciar(_detectarServidorLocal()); }
  Q_INVOKABLE void remover() { _tarefas.iniciar(_remover()); }
  // Opens the key page ("key_url") when it is an http or https address;
  // otherwise the address goes to the transient bar.
  Q_INVOKABLE void abrirLoginConta();
  Q_INVOKABLE void escolherModelo(const QString &id);
  // The visible-models sheet's answer: empty clears the filter.
  Q_INVOKABLE void aplicarVisiveis(const QStringList &visiveis);

  bool contaOficial() const { return _p.usaContaOficial(); }
  bool suportado() const { return RuntimeOficial::suportadoNoDispositivo(_p.runtimeId); }
  QString descricaoDoPreset() const;
  QString tituloDoEstado() const;
  QString detalheDoEstado() const;
  QString faceDoEstado() const;
  bool clienteInstalado() const { return _estadoConta && _estadoConta->instalado; }
  // A tool that never says whether it is signed in (Gemini CLI, Copilot CLI,
  // Qwen Code) is offered its sign-out beside "Conectar": its status box
  // never reaches "Conectado", where the sign-out otherwise sits.
  bool desconectarSemEstado() const {
    return suportado() && _estadoConta && _estadoConta->instalado && !_estadoConta->conectado && !_estadoConta->verificavel;
  }
  QString runtimeId() const { return _p.runtimeId; }
  QString versaoInstalada() const { return _versao; }
  QVariantList modelosDaConta() const;
  bool aguardandoLogin() const { return _loginPendente; }
  QVariantMap matrizCode() const;
  const std::optional<EstadoRuntimeOficial> &estadoDaConta() const { return _estadoConta; }
  // The sign-in watch's period and limit (3 and 600 s); tests shorten them.
  static std::chrono::milliseconds &intervaloDaVigia();
  static std::chrono::milliseconds &limiteDaVigia();
  bool vigiando() const { return _vigia.isActive(); }

  Q_INVOKABLE void atualizarStatus() { _tarefas.iniciar(_carregarEstadoConta()); }
  Q_INVOKABLE void conectarContaOficial() { _tarefas.iniciar(_conectarContaOficial()); }
  // After the person answered "Desconectar" to the page's question.
  Q_INVOKABLE void desconectarContaOficial() { _tarefas.iniciar(_desconectarContaOficial()); }
  // The installation dialog's answer: whether the client is now installed.
  Q_INVOKABLE void responderInstalacao(bool instalado) { Q_EMIT instalacaoRespondida(instalado); }

  QCoro::Task<void> _test();
  QCoro::Task<void> _save();
  QCoro::Task<void> _carregarEstadoConta();
  QCoro::Task<void> _recarregarModelosDaConta();
  QCoro::Task<void> _conectarContaOficial();
  QCoro::Task<void> _desconectarContaOficial();
  QCoro::Task<void> _salvarPerfilOficial();
  void _vigiarLogin();
  QCoro::Task<void> _pickModel();
  QCoro::Task<void> _escolherVisiveis();
  QCoro::Task<void> _detectarServidorLocal();
  QCoro::Task<void> _remover();

Q_SIGNALS:
  void mudou();
  // Saved: the page closes and hands back the profile's id.
  void salvo(const QString &id);
  // Removed with its key: the page closes without a result.
  void removido();
  void abrirFolhaDeModelos();
  void abrirFolhaDeVisiveis();
  // The page opens the installation dialog and answers with responderInstalacao.
  void abrirInstalacao(const QString &runtimeId, const QString &nome);
  void instalacaoRespondida(bool instalado);
  void avisoPassageiro(const QString &texto);

private:
  QCoro::Task<void> _lerChave(QString id);
  void preencher();

  ProviderProfile _p;
  bool _novo = true;
  QString _nome, _baseUrl, _chave, _modelo, _instrucao, _voltas, _minutos;
  bool _chaveOculta = true;
  bool _lendoChave = false;
  // The key field holds what the person typed, not what was read.
  bool _chaveEditada = false;
  bool _ocupado = false;
  QString _mensagem;
  bool _sucesso = false;
  ModelosDaFolha _folhaDeModelos, _folhaDeVisiveis;
  std::optional<EstadoRuntimeOficial> _estadoConta;
  QString _versao;
  bool _loginPendente = false;
  QTimer _vigia;
  QElapsedTimer _inicioDaVigia;
  TarefasDaTela _tarefas;
};

// The configured providers as the settings page lists them: name, model and
// whether it is the active one; each opens its page.
class ListaDeProvedoresState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList provedores READ provedores NOTIFY mudou)
public:
  explicit ListaDeProvedoresState(QObject *parent = nullptr);
  QVariantList provedores() const;

Q_SIGNALS:
  void mudou();
};
