/*
 * Turns the service's JSON into what an activity screen and a usage report show: accounts,
 * options, labels, orders and CSV text. lerAtividade packs the answer into one Atividade, where
 * names lie end to end in one string, each account's lists are ranges of shared arrays, and
 * repeated texts are stored once and named by their place. _usuariosVisiveis filters by comparing
 * those places and returns positions in `contas`, not copies. The report functions work on the
 * JSON directly, and some return pointers into it, so the report has to outlive their results.
 * While the answer is read, a missing or wrongly typed field falls back to a default such as 0, an
 * empty text or -1.
 */
#include "ui/operacoes/regras_da_atividade.h"

#include "data/base/traducao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace operacoes {

namespace {

// The text itself is what is looked up, decoded as UTF-8 because the literals hold accents.
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

// One null that lives as long as the program, so that campo can return a reference even when it
// finds nothing.
const Json &vazio() {
  static const Json v;
  return v;
}

// A missing key, an explicit null and a parent that is no object all read as null, so lookups can
// be nested without checks. The reference otherwise points into `o` and lives no longer than it.
const Json &campo(const Json &o, const char *chave) {
  if (!o.is_object()) return vazio();
  const auto it = o.find(chave);
  return it == o.end() ? vazio() : *it;
}

// A text as text; anything else reads as absent.
std::optional<QString> texto(const Json &v) {
  // Checked first because get would throw on another type.
  if (!v.is_string()) return std::nullopt;
  return QString::fromStdString(v.get<std::string>());
}

QString textoOuVazio(const Json &o, const char *chave) { return texto(campo(o, chave)).value_or(QString()); }

double real(const Json &v) {
  if (v.is_number_integer()) return double(v.get<qint64>());
  if (v.is_number_unsigned()) return double(v.get<quint64>());
  if (v.is_number_float()) return v.get<double>();
  return 0;
}

// Visits the objects in order and passes over other elements; anything but an array counts as
// empty. quantosObjetos applies the same test, so its counts match the visits made here.
template <typename F> void objetos(const Json &lista, F &&f) {
  if (!lista.is_array()) return;
  for (const Json &e : lista)
    if (e.is_object()) f(e);
}

} // namespace

qint64 numeroDe(const Json &v) {
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_number_unsigned()) {
    const quint64 u = v.get<quint64>();
    return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
  }
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // NaN would pass both range tests below, and converting it to an integer is undefined.
    if (std::isnan(d)) return 0;
    // The conversion is undefined outside the 64-bit range, which ends near 9.223e18. The bounds
    // sit a little inside it, so the few values in between also go to the limit.
    if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(d);
  }
  return 0;
}

QString _numero(qint64 n) {
  // The magnitude as unsigned: the smallest 64-bit number has no positive.
  const bool negativo = n < 0;
  // Unsigned subtraction wraps around: -5 is stored as 2^64 - 5, and taking that from 0 gives 5.
  const quint64 m = negativo ? quint64(0) - quint64(n) : quint64(n);
  const QString d = QString::number(m);
  QString r;
  r.reserve(d.size() + d.size() / 3 + 1);
  for (qsizetype i = 0; i < d.size(); ++i) {
    // A dot goes in wherever a multiple of three digits is left. 1234567 has seven digits, so dots
    // fall at i = 1 and i = 4, giving 1.234.567; the test on i keeps 123 from starting with one.
    if (i > 0 && (d.size() - i) % 3 == 0) r += u'.';
    r += d[i];
  }
  return negativo ? QStringLiteral("-") + r : r;
}

// Seconds since the epoch as a local time of day, without the date. The negated comparison also
// sends NaN to the dash, along with the 0 that a missing field reads as.
QString _hora(double s) {
  // The last second of the year 9999: past it the moment is no clear time.
  if (!(s >= 1) || s > 253402300799.0) return QStringLiteral("—");
  return QDateTime::fromSecsSinceEpoch(qint64(s)).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// Whole units, rounded down: 3725 gives 1h 2min, 150 gives 2min and 45 gives 45s. Hours are not
// split into days, so 90000 gives 25h 0min, and a negative span counts as 0s.
QString _duracao(qint64 s) {
  if (s < 0) s = 0;
  const qint64 h = s / 3600, m = (s % 3600) / 60;
  if (h >= 1) return QString::number(h) + QStringLiteral("h ") + QString::number(m) + QStringLiteral("min");
  if (m >= 1) return QString::number(m) + QStringLiteral("min");
  return QString::number(s) + QStringLiteral("s");
}

QString _iniciais(const QString &nome) {
  // Skipping empty parts guarantees that each word has a first character to take below; a blank
  // name has no words and gives an empty text.
  const QStringList palavras = nome.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  QString r;
  for (qsizetype i = 0; i < palavras.size() && i < 2; ++i) {
    // A whole character, a surrogate pair included.
    const QString &p = palavras[i];
    r += p.at(0).isHighSurrogate() && p.size() > 1 ? p.left(2) : p.left(1);
  }
  return r.toUpper();
}

namespace {
// Platforms, versions, plans and languages repeat across a hundred thousand
// accounts: each kept once, by its place among the repeated texts. Looked
// up by the answer's own bytes, so that a repeat allocates nothing; two
// byte strings that decode to the same text share one place.
class Repetidos {
public:
  // Appends to the caller's vector, which has to outlive this object. Entries are only added here,
  // so a place once given stays valid.
  explicit Repetidos(std::vector<QString> &textos) : _textos(textos) {}
  qint32 operator()(const std::string &v) {
    const auto it = _vistos.find(v);
    if (it != _vistos.end()) return it->second;
    const QString t = QString::fromStdString(v);
    // New bytes can still decode to a known text, as when invalid UTF-8 turns into replacement
    // characters. Filters compare places and not texts, so one text must not end up with two
    // places.
    auto lugar = _porTexto.constFind(t);
    if (lugar == _porTexto.cend()) {
      // The size before the append is the new text's index. Places start at 0, which leaves -1
      // free for absent.
      lugar = _porTexto.insert(t, qint32(_textos.size()));
      _textos.push_back(t);
    }
    return _vistos.emplace(v, *lugar).first->second;
  }
  // A text of the answer by its place; anything else reads as absent (-1).
  qint32 texto(const Json &v) { return v.is_string() ? (*this)(v.get_ref<const std::string &>()) : -1; }
  // Absent reads as the empty text.
  qint32 textoOuVazio(const Json &o, const char *chave) {
    const qint32 l = texto(campo(o, chave));
    // Gives the empty text a place of its own, so the places of platforms, versions and languages
    // are never negative and can index a table unchecked.
    return l >= 0 ? l : (*this)(std::string());
  }

private:
  std::vector<QString> &_textos;
  std::unordered_map<std::string, qint32> _vistos;
  QHash<QString, qint32> _porTexto;
};

qsizetype quantosObjetos(const Json &lista) {
  if (!lista.is_array()) return 0;
  return qsizetype(std::count_if(lista.begin(), lista.end(), [](const Json &e) { return e.is_object(); }));
}

// The account's own fields, its name and lists appended to the packed
// storage of `a`.
ContaOnline lerContaOnline(const Json &o, Atividade &a, Repetidos &um) {
  ContaOnline c;
  const QString nome = textoOuVazio(o, "nome").trimmed();
  // The start is the buffer's length before the append, in UTF-16 units: with 10 units stored, the
  // name Ana gets the range 10, 3. Taking it after the append would point past the name.
  c.nome = Faixa{quint32(a._nomes.size()), quint32(nome.size())};
  a._nomes += nome;
  // Unlike the platforms and languages below, an absent plan stays -1, so it can be told from a
  // plan given as an empty text.
  c.plano = um.texto(campo(o, "plano"));
  c.segundos = numeroDe(campo(o, "segundos_online"));
  c.aparelhos = numeroDe(campo(o, "aparelhos_online"));
  c.tokensHoje = numeroDe(campo(o, "tokens_hoje"));
  c.tokensPeriodo = numeroDe(campo(o, "tokens_periodo"));
  c.chamadas = numeroDe(campo(o, "chamadas_periodo"));
  c.vistaEm = real(campo(o, "vista_em"));
  // The range is the array's size before the reading and the growth after it: 4 stored and 2 read
  // give inicio 4 and n 2. Nothing else may append in between, or the range would take in foreign
  // entries.
  c.ambientes.inicio = quint32(a._ambientes.size());
  objetos(campo(o, "ambientes"), [&](const Json &e) {
    Atividade::AmbienteGuardado g;
    g.plataforma = um.textoOuVazio(e, "plataforma");
    g.versao = um.textoOuVazio(e, "versao");
    const Json &q = campo(e, "quantidade");
    // An environment listed without a count stands for one; an explicit 0 stays 0.
    g.quantidade = q.is_number() ? numeroDe(q) : 1;
    a._ambientes.push_back(g);
  });
  c.ambientes.n = quint32(a._ambientes.size()) - c.ambientes.inicio;
  c.linguagens.inicio = quint32(a._linguagens.size());
  objetos(campo(o, "linguagens"), [&](const Json &e) {
    a._linguagens.push_back(Atividade::LinguagemGuardada{um.textoOuVazio(e, "linguagem"), numeroDe(campo(e, "arquivos"))});
  });
  c.linguagens.n = quint32(a._linguagens.size()) - c.linguagens.inicio;
  return c;
}
} // namespace

std::optional<QString> Atividade::plano(const ContaOnline &c) const {
  if (c.plano < 0) return std::nullopt;
  return texto(c.plano);
}

Ambiente Atividade::ambiente(const ContaOnline &c, std::size_t i) const {
  // Unchecked: `i` must be below c.ambientes.n and `c` must come from this same Atividade. A
  // larger `i` would read the next account's entry or run past the array.
  const AmbienteGuardado &g = _ambientes[c.ambientes.inicio + i];
  return Ambiente{texto(g.plataforma), texto(g.versao), g.quantidade};
}

LinguagemDaConta Atividade::linguagem(const ContaOnline &c, std::size_t i) const {
  const LinguagemGuardada &g = _linguagens[c.linguagens.inicio + i];
  return LinguagemDaConta{texto(g.linguagem), g.arquivos};
}

// Walks the distinct texts one by one and matches case exactly, so it is meant to run once per
// filter and not once per account.
qint32 Atividade::lugarDe(const QString &t) const {
  const auto it = std::find(_textos.begin(), _textos.end(), t);
  return it == _textos.end() ? -1 : qint32(it - _textos.begin());
}

QStringList _nomesPlataformas(const Atividade &a, const ContaOnline &c) {
  QStringList r;
  r.reserve(qsizetype(c.ambientes.n));
  for (std::size_t i = 0; i < c.ambientes.n; ++i) r << a.texto(a.lugarDaPlataforma(c, i));
  return r;
}

QStringList _nomesLinguagens(const Atividade &a, const ContaOnline &c) {
  QStringList r;
  r.reserve(qsizetype(c.linguagens.n));
  for (std::size_t i = 0; i < c.linguagens.n; ++i) r << a.texto(a.lugarDaLinguagem(c, i));
  return r;
}

// Name, plan, languages and platforms in lower case, such as "ana pro c++ linux"; versions are
// left out. The order decides which searches with a space can span two parts, and the parts must
// stay the same as those _usuariosVisiveis tests one at a time.
QString chaveDeBusca(const Atividade &a, const ContaOnline &c) {
  return QStringList{a.nome(c).toString(), a.plano(c).value_or(QString()), _nomesLinguagens(a, c).join(u' '),
                     _nomesPlataformas(a, c).join(u' ')}
      .join(u' ')
      .toLower();
}

// Blank texts are dropped, but the others keep their exact spelling, outer spaces included,
// because the chosen option is later looked up by exact text.
QStringList _opcoes(const QList<QStringList> &textos) {
  QSet<QString> vistos;
  QStringList r;
  for (const QStringList &l : textos)
    for (const QString &s : l)
      if (!s.trimmed().isEmpty() && !vistos.contains(s)) {
        vistos.insert(s);
        r << s;
      }
  // Plain code-unit order: capitals first, no locale.
  std::sort(r.begin(), r.end(), [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
  return r;
}

Atividade lerAtividade(const Json &r) {
  Atividade a;
  const Json &resumo = campo(r, "resumo");
  a.usuariosOnline = numeroDe(campo(resumo, "usuarios_online"));
  a.aparelhosOnline = numeroDe(campo(resumo, "aparelhos_online"));
  a.tokensHoje = numeroDe(campo(resumo, "tokens_hoje"));
  if (const Json &em = campo(r, "atualizado_em"); em.is_number()) a.atualizadoEm = real(em);
  // One instance for the whole answer: a second one would not know the texts already stored and
  // would store them again under other places.
  Repetidos um(a._textos);
  const Json &data = campo(r, "data");
  // Each packed list sized once, so that none is copied as it grows: the
  // names at most their bytes, the lists their objects.
  std::size_t contas = 0, bytes = 0, ambientes = 0, linguagens = 0;
  objetos(data, [&](const Json &o) {
    ++contas;
    const Json &n = campo(o, "nome");
    // UTF-8 needs at least one byte for each UTF-16 unit (é is two bytes and one unit), so the
    // bytes bound the length from above. The squeeze after the reading gives back the excess.
    if (n.is_string()) bytes += n.get_ref<const std::string &>().size();
    ambientes += std::size_t(quantosObjetos(campo(o, "ambientes")));
    linguagens += std::size_t(quantosObjetos(campo(o, "linguagens")));
  });
  a.contas.reserve(contas);
  a._nomes.reserve(qsizetype(bytes));
  a._ambientes.reserve(ambientes);
  a._linguagens.reserve(linguagens);
  objetos(data, [&](const Json &o) { a.contas.push_back(lerContaOnline(o, a, um)); });
  a._nomes.squeeze();
  // The options, from the places the accounts name.
  std::vector<char> plano(a._textos.size()), plataforma(a._textos.size()), linguagem(a._textos.size());
  for (const ContaOnline &c : a.contas) {
    if (c.plano >= 0) plano[std::size_t(c.plano)] = 1;
    for (std::size_t i = 0; i < c.ambientes.n; ++i) plataforma[std::size_t(a.lugarDaPlataforma(c, i))] = 1;
    for (std::size_t i = 0; i < c.linguagens.n; ++i) linguagem[std::size_t(a.lugarDaLinguagem(c, i))] = 1;
  }
  const auto marcados = [&](const std::vector<char> &m) {
    QStringList r;
    for (std::size_t i = 0; i < m.size(); ++i)
      if (m[i]) r << a._textos[i];
    return _opcoes({r});
  };
  a.opcoesPlano = marcados(plano);
  a.opcoesPlataforma = marcados(plataforma);
  a.opcoesLinguagem = marcados(linguagem);
  objetos(campo(r, "modelos"), [&](const Json &o) {
    LinhaDoRanking l;
    const std::optional<QString> m = texto(campo(o, "modelo"));
    // Kept apart from the label, since a dash there could otherwise not be told from a model of
    // that name.
    l.temModelo = m.has_value();
    l.etiqueta = m.value_or(QStringLiteral("—"));
    // The two rankings fill the same row type differently: here the weight is `total`, with calls
    // and users beside it, while the languages below weigh by users, put files in `a` and leave
    // `b` at its default. Both keep the answer's order.
    l.peso = numeroDe(campo(o, "total"));
    l.a = numeroDe(campo(o, "chamadas"));
    l.b = numeroDe(campo(o, "usuarios"));
    a.modelos.push_back(std::move(l));
  });
  objetos(campo(r, "linguagens"), [&](const Json &o) {
    LinhaDoRanking l;
    l.etiqueta = texto(campo(o, "linguagem")).value_or(QStringLiteral("—"));
    l.peso = numeroDe(campo(o, "usuarios"));
    l.a = numeroDe(campo(o, "arquivos"));
    a.linguagens.push_back(std::move(l));
  });
  return a;
}

QString rotuloDaOrdem(_OrdemAtividade o) {
  // There is no default case, so a compiler can warn when an order is added without a label;
  // valorNaOrdem is built the same way and needs the same addition.
  switch (o) {
  case _OrdemAtividade::tokensHoje: return t("Tokens hoje");
  case _OrdemAtividade::tokensPeriodo: return t("Tokens no período");
  case _OrdemAtividade::tempoOnline: return t("Tempo online");
  case _OrdemAtividade::aparelhos: return t("Aparelhos");
  }
  return {};
}

qint64 valorNaOrdem(const ContaOnline &c, _OrdemAtividade o) {
  switch (o) {
  case _OrdemAtividade::tokensHoje: return c.tokensHoje;
  case _OrdemAtividade::tokensPeriodo: return c.tokensPeriodo;
  case _OrdemAtividade::tempoOnline: return c.segundos;
  case _OrdemAtividade::aparelhos: return c.aparelhos;
  }
  return 0;
}

// Returns positions in a.contas, highest value of the chosen order first. The filters combine, so
// an account has to pass each one that is set, and an empty filter or a blank search lets it
// through.
std::vector<int> _usuariosVisiveis(const Atividade &a, const FiltrosDaAtividade &f) {
  const QString q = f.busca.trimmed().toLower();
  // A text without a space matches the joined key exactly when it matches
  // one of its parts; the plans, platforms and languages repeat, so each is
  // lowered and matched once, by its place.
  const bool porPartes = !q.contains(u' ');
  // One verdict per distinct text: -1 not tested yet, 0 no match, 1 match. The type is explicitly
  // signed because plain char may be unsigned, and then -1 would never read as negative.
  std::vector<signed char> partes(a._textos.size(), -1);
  const auto casa = [&](qint32 lugar) {
    signed char &p = partes[std::size_t(lugar)];
    if (p < 0) p = a.texto(lugar).toLower().contains(q) ? 1 : 0;
    return p == 1;
  };
  // One buffer lowered in place for every name.
  QString nome;
  const auto nomeCasa = [&](QStringView v) {
    nome.resize(v.size());
    std::copy(v.begin(), v.end(), nome.begin());
    // Called on a temporary, toLower can work within the buffer it is given instead of allocating
    // one per account.
    nome = std::move(nome).toLower();
    return nome.contains(q);
  };
  const auto achada = [&](const ContaOnline &c) {
    // A search with a space may run across two parts, such as "ana pro" over name and plan, which
    // only the joined key can match.
    if (!porPartes) return chaveDeBusca(a, c).contains(q);
    if (nomeCasa(a.nome(c)) || (c.plano >= 0 && casa(c.plano))) return true;
    for (std::size_t i = 0; i < c.linguagens.n; ++i)
      if (casa(a.lugarDaLinguagem(c, i))) return true;
    for (std::size_t i = 0; i < c.ambientes.n; ++i)
      if (casa(a.lugarDaPlataforma(c, i))) return true;
    return false;
  };
  // A filter's text by its place: one no account names lets none pass.
  const qint32 plano = f.plano.isEmpty() ? -1 : a.lugarDe(f.plano);
  const qint32 linguagem = f.linguagem.isEmpty() ? -1 : a.lugarDe(f.linguagem);
  const qint32 plataforma = f.plataforma.isEmpty() ? -1 : a.lugarDe(f.plataforma);
  // This return cannot be dropped: -1 is also the place of an account without a plan, so filtering
  // by an unknown plan would otherwise list exactly those accounts.
  if ((!f.plano.isEmpty() && plano < 0) || (!f.linguagem.isEmpty() && linguagem < 0) ||
      (!f.plataforma.isEmpty() && plataforma < 0))
    return {};
  const auto temLinguagem = [&](const ContaOnline &c) {
    for (std::size_t i = 0; i < c.linguagens.n; ++i)
      if (a.lugarDaLinguagem(c, i) == linguagem) return true;
    return false;
  };
  const auto temPlataforma = [&](const ContaOnline &c) {
    for (std::size_t i = 0; i < c.ambientes.n; ++i)
      if (a.lugarDaPlataforma(c, i) == plataforma) return true;
    return false;
  };
  std::vector<std::pair<qint64, int>> r;
  r.reserve(a.contas.size());
  for (size_t i = 0; i < a.contas.size(); ++i) {
    const ContaOnline &c = a.contas[i];
    if (!q.isEmpty() && !achada(c)) continue;
    if (!f.plano.isEmpty() && c.plano != plano) continue;
    if (!f.linguagem.isEmpty() && !temLinguagem(c)) continue;
    if (!f.plataforma.isEmpty() && !temPlataforma(c)) continue;
    r.emplace_back(valorNaOrdem(c, f.ordem), int(i));
  }
  // Stable, so equal values keep the answer's order: values 5, 9, 5 give the positions 1, 0, 2.
  std::stable_sort(r.begin(), r.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
  std::vector<int> lugares;
  lugares.reserve(r.size());
  for (const auto &p : r) lugares.push_back(p.second);
  return lugares;
}

// With privacy on, the real name is not used at all and the label carries the place counted from
// 1, so place 0 reads as number 1.
QString _nome(QStringView nome, int lugar, bool privacidade) {
  if (privacidade) return t("Conta protegida") + u' ' + QString::number(lugar + 1);
  return nome.isEmpty() ? t("Conta sem nome") : nome.toString();
}

// Joins what is known: Linux, version 3.1 and a count of 2 give "Linux · v3.1 · ×2". A blank
// version is left out, as is a count of 1 or less.
QString _rotuloPlataforma(const Ambiente &a) {
  QStringList r{a.plataforma.trimmed().isEmpty() ? t("Plataforma não informada") : a.plataforma.trimmed()};
  if (!a.versao.trimmed().isEmpty()) r << QStringLiteral("v") + a.versao;
  if (a.quantidade > 1) r << QStringLiteral("×") + QString::number(a.quantidade);
  return r.join(QStringLiteral(" · "));
}

// Matches by substring and the first hit wins, so a text naming both web and Windows gets windows.
// An unknown or empty platform gets the general device icon.
QString _iconePlataforma(const QString &plataforma) {
  const QString p = plataforma.toLower();
  if (p.contains(u"android")) return QStringLiteral("android");
  if (p.contains(u"windows")) return QStringLiteral("windows");
  if (p.contains(u"linux")) return QStringLiteral("linux");
  if (p.contains(u"mac") || p.contains(u"ios")) return QStringLiteral("laptop");
  if (p.contains(u"web")) return QStringLiteral("web");
  return QStringLiteral("aparelhos");
}

// Maps the result of _iconePlataforma to a glyph's name; "aparelhos" is not in the table and comes
// out through the fallback.
QString glifoDaPlataforma(const QString &icone) {
  static const QHash<QString, QString> glifos{
      {QStringLiteral("android"), QStringLiteral("celular")}, {QStringLiteral("windows"), QStringLiteral("janela")},
      {QStringLiteral("linux"), QStringLiteral("terminal")},   {QStringLiteral("laptop"), QStringLiteral("computador")},
      {QStringLiteral("web"), QStringLiteral("navegador")}};
  return glifos.value(icone, QStringLiteral("aparelhos"));
}

QString tomDoPlano(const QString &plano) {
  const QString p = plano.toLower();
  // Tested before the others, so "Pro Max" gets warning and not brand.
  if (p.contains(u"max")) return QStringLiteral("warning");
  if (p.contains(u"plus") || p.contains(u"pro")) return QStringLiteral("brand");
  if (p.contains(u"admin")) return QStringLiteral("success");
  return QStringLiteral("neutral");
}

// ----------------------------------------------------------- usage report

QString bandeiraDoPais(const QString &codigo) {
  const QString c = codigo.toUpper();
  if (c.size() != 2 || c[0] < u'A' || c[0] > u'Z' || c[1] < u'A' || c[1] > u'Z') return QStringLiteral("🌐");
  // The offset moves A (65) to the regional indicator A (127462). BR becomes 127463 and 127479, a
  // pair that fonts may draw as a flag; the check above keeps other characters out of this sum.
  const char32_t r[2] = {char32_t(c[0].unicode()) + 127397, char32_t(c[1].unicode()) + 127397};
  return QString::fromUcs4(r, 2);
}

// Tries the asked language, then English, then Portuguese, passing over empty names, and ends with
// the bare text in `pais`.
QString _nomeDoPais(const Json &linha, const QString &idioma) {
  const Json &nomes = campo(linha, "pais_nome");
  if (nomes.is_object())
    for (const QString &c : {idioma, QStringLiteral("en"), QStringLiteral("pt")}) {
      const std::optional<QString> n = texto(campo(nomes, c.toStdString().c_str()));
      if (n && !n->isEmpty()) return *n;
    }
  return textoOuVazio(linha, "pais");
}

QString rotuloDoModo(const QString &modo) {
  if (modo == u"zade") return t("Zade");
  if (modo == u"code") return t("Code");
  if (modo == u"vexora") return t("Vexora (agente)");
  if (modo == u"ia_local") return t("IA local");
  if (modo == u"api") return t("API");
  // An unknown mode is shown under its raw key, so a new one still appears before it has a label.
  return modo;
}

QString iconeDoModo(const QString &modo) {
  if (modo == u"zade") return QStringLiteral("💬");
  if (modo == u"code") return QStringLiteral("</>");
  if (modo == u"vexora") return QStringLiteral("✦");
  if (modo == u"ia_local") return QStringLiteral("▣");
  if (modo == u"api") return QStringLiteral("{}");
  return QStringLiteral("○");
}

QString rotuloDaCidade(const Json &linha, const QString &idioma) {
  const QString cidade = textoOuVazio(linha, "cidade").trimmed();
  const QString regiao = textoOuVazio(linha, "regiao").trimmed();
  QStringList r{cidade.isEmpty() ? t("Cidade desconhecida") : cidade};
  // A region named like its city is said once: São Paulo in São Paulo gives "São Paulo, Brasil"
  // and not the name twice.
  if (!regiao.isEmpty() && regiao != cidade) r << regiao;
  const QString pais = _nomeDoPais(linha, idioma);
  if (!pais.isEmpty()) r << pais;
  return r.join(QStringLiteral(", "));
}

// The same four sections in two orders; the second one sets the order of the exported rows.
const char *const kSecoesDaTela[4] = {"modos", "plataformas", "paises", "cidades"};
const char *const kSecoesDoCsv[4] = {"paises", "cidades", "modos", "plataformas"};

// The pointers lead into `relatorio` and are not owned; a report passed as a temporary would leave
// them dangling.
std::vector<const Json *> linhasDaSecao(const Json &relatorio, const char *secao) {
  std::vector<const Json *> r;
  objetos(campo(relatorio, secao), [&](const Json &o) { r.push_back(&o); });
  return r;
}

std::vector<const Json *> maioresDaSecao(std::vector<const Json *> linhas, const QString &chave) {
  const std::string k = chave.toStdString();
  // At most 20 rows, or all of them when there are fewer. A row whose key is missing or no number
  // weighs 0, and rows of equal weight come in no fixed order.
  const size_t n = std::min<size_t>(20, linhas.size());
  auto valor = [&](const Json *o) { return real(campo(*o, k.c_str())); };
  std::partial_sort(linhas.begin(), linhas.begin() + qsizetype(n), linhas.end(),
                    [&](const Json *a, const Json *b) { return valor(a) > valor(b); });
  linhas.resize(n);
  return linhas;
}

QString _celulaCsv(const QString &s) {
  QString v = s;
  // Spreadsheets read a cell that starts like this as a formula, so an apostrophe makes it text:
  // =A1 becomes '=A1. This comes before the quoting, so that the apostrophe ends up inside the
  // quotes.
  if (!v.isEmpty() && (v[0] == u'=' || v[0] == u'+' || v[0] == u'-' || v[0] == u'@' || v[0] == u'\t' || v[0] == u'\r'))
    v.prepend(u'\'');
  // Quoted when it holds a separator, a quote or a line break, with inner quotes doubled: a"b
  // becomes "a""b". The semicolon counts too, as some regional settings split columns on it.
  if (v.contains(u'"') || v.contains(u',') || v.contains(u'\n') || v.contains(u'\r') || v.contains(u';'))
    return u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
  return v;
}

QString _celulaCsv(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return _celulaCsv(QString::fromStdString(v.get<std::string>()));
  // Numbers skip the guard, so -5 stays a number and does not become the text '-5.
  if (v.is_number()) return QString::fromStdString(v.dump());
  // A list or object as its JSON text, guarded like any text.
  return _celulaCsv(QString::fromStdString(v.dump()));
}

QString csvDoRelatorio(const Json &relatorio, const QString &idioma) {
  const QString de = _celulaCsv(campo(relatorio, "de")), ate = _celulaCsv(campo(relatorio, "ate")),
                plano = _celulaCsv(campo(relatorio, "plano"));
  QString r;
  // The byte order mark lets spreadsheet programs recognise the file as UTF-8 and show accents
  // correctly.
  r += QChar(0xFEFF);
  // These thirteen names and the appends in the loop below must keep the same order and number.
  r += QStringLiteral("secao,chave,pais,pais_nome,regiao,cidade,contas,sessoes,chamadas,tokens,de,ate,plano\r\n");
  // A missing count is written as 0, while other missing cells stay empty.
  auto numero = [](const Json &o, const char *k) {
    const Json &v = campo(o, k);
    return v.is_null() ? QStringLiteral("0") : _celulaCsv(v);
  };
  for (const char *secao : kSecoesDoCsv) {
    const QString nome = QString::fromLatin1(secao);
    for (const Json *o : linhasDaSecao(relatorio, secao)) {
      // The key identifies a row within its section. A city needs all three parts, as in
      // BR/SP/Campinas, because city names repeat between regions; a missing part leaves its
      // slash, as in BR//Campinas.
      QString chave;
      if (nome == u"paises") chave = textoOuVazio(*o, "pais");
      else if (nome == u"cidades")
        chave = textoOuVazio(*o, "pais") + u'/' + textoOuVazio(*o, "regiao") + u'/' + textoOuVazio(*o, "cidade");
      else if (nome == u"modos") chave = textoOuVazio(*o, "modo");
      else chave = textoOuVazio(*o, "plataforma");
      // Without this test _nomeDoPais would fall back to the code, and the name column would
      // merely repeat `pais`.
      const bool temNome = o->contains("pais_nome");
      r += nome;
      r += u',';
      r += _celulaCsv(chave);
      r += u',';
      r += _celulaCsv(campo(*o, "pais"));
      r += u',';
      r += temNome ? _celulaCsv(_nomeDoPais(*o, idioma)) : QString();
      r += u',';
      r += _celulaCsv(campo(*o, "regiao"));
      r += u',';
      r += _celulaCsv(campo(*o, "cidade"));
      for (const char *k : {"contas", "sessoes", "chamadas", "tokens"}) {
        r += u',';
        r += numero(*o, k);
      }
      r += u',';
      r += de;
      r += u',';
      r += ate;
      r += u',';
      r += plano;
      r += QStringLiteral("\r\n");
    }
  }
  return r;
}

QString nomeDoCsv(const QString &de, const QString &ate, const QString &plano) {
  QString base = QStringLiteral("vexora-relatorio-") + de + u'-' + ate;
  if (!plano.isEmpty()) base += u'-' + plano;
  // Replaced unit by unit, so the length stays the same: a plan "pro/plus" becomes "pro-plus", and
  // accented letters turn into hyphens too.
  for (QChar &c : base) {
    const char16_t u = c.unicode();
    const bool bom = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
                     u == u'_' || u == u'-';
    if (!bom) c = u'-';
  }
  while (base.startsWith(u'.')) base.remove(0, 1);
  // Four characters are set aside for the extension, so the whole name has at most 120. Cutting
  // before the extension is added keeps .csv intact on a long plan name.
  return base.left(120 - 4) + QStringLiteral(".csv");
}

} // namespace operacoes
