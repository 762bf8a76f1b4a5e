#pragma once

#include "data/base/json.h"
#include "data/registros/provider_profile.h"
#include "ia_local/analisador_do_computador.h"
#include "ia_local/baixador.h"
#include "ia_local/cabimento.h"
#include "ia_local/leitor_gguf.h"
#include "ia_local/modelos_no_pc.h"
#include "ia_local/motor_local.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "llm/fallback_de_motor.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AppState;

// The local AI settings, "config.json" in the ia_local folder.
struct ConfigIaLocal {
  bool ativo = false;
  QString pastaDeModelos;
  QString modeloAtivo;
  int contexto = 8192;
  bool nuvemQuandoNaoAguentar = false;
  bool preferirCuda = false;
  QSet<QString> licencasAceitas;

  // Throws std::runtime_error for a document it cannot take.
  static ConfigIaLocal deJson(const Json &j);
  Json paraJson() const;
  bool operator==(const ConfigIaLocal &) const = default;
};

// CPU threads for the engine from the physical core count.
int threadsDoMotor(int nucleosFisicos);

// "{n} tokens/s": one decimal below 10, none from 10 up.
QString velocidadeLegivel(double tokensPorSegundo);

// The local AI coordinator: its settings, the engine, the models on the
// computer; it registers the engine as the provider "vexora-local" while it
// runs, routes the turns on it, and posts a notice on the conversations that
// used an engine that fell.
class IaLocal : public QObject {
  Q_OBJECT
public:
  explicit IaLocal(AppState &estado, QObject *parent = nullptr);
  ~IaLocal() override;

  static IaLocal *instance();
  static void instalar(IaLocal *i);

  AppState &estado;
  ConfigIaLocal config;
  QString pasta; // the ia_local folder, set by iniciar
  MotorLocal motor;
  std::optional<PerfilDoComputador> perfil;
  bool analisando = false;
  bool carregandoCatalogo = false;
  QList<ModeloNoPc> modelosNoPc;
  // The GGUF headers already read, by model path; none for a file whose
  // header could not be read, so it is not read again.
  QHash<QString, std::optional<CabecalhoGguf>> cabecalhos;

  // The phone bridge, made on first use with `ajustesDaPonte`.
  PonteDoPc &ponte();
  AjustesDaPonte ajustesDaPonte;
  // What the bridge sees of the engine, made afresh at each call.
  MotorParaPonte _motorParaPonte() const;
  QList<ModeloParaBaixar> catalogo;

  // Where the application-support folder is (the start-up's own).
  std::function<QString()> pastaDeSuporte;
  // The environment the default models folder and the other tools' folders
  // are read from.
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();

  QCoro::Task<void> iniciar();
  QCoro::Task<void> encerrar();
  QCoro::Task<void> ativar();
  QCoro::Task<void> desativar();
  QCoro::Task<void> ligarMotor();
  QCoro::Task<void> usar(ModeloNoPc modelo);
  QCoro::Task<bool> remover(ModeloNoPc modelo);
  QCoro::Task<void> atualizarModelosNoPc();
  QCoro::Task<void> analisar();
  QCoro::Task<void> carregarCatalogo();
  QCoro::Task<void> salvar();

  // The models downloader ("downloads.json") and the CUDA add-on's, each
  // made on first use.
  Baixador &baixador();
  Baixador &baixadorCuda();
  // Records the licence and queues the download into the models folder.
  std::shared_ptr<Download> baixar(const ModeloParaBaixar &modelo);
  bool licencaJaAceita(const ModeloParaBaixar &modelo) const;
  std::optional<ModeloNoPc> jaBaixado(const ModeloParaBaixar &modelo) const;
  QCoro::Task<void> baixarCuda();
  QCoro::Task<bool> cudaInstalado() const;
  // The CUDA build's archives for this platform; digests must be known for
  // the add-on to be offered.
  struct PacoteDoMotor {
    QString nome;
    qint64 tamanho = 0;
    QString sha256;
  };
  QList<PacoteDoMotor> pacotesCuda;
  // Where the CUDA archives are downloaded from (the release's folder).
  QUrl origemDosPacotesCuda{QStringLiteral("https://github.com/ggml-org/llama.cpp/releases/download/b11696/")};
  bool cudaDisponivel() const;
  // The failure of the last unpacking, for the settings tab; empty when none.
  QString erroDoCuda;

  FichaDoModelo fichaDe(const ModeloNoPc &m) const;
  std::optional<Veredito> veredito(const FichaDoModelo &e) const;
  std::optional<ModeloNoPc> modeloAtivo() const;
  QString pastaDeModelos() const;
  QString pastaPadraoDeModelos() const;
  bool iniciado() const { return _iniciado; }

  QCoro::Task<std::optional<RotaDeMotor>> _desvioNaGeracao(ProviderProfile perfil, QString modelo);
  std::optional<ModeloNoPc> _escolherAutomatico() const;
  QCoro::Task<void> _tirarProvedor();
  QCoro::Task<void> _registrarProvedor(QString apelido);
  void _motorTalvezCaiu();
  // Free bytes on the volume of the nearest existing folder of `caminho`.
  QCoro::Task<std::optional<qint64>> _discoLivre(QString caminho);
  QCoro::Task<void> _extrairCuda(std::shared_ptr<Download> d, QString destino);

  // How often the routing hook looks at a starting engine, and how long.
  std::chrono::milliseconds olharDoDesvio{300};
  std::chrono::milliseconds esperaDoDesvio{std::chrono::seconds(240)};

  static constexpr const char *kProvedor = "vexora-local";

Q_SIGNALS:
  void mudou();
  void gravou();

private:
  QCoro::Task<void> _ligarAoAbrir();
  void _contaTalvezMudou();
  QString _vinculoDaConta() const;
  QString _arquivoDeConfig() const;
  std::optional<ProviderProfile> _provedorLocal() const;
  std::optional<ProviderProfile> _servicoComModelo() const;
  void _falhaNoInicio(const char *passo, const std::exception &e);

  std::unique_ptr<Baixador> _baixador;
  std::unique_ptr<Baixador> _baixadorCuda;
  bool _iniciado = false;
  bool _ouvindo = false;
  QString _vinculoAtual;
  EstadoDoMotor _ultimoEstado = EstadoDoMotor::desligado;
  quint64 _gravacaoPedida = 0;
  quint64 _gravacaoFeita = 0;
  bool _gravando = false;
  std::unique_ptr<PonteDoPc> _ponte;
};
