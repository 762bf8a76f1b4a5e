/*
 * Turns a base address into the address of an MCP catalogue, downloads the document and parses it
 * into the items on offer. buscarLojaMcpDetalhado drives the chain: enderecoDaLojaMcp vets the
 * address, the body is read under a size and time limit, and lerLojaMcp parses it on a pool
 * thread. A refused address, a failed request and a malformed document end in the same result, an
 * empty list with kFalhaDaLojaMcp in erro. The last three functions stand apart from the download:
 * they match a skill's JSON to an installed server by normalised names.
 */
#include "core/extensoes/loja_mcp.h"

#include "core/extensoes/catalogo_habilidades.h"

#include "llm/http.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QString texto(const Json &j, const char *chave, const QString &padrao = {}) {
  return json::comoTexto(j, chave, padrao);
}

// A flag counts only as a real JSON boolean: the string "true", the number 1 and a missing key
// read as false.
bool verdade(const Json &j, const char *chave) {
  const auto i = j.find(chave);
  return i != j.end() && i->is_boolean() && i->get<bool>();
}

// An array, or null and missing as none; anything else is a malformed item.
const Json *lista(const Json &j, const char *chave) {
  const auto i = j.find(chave);
  if (i == j.end() || i->is_null()) return nullptr;
  // The exception carries the key, but lerLojaMcp drops it: one list of the wrong kind fails the
  // whole catalogue.
  if (!i->is_array()) throw std::invalid_argument(chave);
  return &*i;
}

QString textoDoValor(const Json &v) { return v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v); }

} // namespace

FerramentaDaLoja FerramentaDaLoja::fromJson(const Json &j) {
  if (!j.is_object()) throw std::invalid_argument("ferramenta");
  return FerramentaDaLoja{texto(j, "nome"), texto(j, "descricao")};
}

ItemDaLoja ItemDaLoja::fromJson(const Json &j) {
  if (!j.is_object()) throw std::invalid_argument("item");
  ItemDaLoja i;
  i.slug = texto(j, "slug");
  i.nome = texto(j, "nome");
  i.descricao = texto(j, "descricao");
  i.categoria = texto(j, "categoria");
  // Normalised here because itemPertenceAoCatalogoMcp compares exactly: " Publica " must become
  // "publica". The fallback "fechada" keeps an item without this field out of the offer.
  i.visibilidade = texto(j, "visibilidade", QStringLiteral("fechada")).trimmed().toLower();
  i.url = texto(j, "url");
  i.comando = texto(j, "comando");
  i.pacoteNpm = texto(j, "pacote_npm");
  i.versaoNpm = texto(j, "versao_npm");
  i.binNpm = texto(j, "bin_npm");
  i.usaConta = verdade(j, "usa_conta");
  i.recomendado = verdade(j, "recomendado");
  i.exclusivo = verdade(j, "exclusivo");
  i.permiteProjetoLocal = verdade(j, "permite_projeto_local");
  i.permiteProjetoRemoto = verdade(j, "permite_projeto_remoto");
  if (const Json *f = lista(j, "ferramentas"))
    for (const Json &t : *f) i.ferramentas << FerramentaDaLoja::fromJson(t);
  i.revisor = texto(j, "revisor");
  i.revisadoEm = texto(j, "revisado_em");
  if (const Json *p = lista(j, "plataformas"))
    for (const Json &v : *p) i.plataformas << textoDoValor(v);
  i.requisitos = texto(j, "requisitos");
  i.exigeConfiguracao = verdade(j, "exige_configuracao");
  i.estado = texto(j, "estado", QStringLiteral("disponivel"));
  return i;
}

// An empty platform list matches nothing, unlike a plugin manifest, where an empty list means no
// restriction.
bool ItemDaLoja::compativelCom(const QString &plataforma) const {
  const QString alvo = plataforma.trimmed().toLower();
  for (const QString &p : plataformas)
    if (p.trimmed().toLower() == alvo) return true;
  return false;
}

// The slugs listed here stay out even when they are public. The slug is normalised before the
// lookup, while visibilidade is compared as it stands and relies on fromJson having lowered it.
bool itemPertenceAoCatalogoMcp(const ItemDaLoja &item) {
  if (item.visibilidade != u"publica") return false;
  static const QStringList fora{QStringLiteral("vexora_casa"),   QStringLiteral("vexora_gmail"),
                                QStringLiteral("vexora_agenda"), QStringLiteral("vexora_drive"),
                                QStringLiteral("vexora_github"), QStringLiteral("playwright")};
  return !fora.contains(item.slug.trimmed().toLower());
}

ResultadoLojaMcp lerLojaMcp(const QByteArray &corpo) {
  const ResultadoLojaMcp falha{{}, kFalhaDaLojaMcp};
  // Malformed UTF-8 is replaced, as a lenient decoder would.
  const auto doc = json::ler(QString::fromUtf8(corpo));
  if (!doc || !doc->is_object()) return falha;
  const auto s = doc->find("servidores");
  // No list at all is a valid, empty catalogue: the result has no items and no erro. A list of
  // another kind is a failure.
  if (s == doc->end() || s->is_null()) return {};
  if (!s->is_array()) return falha;
  ResultadoLojaMcp r;
  try {
    for (const Json &e : *s) {
      ItemDaLoja item = ItemDaLoja::fromJson(e);
      // The filter runs after parsing, so a malformed item fails the document even if it would
      // have been left out.
      if (itemPertenceAoCatalogoMcp(item)) r.itens << std::move(item);
    }
  } catch (const std::exception &) {
    return falha;
  }
  return r;
}

// Only scheme, host and port of the base survive: a base with port 8443 and path /api gives port
// 8443 and path /mcp/catalogo.json.
QString enderecoDaLojaMcp(const QString &baseUrl) {
  const QUrl base(baseUrl.trimmed(), QUrl::StrictMode);
  if (!base.isValid() || base.host().isEmpty()) return {};
  const QString esquema = base.scheme().toLower();
  // The catalogue decides what code is installed: plain http only here.
  if (esquema != u"https" && !(esquema == u"http" && CercaMcp::ehDaPropriaMaquina(base.host()))) return {};
  QUrl u;
  u.setScheme(esquema);
  u.setHost(base.host());
  if (base.port() != -1) u.setPort(base.port());
  u.setPath(QStringLiteral("/mcp/catalogo.json"));
  return u.toString(QUrl::FullyEncoded);
}

// The address is taken by value because the coroutine outlives the call expression; a reference
// could dangle after the first wait.
QCoro::Task<ResultadoLojaMcp> buscarLojaMcpDetalhado(QString baseUrl) {
  const QString endereco = enderecoDaLojaMcp(baseUrl);
  if (endereco.isEmpty()) co_return ResultadoLojaMcp{{}, kFalhaDaLojaMcp};
  try {
    ClienteHttp cliente = newClient();
    PedidoHttp pedido;
    pedido.url = QUrl(endereco);
    const auto inicio = std::chrono::steady_clock::now();
    auto resposta = co_await sendOrThrow(*cliente, pedido, {}, 10000ms);
    if (resposta->status() >= 400) co_return ResultadoLojaMcp{{}, kFalhaDaLojaMcp};
    // Both waits share one budget of 10000 ms: if the headers took 3000 ms, the body gets 7000.
    // The floor of 1 ms keeps the limit positive once the budget is spent.
    const auto resta = std::max(std::chrono::milliseconds(1),
                                10000ms - std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - inicio));
    const QByteArray corpo = co_await resposta->lerTudo(resta, kMaximoDaLojaMcp);
    // A body may reach 8 MiB, so it is parsed away from the calling thread. lerLojaMcp changes no
    // shared state, which makes this possible.
    QFuture<ResultadoLojaMcp> leitura = QtConcurrent::run(lerLojaMcp, corpo);
    const ResultadoLojaMcp r = co_await leitura;
    co_return r;
  } catch (const std::exception &) {
    co_return ResultadoLojaMcp{{}, kFalhaDaLojaMcp};
  }
}

// Each run of characters outside a-z and 0-9 becomes one underscore, and those at the ends are
// dropped: "Meu Servidor!" gives "meu_servidor". Accented letters count as outside, so "Ação"
// gives "a_o".
QString _identidadeMcp(const QString &texto) {
  static const QRegularExpression fora(QStringLiteral("[^a-z0-9]+"));
  QString s = texto.toLower();
  s.replace(fora, QStringLiteral("_"));
  while (s.startsWith(u'_')) s.remove(0, 1);
  while (s.endsWith(u'_')) s.chop(1);
  return s;
}

std::optional<QString> servidorMcpDaHabilidade(const Json &habilidade) {
  const QString proprio = json::comoTexto(habilidade, "mcp_servidor", QString()).trimmed();
  // A server named by the skill itself wins over the one looked up from its id.
  if (!proprio.isEmpty()) return proprio;
  return servidorNativoDaHabilidade(json::comoTexto(habilidade, "id", QString()));
}

// The skill's key may match the server's slug, its name or the last path segment of its URL, each
// compared in normalised form. "meu-servidor" therefore matches a server named "Meu Servidor".
bool habilidadePertenceAoServidorMcp(const Json &habilidade, const ServidorMcp &servidor) {
  const auto chave = servidorMcpDaHabilidade(habilidade);
  if (!chave || chave->isEmpty()) return false;
  QStringList identidades{_identidadeMcp(servidor.slug()), _identidadeMcp(servidor.nome)};
  const QUrl u(servidor.url);
  if (u.isValid() && !u.scheme().isEmpty()) {
    // Empty parts are skipped, so a path of "/mcp/agenda/" still yields "agenda".
    const QStringList partes = u.path().split(u'/', Qt::SkipEmptyParts);
    if (!partes.isEmpty()) identidades << _identidadeMcp(partes.last());
  }
  return identidades.contains(_identidadeMcp(*chave));
}
