#pragma once

// The "Homologação Code" of one model of a provider profile: six live proofs
// (tool calling over two rounds, streaming, cancellation, a long context, a
// client deadline, resumption from a stored history), kept in the profile's
// "model_info" under "certificacao_code" with a signature of the environment
// in which they ran, and read back as what they are worth now.

#include "data/base/json.h"
#include "data/registros/provider_profile.h"
#include "llm/llm_transport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class ProvaCode { ferramentas, streaming, cancelamento, contextoLongo, timeout, retomada };
enum class EstadoCertificacaoCode { aprovado, reprovado, declarado, desconhecido };

QString nomeDe(ProvaCode p);
QString nomeDe(EstadoCertificacaoCode e);
// The six in the order every list and check uses.
const std::vector<ProvaCode> &todasAsProvasCode();

struct ResultadoProvaCode {
  bool aprovado = false;
  QString detalhe;

  Json toJson() const { return Json{{"aprovado", aprovado}, {"detalhe", json::u8(detalhe)}}; }
  bool operator==(const ResultadoProvaCode &) const = default;
};

// Proofs in the order they were first entered; entering one again replaces
// it in place.
class ProvasCode {
public:
  void definir(ProvaCode p, ResultadoProvaCode r);
  const ResultadoProvaCode *achar(ProvaCode p) const;
  bool empty() const { return _itens.empty(); }
  size_t size() const { return _itens.size(); }
  auto begin() const { return _itens.begin(); }
  auto end() const { return _itens.end(); }
  bool operator==(const ProvasCode &) const = default;

private:
  std::vector<std::pair<ProvaCode, ResultadoProvaCode>> _itens;
};

struct CertificacaoCode {
  EstadoCertificacaoCode estado = EstadoCertificacaoCode::desconhecido;
  QString motivo;
  std::optional<QDateTime> quando; // UTC
  ProvasCode provas;

  bool completa() const;
  int aprovadas() const;
};

// Every wait of a run, in milliseconds as named; a test shrinks them all at
// once, and the elapsed times judged against them are measured on the same
// clock.
struct PrazosDaHomologacao {
  double escala = 1.0;
  int ms(int nominal) const;
};

// One run of a vendor tool.
struct _RespostaRuntime {
  bool textoVisto = false;
  bool terminou = false;
  bool acaoAuditada = false;
  QString erro;
};

struct _RespostaDaProva {
  QString texto;
  bool delta = false;
  bool terminou = false;
};

struct _RodadaFerramentas {
  std::vector<PedidoFerramenta> pedidos;
  std::vector<Json> blocos;
  QString erro;
};

class CertificacaoDeModelo {
public:
  CertificacaoDeModelo() = delete;

  static PrazosDaHomologacao &prazos();

  // ---- record and verdict
  static QString assinaturaAmbiente(const QString &modelo, const ProviderProfile &perfil,
                                    const QString &versaoRuntime = QString());
  static CertificacaoCode avaliar(const ProviderProfile &perfil, const QString &modelo,
                                  const QString &assinaturaEsperada);
  static CertificacaoCode _gravar(ProviderProfile &perfil, const QString &modelo, EstadoCertificacaoCode estado,
                                  const QString &motivo, const QString &assinatura, const ProvasCode &provas,
                                  const QString &versaoRuntime = QString());
  static ProvasCode _lerProvas(const Json &valor);

  // ---- pure rules of the proofs
  static QString marcadorPara(qint64 microssegundosDesdeEpoca);
  static QString _desafio(const QString &texto); // first 24 hex of SHA-256
  static std::optional<PedidoFerramenta> _pedidoValido(const std::vector<PedidoFerramenta> &pedidos, int rodada,
                                                       const QString &esperado);
  static std::optional<qint64> _limiteContextoConfigurado(const ProviderProfile &perfil, const QString &modelo);
  static QString _contextoParaLimite(qint64 limite, const QString &marcador);
  static FerramentaSpec ferramentaDeSonda();
  static ZadeOptions opcoesPadrao(const QString &conversa = QString());
  // Reads a file the vendor tool left, never through a link, only a regular
  // file and at most 64 KiB; anything else counts as absent (empty).
  static QString _lerSeExiste(const QString &caminho);

  // ---- runs
  static QCoro::Task<CertificacaoCode> sondarCompleta(QString chave, QString modelo, ProviderProfile &perfil,
                                                      std::shared_ptr<LlmTransport> transporte);
  static QCoro::Task<CertificacaoCode> sondarRuntimeOficialCompleta(QString modelo, ProviderProfile &perfil,
                                                                    std::shared_ptr<LlmTransport> transporte,
                                                                    QString versaoRuntime);

  static QCoro::Task<_RespostaDaProva> _respostaCurta(QString chave, std::vector<OutMessage> mensagens, QString modelo,
                                                      PerfilDoTransporte perfil,
                                                      std::shared_ptr<LlmTransport> transporte, ZadeOptions options);
  static QCoro::Task<ResultadoProvaCode> _provarCicloCompletoDeFerramentas(QString chave, QString marcador,
                                                                           QString modelo, PerfilDoTransporte perfil,
                                                                           std::shared_ptr<LlmTransport> transporte);
  static QCoro::Task<_RodadaFerramentas> _coletarRodadaFerramentas(QString chave, QString conversa,
                                                                   std::vector<OutMessage> mensagens, QString modelo,
                                                                   PerfilDoTransporte perfil,
                                                                   std::shared_ptr<LlmTransport> transporte);
  static QCoro::Task<ResultadoProvaCode> _provarTimeoutReal(QString chave, QString modelo, PerfilDoTransporte perfil,
                                                            std::shared_ptr<LlmTransport> transporte,
                                                            ZadeOptions options, std::optional<QString> sistema);
  static QCoro::Task<ResultadoProvaCode> _provarContextoLongo(QString chave, std::optional<qint64> limite,
                                                              QString marcador, QString modelo,
                                                              PerfilDoTransporte perfil,
                                                              std::shared_ptr<LlmTransport> transporte);
  // Throws std::runtime_error when its folder cannot be made.
  static QCoro::Task<ResultadoProvaCode> _provarRetomadaPersistida(QString chave, QString marcador, QString modelo,
                                                                   PerfilDoTransporte perfil,
                                                                   std::shared_ptr<LlmTransport> transporte);
  static QCoro::Task<ResultadoProvaCode> _provarCancelamento(QString chave, QString modelo, PerfilDoTransporte perfil,
                                                             std::shared_ptr<LlmTransport> transporte,
                                                             ZadeOptions options, std::optional<QString> sistema);
  static QCoro::Task<_RespostaRuntime> _respostaRuntimeOficial(QString conversa, QString prompt, QString modelo,
                                                               PerfilDoTransporte perfil,
                                                               std::shared_ptr<LlmTransport> transporte,
                                                               QString pasta);

  static constexpr qint64 kLimiteMinimo = 65536;
  // Above this a stored limit is not believed: its filler alone would take
  // gigabytes.
  static constexpr qint64 kLimiteMaximo = 10'000'000;
  static constexpr qint64 kTetoDoArquivo = 64 * 1024;
};
