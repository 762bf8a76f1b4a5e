/*
 * Builds the what's-new list from the packaged file and the site's feed, and chooses what the
 * start-up pop-up shows. `lerNovidades` parses either of two JSON layouts, `carregar` merges the
 * remote or cached items with the local ones, and `paraMostrar` filters them by platform,
 * languages, version and what was already seen. The feed copy, the last seen version and the seen
 * service keys live in the `Store` preferences. Except on a first run, `paraMostrar` records
 * nothing as seen, so the caller must pass what it showed to `marcarVista` or the same items
 * return.
 */
#include "novidades/novidades_do_app.h"

#include "data/base/console.h"
#include "data/preferencias/store.h"
#include "novidades/busca.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace {

const QString kVersaoVista = QStringLiteral("novidades_app_versao_vista_v1");
const QString kServidorVistas = QStringLiteral("novidades_app_servidor_vistas_v1");
const QString kCache = QStringLiteral("novidades_app_cache_v1");
// This order becomes the order of `Novidade::textos`, and `completa` requires every language
// listed here, so adding one hides items that lack it.
const char *const kLinguas[] = {"pt", "en", "ja"};

// Any JSON value as trimmed text; null and absent give "".
QString _s(const Json &o, const char *chave) {
  if (!o.is_object()) return {};
  return json::comoTexto(o, chave).value_or(QString()).trimmed();
}

QString _s(const Json *v) {
  if (!v || v->is_null()) return {};
  if (v->is_string()) return json::qs(v->get<std::string>()).trimmed();
  return json::qtexto(*v).trimmed();
}

const Json *membro(const Json &o, const char *chave) {
  if (!o.is_object()) return nullptr;
  const auto it = o.find(chave);
  return it == o.end() || it->is_null() ? nullptr : &*it;
}

QStringList _lista(const Json *v) {
  QStringList r;
  if (!v || !v->is_array()) return r;
  for (const Json &e : *v) {
    const QString t = _s(&e);
    if (!t.isEmpty()) r << t;
  }
  return r;
}

std::optional<QStringList> _plataformas(const Json *v) {
  // No array means no restriction, and `valeEm` then accepts every platform; an empty array is a
  // restriction that matches none. Names are lower-cased because they are compared with "windows".
  if (!v || !v->is_array()) return std::nullopt;
  QStringList r;
  for (const Json &e : *v) {
    if (e.is_null()) continue;
    r << (e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e)).toLower();
  }
  return r;
}

std::optional<QDateTime> data(const Json *v) {
  const QString t = _s(v);
  if (t.isEmpty()) return std::nullopt;
  QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!d.isValid()) {
    const QDate dia = QDate::fromString(t, Qt::ISODate);
    if (dia.isValid()) d = dia.startOfDay(Qt::UTC);
  }
  // Unreadable dates give nothing instead of failing, but a service item without a date is never a
  // candidate in `paraMostrar`.
  return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<QString> naoVazio(const QString &t) { return t.isEmpty() ? std::nullopt : std::optional(t); }

// A language map that is there must be an object: anything else makes the
// whole body unreadable, like text that is not JSON.
const Json *mapaDeLinguas(const Json &o, const char *chave) {
  const Json *m = membro(o, chave);
  if (m && !m->is_object())
    throw NovidadesIlegiveis(std::string("\"") + chave + "\" não é um objeto");
  return m;
}

const Json *daLingua(const Json *mapa, const char *lingua) { return mapa ? membro(*mapa, lingua) : nullptr; }

// The fields both forms share, with the version read from `campoVersao`.
Novidade comum(const Json &o, const char *campoVersao) {
  Novidade n;
  n.noAr = naoVazio(_s(o, "noAr"));
  const Json *versao = membro(o, campoVersao);
  // An item that names no version takes the one in `noAr`; a version that is present but blank
  // stays empty.
  n.versao = versao ? _s(versao) : n.noAr.value_or(QString());
  n.tipo = naoVazio(_s(o, "tipo"));
  n.id = naoVazio(_s(o, "id"));
  n.imagem = _s(o, "imagem");
  n.plataformas = _plataformas(membro(o, "plataformas"));
  return n;
}

// "12" and "012" are equal; the longer run of digits is the larger number.
int compararParte(QStringView a, QStringView b) {
  // Both "0" and a part that is not all digits become an empty view, the same value
  // `compararVersoes` passes for a missing part, so all three compare equal. Comparing lengths
  // first puts "9" before "10" without converting to an integer that could overflow.
  auto numero = [](QStringView p) -> QStringView {
    for (const QChar c : p)
      if (c < u'0' || c > u'9') return {};
    while (p.size() > 1 && p.front() == u'0') p = p.mid(1);
    return p == u"0" ? QStringView() : p;
  };
  const QStringView x = numero(a), y = numero(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// "1.4.0-beta+57" gives 1, 4, 0 and beta, and since beta counts as 0 it equals "1.4.0". The views
// point into `v`, which must outlive them.
QList<QStringView> partes(const QString &v) {
  QStringView s(v);
  const qsizetype mais = s.indexOf(u'+');
  if (mais >= 0) s = s.left(mais);
  QList<QStringView> r;
  qsizetype inicio = 0;
  // Running up to `i == s.size()` closes the last part; an empty text gives one empty part.
  for (qsizetype i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == u'.' || s[i] == u'-') {
      r << s.mid(inicio, i - inicio);
      inicio = i + 1;
    }
  }
  return r;
}

void ordenarPorVersao(QList<Novidade> &l) {
  // The sort is stable, so items of equal version keep the order in which they were joined, remote
  // before local.
  std::stable_sort(l.begin(), l.end(),
                   [](const Novidade &a, const Novidade &b) { return compararVersoes(a.versao, b.versao) > 0; });
}

// Text in the charset the answer names; UTF-8 when it names none.
QByteArray emUtf8(const QByteArray &corpo, const QByteArray &tipo) {
  const qsizetype i = tipo.toLower().indexOf("charset=");
  if (i < 0) return corpo;
  // The position comes from a lower-cased copy, but the name is cut from the original; 8 is the
  // length of "charset=". From `charset="latin1"; x=1` this leaves latin1.
  QByteArray nome = tipo.mid(i + 8).trimmed();
  if (const qsizetype fim = nome.indexOf(';'); fim >= 0) nome = nome.left(fim).trimmed();
  nome.replace('"', "");
  QStringDecoder d(nome.constData());
  // An unknown character set passes the bytes through unchanged, to be read as UTF-8.
  if (!d.isValid() || nome.compare("utf-8", Qt::CaseInsensitive) == 0) return corpo;
  return QString(d(corpo)).toUtf8();
}

} // namespace

QString Novidade::chave() const {
  // The prefix keeps a service item apart from an app item of the same version, which would
  // otherwise replace each other in `juntarNovidades`. These keys are also what the seen list
  // stores, so changing their form would show old items again.
  if (doServidor()) return QStringLiteral("srv:") + id.value_or(versao);
  return versao;
}

bool Novidade::completa() const {
  for (const char *l : kLinguas) {
    const auto it = std::find_if(textos.begin(), textos.end(), [l](const auto &p) { return p.first == QLatin1String(l); });
    if (it == textos.end() || !it->second.completo()) return false;
  }
  return true;
}

TextoNovidade Novidade::texto(const QString &lingua) const {
  // The asked language counts only when complete; after it comes Portuguese even if incomplete,
  // then the first text there is, then an empty one.
  for (const auto &[l, t] : textos)
    if (l == lingua && t.completo()) return t;
  for (const auto &[l, t] : textos)
    if (l == u"pt") return t;
  return textos.isEmpty() ? TextoNovidade{} : textos.first().second;
}

bool Novidade::valeEm(const QString &plataforma) const {
  return !plataformas || plataformas->contains(plataforma);
}

int compararVersoes(const QString &a, const QString &b) {
  const QList<QStringView> x = partes(a), y = partes(b);
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
    // The shorter version is padded with empty parts, so "1.2" equals "1.2.0".
    const int c = compararParte(i < x.size() ? x[i] : QStringView(), i < y.size() ? y[i] : QStringView());
    if (c != 0) return c;
  }
  return 0;
}

std::optional<Novidade> novidadeDoFeed(const Json &o) {
  Novidade n = comum(o, "versao");
  n.publicadoEm = data(membro(o, "publicado_em"));
  if (const Json *textos = mapaDeLinguas(o, "textos")) {
    for (const char *l : kLinguas) {
      const Json *t = daLingua(textos, l);
      if (!t || !t->is_object()) continue;
      n.textos.append({QString::fromLatin1(l), {_s(*t, "titulo"), _s(*t, "frase"), _lista(membro(*t, "itens"))}});
    }
  }
  // Only a service item may go without a version; an item with no text in a known language is
  // dropped.
  if (n.textos.isEmpty() || (n.versao.isEmpty() && n.tipo != QLatin1String("servidor"))) return std::nullopt;
  return n;
}

std::optional<Novidade> novidadeDoHistory(const Json &o) {
  Novidade n = comum(o, "version");
  if (n.versao.isEmpty() && !n.doServidor()) return std::nullopt;
  n.publicadoEm = data(membro(o, "publishedAt"));
  const Json *titulos = mapaDeLinguas(o, "titles");
  const Json *frases = mapaDeLinguas(o, "frases");
  const Json *mudancas = mapaDeLinguas(o, "changesByLanguage");
  for (const char *l : kLinguas) {
    const bool pt = qstrcmp(l, "pt") == 0;
    const Json *titulo = daLingua(titulos, l);
    const Json *frase = daLingua(frases, l);
    const Json *itens = daLingua(mudancas, l);
    // Only Portuguese falls back to the fields outside the language maps. The fallback happens
    // when the map entry is absent or null, not when it is blank.
    if (pt) {
      if (!titulo) titulo = membro(o, "title");
      if (!frase) frase = membro(o, "frase");
      if (!itens) itens = membro(o, "changes") ? membro(o, "changes") : membro(o, "notes");
    }
    TextoNovidade t{_s(titulo), _s(frase), _lista(itens)};
    // One filled field is enough to keep a language here; `completa` applies the stricter test
    // later.
    if (!t.titulo.isEmpty() || !t.frase.isEmpty() || !t.itens.isEmpty()) n.textos.append({QString::fromLatin1(l), t});
  }
  if (n.textos.isEmpty()) return std::nullopt;
  return n;
}

QList<Novidade> lerNovidades(const QByteArray &texto) {
  Json doc;
  try {
    doc = Json::parse(texto.constBegin(), texto.constEnd());
  } catch (const Json::exception &e) {
    throw NovidadesIlegiveis(e.what());
  }
  QList<Novidade> r;
  // An entry the reader can't use is skipped alone, but a language map of the wrong type throws
  // out of the loop and discards the whole body.
  auto ler = [&r](const Json &lista, auto leitor) {
    for (const Json &e : lista)
      if (e.is_object())
        if (auto n = leitor(e)) r << std::move(*n);
  };
  if (doc.is_object() && doc.contains("versoes") && doc["versoes"].is_array()) {
    ler(doc["versoes"], novidadeDoFeed);
    return r;
  }
  // Without a "versoes" array, a bare array or the "releases" member is read in the history
  // layout. Any other valid JSON gives an empty list, not a failure.
  const Json *lista = doc.is_array() ? &doc : membro(doc, "releases");
  if (lista && lista->is_array()) ler(*lista, novidadeDoHistory);
  return r;
}

QList<Novidade> juntarNovidades(const QList<Novidade> &remotas, const QList<Novidade> &locais) {
  QList<Novidade> r = remotas;
  QSet<QString> chaves;
  for (const Novidade &n : remotas) chaves.insert(n.chave());
  // Local items are checked against remote keys only, so repeats within one list remain.
  for (const Novidade &n : locais)
    if (!chaves.contains(n.chave())) r << n;
  ordenarPorVersao(r);
  return r;
}

QString linguaNovidades(const QString &locale) {
  // "pt-BR" gives "pt", "ja_JP" gives "ja" and "fr" gives "en".
  const QString l = locale.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
  return l == u"pt" || l == u"ja" ? l : QStringLiteral("en");
}

FonteNovidades::FonteNovidades(QString asset, QUrl remoto, std::chrono::milliseconds prazo, Busca busca)
    : _asset(std::move(asset)), _remoto(std::move(remoto)), _prazo(prazo),
      _busca(busca ? std::move(busca) : Busca(&FonteNovidades::_buscarHttp)) {}

QList<Novidade> FonteNovidades::_doAsset() const {
  QFile f(_asset);
  try {
    // A file that can't be opened takes the same path as one that can't be parsed: a console line
    // and an empty list, so loading goes on with the remote items.
    if (!f.open(QIODevice::ReadOnly)) throw NovidadesIlegiveis(f.errorString().toStdString());
    return lerNovidades(f.read(kMaximoDoFeed));
  } catch (const NovidadesIlegiveis &e) {
    console::escrever(QStringLiteral("novidades"), QStringLiteral("asset ") + _asset + QStringLiteral(" ilegível (") +
                                                       QString::fromUtf8(e.what()) + QLatin1Char(')'));
    return {};
  }
}

QCoro::Task<std::optional<QByteArray>> FonteNovidades::_buscarHttp(QUrl url, std::chrono::milliseconds prazo) {
  // One plain GET: no headers of its own.
  Cabecalhos nenhum;
  auto leitura = lerDocumentoPublicado(url, std::move(nenhum), prazo, kMaximoDoFeed);
  const DocumentoPublicado doc = co_await std::move(leitura);
  if (doc.status != 200) co_return std::nullopt;
  // Converted here because the JSON parser expects UTF-8 and `carregar` caches these same bytes.
  co_return emUtf8(doc.corpo, doc.tipo);
}

QCoro::Task<QList<Novidade>> FonteNovidades::carregar(Store &store) {
  const QList<Novidade> locais = _doAsset();
  std::optional<QString> falha;
  try {
    auto busca = _busca(_remoto, _prazo);
    const std::optional<QByteArray> corpo = co_await std::move(busca);
    if (corpo) {
      const QList<Novidade> remotas = lerNovidades(*corpo);
      if (!remotas.isEmpty()) {
        // The body is cached only after it parsed and gave at least one item, so an empty or
        // broken feed can't replace the last good copy.
        auto gravar = store.gravar(kCache, Json(corpo->toStdString()));
        co_await std::move(gravar);
        co_return juntarNovidades(remotas, locais);
      }
    }
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  // Only an exception is logged; a status other than 200 or an empty feed goes on to the cache
  // silently.
  if (falha)
    console::escrever(QStringLiteral("novidades"),
                      QStringLiteral("remoto falhou (") + *falha + QStringLiteral("), usando cópia local"));
  if (const auto cache = store.lerTexto(kCache)) {
    try {
      const QList<Novidade> guardadas = lerNovidades(cache->toUtf8());
      // The cached feed stands in for the remote one, so its items win over local ones with the
      // same key. If it can't be read, the local list is returned alone.
      co_return juntarNovidades(guardadas, locais);
    } catch (const NovidadesIlegiveis &) {
    }
  }
  co_return locais;
}

namespace ServicoNovidades {

QCoro::Task<QList<Novidade>> paraMostrar(FonteNovidades &fonte, Store &store, bool jaEmUso, QString versaoAtual) {
  const std::optional<QString> vista = store.lerTexto(kVersaoVista);
  auto carga = fonte.carregar(store);
  const QList<Novidade> todas = co_await std::move(carga);
  QList<Novidade> validas;
  for (const Novidade &n : todas)
    if (n.valeEm(QStringLiteral("windows")) && n.completa()) validas << n;
  const QStringList lidas = store.lerLista(kServidorVistas).value_or(QStringList());
  const QSet<QString> vistas(lidas.begin(), lidas.end());
  QList<Novidade> candidatas;
  for (const Novidade &n : validas)
    if (n.doServidor() && n.publicadoEm) candidatas << n;

  // On a first run the running version and the keys of all current service items are stored, so
  // only what arrives later will pop up.
  if (!vista && !jaEmUso) {
    auto versao = store.gravar(kVersaoVista, Json(versaoAtual.toStdString()));
    co_await std::move(versao);
    Json chaves = Json::array();
    for (const Novidade &n : candidatas) chaves.push_back(n.chave().toStdString());
    auto lidas = store.gravar(kServidorVistas, std::move(chaves));
    co_await std::move(lidas);
    co_return {};
  }

  QList<Novidade> r;
  if (!vista || compararVersoes(*vista, versaoAtual) < 0) {
    QList<Novidade> doApp;
    for (const Novidade &n : validas)
      if (!n.doServidor()) doApp << n;
    const bool temAAtual = std::any_of(doApp.begin(), doApp.end(),
                                       [&](const Novidade &n) { return compararVersoes(n.versao, versaoAtual) == 0; });
    // App items wait until the list has an entry for the running version; until then none is
    // shown, not even older unseen ones.
    if (temAAtual)
      for (const Novidade &n : doApp) {
        if (compararVersoes(n.versao, versaoAtual) > 0) continue;
        // With 1.2 seen and 1.4 running, items 1.3 and 1.4 qualify, but 1.2 and 1.5 do not. If the
        // program was in use but no seen version is stored, only the running version's item
        // qualifies.
        if (vista ? compararVersoes(n.versao, *vista) > 0 : compararVersoes(n.versao, versaoAtual) == 0) r << n;
      }
  }
  // Service items go by key, whatever the seen version is, and wait until the running version
  // reaches `noAr`, or `versao` without it. An empty version counts as 0 and never waits.
  for (const Novidade &n : candidatas)
    if (!vistas.contains(n.chave()) && compararVersoes(n.noAr.value_or(n.versao), versaoAtual) <= 0) r << n;

  // Stands in for a missing date, placing undated items behind same-version ones published after
  // 2000 began.
  const QDateTime semData(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
  std::stable_sort(r.begin(), r.end(), [&](const Novidade &a, const Novidade &b) {
    if (const int c = compararVersoes(a.versao, b.versao)) return c > 0;
    return a.publicadoEm.value_or(semData) > b.publicadoEm.value_or(semData);
  });
  // Cutting after the sort keeps the three newest.
  if (r.size() > 3) r.resize(3);
  co_return r;
}

QCoro::Task<void> marcarVista(Store &store, QString versaoAtual, QList<Novidade> mostradas) {
  const std::optional<QString> vista = store.lerTexto(kVersaoVista);
  // Running 1.4 after 1.5 was seen writes nothing, so the items of 1.5 don't return on the next
  // upgrade.
  if (!vista || compararVersoes(*vista, versaoAtual) < 0) {
    auto gravar = store.gravar(kVersaoVista, Json(versaoAtual.toStdString()));
    co_await std::move(gravar);
  }
  QStringList chaves = store.lerLista(kServidorVistas).value_or(QStringList());
  // The set answers lookups while the list keeps the stored order; adding each new key to both
  // also stops a repeat within `mostradas`.
  QSet<QString> ja(chaves.begin(), chaves.end());
  bool mudou = false;
  for (const Novidade &n : mostradas)
    if (n.doServidor() && !ja.contains(n.chave())) {
      ja.insert(n.chave());
      chaves << n.chave();
      mudou = true;
    }
  if (!mudou) co_return;
  Json lista = Json::array();
  for (const QString &c : chaves) lista.push_back(c.toStdString());
  auto gravar = store.gravar(kServidorVistas, std::move(lista));
  co_await std::move(gravar);
}

} // namespace ServicoNovidades
