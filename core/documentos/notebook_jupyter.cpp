/*
 * Reads and edits a Jupyter notebook cell by cell on its parsed JSON tree. The constructor checks
 * the structure and notes the text's indentation and final newline; edits then change the tree in
 * place, and serializar writes it out again in that layout. Cells are numbered from 1, and a
 * number is checked before it becomes an index. dividirFonte and juntarFonte convert between plain
 * text and the list of lines a cell stores. renderizar produces a shortened text for reading,
 * which cannot be turned back into a notebook.
 */
#include "core/documentos/notebook_jupyter.h"

#include "core/documentos/falha_de_formato.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// A string comes back without quotes, any other value as compact JSON, so the number 3 gives "3".
// Invalid UTF-8 met while dumping is replaced instead of throwing.
QString textoDe(const Json &j) {
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Null covers both a missing key and a value that is not an object, so lookups can be chained
// without type checks. The pointer leads into `j` and must not outlive it or a change to it.
const Json *membro(const Json &j, const char *chave) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(chave);
  return it == j.end() ? nullptr : &*it;
}

// Keeps at most six lines and then at most 400 characters of them. Trailing whitespace goes first
// so that blank lines at the end are not counted: ten lines of short text give the first six and
// "… (+4 linhas)".
QString cortar(const QString &texto) {
  qsizetype e = texto.size();
  while (e > 0 && texto[e - 1].isSpace()) --e;
  const QStringList linhas = texto.left(e).split(u'\n');
  QString r = linhas.mid(0, 6).join(u'\n');
  if (r.size() > 400) r = r.left(400) + QStringLiteral("…");
  if (linhas.size() > 6)
    r += QStringLiteral("\n… (+") + QString::number(linhas.size() - 6) + QStringLiteral(" linhas)");
  return r;
}

QString resumirSaida(const Json &s) {
  const Json *tipo = membro(s, "output_type");
  const QString t = tipo ? textoDe(*tipo) : QString();
  if (t == u"stream") {
    const Json *nome = membro(s, "name");
    return QStringLiteral("[") + (nome ? textoDe(*nome) : QStringLiteral("stream")) + QStringLiteral("] ") +
           cortar(NotebookJupyter::juntarFonte(membro(s, "text")));
  }
  if (t == u"error") {
    const Json *n = membro(s, "ename");
    const Json *v = membro(s, "evalue");
    return QStringLiteral("[erro] ") + (n ? textoDe(*n) : QString()) + QStringLiteral(": ") +
           cortar(v ? textoDe(*v) : QString());
  }
  if (t == u"execute_result" || t == u"display_data") {
    const Json *d = membro(s, "data");
    // Missing or malformed data becomes an empty object, so the output still gets a line, such as
    // "[display_data: ]".
    const Json dados = d && d->is_object() ? *d : Json::object();
    QStringList imagens, chaves, pecas;
    for (auto it = dados.begin(); it != dados.end(); ++it) {
      const QString k = QString::fromStdString(it.key());
      chaves << k;
      if (k.startsWith(QLatin1String("image/"))) imagens << k;
    }
    if (!imagens.isEmpty()) pecas << QStringLiteral("[imagem ") + imagens.join(QStringLiteral(", ")) + u']';
    // Plain text is preferred; HTML is only mentioned, never quoted. When neither it nor an image
    // is present, the line lists the MIME keys instead.
    if (const Json *p = membro(dados, "text/plain")) pecas << cortar(NotebookJupyter::juntarFonte(p));
    else if (membro(dados, "text/html")) pecas << QStringLiteral("[html]");
    if (pecas.isEmpty()) return u'[' + t + QStringLiteral(": ") + chaves.join(QStringLiteral(", ")) + u']';
    return pecas.join(u' ');
  }
  return u'[' + (tipo ? t : QStringLiteral("saída")) + u']';
}

// A blank type counts as not given, which leaves the default to the caller: inserir takes "code",
// substituir keeps the cell's current type. An unknown type throws.
std::optional<QString> tipoValido(const std::optional<QString> &pedido) {
  if (!pedido || pedido->trimmed().isEmpty()) return std::nullopt;
  const QString t = pedido->trimmed().toLower();
  if (t == u"code" || t == u"markdown" || t == u"raw") return t;
  throw FalhaDeFormato(QStringLiteral("Tipo de célula inválido: ") + *pedido + QStringLiteral(" (use code ou markdown)."));
}

// `m` is the highest number allowed, not always the cell count: inserir passes one more, so that a
// cell can go after the last.
void conferirIndice(int n, int m) {
  if (n >= 1 && n <= m) return;
  if (m == 0) throw FalhaDeFormato(QStringLiteral("O notebook não tem células."));
  throw FalhaDeFormato(QStringLiteral("Célula ") + QString::number(n) + QStringLiteral(" não existe: o notebook tem ") +
                       QString::number(m) + QStringLiteral(" (numeradas de 1 a ") + QString::number(m) +
                       QStringLiteral(")."));
}

// Results belong to the source that produced them, so a code cell starts again with none. In the
// other types the format has no place for these two members, so they are removed. Existing
// metadata stays.
void ajustarAoTipo(Json &c, const QString &tipo) {
  c["cell_type"] = tipo.toStdString();
  if (tipo == u"code") {
    c["execution_count"] = nullptr;
    c["outputs"] = Json::array();
  } else {
    c.erase("execution_count");
    c.erase("outputs");
  }
  if (!c.contains("metadata")) c["metadata"] = Json::object();
}

// JSON requires escaping only the quote, the backslash and control
// characters; a character XML or JSON cannot hold (a lone surrogate) is
// replaced rather than written broken.
void escreverTexto(std::string &s, const Json &j) { s += j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// `nivel` is the depth of the value being written: its children are indented one step more and its
// closing bracket returns to `nivel`. The caller has already indented the opening. With one space,
// {"a":[1]} becomes the lines `{`, ` "a": [`, `  1`, ` ]` and `}`.
void escrever(std::string &s, const Json &j, const std::string &indentacao, int nivel) {
  auto recuo = [&](int n) {
    for (int i = 0; i < n; ++i) s += indentacao;
  };
  if (j.is_object()) {
    if (j.empty()) {
      s += "{}";
      return;
    }
    s += "{\n";
    bool primeiro = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!primeiro) s += ",\n";
      primeiro = false;
      recuo(nivel + 1);
      // The key is wrapped in a Json value so that it is quoted and escaped like any other string.
      escreverTexto(s, Json(it.key()));
      s += ": ";
      escrever(s, it.value(), indentacao, nivel + 1);
    }
    s += '\n';
    recuo(nivel);
    s += '}';
  } else if (j.is_array()) {
    if (j.empty()) {
      s += "[]";
      return;
    }
    s += "[\n";
    bool primeiro = true;
    for (const Json &v : j) {
      if (!primeiro) s += ",\n";
      primeiro = false;
      recuo(nivel + 1);
      escrever(s, v, indentacao, nivel + 1);
    }
    s += '\n';
    recuo(nivel);
    s += ']';
  } else {
    escreverTexto(s, j);
  }
}

} // namespace

NotebookJupyter::NotebookJupyter(const QString &texto) {
  try {
    _doc = Json::parse(texto.toStdString());
  } catch (const Json::parse_error &e) {
    throw FalhaDeFormato(QStringLiteral("O notebook não é um JSON válido: ") + QString::fromUtf8(e.what()));
  }
  if (!_doc.is_object()) throw FalhaDeFormato(QStringLiteral("O notebook não é um objeto JSON."));
  const Json *nb = membro(_doc, "nbformat");
  // Minor versions do not matter here, and a major version above 4 passes too; _exigeId takes it
  // into account.
  if (!nb || !nb->is_number() || std::floor(nb->get<double>()) < 4)
    throw FalhaDeFormato(QStringLiteral("Só edito notebooks nbformat 4 (este é ") +
                         (nb ? textoDe(*nb) : QStringLiteral("desconhecido")) + QStringLiteral(")."));
  const Json *cells = membro(_doc, "cells");
  // _cells() relies on this check, since it fetches the member without testing for it.
  if (!cells || !cells->is_array())
    throw FalhaDeFormato(QStringLiteral("O notebook não tem a lista \"cells\"."));
  // Captures the whitespace before the first key: a text starting with `{`, a line break and two
  // spaces gives two spaces. `\s*` also absorbs the carriage return of a Windows line ending. A
  // notebook written on a single line does not match and gets one space.
  static const QRegularExpression recuo(QStringLiteral("^\\{\\s*\\n([ \\t]+)\""));
  const auto m = recuo.match(texto);
  _indentacao = m.hasMatch() ? m.captured(1) : QStringLiteral(" ");
  _comQuebraNoFim = texto.endsWith(u'\n');
}

Json &NotebookJupyter::_cells() { return _doc.at("cells"); }
const Json &NotebookJupyter::_cells() const { return _doc.at("cells"); }

int NotebookJupyter::quantidade() const { return int(_cells().size()); }

const Json &NotebookJupyter::_celula(int numero) const {
  conferirIndice(numero, quantidade());
  const Json &c = _cells()[size_t(numero - 1)];
  if (!c.is_object())
    throw FalhaDeFormato(QStringLiteral("A célula ") + QString::number(numero) + QStringLiteral(" está corrompida."));
  return c;
}

Json &NotebookJupyter::_celula(int numero) {
  // Shares the checks of the const overload. Dropping const is valid because this overload runs
  // only on a non-const notebook.
  return const_cast<Json &>(static_cast<const NotebookJupyter *>(this)->_celula(numero));
}

QString NotebookJupyter::fonteDe(int numero) const { return juntarFonte(membro(_celula(numero), "source")); }

// Cell ids belong to the format from 4.5 on: 4.4 answers false, 4.5 and 5.0 answer true. A missing
// minor version counts as older.
bool NotebookJupyter::_exigeId() const {
  const Json *nb = membro(_doc, "nbformat");
  if (nb && nb->is_number() && std::floor(nb->get<double>()) > 4) return true;
  const Json *minor = membro(_doc, "nbformat_minor");
  return minor && minor->is_number() && std::floor(minor->get<double>()) >= 5;
}

QString NotebookJupyter::_idNovo() const {
  QSet<QString> usados;
  for (const Json &c : _cells())
    if (c.is_object()) {
      const Json *id = membro(c, "id");
      // A cell without an id adds an empty string, which can never equal an eight-digit candidate.
      usados << (id ? textoDe(*id) : QString());
    }
  QString r;
  do {
    r.clear();
    for (int i = 0; i < 8; ++i) r += QChar(u"0123456789abcdef"[QRandomGenerator::global()->bounded(16)]);
  } while (usados.contains(r));
  return r;
}

void NotebookJupyter::inserir(std::optional<int> posicao, const QString &fonte, const std::optional<QString> &tipo) {
  // Without a position the cell goes to the end. With three cells, 1 to 4 are valid, and 4
  // appends. Position and type are both checked before the notebook changes.
  const int pos = posicao.value_or(quantidade() + 1);
  conferirIndice(pos, quantidade() + 1);
  const QString t = tipoValido(tipo).value_or(QStringLiteral("code"));
  Json c = Json::object();
  c["cell_type"] = t.toStdString();
  if (_exigeId()) c["id"] = _idNovo().toStdString();
  c["metadata"] = Json::object();
  c["source"] = dividirFonte(fonte);
  ajustarAoTipo(c, t);
  _cells().insert(_cells().begin() + (pos - 1), std::move(c));
}

// Works on the existing cell, so its id, metadata and other members survive. The number and the
// requested type are checked before the first write, so a failure leaves the cell as it was. A
// code cell loses its outputs even when its type stays the same.
void NotebookJupyter::substituir(int numero, const QString &fonte, const std::optional<QString> &tipo) {
  Json &c = _celula(numero);
  const auto pedido = tipoValido(tipo);
  const Json *atual = membro(c, "cell_type");
  const QString t = pedido ? *pedido : atual ? textoDe(*atual) : QStringLiteral("code");
  c["source"] = dividirFonte(fonte);
  ajustarAoTipo(c, t);
}

QString NotebookJupyter::remover(int numero) {
  // Reading the source first also validates the number, so the erase below never sees an index out
  // of range.
  const QString f = fonteDe(numero);
  _cells().erase(_cells().begin() + (numero - 1));
  return f;
}

// The whole tree is laid out anew: a list that stood on one line in the input comes out with one
// value per line.
QString NotebookJupyter::serializar() const {
  std::string s;
  escrever(s, _doc, _indentacao.toStdString(), 0);
  if (_comQuebraNoFim) s += '\n';
  return QString::fromStdString(s);
}

// Each piece keeps its own line break, as notebooks store it: "a\nb" gives "a\n" and "b", while
// "a\n" gives one piece and an empty text an empty list. Windows line endings become plain ones.
Json NotebookJupyter::dividirFonte(const QString &texto) {
  QString t = texto;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Json r = Json::array();
  qsizetype de = 0;
  while (de < t.size()) {
    const qsizetype lf = t.indexOf(u'\n', de);
    const qsizetype fim = lf == -1 ? t.size() : lf + 1;
    r.push_back(t.mid(de, fim - de).toStdString());
    de = fim;
  }
  return r;
}

// Accepts both forms the format allows, a single string or a list. List pieces are joined without
// a separator because they carry their own line breaks.
QString NotebookJupyter::juntarFonte(const Json *fonte) {
  if (!fonte) return {};
  if (fonte->is_array()) {
    QString r;
    for (const Json &l : *fonte) r += textoDe(l);
    return r;
  }
  return textoDe(*fonte);
}

QString NotebookJupyter::renderizar() const {
  // A metadata member that is not an object names no language.
  const Json *meta = membro(_doc, "metadata");
  const Json *ks = meta ? membro(*meta, "kernelspec") : nullptr;
  const Json *li = meta ? membro(*meta, "language_info") : nullptr;
  // The kernel's language comes first; language_info is the fallback when the kernel names none.
  const Json *l = ks ? membro(*ks, "language") : nullptr;
  if (!l && li) l = membro(*li, "name");
  const QString lingua = l ? textoDe(*l) : QString();
  QString r = QStringLiteral("[Notebook Jupyter com ") + QString::number(quantidade()) + QStringLiteral(" célula(s)");
  if (!lingua.isEmpty()) r += QStringLiteral(", linguagem ") + lingua;
  r += QStringLiteral(". Esta é uma leitura por célula, não o JSON do arquivo: para mudar, use editar_notebook com o "
                      "número da célula.]\n");
  int n = 0;
  for (const Json &c : _cells()) {
    // Corrupted cells are counted too, so the numbers shown are the ones the editing methods
    // accept.
    ++n;
    if (!c.is_object()) {
      r += QStringLiteral("\n### Célula ") + QString::number(n) + QStringLiteral(" [corrompida]\n");
      continue;
    }
    const Json *tipo = membro(c, "cell_type");
    const QString t = tipo ? textoDe(*tipo) : QStringLiteral("code");
    r += QStringLiteral("\n### Célula ") + QString::number(n) + QStringLiteral(" [") + t + u']';
    const Json *exec = membro(c, "execution_count");
    // A cell that has not run holds null here, and then no execution number is shown.
    if (t == u"code" && exec && !exec->is_null()) r += QStringLiteral(" (execução ") + textoDe(*exec) + u')';
    r += u'\n';
    const QString fonte = juntarFonte(membro(c, "source"));
    r += (fonte.isEmpty() ? QStringLiteral("(vazia)") : fonte) + u'\n';
    const Json *saidas = membro(c, "outputs");
    if (saidas && saidas->is_array() && !saidas->empty()) {
      r += QStringLiteral("--- saídas (") + QString::number(saidas->size()) + QStringLiteral(") ---\n");
      for (const Json &s : *saidas)
        if (s.is_object()) r += resumirSaida(s) + u'\n';
    }
  }
  qsizetype e = r.size();
  while (e > 0 && r[e - 1].isSpace()) --e;
  r.truncate(e);
  return r;
}
