#pragma once

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The rules of a shared inbox that the screens show: role labels and what
// each role is shown, the people answer, the 30-day report, and the
// composer's pure helpers (MIME type of a name, the recording clock, an
// emoji put in place of the selection). The service enforces every right;
// these only decide what is drawn.
namespace equipe {

// The label of a role, in Portuguese (the screens translate it); any other
// value, or none, is "Só vê".
QString rotuloDoPapel(const QString &papel);
// "dono" or "administrar": renames, adds, changes and removes people.
bool administra(const QString &papel);
// Only the owner gives the role "administrar".
bool daAdministra(const QString &papel);
// Everybody but the owner may leave.
bool podeSair(const QString &papel);

struct Pessoa {
  QString id, nome, papel;
  // The first character of the name upper-cased, "?" without a name.
  QString inicial() const;
};
struct PessoasDaCaixa {
  QList<Pessoa> pessoas, candidatos;
  QString meuPapel;
};
// Entries that are not objects are skipped, a missing list is empty; a
// number id is its text, a "papel" that is not a text is none, names are
// kept to `kNome` characters and the lists to `kPessoas` entries.
PessoasDaCaixa lerPessoas(const Json &resposta);
constexpr int kNome = 200;
constexpr int kPessoas = 10000;

// The people the assignment picker offers: all but those whose role is "ver".
QList<Pessoa> atribuiveis(const QList<Pessoa> &pessoas);

// "pessoas" of an account card: a whole number from 0, none otherwise.
std::optional<qint64> pessoasDoCartao(const Json &conta);

// The nickname as it is sent: control characters dropped, trimmed, at most
// 60 characters; empty means nothing is sent.
QString apelidoLimpo(const QString &digitado);
constexpr int kApelido = 60;

struct Relatorio {
  qint64 recebidas = 0, enviadas = 0, enviadasIa = 0, enviadasEquipe = 0;
  // The share of sent messages written with the AI, 0 to 100.
  int parteDaIa() const;
};
// Only "total" counts; a "total" that is not an object is empty and a count
// that is not a whole number from 0 up to 10^15 reads 0 (a fraction is cut).
Relatorio lerRelatorio(const Json &resposta);
// ia × 100 / enviadas with halves away from zero; 0 without sends; never
// above 100.
int parteDaIa(qint64 ia, qint64 enviadas);

} // namespace equipe

// The MIME type of a file name by its extension; "application/octet-stream"
// for any other, or none (".bashrc" has none).
QString mimeDoNome(const QString &nome);

// "1:05" for 65 seconds; the minutes are not cut at an hour.
QString relogioDaGravacao(qint64 segundos);

// The composer's 24 emoji, in their order, and the name a screen reader says.
struct EmojiDoCompositor {
  QString emoji;
  const char *nome;
};
const QList<EmojiDoCompositor> &emojiDoCompositor();

// `emoji` in place of [inicio, fim) of `texto` (the caret when equal); a
// selection outside the text appends it. The caret goes right after it.
struct Insercao {
  QString texto;
  int cursor = 0;
};
Insercao inserirNaSelecao(const QString &texto, int inicio, int fim, const QString &emoji);
