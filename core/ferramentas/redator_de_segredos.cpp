/*
 * Replaces credentials in text with a fixed marker, using regular expressions that are compiled
 * once and shared. `redigir` is the core: the message copies and the JSON walker pass their
 * strings through it, and `sanitizarDiagnostico` runs it first and then also hides e-mails, phone
 * numbers and home folders. The functions return new values and leave their input unchanged. The
 * tool loop reaches this code through the hooks that `ligarRedacaoDeSegredos` fills.
 */
#include "core/ferramentas/redator_de_segredos.h"

#include "llm/ciclo_de_ferramentas.h"

#include <QRegularExpression>

const QString RedatorDeSegredos::kMarcador = QStringLiteral("[SEGREDO REDIGIDO PELO VEXORA]");

namespace {

using O = QRegularExpression;

struct Regras {
  O pem{QStringLiteral("-----BEGIN [^\\n]*?(?:PRIVATE KEY|CERTIFICATE)[^\\n]*?-----[\\s\\S]*?"
                       "-----END [^\\n]*?(?:PRIVATE KEY|CERTIFICATE)[^\\n]*?-----"),
        O::CaseInsensitiveOption};
  // The 12-character minimum spares ordinary prose: `Basic usage` stays, while `Bearer
  // abc123def456` loses its second word.
  O bearer{QStringLiteral("\\b(Bearer|Basic)\\s+[A-Za-z0-9._~+/=-]{12,}"), O::CaseInsensitiveOption};
  O prefixos{QStringLiteral("\\b(?:sk-[A-Za-z0-9_-]{16,}|ghp_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,}|"
                            "xox[baprs]-[A-Za-z0-9-]{16,}|AKIA[A-Z0-9]{16}|AIza[A-Za-z0-9_-]{20,})\\b")};
  // Groups 1 and 2 keep the name and the separator; the value runs up to a line break, comma,
  // semicolon or closing brace. `senha = abc, x=1` keeps `senha = ` and `, x=1` around the marker.
  O atribuicao{QStringLiteral("\\b(api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|secret|token|"
                              "password|passwd|senha|authorization|cookie)\\b(\\s*[:=]\\s*)([^\\n,;}]+)"),
               O::CaseInsensitiveOption | O::MultilineOption};
  O urlComSenha{QStringLiteral("\\b([a-z][a-z0-9+.-]*://[^\\s:/@]+):([^\\s@/]{3,})@"), O::CaseInsensitiveOption};
  O email{QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b"), O::CaseInsensitiveOption};
  // Counts 8 to 15 digits with optional separators between them; the lookarounds make an unbroken
  // run of 16 digits fail whole instead of losing a part.
  O telefone{QStringLiteral("(?<!\\d)(?:\\+?\\d[\\s().-]*){8,15}(?!\\d)")};
  O pastaDoUsuario{QStringLiteral("(?:[A-Z]:\\\\Users\\\\|/home/|/Users/)[^\\\\/\\s]+"), O::CaseInsensitiveOption};
};

// Built once and kept for the life of the process.
const Regras &regras() {
  static const Regras *r = new Regras;
  return *r;
}

// Rebuilds the value recursively: strings pass through `f`, object keys are copied unchanged, and
// numbers, booleans and null come back as they were.
Json mapaJson(const Json &v, QString (*f)(const QString &)) {
  if (v.is_string()) return json::u8(f(json::qs(v.get<std::string>())));
  if (v.is_array()) {
    Json r = Json::array();
    for (const auto &e : v) r.push_back(mapaJson(e, f));
    return r;
  }
  if (v.is_object()) {
    Json r = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) r[it.key()] = mapaJson(it.value(), f);
    return r;
  }
  return v;
}

} // namespace

QString RedatorDeSegredos::redigir(const QString &texto) {
  if (texto.isEmpty()) return texto;
  const Regras &r = regras();
  QString t = texto;
  t.replace(r.pem, kMarcador);
  t.replace(r.bearer, QStringLiteral("\\1 ") + kMarcador);
  t.replace(r.prefixos, kMarcador);
  // Runs after the bearer rule and may swallow its result: `Authorization: Bearer` plus a token
  // ends as `Authorization: ` and a single marker.
  t.replace(r.atribuicao, QStringLiteral("\\1\\2") + kMarcador);
  t.replace(r.urlComSenha, QStringLiteral("\\1:") + kMarcador + QStringLiteral("@"));
  return t;
}

QString RedatorDeSegredos::sanitizarDiagnostico(const QString &texto) {
  const Regras &r = regras();
  // Secrets go first, because a phone or e-mail replacement inside a key or a URL password would
  // break the text their patterns need.
  QString t = redigir(texto);
  t.replace(r.email, QStringLiteral("[E-MAIL REDIGIDO]"));
  t.replace(r.telefone, QStringLiteral("[TELEFONE REDIGIDO]"));
  t.replace(r.pastaDoUsuario, QStringLiteral("[PASTA DO USUÁRIO]"));
  return t;
}

Json RedatorDeSegredos::_segredoJson(const Json &valor) { return mapaJson(valor, &RedatorDeSegredos::redigir); }

Json RedatorDeSegredos::jsonSeguro(const Json &valor) {
  return mapaJson(valor, &RedatorDeSegredos::sanitizarDiagnostico);
}

QString RedatorDeSegredos::codificarDiagnostico(const Json &mapa) {
  // Invalid UTF-8 becomes the replacement character here, where the default handler would throw.
  return json::qs(jsonSeguro(mapa).dump(2, ' ', false, Json::error_handler_t::replace));
}

PedidoFerramenta RedatorDeSegredos::_pedido(const PedidoFerramenta &p) {
  PedidoFerramenta r = p;
  r.argumentos = _segredoJson(p.argumentos);
  r.argumentosBrutos = redigir(p.argumentosBrutos);
  return r;
}

RespostaFerramenta RedatorDeSegredos::_resposta(const RespostaFerramenta &x) {
  RespostaFerramenta r = x;
  r.texto = redigir(x.texto);
  r.detalhe = redigir(x.detalhe);
  r.diff = redigir(x.diff);
  return r;
}

std::vector<OutMessage> RedatorDeSegredos::mensagens(const std::vector<OutMessage> &lista) {
  std::vector<OutMessage> r;
  r.reserve(lista.size());
  for (const OutMessage &m : lista) {
    OutMessage c = m;
    c.texto = redigir(m.texto);
    for (auto &p : c.pedidos) p = _pedido(p);
    for (auto &x : c.respostas) x = _resposta(x);
    r.push_back(std::move(c));
  }
  return r;
}

void ligarRedacaoDeSegredos() {
  RedacaoDeSegredos &r = redacaoDeSegredos();
  r.mensagens = [](const std::vector<OutMessage> &m) { return RedatorDeSegredos::mensagens(m); };
  r.texto = [](const QString &t) -> std::optional<QString> { return RedatorDeSegredos::redigir(t); };
}
