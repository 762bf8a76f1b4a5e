#pragma once

#include "llm/llm_transport.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The secret redaction that start-up installs (the subsystem of tools owns
// the redactor) and the person's switch for it. Until it is installed
// nothing is redacted; an unset switch counts as on.
struct RedacaoDeSegredos {
  std::function<std::vector<OutMessage>(const std::vector<OutMessage> &)> mensagens;
  std::function<std::optional<QString>(const QString &)> texto;
  std::function<bool()> ligada;
};
RedacaoDeSegredos &redacaoDeSegredos();

// The one way out to a provider reached with the person's own key: every
// request, whichever caller makes it (the turn and its tool loop, titles,
// summaries, compaction, memory, images), leaves through here with its
// messages and system prompt redacted. Only the copies sent change.
class TransporteProtegido : public TransporteDeFerramentas {
public:
  explicit TransporteProtegido(std::shared_ptr<LlmTransport> nucleo);

  FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                PerfilDoTransporte profile, std::optional<QString> system = std::nullopt,
                std::optional<double> temperature = std::nullopt,
                std::vector<FerramentaSpec> ferramentas = {}) override;
  QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) override;
  bool suportaFerramentas(const PerfilDoTransporte &profile, const QString &modelo) const override;

  // For a request built outside `zade` (an image's description).
  static QString redigir(const QString &texto);
  LlmTransport *nucleo() const { return _nucleo.get(); }

private:
  std::shared_ptr<LlmTransport> _nucleo;
};

// The transport as it may go out for a profile: behind the redaction unless
// the profile is one of the built-in ones.
std::shared_ptr<LlmTransport> comRedacao(std::shared_ptr<LlmTransport> transporte, bool perfilEmbutido);

// The transport that speaks the wire, behind a redaction or not.
LlmTransport *nucleoDe(LlmTransport *transporte);
