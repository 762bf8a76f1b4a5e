/*
 * Keeps a list of open files and an active index for each conversation, and apart from them one
 * file for the full page. Both hashes share the key that chave works out, so a list and its index
 * must change together. The QML-facing functions turn maps and variants into structs and
 * optionals, then call the C++ ones. mostrar adds the tab and then hands over to the panel
 * callback or, without one, to the full page.
 */
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include "core/documentos/documentos.h"
#include "ui/mensagem/icones_de_arquivo.h"

#include <algorithm>

// The first of id and path that is not blank, trimmed, or else the name. Tabs are matched on this:
// two files named "a.txt" with different paths get two tabs, but two with neither id nor path
// share one.
QString ArquivoVisualizavel::identidade() const {
  if (id && !id->trimmed().isEmpty()) return id->trimmed();
  if (!caminho.trimmed().isEmpty()) return caminho.trimmed();
  return nome;
}

QString ArquivoVisualizavel::extensao() const { return Documentos::extensaoDe(nome); }
// Only an absent mime falls back to the name; one set to an empty string is kept.
QString ArquivoVisualizavel::mimeEfetivo() const { return mime.value_or(Documentos::mimeDe(nome)); }
QString ArquivoVisualizavel::tipo() const { return Documentos::rotuloDe(nome); }

QVariantMap ArquivoVisualizavel::paraMapa() const {
  QVariantMap m{{QStringLiteral("caminho"), caminho},         {QStringLiteral("nome"), nome},
                {QStringLiteral("identidade"), identidade()}, {QStringLiteral("extensao"), extensao()},
                {QStringLiteral("mimeEfetivo"), mimeEfetivo()}, {QStringLiteral("tipo"), tipo()}};
  // Unset fields get no key, so doMapa can restore them as unset. It ignores the derived keys
  // above, which are worked out again from the fields.
  if (mime) m.insert(QStringLiteral("mime"), *mime);
  if (id) m.insert(QStringLiteral("id"), *id);
  if (texto) m.insert(QStringLiteral("texto"), *texto);
  if (linha) m.insert(QStringLiteral("linha"), *linha);
  return m;
}

ArquivoVisualizavel ArquivoVisualizavel::doMapa(const QVariantMap &m) {
  ArquivoVisualizavel a;
  a.caminho = m.value(QStringLiteral("caminho")).toString();
  a.nome = m.value(QStringLiteral("nome")).toString();
  // Keeps absent apart from empty: a missing, undefined or null value gives none, while "" gives a
  // set, empty string.
  auto texto = [&m](const char *k) -> std::optional<QString> {
    const QVariant v = m.value(QString::fromLatin1(k));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
  };
  a.mime = texto("mime");
  a.id = texto("id");
  a.texto = texto("texto");
  const QVariant l = m.value(QStringLiteral("linha"));
  bool ok = false;
  const int n = l.toInt(&ok);
  if (l.isValid() && !l.isNull() && ok) a.linha = n;
  return a;
}

VisualizadoresDeArquivo::VisualizadoresDeArquivo(QObject *parent) : QObject(parent) {
  // chave calls this without testing it, and an empty std::function would throw; the default
  // answers that no conversation is open.
  conversaAberta = [] { return std::optional<QString>(); };
}

VisualizadoresDeArquivo &VisualizadoresDeArquivo::instance() {
  // Made on first use and left on the heap, so no destructor runs during static teardown at exit.
  static VisualizadoresDeArquivo *v = new VisualizadoresDeArquivo;
  return *v;
}

VisualizadoresDeArquivo *VisualizadoresDeArquivo::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the singleton and delete it with itself, while C++ code
  // still uses the same instance.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

std::unique_ptr<VisualizadoresDeArquivo> VisualizadoresDeArquivo::novo() {
  // Uses new because std::make_unique cannot reach the private constructor.
  return std::unique_ptr<VisualizadoresDeArquivo>(new VisualizadoresDeArquivo);
}

QString VisualizadoresDeArquivo::chave(const std::optional<QString> &conversa) const {
  // An id that is given wins, even an empty one. With "c1" open, none gives "c1", but "" gives
  // "_avulsa".
  const std::optional<QString> id = conversa ? conversa : conversaAberta();
  if (!id || id->isEmpty()) return QStringLiteral("_avulsa");
  return *id;
}

void VisualizadoresDeArquivo::definir(const ArquivoVisualizavel &a, const std::optional<QString> &conversa) {
  const QString k = chave(conversa);
  // Creates the list when the key is new. The reference stays valid because _abas is not touched
  // again here.
  QList<ArquivoVisualizavel> &lista = _abas[k];
  const QString identidade = a.identidade();
  const auto it = std::find_if(lista.begin(), lista.end(),
                               [&](const ArquivoVisualizavel &x) { return x.identidade() == identidade; });
  // A file already open is replaced where it stands, so its tab keeps its place while a new text
  // or line takes effect.
  if (it != lista.end()) {
    *it = a;
    _ativo[k] = int(it - lista.begin());
  } else {
    lista.push_back(a);
    // A 13th tab pushes out the first one. The index is worked out after that, so the new tab is
    // active at 11 and not 12.
    if (lista.size() > maximoDeAbas) lista.removeFirst();
    _ativo[k] = int(lista.size()) - 1;
  }
  Q_EMIT mudou();
}

int VisualizadoresDeArquivo::indiceAtivo(const std::optional<QString> &conversa) const {
  const QString k = chave(conversa);
  const auto it = _abas.constFind(k);
  // The empty case must leave here: the clamp below would get an upper bound of -1, under its
  // lower bound, which is undefined.
  if (it == _abas.cend() || it->isEmpty()) return -1;
  return std::clamp(_ativo.value(k, 0), 0, int(it->size()) - 1);
}

std::optional<ArquivoVisualizavel> VisualizadoresDeArquivo::de(const std::optional<QString> &conversa) const {
  const int i = indiceAtivo(conversa);
  if (i < 0) return std::nullopt;
  // A copy, so the caller can keep it after the tab is closed.
  return _abas.value(chave(conversa)).at(i);
}

QList<ArquivoVisualizavel> VisualizadoresDeArquivo::abas(const std::optional<QString> &conversa) const {
  return _abas.value(chave(conversa));
}

void VisualizadoresDeArquivo::focar(const QString &identidade, const std::optional<QString> &conversa) {
  const QString k = chave(conversa);
  const auto it = _abas.constFind(k);
  if (it == _abas.cend()) return;
  for (int i = 0; i < it->size(); ++i) {
    if (it->at(i).identidade() != identidade) continue;
    // The contains test matters for tab 0: a missing entry would also read as 0 and pass for
    // already focused. Focusing the active tab emits nothing.
    if (_ativo.contains(k) && _ativo.value(k) == i) return;
    _ativo[k] = i;
    Q_EMIT mudou();
    return;
  }
}

void VisualizadoresDeArquivo::fechar(const QString &identidade, const std::optional<QString> &conversa) {
  const QString k = chave(conversa);
  auto it = _abas.find(k);
  if (it == _abas.end()) return;
  int p = -1;
  for (int i = 0; i < it->size() && p < 0; ++i)
    if (it->at(i).identidade() == identidade) p = i;
  if (p < 0) return;
  it->removeAt(p);
  if (it->isEmpty()) {
    // The list and its index go together, so a conversation without tabs leaves no entry behind.
    _abas.erase(it);
    _ativo.remove(k);
  } else {
    const int a = _ativo.value(k, 0);
    // Closing a tab left of the active one shifts it: active 2, closing 0, gives 1. Closing the
    // active tab keeps the index, so its right neighbour takes over; if it was the last of four, 3
    // is clamped to 2.
    _ativo[k] = std::clamp(p < a ? a - 1 : a, 0, int(it->size()) - 1);
  }
  Q_EMIT mudou();
}

std::optional<QString> VisualizadoresDeArquivo::conversaDe(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

void VisualizadoresDeArquivo::definirDeMapa(const QVariantMap &arquivo, const QVariant &conversa) {
  definir(ArquivoVisualizavel::doMapa(arquivo), conversaDe(conversa));
}

QVariantList VisualizadoresDeArquivo::abasDe(const QVariant &conversa) const {
  QVariantList r;
  for (const ArquivoVisualizavel &a : abas(conversaDe(conversa))) r << a.paraMapa();
  return r;
}

QVariantMap VisualizadoresDeArquivo::ativaDe(const QVariant &conversa) const {
  const auto a = de(conversaDe(conversa));
  // An empty map means no tab, since a real file yields at least its fixed keys.
  return a ? a->paraMapa() : QVariantMap();
}

void VisualizadoresDeArquivo::focarEm(const QString &identidade, const QVariant &conversa) {
  focar(identidade, conversaDe(conversa));
}

void VisualizadoresDeArquivo::fecharEm(const QString &identidade, const QVariant &conversa) {
  fechar(identidade, conversaDe(conversa));
}

void VisualizadoresDeArquivo::mostrar(const ArquivoVisualizavel &a, const QString &conversa) {
  // Registered before anything is shown: the panel callback gets only the conversation, so the
  // file has to be found as its active tab.
  definir(a, conversa);
  if (mostrarNoPainel) mostrarNoPainel(conversa);
  else abrirPagina(a, conversa);
}

void VisualizadoresDeArquivo::mostrarCaminho(const QString &conversa, const QString &caminho, std::optional<int> linha) {
  ArquivoVisualizavel a;
  a.caminho = caminho;
  QString base = caminho;
  // Done on a copy; caminho keeps its separators. "C:\a\b.txt" gives the name "b.txt", and without
  // a slash lastIndexOf gives -1, so the whole text is the name.
  base.replace(u'\\', u'/');
  a.nome = base.mid(base.lastIndexOf(u'/') + 1);
  a.id = caminho;
  a.linha = linha;
  mostrar(a, conversa);
}

QString VisualizadoresDeArquivo::iconeDe(const QString &nome, bool pasta) const {
  return icones::iconeDoConjunto(icones::visualDoArquivo(nome, pasta));
}

QColor VisualizadoresDeArquivo::corDe(const QString &nome, bool escuro) const {
  return icones::visualDoArquivo(nome).corNo(escuro ? QColor(0xA9, 0xB0, 0xBE) : QColor(0x5A, 0x62, 0x72));
}

void VisualizadoresDeArquivo::abrirPagina(const ArquivoVisualizavel &a, const QString &conversa) {
  _pagina = a;
  _conversaDaPagina = conversa;
  Q_EMIT paginaMudou();
}

void VisualizadoresDeArquivo::abrirPaginaDeMapa(const QVariantMap &arquivo, const QString &conversa) {
  abrirPagina(ArquivoVisualizavel::doMapa(arquivo), conversa);
}

void VisualizadoresDeArquivo::fecharPagina() {
  // Closing when no page is open emits nothing.
  if (!_pagina) return;
  _pagina.reset();
  _conversaDaPagina.clear();
  Q_EMIT paginaMudou();
}
