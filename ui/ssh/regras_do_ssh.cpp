/*
 * Computes the paths, keys, labels and projects of the SSH and sharing screens from the arguments
 * alone, apart from the translation and the local time zone. Paths are treated as text and never
 * checked against a server. The session functions depend on one key format: indexar files entries
 * under chaveDoEndpoint and sessaoDe looks them up through it, so a change to that format must
 * stay in that one function.
 */
#include "ui/ssh/regras_do_ssh.h"

#include "core/conversa/traducao.h"
#include "core/terminal/falhas_ssh.h"

#include <QUrl>
#include <algorithm>

namespace regras_ssh {

// "/" with "home" gives "/home", and "/home" with "ana" gives "/home/ana"; without the check the
// root would give "//home".
QString juntar(const QString &aqui, const QString &nome) {
  if (aqui.endsWith(u'/')) return aqui + nome;
  return aqui + u'/' + nome;
}

// Trailing slashes go first, or "/home/ana/" would lose only its slash; it gives "/home". For
// "/home" the last slash is at 0, so the result is "/", and the root stays the root.
QString acima(const QString &aqui) {
  if (aqui.isEmpty() || aqui == u"/") return QStringLiteral("/");
  QString s = aqui;
  while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
  const qsizetype barra = s.lastIndexOf(u'/');
  return barra > 0 ? s.left(barra) : QStringLiteral("/");
}

QStringList ordenar(QStringList nomes) {
  // Stable, so names that differ only in case, such as "Docs" and "docs", keep the order they were
  // listed in.
  std::stable_sort(nomes.begin(), nomes.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
  return nomes;
}

QString erroDaListagem(const QString &falha) {
  if (falha.toLower().contains(QLatin1String("permission"))) return traduzir("Sem permissão para ver esta pasta.");
  return semPrefixoDeExcecao(falha);
}

// User and host are lower-cased so that spelling doesn't split a session from its project: "Ana",
// "Casa" and 22 give "endpoint:ana@casa:22".
QString chaveDoEndpoint(const QString &usuario, const QString &host, int porta) {
  return QStringLiteral("endpoint:") + usuario.toLower() + u'@' + host.toLower() + u':' + QString::number(porta);
}

// A listing of another shape gives an empty index, and entries that aren't objects are skipped.
// When two entries share a key, the later one replaces the earlier.
IndiceDeSessoes indexar(const Json &listagem) {
  IndiceDeSessoes r;
  if (!listagem.is_object()) return r;
  const auto dados = listagem.find("data");
  if (dados == listagem.end() || !dados->is_array()) return r;
  for (const Json &e : *dados) {
    if (!e.is_object()) continue;
    const QString id = json::comoTexto(e, "conexao_id").value_or(QString());
    if (!id.isEmpty()) r.insert(id, e);
    const QString host = json::comoTexto(e, "host").value_or(QString()).toLower();
    const QString usuario = json::comoTexto(e, "usuario").value_or(QString()).toLower();
    const auto p = e.find("porta");
    // A missing or unreadable port counts as 22, so the entry still matches a project on that
    // port.
    const qint64 porta = p != e.end() ? json::comoInteiro(*p).value_or(22) : 22;
    // Both parts are required, or incomplete entries would overwrite each other under a key such
    // as "endpoint:@:22".
    if (!host.isEmpty() && !usuario.isEmpty()) r.insert(chaveDoEndpoint(usuario, host, int(porta)), e);
  }
  return r;
}

std::optional<Json> sessaoDe(const IndiceDeSessoes &indice, const Projeto &c) {
  // An empty reference or name finds nothing, since indexar never files an entry under an empty
  // key.
  for (const QString &k : {c.referenciaCofreSsh(), c.nome,
                           chaveDoEndpoint(c.usuario.trimmed(), c.host.trimmed(), c.porta)}) {
    const auto it = indice.constFind(k);
    if (it != indice.cend()) return *it;
  }
  return std::nullopt;
}

// What this device is doing comes first: the service's session only counts when there is neither a
// connection nor an attempt here.
EstadoDoCartao estadoDoCartao(bool conectado, bool conectando, const std::optional<Json> &sessao) {
  if (conectado) return EstadoDoCartao::conectado;
  if (conectando) return EstadoDoCartao::conectando;
  if (sessao && json::comoTexto(*sessao, "estado").value_or(QString()) == u"ligada") return EstadoDoCartao::naNuvem;
  return EstadoDoCartao::desconectado;
}

QString rotuloDoEstado(EstadoDoCartao e) {
  switch (e) {
  case EstadoDoCartao::conectado: return traduzir("Conectado");
  case EstadoDoCartao::conectando: return traduzir("Conectando…");
  case EstadoDoCartao::naNuvem: return traduzir("De pé na nuvem");
  case EstadoDoCartao::desconectado: break;
  }
  return traduzir("Desconectado");
}

QString quemSegura(const Projeto &c, const std::optional<Json> &sessao, const QString &esteComputador) {
  if (c.hospedadoNaNuvem()) {
    const QString nuvem = traduzir("Nuvem do Vexora") + QStringLiteral(" · ");
    if (!sessao) return nuvem + traduzir("sem sessão");
    const QString estado = json::comoTexto(*sessao, "estado").value_or(QString());
    const QString erro = json::comoTexto(*sessao, "erro").value_or(QString());
    // The error replaces the state only when the session isn't "ligada"; without an error text the
    // raw state is shown.
    return nuvem + (estado != u"ligada" && !erro.isEmpty() ? erro : estado);
  }
  if (c.dono.isEmpty()) return traduzir("Este aparelho");
  if (c.dono == esteComputador) return traduzir("Este computador");
  return c.dono;
}

QString enderecoDoCartao(const Projeto &c) {
  return c.usuario + u'@' + c.host + (c.porta == 22 ? QString() : u':' + QString::number(c.porta));
}

// Only 1 is singular, so zero reads "0 conexões".
QString contagemDeConexoes(int n) {
  return QString::number(n) + u' ' + (n == 1 ? traduzir("conexão") : traduzir("conexões"));
}

QString contagemDeConversas(int n) {
  return QString::number(n) + u' ' + (n == 1 ? traduzir("conversa aqui") : traduzir("conversas aqui"));
}

QString ultimaConexao(const QDateTime &quando, std::optional<std::chrono::milliseconds> latencia) {
  QString r = traduzir("Última conexão") + QStringLiteral(": ") + quando.toLocalTime().toString(QStringLiteral("dd/MM hh:mm"));
  if (latencia)
    r += QStringLiteral(" · ") + traduzir("Latência") + QStringLiteral(": ") + QString::number(latencia->count()) +
         QStringLiteral(" ms");
  return r;
}

// Path, query and user information are dropped. Without an explicit port b.port() is -1, which
// setPort takes as no port, so none is written.
QString origemDe(const QString &base) {
  const QUrl b(base.trimmed());
  QUrl u;
  u.setScheme(b.scheme());
  u.setHost(b.host());
  u.setPort(b.port());
  return u.toString();
}

QString naoConsegui(const QString &falha) { return traduzir("Não consegui") + QStringLiteral(": ") + semPrefixoDeExcecao(falha); }

QString nomeDoProjetoRemoto(const QString &caminho) {
  const QStringList partes = caminho.split(u'/', Qt::SkipEmptyParts);
  return partes.isEmpty() ? caminho : partes.last();
}

// Handles both separators: "C:\Fotos\" gives "Fotos". Without a separator corte is -1 and the
// whole text is kept; a lone "/" gives an empty name.
QString nomeDaPasta(const QString &caminho) {
  QString s = caminho;
  while (s.size() > 1 && (s.endsWith(u'/') || s.endsWith(u'\\'))) s.chop(1);
  const qsizetype corte = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
  return s.mid(corte + 1);
}

QList<AparelhoNaRede> semOProprio(const QList<AparelhoNaRede> &achados, int portaPropria) {
  if (portaPropria == 0) return achados;
  QList<AparelhoNaRede> r;
  for (const AparelhoNaRede &a : achados)
    if (a.porta != portaPropria) r << a;
  return r;
}

QString subtituloDoAparelho(const AparelhoNaRede &a) {
  return a.pasta.isEmpty() ? a.endereco : a.pasta + QStringLiteral(" · ") + a.endereco;
}

// The folder name the pairing returned wins over the one the search found. Without a client the
// key stays empty.
Projeto projetoDoPareamento(const ResultadoDoPareamento &r, const AparelhoNaRede &a) {
  Projeto p;
  p.nome = r.pasta.isEmpty() ? a.pasta : r.pasta;
  p.caminho = r.raiz;
  p.onde = OndeMora::rede;
  p.host = a.endereco;
  p.porta = a.porta;
  p.dono = r.aparelho;
  p.ficha = r.cliente ? r.cliente->chave() : QString();
  return p;
}

} // namespace regras_ssh
