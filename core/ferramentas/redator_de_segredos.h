#pragma once

#include "data/base/json.h"
#include "llm/llm_transport.h"

#include <QString>
#include <vector>

// Keeps secrets out of what leaves the computer: the copies of messages sent
// to providers reached with the person's own key, and (with personal data
// too) diagnostics. Stateless; the stored conversation is never touched.
class RedatorDeSegredos {
public:
  static const QString kMarcador;

  static QString redigir(const QString &texto);
  static std::vector<OutMessage> mensagens(const std::vector<OutMessage> &lista);
  static QString sanitizarDiagnostico(const QString &texto);
  static Json jsonSeguro(const Json &valor);
  static QString codificarDiagnostico(const Json &mapa);

  static PedidoFerramenta _pedido(const PedidoFerramenta &p);
  static RespostaFerramenta _resposta(const RespostaFerramenta &r);
  static Json _segredoJson(const Json &valor);
};

// Installs the redactor as the tool loop's secret redaction (start-up).
void ligarRedacaoDeSegredos();
