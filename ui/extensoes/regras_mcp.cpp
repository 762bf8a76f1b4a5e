/*
 * Turns the saved servers, the catalogue items and the form's fields into what the tab shows and
 * into the records to save, with no state kept between calls. Servers and catalogue items are
 * filtered by the same keys, and an installed item is left out of the catalogue list. An item
 * found for a server by its slug then decides whether an update is offered. Saving goes one of two
 * ways: the form is filled by valoresIniciais and read back by registroDoFormulario, while a
 * direct installation goes through registroDaInstalacao.
 */
#include "ui/extensoes/regras_mcp.h"

#include <QLocale>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace regras_mcp {

bool combinaBusca(const QString &busca, const QString &texto) {
  const QString b = busca.trimmed().toLower();
  return b.isEmpty() || texto.toLower().contains(b);
}

// Local and remote are exact opposites here, so a server is under one or the other. An unknown key
// lets everything pass.
bool filtraServidor(const QString &filtro, const ServidorMcp &s) {
  if (filtro == u"ativas") return s.ligado;
  if (filtro == u"local") return !s.comando.isEmpty() || s.referenciaLocal;
  if (filtro == u"remoto") return s.comando.isEmpty() && !s.referenciaLocal;
  return true;
}

QList<ItemDaLoja> itensDoCatalogo(const QList<ItemDaLoja> &itens, const QList<ServidorMcp> &servidores,
                                  const QString &filtro, const QString &busca) {
  QList<ItemDaLoja> r;
  if (filtro == u"ativas") return r;
  const QString b = busca.trimmed().toLower();
  QSet<QString> slugs, nomes;
  // Both sets are needed: a server the user renamed is still recognised by its slug, and one with
  // another slug by its name.
  for (const ServidorMcp &s : servidores) {
    slugs.insert(s.slug());
    nomes.insert(s.nome);
  }
  for (const ItemDaLoja &i : itens) {
    if (i.slug == kSlugDaCasa) continue;
    if (filtro == u"local" && !i.local()) continue;
    if (filtro == u"remoto" && i.local()) continue;
    if (slugs.contains(i.slug) || nomes.contains(i.nome)) continue;  // installed already
    // Name and category are searched as one text, so a query may run from the end of the name into
    // the category.
    if (!b.isEmpty() && !(i.nome + u' ' + i.categoria).toLower().contains(b)) continue;
    r << i;
  }
  return r;
}

QStringList categorias(const QList<ItemDaLoja> &itens) {
  QStringList r;
  for (const ItemDaLoja &i : itens)
    if (!r.contains(i.categoria)) r << i.categoria;
  // Compares character codes, not the locale's order: "Zeta" comes before "alfa".
  std::sort(r.begin(), r.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
  return r;
}

// Matches by slug alone, so a server that shares only its name with an item gets no item and
// temAtualizacao answers false for it.
std::optional<ItemDaLoja> itemDaLoja(const QList<ItemDaLoja> &itens, const ServidorMcp &s) {
  const QString slug = s.slug();
  for (const ItemDaLoja &i : itens)
    if (i.slug == slug) return i;
  return std::nullopt;
}

bool temAtualizacao(const ServidorMcp &s, const std::optional<ItemDaLoja> &item) {
  if (!item || !item->instalacaoNpmGerenciada() || s.comando.isEmpty()) return false;
  const QString registrada = s.versaoCatalogo.trimmed();
  // Any difference counts, with no ordering of versions: "1.2.0" recorded against "1.1.0" in the
  // catalogue also offers an update.
  if (!registrada.isEmpty()) return registrada != item->versaoNpm;
  QString c = s.comando;
  c.replace(u'\\', u'/');
  // With no recorded version, the version must be a whole segment of the command's path.
  // "C:\mcp\1.2.0\x.js" contains "1.2.0", but a folder "11.2.0" would not match it.
  return !c.split(u'/').contains(item->versaoNpm);
}

Situacao situacao(EstadoMcp e, int ferramentas, const QString &erro) {
  switch (e) {
  case EstadoMcp::desligado: return {QStringLiteral("fraco"), QStringLiteral("Desligado")};
  case EstadoMcp::incompativel:
    return {QStringLiteral("fraco"), QStringLiteral("Incompatível neste aparelho · requer o computador onde foi instalado")};
  case EstadoMcp::conectando: return {QStringLiteral("ambar"), QStringLiteral("Conectando…")};
  case EstadoMcp::pronto: return {QStringLiteral("verde"), QString::number(ferramentas) + QStringLiteral(" ferramentas")};
  case EstadoMcp::erro: {
    QString t = erro;
    // The prefix is 11 characters long. The error text is marked as not to be translated, since it
    // isn't one of the source sentences.
    if (t.startsWith(QLatin1String("Exception: "))) t.remove(0, 11);
    return {QStringLiteral("erro"), t, false};
  }
  }
  return {};
}

QString acaoDoCartao(const ItemDaLoja &item) {
  if (!item.disponivel()) return {};
  if (item.local() && !item.compativelCom(QStringLiteral("Windows"))) return {};
  return item.exigeConfiguracao ? QStringLiteral("formulario") : QStringLiteral("instalar");
}

// Doesn't look at availability or platform; acaoDoCartao decides whether there is an action at
// all.
QString rotuloDaAcao(const ItemDaLoja &item) {
  if (item.exigeConfiguracao) return QStringLiteral("Configurar");
  return item.local() ? QStringLiteral("Instalar") : QStringLiteral("Conectar");
}

qint64 segundosDosMinutos(const QString &texto) {
  bool ok = false;
  const qint64 n = texto.trimmed().toLongLong(&ok);
  // "45" is held to 30 and gives 1800, "0" gives 60, and "2.5", an empty text or a number too
  // large to read gives 300.
  return (ok ? std::clamp<qint64>(n, 1, 30) : 5) * 60;
}

QString minutosDosSegundos(qint64 segundos) { return QString::number(std::llround(double(segundos) / 60.0)); }

// Each value comes from the saved server first, then the catalogue item, then a default. The token
// has no catalogue source, so it starts empty for a new server.
ValoresDoFormulario valoresIniciais(const std::optional<ServidorMcp> &s, const std::optional<ItemDaLoja> &item,
                                    bool utilidade) {
  ValoresDoFormulario v;
  v.nome = s ? s->nome : item ? item->nome : QString();
  v.url = s ? s->url : item ? item->url : QString();
  v.token = s ? s->token : QString();
  v.comando = s ? s->comando : item ? item->comando : QString();
  v.minutos = minutosDosSegundos(s ? s->timeoutFerramentaSegundos : 300);
  v.local = s ? !s->comando.isEmpty() : item ? !item->comando.isEmpty() : false;
  v.exclusivo = s ? s->exclusivo : item ? item->exclusivo : false;
  v.utilidade = s && utilidade;
  v.permiteProjetoLocal = s ? s->permiteProjetoLocal : item ? item->permiteProjetoLocal : false;
  v.permiteProjetoRemoto = s ? s->permiteProjetoRemoto : item ? item->permiteProjetoRemoto : false;
  return v;
}

ServidorMcp registroDoFormulario(const ValoresDoFormulario &v, const std::optional<ServidorMcp> &s,
                                 const std::optional<ItemDaLoja> &item, const QString &comandoFinal) {
  ServidorMcp r;
  r.nome = v.nome.trimmed();
  r.slugGuardado = item ? item->slug : s ? s->slug() : QString();
  // A record is either local or remote: a local one drops the address and token even when the
  // fields still hold text, a remote one drops the command.
  r.url = v.local ? QString() : v.url.trimmed();
  r.token = v.local ? QString() : v.token.trimmed();
  r.tokenNoCofre = false;
  r.comando = v.local ? comandoFinal : QString();
  r.versaoCatalogo = item ? item->versaoNpm : s ? s->versaoCatalogo : QString();
  r.ligado = true;
  r.exclusivo = v.exclusivo;
  // Exclusive use overrides both project permissions, whatever the form's switches say.
  r.permiteProjetoLocal = !v.exclusivo && v.permiteProjetoLocal;
  r.permiteProjetoRemoto = !v.exclusivo && v.permiteProjetoRemoto;
  r.timeoutFerramentaSegundos = segundosDosMinutos(v.minutos);
  return r;
}

// Installing over an existing server keeps the user's choices (name, exclusivity, permissions,
// timeout), while slug, address, command and version come from the item.
ServidorMcp registroDaInstalacao(const ItemDaLoja &item, const std::optional<ServidorMcp> &existente,
                                 const QString &comandoFinal, const QString &token) {
  ServidorMcp r;
  r.nome = existente ? existente->nome : item.nome;
  r.slugGuardado = item.slug;
  r.url = item.comando.isEmpty() ? item.url : QString();
  r.token = token;
  r.tokenNoCofre = existente ? existente->tokenNoCofre : false;
  r.comando = item.comando.isEmpty() ? QString() : comandoFinal;
  r.versaoCatalogo = item.versaoNpm;
  r.ligado = true;
  r.exclusivo = existente ? existente->exclusivo : item.exclusivo;
  r.permiteProjetoLocal = existente ? existente->permiteProjetoLocal : item.permiteProjetoLocal;
  r.permiteProjetoRemoto = existente ? existente->permiteProjetoRemoto : item.permiteProjetoRemoto;
  r.timeoutFerramentaSegundos = existente ? existente->timeoutFerramentaSegundos : 300;
  return r;
}

bool mesmaOrigem(const QString &endereco, const QString &base) {
  const QUrl a(endereco.trimmed()), b(base.trimmed());
  if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

QString bytes(qint64 n) {
  if (n < 1024) return QString::number(n) + QStringLiteral(" B");
  if (n >= 1048576) return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  return QString::number(double(n) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

} // namespace regras_mcp
