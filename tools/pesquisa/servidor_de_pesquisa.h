#pragma once

#include "tools/modelos/servidor_de_modelos.h"

namespace pesquisa {

// One hit the stand-in hands out, in every service's own field names.
struct Achado {
  QString titulo;
  QString url;
  QString conteudo;
};

// The four search services on one loopback port, each at its documented
// path and in its answer shape:
//   Tavily      POST /search                                {"query","results":[{"title","url","content","score"}],"response_time"}
//   Brave       GET  /res/v1/web/search                     {"web":{"results":[{"title","url","description"}]}}
//   SearXNG     GET  /search?format=json                    {"query","number_of_results","results":[{"url","title","content","engine"}]}
//   Open WebUI  POST /api/v1/retrieval/process/web/search   {"status":true,"collection_names","filenames","loaded_count"}
//               or, with its embedding bypass, "docs":[{"content","metadata":{"source","title","snippet","link"}}]
// Scripts of the model stand-in (`enfileirar` with the route "METHOD /path")
// replace an answer: redirects, error bodies, slow or endless bodies.
class ServidorDePesquisa : public modelos::ServidorDeModelos {
  Q_OBJECT
public:
  static inline const QString kTavily = QStringLiteral("POST /search");
  static inline const QString kBrave = QStringLiteral("GET /res/v1/web/search");
  static inline const QString kSearxng = QStringLiteral("GET /search");
  static inline const QString kOpenWebUi = QStringLiteral("POST /api/v1/retrieval/process/web/search");

  explicit ServidorDePesquisa(QObject *parent = nullptr);

  // The hits every service answers from now on; with `docs`, Open WebUI
  // answers its documents instead of only the names of what it loaded.
  void definirAchados(const QList<Achado> &achados, bool docsDoOpenWebUi = true);
};

} // namespace pesquisa
