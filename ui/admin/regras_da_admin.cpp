/*
 * Turns the service's JSON answers into counters and account rows, then filters, sorts, counts and
 * words them for the administration screens. lerContas() builds the rows, with lower-case search
 * fields and device chips already prepared; visiveis(), figuras() and modelos() then work from
 * that same vector without changing it. Lists of the wrong type raise an LlmException, while most
 * malformed fields inside a row fall back to a default. Apart from constant lookup tables no state
 * is kept, and the current time is passed in by the caller.
 */
#include "ui/admin/regras_da_admin.h"

#include "data/base/formatos.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"

#include <algorithm>
#include <cmath>
#include <QHash>
#include <set>

namespace admin {

namespace {
const QString kInvalida = QStringLiteral("Resposta inválida do servidor.");
QString t(const QString &s) { return traducao::traduzir(s); }

// A present value that is not a list fails; an absent one is empty.
const Json *listaOuFalha(const Json &resposta, const char *chave) {
  // An answer that is not an object, or a JSON null under the key, also counts as absent. The
  // pointer returned points into resposta, so it is valid only while that value lives unchanged.
  if (!resposta.is_object()) return nullptr;
  const auto it = resposta.find(chave);
  if (it == resposta.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw LlmException(kInvalida);
  return &*it;
}

// A number as it comes: integers and decimals; 1e300 reads as 0 where it is
// cut to a whole number, not here.
double real(const Json &o, const char *chave) {
  const auto it = o.find(chave);
  if (it == o.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : 0;
}
qint64 inteiroCortado(double v) {
  // The bound lies just under the qint64 limit of about 9.223e18, because converting a double
  // outside the range is undefined behaviour. The fraction is dropped towards zero: -3.7 gives -3.
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
  return qint64(std::trunc(v));
}
} // namespace

QString nomeDoTom(Tom t) {
  switch (t) {
  case Tom::brand: return QStringLiteral("brand");
  case Tom::success: return QStringLiteral("success");
  case Tom::warning: return QStringLiteral("warning");
  case Tom::danger: return QStringLiteral("danger");
  case Tom::neutral: break;
  }
  return QStringLiteral("neutral");
}

Tom tomDoStatus(const std::optional<QString> &status) {
  if (!status) return Tom::neutral;
  const QString s = status->toLower();
  static const QStringList sucesso{"online", "on",     "ok",    "paid",    "done",
                                   "active", "ativo", "no ar", "aprovado"};
  static const QStringList aviso{"pending", "waiting", "aguardando", "alta", "high"};
  static const QStringList perigo{"failed", "error", "expired", "suspended", "fora", "offline"};
  // The whole text must match an entry, so "Offline" gives danger but "payment failed" stays
  // neutral.
  if (sucesso.contains(s)) return Tom::success;
  if (aviso.contains(s)) return Tom::warning;
  if (perigo.contains(s)) return Tom::danger;
  return Tom::neutral;
}

QString contagemDeResultados(int mostrados, int total) {
  if (mostrados == total)
    return QString::number(total) + u' ' + t(total == 1 ? QStringLiteral("resultado") : QStringLiteral("resultados"));
  return QString::number(mostrados) + u' ' + t(QStringLiteral("de")) + u' ' + QString::number(total);
}

int colunasDaGrade(double w, int maximo) {
  const int natural = w >= 1080 ? 5 : w >= 820 ? 4 : w >= 610 ? 3 : 1;
  // The outer limit keeps at least one column even when maximo is zero or negative. A width of 900
  // allows 4 columns, and with maximo 3 the result is 3.
  return std::max(1, std::min(natural, maximo));
}

int colunasDosAtalhos(double w) { return w >= 920 ? 2 : 1; }

Contadores contadoresDoPainel(const Json &contas, const Json &faturas, const Json &relatos, const Json &atividade) {
  Contadores c;
  // An absent list leaves its counter at 0; only a value of the wrong type throws, and then no
  // counters are returned at all.
  if (const Json *l = listaOuFalha(contas, "data")) c.contas = qint64(l->size());
  if (const Json *l = listaOuFalha(faturas, "data"))
    for (const Json &f : *l) {
      if (!f.is_object()) continue;
      const auto st = json::strOpt(f, "status");
      if (st && (*st == u"pending" || *st == u"waiting")) ++c.cobrancasPendentes;
    }
  if (const Json *l = listaOuFalha(relatos, "relatos"))
    for (const Json &r : *l) {
      if (!r.is_object()) continue;
      const auto it = r.find("aprovado");
      // A report is waiting unless "aprovado" is the boolean true: a missing key, null, 1 or the
      // text "true" all count as waiting.
      if (it == r.end() || !(it->is_boolean() && it->get<bool>())) ++c.relatosAguardando;
    }
  if (atividade.is_object()) {
    const auto r = atividade.find("resumo");
    if (r != atividade.end() && r->is_object()) {
      const auto u = r->find("usuarios_online");
      // A null count is treated like a missing one and leaves 0, whereas a text such as "5"
      // throws.
      if (u != r->end() && !u->is_null()) {
        if (!u->is_number()) throw LlmException(kInvalida);
        c.online = inteiroCortado(u->get<double>());
      }
    }
  }
  return c;
}

// Marks an account as technical by the end of its e-mail or the start of its name. The trailing
// space in each prefix matters: "QA Maria" matches and "Qatar" does not. "convidado" must be the
// entire name.
bool ehDeSistema(const QString &email, const QString &nome) {
  const QString e = email.toLower();
  const QString n = nome.toLower();
  for (const char *fim : {"@example.com", ".invalido", ".invalid", ".local"})
    if (e.endsWith(QLatin1String(fim))) return true;
  for (const char *inicio : {"qa ", "ctf ", "teste "})
    if (n.startsWith(QLatin1String(inicio))) return true;
  return n == u"convidado";
}

bool ehMinha(const QString &emailDaConta, const std::optional<QString> &emailEntrado) {
  if (!emailEntrado) return false;
  const QString eu = emailEntrado->toLower();
  // Without the empty check, an account with no e-mail would match a signed-in account that has
  // none either.
  return !eu.isEmpty() && eu == emailDaConta.toLower();
}

QString nomeDaPlataforma(const QString &p) {
  static const QHash<QString, QString> nomes{{QStringLiteral("windows"), QStringLiteral("Windows")},
                                             {QStringLiteral("macos"), QStringLiteral("macOS")},
                                             {QStringLiteral("linux"), QStringLiteral("Linux")},
                                             {QStringLiteral("android"), QStringLiteral("Android")},
                                             {QStringLiteral("ios"), QStringLiteral("iPhone")},
                                             {QStringLiteral("web"), QStringLiteral("Web")}};
  if (p.isEmpty()) return t(QStringLiteral("Aparelho"));
  // The keys are lower case, so callers lower-case the platform first, as lerAparelhos() does. An
  // unknown platform is shown as it came.
  return nomes.value(p, p);
}

namespace {
// Merges devices that share platform, country and city into one chip, online if at least one of
// them is. Here a missing or malformed list just leaves no chips instead of failing the account.
void lerAparelhos(const Json &o, Conta &c) {
  const auto it = o.find("aparelhos");
  if (it == o.end() || !it->is_array()) return;
  // Runs parallel to c.chips: the key at position i belongs to the chip at position i, so both
  // must grow together.
  QStringList chaves;
  for (const Json &a : *it) {
    if (!a.is_object()) continue;
    const QString plataforma = json::str(a, "plataforma").toLower();
    const QString pais = json::str(a, "pais").toUpper();
    const QString cidade = json::str(a, "cidade");
    const bool online = json::booleano(a, "online");
    // The separator keeps neighbouring fields apart, so that "a" with "bc" and "ab" with "c" give
    // different keys.
    const QString chave = plataforma + u'\x1f' + pais + u'\x1f' + cidade;
    const qsizetype i = chaves.indexOf(chave);
    if (i >= 0) {
      if (online) c.chips[size_t(i)].online = true;
      continue;
    }
    chaves << chave;
    QString texto = nomeDaPlataforma(plataforma);
    if (!cidade.isEmpty()) texto += QStringLiteral(" · ") + cidade;
    else if (!pais.isEmpty()) texto += QStringLiteral(" · ") + pais;
    c.chips.push_back({plataforma, texto, online});
  }
  // Cut only after the whole list is read, so a later duplicate can still turn a kept chip online.
  // Six distinct chips leave four and chipsAMais 2.
  if (c.chips.size() > 4) {
    c.chipsAMais = int(c.chips.size()) - 4;
    c.chips.resize(4);
  }
}
} // namespace

Conta lerConta(const Json &o) {
  Conta c;
  c.id = json::comoTexto(o, "id", QString());
  c.nome = json::str(o, "nome");
  c.email = json::str(o, "email");
  c.nomeMin = c.nome.toLower();
  c.emailMin = c.email.toLower();
  c.papel = json::comoTexto(o, "papel", QString());
  c.online = json::booleano(o, "online");
  // A missing or null value keeps the field's default of "1".
  if (const auto it = o.find("aparelhos_online"); it != o.end() && !it->is_null())
    c.aparelhosOnline = it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it);
  c.ativoEm = inteiroCortado(real(o, "ativo_em"));
  c.modeloBruto = json::str(o, "modelo_principal");
  c.modelo = c.modeloBruto.trimmed();
  c.chamadas30 = real(o, "chamadas_30_dias");
  c.tokens30 = real(o, "tokens_30_dias");
  c.tokensHoje = real(o, "tokens_hoje");
  c.tecnica = ehDeSistema(c.email, c.nome);
  if (QString foto = json::str(o, "foto"); foto.startsWith(u"data:image") && foto.contains(u"base64,"))
    c.foto = std::move(foto);
  lerAparelhos(o, c);
  return c;
}

std::vector<Conta> lerContas(const Json &resposta) {
  std::vector<Conta> r;
  const Json *l = listaOuFalha(resposta, "data");
  if (!l) return r;
  r.reserve(l->size());
  for (const Json &o : *l) {
    // One bad element rejects the whole answer, so a partial list is never returned.
    if (!o.is_object()) throw LlmException(kInvalida);
    r.push_back(lerConta(o));
  }
  return r;
}

// Gives positions rather than copies, so the result must be computed again whenever contas
// changes.
std::vector<int> visiveis(const std::vector<Conta> &contas, const Filtros &f) {
  const QString q = f.busca.trimmed().toLower();
  std::vector<int> r;
  r.reserve(contas.size());
  for (int i = 0; i < int(contas.size()); ++i) {
    const Conta &c = contas[size_t(i)];
    // Typing a search brings technical accounts back into view even while mostrarTecnicas is off.
    if (!f.mostrarTecnicas && q.isEmpty() && c.tecnica) continue;
    if (!q.isEmpty() && !c.nomeMin.contains(q) && !c.emailMin.contains(q)) continue;
    if (f.papel == u"admins" && !c.admin()) continue;
    if (f.papel == u"suspensas" && !c.suspensa()) continue;
    if (f.papel == u"usuarios" && (c.admin() || c.suspensa())) continue;
    if (!f.modelo.isEmpty() && c.modeloBruto != f.modelo) continue;
    if (f.vista == u"online" && !c.online) continue;
    if (f.vista == u"ranking" && c.suspensa()) continue;
    r.push_back(i);
  }
  if (f.vista == u"ranking")
    std::stable_sort(r.begin(), r.end(), [&contas](int a, int b) {
      const Conta &x = contas[size_t(a)];
      const Conta &y = contas[size_t(b)];
      if (x.chamadas30 != y.chamadas30) return x.chamadas30 > y.chamadas30;
      return x.tokens30 > y.tokens30;
    });
  return r;
}

// Counts over the full list, whatever filters are active. Technical accounts are included in the
// totals, and escondidas says how many of them visiveis() leaves out while the search is empty.
Figuras figuras(const std::vector<Conta> &contas, bool mostrarTecnicas, qint64 agoraS) {
  Figuras f;
  f.contas = qint64(contas.size());
  for (const Conta &c : contas) {
    if (c.online) ++f.online;
    // 604800 seconds are seven days, and an access exactly that old still counts.
    if (c.ativoEm >= agoraS - 604800) ++f.ativos7d;
    f.tokensHoje += inteiroCortado(c.tokensHoje);
    if (!mostrarTecnicas && c.tecnica) ++f.escondidas;
  }
  return f;
}

QStringList modelos(const std::vector<Conta> &contas) {
  // The set both removes duplicates and sorts the names; names differing only in case stay
  // separate.
  std::set<QString> s;
  for (const Conta &c : contas)
    if (!c.modelo.isEmpty()) s.insert(c.modelo);
  return QStringList(s.begin(), s.end());
}

bool selecionarFiltro(const QString &valor, QString &papel, QString &modelo) {
  // Splits at the first colon only, so a model name may contain colons: "modelo:a:b" selects
  // "a:b". An unknown kind returns false and leaves both filters untouched.
  const qsizetype i = valor.indexOf(u':');
  const QString tipo = i < 0 ? valor : valor.left(i);
  const QString arg = i < 0 ? QString() : valor.mid(i + 1);
  if (tipo == u"papel") papel = arg;
  else if (tipo == u"modelo") modelo = arg;
  else if (tipo == u"limpar") {
    papel = QStringLiteral("todos");
    modelo.clear();
  } else return false;
  return true;
}

QString ultimoAcesso(qint64 ativoEm, const QDateTime &agora) {
  if (ativoEm <= 0) return t(QStringLiteral("Nunca acessou"));
  // A time ahead of the local clock is clamped to zero and reads "agora". Divisions round down, so
  // 7500 seconds give 2 hours.
  const qint64 d = std::max<qint64>(0, agora.toSecsSinceEpoch() - ativoEm);
  if (d < 60) return t(QStringLiteral("agora"));
  if (d < 3600) return QString::number(d / 60) + u' ' + t(QStringLiteral("min atrás"));
  if (d < 86400) return QString::number(d / 3600) + QStringLiteral(" h ") + t(QStringLiteral("atrás"));
  if (d < 30 * 86400) return QString::number(d / 86400) + u' ' + t(QStringLiteral("dias atrás"));
  return QDateTime::fromSecsSinceEpoch(ativoEm).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString numero(double v) { return formatarNumero(double(inteiroCortado(v))); }

} // namespace admin
