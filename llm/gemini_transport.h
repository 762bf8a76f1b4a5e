#pragma once

#include "llm/fluxo_http.h"

// One streamed Gemini answer (streamGenerateContent with alt=sse): text and
// thought parts, and function calls that arrive whole, one part each.
class LeitorDeStreamGemini : public LeitorDeStream {
public:
  void linha(const std::string &linha, std::vector<LlmEvent> &saida) override;
  bool terminou() const override { return false; }
  void fechar(std::vector<LlmEvent> &saida) override;

private:
  std::vector<PedidoFerramenta> _chamadas;
  // Made-up call ids carry the answer's serial number, so that a call of a
  // later answer is never taken for one of an earlier answer.
  quint64 _serie = proximaSerie();
  static quint64 proximaSerie();
  std::optional<Json> _usage;
  bool _cortada = false;
  size_t _bytesDeChamadas = 0;
};

class GeminiTransport : public TransporteDeFerramentas {
public:
  explicit GeminiTransport(QString versao) : _versao(std::move(versao)) {}

  FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                PerfilDoTransporte profile, std::optional<QString> system = std::nullopt,
                std::optional<double> temperature = std::nullopt,
                std::vector<FerramentaSpec> ferramentas = {}) override;
  QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) override;
  bool suportaFerramentas(const PerfilDoTransporte &, const QString &) const override { return true; }

  static QString _base(const PerfilDoTransporte &profile);
  static QUrl urlDoZade(const PerfilDoTransporte &profile, const QString &modelo);
  static Json _conteudos(const std::vector<OutMessage> &mensagens);
  static Json corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo, const ZadeOptions &options,
                          const std::optional<QString> &system, std::optional<double> temperature,
                          const std::vector<FerramentaSpec> &ferramentas);
  Cabecalhos cabecalhosDoZade(const QString &apiKey, const QUrl &destino) const;

private:
  QString _versao;
};
