/*
 * Turns one list of hits into the JSON answers of four search services and registers each as the
 * default for its route in the base server. The constructor does this with one example hit, so
 * every route has an answer from the start. A later definirAchados() rebuilds all four from the
 * same list, which keeps the services agreeing on hits and order.
 */
#include "tools/pesquisa/servidor_de_pesquisa.h"

namespace pesquisa {

using modelos::Json;
using modelos::Roteiro;

ServidorDePesquisa::ServidorDePesquisa(QObject *parent) : ServidorDeModelos(parent) {
  definirAchados({{QStringLiteral("Exemplo"), QStringLiteral("https://exemplo.com.br/"), QStringLiteral("Um exemplo.")}});
}

void ServidorDePesquisa::definirAchados(const QList<Achado> &achados, bool docsDoOpenWebUi) {
  Json tavily = Json::array(), brave = Json::array(), searx = Json::array(), docs = Json::array(),
       nomes = Json::array();
  // Falls by 0.01 per hit (0.99, 0.98, 0.97), so the scores agree with the list order. Only the
  // Tavily rows carry it.
  double nota = 0.99;
  for (const Achado &a : achados) {
    const std::string t = a.titulo.toStdString(), u = a.url.toStdString(), c = a.conteudo.toStdString();
    tavily.push_back({{"title", t}, {"url", u}, {"content", c}, {"score", nota}});
    brave.push_back({{"title", t}, {"url", u}, {"description", c}});
    searx.push_back({{"url", u}, {"title", t}, {"content", c}, {"engine", "duckduckgo"}});
    docs.push_back({{"content", c}, {"metadata", {{"source", u}, {"title", t}, {"snippet", c}, {"link", u}}}});
    nomes.push_back(u);
    nota -= 0.01;
  }
  definirPadrao(kTavily, Roteiro::json(200, Json{{"query", "q"}, {"results", tavily}, {"response_time", 0.42}})
                             .comCabecalho("Content-Type", "application/json"));
  definirPadrao(kBrave, Roteiro::json(200, Json{{"type", "search"}, {"web", {{"type", "search"}, {"results", brave}}}}));
  definirPadrao(kSearxng,
                Roteiro::json(200, Json{{"query", "q"}, {"number_of_results", searx.size()}, {"results", searx}}));
  Json owui{{"status", true}, {"collection_names", Json::array({"web-search-1"})}, {"filenames", nomes},
            {"loaded_count", nomes.size()}};
  // Without the documents the key is left out altogether, not sent as an empty array.
  if (docsDoOpenWebUi) owui["docs"] = docs;
  definirPadrao(kOpenWebUi, Roteiro::json(200, owui));
}

} // namespace pesquisa
