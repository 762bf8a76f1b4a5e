/*
 * Supports SSH connections around the session itself: it sorts and words failures, reads hosts and
 * keys from the user's `.ssh` folder, finds a private key for a project and checks the connection
 * form. Failures are judged by exception type first, and `motivoDaFalha` goes by the message text
 * only for other types. `hostsDoSsh` feeds the configuration to `lerConfigSsh`, which expands key
 * paths with `_expandirTil`. The key functions share `comecaComPem` as their test of content,
 * which looks at the opening marker and does not parse the key.
 */
#include "core/terminal/falhas_ssh.h"

#include "core/projetos/projeto.h"
#include "data/preferencias/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// The base is initialised before the members, so the message is built while the arguments still
// hold their text; only then are they moved from.
IdentidadeDoServidorMudou::IdentidadeDoServidorMudou(QString h, int p, QString t, QString a, QString n)
    : std::runtime_error(QString(QStringLiteral("a identidade de ") + h + QLatin1Char(':') + QString::number(p) +
                          QStringLiteral(" mudou (") + t + QStringLiteral(": ") + a + QStringLiteral(" -> ") + n +
                          QLatin1Char(')'))
                             .toStdString()),
      host(std::move(h)), porta(p), tipo(std::move(t)), anterior(std::move(a)), nova(std::move(n)) {}

QString semPrefixoDeExcecao(QString texto) {
  // The prefix is 11 characters long, space included, and is removed once, from the start only.
  if (texto.startsWith(QLatin1String("Exception: "))) texto.remove(0, 11);
  return texto;
}

QString textoDaFalha(const std::exception &e) { return semPrefixoDeExcecao(QString::fromUtf8(e.what())); }

TipoDaFalhaSsh tipoDaFalhaSsh(const std::exception &e) {
  if (dynamic_cast<const IdentidadeDoServidorMudou *>(&e)) return TipoDaFalhaSsh::identidade;
  // By what happened, never by words in the text: a host whose name holds
  // "auth" that cannot be found is a passing failure.
  if (const auto *f = dynamic_cast<const FalhaSsh *>(&e)) {
    // A key that does not open, a key that cannot be read and a refused login count as credential
    // failures. Other kinds, such as an unknown host or a refused port, fall to the default and
    // are passing.
    switch (f->tipo) {
    case FalhaSsh::Tipo::senhaDaChave:
    case FalhaSsh::Tipo::chaveIlegivel:
    case FalhaSsh::Tipo::autenticacao: return TipoDaFalhaSsh::credencial;
    default: return TipoDaFalhaSsh::passageira;
    }
  }
  return TipoDaFalhaSsh::passageira;
}

namespace {
QString fraseDaAutenticacao(bool usouSenha, bool usouChave) {
  // The case with both must come first, or the key's sentence would answer for it.
  if (usouChave && usouSenha) return QStringLiteral("O servidor recusou a chave SSH e a senha configuradas.");
  if (usouChave) return QStringLiteral("O servidor recusou a chave SSH configurada.");
  if (usouSenha) return QStringLiteral("O servidor recusou a senha SSH configurada.");
  return QStringLiteral("O servidor recusou a autenticação SSH; nenhuma senha ou chave válida chegou à tentativa.");
}
} // namespace

QString motivoDaFalha(const std::exception &e, bool usouSenha, bool usouChave) {
  if (const auto *m = dynamic_cast<const IdentidadeDoServidorMudou *>(&e))
    return QStringLiteral("A identidade de ") + m->host +
           QStringLiteral(" mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém no meio do "
                          "caminho. Não conecte até ter certeza.");
  if (const auto *f = dynamic_cast<const FalhaSsh *>(&e)) {
    switch (f->tipo) {
    case FalhaSsh::Tipo::nomeNaoEncontrado: return QStringLiteral("Não achei esse servidor. Confira o endereço.");
    case FalhaSsh::Tipo::portaRecusada:
      return QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?");
    case FalhaSsh::Tipo::semResposta:
      return QStringLiteral("O servidor não respondeu. Pode ser a rede, o firewall ou a porta.");
    case FalhaSsh::Tipo::senhaDaChave: return QStringLiteral("A senha da chave não abriu o arquivo.");
    case FalhaSsh::Tipo::chaveIlegivel: return QStringLiteral("Não consegui ler esse arquivo de chave.");
    case FalhaSsh::Tipo::autenticacao: return fraseDaAutenticacao(usouSenha, usouChave);
    default: return QStringLiteral("Não consegui conectar.");
    }
  }
  // Exceptions of other types carry no kind, so only their text is left to go by.
  return motivoDaFalha(textoDaFalha(e), usouSenha, usouChave);
}

QString motivoDaFalha(const QString &texto, bool usouSenha, bool usouChave) {
  // The text is lowered once, so the patterns below must be written in lower case to match.
  const QString t = texto.toLower();
  auto tem = [&t](std::initializer_list<const char *> ps) {
    for (const char *p : ps)
      if (t.contains(QLatin1String(p))) return true;
    return false;
  };
  // The first match wins, so the order matters. "auth" is the broadest pattern and comes last:
  // "Authentication timeout" is reported as a server that did not answer, not as a refused login.
  if (tem({"failed host lookup", "nodename nor servname"})) return QStringLiteral("Não achei esse servidor. Confira o endereço.");
  if (tem({"connection refused"})) return QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?");
  if (tem({"timed out", "timeout", "network is unreachable", "socketexception"}))
    return QStringLiteral("O servidor não respondeu. Pode ser a rede, o firewall ou a porta.");
  if (tem({"decrypt", "passphrase"})) return QStringLiteral("A senha da chave não abriu o arquivo.");
  if (tem({"keydecode", "unsupported key"})) return QStringLiteral("Não consegui ler esse arquivo de chave.");
  if (tem({"auth"})) return fraseDaAutenticacao(usouSenha, usouChave);
  return QStringLiteral("Não consegui conectar.");
}

std::optional<QString> pastaDoUsuario() {
  for (const char *v : {"HOME", "USERPROFILE"}) {
    const QString s = qEnvironmentVariable(v);
    // A variable that is set but empty counts as missing, so USERPROFILE still gets its turn after
    // an empty HOME.
    if (!s.isEmpty()) return s;
  }
  return std::nullopt;
}

namespace {
// Only a regular file is read: a FIFO or a device there would block or
// never end.
bool arquivoComum(const QString &caminho) { return QFileInfo(caminho).isFile(); }
} // namespace

QList<HostSsh> hostsDoSsh() {
  const auto home = pastaDoUsuario();
  if (!home) return {};
  const QString caminho = QDir(*home).filePath(QStringLiteral(".ssh/config"));
  if (!arquivoComum(caminho)) return {};
  QFile f(caminho);
  // A configuration beyond a few megabytes is no person's; read its start.
  if (!f.open(QIODevice::ReadOnly)) return {};
  // At most 8 MiB are read, and hosts beyond that point are not listed.
  return lerConfigSsh(QString::fromUtf8(f.read(8 * 1024 * 1024)), *home);
}

// Settings gather in the optionals until the next Host or Match, or the end of the text, closes
// the block. `Host a b` followed by `Port 2222` yields two entries, a and b, both on port 2222 and
// each with its alias as host name, since no HostName was given.
QList<HostSsh> lerConfigSsh(const QString &texto, const QString &home) {
  QList<HostSsh> r;
  QStringList apelidos;
  std::optional<QString> hostName, user, identity;
  std::optional<int> port;
  // Clearing everything here keeps one block's values from leaking into the next. With no alias,
  // the gathered values are dropped; that is what happens to settings above the first Host.
  auto fechar = [&] {
    for (const QString &a : apelidos)
      r.append(HostSsh{a, hostName.value_or(a), port.value_or(22), user.value_or(QString()), identity});
    apelidos.clear();
    hostName.reset();
    user.reset();
    identity.reset();
    port.reset();
  };
  // The form with "=" is tried first so that it takes the spaces around it: `Port 22`, `Port=22`
  // and `Port = 22` all split into the same two parts.
  static const QRegularExpression sep(QStringLiteral("\\s*=\\s*|\\s+"));
  const QStringList linhas = texto.split(QLatin1Char('\n'));
  for (QString linha : linhas) {
    const int h = linha.indexOf(QLatin1Char('#'));
    if (h >= 0) linha.truncate(h);
    linha = linha.trimmed();
    if (linha.isEmpty()) continue;
    const QStringList partes = linha.split(sep);
    if (partes.size() < 2) continue;
    const QString chave = partes.first().toLower();
    const QStringList valores = partes.mid(1);
    if (chave == QLatin1String("host")) {
      fechar();
      // Patterns and negations name no single host to connect to. A block made only of them, such
      // as `Host *`, adds no entry, and its settings are not applied to the other hosts.
      for (const QString &v : valores)
        if (!v.contains(QLatin1Char('*')) && !v.contains(QLatin1Char('?')) && !v.startsWith(QLatin1Char('!')))
          apelidos << v;
    } else if (chave == QLatin1String("match")) {
      // A Match block has no alias, so closing here makes its settings go nowhere instead of into
      // the host above.
      fechar();
    } else if (chave == QLatin1String("hostname")) {
      hostName = valores.first();
    } else if (chave == QLatin1String("port")) {
      bool ok = false;
      const int p = valores.first().toInt(&ok);
      if (ok) port = p;
      else port.reset();
    } else if (chave == QLatin1String("user")) {
      user = valores.first();
    } else if (chave == QLatin1String("identityfile")) {
      // The first IdentityFile of a block is kept. The values are joined again because a path with
      // spaces was split above.
      if (!identity) identity = _expandirTil(valores.join(QLatin1Char(' ')), home);
    }
  }
  // No further Host line follows the last block, so without this call it would be lost.
  fechar();
  return r;
}

QString _expandirTil(const QString &valor, const QString &home) {
  QString v = valor;
  // Quotes come off first; otherwise the prefixes below would not be found at the start of a
  // quoted path.
  if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                        (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
    v = v.mid(1, v.size() - 2);
  if (v.startsWith(QLatin1String("%USERPROFILE%"), Qt::CaseInsensitive)) v = home + v.mid(13);
  if (v.startsWith(QLatin1String("%HOME%"), Qt::CaseInsensitive)) v = home + v.mid(6);
  if (v.startsWith(QLatin1String("$HOME"))) v = home + v.mid(5);
  if (v.startsWith(QLatin1Char('~'))) {
    // Backslashes become slashes and the leading ones go, so `~\.ssh\id_x` and `~/.ssh/id_x` both
    // give the same path under `home`. `cleanPath` then resolves any "." and ".." parts.
    QString r = v.mid(1);
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    return QDir::toNativeSeparators(QDir::cleanPath(home + QLatin1Char('/') + r));
  }
  return v;
}

QStringList chavesDoSsh() {
  const auto home = pastaDoUsuario();
  if (!home) return {};
  const QDir dir(QDir(*home).filePath(QStringLiteral(".ssh")));
  if (!dir.exists()) return {};
  static const QStringList fora = {QStringLiteral("config"), QStringLiteral("known_hosts"), QStringLiteral("known_hosts.old"),
                                   QStringLiteral("authorized_keys"), QStringLiteral("environment"), QStringLiteral("rc")};
  QStringList r;
  const auto entradas = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System, QDir::Name);
  for (const QFileInfo &f : entradas) {
    // Regular files only: never a FIFO, socket or device.
    if (!f.isFile() || f.isSymLink()) continue;
    const QString n = f.fileName();
    // These are left out before the tests below, whatever their content.
    if (n.endsWith(QLatin1String(".pub")) || fora.contains(n)) continue;
    // The names are tested first, so a file is opened only when its name does not already settle
    // it.
    if (n.startsWith(QLatin1String("id_")) || n.endsWith(QLatin1String(".pem")) || n.endsWith(QLatin1String(".key")) ||
        _pareceChave(f.filePath()))
      r << f.filePath();
  }
  r.sort();
  return r;
}

bool comecaComPem(const QString &texto) {
  // Without the multiline option `^` matches only at the very start of the text, so callers strip
  // leading blanks first if they want to allow them.
  static const QRegularExpression r(QStringLiteral("^-----BEGIN"));
  return r.match(texto).hasMatch();
}

bool _pareceChave(const QString &arquivo) {
  const QFileInfo f(arquivo);
  // Larger files are not taken for keys and are not opened.
  if (!f.isFile() || f.size() > 16384) return false;
  QFile a(arquivo);
  if (!a.open(QIODevice::ReadOnly)) return false;
  // The marker fits easily in 64 bytes. Latin-1 maps each byte to one character, so binary content
  // decodes without errors and simply does not match.
  return comecaComPem(QString::fromLatin1(a.read(64)));
}

bool CredencialSshNuvem::pronta() const {
  QString t = chavePem;
  int i = 0;
  while (i < t.size() && t.at(i).isSpace()) ++i;
  return comecaComPem(t.mid(i));
}

// The sources are tried in order: the project's own key file, the path stored for this host, port
// and user, then the vault. The arguments are taken by value so that they survive the suspension
// at `co_await`; `store` is a plain pointer, used only before it.
QCoro::Task<CredencialSshNuvem> localizarCredencialSshNuvem(LeitorDoCofreSsh cofre, Projeto projeto, Store *store,
                                                            QString senhaLocal) {
  QString caminho = projeto.chave.trimmed();
  if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
    caminho.clear();
    if (store)
      if (auto c = store->readSshKeyPath(projeto.host, projeto.porta, projeto.usuario)) caminho = c->trimmed();
  }
  // Checked again because the path may now come from the store. A file of 64 KiB or more is passed
  // over.
  if (!caminho.isEmpty() && QFileInfo(caminho).isFile() && QFileInfo(caminho).size() < 65536) {
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly)) {
      const QString t = QString::fromUtf8(f.readAll()).trimmed();
      // `senhaLocal` goes only with a local file; a key from the vault brings its own password.
      if (comecaComPem(t)) co_return CredencialSshNuvem{OrigemCredencialSsh::arquivoLocal, t, senhaLocal};
    }
  }
  QStringList ids{projeto.referenciaCofreSsh()};
  // The name is a second identifier to look under, skipped when it equals the reference so that
  // the vault is not asked twice.
  if (!ids.contains(projeto.nome)) ids << projeto.nome;
  for (const QString &id : ids) {
    if (!cofre) break;
    Json j;
    try {
      j = co_await cofre(id);
    } catch (const std::exception &) {
      // A failed read of one identifier does not end the search; the next one is still tried.
      continue;
    }
    const QString pem = json::str(j, "chave_pem").trimmed();
    if (comecaComPem(pem)) co_return CredencialSshNuvem{OrigemCredencialSsh::cofreDaConta, pem, json::str(j, "senha_chave")};
  }
  co_return CredencialSshNuvem{};
}

// Returns the first problem found, in the order address, user, port; `nullopt` means the form is
// valid.
std::optional<QString> conferirFormulario(const QString &servidor, const QString &porta, const QString &usuario) {
  const QString s = servidor.trimmed();
  if (s.isEmpty()) return QStringLiteral("Falta o endereço do servidor.");
  if (s.contains(QLatin1Char(' '))) return QStringLiteral("O endereço não pode ter espaço.");
  if (usuario.trimmed().isEmpty()) return QStringLiteral("Falta o usuário.");
  bool ok = false;
  const int p = porta.trimmed().toInt(&ok);
  // `toInt` accepts a leading plus, so "+22" has to be refused separately. "abc" fails through
  // `ok`, and "0" and "70000" through the range.
  if (ok && p >= 1 && p <= 65535 && !porta.trimmed().startsWith(QLatin1Char('+'))) return std::nullopt;
  return QStringLiteral("A porta precisa ser um número entre 1 e 65535.");
}
