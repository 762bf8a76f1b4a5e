// The command tools: a command in the conversation's terminal, an answer
// typed into it, a read-only query through the project's own framework and
// the project's validators. The terminal asks its gate for every command.
#include "core/ferramentas/ferramentas_de_comando.h"

#include "core/ferramentas/busca_em_projeto.h"
#include "core/ferramentas/classificador_de_comando.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/instrucoes_de_ferramentas.h"
#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/shell/ambiente.h"
#include "core/shell/idioma.h"
#include "data/base/console.h"
#include "data/base/erros.h"
#include "data/base/texto.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

// ---------------------------------------------------------------- rules

QString _conversaDeExecucao(const Ferramentas &f, const QString &conversaId) {
  const auto &pai = f.ganchos.comandos.conversaDoTrabalhador;
  if (pai) {
    const std::optional<QString> p = pai(conversaId);
    if (p && !p->trimmed().isEmpty()) return *p;
  }
  return conversaId;
}

namespace {

bool caractereDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

// The end (past the closer) of a quoted text or name opened at i, a doubled
// closer standing for itself; -1 when it never closes or holds a backslash,
// which escapes the next character or not depending on the server's settings
// (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings,
// E'' strings).
qsizetype fimDasAspas(const QString &s, qsizetype i, QChar fecho) {
  for (qsizetype j = i + 1; j < s.size(); ++j) {
    if (s[j] == u'\\') return -1;
    if (s[j] != fecho) continue;
    if (fecho != u']' && j + 1 < s.size() && s[j + 1] == fecho) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return -1;
}

// The end (past the closing tag) of a PostgreSQL dollar-quoted text opened
// at i; 0 when no dollar quote opens there, -1 when one cannot be told apart
// from a name or never closes.
qsizetype fimDoDolar(const QString &s, qsizetype i) {
  qsizetype j = i + 1;
  if (j < s.size() && s[j].isDigit()) return 0;  // $1, a parameter
  while (j < s.size() && s[j] != u'$' && caractereDeNome(s[j])) ++j;
  if (j >= s.size() || s[j] != u'$') return 0;
  // "a$b$" is one name: a dollar right after a name's letter is its part.
  if (i > 0 && caractereDeNome(s[i - 1])) return -1;
  const QStringView marca = QStringView(s).mid(i, j + 1 - i);
  const qsizetype fim = s.indexOf(marca, j + 1);
  return fim < 0 ? -1 : fim + marca.size();
}

// The text with its comments blanked, as the dialect's server and client
// read it; none when it cannot be read with certainty: a quote or comment
// left open, a MySQL comment the server runs ("/*!", "/*M!"), a comment
// inside a comment where only PostgreSQL nests them, "--" ending the text in
// MySQL (whose "--" is a comment only before a blank).
std::optional<QString> semComentariosSql(const QString &s, DialetoSql d) {
  const bool mysql = d == DialetoSql::mysql, pg = d == DialetoSql::postgresql, sqlite = d == DialetoSql::sqlite;
  QString r;
  r.reserve(s.size());
  qsizetype i = 0;
  const auto ate = [&s](qsizetype de) {
    const qsizetype f = s.indexOf(u'\n', de);
    return f < 0 ? s.size() : f;
  };
  while (i < s.size()) {
    const QChar c = s[i];
    const QChar prox = i + 1 < s.size() ? s[i + 1] : QChar();
    if (c == u'\'' || c == u'"' || ((mysql || sqlite) && c == u'`') || (sqlite && c == u'[')) {
      const qsizetype fim = fimDasAspas(s, i, c == u'[' ? QChar(u']') : c);
      if (fim < 0) return std::nullopt;
      r += QStringView(s).mid(i, fim - i);
      i = fim;
      continue;
    }
    if (pg && c == u'$') {
      const qsizetype fim = fimDoDolar(s, i);
      if (fim < 0) return std::nullopt;
      if (fim > 0) {
        r += QStringView(s).mid(i, fim - i);
        i = fim;
        continue;
      }
    }
    // SQLite's Tcl-style variables ("$a::(…)") take in everything up to
    // their closing parenthesis, quotes too.
    if (sqlite && (c == u'$' || c == u'@' || c == u':' || c == u'#') && caractereDeNome(prox)) {
      qsizetype j = i + 1;
      while (j < s.size() && (caractereDeNome(s[j]) || s[j] == u':')) ++j;
      if (j < s.size() && s[j] == u'(') return std::nullopt;
      r += QStringView(s).mid(i, j - i);
      i = j;
      continue;
    }
    const bool tracos = c == u'-' && prox == u'-';
    if (mysql && tracos && i + 2 >= s.size()) return std::nullopt;
    // MySQL's blank is an ASCII one: after "--" another space is no comment.
    const auto branco = [](QChar x) { return x == u' ' || x == u'\t' || x == u'\n' || x == u'\r'; };
    if ((tracos && (!mysql || branco(s[i + 2]))) || (mysql && c == u'#')) {
      r += u' ';
      i = ate(i);
      continue;
    }
    if (c == u'/' && prox == u'*') {
      if (mysql && i + 2 < s.size() &&
          (s[i + 2] == u'!' || (s[i + 2] == u'M' && i + 3 < s.size() && s[i + 3] == u'!')))
        return std::nullopt;
      int nivel = 1;
      qsizetype j = i + 2;
      while (nivel > 0) {
        if (j + 1 >= s.size()) return std::nullopt;
        if (s[j] == u'*' && s[j + 1] == u'/') {
          --nivel;
          j += 2;
        } else if (s[j] == u'/' && s[j + 1] == u'*') {
          if (!pg) return std::nullopt;
          ++nivel;
          j += 2;
        } else {
          ++j;
        }
      }
      r += u' ';
      i = j;
      continue;
    }
    r += c;
    ++i;
  }
  return r;
}

bool temPalavra(const QString &texto, const QRegularExpression &re) { return re.match(texto).hasMatch(); }

} // namespace

bool consultaSomenteLeitura(const QString &sql, DialetoSql dialeto) {
  // What the database clients behind the frameworks take as their own
  // commands: a backslash command anywhere (psql's and mysql's "\!" run a
  // shell), a dot command of sqlite3 or a mysql client command at the head
  // of a line.
  // A lone carriage return ends a PostgreSQL comment and not a MySQL one.
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const char16_t u = sql[i].unicode();
    if (u == u'\r' && i + 1 < sql.size() && sql[i + 1] == u'\n') continue;
    if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7f) return false;
  }
  if (sql.contains(u'\\')) return false;
  static const QRegularExpression doCliente(
      QStringLiteral("^[ \\t]*(\\.|(system|pager|tee|source|edit|connect|delimiter|charset|use|nopager|notee|"
                     "prompt|rehash|resetconnection|query_attributes)\\b)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  if (temPalavra(sql, doCliente)) return false;

  const std::optional<QString> lido = semComentariosSql(sql, dialeto);
  if (!lido) return false;
  QString t = lido->trimmed();
  if (t.isEmpty()) return false;
  if (t.endsWith(u';')) t = t.chopped(1);
  if (t.contains(u';')) return false;
  static const QRegularExpression inicio(QStringLiteral("^\\s*(select|show|describe|desc|explain|with)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (!temPalavra(t, inicio)) return false;
  // "into" writes whatever follows it: a table (SELECT … INTO), a variable,
  // a file. The sqlite3 shell's file and editor functions and the servers'
  // large-object and file functions write or run things too.
  static const QRegularExpression escrita(
      QStringLiteral("\\b(insert|update|delete|drop|alter|truncate|create|replace|grant|revoke|rename|call|do|"
                     "handler|load|lock|set|commit|rollback|into|writefile|edit|load_extension|lo_export|lo_import|"
                     "pg_file_write|dblink_exec|sys_exec|sys_eval)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return !temPalavra(t, escrita);
}

bool consultaSomenteLeitura(const QString &sql) {
  for (const DialetoSql d : {DialetoSql::mysql, DialetoSql::postgresql, DialetoSql::sqlite})
    if (!consultaSomenteLeitura(sql, d)) return false;
  return true;
}

bool pareceSegredo(const QString &texto) {
  if (texto.size() < 6) return false;
  bool maiuscula = false, digito = false;
  for (const QChar c : texto) {
    if (c.isSpace()) return false;
    if (c >= u'A' && c <= u'Z') maiuscula = true;
    if (c >= u'0' && c <= u'9') digito = true;
  }
  return maiuscula && digito;
}

int prioridadeDoValidador(const QString &comando) {
  const QString c = comando.toLower();
  for (const char *p : {"analyze", "lint", "typecheck", " check"})
    if (c.contains(QLatin1String(p))) return 0;
  if (c.contains(QLatin1String("test"))) return 1;
  if (c.contains(QLatin1String("build")) || c.contains(QLatin1String("compile"))) return 2;
  return 3;
}

QStringList ordenarValidadores(QStringList comandos) {
  comandos.removeDuplicates();
  std::stable_sort(comandos.begin(), comandos.end(), [](const QString &a, const QString &b) {
    const int pa = prioridadeDoValidador(a), pb = prioridadeDoValidador(b);
    return pa != pb ? pa < pb : a < b;
  });
  return comandos;
}

QString blocosSemResumo(const QStringList &blocos) { return blocos.join(QStringLiteral("\n\n")); }

// ---------------------------------------------------------------- branches

namespace {

Acao acao(const QString &nome, bool ok, QString resumo, QString texto, QString detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = ok;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

QString cortarCom(const QString &t, int limite, const QString &sufixo) { return texto::cortarCom(t, limite, sufixo); }

// Control characters would be typed into the terminal as keys (an Enter, a
// line kill, an interrupt) and run something other than the line the gate
// was shown. Tabs and line breaks stay.
QString semControles(const QString &comando) {
  QString c = comando;
  c.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (const QChar x : c) {
    const char16_t u = x.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7f && u <= 0x9f))
      throw ErroDeFormato(QStringLiteral("O comando tem caracteres de controle, que o terminal leria como teclas; "
                                         "nada foi executado."));
  }
  return c;
}

// The folder a command runs in: the conversation's own project, unless it
// is another device's shared folder.
std::optional<QString> pastaDoComando(const Quadro &q) {
  const std::optional<Projeto> &p = q.contexto.projeto;
  if (!p || p->onde == OndeMora::rede || p->caminho.trimmed().isEmpty()) return std::nullopt;
  return p->caminho;
}

QCoro::Task<std::optional<SaidaDoTerminal>> rodarNoTerminal(Ferramentas *fp, QString conversa, QString comando,
                                                            std::optional<QString> pasta, QString escopo) {
  const auto &rodar = fp->ganchos.comandos.rodar;
  if (!rodar) co_return std::nullopt;
  std::optional<SaidaDoTerminal> r = co_await rodar(conversa, comando, pasta, escopo);
  co_return r;
}

// The project of the database and validation tools: the conversation's, else
// the open one.
std::optional<Projeto> projetoDe(Ferramentas *fp, const Quadro &q) {
  return q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual;
}

Acesso acessoDe(const Quadro &q, const Projeto &p) {
  Acesso a = q.acesso;
  a.projeto = p;
  return a;
}

// A marker never needs more than this; a bigger file is not one.
constexpr qint64 kMaiorMarcador = 1024 * 1024;

// A marker file's text, read for the model through the gate; absent when
// missing, too big, refused or unreadable.
QCoro::Task<std::optional<QString>> lerMarcador(Ferramentas *fp, Acesso a, QString nome) {
  try {
    Projetos &p = fp->projetos();
    const bool existe = co_await p.existe(nome, a, true);
    if (!existe) co_return std::nullopt;
    const std::optional<qint64> tamanho = co_await p.tamanho(nome, a, true);
    if (tamanho && *tamanho > kMaiorMarcador) co_return std::nullopt;
    const QByteArray b = co_await p.lerBytes(nome, a, true);
    if (b.size() > kMaiorMarcador) co_return std::nullopt;
    co_return QString::fromUtf8(b);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<QStringList> validadoresDosMarcadores(Ferramentas *fp, Acesso a) {
  QStringList v;
  const std::optional<QString> pubspec = co_await lerMarcador(fp, a, QStringLiteral("pubspec.yaml"));
  if (pubspec) {
    static const QRegularExpression flutter(QStringLiteral("^[ \\t]*flutter:[ \\t]*\\r?$"),
                                            QRegularExpression::MultilineOption);
    if (flutter.match(*pubspec).hasMatch()) v << QStringLiteral("flutter analyze") << QStringLiteral("flutter test");
    else v << QStringLiteral("dart analyze") << QStringLiteral("dart test");
  }
  const std::optional<QString> pacote = co_await lerMarcador(fp, a, QStringLiteral("package.json"));
  if (pacote) {
    const Json j = Json::parse(pacote->toStdString(), nullptr, false);
    if (j.is_object() && j.contains("scripts") && j["scripts"].is_object())
      for (const char *s : {"lint", "typecheck", "test", "build"})
        if (j["scripts"].contains(s)) v << QStringLiteral("npm run ") + QString::fromLatin1(s);
  }
  std::optional<QString> python = co_await lerMarcador(fp, a, QStringLiteral("pyproject.toml"));
  if (!python) python = co_await lerMarcador(fp, a, QStringLiteral("requirements.txt"));
  if (python) v << QStringLiteral("python -m pytest");
  const std::optional<QString> cargo = co_await lerMarcador(fp, a, QStringLiteral("Cargo.toml"));
  if (cargo) v << QStringLiteral("cargo check") << QStringLiteral("cargo test");
  const std::optional<QString> go = co_await lerMarcador(fp, a, QStringLiteral("go.mod"));
  if (go) v << QStringLiteral("go test ./...");
  const std::optional<QString> composer = co_await lerMarcador(fp, a, QStringLiteral("composer.json"));
  if (composer) v << QStringLiteral("composer test");
  const std::optional<QString> pom = co_await lerMarcador(fp, a, QStringLiteral("pom.xml"));
  if (pom) v << QStringLiteral("mvn test");
  std::optional<QString> gradle = co_await lerMarcador(fp, a, QStringLiteral("build.gradle"));
  if (!gradle) gradle = co_await lerMarcador(fp, a, QStringLiteral("build.gradle.kts"));
  if (gradle) v << QStringLiteral("./gradlew test");
  co_return ordenarValidadores(v);
}

QCoro::Task<QStringList> comandosDeValidacao(Ferramentas *fp, Acesso a, Projeto p) {
  const auto &doMapa = fp->ganchos.comandos.validadoresDoMapa;
  if (p.onde == OndeMora::local && doMapa) {
    try {
      const QStringList l = co_await doMapa(p.caminho);
      if (!l.isEmpty()) co_return ordenarValidadores(l);
    } catch (...) {
      // the marker files below still tell
    }
  }
  QStringList l = co_await validadoresDosMarcadores(fp, a);
  co_return l;
}

// The framework tools that reach a project's database without asking anyone
// for a password, in the order they are tried.
struct PortaDoBanco {
  const char *marcador;
  const char *rotulo;
};
constexpr PortaDoBanco portasDoBanco[] = {
    {"wp-config.php", "WordPress (wp-cli)"},
    {"artisan", "Laravel (artisan tinker)"},
    {"manage.py", "Django (manage.py dbshell)"},
};

// PowerShell's single quotes: every quotation mark it ends a literal on is
// doubled.
QString aspasDePowerShell(const QString &texto) {
  QString r = QStringLiteral("'");
  for (const QChar c : texto) {
    r += c;
    if (c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B)) r += c;
  }
  return r + u'\'';
}

// The query goes to the framework's tool as one quoted argument (or as the
// database shell's input), in the quoting of the shell that reads the line.
QString comandoDoBanco(const QString &marcador, const QString &consulta, bool powershell) {
  const auto aspas = [powershell](const QString &t) { return powershell ? aspasDePowerShell(t) : aspasDeShell(t); };
  if (marcador == u"wp-config.php")
    return QStringLiteral("wp db query ") + aspas(consulta) + QStringLiteral(" --skip-column-names");
  if (marcador == u"artisan") {
    QString e = consulta;
    e.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    e.replace(QLatin1String("'"), QLatin1String("\\'"));
    const QString php = QStringLiteral("echo json_encode(DB::select('") + e + QStringLiteral("'));");
    if (powershell) return QStringLiteral("php artisan tinker ") + aspas(QStringLiteral("--execute=") + php);
    return QStringLiteral("php artisan tinker --execute=") + aspas(php);
  }
  const QString q = aspas(consulta);
  // Windows PowerShell has neither printf nor "||".
  if (powershell)
    return QStringLiteral("$consulta = ") + q +
           QStringLiteral("; $consulta | python3 manage.py dbshell; if (-not $?) { $consulta | python manage.py "
                          "dbshell }");
  return QStringLiteral("printf %s ") + q + QStringLiteral(" | python3 manage.py dbshell || printf %s ") + q +
         QStringLiteral(" | python manage.py dbshell");
}

} // namespace

void registrarRamosDeComando(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(QStringLiteral("rodar_comando"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString nome = q.ferramenta.nome;
    const QString comando = semControles(_textoObrigatorio(q.argumentos, "comando"));
    const std::optional<qint64> numero = _numeroOpcional(q.argumentos, "duracao_estimada_segundos");
    const std::optional<int> estimativa =
        numero ? std::optional<int>(int(std::clamp<qint64>(*numero, -2000000000, 2000000000))) : std::nullopt;
    const QString curto = _resumirComando(comando);
    const std::optional<QString> varredura = varreduraDoDiscoInteiro(comando);
    if (varredura) {
      const bool ssh = q.contexto.projeto && q.contexto.projeto->onde == OndeMora::ssh;
      const QString porta = ssh ? QStringLiteral("terminal_ssh") : QStringLiteral("terminal_local");
      GanchosDePermissoes &g = ganchosDePermissoes();
      if (!g.confirmar) throw RecusaDePorta(porta, comando);
      co_await g.confirmar(porta, QStringLiteral("varrer o disco inteiro: ") + comando, *varredura, QString());
    }
    if (ClassificadorDeComando::tentaAbrirPreviaGrafica(comando))
      co_return acao(nome, false, QStringLiteral("Prévia não aberta automaticamente"),
                     QStringLiteral("Não abra HTML/SVG pela associação do sistema. Verifique o arquivo sem interface; a "
                                    "pessoa escolhe depois Testar no Vexora ou Testar no navegador."),
                     comando);
    const std::optional<QString> pasta = pastaDoComando(q);
    const QString conversa = _conversaDeExecucao(*fp, q.contexto.conversaId);
    // Long commands and disk scans become background tasks where the
    // program has them; otherwise the terminal's own time limits hold them.
    const auto &atras = fp->ganchos.comandos.emSegundoPlano;
    if (atras && (varredura || ClassificadorDeComando::deveIrParaSegundoPlano(comando, estimativa))) {
      const std::pair<QString, QString> tarefa = co_await atras(conversa, comando, curto, pasta, q.contexto.mensagemId);
      const QString texto =
          varredura ? QString(QStringLiteral("Varredura do disco inteiro autorizada e posta para rodar ATRÁS, para não "
                                             "prender a conversa. id=") +
                                  tarefa.first +
                                  QStringLiteral(". Ela lê muito arquivo e pode levar minutos; o Vexora confere o "
                                                 "código de saída e traz o resultado. NÃO diga um número antes de a "
                                                 "tarefa terminar."))
                    : QString(QStringLiteral("Comando longo promovido automaticamente para uma tarefa durável. id=") +
                              tarefa.first +
                              QStringLiteral(". O Vexora vai conferir o código de saída antes de continuar a missão."));
      co_return acao(QStringLiteral("rodar_em_segundo_plano"), true, QStringLiteral("Rodando atrás: ") + tarefa.second,
                     texto, comando);
    }
    const std::optional<SaidaDoTerminal> s =
        co_await rodarNoTerminal(fp, conversa, comando, pasta, q.contexto.mensagemId);
    if (!s)
      co_return acao(nome, false, QStringLiteral("Não rodou ") + curto,
                     QStringLiteral("O comando não rodou: o terminal não abriu."), comando);
    QString notas;
    const auto &semDesfazer = fp->ganchos.comandos.semDesfazerDeComando;
    if (pasta && semDesfazer && semDesfazer(pasta->trimmed()))
      notas += QStringLiteral("[este projeto não está sob Git: o que ESTE comando mudar por fora das ferramentas não "
                              "terá desfazer]\n");
    if (s->esperandoResposta)
      notas += QStringLiteral("[o comando está esperando uma resposta e continua rodando. Use responder_no_terminal "
                              "para digitar o que ele pediu]\n");
    else if (s->terminalCaiu)
      notas += QStringLiteral("[o terminal caiu no meio deste comando]\n");
    else if (s->estourouOTempo)
      // The background tool is named only where the program has it.
      notas += fp->temRamo(QStringLiteral("rodar_em_segundo_plano"))
                   ? QStringLiteral("[passou do tempo sem terminar; se ele espera alguém digitar, rode de outro jeito — "
                                    "para trabalho longo use rodar_em_segundo_plano]\n")
                   : QStringLiteral("[passou do tempo sem terminar; se ele espera alguém digitar, rode de outro "
                                    "jeito]\n");
    else if (s->codigo && *s->codigo != 0)
      notas += QStringLiteral("[saiu com código ") + QString::number(*s->codigo) + QStringLiteral("]\n");
    if (!s->deuCerto) {
      const std::optional<QString> falta = ferramentaAusenteEm(comando, s->textoLimpo);
      if (falta)
        notas += QLatin1Char('[') + *falta +
                 QStringLiteral(" não está instalado nesta máquina. Não adianta repetir o comando: avise a pessoa e "
                                "ofereça o link de instalação.]\n");
    }
    // The output goes as printed: its leading blanks are part of it (a
    // status column, an indented tree).
    if (s->textoLimpo.isEmpty()) notas.chop(1);
    co_return acao(nome, s->deuCerto, (s->deuCerto ? QStringLiteral("Executou ") : QStringLiteral("Falhou ")) + curto,
                   notas + s->textoLimpo, comando);
  });

  f.registrarRamo(QStringLiteral("responder_no_terminal"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString nome = q.ferramenta.nome;
    const QString texto = _textoOpcional(q.argumentos, "texto").value_or(QString());
    const bool enter = !(q.argumentos.contains("enter") && q.argumentos["enter"].is_boolean() &&
                         !q.argumentos["enter"].get<bool>());
    // The answer may be a password the command asked for: it is typed, and
    // kept out of the card, the history and the log.
    const bool segredo = pareceSegredo(texto);
    if (segredo)
      console::escrever(QStringLiteral("terminal"), QStringLiteral("resposta com cara de segredo — não registrada"));
    GanchosDePermissoes &g = ganchosDePermissoes();
    const QString porta = QStringLiteral("terminal_local");
    bool sim = false;
    if (g.autorizar) sim = co_await g.autorizar(porta, nome);
    if (!sim) throw RecusaDePorta(porta, nome);
    const QString conversa = _conversaDeExecucao(*fp, q.contexto.conversaId);
    QString saida = QStringLiteral("O terminal não está aberto.");
    const auto &responder = fp->ganchos.comandos.responder;
    if (responder) saida = co_await responder(conversa, texto, enter);
    if (saida.trimmed().isEmpty())
      saida = QStringLiteral("Respondi e a tela não mudou. Talvez o comando já tenha terminado.");
    co_return acao(nome, true, QStringLiteral("Respondeu no terminal"), saida,
                   segredo ? QString() : cortarCom(texto, 60, QStringLiteral("…")));
  });

  f.registrarRamo(QStringLiteral("consultar_banco"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString nome = q.ferramenta.nome;
    const std::optional<Projeto> p = projetoDe(fp, q);
    if (!p) throw Falha(QStringLiteral("Abra um projeto antes."));
    if (p->onde == OndeMora::rede)
      throw Falha(QStringLiteral("Pasta em rede não tem terminal do outro lado; não dá para consultar o banco por ela."));
    const QString consulta = _textoOpcional(q.argumentos, "sql").value_or(QString()).trimmed();
    if (!consultaSomenteLeitura(consulta))
      co_return acao(nome, false, QStringLiteral("Consulta recusada"),
                     QStringLiteral("Só leitura por aqui: SELECT, SHOW, DESCRIBE ou EXPLAIN, uma consulta por vez. Para "
                                    "mudar dado, peça à pessoa — escrita em banco de produção não é coisa que se faça "
                                    "de passagem."),
                     cortarCom(consulta, 60, QStringLiteral("…")));
    // Asked for the tool itself, so only a closed gate or the fence hides a
    // marker.
    const Acesso a = acessoDe(q, *p);
    std::optional<PortaDoBanco> porta;
    for (const PortaDoBanco &x : portasDoBanco) {
      bool existe = false;
      try {
        existe = co_await fp->projetos().existe(QString::fromLatin1(x.marcador), a, false);
      } catch (...) {
        existe = false;
      }
      if (existe) {
        porta = x;
        break;
      }
    }
    if (!porta)
      co_return acao(nome, false, QStringLiteral("Não achei como falar com o banco"),
                     QStringLiteral("Este projeto não tem wp-config.php, artisan nem manage.py — são as três portas que "
                                    "sei usar sem pedir senha a ninguém. Diga qual comando o projeto usa para consultar "
                                    "o banco e eu rodo por rodar_comando."),
                     p->caminho);
    const QString rotulo = QString::fromUtf8(porta->rotulo);
    const QString conversa = _conversaDeExecucao(*fp, q.contexto.conversaId);
    const auto &emPowerShell = fp->ganchos.comandos.emPowerShell;
    const QString comando =
        comandoDoBanco(QString::fromLatin1(porta->marcador), consulta, emPowerShell && emPowerShell(conversa));
    const std::optional<SaidaDoTerminal> s = co_await rodarNoTerminal(fp, conversa, comando, p->caminho, QString());
    if (!s) co_return acao(nome, false, QStringLiteral("Não consultei"), QStringLiteral("O terminal não abriu."), rotulo);
    QString saida = s->textoLimpo.trimmed();
    if (saida.isEmpty()) saida = QStringLiteral("A consulta não devolveu linha nenhuma.");
    else if (saida.size() > 20000) saida = texto::cortar(saida, 20000) + QStringLiteral("\n[... cortado ...]");
    co_return acao(nome, s->deuCerto, QStringLiteral("Consultou o banco (") + rotulo + QLatin1Char(')'), saida,
                   cortarCom(consulta, 80, QStringLiteral("…")));
  });

  f.registrarRamo(QStringLiteral("validar_projeto"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString nome = q.ferramenta.nome;
    const Idioma &idioma = Idioma::instance();
    const std::optional<Projeto> p = projetoDe(fp, q);
    if (!p) throw Falha(QStringLiteral("Abra um projeto antes de validar."));
    if (p->onde == OndeMora::rede)
      throw Falha(QStringLiteral("A validação precisa rodar no Desk que compartilha esta pasta. Conecte o executor "
                                 "daquele aparelho e tente novamente."));
    const QStringList validadores = co_await comandosDeValidacao(fp, acessoDe(q, *p), *p);
    if (validadores.isEmpty())
      co_return acao(nome, false, idioma.texto(QStringLiteral("Nenhum validador encontrado")),
                     QStringLiteral("O projeto não declara um teste, lint, análise ou build conhecido. Use "
                                    "linguagem_diagnosticar ou rode explicitamente o comando recomendado pelo próprio "
                                    "projeto."),
                     p->caminho);
    const bool completo = _textoOpcional(q.argumentos, "nivel").value_or(QStringLiteral("rapido")) == u"completo";
    const QStringList rodados = completo ? validadores : validadores.mid(0, 1);
    const auto &resumir = fp->ganchos.comandos.saidaComResumoDeTestes;
    // The outputs go over whole: the summary then joins them without a copy.
    const auto texto = [&resumir, &p](QStringList blocos) {
      return resumir ? resumir(std::move(blocos), p->caminho) : blocosSemResumo(blocos);
    };
    const QString conversa = _conversaDeExecucao(*fp, q.contexto.conversaId);
    const QString falhou = idioma.texto(QStringLiteral("Falhou validação")) + QStringLiteral(": ");
    QStringList blocos;
    for (const QString &comando : rodados) {
      const std::optional<SaidaDoTerminal> s =
          co_await rodarNoTerminal(fp, conversa, comando, p->caminho, q.contexto.mensagemId);
      if (!s)
        co_return acao(nome, false, falhou + comando,
                       QStringLiteral("O terminal não abriu para executar ") + comando + QLatin1Char('.'), comando);
      QString saida = s->textoLimpo;
      while (!saida.isEmpty() && saida.back().isSpace()) saida.chop(1);
      blocos << QStringLiteral("$ ") + comando + QLatin1Char('\n') + saida;
      if (!s->deuCerto) co_return acao(nome, false, falhou + comando, texto(std::move(blocos)), comando);
    }
    co_return acao(nome, true, idioma.texto(QStringLiteral("Projeto validado")), texto(std::move(blocos)),
                   rodados.join(QStringLiteral(" && ")));
  });
}
