// The file viewer's tabs, icons, paths and sheet, saving a source's copy,
// and the viewer's loading, against real files and a loopback HTTP server.
#include "impressao.h"
#include "support/png_de_teste.h"
#include "support/rede_propria.h"
#include "support/rodar.h"
#include "ui/comum/provedor_de_icones.h"
#include "ui/mensagem/icones_de_arquivo.h"
#include "ui/mensagem/imagens_da_conversa.h"
#include "ui/mensagem/saida_de_arquivo.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/visualizador_arquivo.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace icones;

namespace {

// Decodes as UTF-8 because the literals below hold accents and an emoji, which a Latin-1 reading
// would break into several characters.
QString u(const char *s) { return QString::fromUtf8(s); }

// Leaves the id unset unless given. The tests then address a tab by its path, or by its name when
// it has no path, so two files built here with the same path count as one tab.
ArquivoVisualizavel arq(const QString &nome, const QString &caminho = {}, std::optional<QString> id = std::nullopt) {
  ArquivoVisualizavel a;
  a.nome = nome;
  a.caminho = caminho;
  a.id = id;
  return a;
}

QStringList nomes(const QList<ArquivoVisualizavel> &l) {
  QStringList r;
  for (const auto &a : l) r << a.nome;
  return r;
}

// One answer per connection, as scripted: status, body and whether the
// length is said; a body cut short closes the socket early.
class ServidorHttp : public QObject {
public:
  // Filled by position in the tests, as in {200, png, true, -1, {}}, so the order of the fields
  // matters. A cortarEm of -1 sends the whole body; zero or more sends just that many bytes while
  // the header still states the full size.
  struct Resposta {
    int status = 200;
    QByteArray corpo;
    bool comTamanho = true;
    qsizetype cortarEm = -1;
    QByteArray local;  // a redirect's Location
  };
  // Looked up when a request arrives, so routes may be added after the server is already
  // listening. The key is the request target exactly as it stands in the request line.
  QHash<QString, Resposta> rotas;
  // One entry per request, in order of arrival: the path, a space, then "cookie" if that header
  // came. A request without cookies therefore ends in a space, as in "/para-volta ".
  QStringList pedidos;
  // Port 0 lets the system pick a free one, so several servers can live in one test; url() reads
  // the chosen port back.
  explicit ServidorHttp(const QHostAddress &onde = QHostAddress(QHostAddress::LocalHost)) {
    _s.listen(onde, 0);
    QObject::connect(&_s, &QTcpServer::newConnection, this, [this] {
      // Takes connections until none is waiting, since more than one may have queued by the time
      // the signal is handled.
      while (QTcpSocket *c = _s.nextPendingConnection()) {
        QObject::connect(c, &QTcpSocket::readyRead, c, [this, c] {
          // A request can arrive in several reads, so the bytes gather per socket and nothing is
          // answered before the blank line that ends the headers.
          _lido[c] += c->readAll();
          if (!_lido[c].contains("\r\n\r\n")) return;
          const QByteArray linha = _lido[c].left(_lido[c].indexOf("\r\n"));
          // value(1) gives an empty path for a malformed request line instead of reading past the
          // list; that path then falls through to the 404.
          const QString caminho = QString::fromLatin1(linha.split(' ').value(1));
          pedidos << caminho + u' ' + QString::fromLatin1(_lido[c].contains("Cookie:") ? "cookie" : "");
          // A later socket may take this one's address.
          _lido.remove(c);
          const Resposta r = rotas.value(caminho, Resposta{404, "nada", true, -1, {}});
          QByteArray cab = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
          // States the size of the full body even when cortarEm shortens it. With ten bytes and a
          // cut at four, the client is promised 10, gets 4 and can tell that the transfer broke.
          if (r.comTamanho) cab += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
          if (!r.local.isEmpty()) cab += "Location: " + r.local + "\r\n";
          c->write(cab + "\r\n" + (r.cortarEm >= 0 ? r.corpo.left(r.cortarEm) : r.corpo));
          // Closes only after the pending bytes are written. For an answer without Content-Length,
          // this close is what marks the end of the body.
          c->disconnectFromHost();
        });
        QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
      }
    });
  }
  QString url(const QString &caminho, const QString &host = QStringLiteral("127.0.0.1")) const {
    return QStringLiteral("http://%1:%2%3").arg(host).arg(_s.serverPort()).arg(caminho);
  }

private:
  QTcpServer _s;
  QHash<QTcpSocket *, QByteArray> _lido;
};

} // namespace

TEST(AbasDeArquivos, DozeAbasSubstituicaoEFechamento) {
  auto v = VisualizadoresDeArquivo::novo();
  QSignalSpy avisos(v.get(), &VisualizadoresDeArquivo::mudou);
  // Thirteen tabs against a limit of twelve: the oldest, f1, drops out and f2 becomes the first.
  // The 13 notices counted below show that the drop sends none of its own.
  for (int i = 1; i <= 13; ++i) v->definir(arq(QStringLiteral("f%1.txt").arg(i), QStringLiteral("/p/f%1.txt").arg(i)), u("c"));
  ASSERT_EQ(v->abas(u("c")).size(), 12);
  EXPECT_EQ(v->abas(u("c")).first().nome, u("f2.txt"));
  EXPECT_EQ(v->de(u("c"))->nome, u("f13.txt"));
  EXPECT_EQ(avisos.size(), 13);
  // The same identity replaces the tab in place and activates it.
  v->definir(arq(u("novo.txt"), u(" /p/f5.txt ")), u("c"));
  EXPECT_EQ(v->abas(u("c")).size(), 12);
  // With f1 gone the list runs f2, f3, f4, f5, so f5 sits at index 3. The spaces around the path
  // given above are ignored when identities are compared.
  EXPECT_EQ(v->indiceAtivo(u("c")), 3);
  EXPECT_EQ(v->abas(u("c"))[3].nome, u("novo.txt"));
  // Closing: (tabs, active, closed) -> (tabs left, active left).
  struct Caso { int ativo; const char *fecha; QStringList resta; int ativoDepois; };
  // Closing A before the active C shifts the index from 2 to 1 and keeps C active. Closing the
  // active C at the end falls back to the new last tab, B. Closing B after the active A leaves the
  // index at 0.
  const Caso casos[] = {{2, "A", {u("B"), u("C")}, 1}, {2, "C", {u("A"), u("B")}, 1}, {0, "B", {u("A"), u("C")}, 0}};
  for (const Caso &c : casos) {
    auto r = VisualizadoresDeArquivo::novo();
    for (const char *n : {"A", "B", "C"}) r->definir(arq(u(n)), u("k"));
    // Setting a tab also activates it, so after the loop C is active; this puts the focus where
    // the case wants it before the close.
    r->focar(QStringList{u("A"), u("B"), u("C")}[c.ativo], u("k"));
    r->fechar(u(c.fecha), u("k"));
    EXPECT_EQ(nomes(r->abas(u("k"))), c.resta) << c.fecha;
    EXPECT_EQ(r->indiceAtivo(u("k")), c.ativoDepois) << c.fecha;
  }
  // Unknown identities change nothing and tell no one.
  const qsizetype antes = avisos.size();
  // The active tab here is still novo.txt. The two unknown names send nothing, the first focus on
  // f13 sends one notice, and the second finds it already active: one in total.
  v->focar(u("nada"), u("c"));
  v->fechar(u("nada"), u("c"));
  v->focar(u("/p/f13.txt"), u("c"));
  v->focar(u("/p/f13.txt"), u("c"));
  EXPECT_EQ(avisos.size(), antes + 1);
  // The last tab closed leaves nothing.
  auto s = VisualizadoresDeArquivo::novo();
  s->definir(arq(u("x")), u("z"));
  s->fechar(u("x"), u("z"));
  EXPECT_FALSE(s->de(u("z")));
  EXPECT_EQ(s->indiceAtivo(u("z")), -1);
  EXPECT_TRUE(s->abas(u("z")).isEmpty());
}

TEST(AbasDeArquivos, ChaveDaConversaETabelasExportadas) {
  auto v = VisualizadoresDeArquivo::novo();
  std::optional<QString> aberta = u("aberta");
  // Asked when definir gets no conversation key. It reads the local by reference, so the reset
  // further down makes the next call see no open conversation.
  v->conversaAberta = [&] { return aberta; };
  v->definir(arq(u("a.txt")));
  EXPECT_EQ(v->abas(u("aberta")).size(), 1);
  // An empty key is not the same as an omitted one: it goes to "_avulsa" even though a
  // conversation is open. Without a key and without an open conversation, the tab lands there too,
  // making two.
  v->definir(arq(u("b.txt")), QString());
  EXPECT_EQ(v->abas(u("_avulsa")).size(), 1);
  aberta.reset();
  v->definir(arq(u("c.txt")));
  EXPECT_EQ(v->abas(u("_avulsa")).size(), 2);
  // Two exported tables of one conversation share one tab.
  ArquivoVisualizavel t = arq(u("tabela-da-conversa.tsv"));
  // The table has neither path nor id, so its name is its identity, and the second definir
  // replaces the text instead of opening another tab.
  t.texto = u("a\tb");
  v->definir(t, u("c"));
  t.texto = u("c\td");
  v->definir(t, u("c"));
  ASSERT_EQ(v->abas(u("c")).size(), 1);
  EXPECT_EQ(v->de(u("c"))->texto, u("c\td"));
  // Holds its own list, so closing the tab afterwards must not shrink it.
  const auto copia = v->abas(u("c"));
  v->fechar(u("tabela-da-conversa.tsv"), u("c"));
  EXPECT_EQ(copia.size(), 1);
}

TEST(IconesDeArquivo, NomesExtensoesEPastas) {
  // Each row is name, folder or not, icon, colour and the icon's name in the set. An upper-case
  // extension counts like a lower-case one, a Windows path is cut at its backslashes, and the
  // folder flag wins over an extension, as with x.py.
  const std::tuple<const char *, bool, const char *, const char *, const char *> casos[] = {
      {"src/Main.PY", false, "data_object", "#3776ab", "codigo"}, {"README.md", false, "menu_book", "#607d8b", "documento"},
      {"Dockerfile", false, "inventory_2", "#2496ed", "pilha"},  {".bashrc", false, "description", "", "documento"},
      {"LICENSE", false, "description", "", "documento"},        {"x.py", true, "folder", "", "pasta"},
      {"C:\\a\\b.tsv", false, "table_chart", "#217346", "tabela"}, {"a.lock", false, "lock", "", "cadeado"},
      {".env", false, "vpn_key", "#b7791f", "chave"},            {"app.env", false, "vpn_key", "#b7791f", "chave"},
  };
  for (const auto &[nome, pasta, icone, cor, doConjunto] : casos) {
    const TipoDeArquivoVisual t = visualDoArquivo(u(nome), pasta);
    EXPECT_EQ(t.icone, u(icone)) << nome;
    // A kind without a colour gives a null string here, which QString compares as equal to the
    // empty one in the table.
    EXPECT_EQ(t.cor ? t.cor->name() : QString(), u(cor)) << nome;
    EXPECT_EQ(iconeDoConjunto(t), u(doConjunto)) << nome;
  }
  // Every kind the screens draw is a picture of the set: a missing one
  // would leave an empty gap before the name.
  for (const char *nome : {"a.html", "a.css", "a.js", "a.ts", "a.vue", "a.dart", "a.py", "a.php", "a.java", "a.c",
                           "a.r", "a.sh", "a.sql", "a.json", "a.ini", "a.gradle", "a.lock", "a.md", "a.txt", "a.pdf",
                           "a.docx", "a.pptx", "a.xlsx", "a.png", "a.mp4", "a.mp3", "a.zip", "a.diff", "makefile",
                           ".gitignore", "vexora.md", "Dockerfile", "sem-extensao"})
    EXPECT_TRUE(ProvedorDeIcones::existe(iconeDoConjunto(visualDoArquivo(u(nome))))) << nome;
}

TEST(CaminhoNavegavel, SegmentosPosixWindowsERaiz) {
  using S = SegmentoDeCaminho;
  // The flag in each expected segment is true for what leads to the file and false for the last
  // part. When the path is the root itself, as with "/proj", the single segment left keeps true.
  struct Caso { const char *caminho, *nome, *raiz; QList<S> esperado; };
  // Each segment carries the path up to itself, and the drive alone keeps its backslash, "C:\". A
  // root folds into one segment under its given name. A path outside the root, "/outro/x.ts",
  // shows just the root and the last part. Mixed separators are joined again with "/", and a "."
  // part is dropped.
  const Caso casos[] = {
      {"/srv/app/src/main.py", "", "",
       {{u("srv"), u("/srv"), true}, {u("app"), u("/srv/app"), true}, {u("src"), u("/srv/app/src"), true},
        {u("main.py"), u("/srv/app/src/main.py"), false}}},
      {"C:\\Users\\me\\a.txt", "", "",
       {{u("C:"), u("C:\\"), true}, {u("Users"), u("C:\\Users"), true}, {u("me"), u("C:\\Users\\me"), true},
        {u("a.txt"), u("C:\\Users\\me\\a.txt"), false}}},
      {"C:\\proj\\src\\x.ts", "proj", "C:\\proj\\",
       {{u("proj"), u("C:\\proj"), true}, {u("src"), u("C:\\proj\\src"), true}, {u("x.ts"), u("C:\\proj\\src\\x.ts"), false}}},
      {"/outro/x.ts", "p", "/proj", {{u("p"), u("/proj"), true}, {u("x.ts"), u("/outro/x.ts"), false}}},
      {"/proj", "p", "/proj", {{u("p"), u("/proj"), true}}},
      {"/srv", "raiz", "/", {{u("raiz"), u("/"), true}, {u("srv"), u("/srv"), false}}},
      {"a/b\\c", "", "", {{u("a"), u("a"), true}, {u("b"), u("a/b"), true}, {u("c"), u("a/b/c"), false}}},
      {"/x/./y", "", "", {{u("x"), u("/x"), true}, {u("y"), u("/x/y"), false}}},
  };
  for (const Caso &c : casos) EXPECT_EQ(segmentosDoCaminho(u(c.caminho), u(c.nome), u(c.raiz)), c.esperado) << c.caminho;
  // 400 segments: one for each, nothing dropped.
  QString fundo;
  for (int i = 0; i < 400; ++i) fundo += QStringLiteral("/d%1").arg(i);
  EXPECT_EQ(segmentosDoCaminho(fundo).size(), 400);
}

TEST(TabelaExportada, TextoTabuladoEPlanilha) {
  // A cell must not break the table's shape: its ends are trimmed, an inner tab becomes a space,
  // and a "\r\n" becomes one space, not two. A pipe stays, and an empty last cell still leaves its
  // tab.
  EXPECT_EQ(textoTabuladoDaTabela({{u(" a "), u("b\tc")}, {u("x\r\ny")}, {u("p|q"), u("")}}), u("a\tb c\nx y\np|q\t"));
  // The heading and the blank line give no row. "|a|b|" splits at the pipes into four cells, the
  // outer two empty, which sets the width to 4; shorter rows are filled up to it. Cells split at a
  // tab keep their spaces, and a comma splits nothing here.
  const planilha::Tabela t = planilha::analisar(u("## Planilha1\n|a|b|\n\n c \t d\ne,f\n"));
  ASSERT_EQ(t.linhas.size(), 3);
  EXPECT_EQ(t.colunas, 4);
  EXPECT_EQ(t.linhas[0], (QStringList{u(""), u("a"), u("b"), u("")}));
  EXPECT_EQ(t.linhas[1], (QStringList{u(" c "), u(" d"), u(""), u("")}));
  EXPECT_EQ(t.linhas[2], (QStringList{u("e,f"), u(""), u(""), u("")}));
  for (double l : t.larguras) EXPECT_TRUE(l >= 88 && l <= 280);
  EXPECT_TRUE(planilha::analisar(u("\n  \n## s\n")).linhas.isEmpty());
  // 5,000 columns are drawn as the first ones; 100,000 rows all stay.
  QString largo = QStringList(5000, u("x")).join(u'\t');
  const planilha::Tabela w = planilha::analisar(largo);
  EXPECT_EQ(w.colunas, planilha::colunasMostradas);
  EXPECT_TRUE(w.cortada);
  QString alto;
  for (int i = 0; i < 100000; ++i) alto += u("a|b\n");
  EXPECT_EQ(planilha::analisar(alto).linhas.size(), 100000);
  // A 20 MB line comes in pieces, none cut inside a surrogate pair.
  const QString linha = QString(u'a').repeated(LinhasDeTexto::maiorPedaco - 1) + u("😀") + u("b");
  const QStringList p = LinhasDeTexto::pedacos(linha);
  ASSERT_EQ(p.size(), 2);
  EXPECT_EQ(p.join(QString()), linha);
  // The division drops any remainder, so this count holds only while maiorPedaco divides
  // 20,000,000 evenly; otherwise a shorter last piece would add one.
  EXPECT_EQ(LinhasDeTexto::pedacos(QString(20'000'000, u'z')).size(), 20'000'000 / LinhasDeTexto::maiorPedaco);
}

TEST(SaidaDeArquivo, Extensao) {
  // Each row is source, MIME type, chosen name (null for none) and result. The name's extension
  // comes first, trimmed and lower-cased, but an overlong one is passed over and the source's
  // ".txt" is used. A query never counts, and an unknown type ends as ".jpg".
  const std::tuple<const char *, const char *, const char *, const char *> casos[] = {
      {"https://a.com/f.PNG?x=1.jpg", "", nullptr, ".png"},
      {"https://a.com/f", "image/webp", nullptr, ".webp"},
      {"x", "image/gif", nullptr, ".gif"},
      {"x", "application/pdf", nullptr, ".pdf"},
      {"x", "video/mp4", nullptr, ".mp4"},
      {"x", "image/bmp", nullptr, ".jpg"},
      {"x", "nada/conhecido", nullptr, ".jpg"},
      {"/p/a.txt", "", " Relatorio.DOCX ", ".docx"},
      {"/p/a.txt", "", "nome.abcdefghijklm", ".txt"},
      {"data:image/png;base64,AAAA", "image/png", nullptr, ".png"},
  };
  for (const auto &[fonte, mime, nome, ext] : casos)
    EXPECT_EQ(saida::extensao(u(fonte), u(mime), nome ? std::optional<QString>(u(nome)) : std::nullopt), u(ext)) << fonte;
  // Only the part after the last slash is kept, trimmed and with its case intact. The number
  // matters just when there is no name, as in "vexora-5.png".
  EXPECT_EQ(saida::nomeSugerido(u("x"), u("image/png"), u("  a/b/Foto.PNG  "), 5), u("Foto.PNG"));
  EXPECT_EQ(saida::nomeSugerido(u("x"), u("image/png"), std::nullopt, 5), u("vexora-5.png"));
  EXPECT_TRUE(saida::fonteRemota(u("HTTPS://a.com")));
  EXPECT_FALSE(saida::fonteRemota(u("file:///a")));
}

TEST(SaidaDeArquivo, FonteLocalDataERemota) {
  QTemporaryDir pasta;
  // The accents and the space show that a file: address leads back to exactly the same path.
  const QString local = pasta.filePath(u("ç ã.bin"));
  QFile f(local);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("conteudo");
  f.close();
  // A local source comes back as its own path, not as a copy, so a caller must not treat every
  // result as a temporary file it may delete.
  EXPECT_EQ(rodar(saida::arquivoDaFonte(local, u(""), std::nullopt)), local);
  EXPECT_EQ(rodar(saida::arquivoDaFonte(QUrl::fromLocalFile(local).toString(), u(""), std::nullopt)), local);
  EXPECT_THROW(rodar(saida::arquivoDaFonte(pasta.filePath(u("sumiu")), u(""), std::nullopt)), saida::FalhaDaFonte);
  // Returns a marker text when the file can't be opened, so a missing file is not mistaken for an
  // empty one in the comparisons.
  auto ler = [](const QString &c) {
    QFile a(c);
    return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray("<sem arquivo>");
  };
  const QString d = rodar(saida::arquivoDaFonte(u("data:image/png;base64,aGVsbG8="), u("image/png"), std::nullopt));
  EXPECT_TRUE(d.endsWith(u(".png")));
  EXPECT_EQ(ler(d), QByteArray("hello"));
  // Without ";base64" the data is percent-encoded text, so "a%20b" must be written as "a b".
  EXPECT_EQ(ler(rodar(saida::arquivoDaFonte(u("data:text/plain,a%20b"), u(""), u("t.txt")))), QByteArray("a b"));
  EXPECT_THROW(rodar(saida::arquivoDaFonte(u("data:image/png;base64,!!!"), u(""), std::nullopt)), saida::FalhaDaFonte);

  ServidorHttp http;
  // 3,145,728 bytes, enough that the body should arrive over many reads rather than one.
  QByteArray grande(3 << 20, 'x');
  http.rotas[u("/a.bin")] = {200, grande, true, -1, {}};
  // A body with no stated length is accepted, ended by the close; the cut one below states 10
  // bytes, sends 4 and must fail instead of leaving a short file.
  http.rotas[u("/sem-tamanho")] = {200, "corpo", false, -1, {}};
  http.rotas[u("/cortado")] = {200, "0123456789", true, 4, {}};
  EXPECT_EQ(ler(rodar(saida::arquivoDaFonte(http.url(u("/a.bin")), u(""), std::nullopt))), grande);
  EXPECT_EQ(ler(rodar(saida::arquivoDaFonte(http.url(u("/sem-tamanho")), u(""), std::nullopt))), QByteArray("corpo"));
  // Caught by hand because the message is checked as well, not just the type of the exception.
  try {
    rodar(saida::arquivoDaFonte(http.url(u("/nada")), u(""), std::nullopt));
    ADD_FAILURE() << "404 deveria falhar";
  } catch (const saida::FalhaDaFonte &e) {
    EXPECT_STREQ(e.what(), "HTTP 404");
  }
  EXPECT_THROW(rodar(saida::arquivoDaFonte(http.url(u("/cortado")), u(""), std::nullopt)), saida::FalhaDaFonte);
  for (const QString &p : http.pedidos) EXPECT_FALSE(p.endsWith(u("cookie"))) << p.toStdString();
}

// Saving through a test save dialog copies the exact bytes; a cancel says
// nothing; a missing source says it could not save.
TEST(SaidaDeArquivo, BaixarCopiaOsBytesPeloDialogo) {
  ServicosDaMensagem &s = ServicosDaMensagem::instance();
  // The services are one shared instance, so the hooks are kept here and put back at the end for
  // the tests that follow.
  const GanchosDaMensagem antes = s.ganchos;
  QTemporaryDir pasta;
  QByteArray bytes;
  // Since 31 is odd, the pattern runs through all 256 byte values, zeros and line ends included,
  // so a copy that treated the file as text would show.
  for (int i = 0; i < 70000; ++i) bytes += char(i * 31);
  const QString origem = pasta.filePath(u("origem.dat"));
  {
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  std::optional<QString> destino = pasta.filePath(u("salvo.dat"));
  QStringList sugestoes;
  // Stands in for the dialog and captures locals by reference, so it must not stay installed after
  // this test returns. An empty destino plays the cancel.
  s.ganchos.plataforma.escolherOndeSalvar = [&](QString sugestao) -> QCoro::Task<std::optional<QString>> {
    sugestoes << sugestao;
    co_return std::optional<QString>(destino);
  };
  rodar(s.baixar(nullptr, false, origem, u("application/octet-stream"), u("Meu Arquivo.dat")));
  EXPECT_EQ(sugestoes, QStringList{u("Meu Arquivo.dat")});
  QFile salvo(*destino);
  ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
  EXPECT_EQ(salvo.readAll(), bytes);
  EXPECT_EQ(s.ultimoAviso, u("Arquivo salvo: ") + *destino);

  // Emptied first, so that an empty notice afterwards proves the cancel said nothing rather than
  // showing the earlier success.
  s.ultimoAviso.clear();
  destino.reset();
  rodar(s.baixar(nullptr, false, origem, u("application/octet-stream"), std::nullopt));
  EXPECT_TRUE(s.ultimoAviso.isEmpty());
  // The dialog would still cancel at this point, so the notice can only come from the missing
  // source.
  rodar(s.baixar(nullptr, false, pasta.filePath(u("sumiu")), u(""), std::nullopt));
  EXPECT_EQ(s.ultimoAviso, u("Não consegui salvar o arquivo"));
  s.ultimoAviso.clear();
  rodar(s.compartilhar(nullptr, false, pasta.filePath(u("sumiu")), u(""), std::nullopt));
  EXPECT_EQ(s.ultimoAviso, u("Não consegui compartilhar o arquivo"));
  s.ganchos = antes;
}

TEST(VisualizadorArquivo, CarregaEscolheOCorpoEFalhaComMotivo) {
  QTemporaryDir pasta;
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. The bytes reach
  // the disk when f is destroyed on return, before a model opens the path.
  auto escrever = [&](const char *nome, const QByteArray &b) {
    QFile f(pasta.filePath(u(nome)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return f.fileName();
  };
  // Loading finishes through the event loop, so the wait has to keep it running; ten seconds is
  // the ceiling, not the usual time.
  auto esperar = [](ModeloDoVisualizador &m) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m.carregando(); }, 10000));
  };
  struct Caso { const char *nome; QByteArray bytes; const char *corpo; };
  const Caso casos[] = {{"a.py", "print(1)\n", "codigo"}, {"NOTAS.MD", "# t\n", "markdown"},
                        {"x.csv", "a,b\n", "planilha"}, {"l.log", "linha\n", "texto"}};
  for (const Caso &c : casos) {
    ModeloDoVisualizador m;
    ArquivoVisualizavel a = arq(u(c.nome), escrever(c.nome, c.bytes));
    m.definirArquivo(a);
    esperar(m);
    EXPECT_EQ(m.corpo(), u(c.corpo)) << c.nome;
    // Both sides are trimmed, so the check does not depend on whether the final newline is kept.
    EXPECT_EQ(m.textoCarregado().trimmed(), QString::fromUtf8(c.bytes).trimmed()) << c.nome;
  }
  // Text in memory shows without touching a file.
  {
    ModeloDoVisualizador m;
    ArquivoVisualizavel t = arq(u("tabela-da-conversa.tsv"));
    t.texto = u("a\tb");
    m.definirArquivo(t);
    esperar(m);
    EXPECT_EQ(m.corpo(), u("planilha"));
    // No local file is recorded for text in memory; the body is still chosen from the ".tsv" in
    // the name.
    EXPECT_TRUE(m.arquivoLocal().isEmpty());
  }
  // A blank file, a file deleted meanwhile and an image without a file.
  const std::pair<ArquivoVisualizavel, const char *> falhas[] = {
      {arq(u("vazio.txt"), escrever("vazio.txt", "  \n")), "o arquivo não tem texto dentro"},
      {arq(u("sumiu.txt"), pasta.filePath(u("sumiu.txt"))), "arquivo ausente"},
      {arq(u("f.png"), pasta.filePath(u("f.png"))), "arquivo ausente"},
  };
  // Spaces and a newline count as no text, so a blank file ends in the error body, not an empty
  // page. A missing picture gives the same reason as a missing text file.
  for (const auto &[a, motivo] : falhas) {
    ModeloDoVisualizador m;
    m.definirArquivo(a);
    esperar(m);
    EXPECT_EQ(m.corpo(), u("erro")) << a.nome.toStdString();
    EXPECT_EQ(m.erro(), u(motivo)) << a.nome.toStdString();
  }
}

TEST(ImagensDaConversa, MarcaSensivelEDecodificacao) {
  EXPECT_TRUE(imagens::marcadaComoSensivel(u("https://a.com/x.png#VEXORA-sensitive")));
  EXPECT_FALSE(imagens::marcadaComoSensivel(u("https://a.com/x.png#outro")));
  // The marker goes but the "#" stays, and the query is untouched. An address without the marker
  // comes back unchanged.
  EXPECT_EQ(imagens::semMarcaSensivel(u("https://a.com/x.png?q=1#vexora-sensitive")), u("https://a.com/x.png?q=1#"));
  EXPECT_EQ(imagens::semMarcaSensivel(u("https://a.com/x.png")), u("https://a.com/x.png"));
  // 30,000 × 30,000 declared: decoded within the side limit or not at all.
  QImage img(64, 32, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  // The longer side is brought to the limit and the shape kept: 64 × 32 at 16 becomes 16 × 8.
  EXPECT_EQ(imagens::decodificar(png, 16).size(), QSize(16, 8));
  // A decoder may reject half a file or return the rows it could read; either will do as long as
  // the limit still holds.
  EXPECT_TRUE(imagens::decodificar(png.left(png.size() / 2), 16).isNull() ||
              imagens::decodificar(png.left(png.size() / 2), 16).width() <= 16);
  EXPECT_TRUE(imagens::decodificar("nada", 16).isNull());
}

// A picture from the loopback server loads for the person's own parts, with
// a 404 and a broken picture failing; an answer's picture never asks there.
namespace {

// The checksum each PNG chunk ends with, worked out bit by bit: start from all ones, fold in each
// byte, return the complement. A wrong value would get the picture refused for damage, not for its
// size.
quint32 crc32(const QByteArray &b) {
  quint32 c = 0xFFFFFFFFu;
  for (const char ch : b) {
    // The cast stops a negative char from spreading its sign into the upper 24 bits.
    c ^= quint8(ch);
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the constant is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// PNG stores numbers with the highest byte first: 30,000 is 0x7530 and becomes 00 00 75 30.
QByteArray be32(quint32 v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(b, 4);
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND still has a length, of zero, and a checksum.
QByteArray pedacoPng(const QByteArray &tipo, const QByteArray &dados) {
  return be32(quint32(dados.size())) + tipo + dados + be32(crc32(tipo + dados));
}

// A whole 30,000 × 30,000 black-and-white PNG in about a hundred kilobytes.
QByteArray pngEnorme() {
  const int lado = 30000;
  // One filter byte, then eight pixels to a byte: 1 + 3,750 = 3,751 bytes a row. This relies on
  // the side being a multiple of 8.
  const QByteArray linha = QByteArray(1 + lado / 8, '\0');
  // Unpacked, this is 3,751 × 30,000 = 112,530,000 bytes, all zero, which is why it compresses so
  // far.
  const QByteArray z = qCompress(linha.repeated(lado), 9).mid(4);  // qCompress prefixes the length
  return QByteArray("\x89PNG\r\n\x1a\n", 8) +
         pedacoPng("IHDR", be32(lado) + be32(lado) + QByteArray("\x01\x00\x00\x00\x00", 5)) +
         pedacoPng("IDAT", z) + pedacoPng("IEND", {});
}

// 5,000 frames of one pixel each on a 40 × 30 canvas.
QByteArray gifDeCincoMilQuadros() {
  QByteArray g("GIF89a");
  g += QByteArray("\x28\x00\x1e\x00\x80\x00\x00", 7) + QByteArray("\x00\x00\xff\xff\x00\x00", 6);
  // The explicit 23 keeps the zero bytes, at which a plain string would end; it must follow any
  // change to the frame.
  const QByteArray quadro("\x21\xf9\x04\x00\x01\x00\x00\x00"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                          "\x02\x02\x44\x01\x00",
                          23);
  return g + quadro.repeated(5000) + QByteArray(";");
}

} // namespace

// Pictures as other programs write them, and the bad ones of their kinds: a
// decompression bomb is refused unread and an animation shows its first
// frame, each off the UI thread.
TEST(ImagensDaConversa, FormatosReaisEImagensHostis) {
  QTemporaryDir pasta;
  const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
  // The whole test depends on the tool, the hand-made pictures included, because the ordinary ones
  // are created first.
  if (convert.isEmpty()) GTEST_SKIP() << "sem ImageMagick";
  for (const char *nome : {"a.png", "a.webp", "a.gif"}) {
    QProcess p;
    p.start(convert, {u("-size"), u("40x30"), u("xc:blue"), pasta.filePath(u(nome))});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << nome;
  }
  auto gravar = [&](const char *nome, const QByteArray &b) {
    QFile f(pasta.filePath(u(nome)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  };
  const QByteArray enorme = pngEnorme();
  // Under 1 MiB, so the picture is small as a file and large only once decoded.
  ASSERT_LT(enorme.size(), 1 << 20);
  gravar("enorme.png", enorme);
  const QByteArray gif = gifDeCincoMilQuadros();
  {
    QBuffer b;
    b.setData(gif);
    b.open(QIODevice::ReadOnly);
    // Confirms that Qt reads the hand-built animation as 5,000 frames; otherwise its later success
    // would say little.
    ASSERT_EQ(QImageReader(&b).imageCount(), 5000);
  }
  gravar("animada.gif", gif);
  const std::pair<const char *, const char *> casos[] = {
      {"a.png", "pronta"}, {"a.webp", "pronta"}, {"a.gif", "pronta"}, {"animada.gif", "pronta"}, {"enorme.png", "falhou"}};
  for (const auto &[nome, estado] : casos) {
    QuadroDeImagem q;
    q.setFonte(pasta.filePath(u(nome)));
    // Read straight after setFonte: the state must still be loading, since the result may only
    // arrive through the event loop.
    EXPECT_EQ(q.estado(), u("carregando")) << nome;
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.estado() != u"carregando"; }, 10000)) << nome;
    EXPECT_EQ(q.estado(), u(estado)) << nome;
    if (q.estado() == u"pronta") {
      // For the animation this is the size of the canvas, not of its one-pixel frame.
      EXPECT_EQ(q.tamanhoNatural(), QSize(40, 30)) << nome;
    }
  }
  // The same bomb given in a data: address.
  QuadroDeImagem d;
  d.setFonte(u("data:image/png;base64,") + QString::fromLatin1(enorme.toBase64()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return d.estado() != u"carregando"; }, 10000));
  EXPECT_EQ(d.estado(), u("falhou"));
}

TEST(ImagensDaConversa, QuadroCarregaDaRedeEFalhaSemTravar) {
  const QByteArray png = pngDe(Qt::blue);
  ServidorHttp http;
  http.rotas[u("/a.png")] = {200, png, true, -1, {}};
  http.rotas[u("/sem-tamanho.png")] = {200, png, false, -1, {}};
  // The stated length matches these 20 bytes, so the download succeeds and the failure has to come
  // from decoding.
  http.rotas[u("/quebrada.png")] = {200, png.left(20), true, -1, {}};
  struct Caso { const char *caminho; bool daResposta; const char *estado; };
  const Caso casos[] = {{"/a.png", false, "pronta"}, {"/sem-tamanho.png", false, "pronta"},
                        {"/quebrada.png", false, "falhou"}, {"/nada.png", false, "falhou"},
                        {"/a.png", true, "falhou"}};
  for (const Caso &c : casos) {
    QuadroDeImagem q;
    // Set before setFonte, which starts the load. The property goes by name, and Qt would quietly
    // create a dynamic one if the name no longer matched.
    q.setProperty("daResposta", c.daResposta);
    const qsizetype antes = http.pedidos.size();
    q.setFonte(http.url(u(c.caminho)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.estado() != u"carregando"; }, 10000)) << c.caminho;
    EXPECT_EQ(q.estado(), u(c.estado)) << c.caminho;
    if (c.daResposta) {
      // The same address loaded in the first case, so an unchanged count shows the refusal came
      // before any request.
      EXPECT_EQ(http.pedidos.size(), antes);
    }
    if (q.estado() == u"pronta") {
      EXPECT_EQ(q.tamanhoNatural(), QSize(40, 30));
    }
  }
  QuadroDeImagem d;
  d.setFonte(u("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return d.estado() == u"pronta"; }, 10000));
  d.setFonte(u("data:image/png;base64,%%%"));
  // Checked without waiting: broken base64 fails within setFonte itself, and the picture shown
  // before does not linger as ready.
  EXPECT_EQ(d.estado(), u("falhou"));
}

// An answer's picture goes through the page reader's fence at every hop. In
// network and mount namespaces of their own, the stand-in site listens on
// 192.0.2.10 and the system's own lookup answers its name and one that
// leads to this computer: the loopback server is never asked, whether the
// name resolves there or the site redirects there; the person's own picture
// still loads from it.
TEST(ImagensDaConversa, QuadroDaRespostaPelaCercaDaRede) {
  // The test runs twice. The outer run prepares the names, starts this same test in its own
  // namespaces and reports its result; the inner run passes this block and does the checks.
  if (!naRedePropria()) {
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    QFile f(d.filePath(u("hosts")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("192.0.2.10 site.exemplo.com\n127.0.0.1 volta.exemplo.com\n");
    f.close();
    QProcessEnvironment env;
    env.insert(u("VEXORA_HOSTS"), f.fileName());
    // Picks the test by its full name, so renaming the test means changing this text too. The
    // command puts the hosts file in place and adds the address before the inner run binds to it.
    const SaidaDaRedePropria r = rodarNaRedePropria(
        u("ImagensDaConversa.QuadroDaRespostaPelaCercaDaRede"),
        u("mount --bind \"$VEXORA_HOSTS\" /etc/hosts && ip link set lo up && ip addr add 192.0.2.10/32 dev lo"), env);
    if (!r.permitido) GTEST_SKIP() << "sem namespaces aqui: " << r.saida.toStdString();
    EXPECT_TRUE(r.passou) << r.saida.toStdString();
    return;
  }
  const QByteArray png = pngDe(Qt::green);
  ServidorHttp site(QHostAddress(u("192.0.2.10"))), volta;
  const QString nomeDoSite = u("site.exemplo.com");
  // An empty body with a 302; the target may be relative, as in "/a.png", or a full address on the
  // other server.
  const auto redireciona = [](const QString &para) {
    ServidorHttp::Resposta r{302, QByteArray(), true, -1, {}};
    r.local = para.toUtf8();
    return r;
  };
  site.rotas[u("/a.png")] = {200, png, true, -1, {}};
  site.rotas[u("/para-a")] = redireciona(u("/a.png"));
  site.rotas[u("/para-volta")] = redireciona(volta.url(u("/a.png")));
  site.rotas[u("/para-nome-da-volta")] = redireciona(volta.url(u("/a.png"), u("volta.exemplo.com")));
  site.rotas[u("/para-v6")] = redireciona(volta.url(u("/a.png"), u("[::ffff:127.0.0.1]")));
  // Two hops: the site sends this to its own /para-volta, which then points at the loopback
  // server, so a check of the first redirect alone would miss it.
  site.rotas[u("/para-cima")] = redireciona(site.url(u("/para-volta"), nomeDoSite));
  volta.rotas[u("/a.png")] = {200, png, true, -1, {}};
  struct Caso {
    QString fonte;
    const char *estado;
  };
  const Caso casos[] = {
      {site.url(u("/a.png"), nomeDoSite), "pronta"},
      {site.url(u("/para-a"), nomeDoSite), "pronta"},
      {volta.url(u("/a.png"), u("volta.exemplo.com")), "falhou"},
      {site.url(u("/para-nome-da-volta"), nomeDoSite), "falhou"},
      {site.url(u("/para-volta"), nomeDoSite), "falhou"},
      {site.url(u("/para-v6"), nomeDoSite), "falhou"},
      {site.url(u("/para-cima"), nomeDoSite), "falhou"},
      {volta.url(u("/a.png"), u("localhost")), "falhou"},
  };
  for (const Caso &c : casos) {
    QuadroDeImagem q;
    q.setProperty("daResposta", true);
    q.setFonte(c.fonte);
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.estado() != u"carregando"; }, 20000)) << c.fonte.toStdString();
    EXPECT_EQ(q.estado(), u(c.estado)) << c.fonte.toStdString();
  }
  // A failed state could have other causes; the empty list proves that no request reached the
  // loopback server.
  EXPECT_TRUE(volta.pedidos.isEmpty()) << volta.pedidos.join(u',').toStdString();
  // Shows that the site was really asked and the load stopped at the redirect, not earlier. The
  // trailing space means the request carried no cookie.
  EXPECT_TRUE(site.pedidos.contains(u("/para-volta "))) << site.pedidos.join(u',').toStdString();
  QuadroDeImagem propria;
  // The address refused in the third case, now without daResposta: it loads, so the name and the
  // server do work, and the single request counted below is this one.
  propria.setFonte(volta.url(u("/a.png"), u("volta.exemplo.com")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return propria.estado() != u"carregando"; }, 20000));
  EXPECT_EQ(propria.estado(), u("pronta"));
  EXPECT_EQ(volta.pedidos.size(), 1);
}
