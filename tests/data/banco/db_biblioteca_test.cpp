/*
 * Checks the media library that the database derives from message parts: what it lists, in what
 * order and for which account, and what changes when an item is deleted or moved to other storage.
 * Items are not stored by these tests directly; they save conversations and messages and read the
 * library back. An item refers to a message and a position within its parts, so deletions and
 * storage changes are verified by reading the messages again. The remaining tests cover statistics
 * and the names made for generated videos.
 */
#include "banco_apoio.h"

namespace {

// Fills the optional fields as well, so that tests can tell which of them survive a storage
// change. The "fonte" matters too: in an assistant message it marks the image as generated.
ContentPart imagem(const QString &caminho, std::optional<qint64> indice = std::nullopt) {
  ContentPart p;
  p.type = "image";
  p.path = caminho;
  p.mime = "image/png";
  p.remoteIndex = indice;
  p.nome = "foto.png";
  p.tamanho = 10;
  p.sensitive = true;
  p.fonte = "https://exemplo/x";
  return p;
}

ContentPart documento(const QString &caminho) {
  ContentPart p;
  p.type = "doc";
  p.path = caminho;
  p.mime = "application/pdf";
  p.nome = "relatorio.pdf";
  p.tamanho = 99;
  p.lido = true;
  p.sensitive = true;
  return p;
}

class Biblioteca : public ComBanco {
protected:
  void conversa(const QString &id, const QString &conta = {}, const QString &titulo = "Fotos") {
    Conversation c;
    c.id = id;
    c.title = titulo;
    c.conta = conta;
    c.createdAt = c.updatedAt = 1;
    rodar(banco().upsertConversation(c));
  }
  // `quando` sets both times of the message, and the library returns newer messages first.
  Message mensagem(const QString &id, const QString &conversa, QList<ContentPart> partes,
                   qint64 quando = 1, const QString &papel = "user") {
    Message m;
    m.id = id;
    m.conversationId = conversa;
    m.role = papel;
    m.parts = partes;
    m.createdAt = m.updatedAt = quando;
    rodar(banco().upsertMessage(m));
    return m;
  }
};

} // namespace

TEST_F(Biblioteca, UmItemPorMidiaAproveitavel) {
  // A title made of spaces counts as empty, so the item shows "Nova conversa".
  conversa("c", {}, "  ");
  Json info = {{"id", "abc123456789"}, {"estado", "gerando"}};
  // Four parts give one item. The document has no path, the video is still being generated, and
  // the last part is text that merely says "image".
  mensagem("m", "c",
           {imagem("/x/a.png"), documento(""), ContentPart::videoGerado(info, QString("/sumiu.mp4")),
            ContentPart::text("image")});
  const auto pagina = rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 24));
  ASSERT_EQ(pagina.itens.size(), 1);
  const auto &it = pagina.itens[0];
  // The id joins the message id and the part's position. The image has no remote index of its own,
  // so its position, 0, is used below.
  EXPECT_EQ(it.id, "m:0");
  EXPECT_EQ(it.tituloConversa, "Nova conversa");
  EXPECT_EQ(it.origem, OrigemImagem::enviada);
  EXPECT_EQ(it.indiceRemoto, 0);
  EXPECT_FALSE(pagina.temMais);
}

TEST_F(Biblioteca, PaginasContamMensagens) {
  conversa("c");
  for (int i = 0; i < 30; ++i)
    mensagem(QString("m%1").arg(i, 2, 10, QChar('0')), "c", {imagem(QString("/i/%1.png").arg(i))}, i);
  auto p1 = rodar(banco().listarImagensDaBiblioteca({}, QString("c"), 24));
  EXPECT_EQ(p1.itens.size(), 24);
  EXPECT_EQ(p1.proximoOffset, 24);
  EXPECT_TRUE(p1.temMais);
  EXPECT_EQ(p1.itens[0].mensagemId, "m29");
  // The offset skips the 24 messages already read, which leaves 30 - 24 = 6.
  auto p2 = rodar(banco().listarImagensDaBiblioteca({}, QString("c"), 24, {.offset = 24}));
  EXPECT_EQ(p2.itens.size(), 6);
  EXPECT_FALSE(p2.temMais);
  // The messages have the role "user", so their images count as sent and the filter for received
  // ones finds nothing.
  auto enviadas = rodar(banco().listarImagensDaBiblioteca({}, QString("c"), 50,
                                                          {.filtro = FiltroBiblioteca::recebidas}));
  EXPECT_TRUE(enviadas.itens.isEmpty());
  // The start is included and the end is not: times 10 and 11 match, 12 does not.
  auto janela = rodar(banco().listarImagensDaBiblioteca({}, QString("c"), 50, {.inicio = 10, .fimExclusivo = 12}));
  EXPECT_EQ(janela.itens.size(), 2);
}

TEST_F(Biblioteca, ContaEmMinusculasEIncluiSemDono) {
  conversa("semdono");
  conversa("da-ana", "ana");
  conversa("da-bia", "bia");
  for (const char *c : {"semdono", "da-ana", "da-bia"})
    mensagem(QString(c) + "-m", c, {imagem("/i.png")});
  // Without an account, just the conversation with no owner is visible.
  EXPECT_EQ(rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 10)).itens.size(), 1);
  // The account is trimmed and lowercased before comparing, so " ANA " finds the items of "ana"
  // plus the one without an owner.
  EXPECT_EQ(rodar(banco().listarImagensDaBiblioteca(" ANA ", std::nullopt, 10)).itens.size(), 2);
}

TEST_F(Biblioteca, IndiceDeImagemContaMidiasAnteriores) {
  conversa("c");
  ContentPart apagada;
  apagada.type = "media_deleted";
  // The deleted part holds position 0, the document 1 and the image 2. Deleted media still counts,
  // otherwise the image's remote index would shift to 1.
  mensagem("m", "c", {apagada, documento("/d.pdf"), imagem("/i.png")}, 1, "assistant");
  const auto itens = rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 10)).itens;
  ASSERT_EQ(itens.size(), 2);
  EXPECT_EQ(itens[1].indiceRemoto, 2);
  EXPECT_EQ(itens[1].origem, OrigemImagem::gerada); // it has a "fonte"
  EXPECT_EQ(itens[0].origem, OrigemImagem::recebida);
  // An answer whose actions made an image is read with its actions.
  Message g;
  g.id = "g";
  g.conversationId = "c";
  g.role = "assistant";
  g.parts = {documento("/d2.pdf")};
  g.createdAt = g.updatedAt = 2;
  // The document has no "fonte", so the action alone turns its origin from received into
  // generated.
  g.acoes = {AcaoDaIa{.ferramenta = QStringLiteral("gerar_imagem")}};
  rodar(banco().upsertMessage(g));
  const auto novos = rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 10)).itens;
  ASSERT_EQ(novos.size(), 3);
  EXPECT_EQ(novos[0].mensagemId, QStringLiteral("g"));
  EXPECT_EQ(novos[0].origem, OrigemImagem::gerada);
}

TEST_F(Biblioteca, ExcluirDevolveSoOsCaminhosSemOutraReferencia) {
  conversa("c");
  // The backslash is escaped inside JSON, and "_" and "%" are wildcards in LIKE, so this path
  // tests that the search for other references compares it literally.
  const QString unico = "C:\\fotos\\só_minha%.png";
  mensagem("m1", "c", {imagem(unico, 7), imagem("/compartilhada.png")});
  mensagem("m2", "c", {imagem("/compartilhada.png")});
  auto itens = rodar(banco().listarImagensDaBiblioteca({}, QString("c"), 10)).itens;
  QList<ItemDaBiblioteca> alvo;
  for (const auto &i : itens)
    if (i.mensagemId == "m1") alvo << i;
  ItemDaBiblioteca fora;
  fora.mensagemId = "m1";
  // A position beyond the message's parts. This entry and the one for an unknown message are
  // passed over without failing the whole call.
  fora.indice = 9;
  alvo << fora;
  ItemDaBiblioteca sumida;
  sumida.mensagemId = "nao-existe";
  alvo << sumida;
  // The other path is still used by "m2", so it is not returned: a caller that deletes the
  // returned files would otherwise break that message.
  EXPECT_EQ(rodar(banco().excluirMidiasDaBiblioteca(alvo)), QStringList{unico});
  const auto m1 = rodar(banco().listMessages("c"));
  // Both messages have the same time, so the test does not rely on their order.
  const Message &m = m1[0].id == "m1" ? m1[0] : m1[1];
  ASSERT_EQ(m.parts.size(), 2);
  // The part is replaced by a marker, not removed, so later parts keep their positions, and the
  // remote index 7 is preserved.
  EXPECT_EQ(m.parts[0].type, "media_deleted");
  EXPECT_EQ(m.parts[0].remoteIndex, 7);
  EXPECT_EQ(rodar(banco().excluirMidiasDaBiblioteca({})), QStringList{});
}

TEST_F(Biblioteca, MudarStorageDeImagemEDocumento) {
  conversa("c");
  mensagem("m", "c", {imagem("/i.png"), documento("/d.pdf")});
  auto itens = rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 10)).itens;
  ASSERT_EQ(itens.size(), 2);
  // No remote index is given for the image, while the document below gets 5.
  rodar(banco().atualizarStorageDaBiblioteca(itens[0], std::nullopt, "cloud", QString("n1")));
  rodar(banco().atualizarStorageDaBiblioteca(itens[1], 5, "cloud", QString("n2")));
  const auto partes = rodar(banco().listMessages("c"))[0].parts;
  EXPECT_EQ(partes[0].path, "/i.png");
  EXPECT_TRUE(partes[0].sensitive);
  EXPECT_TRUE(partes[0].naNuvem());
  // The two kinds keep different fields: the image loses its name and size but stays sensitive,
  // while the document keeps name and size and loses the sensitive mark.
  EXPECT_EQ(partes[0].nome, std::nullopt);
  EXPECT_EQ(partes[0].tamanho, std::nullopt);
  EXPECT_EQ(partes[1].nome, "relatorio.pdf");
  EXPECT_EQ(partes[1].tamanho, 99);
  EXPECT_FALSE(partes[1].sensitive);
  EXPECT_EQ(partes[1].remoteIndex, 5);
  EXPECT_EQ(partes[1].cloudId, "n2");
}

TEST_F(Biblioteca, Estatisticas) {
  conversa("a", "ana");
  conversa("b", "bia");
  conversa("c");
  Conversation v;
  v.id = "v";
  v.remoteId = "r";
  v.createdAt = v.updatedAt = 1;
  rodar(banco().upsertConversation(v));
  mensagem("m1", "a", {ContentPart::text("x")});
  mensagem("m2", "b", {ContentPart::text("y")});
  const auto tudo = rodar(banco().stats({}));
  EXPECT_EQ(tudo.value("conversas"), 4);
  EXPECT_EQ(tudo.value("mensagens"), 2);
  EXPECT_EQ(tudo.value("sincronizadas"), 1);
  const auto ana = rodar(banco().stats("ana"));
  // Counts "a" plus the two conversations without an owner, "c" and "v". The message in "b"
  // belongs to another account, so one message remains.
  EXPECT_EQ(ana.value("conversas"), 3);
  EXPECT_EQ(ana.value("mensagens"), 1);
}

TEST_F(Biblioteca, NomeDoVideoGeradoCortaNumCaractereInteiro) {
  conversa("c");
  const QString rosto = QString::fromUcs4(U"😀");
  // The size is given as JSON because the third case, 1e300, does not fit a 64-bit integer; such a
  // value must read as 0.
  struct Caso {
    QString id;
    Json bytes;
    QString nome;
    qint64 tamanho;
  };
  const Caso casos[] = {
      {QStringLiteral("abc123456789"), 42, QStringLiteral("video-gerado-abc12345.mp4"), 42},
      // The eighth unit is the first half of a pair: the pair stays out whole.
      {QStringLiteral("abcdefg") + rosto + QStringLiteral("xyz"), 7, QStringLiteral("video-gerado-abcdefg.mp4"), 7},
      {QStringLiteral("ab"), 1e300, QStringLiteral("video-gerado-ab.mp4"), 0},
  };
  int n = 0;
  for (const auto &c : casos) {
    Json info = {{"id", json::u8(c.id)}, {"estado", "pronto"}, {"bytes", c.bytes}};
    ++n;
    // The path is empty, yet a finished video is still listed, unlike the unfinished one in the
    // first test.
    mensagem(QStringLiteral("m%1").arg(n), "c", {ContentPart::videoGerado(info, QString())}, n);
  }
  const auto itens = rodar(banco().listarImagensDaBiblioteca({}, std::nullopt, 10)).itens;
  ASSERT_EQ(itens.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // The messages were saved at times 1, 2 and 3, so case 0 is found at itens[2].
    const auto &it = itens[2 - i];  // newest first
    EXPECT_EQ(it.nome, casos[i].nome);
    EXPECT_EQ(it.tamanho, casos[i].tamanho) << i;
  }
}
