// The executor channel's cipher cross-checked by python3-cryptography on fixed
// vectors, its envelope rules, the file access's path rules on a real tree
// with links, and the remote capabilities' table.

#include "core/ferramentas/arquivos_do_executor.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "core/ferramentas/capacidades_remotas.h"
#include "core/ferramentas/permissoes.h"
#include "tests/core/ferramentas/apoio_executores.h"
#include "tests/core/ferramentas/com_permissoes.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "support/par_python.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks four layers of remote access, from the sealed envelope to the file that is finally read.
// The cipher tests seal with one side and open with the other, C++ against Python, and then feed
// damaged envelopes to the opener. The capabilities test is a pure table from situation to flags
// and reason. The file tests build a real project folder and call list and read on it, turning
// each failure into its short code so that one table can hold all outcomes. Those codes also fix
// the order in which the checks run.
const QString kSegredo = QStringLiteral("segredo-do-pareamento-com-32-caracteres-ou-mais");

} // namespace

TEST(CifraDoCanal, ConfereComAPythonNosDoisSentidos) {
  EXPECT_EQ(CanalExecutorCrypto::kRotuloDaChaveDeCifra.size(), 27);
  EXPECT_EQ(CanalExecutorCrypto::kRotuloDaChaveDeProva.size(), 27);
  // Both keys come from the same secret, so the labels must keep them apart. If they were equal,
  // the proof and the cipher would share one key.
  EXPECT_NE(CanalExecutorCrypto::_chaveCifra(kSegredo), CanalExecutorCrypto::_chaveProva(kSegredo));

  Json objeto = Json::object();
  objeto["operation"] = "project.read";
  objeto["path"] = "docs/ação.md";
  const EnvelopeDoCanal nosso = rodar(CanalExecutorCrypto::cifrar(objeto, kSegredo));
  // The texts travel without base64 padding, so a nonce of 12 bytes is 16 characters.
  EXPECT_FALSE(nosso.ciphertext.contains(u'=') || nosso.nonce.contains(u'='));
  EXPECT_EQ(CanalExecutorCrypto::_unb64(nosso.nonce).size(), 12);

  const QString texto = QStringLiteral("poll|pair-0123456789abcdef0123456789abcdef|aparelho-1|29000000");
  // All operations go to Python in one call and the answers come back in the same order, so py[0]
  // to py[4] below follow the order of these pushes.
  Json ops = Json::array();
  ops.push_back({{"op", "abrir"}, {"nonce", json::u8(nosso.nonce)}, {"ciphertext", json::u8(nosso.ciphertext)},
                 {"segredo", json::u8(kSegredo)}});
  // The same envelope under another secret must fail in Python too, which shows that the first
  // answer depended on the key.
  ops.push_back({{"op", "abrir"}, {"nonce", json::u8(nosso.nonce)}, {"ciphertext", json::u8(nosso.ciphertext)},
                 {"segredo", "outro-segredo-de-trinta-e-dois-caracteres"}});
  // The nonce is given here, 12 bytes in hex, so Python seals the same envelope on every run.
  ops.push_back({{"op", "selar"}, {"texto", R"({"operation":"task.pause","taskId":"t1"})"},
                 {"segredo", json::u8(kSegredo)}, {"nonce_hex", "000102030405060708090a0b"}});
  ops.push_back({{"op", "provar"}, {"texto", json::u8(texto)}, {"segredo", json::u8(kSegredo)}});
  ops.push_back({{"op", "digest"}, {"ciphertext", json::u8(nosso.ciphertext)}});
  const Json py = pelaPython(ops);
  ASSERT_EQ(py.size(), 5u);
  // Comparing the serialized text rather than single fields also covers the order of the keys and
  // the UTF-8 of "ação".
  EXPECT_EQ(py[0]["texto"], json::texto(objeto));
  EXPECT_EQ(py[1]["erro"], "InvalidTag");

  // The other direction: what Python sealed is opened here.
  const Json aberto = rodar(CanalExecutorCrypto::decifrar(json::qs(py[2]["nonce"]), json::qs(py[2]["ciphertext"]), kSegredo));
  EXPECT_EQ(json::texto(aberto), R"({"operation":"task.pause","taskId":"t1"})");
  EXPECT_EQ(CanalExecutorCrypto::prova(texto, kSegredo), json::qs(py[3]["prova"]));
  EXPECT_EQ(CanalExecutorCrypto::digestCifrado(nosso.ciphertext), json::qs(py[4]["digest"]));
  // The labels are pinned: this vector is what the service computes.
  EXPECT_EQ(json::qs(py[3]["prova"]).size(), 64);
  // Decoding Python's text and encoding it again must give the same characters, so both sides
  // write base64 in one form.
  EXPECT_EQ(json::qs(py[2]["ciphertext"]),
            CanalExecutorCrypto::_b64(CanalExecutorCrypto::_unb64(json::qs(py[2]["ciphertext"]))));
}

TEST(CifraDoCanal, EnvelopesRuinsTemSeuCodigoENuncaOSegredo) {
  // A valid envelope around an array: it authenticates, and is refused only afterwards because the
  // content is not an object.
  const EnvelopeDoCanal e = rodar(CanalExecutorCrypto::cifrar(Json::array({1, 2}), kSegredo));
  const QString outro = QStringLiteral("um-segredo-bem-diferente-do-outro-32");
  // The rows walk through the opener's checks. A ciphertext of 16 bytes is refused by its length,
  // while 17 bytes reach the cipher and fail there. Text that is not base64url, including the "+"
  // and "/" of the standard alphabet, is refused while decoding. An empty nonce decodes without
  // error and is then refused by its size, while "!!" does not decode at all.
  struct Caso {
    const char *nome;
    QString nonce, cifrado, segredo, esperado;
  } casos[] = {
      {"array", e.nonce, e.ciphertext, kSegredo, QStringLiteral("payload inválido")},
      {"16 bytes", e.nonce, CanalExecutorCrypto::_b64(QByteArray(16, 'x')), kSegredo, QStringLiteral("envelope inválido")},
      {"vazio", e.nonce, QString(), kSegredo, QStringLiteral("envelope inválido")},
      {"17 bytes chega à cifra", e.nonce, CanalExecutorCrypto::_b64(QByteArray(17, 'x')), kSegredo,
       QStringLiteral("o envelope não autenticou")},
      {"outro segredo", e.nonce, e.ciphertext, outro, QStringLiteral("o envelope não autenticou")},
      {"base64 quebrado", e.nonce, e.ciphertext + QStringLiteral("*"), kSegredo, QStringLiteral("base64 inválido")},
      {"Latin-1 além do ASCII", e.nonce, e.ciphertext.left(8) + QStringLiteral("éé"), kSegredo,
       QStringLiteral("base64 inválido")},
      {"fora do Latin-1", e.nonce, e.ciphertext.left(8) + QStringLiteral("日本"), kSegredo,
       QStringLiteral("base64 inválido")},
      {"alfabeto padrão", e.nonce, QStringLiteral("ab+/ab+/ab+/ab+/ab+/ab+/"), kSegredo, QStringLiteral("base64 inválido")},
      {"nonce quebrado", QStringLiteral("!!"), e.ciphertext, kSegredo, QStringLiteral("base64 inválido")},
      {"sem nonce", QString(), e.ciphertext, kSegredo, QStringLiteral("nonce inválido")},
  };
  for (const Caso &c : casos) {
    // Stays empty if nothing is thrown. No row expects an empty text, so an envelope that opens by
    // mistake fails the comparison.
    QString visto;
    bool deFormato = false;
    try {
      rodar(CanalExecutorCrypto::decifrar(c.nonce, c.cifrado, c.segredo));
    } catch (const ErroDeFormato &x) {
      visto = x.texto();
      deFormato = true;
    } catch (const FalhaDaCifraDoCanal &x) {
      visto = QString::fromUtf8(x.what());
    }
    EXPECT_EQ(visto, c.esperado) << c.nome;
    // Only the two format codes travel as they are; the rest is "executor_failed".
    EXPECT_EQ(deFormato, c.esperado == u"payload inválido" || c.esperado == u"envelope inválido") << c.nome;
    // These messages can end up in logs or answers, so none of them may quote the secret.
    EXPECT_FALSE(visto.contains(c.segredo)) << c.nome;
  }
  // Padded and unpadded texts open alike.
  QString comIgual = e.ciphertext;
  while (comIgual.size() % 4) comIgual += u'=';
  EXPECT_EQ(falha([&] { rodar(CanalExecutorCrypto::decifrar(e.nonce, comIgual, kSegredo)); }),
            QStringLiteral("payload inválido"));
}

TEST(CapacidadesRemotas, TabelaDeMarcasEMotivos) {
  const QString nenhum = QStringLiteral("Nenhum executor compatível está online para esta conversa.");
  const QString celular = QStringLiteral("O celular controla este Desk, mas não executa a pasta local dele.");
  const QString web = QStringLiteral("O navegador acompanha e controla; a execução ocorre no Desk, SSH ou executor pareado.");
  using P = PlataformaControle;
  // Going by the rows, the six flags are: code conversation, has a project, local folder, paired
  // Desk, SSH, paired executor. Without the first two the others count for nothing. The second
  // expected flag needs a paired Desk, and the reason is empty exactly where the third expected
  // flag is true.
  struct Caso {
    const char *nome;
    SituacaoRemota s;
    CapacidadesRemotas esperado;
  } casos[] = {
      {"conversa comum", {false, true, true, true, true, true, P::desktop}, {false, false, false, nenhum}},
      {"código sem projeto", {true, false, true, true, true, true, P::desktop}, {false, false, false, nenhum}},
      {"projeto local", {true, true, true, false, false, false, P::desktop}, {false, false, true, {}}},
      {"desk pareado", {true, true, false, true, false, false, P::desktop}, {true, true, true, {}}},
      {"desk pareado no celular", {true, true, false, true, false, false, P::mobile}, {true, true, false, celular}},
      {"ssh no celular", {true, true, false, false, true, false, P::mobile}, {true, false, true, {}}},
      {"executor no celular", {true, true, false, false, false, true, P::mobile}, {true, false, true, {}}},
      {"local no celular", {true, true, true, false, false, false, P::mobile}, {false, false, false, nenhum}},
      {"tudo na web", {true, true, true, true, true, true, P::web}, {true, true, false, web}},
      {"nada na web", {false, false, false, false, false, false, P::web}, {false, false, false, web}},
      {"ssh no desktop", {true, true, false, false, true, false, P::desktop}, {true, false, true, {}}},
  };
  for (const Caso &c : casos) EXPECT_EQ(capacidadesRemotasPara(c.s), c.esperado) << c.nome;
}

namespace {

// A project folder with a sibling that differs only in case, links in and
// out, sensitive files and text of every kind.
class ArquivosDoCanal : public ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    raiz = QDir(dir.path()).filePath(QStringLiteral("Projeto"));
    // "Projeto" and "projeto" must be two folders, so this fixture needs a file system that tells
    // case apart.
    for (const char *p : {"Projeto/src", "Projeto/.ssh", "Projeto/.git", "Projeto/vazia", "projeto/src",
                          "fora", "Projeto/muitos"})
      QDir().mkpath(QDir(dir.path()).filePath(QString::fromLatin1(p)));
    escrever("Projeto/src/main.cpp", "int main() {}\n");
    escrever("Projeto/LEIAME.MD", "# Olá\n");
    escrever("Projeto/Makefile", "all:\n");
    escrever("Projeto/.env.local", "CHAVE=1\n");
    escrever("Projeto/.ssh/config", "Host x\n");
    escrever("Projeto/servidor.pem", "-----BEGIN-----\n");
    escrever("Projeto/secrets.yaml", "a: 1\n");
    escrever("Projeto/id_rsa.pub", "ssh-ed25519 AAAA\n");
    escrever("Projeto/foto.png", "\x89PNG");
    // The length is explicit so that the zero byte and what follows it reach the file. The name
    // ends in .txt, so only the content can give the file away as binary.
    escrever("Projeto/binario.txt", QByteArray("abc\0def", 7));
    // The byte E1 opens a sequence of three bytes in UTF-8 and a newline cannot continue it, so
    // the file is not valid UTF-8.
    escrever("Projeto/latin1.txt", "ol\xe1\n");
    escrever("projeto/src/irmao.cpp", "// a sibling project\n");
    escrever("fora/segredo.txt", "de fora\n");
    // One file more than the 200 a listing returns. Three digits with leading zeros make the order
    // of names the order of numbers, f000 to f200.
    for (int i = 0; i < 201; ++i) escrever(QStringLiteral("Projeto/muitos/f%1.txt").arg(i, 3, 10, QChar(u'0')), "x");
    QFile::link(QDir(dir.path()).filePath(QStringLiteral("fora/segredo.txt")),
                QDir(raiz).filePath(QStringLiteral("atalho-fora.txt")));
    // The target differs from the project's path only in case, so a comparison that ignored case
    // would take it for a folder inside the project.
    QFile::link(QDir(dir.path()).filePath(QStringLiteral("projeto/src")), QDir(raiz).filePath(QStringLiteral("irmao")));
    // This link stays inside the project and must keep working, so refusing every link would fail
    // the tests.
    QFile::link(QDir(raiz).filePath(QStringLiteral("src/main.cpp")), QDir(raiz).filePath(QStringLiteral("atalho.cpp")));
    // A character of two bytes across the cut.
    QByteArray grande(409599, 'a');
    grande += "ção e mais";
    escrever("Projeto/grande.md", grande);
    escrever("Projeto/ascii.log", QByteArray(500000, 'z'));
    projeto.nome = QStringLiteral("Projeto");
    projeto.caminho = raiz;
  }
  void escrever(const QString &rel, const QByteArray &bytes) {
    QFile f(QDir(dir.path()).filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
    f.write(bytes);
  }
  void escrever(const char *rel, const QByteArray &bytes) { escrever(QString::fromLatin1(rel), bytes); }
  // Runs the task and gives "ok" or the code of its format error. Any other exception passes
  // through and fails the test, so it cannot be mistaken for an expected code.
  QString codigoDe(QCoro::Task<Json> &&t) {
    try {
      rodar(std::move(t));
      return QStringLiteral("ok");
    } catch (const ErroDeFormato &e) {
      return e.texto();
    }
  }
  QTemporaryDir dir;
  QString raiz;
  Projeto projeto;
};

} // namespace

TEST(CaminhosDoCanal, NormalizacaoSensibilidadeELeitura) {
  const QString invalido = QStringLiteral("invalid_relative_path");
  // Outer blanks go, backslashes become slashes, and repeated or final slashes are dropped. An
  // empty entry is valid and stays empty, which means the project's root. Dot segments are refused
  // rather than resolved, and a leading slash is refused too, even when it comes from a backslash:
  // "\\servidor\x" turns into "//servidor/x".
  struct Caso {
    QString entrada, esperado;
  } casos[] = {
      {QStringLiteral("  src\\\\main.cpp "), QStringLiteral("src/main.cpp")},
      {QStringLiteral("src//main.cpp/"), QStringLiteral("src/main.cpp")},
      {QStringLiteral(""), QString()},
      {QStringLiteral("../fora"), invalido},
      {QStringLiteral("src/./a"), invalido},
      {QStringLiteral("/etc/passwd"), invalido},
      {QStringLiteral("\\\\servidor\\x"), invalido},
      {QStringLiteral("C:/Windows"), invalido},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), invalido},
      {QString(1025, u'a'), invalido},
      {QString(256, u'a'), invalido},
      {QStringLiteral("//"), invalido},
  };
  for (const Caso &c : casos) {
    QString r;
    try {
      r = ArquivosDoExecutor::normalizarRelativo(c.entrada);
    } catch (const ErroDeFormato &e) {
      r = e.texto();
    }
    EXPECT_EQ(r, c.esperado) << c.entrada.left(40).toStdString();
  }
  // The longest name accepted: 255 characters pass, while the 256 in the table above do not.
  EXPECT_EQ(ArquivosDoExecutor::normalizarRelativo(QString(255, u'a')).size(), 255);
  // Case is ignored and every segment counts, so a plain file name inside .ssh is sensitive
  // because of its folder.
  for (const char *s : {".env", "a/.env.producao", "x/.ssh/known_hosts", "chave.PEM", "secrets", "config/secrets.json",
                        "id_rsa.pub", "CREDENTIALS", ".aws/config", ".git-credentials", "cofre.kdbx"})
    EXPECT_TRUE(ArquivosDoExecutor::sensivel(QString::fromLatin1(s))) << s;
  // Near misses that must stay usable: ".pem" has no name before its extension, and
  // "ambiente.env.md" holds ".env" but does not begin with it.
  for (const char *s : {"", ".pem", "envio.txt", "src/ambiente.env.md", "segredo.txt", "gitignore"})
    EXPECT_FALSE(ArquivosDoExecutor::sensivel(QString::fromLatin1(s))) << s;
  // A file passes by its extension or by its whole name, and case is ignored in both.
  for (const char *s : {"MakeFile", "LEIAME.MD", "src/a.tsx", ".gitignore", "Dockerfile"})
    EXPECT_TRUE(ArquivosDoExecutor::textoPermitido(QString::fromLatin1(s))) << s;
  // Sensitivity wins over the extension: ".env.txt" and "a/.ssh/x.txt" end like readable text and
  // are still refused. "README" has no extension and is not among the accepted whole names.
  for (const char *s : {"", "foto.png", "secrets.yaml", ".env.txt", "README", "a/.ssh/x.txt"})
    EXPECT_FALSE(ArquivosDoExecutor::textoPermitido(QString::fromLatin1(s))) << s;
}

TEST_F(ArquivosDoCanal, TruquesDeCaminhoNaoPassam) {
  // The codes show the order of the checks. Reading looks at the name first, so "irmao" and the
  // sensitive files give file_type_not_readable before any link is followed. Listing refuses a
  // sensitive path by name, then follows links: "atalho-fora.txt" is outside the project, while
  // "atalho.cpp" is inside and merely not a folder. Only a readable name that exists inside the
  // project gets as far as the binary and UTF-8 checks.
  struct Caso {
    const char *caminho;
    const char *lista;  // project.list
    const char *leitura;  // project.read
  } casos[] = {
      {"src/main.cpp", "path_not_directory", "ok"},
      {"src\\main.cpp", "path_not_directory", "ok"},
      {"LEIAME.MD", "path_not_directory", "ok"},
      {"Makefile", "path_not_directory", "ok"},
      {"", "ok", "file_type_not_readable"},
      {"src", "ok", "file_type_not_readable"},
      {"../projeto/src/irmao.cpp", "invalid_relative_path", "invalid_relative_path"},
      {"irmao/irmao.cpp", "path_outside_project", "path_outside_project"},
      {"irmao", "path_outside_project", "file_type_not_readable"},
      {"atalho-fora.txt", "path_outside_project", "path_outside_project"},
      {"atalho.cpp", "path_not_directory", "ok"},
      {".ssh", "sensitive_path", "file_type_not_readable"},
      {".ssh/config", "sensitive_path", "file_type_not_readable"},
      {".env.local", "sensitive_path", "file_type_not_readable"},
      {"servidor.pem", "sensitive_path", "file_type_not_readable"},
      {"secrets.yaml", "sensitive_path", "file_type_not_readable"},
      {"foto.png", "path_not_directory", "file_type_not_readable"},
      {"binario.txt", "path_not_directory", "binary_file_not_readable"},
      {"latin1.txt", "path_not_directory", "file_not_utf8"},
      {"nada.txt", "path_not_found", "path_not_found"},
      {"C:\\Windows\\win.ini", "invalid_relative_path", "invalid_relative_path"},
  };
  const QByteArray antes = QFile(QDir(raiz).filePath(QStringLiteral("src/main.cpp"))).exists() ? "sim" : "nao";
  for (const Caso &c : casos) {
    const QString caminho = QString::fromLatin1(c.caminho);
    EXPECT_EQ(codigoDe(ArquivosDoExecutor::listar(projeto, caminho, nullptr, p.get())), QString::fromLatin1(c.lista))
        << c.caminho;
    EXPECT_EQ(codigoDe(ArquivosDoExecutor::ler(projeto, caminho, nullptr, p.get())), QString::fromLatin1(c.leitura))
        << c.caminho;
  }
  EXPECT_EQ(antes, "sim");

  // A listing leaves out sensitive entries and links out of the project.
  const Json lista = rodar(ArquivosDoExecutor::listar(projeto, QString(), nullptr, p.get()));
  QStringList nomes;
  for (const Json &i : lista["items"]) nomes << json::qs(i["name"]);
  // Folders come first, then files, each group sorted without regard to case, which puts
  // "LEIAME.MD" between "latin1.txt" and "Makefile". The indexes used below depend on this order.
  EXPECT_EQ(nomes, (QStringList{"muitos", "src", "vazia", "ascii.log", "atalho.cpp", "binario.txt", "foto.png",
                                "grande.md", "latin1.txt", "LEIAME.MD", "Makefile"}));
  EXPECT_FALSE(lista["truncated"].get<bool>());
  // The entry keeps the link's own name and path, but the size is that of the file it leads to,
  // the 14 bytes of main.cpp.
  EXPECT_EQ(json::texto(lista["items"][4]),
            R"({"name":"atalho.cpp","path":"atalho.cpp","directory":false,"size":14,"readable":true})");
  // An image is listed but marked as not readable, in line with the refusal that reading it gives.
  EXPECT_EQ(lista["items"][6]["readable"], false);

  const Json muitos = rodar(ArquivosDoExecutor::listar(projeto, QStringLiteral("muitos"), nullptr, p.get()));
  // There are 201 files in the folder: the listing keeps 200 and says that it was cut.
  EXPECT_EQ(muitos["items"].size(), 200u);
  EXPECT_TRUE(muitos["truncated"].get<bool>());
  // Leaves exactly 200 files, the boundary where the listing is full but nothing was left out, so
  // the cut mark must be off.
  QFile::remove(QDir(raiz).filePath(QStringLiteral("muitos/f000.txt")));
  const Json duzentos = rodar(ArquivosDoExecutor::listar(projeto, QStringLiteral("muitos"), nullptr, p.get()));
  EXPECT_EQ(duzentos["items"].size(), 200u);
  EXPECT_FALSE(duzentos["truncated"].get<bool>());
  EXPECT_EQ(duzentos["items"][0]["path"], "muitos/f001.txt");
}

TEST_F(ArquivosDoCanal, LeituraCortadaNaoQuebraUmCaractere) {
  // Reading keeps 400 * 1024 = 409600 bytes. The file has 409599 letters and then "ç", whose first
  // byte is the last one kept.
  const Json grande = rodar(ArquivosDoExecutor::ler(projeto, QStringLiteral("grande.md"), nullptr, p.get()));
  EXPECT_TRUE(grande["truncated"].get<bool>());
  // The cut fell between the two bytes of the "ç": it is left out whole.
  EXPECT_EQ(json::qs(grande["content"]), QString(409599, u'a'));
  // The size is that of the whole file, 409599 + 12 = 409611 bytes, and not of the content
  // returned.
  EXPECT_EQ(grande["size"], 409599 + QByteArray("ção e mais").size());

  const Json ascii = rodar(ArquivosDoExecutor::ler(projeto, QStringLiteral("ascii.log"), nullptr, p.get()));
  EXPECT_EQ(ascii["size"], 500000);
  // With characters of one byte the cut needs no adjustment, so the content fills the limit
  // exactly.
  EXPECT_EQ(ascii["content"].get<std::string>().size(), 409600u);
  EXPECT_TRUE(ascii["truncated"].get<bool>());

  const Json curto = rodar(ArquivosDoExecutor::ler(projeto, QStringLiteral("src/main.cpp"), nullptr, p.get()));
  // The answer is compared as text, so a renamed, added or moved key fails here even if its value
  // is right.
  EXPECT_EQ(json::texto(curto), R"({"ok":true,"operation":"project.read","project":"Projeto","path":"src/main.cpp",)"
                                R"("name":"main.cpp","size":14,"content":"int main() {}\n","truncated":false})");
}

TEST_F(ArquivosDoCanal, PortaDeArquivosECerca) {
  // The permission is the first gate: with it denied, even the project's root cannot be listed.
  rodar(p->definir(Capacidade::arquivos, Permissao::negar));
  EXPECT_EQ(codigoDe(ArquivosDoExecutor::listar(projeto, QString(), nullptr, p.get())),
            QStringLiteral("files_permission_denied"));
  Projeto ssh = projeto;
  // The same folder marked as living on SSH. Denial is still the answer, so the permission is
  // checked before the place where the project lives.
  ssh.onde = OndeMora::ssh;
  EXPECT_EQ(codigoDe(ArquivosDoExecutor::ler(ssh, QStringLiteral("a.md"), nullptr, p.get())),
            QStringLiteral("files_permission_denied"));
  // With the permission no longer denied, the SSH project gets its own code. "a.md" does not
  // exist, yet the answer is not path_not_found, so the place is checked before the file is looked
  // up.
  rodar(p->definir(Capacidade::arquivos, Permissao::perguntar));
  EXPECT_EQ(codigoDe(ArquivosDoExecutor::ler(ssh, QStringLiteral("a.md"), nullptr, p.get())),
            QStringLiteral("remote_executor_offline"));
  EXPECT_EQ(codigoDe(ArquivosDoExecutor::ler(projeto, QStringLiteral("LEIAME.MD"), nullptr, p.get())),
            QStringLiteral("ok"));  // asking does not ask: it lets it through
  // The fence gets only the folder "fora", which leaves the project itself outside. The file that
  // was readable a moment ago is then refused by the fence, even though its path is valid within
  // the project.
  rodar(p->adicionarPasta(QDir(dir.path()).filePath(QStringLiteral("fora"))));
  rodar(p->ligarCerca(true));
  EXPECT_EQ(codigoDe(ArquivosDoExecutor::ler(projeto, QStringLiteral("LEIAME.MD"), nullptr, p.get())),
            QStringLiteral("path_outside_allowed_folders"));
}
