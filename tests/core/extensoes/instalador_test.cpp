// The npm installer of catalogue servers against a loopback registry, real
// `npm pack` tarballs and the real npm and Node.js, with stand-ins of node
// and npm earlier in PATH for what the real ones do not do on demand.
#include "core/extensoes/instalador_mcp_local.h"
#include "mcp_teste.h"
#include "tools/npm/registro_npm_falso.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace {

const QString kPacote = QStringLiteral("vexora-mcp-teste");
const QString kBin = QStringLiteral("vexora-mcp-teste");

// A tarball of the test server at a version, made once per version.
QByteArray tarballDe(const QString &versao) {
  static QMap<QString, QByteArray> feitos;
  static QTemporaryDir raiz;
  if (feitos.contains(versao)) return feitos.value(versao);
  const QString pasta = raiz.filePath(versao);
  QDir().mkpath(pasta);
  const QString sdk = QDir(pastaNpmMcp()).filePath(QStringLiteral("node_modules/@modelcontextprotocol/sdk"));
  QFile pj(pasta + QStringLiteral("/package.json"));
  pj.open(QIODevice::WriteOnly);
  pj.write(QStringLiteral(R"({"name":"%1","version":"%2","type":"module","bin":{"%3":"servidor.mjs"},)"
                          R"("dependencies":{"@modelcontextprotocol/sdk":"file:%4"}})")
               .arg(kPacote, versao, kBin, sdk)
               .toUtf8());
  pj.close();
  QFile::copy(arquivoDoTeste("pacote_mcp/servidor.mjs"), pasta + QStringLiteral("/servidor.mjs"));
  QProcess npm;
  npm.setWorkingDirectory(pasta);
  npm.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent")});
  npm.waitForFinished(120000);
  const QString nome = QString::fromUtf8(npm.readAllStandardOutput()).trimmed().split(u'\n').last();
  QFile t(QDir(pasta).filePath(nome));
  if (!t.open(QIODevice::ReadOnly)) return {};
  return feitos[versao] = t.readAll();
}

QStringList arquivosSob(const QString &pasta) {
  QStringList r;
  QDirIterator i(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (i.hasNext()) r << QDir(pasta).relativeFilePath(i.next());
  return r;
}

class Instalador : public ComMcp {
protected:
  void SetUp() override {
    ComMcp::SetUp();
    if (!temNode()) GTEST_SKIP() << "sem node";
    ASSERT_NE(registro.ouvir(), 0);
    InstaladorMcpLocal::opcoes() = InstaladorMcpLocal::Opcoes();
    InstaladorMcpLocal::opcoes().registro = registro.baseUrl();
    InstaladorMcpLocal::opcoes().suporte = pastas.suporte;
    _path = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", _path);
    InstaladorMcpLocal::opcoes() = InstaladorMcpLocal::Opcoes();
    ComMcp::TearDown();
  }
  ItemDaLoja item(const QString &versao) {
    ItemDaLoja i;
    i.slug = QStringLiteral("pacote_npm");
    i.nome = QStringLiteral("Pacote npm");
    i.pacoteNpm = kPacote;
    i.versaoNpm = versao;
    i.binNpm = kBin;
    i.comando = QStringLiteral("npx -y ") + kPacote + u'@' + versao + QStringLiteral(" stdio --raiz /tmp");
    return i;
  }
  void publicar(const QString &versao) {
    const QByteArray t = tarballDe(versao);
    ASSERT_FALSE(t.isEmpty());
    registro.publicar(kPacote, versao, t);
  }
  // Installs; the text of the failure, or the command after "ok:".
  QString instalar(const ItemDaLoja &i) {
    try {
      return QStringLiteral("ok:") + rodar(InstaladorMcpLocal::instalar(i, [this](const ProgressoInstalacaoMcp &p) {
        progresso << p;
      }, i.comando));
    } catch (const ErroDaInstalacaoMcp &e) {
      return e.texto();
    }
  }
  QString pastaMcp(const QString &rel = {}) const { return suporte(QStringLiteral("mcp/") + rel); }
  // Node and npm stand-ins earlier in PATH; each is a shell script.
  void substituto(const char *nome, const QByteArray &script) {
    const QString pasta = temporaria(QStringLiteral("bin"));
    QDir().mkpath(pasta);
    QFile f(pasta + u'/' + QString::fromUtf8(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + script);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", pasta.toLocal8Bit() + ':' + _path);
  }
  // What attempts leave: nothing beside the finished version folders.
  QStringList sobras() {
    QStringList r;
    for (const QString &a : arquivosSob(pastaMcp()))
      if (a.startsWith(u"downloads") || a.contains(u".install-") || a.contains(u".anterior-")) r << a;
    return r;
  }

  RegistroNpmFalso registro;
  QList<ProgressoInstalacaoMcp> progresso;

private:
  QByteArray _path;
};

} // namespace

// The whole road: the registry's metadata, the download with its byte
// counts, the digest, npm into a private folder, the swap; the quoted
// command keeps only the server's own arguments and starts a server the MCP
// client connects to. A second install downloads nothing.
TEST_F(Instalador, InstalaVerificaEConecta) {
  publicar(QStringLiteral("1.0.0"));
  const QString r = instalar(item(QStringLiteral("1.0.0")));
  ASSERT_TRUE(r.startsWith(u"ok:")) << r.toStdString();
  const QString exe = pastaMcp(QStringLiteral("pacote_npm/1.0.0/node_modules/.bin/") + kBin);
  EXPECT_EQ(r.mid(3), citar(exe) + QStringLiteral(" stdio --raiz /tmp"));
  EXPECT_EQ(registro.ultimoAgente, QByteArrayLiteral("VexoraZade MCP installer"));
  QStringList etapas;
  for (const auto &p : progresso)
    if (etapas.isEmpty() || etapas.last() != p.etapa) etapas << p.etapa;
  EXPECT_EQ(etapas, (QStringList{"Conferindo o pacote revisado", "Baixando pacote", "Verificando integridade",
                                 "Instalando dependências", "Pacote instalado"}));
  const auto baixado = std::find_if(progresso.begin(), progresso.end(), [](const auto &p) { return p.etapa == u"Baixando pacote"; });
  EXPECT_EQ(baixado->total, tarballDe(QStringLiteral("1.0.0")).size());
  EXPECT_GT(baixado->recebidos, 0);
  EXPECT_EQ(progresso.last().fracao, 1.0);
  EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();

  ServidorMcp s = local(QStringLiteral("Pacote npm"), r.mid(3));
  s.slugGuardado = QStringLiteral("pacote_npm");
  EXPECT_EQ(rodar(mcp->adicionar(s, true)), std::nullopt);
  ASSERT_EQ(mcp->ferramentasDe(s).size(), 1);
  EXPECT_EQ(mcp->ferramentasDe(s)[0].nome, QStringLiteral("saudar"));

  progresso.clear();
  EXPECT_EQ(instalar(item(QStringLiteral("1.0.0"))), r);
  EXPECT_EQ(registro.downloads, 1);
  ASSERT_EQ(progresso.size(), 2);
  EXPECT_EQ(progresso.last().etapa, QStringLiteral("Pacote instalado"));

  // A new version goes beside the old one.
  publicar(QStringLiteral("1.1.0"));
  EXPECT_TRUE(instalar(item(QStringLiteral("1.1.0"))).startsWith(u"ok:"));
  EXPECT_TRUE(QFileInfo::exists(exe));
  EXPECT_TRUE(QFileInfo::exists(pastaMcp(QStringLiteral("pacote_npm/1.1.0/node_modules/.bin/") + kBin)));
}

// An item that is not a managed npm installation touches neither Node.js
// nor the network.
TEST_F(Instalador, ItemSemBinDevolveOComando) {
  substituto("node", "exit 1\n");
  ItemDaLoja i = item(QStringLiteral("1.0.0"));
  i.binNpm.clear();
  i.comando = QStringLiteral("  npx -y x  ");
  EXPECT_EQ(instalar(i), QStringLiteral("ok:npx -y x"));
  EXPECT_EQ(registro.pedidosDeMetadata, 0);
}

// Each failure shows its sentence, puts a broken earlier folder of that
// version back and leaves no attempt files.
TEST_F(Instalador, FalhasDeixamOAnteriorESemSobras) {
  publicar(QStringLiteral("1.0.0"));
  struct Caso {
    RegistroNpmFalso::Modo modo;
    const char *texto;
    bool baixa;
  };
  using M = RegistroNpmFalso::Modo;
  const QString anterior = pastaMcp(QStringLiteral("pacote_npm/1.0.0"));
  for (const Caso &c : {Caso{M::corrompido, "O pacote baixado não confere com o SHA-512 publicado.", true},
                        Caso{M::sha1, "O registry não devolveu um pacote verificável.", false},
                        Caso{M::outroHost, "O registry não devolveu um pacote verificável.", false},
                        Caso{M::semMetadata, "Registry respondeu HTTP 404.", false},
                        Caso{M::tarballFalha, "Download respondeu HTTP 404.", false}}) {
    // An earlier folder of this version without its executable.
    QDir().mkpath(anterior);
    QFile marca(anterior + QStringLiteral("/marca"));
    marca.open(QIODevice::WriteOnly);
    marca.close();
    registro.modo = c.modo;
    const int antes = registro.downloads;
    EXPECT_EQ(instalar(item(QStringLiteral("1.0.0"))), QString::fromUtf8(c.texto));
    EXPECT_EQ(registro.downloads - antes, c.baixa ? 1 : 0) << c.texto;
    EXPECT_TRUE(QFileInfo::exists(anterior + QStringLiteral("/marca"))) << c.texto;
    EXPECT_TRUE(sobras().isEmpty()) << c.texto << sobras().join(u' ').toStdString();
  }
  // A download without a size still installs; the bar had no fraction.
  registro.modo = M::semTamanho;
  progresso.clear();
  EXPECT_TRUE(instalar(item(QStringLiteral("1.0.0"))).startsWith(u"ok:"));
  for (const auto &p : progresso)
    if (p.etapa == u"Baixando pacote") EXPECT_FALSE(p.fracao.has_value());
  EXPECT_FALSE(QFileInfo::exists(anterior + QStringLiteral("/marca")));  // replaced
}

// Versions, bins and package names from the catalogue become folder names:
// anything that could leave the private folder is refused before Node.js,
// the network or the disk are touched.
TEST_F(Instalador, NomesPerigososSaoRecusados) {
  struct Caso {
    const char *versao, *bin, *pacote;
  };
  for (const Caso &c : {Caso{"..", "b", "p"}, Caso{"../../x", "b", "p"}, Caso{"1.0.0/../..", "b", "p"},
                        Caso{"1.0", "b", "p"}, Caso{"1.0.0", "../b", "p"}, Caso{"1.0.0", "a\\b", "p"},
                        Caso{"1.0.0", "..", "p"}, Caso{"1.0.0", "a\nb", "p"}, Caso{"1.0.0", "b", "../p"},
                        Caso{"1.0.0", "b", "P"}, Caso{"1.0.0", "b", "@a/b/c"}}) {
    ItemDaLoja i = item(QString::fromUtf8(c.versao));
    i.binNpm = QString::fromUtf8(c.bin);
    i.pacoteNpm = QString::fromUtf8(c.pacote);
    EXPECT_EQ(instalar(i), kRecusaDosNomesMcp) << c.versao << ' ' << c.bin << ' ' << c.pacote;
  }
  ItemDaLoja ponto = item(QStringLiteral("1.0.0"));
  ponto.slug = QStringLiteral("..");
  EXPECT_EQ(instalar(ponto), kRecusaDosNomesMcp);
  EXPECT_EQ(registro.pedidosDeMetadata, 0);
  EXPECT_FALSE(QFileInfo::exists(pastaMcp()));
  ItemDaLoja escopo = item(QStringLiteral("2.0.0-beta.1+c.2"));
  escopo.pacoteNpm = QStringLiteral("@escopo/nome.x");
  EXPECT_EQ(InstaladorMcpLocal::recusaDosNomes(escopo), std::nullopt);
}

TEST_F(Instalador, NodeAntigoOuAusente) {
  substituto("node", "echo v18.19.0\n");
  EXPECT_EQ(instalar(item(QStringLiteral("1.0.0"))),
            QStringLiteral("Este MCP exige Node.js 20 ou mais recente. Encontrado: v18.19.0."));
  substituto("node", "echo v22.1.0\nexit 1\n");
  EXPECT_EQ(instalar(item(QStringLiteral("1.0.0"))),
            QStringLiteral("Este MCP exige Node.js 20 ou mais recente. Encontrado: v22.1.0."));
  qputenv("PATH", temporaria(QStringLiteral("vazio")).toLocal8Bit());
  EXPECT_EQ(instalar(item(QStringLiteral("1.0.0"))), QStringLiteral("Instale o Node.js 20 ou mais recente para usar este MCP."));
  EXPECT_EQ(registro.pedidosDeMetadata, 0);
}

// npm that fails after a flood of output, or prints one endless line, or
// hangs: the sentence keeps 180 characters of the last line; a hung npm is
// ended with its whole tree at the time limit.
TEST_F(Instalador, NpmQueFalhaOuTrava) {
  publicar(QStringLiteral("1.0.0"));
  substituto("npm", "yes \"$(printf '%0200d' 0)\" | head -n 200000\necho \"linha final $(printf '%0200d' 0)\"\nexit 3\n");
  QString r = instalar(item(QStringLiteral("1.0.0")));
  EXPECT_TRUE(r.startsWith(u"npm terminou com código 3: linha final ")) << r.toStdString();
  EXPECT_EQ(r.size(), QStringLiteral("npm terminou com código 3: ").size() + 180);
  EXPECT_TRUE(sobras().isEmpty());

  substituto("npm", "head -c 1048576 /dev/zero | tr '\\0' 'x'\necho\nexit 1\n");
  r = instalar(item(QStringLiteral("1.0.0")));
  EXPECT_EQ(r, QStringLiteral("npm terminou com código 1: ") + QString(180, u'x'));

  const QString pid = temporaria(QStringLiteral("npm.pid"));
  substituto("npm", "sleep 600 &\necho $! > '" + pid.toUtf8() + "'\nwait\n");
  InstaladorMcpLocal::opcoes().limiteDoNpm = std::chrono::milliseconds(1500);
  r = instalar(item(QStringLiteral("1.0.0")));
  EXPECT_TRUE(r.startsWith(u"O npm não terminou")) << r.toStdString();
  QFile f(pid);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const pid_t filho = f.readAll().trimmed().toInt();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(filho, 0) != 0; }, 10000)) << "sleep ficou vivo";
  EXPECT_TRUE(sobras().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(pastaMcp(QStringLiteral("pacote_npm/1.0.0"))));
}

// Two dialogs installing the same version at once keep one complete
// installation and leave nothing else.
TEST_F(Instalador, DuasInstalacoesDaMesmaVersao) {
  publicar(QStringLiteral("1.0.0"));
  auto a = InstaladorMcpLocal::instalar(item(QStringLiteral("1.0.0")), {}, item(QStringLiteral("1.0.0")).comando);
  auto b = InstaladorMcpLocal::instalar(item(QStringLiteral("1.0.0")), {}, item(QStringLiteral("1.0.0")).comando);
  const QString ra = rodar(std::move(a));
  const QString rb = rodar(std::move(b));
  EXPECT_EQ(ra, rb);
  EXPECT_TRUE(QFileInfo::exists(pastaMcp(QStringLiteral("pacote_npm/1.0.0/node_modules/.bin/") + kBin)));
  EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();
  EXPECT_EQ(QDir(pastaMcp(QStringLiteral("pacote_npm"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"1.0.0"});
}

TEST(InstaladorMcp, RegrasDoComando) {
  struct Caso {
    const char *comando, *resto;
  };
  for (const Caso &c : {Caso{"npx -y --prefer-offline @escopo/srv@1.2.3 --raiz C:\\x  --modo rapido ", "--raiz C:\\x  --modo rapido"},
                        Caso{"npx @escopo/srv", ""}, Caso{"node outro.js a b", ""}})
    EXPECT_EQ(InstaladorMcpLocal::_argumentosDepoisDoPacote(QString::fromUtf8(c.comando), QStringLiteral("@escopo/srv")),
              QString::fromUtf8(c.resto))
        << c.comando;
  EXPECT_TRUE(InstaladorMcpLocal::_iguais("abc", "abc"));
  EXPECT_FALSE(InstaladorMcpLocal::_iguais("abc", "abd"));
  EXPECT_FALSE(InstaladorMcpLocal::_iguais("abc", "ab"));
  EXPECT_EQ(InstaladorMcpLocal::_linhaDoNpm(QStringLiteral("  x  ")), QStringLiteral("x"));
}

// The quoted path reaches the shell as one literal word: quotes, "$",
// backticks and blanks included.
TEST(InstaladorMcp, CitarChegaLiteralAoShell) {
  for (const char *t : {"/a b/c", "/x/\"q\"/y", "/x/$HOME/`id`/z", "/x/'s'/$(id)", "/x/\\n"}) {
    const QString texto = QString::fromUtf8(t);
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + InstaladorMcpLocal::_citar(texto)});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), texto) << t;
  }
}
