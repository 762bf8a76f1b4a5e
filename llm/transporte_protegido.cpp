#include "llm/transporte_protegido.h"

namespace {

bool redacaoLigada() {
  const RedacaoDeSegredos &r = redacaoDeSegredos();
  return !r.ligada || r.ligada();
}

} // namespace

RedacaoDeSegredos &redacaoDeSegredos() {
  static RedacaoDeSegredos r;
  return r;
}

TransporteProtegido::TransporteProtegido(std::shared_ptr<LlmTransport> nucleo) : _nucleo(std::move(nucleo)) {}

FluxoLlm TransporteProtegido::zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo,
                                   ZadeOptions options, PerfilDoTransporte profile, std::optional<QString> system,
                                   std::optional<double> temperature, std::vector<FerramentaSpec> ferramentas) {
  const RedacaoDeSegredos &r = redacaoDeSegredos();
  if (redacaoLigada()) {
    if (r.mensagens) mensagens = r.mensagens(mensagens);
    if (system && r.texto)
      if (const auto t = r.texto(*system)) system = *t;
  }
  return _nucleo->zade(std::move(apiKey), std::move(mensagens), std::move(modelo), std::move(options),
                       std::move(profile), std::move(system), temperature, std::move(ferramentas));
}

QCoro::Task<QStringList> TransporteProtegido::models(QString apiKey, PerfilDoTransporte &profile) {
  return _nucleo->models(std::move(apiKey), profile);
}

bool TransporteProtegido::suportaFerramentas(const PerfilDoTransporte &profile, const QString &modelo) const {
  const auto *f = dynamic_cast<const TransporteDeFerramentas *>(_nucleo.get());
  return f && f->suportaFerramentas(profile, modelo);
}

QString TransporteProtegido::redigir(const QString &texto) {
  const RedacaoDeSegredos &r = redacaoDeSegredos();
  if (!redacaoLigada() || !r.texto) return texto;
  return r.texto(texto).value_or(texto);
}

std::shared_ptr<LlmTransport> comRedacao(std::shared_ptr<LlmTransport> transporte, bool perfilEmbutido) {
  if (perfilEmbutido || !transporte || dynamic_cast<TransporteProtegido *>(transporte.get())) return transporte;
  return std::make_shared<TransporteProtegido>(std::move(transporte));
}

LlmTransport *nucleoDe(LlmTransport *transporte) {
  if (auto *p = dynamic_cast<TransporteProtegido *>(transporte)) return p->nucleo();
  return transporte;
}
