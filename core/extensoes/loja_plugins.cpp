/*
 * Downloads JSON from HTTPS addresses and turns it into plugin manifests, one at a time or as a
 * catalogue. Both routes go through _baixar, which checks address, status and size before the text
 * is parsed. Refusals by the store surface as ErroDaLoja and unreadable manifests as
 * ErroDeManifesto; lerCatalogo swallows the latter for single entries, so one bad plugin does not
 * hide the others.
 */
#include "core/extensoes/loja_plugins.h"

#include "llm/http.h"

#include <QUrl>

LojaPlugins &LojaPlugins::instance() {
  static LojaPlugins l;
  return l;
}

QString LojaPlugins::fontePadrao(const QString &enderecoDoServico) {
  const QUrl base(enderecoDoServico.trimmed(), QUrl::StrictMode);
  // An unusable address gives an empty string, which catalogo then refuses with its HTTPS message.
  if (!base.isValid() || base.host().isEmpty()) return {};
  QUrl u;
  u.setScheme(base.scheme().toLower());
  u.setHost(base.host());
  if (base.port() != -1) u.setPort(base.port());
  u.setPath(QStringLiteral("/plugins/catalogo.json"));
  return u.toString(QUrl::FullyEncoded);
}

QCoro::Task<QString> LojaPlugins::_baixar(QString endereco) const {
  const QUrl url(endereco.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty())
    throw ErroDaLoja(QStringLiteral("A loja só aceita endereços HTTPS."));
  PedidoHttp pedido;
  pedido.url = url;
  // A redirect is an answer here: it could lead off HTTPS.
  pedido.seguirRedirecoes = false;
  std::unique_ptr<RespostaHttp> resposta;
  try {
    resposta = co_await enviarEmFluxo(pedido, {}, limiteDaCabeca);
  } catch (const LlmException &e) {
    // Transport errors are rewrapped, so callers see the store's own exception type when the
    // request cannot be sent.
    throw ErroDaLoja(QStringLiteral("Não consegui alcançar a loja: ") + e.mensagem);
  }
  // Redirects are not followed, so a 301 ends here as an error with its status.
  if (resposta->status() != 200)
    throw ErroDaLoja(QStringLiteral("O catálogo respondeu %1.").arg(resposta->status()));
  QByteArray corpo;
  for (;;) {
    const std::optional<QByteArray> pedaco = co_await resposta->proximoPedaco(limiteDaCabeca);
    if (!pedaco) break;
    corpo += *pedaco;
    // Tested after each piece, so an oversized body is abandoned early instead of being read to
    // its end. Exactly 524288 bytes still pass.
    if (corpo.size() > kMaximo) throw ErroDaLoja(QStringLiteral("O arquivo passou do tamanho aceito."));
  }
  co_return QString::fromUtf8(corpo);
}

QCoro::Task<ManifestoPluginVexora> LojaPlugins::manifestoDeUrl(QString endereco) const {
  const QUrl url(endereco.trimmed(), QUrl::StrictMode);
  // The same test as in _baixar, made first so that the message speaks of a manifest.
  if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty())
    throw ErroDaLoja(QStringLiteral("Informe um endereço HTTPS de manifesto."));
  const QString texto = co_await _baixar(endereco.trimmed());
  const std::optional<Json> j = json::ler(texto);
  if (!j) throw ErroDeManifesto(QStringLiteral("O manifesto não é um JSON válido."));
  if (!j->is_object()) throw ErroDaLoja(QStringLiteral("O manifesto precisa ser um objeto JSON."));
  // fromJson treats the manifest as imported by default, so it arrives switched off whatever it
  // says.
  const ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(*j);
  if (m.autor.trimmed().isEmpty()) throw ErroDaLoja(QStringLiteral("Manifesto sem autor não é instalável."));
  co_return m;
}

QList<ItemDaLojaDePlugins> LojaPlugins::lerCatalogo(const QString &texto) {
  const std::optional<Json> doc = json::ler(texto);
  if (!doc) throw ErroDeManifesto(QStringLiteral("O catálogo não é um JSON válido."));
  const Json *lista = &*doc;
  // Two shapes are accepted: a bare array, or an object with the array under "plugins".
  if (doc->is_object()) {
    const auto it = doc->find("plugins");
    lista = it == doc->end() ? nullptr : &*it;
  }
  if (!lista || !lista->is_array()) throw ErroDaLoja(QStringLiteral("O catálogo precisa ser uma lista de plugins."));
  QList<ItemDaLojaDePlugins> r;
  QSet<QString> vistos;
  for (const Json &e : *lista) {
    if (!e.is_object() || !e.contains("manifesto") || !e["manifesto"].is_object()) continue;
    try {
      ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(e["manifesto"]);
      // The first usable entry with an id wins. One without an author is skipped before its id is
      // recorded, so a later entry with the same id can still be taken.
      if (m.autor.trimmed().isEmpty() || vistos.contains(m.id)) continue;
      vistos.insert(m.id);
      r << ItemDaLojaDePlugins{std::move(m)};
    } catch (const ErroDeManifesto &) {
    }
  }
  return r;
}

QCoro::Task<QList<ItemDaLojaDePlugins>> LojaPlugins::catalogo(QString fonte) const {
  if (fonte.isEmpty()) throw ErroDaLoja(QStringLiteral("A loja só aceita endereços HTTPS."));
  const QString texto = co_await _baixar(fonte);
  co_return lerCatalogo(texto);
}
