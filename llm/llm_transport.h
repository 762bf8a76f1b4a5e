#pragma once

#include "llm/llm_event.h"
#include "llm/llm_exception.h"
#include "llm/perfil_do_transporte.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

// One message sent to a model.
struct OutMessage {
  OutMessage() = default;
  OutMessage(QString role, QString texto, std::vector<ImagemAnexa> imagens = {})
      : role(std::move(role)), texto(std::move(texto)), imagens(std::move(imagens)) {}

  QString role;
  QString texto;
  std::vector<ImagemAnexa> imagens;
  std::vector<PedidoFerramenta> pedidos;
  std::vector<RespostaFerramenta> respostas;
  std::vector<Json> blocos;
  std::vector<DocumentoAnexo> documentos;
};

// Per-call options; every field is set by the caller.
struct ZadeOptions {
  QString thinking = QStringLiteral("auto");
  bool pesquisaNoServidor = false;
  QString modoWeb = QStringLiteral("off");
  bool qb = false;
  bool modoCodigo = false;
  bool interno = false;
  QString conversa;
  QString origemZade;
  QString pasta;
  bool acessoCompleto = false;

  bool thinkingAuto() const { return thinking == QLatin1String("auto"); }
};

// A tool offered to a model.
struct FerramentaSpec {
  QString nome;
  QString descricao;
  Json parametros = Json::object();
};

// Shared between a stream and its producer: the reply in flight is aborted
// when the listener gives up, so no wait outlives the subscription.
class Cancelamento {
public:
  void cancelar();
  bool cancelado() const { return _cancelado; }
  void acompanhar(QNetworkReply *resposta);
  // For a request that is not a QNetworkReply: how to break it off.
  void acompanhar(std::function<void()> abortar);
  // Runs at the cancel (at once when already cancelled); a stream that reads
  // another stream forwards its cancel this way. Empty to stop forwarding.
  void aoCancelar(std::function<void()> f);

private:
  bool _cancelado = false;
  QPointer<QNetworkReply> _resposta;
  std::function<void()> _abortar;
  std::function<void()> _aoCancelar;
};

// A single-subscription stream of events: the producer starts at the first
// `proximo`, and `cancelar` abandons the request; no event follows a cancel.
class FluxoLlm {
public:
  using Gerador = QCoro::AsyncGenerator<LlmEvent>;

  FluxoLlm(Gerador gerador, std::shared_ptr<Cancelamento> cancelamento);
  FluxoLlm(FluxoLlm &&) noexcept = default;
  FluxoLlm &operator=(FluxoLlm &&) noexcept = default;

  // The next event, or nothing once the stream has ended or was cancelled.
  // A failure of the producer is thrown here (usually an LlmException).
  QCoro::Task<std::optional<LlmEvent>> proximo();
  void cancelar();

  // Convenience for callers that want everything: reads to the end.
  QCoro::Task<std::vector<LlmEvent>> todos();

private:
  Gerador _gerador;
  std::shared_ptr<Cancelamento> _cancelamento;
  std::optional<Gerador::iterator> _it;
  bool _fim = false;
};

class LlmTransport {
public:
  virtual ~LlmTransport() = default;

  virtual FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo,
                        ZadeOptions options, PerfilDoTransporte profile,
                        std::optional<QString> system = std::nullopt,
                        std::optional<double> temperature = std::nullopt,
                        std::vector<FerramentaSpec> ferramentas = {}) = 0;

  // The provider's model ids; may update `profile.modelInfo`.
  virtual QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) = 0;

  // One sentence for a status and a response body.
  static QString humanError(int status, const QString &corpo);
};

// Only a transport of this kind is ever offered tools.
class TransporteDeFerramentas : public LlmTransport {
public:
  virtual bool suportaFerramentas(const PerfilDoTransporte &profile, const QString &modelo) const = 0;
};

// Process-wide, set once by `carregarVersao`.
QString versaoDoApp();
int buildDoApp();
void definirVersaoDoApp(const QString &versao, const QString &build);
QCoro::Task<void> carregarVersao();

// Transports built elsewhere register here, so this folder does not depend on
// theirs; the three API ones are built in.
struct FabricasDeTransporte {
  std::function<std::shared_ptr<LlmTransport>()> runtimeOficial;
};
FabricasDeTransporte &fabricasDeTransporte();

// A new transport per call; fails with LlmException when the provider's
// transport is not available in this build.
std::shared_ptr<LlmTransport> transportFor(const PerfilDoTransporte &profile);
