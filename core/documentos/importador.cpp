/*
 * Finds conversation logs that other assistants left on disk and turns them into ConversaDeFora
 * records with a title, a stable key and a list of (role, text) pairs. A source from _fontes gives
 * folders and extensions, _arquivosDe lists the matching files, and _lerArquivo parses one into a
 * Leitura, either line by line or as a whole JSON document. Both parsers pass messages through
 * acrescentar, which drops blanks, injected context and doubled records. procurar and ler run this
 * work on a worker thread over a copy of the Importador. idLocal then derives an id from source
 * and key, which ler uses to keep a single copy of a session.
 */
#include "core/documentos/importador.h"

#include "data/base/console.h"
#include "data/base/json.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>

namespace {

QString sha256Hex(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Any decoded value as text: a string as is, a number or a boolean as its
// JSON text; null and missing count as absent.
std::optional<QString> comoTexto(const Json &v) {
  if (v.is_null() || v.is_discarded()) return std::nullopt;
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qtexto(v);
}

// Treats a JSON null like a missing key, so callers can chain alternative names with a plain
// pointer test. The pointer refers into `o` and is valid only while `o` lives unchanged.
const Json *campo(const Json &o, const char *chave) {
  if (!o.is_object()) return nullptr;
  const auto i = o.find(chave);
  if (i == o.end() || i->is_null()) return nullptr;
  return &*i;
}

// The order of `chaves` is the priority, and blank values are passed over: {"title": "  ", "name":
// "Plan"} asked for title then name gives "Plan". Numbers count too, so an id of 42 becomes "42".
std::optional<QString> primeiroTexto(const Json &o, std::initializer_list<const char *> chaves) {
  for (const char *c : chaves) {
    const Json *v = campo(o, c);
    if (!v) continue;
    const auto t = comoTexto(*v);
    if (t && !t->trimmed().isEmpty()) return t->trimmed();
  }
  return std::nullopt;
}

// Flattens the shapes a message body can take: a string, a list of parts, or an object wrapping
// either. The list [{"type":"text","text":"a"}, {"type":"image"}, "b"] gives "a\nb". Anything
// else, such as a number, gives an empty string, which acrescentar later discards.
QString texto(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_array()) {
    QStringList pecas;
    for (const Json &e : v) {
      QString peca;
      if (e.is_string()) {
        peca = json::qs(e.get<std::string>());
      } else if (e.is_object()) {
        const Json *t = campo(e, "type");
        const QString tipo = t ? comoTexto(*t).value_or(QString()).toLower() : QString();
        // Gemini CLI writes its text parts with no type at all.
        const bool semTipo = !t && campo(e, "text");
        // Parts of another type, and untyped ones without "text", are left out so that they do not
        // end up in the words of the conversation.
        if (!semTipo && tipo != u"text" && tipo != u"input_text" && tipo != u"output_text") continue;
        const Json *x = campo(e, "text");
        if (!x) x = campo(e, "content");
        peca = x ? comoTexto(*x).value_or(QString()) : QString();
      } else {
        continue;
      }
      if (!peca.trimmed().isEmpty()) pecas << peca;
    }
    return pecas.join(u'\n');
  }
  if (v.is_object()) {
    if (const Json *x = campo(v, "text")) return texto(*x);
    if (const Json *x = campo(v, "content")) return texto(*x);
  }
  return {};
}

// Maps the various role words onto "user" and "assistant"; any other role, such as "system",
// yields nullopt and the message is dropped. `padrao` counts only when the message has neither
// "role" nor "type". Since campo skips nulls, {"role":"model","content":null,"text":"oi"} gives
// ("assistant", "oi").
std::optional<QPair<QString, QString>> mensagemGenerica(const Json &m, const QString &padrao = {}) {
  const Json *r = campo(m, "role");
  if (!r) r = campo(m, "type");
  const QString palavra = (r ? comoTexto(*r).value_or(QString()) : padrao).toLower();
  QString papel;
  if (palavra == u"user" || palavra == u"human" || palavra == u"input")
    papel = QStringLiteral("user");
  // Gemini CLI names its own turns "gemini".
  else if (palavra == u"assistant" || palavra == u"model" || palavra == u"agent" || palavra == u"output" ||
           palavra == u"gemini")
    papel = QStringLiteral("assistant");
  else
    return std::nullopt;
  const Json *t = campo(m, "content");
  if (!t) t = campo(m, "message");
  if (!t) t = campo(m, "text");
  return QPair<QString, QString>(papel, t ? texto(*t) : QString());
}

// Recognises a message in one record of a line-by-line log; nullopt means the record holds
// something else and is skipped.
std::optional<QPair<QString, QString>> mensagemDoEvento(const Json &r, const QString &fonte) {
  const Json *t = campo(r, "type");
  const QString tipo = t ? comoTexto(*t).value_or(QString()) : QString();
  // This branch always returns, so a codex record never reaches the generic shapes below. The same
  // message can arrive here in two forms, and acrescentar removes the repeat.
  if (fonte == u"codex") {
    const Json *p = campo(r, "payload");
    if (!p || !p->is_object()) return std::nullopt;
    const Json *pt = campo(*p, "type");
    const QString tipoDoPayload = pt ? comoTexto(*pt).value_or(QString()) : QString();
    if (tipo == u"response_item" && tipoDoPayload == u"message") return mensagemGenerica(*p);
    if (tipo == u"event_msg" && (tipoDoPayload == u"user_message" || tipoDoPayload == u"agent_message")) {
      const Json *x = campo(*p, "message");
      if (!x) x = campo(*p, "content");
      return QPair<QString, QString>(tipoDoPayload == u"user_message" ? QStringLiteral("user")
                                                                       : QStringLiteral("assistant"),
                                     x ? texto(*x) : QString());
    }
    return std::nullopt;
  }
  if (tipo == u"user" || tipo == u"assistant") {
    // The outer type serves as the role when the inner message names none. Without an inner
    // object, control goes on to the "content" check below.
    const Json *m = campo(r, "message");
    if (m && m->is_object()) return mensagemGenerica(*m, tipo);
  }
  // Gemini CLI's own records: the text sits in "content", "gemini" answers.
  if (tipo == u"user" || tipo == u"gemini") {
    if (const Json *c = campo(r, "content"))
      return QPair<QString, QString>(tipo == u"user" ? QStringLiteral("user") : QStringLiteral("assistant"),
                                     texto(*c));
  }
  return std::nullopt;
}

// For codex the id sits inside the payload of the "session_meta" record; other records are
// searched at their top level. An empty result means this record has no id, and lerJsonl keeps
// trying with later ones.
QString idDaSessao(const Json &r, const QString &fonte) {
  if (fonte == u"codex") {
    const Json *t = campo(r, "type");
    const Json *p = campo(r, "payload");
    if (t && comoTexto(*t) == u"session_meta" && p && p->is_object())
      return primeiroTexto(*p, {"id", "session_id"}).value_or(QString());
  }
  return primeiroTexto(r, {"sessionId", "session_id", "conversationId"}).value_or(QString());
}

// The context a tool puts in front of the person's first words
// ("<environment_context>…</environment_context>") is not what they said.
bool ehContextoInjetado(const QString &t) {
  if (!t.startsWith(u'<') || !t.endsWith(u'>')) return false;
  // The tag name needs at least one underscore, and the backreference demands that the same tag
  // closes the text. So "<environment_context>x</environment_context>" matches, while "<b>x</b>"
  // or a block followed by the person's own words does not.
  static const QRegularExpression bloco(
      QStringLiteral("\\A<([a-z]+(?:_[a-z]+)+)>.*</\\1>\\z"),
      QRegularExpression::DotMatchesEverythingOption);
  return bloco.match(t).hasMatch();
}

QString resumo(const QString &t) {
  const QString s = t.simplified();
  if (s.size() <= 60) return s;
  // Cutting between the two halves of a surrogate pair would leave a broken character. If the 60th
  // unit is a high surrogate, the cut moves back to 59 and the pair is dropped whole.
  qsizetype corte = 60;
  if (s.at(corte - 1).isHighSurrogate()) --corte;
  return s.left(corte) + QStringLiteral("...");
}

// What the two parsers collect from one file. Messages are (role, trimmed text) pairs in file
// order; an empty title or session means none was found.
struct Leitura {
  QString titulo;
  QString sessao;
  QList<QPair<QString, QString>> mensagens;
};

// The single gate into `mensagens`, so the list never holds a blank text. The repeat check
// compares with the last kept message only: the same words said again after a reply are kept.
void acrescentar(Leitura &l, const std::optional<QPair<QString, QString>> &m, const QString &fonte) {
  if (!m) return;
  const QString t = m->second.trimmed();
  if (t.isEmpty()) return;
  if (m->first == u"user" && ehContextoInjetado(t)) return;
  // Codex writes each message twice, as a response item and as an event.
  if (fonte == u"codex" && !l.mensagens.isEmpty() && l.mensagens.last().first == m->first &&
      l.mensagens.last().second == t)
    return;
  l.mensagens.append({m->first, t});
}

std::optional<Json> lerLinha(const QByteArray &linha) {
  Json j = Json::parse(linha.constBegin(), linha.constEnd(), nullptr, false);
  if (j.is_discarded()) {
    // Malformed UTF-8 is replaced, not a reason to lose the record.
    const QByteArray limpa = QString::fromUtf8(linha).toUtf8();
    // An unchanged round trip means the bytes were already valid UTF-8, so the fault lies in the
    // JSON itself and a second parse would fail the same way.
    if (limpa == linha) return std::nullopt;
    j = Json::parse(limpa.constBegin(), limpa.constEnd(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
  }
  if (!j.is_object()) return std::nullopt;
  return j;
}

// Reads in blocks of 1 MiB and carries an unfinished line over in `linha`. A line longer than
// kTetoDaLinha is skipped up to its end, which keeps the buffer to that limit plus one block, and
// reading resumes with the next line.
void lerJsonl(QFile &f, const QString &fonte, Leitura &l) {
  QByteArray linha;
  bool pulando = false;
  auto fechar = [&] {
    if (!pulando && !linha.trimmed().isEmpty()) {
      if (const auto r = lerLinha(linha)) {
        // The first title and the first session id found win; later records do not replace them.
        if (l.titulo.isEmpty()) l.titulo = primeiroTexto(*r, {"aiTitle", "thread_name", "title"}).value_or(QString());
        if (l.sessao.isEmpty()) l.sessao = idDaSessao(*r, fonte);
        acrescentar(l, mensagemDoEvento(*r, fonte), fonte);
      }
    }
    linha.clear();
    pulando = false;
  };
  // CR, LF and CR LF all end a line; the empty line inside CR LF is skipped
  // like every blank one.
  constexpr qint64 kBloco = qint64(1) << 20;
  while (true) {
    const QByteArray bloco = f.read(kBloco);
    if (bloco.isEmpty()) break;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < bloco.size(); ++i) {
      const char c = bloco.at(i);
      if (c != '\n' && c != '\r') continue;
      if (!pulando) linha.append(bloco.constData() + inicio, i - inicio);
      if (linha.size() > Importador::kTetoDaLinha) pulando = true;
      fechar();
      inicio = i + 1;
    }
    // The block ended in mid-line. Once the limit is passed the buffer is emptied and `pulando`
    // stays set across blocks until a line end makes fechar reset it.
    if (!pulando) {
      linha.append(bloco.constData() + inicio, bloco.size() - inicio);
      if (linha.size() > Importador::kTetoDaLinha) {
        pulando = true;
        linha.clear();
      }
    }
  }
  // An empty read means either end of file or failure, so the error is checked before the last
  // line is accepted.
  if (f.error() != QFileDevice::NoError) throw std::runtime_error(f.errorString().toStdString());
  // The last line may have no line end, so it is closed here.
  fechar();
}

// Throws when the file cannot be read or is not valid UTF-8 or JSON, and returns false when it is
// sound JSON without a message list. _lerArquivo logs the first case and passes over the second in
// silence. Unlike lerLinha, it does not repair bad UTF-8.
bool lerJsonCompleto(QFile &f, Leitura &l) {
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) throw std::runtime_error(f.errorString().toStdString());
  if (!QUtf8StringView(bytes).isValidUtf8()) throw std::runtime_error("UTF-8 inválido");
  const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error("JSON inválido");
  if (!doc.is_object()) return false;
  const Json *lista = campo(doc, "messages");
  if (!lista) lista = campo(doc, "history");
  if (!lista) lista = campo(doc, "turns");
  if (!lista || !lista->is_array()) return false;
  // The empty source name turns off the repeat check in acrescentar, so equal neighbours in a
  // whole document are both kept.
  for (const Json &e : *lista)
    if (e.is_object()) acrescentar(l, mensagemGenerica(e), QString());
  l.titulo = primeiroTexto(doc, {"title", "name", "summary"}).value_or(QString());
  l.sessao = primeiroTexto(doc, {"sessionId", "session_id", "id"}).value_or(QString());
  return true;
}

QString juntar(const QString &base, std::initializer_list<const char *> partes) {
  QString r = base;
  for (const char *p : partes) r = QDir(r).filePath(QString::fromUtf8(p));
  return QDir::toNativeSeparators(r);
}

} // namespace

QString ConversaDeFora::_normalizar(const QString &texto) { return texto.simplified(); }

// Hashes roles and whitespace-normalised texts in order, so respacing a message does not change
// the result. A user "a  b" answered by "c" is hashed as user, U+0000, "a b", U+0001, assistant,
// U+0000, "c". The separators are part of the identity: changing them changes the id of
// conversations that have no session id.
QString ConversaDeFora::assinaturaConteudo() const {
  QString tudo;
  for (qsizetype i = 0; i < mensagens.size(); ++i) {
    if (i) tudo += QChar(0x0001);
    tudo += mensagens[i].first + QChar(0x0000) + _normalizar(mensagens[i].second);
  }
  return sha256Hex(tudo.toUtf8());
}

// Trimming and lowercasing make spellings of a session id that differ only in case count as one
// conversation. A blank key falls back to the content hash.
QString ConversaDeFora::chaveEstavel() const {
  const QString c = chave.trimmed().toLower();
  return c.isEmpty() ? assinaturaConteudo() : c;
}

// On Windows the fallback for `_dadosAplicativo` is built from `_home`, so `_home` must be
// initialised first. C++ follows the order of declaration in the class, not the order written
// here.
Importador::Importador()
#ifdef Q_OS_WIN
    : _home(qEnvironmentVariableIsSet("USERPROFILE") ? qEnvironmentVariable("USERPROFILE") : QStringLiteral("C:\\")),
      _dadosAplicativo(qEnvironmentVariableIsSet("APPDATA") ? qEnvironmentVariable("APPDATA")
                                                             : juntar(_home, {"AppData", "Roaming"}))
#else
    : _home(QDir::homePath()),
      _dadosAplicativo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
#endif
{
}

Importador::Importador(QString home, QString dadosAplicativo)
    : _home(std::move(home)), _dadosAplicativo(std::move(dadosAplicativo)) {}

Importador &Importador::instance() {
  // Never deleted, so the object stays usable while other statics are being destroyed at exit.
  static Importador *i = new Importador;
  return *i;
}

// Extensions must be lowercase and include the dot, because _arquivosDe compares them with the
// lowercased end of the file name.
QList<Importador::_Fonte> Importador::_fontes() const {
  return {
      {QStringLiteral("claude-code"), QStringLiteral("Claude Code"), {juntar(_home, {".claude", "projects"})},
       {QStringLiteral(".jsonl")}},
      {QStringLiteral("codex"), QStringLiteral("OpenAI Codex"), {juntar(_home, {".codex", "sessions"})},
       {QStringLiteral(".jsonl")}},
      {QStringLiteral("gemini-cli"),
       QStringLiteral("Google Gemini CLI"),
       {juntar(_home, {".gemini", "tmp"}), juntar(_home, {".gemini", "history"}),
        juntar(_dadosAplicativo, {"gemini-cli"})},
       {QStringLiteral(".json"), QStringLiteral(".jsonl")}},
  };
}

QStringList Importador::_arquivosDe(const _Fonte &f) const {
  QStringList arquivos;
  // A source can have several folders; this set keeps a path reached through more than one of them
  // from being listed twice.
  QSet<QString> vistos;
  for (const QString &pasta : f.pastas) {
    const QFileInfo info(pasta);
    if (!info.isDir()) continue;
    if (!info.isReadable()) {
      console::escrever(QStringLiteral("importador"),
                        QStringLiteral("não examinei ") + pasta + QStringLiteral(": sem permissão de leitura"));
      continue;
    }
    // Links are not followed: a link looping back inside the folder is
    // neither entered nor counted.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo a = it.fileInfo();
      if (a.isSymLink() || !a.isFile()) continue;
      const QString nome = a.fileName().toLower();
      const qsizetype ponto = nome.lastIndexOf(u'.');
      if (ponto < 0 || !f.extensoes.contains(nome.mid(ponto))) continue;
      if (f.id == u"gemini-cli") {
        // For this source the extension is not enough: the name before the last dot must also
        // contain one of these words.
        const QString base = a.completeBaseName().toLower();
        if (!base.contains(u"session") && !base.contains(u"zade") && !base.contains(u"history")) continue;
      }
      const QString abs = a.absoluteFilePath();
      if (vistos.contains(abs)) continue;
      vistos.insert(abs);
      arquivos << QDir::toNativeSeparators(abs);
    }
  }
  return arquivos;
}

// An unknown source id still works: it becomes its own label, and the file is read by the general
// rules.
std::optional<ConversaDeFora> Importador::lerArquivo(const QString &fonteId, const QString &caminho) const {
  const auto fontes = _fontes();
  const auto f = std::find_if(fontes.cbegin(), fontes.cend(), [&](const _Fonte &x) { return x.id == fonteId; });
  return _lerArquivo(f == fontes.cend() ? _Fonte{fonteId, fonteId, {}, {}} : *f, caminho,
                     QFileInfo(caminho).lastModified());
}

std::optional<ConversaDeFora> Importador::_lerArquivo(const _Fonte &fonte, const QString &caminho,
                                                      const QDateTime &modificadaEm) const {
  const QString &fonteId = fonte.id;
  const QString &rotulo = fonte.rotulo;
  Leitura l;
  // A failure here is logged and becomes nullopt, so one bad file does not stop ler from going
  // through the rest.
  try {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) throw std::runtime_error(arquivo.errorString().toStdString());
    // The extension chooses the parser, whatever the source. A name ending in ".jsonl" does not
    // end in ".json", so it goes to the line reader.
    if (caminho.toLower().endsWith(QStringLiteral(".json"))) {
      if (!lerJsonCompleto(arquivo, l)) return std::nullopt;
    } else {
      lerJsonl(arquivo, fonteId, l);
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("importador"),
                      QStringLiteral("não li ") + caminho + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
  // Besides dropping empty conversations, this guarantees that first() below has an element when
  // no user message exists to give the title.
  if (l.mensagens.isEmpty()) return std::nullopt;
  ConversaDeFora c;
  c.fonte = fonteId;
  c.rotulo = rotulo;
  c.arquivo = caminho;
  c.mensagens = l.mensagens;
  c.modificadaEm = modificadaEm;
  if (!l.titulo.trimmed().isEmpty()) {
    c.titulo = l.titulo.trimmed();
  } else {
    const auto u = std::find_if(c.mensagens.cbegin(), c.mensagens.cend(),
                                [](const auto &m) { return m.first == u"user"; });
    c.titulo = resumo(u == c.mensagens.cend() ? c.mensagens.first().second : u->second);
  }
  c.chave = l.sessao.isEmpty() ? c.assinaturaConteudo() : l.sessao;
  return c;
}

// Counts candidate files without opening them, so the number can be higher than the conversations
// ler returns.
QCoro::Task<QList<FonteDeImportacao>> Importador::procurar() const {
  // The worker gets its own copy and so does not depend on this object living until it finishes.
  const Importador copia = *this;
  const QFuture<QList<FonteDeImportacao>> f = QtConcurrent::run([copia] {
    QList<FonteDeImportacao> r;
    for (const _Fonte &fonte : copia._fontes()) {
      const int n = int(copia._arquivosDe(fonte).size());
      if (n > 0) r.append({fonte.id, fonte.rotulo, n});
    }
    return r;
  });
  co_return co_await f;
}

QCoro::Task<QList<ConversaDeFora>> Importador::ler(QString fonteId) const {
  const Importador copia = *this;
  const QFuture<QList<ConversaDeFora>> f = QtConcurrent::run([copia, fonteId] {
    QList<ConversaDeFora> r;
    const auto fontes = copia._fontes();
    const auto fonte =
        std::find_if(fontes.cbegin(), fontes.cend(), [&](const _Fonte &x) { return x.id == fonteId; });
    if (fonte == fontes.cend()) return r;
    QList<QPair<QDateTime, QString>> arquivos;
    // The date is read once and handed on to _lerArquivo, so the sort order and `modificadaEm`
    // agree even if a file changes meanwhile.
    for (const QString &a : copia._arquivosDe(*fonte)) arquivos.append({QFileInfo(a).lastModified(), a});
    std::stable_sort(arquivos.begin(), arquivos.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The cut comes after the sort, so the oldest files are the ones left out, and before parsing,
    // so a file that yields nothing still uses up a place.
    if (arquivos.size() > kArquivosPorLeitura) arquivos.resize(kArquivosPorLeitura);
    // A session found in two files (a copy, a resumed session's new file)
    // is the newest one's: an older copy stored after it would undo it.
    QSet<QString> ids;
    for (const auto &[quando, caminho] : arquivos) {
      auto c = copia._lerArquivo(*fonte, caminho, quando);
      if (!c) continue;
      const QString id = idLocal(*c);
      // Files come newest first, so the first holder of an id is the one to keep.
      if (ids.contains(id)) continue;
      ids.insert(id);
      r.append(std::move(*c));
    }
    return r;
  });
  co_return co_await f;
}

// The source is part of the seed, so equal session ids from two tools stay apart. The result is
// "imp-" plus 40 hex digits, 44 characters in all. Changing the seed text or the length gives the
// same conversation a different id.
QString Importador::idLocal(const ConversaDeFora &c) {
  const QString semente = QStringLiteral("vexora-import/v2/") + c.fonte + u'/' + c.chaveEstavel();
  return QStringLiteral("imp-") + sha256Hex(semente.toUtf8()).left(40);
}
