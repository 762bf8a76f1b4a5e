/*
 * Converts a cited web page to and from JSON, accepting alternative key names when reading and
 * writing just one set.
 */
#include "data/registros/web_source.h"

namespace {

QString primeiro(const Json &j, std::initializer_list<const char *> chaves) {
  for (const char *k : chaves)
    if (auto v = json::comoTexto(j, k)) return *v;
  return {};
}

} // namespace

WebSource WebSource::fromJson(const Json &j) {
  WebSource w;
  // Falls back to the address, so a page without a title still has something to show.
  w.title = primeiro(j, {"title", "link", "url"});
  w.link = primeiro(j, {"link", "url"});
  w.snippet = primeiro(j, {"snippet"});
  w.siteName = primeiro(j, {"site_name", "publisher"});
  w.imageUrl = primeiro(j, {"image_url", "image"});
  w.publishedAt = primeiro(j, {"published_at", "published_date"});
  return w;
}

Json WebSource::toJson() const {
  Json o = Json::object();
  o["title"] = json::u8(title);
  o["link"] = json::u8(link);
  o["snippet"] = json::u8(snippet);
  // The last three keys are left out when empty; title, link and snippet are written regardless.
  if (!siteName.isEmpty()) o["site_name"] = json::u8(siteName);
  if (!imageUrl.isEmpty()) o["image_url"] = json::u8(imageUrl);
  if (!publishedAt.isEmpty()) o["published_at"] = json::u8(publishedAt);
  return o;
}
