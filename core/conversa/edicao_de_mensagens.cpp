// Editing, resending, regenerating and deleting messages of a conversation.
#include "core/conversa/app_state.h"
#include "core/conversa/edicao_de_mensagens.h"

#include "data/base/guarda.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Changes messages already in a conversation, in the database and in the open list. The text
// helpers cut a message into lines with their offsets, find its fenced blocks and splice new
// content into one of them; editarBlocoDeTextoDaMensagem uses that splice on a stored answer.
// Resending and regenerating drop the tail of the history, then hand over to the engine. The
// AppState methods are coroutines, so the open conversation may change at each co_await. Those
// that work on a given conversation keep its id and compare it with current again before they
// assign messages.
QString semCr(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

struct LinhaDoTexto {
  qsizetype inicio = 0; // first character
  qsizetype fim = 0;    // one past its last character, line end excluded
  QString texto;        // without the line end ("\r" kept aside)
};

// Offsets refer to the original text, so callers can splice it without rebuilding the line ends.
// "a\r\nb" gives {0, 1, "a"} and {3, 4, "b"}. An empty text gives one empty line, and a final "\n"
// adds an empty last line, so the list is never empty.
QList<LinhaDoTexto> linhasDe(const QString &t) {
  QList<LinhaDoTexto> r;
  qsizetype i = 0;
  while (i <= t.size()) {
    qsizetype nl = t.indexOf(u'\n', i);
    if (nl < 0) nl = t.size();
    qsizetype fim = nl;
    if (fim > i && t[fim - 1] == u'\r') --fim;
    r << LinhaDoTexto{i, fim, t.mid(i, fim - i)};
    if (nl == t.size()) break;
    i = nl + 1;
  }
  return r;
}

} // namespace

bool linguagemDeTextoEditavel(const QString &info) {
  static const QRegularExpression espacos(QStringLiteral(R"(\s+)"));
  // Only the first word counts: "Text title=x" gives "text". An empty info gives an empty word,
  // which is not in the set.
  const QString primeira = info.trimmed().section(espacos, 0, 0).toLower();
  static const QSet<QString> editaveis = {QStringLiteral("text"),      QStringLiteral("txt"),
                                          QStringLiteral("plaintext"), QStringLiteral("prose"),
                                          QStringLiteral("mensagem"),  QStringLiteral("email")};
  return editaveis.contains(primeira);
}

std::optional<QString> substituirBlocoDeTextoEditavel(const QString &antigo, const QString &texto,
                                                      const QString &novo, int posicao) {
  if (posicao < 0) return std::nullopt;
  static const QRegularExpression abertura(QStringLiteral(R"(^[ \t]*(`{3,}|~{3,})(.*)$)"));
  const QList<LinhaDoTexto> linhas = linhasDe(texto);
  int achados = 0;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const auto m = abertura.match(linhas[i].texto);
    if (!m.hasMatch()) continue;
    const QString cerca = m.captured(1);
    const QString info = m.captured(2).trimmed();
    // A backtick fence cannot have a backtick in its info, so a line such as "```a```" is inline
    // code and opens no block.
    if (cerca[0] == u'`' && info.contains(u'`')) continue;
    qsizetype fecho = -1;
    // The closing fence uses the same character, is at least as long as the opening and has only
    // blanks after it. A block opened with four backticks therefore keeps a line of three as
    // content.
    const QRegularExpression fechamento(QStringLiteral("^[ \\t]*") + QRegularExpression::escape(QString(cerca[0])) +
                                        QStringLiteral("{") + QString::number(cerca.size()) +
                                        QStringLiteral(",}[ \\t]*$"));
    for (qsizetype j = i + 1; j < linhas.size(); ++j)
      if (fechamento.match(linhas[j].texto).hasMatch()) {
        fecho = j;
        break;
      }
    // An unclosed fence takes the rest of the text as its content, so no later block can exist.
    if (fecho < 0) break;
    // The content runs from the line after the opening to the line end
    // before the closing one.
    const qsizetype inicio = i + 1 < fecho ? linhas[i + 1].inicio : linhas[fecho].inicio;
    qsizetype fim = inicio;
    if (i + 1 < fecho) fim = linhas[fecho - 1].fim;
    const QString conteudo = texto.mid(inicio, fim - inicio);
    if (linguagemDeTextoEditavel(info) && (conteudo == antigo || semCr(conteudo) == semCr(antigo))) {
      // Only editable blocks with matching content are counted. With blocks "a", "b", "a", antigo
      // "a" and posicao 1, the third block is replaced.
      if (achados == posicao) {
        // Reduced to "\n" first; otherwise a "\r\n" already in novo would become "\r\r\n" below.
        QString substituto = semCr(novo);
        if (conteudo.contains(QStringLiteral("\r\n"))) substituto.replace(u'\n', QStringLiteral("\r\n"));
        if (i + 1 < fecho) return texto.left(inicio) + substituto + texto.mid(fim);
        // An empty block: the content gets a line of its own.
        const QString fimDeLinha = texto.mid(linhas[i].fim, inicio - linhas[i].fim);
        return texto.left(inicio) + substituto + fimDeLinha + texto.mid(inicio);
      }
      ++achados;
    }
    // Jumps over the whole block, so neither its inner lines nor its closing fence are taken for
    // an opening.
    i = fecho;
  }
  return std::nullopt;
}

// Replaces a message by cutting the history from it onwards and sending anew. Its non-text parts
// go along again, while its old text gives way to novoTexto.
QCoro::Task<void> AppState::editAndResend(Message editada, QString novoTexto) {
  Guarda eu(this);
  if (!current || streaming() || vizinhos.motor.tamanhoDaFila(current->id) > 0) co_return;
  QList<ContentPart> anexos;
  for (const ContentPart &p : editada.parts)
    if (p.type != QLatin1String("text")) anexos << p;
  // A send that would be refused must not cost the person their history:
  // its refusals are checked before anything is deleted.
  if (novoTexto.trimmed().isEmpty() && anexos.isEmpty()) co_return;
  if (porQueNaoDaParaConversar()) co_return;
  // Copied before the first suspension, since current may be another conversation or none
  // afterwards.
  const QString conversaId = current->id;
  GUARDADO(eu, co_await db.deleteFrom(conversaId, editada.createdAt));
  if (current && current->id == conversaId) {
    QList<Message> antes;
    for (const Message &m : messages)
      if (m.createdAt < editada.createdAt) antes << m;
    messages = antes;
  }
  notifyListeners();
  GUARDADO(eu, co_await vizinhos.motor.enviar(novoTexto, anexos, true));
}

QCoro::Task<void> AppState::regenerate() {
  Guarda eu(this);
  if (!current || streaming() || vizinhos.motor.tamanhoDaFila(current->id) > 0) co_return;
  const QString conversaId = current->id;
  QList<Message> lista = messages;
  // Removes the whole run of answers at the end: user, assistant, assistant becomes user. The open
  // list follows after each deletion, so a failure halfway leaves it without the messages already
  // deleted.
  while (!lista.isEmpty() && lista.last().role == QLatin1String("assistant")) {
    const QString id = lista.last().id;
    GUARDADO(eu, co_await db.deleteMessage(id));
    lista.removeLast();
    if (current && current->id == conversaId) messages = lista;
  }
  // Without a message left there is nothing to answer, so the engine is not called.
  if (lista.isEmpty()) co_return;
  if (current && current->id == conversaId) messages = QList<Message>(lista);
  notifyListeners();
  GUARDADO(eu, co_await vizinhos.motor.gerar(conversaId));
}

QCoro::Task<void> AppState::deleteMessage(QString id) {
  Guarda eu(this);
  GUARDADO(eu, co_await db.deleteMessage(id));
  // Built from messages as it stands after the deletion, so that messages added during the wait
  // stay.
  QList<Message> sem;
  for (const Message &m : messages)
    if (m.id != id) sem << m;
  messages = sem;
  notifyListeners();
}

QCoro::Task<bool> AppState::editarBlocoDeTextoDaMensagem(QString textoAntigo, QString conversaId,
                                                         QString mensagemId, QString textoNovo,
                                                         int posicao) {
  Guarda eu(this, false);
  // An unchanged text counts as done, without any lookup or write.
  if (textoNovo == textoAntigo) co_return true;
  const auto viva = mensagemViva(conversaId);
  // An answer still live in the conversation is refused, since its text may yet change.
  if (viva && viva->id == mensagemId) co_return false;
  const bool ehAtual = current && current->id == conversaId;
  QList<Message> lista = messages;
  if (!ehAtual) {
    // messages holds only the open conversation; another one is read from the database.
    GUARDADO(eu, lista = co_await db.listMessages(conversaId));
  }
  std::optional<Message> alvo;
  for (const Message &m : lista)
    if (m.id == mensagemId && m.conversationId == conversaId) alvo = m;
  if (!alvo || alvo->role != QLatin1String("assistant") || alvo->status == QLatin1String("streaming"))
    co_return false;
  const auto novo = substituirBlocoDeTextoEditavel(textoAntigo, alvo->text(), textoNovo, posicao);
  if (!novo) co_return false;
  // Only the text is replaced; the existing parts are passed along so that their media can be
  // joined to it.
  alvo->parts = combinarTextoEMidias(*novo, alvo->parts);
  alvo->updatedAt = nowMs();
  alvo->syncState = QStringLiteral("local");
  GUARDADO(eu, co_await gravarMensagem(*alvo));
  GUARDADO(eu, const bool existe = co_await db.conversationExists(conversaId));
  if (existe) {
    GUARDADO(eu, co_await vizinhos.documentos.arquivarLocalmente(conversaId));
  }
  // Tested again instead of using ehAtual, which dates from before the waits. The answer is
  // swapped by id in the present list, as lista may be out of date by now.
  if (current && current->id == conversaId) {
    QList<Message> nova = messages;
    for (Message &m : nova)
      if (m.id == mensagemId) m = *alvo;
    messages = nova;
  }
  notifyListeners();
  co_return true;
}
