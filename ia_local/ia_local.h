#pragma once

#include "data/base/json.h"
#include "data/registros/provider_profile.h"
#include "ia_local/analisador_do_computador.h"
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

  EspecificacaoDoModelo especificacaoDe(const ModeloNoPc &m) const;
  std::optional<Veredito> veredito(const EspecificacaoDoModelo &e) const;
  std::optional<ModeloNoPc> modeloAtivo() const;
  QString pastaDeModelos() const;
  QString pastaPadraoDeModelos() const;
  bool iniciado() const { return _iniciado; }

  QCoro::Task<std::optional<RotaDeMotor>> _desvioNaGeracao(ProviderProfile perfil, QString modelo);
  std::optional<ModeloNoPc> _escolherAutomatico() const;
  QCoro::Task<void> _tirarProvedor();
  QCoro::Task<void> _registrarProvedor(QString apelido);
  void _motorTalvezCaiu();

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
  std::optional<QString> _idDaConta() const;
  QString _arquivoDeConfig() const;
  std::optional<ProviderProfile> _provedorLocal() const;
  std::optional<ProviderProfile> _servicoComModelo() const;
  void _falhaNoInicio(const char *passo, const std::exception &e);

  bool _iniciado = false;
  bool _ouvindo = false;
  std::optional<QString> _contaAtual;
  EstadoDoMotor _ultimoEstado = EstadoDoMotor::desligado;
  quint64 _gravacaoPedida = 0;
  quint64 _gravacaoFeita = 0;
  bool _gravando = false;
  std::unique_ptr<PonteDoPc> _ponte;
};
