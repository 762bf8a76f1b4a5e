/*
 * Turns the provider's own fields in one answer chunk into events for the caller. Missing fields
 * and fields of another JSON type are skipped, so a plain chunk adds nothing; a malformed duration
 * or tool list throws instead. Events are appended in the order of the blocks below, and what the
 * list already held stays.
 */
#include "llm/openai_compat.h"
#include "llm/texto_json.h"

#include <cmath>

static LlmException formatoInesperado() {
  return LlmException(QStringLiteral("Resposta não reconhecida do provedor."));
}

void lerExtensoesDoServico(const Json &chunk, std::vector<LlmEvent> &saida) {
  if (auto it = chunk.find("vexora_qb"); it != chunk.end() && it->is_object()) {
    const Json &qb = *it;
    std::optional<qint64> duracao;
    if (const Json *ms = campoDe(qb, "elapsed_ms")) {
      const auto d = json::comoReal(*ms);
      // The bound keeps llround inside the range of qint64, which ends near 9.22e18; 1499.6
      // becomes 1500.
      if (!d || std::fabs(*d) > 9e18) throw formatoInesperado();
      duracao = std::llround(*d);
    }
    QStringList ferramentas;
    if (const Json *usadas = campoDe(qb, "tools_used")) {
      if (!usadas->is_array()) throw formatoInesperado();
      for (const Json &f : *usadas)
        if (f.is_string()) {
          const QString nome = textoDe(f).trimmed();
          if (!nome.isEmpty()) ferramentas << nome;
        }
    }
    // A duration that rounded to 0, as 0.4 does, counts as none: with tool names the event goes
    // out without it, and without them there is no event.
    if ((duracao && *duracao > 0) || !ferramentas.isEmpty())
      saida.push_back(LlmEvent::metadadosRemotos(duracao && *duracao >= 1 ? duracao : std::nullopt, ferramentas));
  }
  if (auto it = chunk.find("vexora_imagem"); it != chunk.end() && it->is_object()) {
    const Json *u = campoDe(*it, "url");
    // A missing url becomes an empty QUrl, which is invalid and so dropped.
    const QUrl url(u ? textoDe(*u) : QString(), QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
      const Json *s = campoDe(*it, "sensivel");
      saida.push_back(LlmEvent::imagemDoServidor(url, s && s->is_boolean() && s->get<bool>()));
    }
  }
  if (auto it = chunk.find("vexora_arquivos"); it != chunk.end() && it->is_array() && !it->empty()) {
    std::vector<ArquivoDoServidor> arquivos;
    for (const Json &a : *it)
      if (auto arq = ArquivoDoServidor::deJson(a)) arquivos.push_back(*arq);
    if (!arquivos.empty()) saida.push_back(LlmEvent::arquivosDoServidorProntos(std::move(arquivos)));
  }
  if (auto it = chunk.find("vexora_video"); it != chunk.end() && it->is_object()) {
    const Json *id = campoDe(*it, "id");
    if (id && !textoDe(*id).isEmpty()) saida.push_back(LlmEvent::videoDoServidorIniciado(*it));
  }
  if (auto it = chunk.find("vexora_web"); it != chunk.end() && it->is_array() && !it->empty()) {
    std::vector<WebSource> fontes;
    for (const Json &f : *it)
      if (f.is_object()) fontes.push_back(WebSource::fromJson(f));
    saida.push_back(LlmEvent::fontes(std::move(fontes)));
  }
}
