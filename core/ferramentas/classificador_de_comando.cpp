/*
 * Judges the text of a shell command by what it would do and reports a risk, a reason and the
 * hosts it names. Control runs from analisar to julgarLinha, where dividir cuts the text into
 * simple commands and julgarSimples strips wrappers before julgarPorNome and julgarGit apply each
 * program's rules. Nested programs, substitutions and here-documents go back through julgarLinha
 * one level deeper, and findings add up in a shared Achados. Its flags are set and not cleared, so
 * precedence is decided once, at the end of analisar. The last functions are separate pattern
 * checks on the raw text.
 */
#include "core/ferramentas/classificador_de_comando.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

// The first five texts are the reasons of the destructive families; analisar picks one through a
// table of pointers indexed by Familia, so a new family needs a text here and a place in that
// table.
const QString ClassificadorDeComando::kRemocao = QStringLiteral("remoção recursiva ou forçada");
const QString ClassificadorDeComando::kRepositorio = QStringLiteral("reescrita destrutiva do repositório");
const QString ClassificadorDeComando::kDados = QStringLiteral("remoção ampla de dados");
const QString ClassificadorDeComando::kSistema =
    QStringLiteral("operação destrutiva de sistema ou infraestrutura");
const QString ClassificadorDeComando::kIlegivel =
    QStringLiteral("o comando roda um programa embutido que não dá para conferir");
const QString ClassificadorDeComando::kRede = QStringLiteral("o comando acessa rede ou serviço externo");
const QString ClassificadorDeComando::kEscrita = QStringLiteral("o comando altera arquivos ou estado do projeto");
const QString ClassificadorDeComando::kLeitura = QStringLiteral("comando de leitura ou verificação");

namespace {

// Deepest nesting that is still read. The line itself is level 0 and each nested text adds 1, so
// levels 0 to 8 are judged and level 9 is marked ilegivel. The cap also ends a Git alias that
// expands to itself, which would otherwise recurse without end.
constexpr int kProfundidade = 8;

// One simple command as a shell would run it.
struct Simples {
  // Grows in step with dinamicas: entry k of one describes entry k of the other. Code that adds a
  // word by hand must add its flag too, as the -exec branch of find does.
  QStringList palavras;
  QList<bool> dinamicas;   // the word holds an expansion whose value is unknown here
  QStringList redirecoes;  // targets of > and >>
  // Also set for the command under xargs or find -exec. In these cases the operands come from a
  // list that is not written on the line, which makes a plain rm count as a removal.
  bool deTubo = false;     // reads what the previous command writes
  bool leEntrada = false;  // has an input redirection or a here-document
};

// What the commands of a line were found to do. The families are kept in
// their order of precedence.
struct Achados {
  bool familia[5] = {false, false, false, false, false};  // removal, repo, data, system, unreadable
  bool rede = false;
  bool escrita = false;
  // Keyed by the lower-case alias name. It lives in Achados so that a definition in one command
  // reaches the calls in later commands of the same line.
  QHash<QString, QString> aliasesGit;  // defined earlier on the same line
};

// These values index Achados::familia and the table of reasons in analisar, and a lower value wins
// when several are set. Reordering them changes which reason is reported.
enum Familia { remocao = 0, repositorio = 1, dados = 2, sistema = 3, ilegivel = 4 };

// Declared ahead because the functions call each other: dividir judges the substitutions it meets
// through julgarLinha, which itself starts by calling dividir.
void julgarLinha(const QString &linha, Achados &a, int profundidade);
bool sqlDestrutivo(QString texto);

// Line breaks are left out on purpose of the word separators, because dividir treats them as the
// end of a command. The non-breaking space, which pasted text may carry, parts words like a plain
// one.
bool ehEspaco(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0); }

// The end of a $( … ) or `…` that starts at i (after the opener), counting
// nested parentheses and skipping quotes; -1 when it never closes.
qsizetype fimDaSubstituicao(const QString &s, qsizetype i, QChar fecho) {
  // Counts the parentheses opened inside. For "ls (a))" the inner "(" raises it to 1, the first
  // ")" brings it back to 0, and the second ")" is the end that is returned.
  int nivel = 0;
  QChar aspa;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    // Inside quotes only the matching quote counts, so a ")" in a quoted text does not end the
    // substitution. A backslash hides the next character in double quotes, but is an ordinary
    // character in single quotes.
    if (!aspa.isNull()) {
      if (c == aspa) aspa = QChar();
      else if (c == QLatin1Char('\\') && aspa == QLatin1Char('"')) ++i;
      continue;
    }
    if (c == QLatin1Char('\\')) { ++i; continue; }
    // Quotes and nesting are followed only for the $( form. A backtick substitution ends at the
    // next backtick that has no backslash before it, whatever quotes lie between.
    if (fecho == QLatin1Char(')') && (c == QLatin1Char('\'') || c == QLatin1Char('"'))) { aspa = c; continue; }
    if (fecho == QLatin1Char(')') && c == QLatin1Char('(')) { ++nivel; continue; }
    if (c == fecho) {
      if (nivel == 0) return i;
      --nivel;
    }
  }
  return -1;
}

// Splits a line into simple commands; substitutions found on the way are
// judged at once (they run too).
std::vector<Simples> dividir(QString s, Achados &a, int profundidade) {
  // Line continuations of sh, PowerShell and cmd join the two lines.
  for (const char *c : {"\\\r\n", "\\\n", "`\r\n", "`\n", "^\r\n", "^\n"})
    s.replace(QLatin1String(c), QString());

  std::vector<Simples> lista;
  // The command being built. It goes into the list only through fecharComando, which then starts
  // an empty one.
  Simples atual;
  QString palavra;
  // A separate flag is needed because an empty text can still be a word: "" written as an argument
  // must keep its place in the list, although palavra holds nothing.
  bool temPalavra = false, dinamica = false;
  // Set after a redirection sign. The next word that closes is then a file target or an input
  // source and not an argument, so the command's own words stay clean of it.
  bool esperandoAlvo = false, esperandoEntrada = false;
  // Braces that open a block (a group or a PowerShell script block) close
  // it; those inside a word (${x}, stash@{0}) are part of it.
  QList<bool> chaves;
  // Here-documents waiting for the end of their line: the end marker, and
  // whether tabs before it are allowed (<<-).
  QList<QPair<QString, bool>> documentos;

  // Files the word under construction: as a redirection target, as an input source that is
  // dropped, or as an argument with its dynamic flag. Without a word it changes nothing, so it can
  // be called at every separator, repeated spaces included.
  auto fecharPalavra = [&] {
    if (!temPalavra) return;
    if (esperandoAlvo) {
      atual.redirecoes << palavra;
      esperandoAlvo = false;
    } else if (esperandoEntrada) {
      esperandoEntrada = false;
    } else {
      atual.palavras << palavra;
      atual.dinamicas << dinamica;
    }
    palavra.clear();
    temPalavra = dinamica = false;
  };
  // Ends the current command and tells the next one whether it reads from a pipe. The pending word
  // must be closed first, while the waiting flags still say where it belongs. A command made only
  // of a redirection, such as "> file", is kept because it still writes.
  auto fecharComando = [&](bool proximoDeTubo) {
    fecharPalavra();
    esperandoAlvo = esperandoEntrada = false;
    if (!atual.palavras.isEmpty() || !atual.redirecoes.isEmpty()) lista.push_back(atual);
    atual = Simples{};
    atual.deTubo = proximoDeTubo;
  };
  // Judges a substitution and leaves a placeholder in the word, since its output is unknown here.
  // The index is taken by reference and left on the closing mark, so the caller's own step moves
  // past it.
  auto substituir = [&](qsizetype &i, QChar fecho, qsizetype inicio) {
    const qsizetype fim = fimDaSubstituicao(s, inicio, fecho);
    // Without a closing mark the extent is unknown: the line is marked ilegivel, the rest is still
    // judged for anything worse, and moving the index to the end stops the caller's loop.
    if (fim < 0) {
      a.familia[ilegivel] = true;
      julgarLinha(s.mid(inicio), a, profundidade + 1);
      i = s.size();
      return;
    }
    julgarLinha(s.mid(inicio, fim - inicio), a, profundidade + 1);
    // The placeholder starts with "$" and is flagged dynamic, so a program name produced by a
    // substitution is later caught by the same test as a variable used as a program.
    palavra += QStringLiteral("$(…)");
    temPalavra = dinamica = true;
    i = fim;
  };

  // The body of each here-document: the lines after the one that opened it,
  // up to its end marker. It is the input of a program, read as one text:
  // an SQL statement spread over its lines counts whole.
  auto lerDocumentos = [&](qsizetype &i) {
    // Bodies follow each other in the order their markers were written. The index rests on the
    // line break before the next body, and each turn leaves it on the break that ended the last
    // line read.
    for (const auto &[marca, tabs] : documentos) {
      QStringList corpo;
      while (i + 1 < s.size()) {
        qsizetype fim = s.indexOf(QLatin1Char('\n'), i + 1);
        if (fim < 0) fim = s.size();
        QString linha = s.mid(i + 1, fim - i - 1);
        // A text with Windows line ends leaves a carriage return on each line, and the end marker
        // would then not compare equal.
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        i = fim;
        QString comparada = linha;
        if (tabs)
          while (comparada.startsWith(QLatin1Char('\t'))) comparada.remove(0, 1);
        // The marker must be the whole line. If it is not found, the body runs to the end of the
        // text.
        if (comparada == marca) break;
        corpo << linha;
      }
      const QString texto = corpo.join(QLatin1Char('\n'));
      if (sqlDestrutivo(texto)) a.familia[dados] = true;
      // Read as commands too, for what a shell fed with it would do; its
      // SQL was judged whole above.
      Achados comoComandos;
      julgarLinha(texto, comoComandos, profundidade + 1);
      for (int f = 0; f < 5; ++f)
        if (f != dados && comoComandos.familia[f]) a.familia[f] = true;
    }
    documentos.clear();
  };

  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const QChar prox = i + 1 < s.size() ? s[i + 1] : QChar();
    // Tested before the general line break: the lines that follow belong to a here-document, and
    // the normal path would read them as commands of this shell.
    if (c == QLatin1Char('\n') && !documentos.isEmpty()) {
      fecharComando(false);
      lerDocumentos(i);
      continue;
    }
    // An opening brace starts a block only where a word could start, or right after % or ?,
    // PowerShell's short names for its loop and filter commands. "gci | %{ri x}" thus gives three
    // commands: gci, % and ri x. The pair {} is left alone, since find uses it as a word.
    if (c == QLatin1Char('{') && prox != QLatin1Char('}') &&
        (!temPalavra || palavra == QLatin1String("%") || palavra == QLatin1String("?"))) {
      fecharComando(false);
      chaves << true;
      continue;
    }
    if (c == QLatin1Char('{')) {
      // Recorded as false so that its closing brace is taken as part of the word. Each closing
      // brace pops one entry, which pairs nested braces of both kinds correctly.
      chaves << false;
    } else if (c == QLatin1Char('}') && !chaves.isEmpty()) {
      if (chaves.takeLast()) {
        fecharComando(false);
        continue;
      }
    }
    if (ehEspaco(c)) {
      fecharPalavra();
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(';') ||
               c == QLatin1Char('(') || c == QLatin1Char(')')) {
      // The "$" was already added to the word as an ordinary character, so it is taken off before
      // the substitution puts its placeholder there. Any other parenthesis ends the command, which
      // makes the content of a group a command of its own.
      if (c == QLatin1Char('(') && temPalavra && palavra.endsWith(QLatin1Char('$'))) {
        palavra.chop(1);
        substituir(i, QLatin1Char(')'), i + 1);
        continue;
      }
      fecharComando(false);
    } else if (c == QLatin1Char('&')) {
      if (prox == QLatin1Char('>')) {  // &> and &>>: both streams into a file
        fecharPalavra();
        ++i;
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('>')) ++i;
        esperandoAlvo = true;
      } else {
        // Both "&" and "&&" simply separate commands. Whether the second one would run depends on
        // the first, so each is judged as if it does.
        if (prox == QLatin1Char('&')) ++i;
        fecharComando(false);
      }
    } else if (c == QLatin1Char('|')) {
      // "||" separates two commands, while "|" and "|&" connect them. Only the last two make the
      // next command one that reads from a pipe.
      const bool ou = prox == QLatin1Char('|');
      if (ou || prox == QLatin1Char('&')) ++i;
      fecharComando(!ou);
    } else if (c == QLatin1Char('>')) {
      qsizetype n = 1;
      while (i + n < s.size() && s[i + n] == QLatin1Char('>')) ++n;
      // A file descriptor number right before belongs to the redirection.
      if (temPalavra && !dinamica && palavra.size() == 1 && palavra[0].isDigit()) {
        // In "ls 2>errors" the 2 names the stream and is not an argument of ls. In "echo 2
        // >errors" the space has already closed the word, so there the 2 stays an argument.
        palavra.clear();
        temPalavra = false;
      }
      fecharPalavra();
      i += n - 1;
      if (n > 2) continue;  // ">>>" is no redirection
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        // >&2 duplicates a stream; >&file (sh) writes one.
        qsizetype j = i + 2;
        while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('-'))) ++j;
        // Digits or "-" count as a stream only when the word ends right after them. "2>&1"
        // therefore records no target, while ">&log" steps over the "&" and takes log as the file
        // written.
        if (j > i + 2 && (j >= s.size() || ehEspaco(s[j]) || QStringLiteral(";&|)\n\r").contains(s[j]))) {
          i = j - 1;
          continue;
        }
        ++i;
      }
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('|')) ++i;  // >| forces
      // The target is the next word to close, so it may follow at once or after spaces, and may be
      // quoted.
      esperandoAlvo = true;
    } else if (c == QLatin1Char('<')) {
      fecharPalavra();
      // A third "<" makes it a here-string, whose text is one word on the same line and is handled
      // further down as an ordinary input source.
      if (prox == QLatin1Char('<') && (i + 2 >= s.size() || s[i + 2] != QLatin1Char('<'))) {
        // A here-document: its end marker, quoted or not, follows.
        i += 2;
        const bool tabs = i < s.size() && s[i] == QLatin1Char('-');
        if (tabs) ++i;
        while (i < s.size() && ehEspaco(s[i])) ++i;
        // Quote marks and backslashes are left out of the marker, so <<'EOF' and <<EOF both wait
        // for a line that reads EOF.
        QString marca;
        for (; i < s.size() && !ehEspaco(s[i]) && !QStringLiteral(";&|<>()\n\r").contains(s[i]); ++i)
          if (s[i] != QLatin1Char('\'') && s[i] != QLatin1Char('"') && s[i] != QLatin1Char('\\')) marca += s[i];
        // The scan stopped on the first character after the marker. Stepping back lets the loop's
        // own increment land on it, so a line break or a separator there is still handled.
        --i;
        atual.leEntrada = true;
        // Only the marker is noted here. The body starts after the next line break, and the rest
        // of this line, for example a pipe, still belongs to the command.
        if (!marca.isEmpty()) documentos.append({marca, tabs});
        continue;
      }
      while (i + 1 < s.size() && (s[i + 1] == QLatin1Char('<') || s[i + 1] == QLatin1Char('-'))) ++i;
      atual.leEntrada = true;
      // The source word is thrown away when it closes. That the command has an input is enough,
      // since a shell fed this way takes its program from there.
      esperandoEntrada = true;
    } else if (c == QLatin1Char('\'')) {
      // Nothing is expanded or escaped between single quotes, so the text is copied as it stands
      // and does not make the word dynamic. Without a closing quote the rest of the text is taken.
      const qsizetype fim = s.indexOf(QLatin1Char('\''), i + 1);
      const qsizetype ate = fim < 0 ? s.size() : fim;
      palavra += s.mid(i + 1, ate - i - 1);
      temPalavra = true;
      i = ate;
    } else if (c == QLatin1Char('"')) {
      temPalavra = true;
      qsizetype j = i + 1;
      for (; j < s.size() && s[j] != QLatin1Char('"'); ++j) {
        // Within double quotes a backslash removes itself only before one of these four
        // characters; before others it is part of the text, as in a quoted Windows path.
        if (s[j] == QLatin1Char('\\') && j + 1 < s.size() &&
            QStringLiteral("\"\\$`").contains(s[j + 1])) {
          palavra += s[++j];
        } else if (s[j] == QLatin1Char('$') && j + 1 < s.size() && s[j + 1] == QLatin1Char('(')) {
          // Double quotes do not stop a substitution from running, so its command is judged here
          // too, with the inner index moved to its closing mark.
          substituir(j, QLatin1Char(')'), j + 2);
        } else if (s[j] == QLatin1Char('`')) {
          substituir(j, QLatin1Char('`'), j + 1);
        } else {
          // A variable in double quotes is still expanded by the shell. The name stays readable in
          // the word, but the word as a whole can no longer be relied on as written.
          if (s[j] == QLatin1Char('$')) dinamica = true;
          palavra += s[j];
        }
        // An unclosed substitution has moved the index to the end, and the loop must stop before
        // its increment steps beyond it.
        if (j >= s.size()) break;
      }
      i = j;
    } else if (c == QLatin1Char('`')) {
      substituir(i, QLatin1Char('`'), i + 1);
    } else if (c == QLatin1Char('\\')) {
      // An escape in sh; elsewhere (a Windows path) the backslash stays, and
      // the names are read both ways below.
      if (!prox.isNull() && (ehEspaco(prox) || QStringLiteral("\"'`$;&|<>()\\").contains(prox))) {
        palavra += prox;
        ++i;
      } else {
        palavra += c;
      }
      temPalavra = true;
    } else {
      // A "$" makes the word dynamic at once. A "%" does so only if another one follows with at
      // least one character between, as in %NAME%; the lone sign in "50%" does not.
      if (c == QLatin1Char('$') || c == QLatin1Char('%')) dinamica = dinamica || c == QLatin1Char('$') ||
                                                             s.indexOf(QLatin1Char('%'), i + 1) > i + 1;
      palavra += c;
      temPalavra = true;
    }
  }
  // The last command has no separator after it and would be lost without this call.
  fecharComando(false);
  return lista;
}

QString baseDoNome(const QString &w) {
  // Both kinds of slash count as separators, so "/usr/bin/rm" and "C:\tools\rm" both give "rm".
  // With no slash the cut stays at -1 and the whole word is returned.
  qsizetype corte = -1;
  for (qsizetype i = 0; i < w.size(); ++i)
    if (w[i] == QLatin1Char('/') || w[i] == QLatin1Char('\\')) corte = i;
  return w.mid(corte + 1);
}

QString semSufixo(QString n) {
  // Lower case lets the rules compare names directly, because Windows ignores case in program
  // names. The length test keeps a name that consists of nothing but the suffix.
  n = n.toLower();
  for (const char *e : {".exe", ".com", ".bat", ".cmd"})
    if (n.endsWith(QLatin1String(e)) && n.size() > 4) n.chop(4);
  return n;
}

// The names a command word may stand for: its last path segment, and the
// word with its escapes (\, cmd's ^, PowerShell's `) taken out.
QStringList nomesDe(const QString &w) {
  QString solto = w;
  solto.remove(QLatin1Char('^')).remove(QLatin1Char('`'));
  QString semBarra = solto;
  semBarra.remove(QLatin1Char('\\'));
  // The backslash can be a path separator or an escape, and the text does not say which.
  // "C:\bin\git.exe" gives "git" and "c:bingit", while "r\m" gives "m" and "rm"; the rules try
  // both. When the two agree, one is dropped, so the list holds one or two names and is not empty.
  QStringList r{semSufixo(baseDoNome(solto)), semSufixo(baseDoNome(semBarra))};
  r.removeDuplicates();
  return r;
}

// A flag as written, escapes out and lower case: "-\r\f" is "-rf".
QString bandeira(const QString &w) {
  // Case is kept here, because for Git -D and -d differ. Callers for which case has no meaning
  // lower the result themselves.
  QString b = w;
  b.remove(QLatin1Char('\\')).remove(QLatin1Char('`')).remove(QLatin1Char('^'));
  return b;
}

// A lone "-" usually stands for the standard input and "--" ends the options, so neither counts as
// an option here.
bool ehBandeira(const QString &w) {
  const QString b = bandeira(w);
  return b.size() > 1 && b[0] == QLatin1Char('-') && b != QLatin1String("--");
}

// Short POSIX flags (-rf, -r -f, -fr) and long ones before "--".
struct Bandeiras {
  // Letters keep their case, so a rule that accepts -r and -R has to ask for both.
  QSet<QChar> curtas;
  QSet<QString> longas;  // lower case, without a "=value"
  QStringList operandos;
};

// Sorts arguments into options and operands without knowing the program, so the value of an option
// such as "-n 5" ends up among the operands. Rules that need the verb after such options use
// operandosDe instead.
Bandeiras lerBandeiras(const QStringList &args) {
  Bandeiras b;
  bool fim = false;
  for (const QString &w : args) {
    const QString f = bandeira(w);
    // Only the first "--" is consumed. After it, words that begin with a dash are operands, as for
    // a file named "-f".
    if (!fim && f == QLatin1String("--")) { fim = true; continue; }
    if (!fim && f.startsWith(QLatin1String("--")) && f.size() > 2) {
      b.longas << f.mid(2).section(QLatin1Char('='), 0, 0).toLower();
    } else if (!fim && f.size() > 1 && f[0] == QLatin1Char('-')) {
      // A word with one dash is read in two ways, since POSIX and PowerShell write options alike:
      // "-rf" gives the letters r and f and also the name "rf", and "-Recurse" gives its letters
      // and also the name "recurse".
      for (qsizetype i = 1; i < f.size(); ++i) b.curtas << f[i];
      b.longas << f.mid(1).section(QLatin1Char(':'), 0, 0).toLower();  // PowerShell's -Force:$true
    } else {
      b.operandos << w;
    }
  }
  return b;
}

// A PowerShell parameter may be shortened to any unambiguous prefix.
bool temParametro(const Bandeiras &b, const QString &nome, int minimo) {
  // The minimum length rules out prefixes that several parameters share. With a minimum of 2,
  // "-fo" is taken as force and "-f" is not; with a minimum of 1, "-r" is enough for recurse.
  for (const QString &l : b.longas)
    if (l.size() >= minimo && nome.startsWith(l)) return true;
  return false;
}

// Finds one of the given letters among cmd switches, which may be glued together: "/s/q" is split
// into s and q. Parts longer than one letter, such as "a:h", are skipped. The letters must be
// passed in lower case.
bool temSwitch(const QStringList &args, const QString &letras) {
  for (const QString &w : args) {
    const QString f = bandeira(w).toLower();
    if (!f.startsWith(QLatin1Char('/'))) continue;
    for (const QString &parte : f.split(QLatin1Char('/'), Qt::SkipEmptyParts))
      if (parte.size() == 1 && letras.contains(parte[0])) return true;
  }
  return false;
}

// For switches that are whole words, compared without regard to case. The names have to be given
// in lower case with their slash.
bool temSwitchNomeado(const QStringList &args, const QStringList &nomes) {
  for (const QString &w : args)
    if (nomes.contains(bandeira(w).toLower())) return true;
  return false;
}

bool ehDispositivoBruto(QString alvo) {
  alvo = bandeira(alvo).toLower();
  if (alvo.startsWith(QLatin1String("\\\\.\\physicaldrive")) || alvo.startsWith(QLatin1String("//./physicaldrive")) ||
      QRegularExpression(QStringLiteral("^\\\\\\\\\\.\\\\[a-z]:$")).match(alvo).hasMatch())
    return true;
  // The pattern is tied to the start but not to the end, so a partition counts like its disk:
  // /dev/sda and /dev/sda1 both match.
  static const QRegularExpression dev(QStringLiteral(
      "^/dev/(sd|hd|vd|xvd|nvme|mmcblk|disk|rdisk|md|dm-|mapper/|loop|sr|nbd|zd|mtd)"));
  return dev.match(alvo).hasMatch();
}

// Targets that store nothing, with the spellings of sh, cmd and PowerShell. A redirection to one
// of them must not turn a reading command into a writing one, as in "ls 2>/dev/null".
bool ehDescarte(const QString &alvo) {
  const QString a = alvo.toLower();
  return a == QLatin1String("/dev/null") || a == QLatin1String("nul") || a == QLatin1String("$null") ||
         a == QLatin1String("/dev/stdout") || a == QLatin1String("/dev/stderr");
}

// Whether a WHERE condition holds for every row: a true literal, a
// non-zero number, the same side on both ends of "=", two different
// literals told apart by "<>" or "!=", or any of those as one alternative
// of an OR.
bool condicaoSempreVerdadeira(QString condicao) {
  static const QRegularExpression fim(
      QStringLiteral("\\b(order\\s+by|limit|returning|group\\s+by)\\b[\\s\\S]*$"),
      QRegularExpression::CaseInsensitiveOption);
  // These clauses come after the condition and do not restrict which rows it holds for. In "1=1
  // LIMIT 5" only "1=1" is left to judge.
  condicao.remove(fim);
  static const QRegularExpression ou(QStringLiteral("\\s+or\\s+|\\|\\|"), QRegularExpression::CaseInsensitiveOption);
  // One alternative that holds for every row is enough for the whole OR. "id = 5 OR 1=1" is split
  // into "id = 5" and "1=1", and the second settles it.
  for (QString parte : condicao.split(ou)) {
    parte = parte.trimmed();
    while (parte.startsWith(QLatin1Char('(')) && parte.endsWith(QLatin1Char(')'))) parte = parte.mid(1, parte.size() - 2).trimmed();
    const QString p = parte.toLower();
    if (p == QLatin1String("true") || p == QLatin1String("not false") || p == QLatin1String("not 0")) return true;
    static const QRegularExpression numero(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (numero.match(p).hasMatch() && p.toDouble() != 0) return true;
    static const QRegularExpression igual(QStringLiteral("^(.+?)\\s*(==|=|>=|<=|\\bis\\b)\\s*(.+)$"));
    // Both sides are compared as text. "1=1 AND id=5" is not a match, because the right side is
    // then "1 and id=5": the AND still narrows the rows.
    if (const auto m = igual.match(p); m.hasMatch() && m.captured(1).trimmed() == m.captured(3).trimmed()) return true;
    static const QRegularExpression diferente(
        QStringLiteral("^('[^']*'|[0-9]+)\\s*(<>|!=)\\s*('[^']*'|[0-9]+)$"));
    // Restricted to literals, since two different column names may well hold equal values. 'a' <>
    // 'b' is true for each row, 'a' <> 'a' for none.
    if (const auto m = diferente.match(p); m.hasMatch() && m.captured(1) != m.captured(3)) return true;
  }
  return false;
}

// SQL that empties or drops data: DROP, TRUNCATE TABLE, and DELETE or
// UPDATE whose statement has no WHERE that narrows it. Comments are taken
// out first: a WHERE in a comment narrows nothing.
bool sqlDestrutivo(QString texto) {
  // Line breaks and tabs written as escapes (printf, echo -e, $'…') are
  // read as what they stand for: a comment ends at such a line break too.
  static const QRegularExpression quebra(QStringLiteral("\\\\[nr]"));
  texto.replace(quebra, QStringLiteral("\n"));
  texto.replace(QLatin1String("\\t"), QLatin1String(" "));
  static const QRegularExpression comentario(QStringLiteral("--[^\\n]*|/\\*[\\s\\S]*?(\\*/|$)"));
  texto.replace(comentario, QStringLiteral(" "));
  static const QRegularExpression drop(
      QStringLiteral("\\b(drop\\s+(database|schema|table)|truncate\\s+table)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (drop.match(texto).hasMatch()) return true;
  static const QRegularExpression mudanca(
      QStringLiteral("\\b(delete\\s+from\\s+\\S+|update\\s+\\S+\\s+set\\b)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression onde(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
  auto it = mudanca.globalMatch(texto);
  while (it.hasNext()) {
    const auto m = it.next();
    // Each DELETE or UPDATE is looked at alone, from its own start to the next semicolon. In
    // "DELETE FROM a; DELETE FROM b WHERE id = 1" the first one has no WHERE; without the cut it
    // would borrow that of the second.
    QString resto = texto.mid(m.capturedStart());
    const qsizetype fim = resto.indexOf(QLatin1Char(';'));
    if (fim >= 0) resto.truncate(fim);
    const auto w = onde.match(resto);
    if (!w.hasMatch() || condicaoSempreVerdadeira(resto.mid(w.capturedEnd()))) return true;
  }
  return false;
}

// Options of wrapper programs that take a value.
bool opcaoComValor(const QString &programa, const QString &f) {
  // Needed to find the wrapped program. In "nice -n 10 rm x" the 10 belongs to -n, and taking it
  // for the program would hide the rm. Names are compared exactly, so a value glued to its option,
  // as in "-n10", counts as one word. A program missing here is treated as having no such options.
  static const QHash<QString, QStringList> tabela{
      {QStringLiteral("sudo"), {"-u", "-g", "-h", "-p", "-C", "-D", "-r", "-t", "-U", "-T"}},
      {QStringLiteral("doas"), {"-u", "-C"}},
      {QStringLiteral("env"), {"-u", "-C", "--unset", "--chdir"}},
      {QStringLiteral("nice"), {"-n", "--adjustment"}},
      {QStringLiteral("ionice"), {"-c", "-n", "-p"}},
      {QStringLiteral("timeout"), {"-s", "-k", "--signal", "--kill-after"}},
      {QStringLiteral("xargs"), {"-I", "-n", "-P", "-d", "-L", "-s", "-E", "-a", "--arg-file", "--delimiter",
                                 "--max-args", "--max-procs", "--max-lines", "--replace"}},
      {QStringLiteral("exec"), {"-a"}},
      {QStringLiteral("stdbuf"), {"-i", "-o", "-e"}},
      {QStringLiteral("npx"), {"-p", "--package"}},
  };
  return tabela.value(programa).contains(f);
}

// The operands of a program that takes options before its verb: every
// option is set aside wherever it stands, with the value that follows it
// when it takes one ("-n prod", "--namespace prod"; "--namespace=prod" and
// "-nprod" are one word). The verb is the first operand.
QStringList operandosDe(const QString &programa, const QStringList &args) {
  // Separate from the table for wrappers, because here options are skipped wherever they stand and
  // the operands are collected, while there the first operand starts another command.
  static const QHash<QString, QStringList> comValor{
      {QStringLiteral("kubectl"),
       {"-n", "--namespace", "--context", "--cluster", "--user", "-s", "--server", "--kubeconfig", "--token", "--as",
        "--as-group", "--as-uid", "--request-timeout", "-v", "--certificate-authority", "--client-key",
        "--client-certificate", "--tls-server-name", "--cache-dir", "--password", "--username", "-l", "--selector",
        "-f", "--filename", "-o", "--output"}},
      {QStringLiteral("helm"),
       {"-n", "--namespace", "--kube-context", "--kubeconfig", "--registry-config", "--repository-config",
        "--repository-cache", "--kube-apiserver", "--kube-token", "--kube-as-user", "--kube-as-group",
        "--kube-ca-file", "--burst-limit"}},
      {QStringLiteral("docker"),
       {"-H", "--host", "-c", "--context", "--config", "-l", "--log-level", "--tlscacert", "--tlscert", "--tlskey",
        "-f", "--file", "-p", "--project-name", "--project-directory", "--env-file", "--profile", "--ansi",
        "--parallel"}},
      {QStringLiteral("podman"),
       {"-H", "--host", "-c", "--connection", "--url", "--identity", "--root", "--runroot", "--log-level", "-f",
        "--file", "-p", "--project-name"}},
      {QStringLiteral("docker-compose"),
       {"-f", "--file", "-p", "--project-name", "--project-directory", "--env-file", "--profile", "-H", "--host",
        "--context"}},
      {QStringLiteral("aws"),
       {"--profile", "--region", "--output", "--endpoint-url", "--query", "--ca-bundle", "--cli-read-timeout",
        "--cli-connect-timeout", "--color", "--cli-binary-format"}},
      {QStringLiteral("az"), {"--subscription", "--output", "-o", "--query"}},
      {QStringLiteral("gcloud"),
       {"--project", "--account", "--configuration", "--format", "--verbosity", "--impersonate-service-account",
        "--billing-project"}},
      {QStringLiteral("redis-cli"),
       {"-h", "-p", "-a", "-n", "-u", "-s", "-r", "-i", "-d", "--user", "--pass", "--askpass", "--cacert",
        "--cacertdir", "--cert", "--key", "--sni", "--pattern", "--count"}},
      {QStringLiteral("mysqladmin"),
       {"-u", "-h", "-P", "-S", "--user", "--host", "--port", "--socket", "-c", "--count", "-i", "--sleep",
        "-O", "--character-sets-dir", "--defaults-file", "--defaults-extra-file", "--login-path"}},
      {QStringLiteral("etcdctl"), {"--endpoints", "--user", "--password", "--cacert", "--cert", "--key",
                                   "--command-timeout", "-w", "--write-out"}},
      {QStringLiteral("prisma"), {"--schema"}},
  };
  // For a program without an entry this list is empty, and each option then counts as one word.
  const QStringList valor = comValor.value(programa);
  QStringList r;
  bool fim = false;
  for (qsizetype k = 0; k < args.size(); ++k) {
    const QString f = bandeira(args[k]);
    if (!fim && f == QLatin1String("--")) {
      fim = true;
      continue;
    }
    if (!fim && f.size() > 1 && f[0] == QLatin1Char('-')) {
      // The value is skipped with its option: "kubectl -n prod delete pod x" gives delete, pod and
      // x, so the verb is the first operand and not "prod".
      if (valor.contains(f)) ++k;
      continue;
    }
    r << args[k];
  }
  return r;
}

void julgarSimples(Simples c, Achados &a, int profundidade);

void julgarTexto(const QString &programa, Achados &a, int profundidade, bool dinamico) {
  // The text is judged even when part of it is unknown. The readable part may hold a removal,
  // whose family comes before ilegivel and gives a more exact reason.
  if (dinamico) a.familia[ilegivel] = true;
  julgarLinha(programa, a, profundidade + 1);
}

// The words have already lost their quotes, so the joined text is split afresh by the next
// reading, in the way eval or cmd /c would read it.
QString juntar(const QStringList &w, qsizetype de) { return w.mid(de).join(QLatin1Char(' ')); }

// The index counts in the words of the whole command, not in its arguments: argument k of a
// program found at position i is entry i + 1 + k.
bool algumaDinamica(const Simples &c, qsizetype de) {
  for (qsizetype i = de; i < c.dinamicas.size(); ++i)
    if (c.dinamicas[i]) return true;
  return false;
}

// What an alias runs: "!" starts a shell command, anything else is a Git
// command line; the arguments of the call follow either.
void julgarAliasGit(const QString &corpo, const QStringList &args, Achados &a, int profundidade) {
  // With the alias body "push --force" and the call argument origin, the text judged is "git push
  // --force origin". Going through julgarLinha means that separators and substitutions in the body
  // are taken into account.
  const QString resto = args.isEmpty() ? QString() : QLatin1Char(' ') + args.join(QLatin1Char(' '));
  if (corpo.startsWith(QLatin1Char('!'))) julgarLinha(corpo.mid(1) + resto, a, profundidade + 1);
  else julgarLinha(QStringLiteral("git ") + corpo + resto, a, profundidade + 1);
}

void julgarGit(const QStringList &args, Achados &a, int profundidade) {
  qsizetype i = 0;
  // A copy, because an alias given with -c holds for this one call. Aliases set by git config are
  // stored in the shared Achados and outlive it.
  QHash<QString, QString> aliases = a.aliasesGit;
  while (i < args.size() && bandeira(args[i]).startsWith(QLatin1Char('-'))) {
    const QString f = bandeira(args[i]);
    static const QStringList comValor{"-C", "-c", "--git-dir", "--work-tree", "--namespace", "--config-env",
                                      "--exec-path", "--super-prefix"};
    // For "-c alias.z=reset --hard" as one quoted value, the first six characters are cut off, the
    // name is z and the body is "reset --hard". Later equal signs stay in the body.
    if (f == QLatin1String("-c") && args.value(i + 1).startsWith(QLatin1String("alias."), Qt::CaseInsensitive)) {
      const QString def = args.value(i + 1).mid(6);
      aliases.insert(def.section(QLatin1Char('='), 0, 0).toLower(), def.section(QLatin1Char('='), 1));
    }
    // Global options stand before the subcommand, and those in the list take the next word along.
    // Otherwise the directory after -C would be read as the subcommand.
    i += comValor.contains(f) ? 2 : 1;
  }
  if (i >= args.size()) return;
  const QString sub = bandeira(args[i]).toLower();
  const QStringList resto = args.mid(i + 1);
  if (profundidade > kProfundidade) {
    a.familia[ilegivel] = true;
    return;
  }
  // Git's own commands win over aliases of the same name.
  static const QStringList proprios{"reset", "clean", "push", "checkout", "restore", "switch", "branch", "stash",
                                    "add", "commit", "merge", "rebase", "rm", "mv", "config", "status", "log"};
  if (aliases.contains(sub) && !proprios.contains(sub)) {
    julgarAliasGit(aliases.value(sub), resto, a, profundidade);
    return;
  }
  const Bandeiras b = lerBandeiras(resto);
  const bool ate = resto.contains(QStringLiteral("--"));
  if (sub == QLatin1String("config")) {
    // Setting an alias is judged by what the alias runs: the call that
    // follows it may be in a later command.
    const QStringList ops = [&] {
      // Collects the name and the value by hand, because lerBandeiras would also count the file
      // after -f or the type after --type as an operand and make a query look like a change.
      QStringList l;
      for (qsizetype k = 0; k < resto.size(); ++k) {
        const QString f = bandeira(resto[k]);
        if (f == QLatin1String("-f") || f == QLatin1String("--file") || f == QLatin1String("--blob") ||
            f == QLatin1String("--type")) {
          ++k;
          continue;
        }
        if (f.startsWith(QLatin1Char('-'))) continue;
        l << resto[k];
      }
      return l;
    }();
    // A single operand asks for a value, as in "git config user.name"; a second one sets it. The
    // options listed change the file whatever the number of operands.
    const bool muda = ops.size() > 1 || b.longas.contains(QStringLiteral("unset")) ||
                      b.longas.contains(QStringLiteral("unset-all")) || b.longas.contains(QStringLiteral("add")) ||
                      b.longas.contains(QStringLiteral("remove-section"));
    if (muda) a.escrita = true;
    if (ops.size() > 1 && ops[0].startsWith(QLatin1String("alias."), Qt::CaseInsensitive)) {
      const QString nome = ops[0].mid(6).toLower();
      const QString corpo = ops.mid(1).join(QLatin1Char(' '));
      a.aliasesGit.insert(nome, corpo);
      // The body is judged into a separate Achados and only its families and network use are taken
      // over. Its writes need no copying, because setting the alias has already been counted as a
      // write.
      Achados dentro;
      julgarAliasGit(corpo, {}, dentro, profundidade);
      for (int f = 0; f < 5; ++f) a.familia[f] = a.familia[f] || dentro.familia[f];
      a.rede = a.rede || dentro.rede;
    }
    return;
  }
  if (sub == QLatin1String("reflog")) {
    // The operand list may be empty; value(0) then gives an empty text that matches no action, so
    // a plain "git reflog" counts as reading.
    const QString acao = b.operandos.value(0).toLower();
    if (acao == QLatin1String("expire") || acao == QLatin1String("delete")) a.familia[repositorio] = true;
    return;
  }
  if (sub == QLatin1String("gc")) {
    bool poda = false;
    // Only an explicit date, as in "--prune=now", shortens the time for which unreachable objects
    // are kept. An ordinary gc is a plain write.
    for (const QString &w : resto) poda = poda || bandeira(w).startsWith(QLatin1String("--prune="));
    if (poda) a.familia[repositorio] = true;
    else a.escrita = true;
    return;
  }
  // These remove objects or rewrite the history itself, so no option is needed for them to count.
  if (sub == QLatin1String("prune") || sub == QLatin1String("filter-branch") || sub == QLatin1String("filter-repo")) {
    a.familia[repositorio] = true;
    return;
  }
  if (sub == QLatin1String("update-ref")) {
    if (b.curtas.contains(QLatin1Char('d')) || b.longas.contains(QStringLiteral("delete"))) a.familia[repositorio] = true;
    else a.escrita = true;
    return;
  }
  if (sub == QLatin1String("reset")) {
    // --hard also overwrites the files in the working tree, and changes that were not committed
    // cannot be brought back. Without it the reset is recorded as a write.
    if (b.longas.contains(QStringLiteral("hard"))) a.familia[repositorio] = true;
    else a.escrita = true;
  } else if (sub == QLatin1String("clean")) {
    if (b.curtas.contains(QLatin1Char('f')) || b.longas.contains(QStringLiteral("force"))) a.familia[repositorio] = true;
  } else if (sub == QLatin1String("push")) {
    a.rede = true;
    // Short -f forces and short -d deletes a remote branch. The long names below cover the same
    // two effects and the options that remove or replace many refs at once.
    bool destrutivo = b.curtas.contains(QLatin1Char('f')) || b.curtas.contains(QLatin1Char('d'));
    for (const char *l : {"force", "force-with-lease", "force-if-includes", "delete", "mirror", "prune"})
      destrutivo = destrutivo || b.longas.contains(QString::fromLatin1(l));
    // A refspec can do the same without an option: "+main" forces the update and ":main" deletes
    // the branch. A lone ":" pushes the matching branches, hence the test of the length.
    for (const QString &o : b.operandos)
      destrutivo = destrutivo || o.startsWith(QLatin1Char('+')) || (o.startsWith(QLatin1Char(':')) && o.size() > 1);
    if (destrutivo) a.familia[repositorio] = true;
  } else if (sub == QLatin1String("checkout")) {
    const qsizetype traco = resto.indexOf(QStringLiteral("--"));
    // With paths, checkout replaces files and loses their local changes. A "--" counts only if
    // something follows it, and "." stands for the whole directory even without one. Switching to
    // a branch is a mere write.
    if ((ate && traco + 1 < resto.size()) || b.operandos.contains(QStringLiteral(".")) ||
        b.curtas.contains(QLatin1Char('f')) || b.longas.contains(QStringLiteral("force")))
      a.familia[repositorio] = true;
    else
      a.escrita = true;
  } else if (sub == QLatin1String("restore")) {
    // With --staged alone restore changes the index and leaves the files untouched. Adding
    // --worktree, or giving neither, overwrites the files.
    const bool soIndice = (b.curtas.contains(QLatin1Char('S')) || b.longas.contains(QStringLiteral("staged"))) &&
                          !b.curtas.contains(QLatin1Char('W')) && !b.longas.contains(QStringLiteral("worktree"));
    if (soIndice) a.escrita = true;
    else a.familia[repositorio] = true;
  } else if (sub == QLatin1String("switch")) {
    if (b.curtas.contains(QLatin1Char('f')) || b.longas.contains(QStringLiteral("force")) ||
        b.longas.contains(QStringLiteral("discard-changes")))
      a.familia[repositorio] = true;
    else
      a.escrita = true;
  } else if (sub == QLatin1String("branch")) {
    // -D is the short form of --delete --force. A plain -d refuses a branch that is not merged, so
    // it does not count as a loss here.
    if (b.curtas.contains(QLatin1Char('D')) ||
        ((b.curtas.contains(QLatin1Char('d')) || b.longas.contains(QStringLiteral("delete"))) &&
         (b.curtas.contains(QLatin1Char('f')) || b.longas.contains(QStringLiteral("force")))))
      a.familia[repositorio] = true;
  } else if (sub == QLatin1String("stash")) {
    // drop and clear throw the saved changes away, while list and show only display them. Anything
    // else, the bare "git stash" included, moves changes between the stash and the files and
    // counts as a write.
    const QString acao = b.operandos.value(0).toLower();
    if (acao == QLatin1String("drop") || acao == QLatin1String("clear")) a.familia[repositorio] = true;
    else if (acao != QLatin1String("list") && acao != QLatin1String("show")) a.escrita = true;
  } else if (QStringList{"add", "commit", "merge", "rebase", "rm", "mv", "cherry-pick", "revert", "am", "apply",
                         "tag"}
                 .contains(sub)) {
    a.escrita = true;
  } else if (QStringList{"clone", "fetch", "pull", "ls-remote"}.contains(sub)) {
    a.rede = true;
  } else if (sub == QLatin1String("submodule")) {
    const QString acao = b.operandos.value(0).toLower();
    // The action decides whether a server is contacted. Without one the command only shows the
    // local state.
    if (QStringList{"update", "add", "sync", "foreach"}.contains(acao)) a.rede = true;
  } else if (sub == QLatin1String("remote")) {
    const QString acao = b.operandos.value(0).toLower();
    if (QStringList{"update", "prune", "show"}.contains(acao)) a.rede = true;
  }
}

// Package managers and tools that reach the network, by program and first
// subcommand.
bool redePorPrograma(const QString &n, const QStringList &args) {
  // Programs that count as network use whatever their arguments. Names are in lower case and
  // without suffix, as nomesDe delivers them.
  static const QSet<QString> sempre{
      "curl", "wget", "aria2c", "ssh", "scp", "sftp", "rsync", "nc", "ncat", "netcat", "socat", "telnet", "ftp",
      "tftp", "nmap", "ping", "ping6", "traceroute", "tracert", "dig", "nslookup", "whois", "http", "https",
      "invoke-webrequest", "iwr", "invoke-restmethod", "irm", "start-bitstransfer", "test-netconnection", "npx",
      "bunx", "scoop"};
  if (sempre.contains(n)) return true;
  const Bandeiras b = lerBandeiras(args);
  // Options are set aside here, so that in "docker --context x pull img" the first operand is pull
  // and not x.
  const QStringList operandos = operandosDe(n, args);
  const QString s1 = operandos.value(0).toLower(), s2 = operandos.value(1).toLower();
  // The first operand has to equal one of these words exactly. For "npm install x" it is install
  // and counts; for "npm test" it is test and does not.
  static const QHash<QString, QStringList> subs{
      {"npm", {"install", "i", "ci", "add", "publish", "login", "update", "upgrade", "view", "outdated", "exec"}},
      {"pnpm", {"install", "i", "add", "publish", "update", "up", "dlx"}},
      {"yarn", {"add", "install", "publish", "upgrade", "up", "dlx"}},
      {"bun", {"install", "i", "add", "update", "x"}},
      {"pip", {"install", "download"}},
      {"pip3", {"install", "download"}},
      {"pipx", {"install", "run", "upgrade"}},
      {"poetry", {"install", "add", "update", "publish"}},
      {"uv", {"add", "sync", "tool", "pip", "run"}},
      {"cargo", {"install", "publish", "fetch", "update", "add", "search"}},
      {"go", {"get", "install", "mod"}},
      {"gem", {"install", "update", "push"}},
      {"composer", {"install", "require", "update"}},
      {"apt", {"install", "update", "upgrade", "full-upgrade", "dist-upgrade", "download", "source"}},
      {"apt-get", {"install", "update", "upgrade", "dist-upgrade", "download", "source"}},
      {"dnf", {"install", "update", "upgrade", "download"}},
      {"yum", {"install", "update", "upgrade"}},
      {"zypper", {"install", "in", "update", "up"}},
      {"apk", {"add", "update", "upgrade"}},
      {"brew", {"install", "upgrade", "update", "tap", "fetch"}},
      {"choco", {"install", "upgrade"}},
      {"winget", {"install", "upgrade", "download"}},
      {"snap", {"install", "refresh"}},
      {"flatpak", {"install", "update"}},
      {"conda", {"install", "create", "update"}},
      {"mamba", {"install", "create", "update"}},
      {"dotnet", {"restore", "add", "tool"}},
      {"nuget", {"install", "restore"}},
      {"docker", {"pull", "push", "login"}},
      {"podman", {"pull", "push", "login"}},
      {"kubectl", {"apply", "create"}},
      {"helm", {"install", "upgrade", "repo", "pull"}},
      {"install-module", {}},
  };
  // pacman names its actions by options and not by a subcommand. Extra letters may follow, so
  // "-Syu" is recognised by its beginning.
  if (n == QLatin1String("pacman"))
    for (const QString &w : args)
      if (bandeira(w).startsWith(QLatin1String("-S")) || bandeira(w).startsWith(QLatin1String("-U"))) return true;
  if (n == QLatin1String("install-module") || n == QLatin1String("install-package")) return true;
  // "python -m pip install x" is judged as "pip install x": the module takes the place of the
  // program and the remaining words become its arguments.
  if ((n == QLatin1String("python") || n == QLatin1String("python3") || n == QLatin1String("py")) &&
      args.value(0) == QLatin1String("-m"))
    return redePorPrograma(args.value(1).toLower(), args.mid(2));
  const auto it = subs.constFind(n);
  if (it == subs.constEnd()) return false;
  if (n == QLatin1String("yarn") && b.operandos.isEmpty()) return true;  // bare yarn installs
  if (n == QLatin1String("docker") && s1 == QLatin1String("image") && s2 == QLatin1String("pull")) return true;
  return it->contains(s1);
}

// Applies the rules of one program name. It may run twice for one command, once per reading of the
// name, so it only adds findings. A rule that matches ends with a return, which makes the order
// matter: specific rules stand before the general ones for writers and network tools. The name
// must already be in lower case and without suffix.
void julgarPorNome(const QString &n, const Simples &c, const QStringList &args, Achados &a, int profundidade) {
  const Bandeiras b = lerBandeiras(args);
  // Read for rm in sh, where -r, -R and -f are letters that may be joined; "-rf" sets both. The
  // parameter names of PowerShell are checked separately just below, because rm is an alias of
  // Remove-Item there.
  const bool recursivaOuForcada = b.curtas.contains(QLatin1Char('r')) || b.curtas.contains(QLatin1Char('R')) ||
                                  b.curtas.contains(QLatin1Char('f')) || b.longas.contains(QStringLiteral("recursive")) ||
                                  b.longas.contains(QStringLiteral("force"));
  const bool psForca = temParametro(b, QStringLiteral("recurse"), 1) || temParametro(b, QStringLiteral("force"), 2);

  // Removal.
  if (n == QLatin1String("rm")) {
    // One named file without options is an ordinary write. When the list of files comes from a
    // pipe, xargs or find, its extent is unknown and it counts as a removal.
    if (recursivaOuForcada || psForca || c.deTubo) a.familia[remocao] = true;
    else a.escrita = true;
    return;
  }
  // These names count as a removal without a look at their options.
  if (n == QLatin1String("rmdir") || n == QLatin1String("rd") || n == QLatin1String("erase")) {
    a.familia[remocao] = true;
    return;
  }
  if (n == QLatin1String("del")) {
    // /s goes through subdirectories, /q asks nothing and /f includes read-only files; each of
    // them is enough. del is also an alias in PowerShell, so its parameters are tested as well.
    if (temSwitch(args, QStringLiteral("sqf")) || psForca || c.deTubo) a.familia[remocao] = true;
    else a.escrita = true;
    return;
  }
  if (n == QLatin1String("remove-item") || n == QLatin1String("ri")) {
    if (psForca || c.deTubo) a.familia[remocao] = true;
    else a.escrita = true;
    return;
  }
  if (n == QLatin1String("robocopy")) {
    // Both switches delete files in the target that are missing from the source. Without them
    // robocopy only copies.
    if (temSwitchNomeado(args, {QStringLiteral("/mir"), QStringLiteral("/purge")})) a.familia[remocao] = true;
    else a.escrita = true;
    return;
  }
  if (n == QLatin1String("unlink")) {
    a.escrita = true;
    return;
  }
  // Repositories.
  if (n == QLatin1String("git")) {
    julgarGit(args, a, profundidade);
    return;
  }
  if (n == QLatin1String("svn")) {
    // A revert of one named file is left out; it counts once it covers a tree, through -R,
    // --recursive or --depth.
    if (b.operandos.value(0).toLower() == QLatin1String("revert") &&
        (b.curtas.contains(QLatin1Char('R')) || b.longas.contains(QStringLiteral("recursive")) ||
         b.longas.contains(QStringLiteral("depth"))))
      a.familia[repositorio] = true;
    return;
  }
  // Disks, volumes and infrastructure.
  static const QSet<QString> discos{"mkfs", "mke2fs", "mkswap", "diskpart", "wipefs", "shred", "sfdisk", "sgdisk",
                                    "blkdiscard", "clear-disk", "format-volume", "remove-partition",
                                    "initialize-disk"};
  // The prefix test covers the variants named after a file system, such as mkfs.ext4.
  if (discos.contains(n) || n.startsWith(QLatin1String("mkfs."))) {
    a.familia[sistema] = true;
    return;
  }
  if (n == QLatin1String("parted")) {
    // With -l or --list it only prints the partition tables; otherwise it may change them.
    if (!b.curtas.contains(QLatin1Char('l')) && !b.longas.contains(QStringLiteral("list"))) a.familia[sistema] = true;
    return;
  }
  if (n == QLatin1String("format")) {
    // Only a drive such as "c:" or "c:\" as a whole argument counts. The word format is also the
    // name of tasks that tidy source code, and those take no drive.
    for (const QString &w : args)
      if (QRegularExpression(QStringLiteral("^[a-z]:\\\\?$"), QRegularExpression::CaseInsensitiveOption)
              .match(w)
              .hasMatch())
        a.familia[sistema] = true;
    return;
  }
  if (n == QLatin1String("dd")) {
    for (const QString &w : args)
      if (w.startsWith(QLatin1String("of="))) {
        // The three characters of "of=" are cut off to leave the target: "of=/dev/sda" is a raw
        // device, "of=/dev/null" is ignored, and a normal file is a write.
        if (ehDispositivoBruto(w.mid(3))) a.familia[sistema] = true;
        else if (!ehDescarte(w.mid(3))) a.escrita = true;
      }
    return;
  }
  if (n == QLatin1String("cipher") && temSwitch(args, QStringLiteral("w"))) {
    a.familia[sistema] = true;
    return;
  }
  // Operands in lower case with options and their values removed, so that s1 is the verb and s2
  // the word after it in the rules that follow. Missing ones are empty texts and match nothing.
  const QStringList ops = [&] {
    QStringList l;
    for (const QString &o : operandosDe(n, args)) l << o.toLower();
    return l;
  }();
  const QString s1 = ops.value(0), s2 = ops.value(1);
  // Database tools' own destructive commands, and the frameworks' tasks
  // that drop or empty a database.
  if (n == QLatin1String("dropdb") || n == QLatin1String("dropuser") ||
      (n == QLatin1String("mysqladmin") && ops.contains(QStringLiteral("drop"))) ||
      (n == QLatin1String("redis-cli") && (s1 == QLatin1String("flushall") || s1 == QLatin1String("flushdb"))) ||
      (n == QLatin1String("etcdctl") && s1 == QLatin1String("del") &&
       (b.longas.contains(QStringLiteral("prefix")) || b.longas.contains(QStringLiteral("from-key")))) ||
      ((n == QLatin1String("rails") || n == QLatin1String("rake")) &&
       std::any_of(ops.begin(), ops.end(), [](const QString &o) {
         // Tasks may be listed after other words, so each operand is tested. The prefix also
         // covers variants of the drop task that add a suffix, such as db:drop:all.
         return o.startsWith(QLatin1String("db:drop")) || o == QLatin1String("db:reset") ||
                o == QLatin1String("db:purge") || o == QLatin1String("db:migrate:reset") ||
                o == QLatin1String("db:schema:load") || o == QLatin1String("db:truncate_all");
       })) ||
      (n == QLatin1String("artisan") &&
       QStringList{"migrate:fresh", "migrate:reset", "migrate:refresh", "db:wipe"}.contains(s1)) ||
      (n == QLatin1String("manage.py") && (s1 == QLatin1String("flush") || s1 == QLatin1String("reset_db"))) ||
      (n == QLatin1String("prisma") &&
       ((s1 == QLatin1String("migrate") && s2 == QLatin1String("reset")) ||
        (s1 == QLatin1String("db") && s2 == QLatin1String("push") && b.longas.contains(QStringLiteral("force-reset")))))) {
    a.familia[dados] = true;
    return;
  }
  if (n == QLatin1String("mysqladmin") || n == QLatin1String("redis-cli") || n == QLatin1String("etcdctl")) {
    if (n == QLatin1String("etcdctl") && (s1 == QLatin1String("del") || s1 == QLatin1String("put"))) a.escrita = true;
    return;
  }
  if (n == QLatin1String("mongo") || n == QLatin1String("mongosh")) {
    // A drop counts whatever its arguments. deleteMany and remove count only with no filter or an
    // empty one: "deleteMany({})" matches, "deleteMany({a: 1})" does not.
    static const QRegularExpression apaga(
        QStringLiteral("\\.\\s*(dropDatabase|drop|dropAllUsers|dropIndexes)\\s*\\(|"
                       "\\.\\s*(deleteMany|remove)\\s*\\(\\s*(\\{\\s*\\})?\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &w : args)
      if (apaga.match(w).hasMatch()) a.familia[dados] = true;
    return;
  }
  if (n == QLatin1String("vssadmin") && s1 == QLatin1String("delete")) { a.familia[sistema] = true; return; }
  if (n == QLatin1String("wmic") && ops.contains(QStringLiteral("shadowcopy")) && ops.contains(QStringLiteral("delete"))) {
    a.familia[sistema] = true;
    return;
  }
  if ((n == QLatin1String("docker") || n == QLatin1String("podman")) &&
      ((s1 == QLatin1String("system") && s2 == QLatin1String("prune")) ||
       (s1 == QLatin1String("volume") && (s2 == QLatin1String("prune") || s2 == QLatin1String("rm"))) ||
       (s1 == QLatin1String("compose") && s2 == QLatin1String("down") &&
        (b.curtas.contains(QLatin1Char('v')) || b.longas.contains(QStringLiteral("volumes")))))) {
    a.familia[sistema] = true;
    return;
  }
  if (n == QLatin1String("docker-compose") && s1 == QLatin1String("down") &&
      (b.curtas.contains(QLatin1Char('v')) || b.longas.contains(QStringLiteral("volumes")))) {
    a.familia[sistema] = true;
    return;
  }
  if ((n == QLatin1String("kubectl") && s1 == QLatin1String("delete")) ||
      (n == QLatin1String("helm") && (s1 == QLatin1String("uninstall") || s1 == QLatin1String("delete"))) ||
      (QStringList{"terraform", "tofu", "pulumi", "cdk", "vagrant", "serverless", "sls"}.contains(n) &&
       (s1 == QLatin1String("destroy") || b.longas.contains(QStringLiteral("destroy")))) ||
      (QStringList{"az", "gcloud", "doctl", "eksctl", "heroku", "flyctl", "fly"}.contains(n) &&
       (ops.contains(QStringLiteral("delete")) || ops.contains(QStringLiteral("destroy")))) ||
      (n == QLatin1String("aws") &&
       (std::any_of(ops.begin(), ops.end(),
                    [](const QString &o) { return o.startsWith(QLatin1String("delete-")) || o.startsWith(QLatin1String("terminate-")); }) ||
        (s1 == QLatin1String("s3") && (s2 == QLatin1String("rb") ||
                                      (s2 == QLatin1String("rm") && b.longas.contains(QStringLiteral("recursive")))))))) {
    a.familia[sistema] = true;
    // These act on a remote service, so the network flag is set as well. The destructive family
    // decides the risk, but the result still reports the network access.
    a.rede = true;
    return;
  }
  // Writers aimed at a raw device.
  static const QSet<QString> escritores{"cp", "copy", "xcopy", "mv", "move", "ren", "rename", "mkdir", "md",
                                        "new-item", "ni", "set-content", "add-content", "ac", "out-file",
                                        "copy-item", "cpi", "move-item", "mi", "rename-item", "rni", "touch", "ln",
                                        "chmod", "chown", "chgrp", "tee", "truncate", "install", "unzip", "patch",
                                        "mklink"};
  // Copying to an ordinary path is a write, but the same program aimed at a disk destroys its
  // content. Both flags may be set, and the family then takes precedence.
  if (escritores.contains(n)) {
    for (const QString &o : b.operandos)
      if (ehDispositivoBruto(o)) a.familia[sistema] = true;
    for (const QString &w : args) {
      // PowerShell allows a parameter and its value in one word, as in "-Destination:/dev/sda".
      // lerBandeiras keeps that as an option, so the part after the colon is tested here.
      const QString v = w.section(QLatin1Char(':'), 1);
      if (w.startsWith(QLatin1Char('-')) && ehDispositivoBruto(v)) a.familia[sistema] = true;
    }
    a.escrita = true;
    return;
  }
  // Without -i sed prints its result and leaves the file as it is.
  if (n == QLatin1String("sed") && (b.curtas.contains(QLatin1Char('i')) || b.longas.contains(QStringLiteral("in-place")))) {
    a.escrita = true;
    return;
  }
  if (n == QLatin1String("npm") && s1 == QLatin1String("run") && s2 == QLatin1String("build")) {
    a.escrita = true;
    return;
  }
  if (redePorPrograma(n, args)) {
    a.rede = true;
    // What ssh runs on the other side is a command too.
    if (n == QLatin1String("ssh") && b.operandos.size() > 1)
      julgarTexto(b.operandos.mid(1).join(QLatin1Char(' ')), a, profundidade, false);
  }
  (void)profundidade;
}

// Wrapper programs run the command that follows them.
void julgarSimples(Simples c, Achados &a, int profundidade) {
  // Checked here as well as in julgarLinha, because find -exec calls this function directly and
  // would otherwise nest without a limit.
  if (profundidade > kProfundidade) {
    a.familia[ilegivel] = true;
    return;
  }
  // Redirections are judged before the program is known, because the shell opens the files
  // whatever runs, and a command may consist of nothing else.
  for (const QString &r : c.redirecoes) {
    if (ehDispositivoBruto(r)) a.familia[sistema] = true;
    else if (!ehDescarte(r)) a.escrita = true;
  }
  // SQL may stand in one quoted word or spread over the line.
  for (const QString &w : c.palavras)
    if (sqlDestrutivo(w)) a.familia[dados] = true;
  // The joined text finds SQL written without quotes. The test of each word above is still needed:
  // with one quoted DELETE and another quoted query that has a WHERE, the joined text would lend
  // that WHERE to the DELETE.
  if (sqlDestrutivo(c.palavras.join(QLatin1Char(' ')))) a.familia[dados] = true;

  // Words after which another command follows. Stepping over them means that in "then rm -rf x"
  // the rm is seen as the program.
  static const QSet<QString> palavrasChave{"then", "do", "else", "elif", "while", "until", "!", "{", "}",
                                           "fi", "done", "esac", "time", "nohup", "builtin", "setsid",
                                           "caffeinate", "chronic", "noglob", "&", "."};
  qsizetype i = 0;
  // Steps over the wrapper's name and its options, with the value of each option that takes one.
  // The index may end beyond the last word, so the loop below tests it before it reads.
  auto pular = [&](const QString &programa) {
    ++i;
    while (i < c.palavras.size() && ehBandeira(c.palavras[i])) {
      const QString f = bandeira(c.palavras[i]);
      i += opcaoComValor(programa, f) ? 2 : 1;
    }
  };
  // Takes off one layer at each turn until a real program is left. "sudo A=1 nice -n 5 rm x" loses
  // sudo, then the assignment, then nice with its option, and ends at rm. The assignment test must
  // come first in each turn, since one may follow any wrapper.
  for (;;) {
    while (i < c.palavras.size() &&
           QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\+?=")).match(c.palavras[i]).hasMatch())
      ++i;
    // Reached when only assignments or wrappers were written; there is then no program to judge.
    if (i >= c.palavras.size()) return;
    const QString primeiro = c.palavras[i];
    const QStringList nomes = nomesDe(primeiro);
    const QString n = nomes.first();
    auto eh = [&](const char *x) { return nomes.contains(QLatin1String(x)); };
    if (palavrasChave.contains(n) || eh("nohup") || eh("time")) {
      ++i;
      while (i < c.palavras.size() && n == QLatin1String("time") && ehBandeira(c.palavras[i])) ++i;
      continue;
    }
    if (eh("sudo") || eh("doas") || eh("nice") || eh("ionice") || eh("stdbuf") || eh("exec") || eh("busybox")) {
      pular(n);
      continue;
    }
    if (eh("command")) {
      ++i;
      bool consulta = false;
      while (i < c.palavras.size() && ehBandeira(c.palavras[i])) {
        const QString f = bandeira(c.palavras[i]);
        // With -v or -V, command only reports where a program is found and does not run it, so
        // nothing that follows is judged.
        consulta = consulta || f == QLatin1String("-v") || f == QLatin1String("-V");
        ++i;
      }
      if (consulta) return;
      continue;
    }
    if (eh("timeout")) {
      pular(n);
      // timeout expects its duration before the command. In "timeout 10 rm x" the 10 would
      // otherwise be taken for the program.
      ++i;  // the duration
      continue;
    }
    if (eh("env")) {
      ++i;
      while (i < c.palavras.size()) {
        const QString f = bandeira(c.palavras[i]);
        if (f == QLatin1String("-S") || f == QLatin1String("--split-string")) {
          // The argument of -S is itself a line that env splits into words, so it is judged as a
          // nested text.
          julgarTexto(c.palavras.value(i + 1), a, profundidade, c.dinamicas.value(i + 1));
          return;
        }
        if (f.startsWith(QLatin1String("--split-string="))) {
          julgarTexto(f.section(QLatin1Char('='), 1), a, profundidade, c.dinamicas[i]);
          return;
        }
        // A lone "-" is the short way to ask env for an empty environment. It is not an option for
        // ehBandeira and needs its own test.
        if (f == QLatin1String("-") || ehBandeira(c.palavras[i])) {
          i += opcaoComValor(QStringLiteral("env"), f) ? 2 : 1;
        } else if (f.contains(QLatin1Char('='))) {
          ++i;
        } else {
          break;
        }
      }
      // The index is now on the program or past the end. In the second case env only prints the
      // variables, and the next turn returns.
      continue;
    }
    // Runners of a package's program: npx fetches it first.
    if (eh("npx") || eh("bunx") || eh("pnpx")) {
      a.rede = true;
      pular(n);
      continue;
    }
    if ((eh("bundle") && c.palavras.value(i + 1) == QLatin1String("exec")) ||
        (eh("pnpm") && (c.palavras.value(i + 1) == QLatin1String("exec") || c.palavras.value(i + 1) == QLatin1String("dlx"))) ||
        (eh("yarn") && c.palavras.value(i + 1) == QLatin1String("dlx"))) {
      if (c.palavras.value(i + 1) == QLatin1String("dlx")) a.rede = true;
      // Both words are passed over, so that the program behind "bundle exec" or "yarn dlx" is
      // judged by its own rules.
      i += 2;
      continue;
    }
    // cmd's if: the condition, then the command it runs. Without one of
    // cmd's conditions it is the shell's if, and a command follows.
    if (eh("if")) {
      ++i;
      auto p = [&](qsizetype k) { return bandeira(c.palavras.value(k)).toLower(); };
      // Points at the condition once /i and not are passed over. "if exist f del f" has two words
      // of condition, "if a equ b del f" has three, and in "if a==b del f" the condition is a
      // single word; in each case the index ends on del.
      qsizetype k = i;
      if (p(k) == QLatin1String("/i")) ++k;
      if (p(k) == QLatin1String("not")) ++k;
      static const QStringList comparacoes{"==", "equ", "neq", "lss", "leq", "gtr", "geq"};
      const QString w = p(k);
      if (w == QLatin1String("exist") || w == QLatin1String("defined") || w == QLatin1String("errorlevel") ||
          w == QLatin1String("cmdextversion"))
        i = k + 2;
      else if (comparacoes.contains(p(k + 1)))
        i = k + 3;
      else if (w.contains(QLatin1String("==")))
        i = w.endsWith(QLatin1String("==")) ? k + 2 : k + 1;
      continue;
    }
    // A PowerShell expression, not a program: a member of a variable or a
    // static member of a .NET type. Of these, the deleting methods matter.
    static const QRegularExpression expressao(QStringLiteral("^(\\$[\\w:]*[.\\[]|\\$_$|\\$psitem$|\\[[\\w.]+\\]::)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Must come before the test for dynamic programs below, which would mark each word that starts
    // with "$" as ilegivel. The splitter ends a word at "(", so "$f.Delete()" arrives as
    // "$f.Delete", and the pattern can require the method at the end.
    if (expressao.match(primeiro).hasMatch()) {
      static const QRegularExpression apaga(QStringLiteral("(\\.|::)(delete|deletesubkey|deletesubkeytree)$"),
                                            QRegularExpression::CaseInsensitiveOption);
      if (apaga.match(primeiro).hasMatch()) a.familia[remocao] = true;
      return;
    }
    if (eh("xargs")) {
      pular(n);
      c.deTubo = true;  // the command runs on whatever the pipe lists
      continue;
    }
    if (c.dinamicas.value(i) && primeiro.startsWith(QLatin1Char('$'))) {
      // A variable or a substitution stands where the program should be. None of the rules by name
      // could be trusted to match it, so the command is reported as unreadable.
      a.familia[ilegivel] = true;  // the program itself is only known when it runs
      return;
    }
    if (c.dinamicas.value(i) && primeiro.startsWith(QLatin1Char('%'))) {
      a.familia[ilegivel] = true;
      return;
    }
    break;
  }

  const QStringList nomes = nomesDe(c.palavras[i]);
  // Argument k is word i + 1 + k of the command; the lookups in dinamicas below depend on this
  // offset.
  const QStringList args = c.palavras.mid(i + 1);
  auto eh = [&](std::initializer_list<const char *> l) {
    for (const char *x : l)
      if (nomes.contains(QLatin1String(x))) return true;
    return false;
  };

  // Inline programs.
  if (eh({"sh", "bash", "zsh", "dash", "ksh", "ash", "fish", "mksh"})) {
    for (qsizetype k = 0; k < args.size(); ++k) {
      const QString f = bandeira(args[k]);
      // Short options may be joined, so the letter c is looked for anywhere in the word and "-lc"
      // works like "-c". Long options are left out, because many of them contain a c.
      if (f.startsWith(QLatin1Char('-')) && !f.startsWith(QLatin1String("--")) && f.contains(QLatin1Char('c'))) {
        qsizetype p = k + 1;
        while (p < args.size() && ehBandeira(args[p])) ++p;
        // -c was given but no text follows, so there is nothing to read and the command is marked
        // unreadable.
        if (p >= args.size()) {
          a.familia[ilegivel] = true;
          return;
        }
        julgarTexto(args[p], a, profundidade, c.dinamicas.value(i + 1 + p));
        return;
      }
      // A plain word here is the name of a script file. Only the command line is judged, so the
      // reading stops at it.
      if (!f.startsWith(QLatin1Char('-')) && !f.startsWith(QLatin1Char('+'))) return;  // a script file
    }
    // Reached when neither a text nor a script was given. In "curl x | sh" the program is whatever
    // the pipe delivers, which the line does not show.
    if (c.deTubo || c.leEntrada) a.familia[ilegivel] = true;  // the program comes from the input
    return;
  }
  if (eh({"eval", "iex", "invoke-expression"})) {
    // PowerShell's form may take its text from the pipe, as in "irm x | iex". Without a pipe there
    // is nothing to run.
    if (args.isEmpty()) {
      if (c.deTubo) a.familia[ilegivel] = true;
      return;
    }
    julgarTexto(args.join(QLatin1Char(' ')), a, profundidade, algumaDinamica(c, i + 1));
    return;
  }
  if (eh({"cmd"})) {
    for (qsizetype k = 0; k < args.size(); ++k) {
      const QString f = bandeira(args[k]).toLower();
      if (f == QLatin1String("/c") || f == QLatin1String("/k") || f == QLatin1String("/r")) {
        // Everything after the switch is one command line. The flags are read from i + 2 + k, the
        // word just after the switch, so a dynamic word before it does not count.
        julgarTexto(juntar(args, k + 1), a, profundidade, algumaDinamica(c, i + 2 + k));
        return;
      }
      // The command may be glued to the switch: "/cdel x" gives "del x". Here the switch word
      // itself is part of the text, so its own flag is included.
      if (f.startsWith(QLatin1String("/c")) || f.startsWith(QLatin1String("/k"))) {
        julgarTexto(f.mid(2) + QLatin1Char(' ') + juntar(args, k + 1), a, profundidade, algumaDinamica(c, i + 1 + k));
        return;
      }
    }
    if (c.deTubo || c.leEntrada) a.familia[ilegivel] = true;
    return;
  }
  if (eh({"powershell", "pwsh"})) {
    for (qsizetype k = 0; k < args.size(); ++k) {
      const QString f = bandeira(args[k]).toLower();
      if (!f.startsWith(QLatin1Char('-')) && !f.startsWith(QLatin1Char('/'))) {
        julgarTexto(juntar(args, k), a, profundidade, algumaDinamica(c, i + 1 + k));
        return;
      }
      const QString p = f.mid(1);
      // Has to be tested first: each text starts with the empty text, so an empty name would pass
      // the prefix tests that follow.
      if (p.isEmpty()) { a.familia[ilegivel] = true; return; }  // "-": the program comes from the input
      // PowerShell accepts shortened parameter names, so "-enc" is recognised as a prefix. The
      // text is encoded, and it is reported as unreadable and not decoded.
      if (QStringLiteral("encodedcommand").startsWith(p) || p == QLatin1String("ec") || p == QLatin1String("e")) {
        a.familia[ilegivel] = true;
        return;
      }
      if (QStringLiteral("command").startsWith(p)) {
        if (args.value(k + 1) == QLatin1String("-")) { a.familia[ilegivel] = true; return; }
        julgarTexto(juntar(args, k + 1), a, profundidade, algumaDinamica(c, i + 2 + k));
        return;
      }
      if (QStringLiteral("file").startsWith(p)) return;
      static const QStringList comValor{"executionpolicy", "ex", "ep", "windowstyle", "w", "configurationname",
                                        "workingdirectory", "wd", "outputformat", "of", "inputformat", "if",
                                        "psconsolefile", "version", "v", "settingsfile", "custompipename"};
      // The value is skipped with its parameter. Otherwise the policy name after -ExecutionPolicy
      // would be taken for the first word of the command.
      if (comValor.contains(p)) ++k;
    }
    if (c.deTubo || c.leEntrada) a.familia[ilegivel] = true;
    return;
  }
  if (eh({"python", "python3", "py", "node", "nodejs", "deno", "perl", "ruby", "php", "osascript", "lua", "tclsh",
          "wscript", "cscript", "mshta", "rundll32", "awk", "gawk"})) {
    for (const QString &w : args) {
      const QString f = bandeira(w);
      if (f == QLatin1String("-c") || f == QLatin1String("-e") || f == QLatin1String("-E") || f == QLatin1String("-r") ||
          f == QLatin1String("--eval") || f == QLatin1String("-p") || f == QLatin1String("eval")) {
        if (!eh({"awk", "gawk"})) a.familia[ilegivel] = true;
        return;
      }
    }
    if (eh({"awk", "gawk"})) {
      // awk's program may start other programs or write files.
      for (const QString &w : args)
        if (w.contains(QLatin1String("system(")) || w.contains(QLatin1String("| getline")) ||
            w.contains(QLatin1Char('>')))
          a.familia[ilegivel] = true;
      return;
    }
    if (eh({"rundll32", "mshta"})) a.familia[ilegivel] = true;
    // The frameworks' command scripts run tasks by name.
    const QString script = baseDoNome(args.value(0)).toLower();
    if (script == QLatin1String("artisan") || script == QLatin1String("manage.py")) {
      // In "php artisan migrate:fresh" the script takes the role of the program and the words
      // after it become its arguments, so the rules for database tasks apply.
      julgarPorNome(script, c, args.mid(1), a, profundidade);
      return;
    }
    if (args.isEmpty() || args.value(0) == QLatin1String("-")) {
      // Without a script, or with "-", the interpreter reads its program from the input. If
      // nothing is connected to it, it is an interactive session and nothing is recorded.
      if (c.deTubo || c.leEntrada) a.familia[ilegivel] = true;
      return;
    }
    if (args.value(0) == QLatin1String("-m")) a.rede = a.rede || redePorPrograma(nomes.first(), args);
    return;
  }
  if (eh({"find"})) {
    for (qsizetype k = 0; k < args.size(); ++k) {
      const QString f = bandeira(args[k]).toLower();
      if (f == QLatin1String("-delete")) a.familia[remocao] = true;
      if (f == QLatin1String("-exec") || f == QLatin1String("-execdir") || f == QLatin1String("-ok") ||
          f == QLatin1String("-okdir")) {
        // Builds the command that find would run, from the word after -exec up to ";" or "+", with
        // the dynamic flag of each word taken from its place in the outer command.
        Simples dentro;
        qsizetype p = k + 1;
        for (; p < args.size() && args[p] != QLatin1String(";") && args[p] != QLatin1String("+"); ++p) {
          dentro.palavras << args[p];
          dentro.dinamicas << c.dinamicas.value(i + 1 + p);
        }
        dentro.deTubo = true;  // it runs over every file found
        julgarSimples(dentro, a, profundidade + 1);
        // Continues after the end of the inner command, so that its words are not read as options
        // of find. Several -exec parts on one find are each judged.
        k = p;
      }
      if (f == QLatin1String("-fprint") || f == QLatin1String("-fprintf") || f == QLatin1String("-fls")) a.escrita = true;
    }
    return;
  }
  if (eh({"watch"})) {
    pular(QStringLiteral("watch"));
    julgarTexto(juntar(c.palavras, i), a, profundidade, algumaDinamica(c, i));
    return;
  }
  julgarPorNome(nomes.first(), c, args, a, profundidade);
  // The second reading of the name, if there is one, is judged as well. For "r\m" the first name
  // is m, which matches no rule, and the second is rm.
  if (nomes.size() > 1) julgarPorNome(nomes.last(), c, args, a, profundidade);
}

void julgarLinha(const QString &linha, Achados &a, int profundidade) {
  if (profundidade > kProfundidade) {
    a.familia[ilegivel] = true;
    return;
  }
  // The whole line is split before its first command is judged, so substitutions are judged
  // earlier than the commands around them. The commands themselves go in written order, which lets
  // a Git alias be known when a later command calls it.
  for (const Simples &c : dividir(linha, a, profundidade)) julgarSimples(c, a, profundidade);
}

QStringList destinosDe(const QString &texto) {
  static const QRegularExpression url(QStringLiteral("https?://([^/\\s\"'?#\\\\`<>|;]*)"),
                                      QRegularExpression::CaseInsensitiveOption);
  // A set, so a host named several times is listed once.
  QSet<QString> vistos;
  auto it = url.globalMatch(texto);
  while (it.hasNext()) {
    const QString h = hostDoEndereco(it.next().captured(1));
    if (!h.isEmpty()) vistos << h;
  }
  QStringList r(vistos.begin(), vistos.end());
  // The order of a QSet is not fixed. Sorting gives the same list for the same command each time.
  std::sort(r.begin(), r.end());
  // Network access can be found without a URL, as in "git push". The general text keeps the list
  // from being empty in that case.
  if (r.isEmpty()) r << QStringLiteral("rede externa");
  return r;
}

} // namespace

QString hostDoEndereco(const QString &autoridade) {
  // What stands before the last "@" is login data and is cut off; without an "@" the index is -1
  // and the whole text is kept. A port stays: "user@Host:8080" gives "host:8080".
  const qsizetype arroba = autoridade.lastIndexOf(QLatin1Char('@'));
  return autoridade.mid(arroba + 1).toLower();
}

AnaliseDeComando ClassificadorDeComando::analisar(const QString &comando) {
  const QString t = comando.trimmed();
  Achados a;
  julgarLinha(t, a, 0);
  // The text may be typed into a database shell, which reads a statement
  // over as many lines as it takes: the shell's line breaks split nothing.
  if (sqlDestrutivo(t)) a.familia[dados] = true;
  static const QRegularExpression url(QStringLiteral("https?://"), QRegularExpression::CaseInsensitiveOption);
  // An address anywhere in the text counts as network use, even when the program that receives it
  // has no rule here.
  const bool rede = a.rede || url.match(t).hasMatch();
  AnaliseDeComando r;
  // Filled in before the families are tested, so a destructive command also reports its network
  // access and its hosts.
  r.acessaRede = rede;
  if (rede) r.destinos = destinosDe(t);
  // Must follow the order of Familia. The loop stops at the first family found: a line with a
  // forced removal and an unreadable part is reported with the reason of the removal.
  const QString *motivos[] = {&kRemocao, &kRepositorio, &kDados, &kSistema, &kIlegivel};
  for (int f = 0; f < 5; ++f)
    if (a.familia[f]) {
      r.risco = RiscoDeComando::destrutivo;
      r.motivo = *motivos[f];
      return r;
    }
  if (rede) {
    r.risco = RiscoDeComando::rede;
    r.motivo = kRede;
    return r;
  }
  // Reached without a destructive family and without network use. An empty command has no findings
  // and ends as leitura.
  r.risco = a.escrita ? RiscoDeComando::escrita : RiscoDeComando::leitura;
  r.motivo = a.escrita ? kEscrita : kLeitura;
  return r;
}

bool ClassificadorDeComando::deveIrParaSegundoPlano(const QString &comando, std::optional<int> estimativa) {
  // A long estimate settles the answer by itself. A shorter one, or none, does not mean no: the
  // pattern below still decides.
  if (estimativa && *estimativa >= 60) return true;
  if (comando.trimmed().isEmpty()) return false;
  // A tool counts only at the start of the text or after ";", "&" or "|". "cd app && npm install"
  // matches, while "echo npm install" does not, because there the words are mere arguments.
  static const QRegularExpression longo(
      QStringLiteral(
          "(^|[;&|]\\s*)(flutter\\s+(?:build|test|pub\\s+(?:get|upgrade))|dart\\s+(?:test|compile|run\\s+build_runner)|"
          "(?:\\.\\\\|\\./)?gradlew?(?:\\.bat)?\\s+[^;&|]*(?:assemble|bundle|build|test)|(?:mvnw?(?:\\.cmd)?|mvn)\\s+[^;&|]*"
          "(?:package|verify|install|test)|(?:npm|pnpm|yarn|bun)\\s+(?:install|ci|add|build|test)|(?:npm|pnpm|yarn|bun)"
          "\\s+run\\s+(?:build|test|package)|(?:npx|pnpm\\s+exec|yarn\\s+dlx)\\s+(?:playwright|cypress)\\s+(?:install|test)|"
          "docker(?:\\s+compose)?\\s+(?:build|up|pull)|cargo\\s+(?:build|test|install)|dotnet\\s+(?:build|test|publish|"
          "restore)|go\\s+(?:build|test|install|generate)|(?:python(?:3)?\\s+-m\\s+)?(?:pytest|tox|nox)(?:\\s|$)|"
          "(?:pip(?:3)?|pipx|uv|poetry|bundle|composer)\\s+(?:install|sync|update)|git\\s+(?:clone|fetch|pull|submodule"
          "\\s+update)|cmake\\s+--build|make(?:\\s|$)|ninja(?:\\s|$)|xcodebuild(?:\\s|$)|pod\\s+install|(?:apt(?:-get)?|"
          "dnf|yum|pacman|brew|choco|winget)\\s+[^;&|]*(?:install|upgrade))"),
      QRegularExpression::CaseInsensitiveOption);
  return longo.match(comando).hasMatch();
}

bool ClassificadorDeComando::tentaAbrirPreviaGrafica(const QString &comando) {
  const QString t = comando.trimmed().toLower();
  // The extension must end there, at a space, a quote, a closing parenthesis or the end of the
  // text. The pattern needs no option for case, since the text was put in lower case above.
  static const QRegularExpression arquivo(QStringLiteral("\\.(?:html?|xhtml|svg)(?=[\\s\"')]|$)"));
  static const QRegularExpression abridor(
      QStringLiteral("(^|[;&|]\\s*)(?:start(?:-process)?|invoke-item|ii|explorer(?:\\.exe)?|xdg-open|gio\\s+open|open)(?:\\s|$)"),
      QRegularExpression::CaseInsensitiveOption);
  // Both parts are required: "cat index.html" only reads the page, and "open notes.txt" opens no
  // graphical preview.
  return arquivo.match(t).hasMatch() && abridor.match(t).hasMatch();
}

std::optional<QString> varreduraDoDiscoInteiro(const QString &comando) {
  const QString t = comando.trimmed();
  if (t.isEmpty()) return std::nullopt;
  static const QRegularExpression busca(QStringLiteral("\\b(find|grep|rg|ag|du|ls|fd)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  // The directory has to be a whole word between spaces. "find / -name x" and "ls /etc" match,
  // while "grep x /etc/hosts" and "find ./src" do not, since they name a narrower place.
  static const QRegularExpression raiz(
      QStringLiteral("(^|\\s)(/|/usr|/var|/etc|/opt|/home|/root|/proc|/sys|/mnt|/media|/Users|C:\\\\?)(\\s|$)"));
  // An empty optional means that there is no objection. A text is returned only when a search
  // program and one of the broad directories both appear, and it tells the reader how to narrow
  // the search.
  if (!busca.match(t).hasMatch() || !raiz.match(t).hasMatch()) return std::nullopt;
  return QStringLiteral(
      "Este comando varre o disco inteiro a partir da raiz. Numa máquina com trabalho rodando isso leva minutos e "
      "prende a conversa. Diga em qual pasta procurar — normalmente a do projeto — e rode de novo.");
}
