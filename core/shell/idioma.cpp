/*
 * Chooses the display language and translates Portuguese source texts through the tables of
 * tabelasDeTraducao. The choice comes from the stored preference or, when that is empty, from the
 * first device language that can be shown; aplicar is the one place that sets `_codigo`, and
 * iniciar, trocar and revisar all go through it. The shared instance also plugs itself into the
 * `traducao` hooks, so code that uses them follows each later change.
 */
#include "core/shell/idioma.h"

#include "data/base/traducao.h"

Idioma &Idioma::instance() {
  // Built once, on the first call, and never deleted, so the pointer held by the two hooks stays
  // valid until the process ends. The hooks are set here and not in the constructor: an Idioma
  // created separately leaves them alone.
  static Idioma *unico = [] {
    auto *i = new Idioma;
    traducao::codigoAtual = [i] { return i->codigo(); };
    traducao::texto = [i](const QString &s) { return i->texto(s); };
    return i;
  }();
  return *unico;
}

Idioma::Idioma() {
  idiomasDoAparelho = [] {
    const QLocale sistema = QLocale::system();
    QStringList lista = sistema.uiLanguages();
    // The locale name goes last, so it counts only when no preferred UI language can be shown.
    lista << sistema.name();
    return lista;
  };
}

// The functions are kept and called again later, so whatever they capture must outlive this
// object; the template overload captures its store by reference. Without a reader the device
// decides.
void Idioma::iniciar(std::function<QString()> lerPreferencia,
                     std::function<void(const QString &)> gravarPreferencia) {
  _lerPreferencia = std::move(lerPreferencia);
  _gravarPreferencia = std::move(gravarPreferencia);
  aplicar(_lerPreferencia ? _lerPreferencia() : QString());
}

// "pt" has no table, because the source texts are already Portuguese, so this answers false for it
// and callers test "pt" separately.
bool Idioma::temTabela(const QString &codigo) { return tabelasDeTraducao().contains(codigo); }

QString Idioma::texto(const QString &fonte) const {
  if (_codigo == QLatin1String("pt")) return fonte;
  const auto tabela = tabelasDeTraducao().constFind(_codigo);
  if (tabela == tabelasDeTraducao().constEnd()) return fonte;
  return tabela->value(fonte, fonte);
}

// An explicit code without a table, such as "fr", gives Portuguese and does not consult the
// device. Only the empty code walks the device's list: with "fr-FR" and then "es-MX", French has
// no table and is passed over, and "es" is chosen.
void Idioma::aplicar(const QString &codigo) {
  if (!codigo.isEmpty()) {
    _codigo = temTabela(codigo) ? codigo : QStringLiteral("pt");
    return;
  }
  const QStringList candidatos = idiomasDoAparelho ? idiomasDoAparelho() : QStringList();
  for (const QString &nome : candidatos) {
    const QLocale::Language lingua = QLocale(nome).language();
    // QLocale turns a name it cannot parse into the C locale, which says nothing about the
    // person's language.
    if (lingua == QLocale::C || lingua == QLocale::AnyLanguage) continue;
    const QString c = QLocale::languageToCode(lingua).toLower();
    if (c.isEmpty() || c == QLatin1String("und")) continue;
    if (c == QLatin1String("pt") || temTabela(c)) {
      _codigo = c;
      return;
    }
  }
  _codigo = QStringLiteral("pt");
}

// The code is stored as given, before aplicar replaces an unknown one. Storing the empty code is
// how the person returns to following the device.
void Idioma::trocar(const QString &codigo) {
  if (_gravarPreferencia) _gravarPreferencia(codigo);
  aplicar(codigo);
}

// A stored choice must not be overridden by a change in the device's settings, so nothing is
// applied then and the answer is false.
bool Idioma::revisar() {
  if (_lerPreferencia && !_lerPreferencia().isEmpty()) return false;
  const QString antes = _codigo;
  aplicar(QString());
  return _codigo != antes;
}

QLocale Idioma::locale() const {
  if (_codigo == QLatin1String("pt")) return QLocale(QLocale::Portuguese, QLocale::Brazil);
  return QLocale(QLocale::codeToLanguage(_codigo));
}

QList<QLocale> Idioma::locaisSuportados() const {
  QList<QLocale> lista{QLocale(QLocale::Portuguese, QLocale::Brazil)};
  // Portuguese is already first in the list with its region, and the empty code names no language,
  // so both are skipped to avoid a duplicate and a meaningless locale.
  for (const auto &[c, nome] : opcoes())
    if (!c.isEmpty() && c != QLatin1String("pt")) lista << QLocale(QLocale::codeToLanguage(c));
  return lista;
}

// Each non-empty code other than "pt" needs a table under the same code, or choosing it would show
// Portuguese. The language names are written in their own language; the first label is a source
// text with a row in the tables.
const QList<std::pair<QString, QString>> &Idioma::opcoes() {
  static const QList<std::pair<QString, QString>> lista = {
      {QString(), QStringLiteral("Como o aparelho")},
      {QStringLiteral("pt"), QStringLiteral("Português")},
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("es"), QStringLiteral("Español")},
      {QStringLiteral("ja"), QStringLiteral("日本語")},
  };
  return lista;
}

// A code that is not offered gives the empty code, so the result always matches one of the entries
// of opcoes.
QString Idioma::escolhaExibida(const QString &codigoGuardado) {
  for (const auto &[c, nome] : opcoes())
    if (c == codigoGuardado) return c;
  return {};
}

QString t(const QString &fonte) { return Idioma::instance().texto(fonte); }

// The comparison uses the Portuguese source whatever the display language is. In English, "  Nova
// conversa " becomes "New chat", while "  Viagem " only loses its spaces.
QString tituloDaConversa(const QString &titulo) {
  const QString limpo = titulo.trimmed();
  if (limpo.isEmpty() || limpo == QLatin1String("Nova conversa"))
    return t(QStringLiteral("Nova conversa"));
  return limpo;
}
