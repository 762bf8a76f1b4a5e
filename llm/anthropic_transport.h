#pragma once

#include "llm/fluxo_http.h"
#include "llm/montador_de_chamadas.h"

#include <map>

// One streamed Anthropic Messages answer: text and thinking deltas, tool use
// with its input streamed as partial JSON, thinking blocks kept verbatim (with
// their signatures) for the next request.
class LeitorDeStreamAnthropic : public LeitorDeStream {
public:
  void linha(const std::string &linha, std::vector<LlmEvent> &saida) override;
  bool terminou() const override { return _terminou; }
  void fechar(std::vector<LlmEvent> &saida) override;

private:
  void _evento(const Json &e, std::vector<LlmEvent> &saida);
  MontadorDeChamadas _montador;
  std::map<int, Json> _blocos;
  std::optional<Json> _usage;
  bool _cortada = false;
  size_t _assinaturas = 0;
  bool _terminou = false;
};

class AnthropicTransport : public TransporteDeFerramentas {
public:
  explicit AnthropicTransport(QString versao) : _versao(std::move(versao)) {}

  FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                PerfilDoTransporte profile, std::optional<QString> system = std::nullopt,
                std::optional<double> temperature = std::nullopt,
                std::vector<FerramentaSpec> ferramentas = {}) override;
  QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) override;
  bool suportaFerramentas(const PerfilDoTransporte &, const QString &) const override { return true; }

  // Whether the model takes PDF document blocks.
  static bool aceitaDocumento(const QString &modelo);
  // An account sign-in token rather than an API key.
  static bool porConta(const QString &credencial);

  Cabecalhos _headers(const QString &credencial, const QUrl &destino, bool sse = false) const;
  static QUrl _url(const PerfilDoTransporte &profile, const QString &caminho);
  static Json _mensagens(const std::vector<OutMessage> &mensagens);
  static Json corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo, const ZadeOptions &options,
                          const std::optional<QString> &system, std::optional<double> temperature,
                          const std::vector<FerramentaSpec> &ferramentas);

private:
  QString _versao;
};
