// The pictures and generated videos of stored messages, over a real
// database: a video job written back, a sensitive picture kept privately,
// and the cloud toggle's refusals.
#include "com_estado.h"
#include "core/conversa/midias_da_conversa.h"
#include "tools/servico/servico_falso.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

class Midias : public ComEstado {
protected:
  Message comVideo(const Json &info) {
    Message m = resposta(u("r1"), u("c1"), u("O vídeo está a caminho."));
    m.status = u("completed");
    m.parts << ContentPart::videoGerado(info);
    return m;
  }
  ContentPart copia(const QString &nome) {
    ContentPart p;
    p.type = u("doc");
    p.nome = nome;
    p.path = u("/videos/job1.mp4");
    p.mime = u("video/mp4");
    return p;
  }
};
} // namespace

// The part of the same job is replaced; the copy joins a conversation that
// does not sync, once; the message is stored and the open list follows.
TEST_F(Midias, VideoGeradoGravadoNaMensagem) {
  AppState &e = criar();
  MidiasDaConversa midias(e);
  Conversation c = conversa(u("c1"));
  c.sincroniza = false;
  rodar(e.db.upsertConversation(c));
  Message m = comVideo(Json{{"id", "job1"}, {"estado", "gerando"}});
  rodar(e.db.upsertMessage(m));
  e.current = c;
  e.messages = {m};

  const ContentPart pronto = ContentPart::videoGerado(Json{{"id", "job1"}, {"estado", "pronto"}}, u("/videos/job1.mp4"));
  const Message gravada = rodar(midias.atualizarVideoGerado(m, pronto, copia(u("video-gerado-job1.mp4"))));
  ASSERT_EQ(gravada.parts.size(), 3);
  EXPECT_EQ(gravada.parts[1], pronto);
  EXPECT_EQ(gravada.parts[2].nome, u("video-gerado-job1.mp4"));
  const Message outra = rodar(midias.atualizarVideoGerado(gravada, pronto, copia(u("video-gerado-job1.mp4"))));
  EXPECT_EQ(outra.parts.size(), 3);
  const QList<Message> lidas = rodar(e.db.listMessages(u("c1")));
  ASSERT_EQ(lidas.size(), 1);
  ASSERT_EQ(lidas[0].parts.size(), 3);
  EXPECT_EQ(lidas[0].parts[1].toJson(), pronto.toJson());
  EXPECT_EQ(lidas[0].parts[2].nome, u("video-gerado-job1.mp4"));
  EXPECT_EQ(e.messages[0].parts, gravada.parts);

  // Another job's part changes nothing.
  const ContentPart alheio = ContentPart::videoGerado(Json{{"id", "job9"}, {"estado", "pronto"}});
  EXPECT_EQ(rodar(midias.atualizarVideoGerado(gravada, alheio, std::nullopt)).parts, gravada.parts);
}

// An address that is not https, or that no answer of the conversation
// holds, saves nothing; a failed download says why; a saved one becomes a
// private, sensitive picture and leaves the answer's text.
TEST_F(Midias, ImagemSensivelSalvaSoNesteAparelho) {
  AppState &e = criar();
  MidiasDaConversa midias(e);
  rodar(e.db.upsertConversation(conversa(u("c1"))));
  const QString endereco = u("https://imagens.exemplo/f.png#vexora-sensitive");
  Message m = resposta(u("r1"), u("c1"), u("Veja:\n\n![foto](") + endereco + u(")\n\nFim."));
  m.status = u("completed");
  rodar(e.db.upsertMessage(m));
  QList<QUrl> baixadas;
  bool falhar = true;
  const QString arquivo = QDir(pastas.suporte).filePath(u("privada.png"));
  midias.baixarImagemPrivada = [&](QUrl url) -> QCoro::Task<std::optional<ImagemSalva>> {
    baixadas << url;
    if (falhar) co_return std::nullopt;
    co_return ImagemSalva{arquivo, u("image/png"), 10};
  };
  EXPECT_FALSE(rodar(midias.salvarImagemSensivel(u("c1"), u("http://imagens.exemplo/f.png"))));
  EXPECT_FALSE(rodar(midias.salvarImagemSensivel(u("c1"), u("https://outra.exemplo/x.png"))));
  EXPECT_TRUE(baixadas.isEmpty());
  EXPECT_FALSE(rodar(midias.salvarImagemSensivel(u("c1"), endereco)));
  EXPECT_EQ(midias.erro, u("Não consegui salvar: o link desta imagem já expirou ou a conexão caiu."));
  falhar = false;
  EXPECT_TRUE(rodar(midias.salvarImagemSensivel(u("c1"), endereco)));
  ASSERT_EQ(baixadas.size(), 2);
  EXPECT_EQ(baixadas[1], QUrl(u("https://imagens.exemplo/f.png")));
  const Message lida = rodar(e.db.listMessages(u("c1")))[0];
  EXPECT_EQ(lida.text(), u("Veja:\n\nFim."));
  const QList<ContentPart> imagens = lida.images();
  ASSERT_EQ(imagens.size(), 1);
  EXPECT_EQ(imagens[0].path, arquivo);
  EXPECT_TRUE(imagens[0].sensitive);
  EXPECT_EQ(imagens[0].fonte, u("https://imagens.exemplo/f.png"));
  // Once kept, the answer no longer names it: nothing more is fetched.
  EXPECT_FALSE(rodar(midias.salvarImagemSensivel(u("c1"), endereco)));
  EXPECT_EQ(baixadas.size(), 2);
}

// A picture the library does not list, or one of a conversation without
// the account, is refused with the reason the label shows.
TEST_F(Midias, NuvemRecusaSemBibliotecaOuSemConta) {
  AppState &e = criar();
  MidiasDaConversa midias(e);
  rodar(e.db.upsertConversation(conversa(u("c1"))));
  const QString foto = QDir(pastas.suporte).filePath(u("foto.png"));
  QFile f(foto);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("png");
  f.close();
  Message m = resposta(u("r1"), u("c1"), u("Aqui."));
  m.status = u("completed");
  ContentPart p = ContentPart::fromJson(Json{{"type", "image"}});
  p.path = foto;
  p.mime = u("image/png");
  m.parts << p;
  rodar(e.db.upsertMessage(m));
  EXPECT_FALSE(rodar(midias.alternarNuvemDaImagem(m, 0)));
  EXPECT_EQ(midias.erro, u("Não encontrei este arquivo na Biblioteca desta conversa."));
  EXPECT_FALSE(rodar(midias.alternarNuvemDaImagem(m, 1)));
  EXPECT_EQ(midias.erro, u("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));
}

// A picture of a conversation the account holds goes to its cloud and back
// through the service, and the open conversation shows the new storage.
TEST_F(Midias, NuvemSobeETiraPeloServico) {
  ServicoFalso servico;
  ASSERT_NE(servico.ouvir(), 0);
  AppState &e = criar();
  MidiasDaConversa midias(e);
  ProviderProfile conta = perfil(u("conta"), u("m1"));
  conta.qbSync = true;
  conta.baseUrl = servico.baseUrl() + u("/v1");
  e.providers = {conta};
  AppState::chavesDaSessao.insert(u("conta"), u("chave-da-conta"));
  Conversation c = conversa(u("c1"));
  c.remoteId = u("remoto-1");
  servico.revisoes.insert(u("remoto-1"), 1);
  c.conta = e.contaDasConversas();
  rodar(e.db.upsertConversation(c));
  const QString foto = QDir(pastas.suporte).filePath(u("foto.png"));
  QFile f(foto);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("png-bytes");
  f.close();
  Message m = resposta(u("r1"), u("c1"), u("Aqui."));
  m.status = u("completed");
  ContentPart p = ContentPart::fromJson(Json{{"type", "image"}});
  p.path = foto;
  p.mime = u("image/png");
  m.parts << p;
  rodar(e.db.upsertMessage(m));
  e.current = c;
  e.messages = {m};

  ASSERT_TRUE(rodar(midias.alternarNuvemDaImagem(m, 1))) << midias.erro.value_or(QString()).toStdString();
  ASSERT_EQ(servico.envios().size(), 1);
  const auto subida = servico.envios()[0];
  EXPECT_EQ(subida.metodo, "PUT");
  EXPECT_EQ(subida.caminho, u("/v1/qb/conversations/remoto-1/files"));
  EXPECT_EQ(subida.autorizacao, "Bearer chave-da-conta");
  const Json corpo = Json::parse(subida.corpo.toStdString());
  EXPECT_EQ(corpo["files"][0]["base64"], QByteArray("png-bytes").toBase64().toStdString());
  EXPECT_EQ(corpo["target_role"], "assistant");
  ASSERT_EQ(e.messages.size(), 1);
  EXPECT_TRUE(e.messages[0].parts[1].naNuvem());

  ASSERT_TRUE(rodar(midias.alternarNuvemDaImagem(e.messages[0], 1)));
  ASSERT_EQ(servico.exclusoesDeMidia().size(), 1);
  EXPECT_EQ(servico.exclusoesDeMidia()[0].metodo, "DELETE");
  EXPECT_EQ(servico.exclusoesDeMidia()[0].caminho, u("DELETE /v1/qb/conversations/remoto-1/media"));
  EXPECT_FALSE(e.messages[0].parts[1].naNuvem());

  // A refusal leaves its reason for the label.
  servico.statusDasEscritas = {507};
  EXPECT_FALSE(rodar(midias.alternarNuvemDaImagem(e.messages[0], 1)));
  EXPECT_TRUE(midias.erro.value_or(QString()).startsWith(u("Não consegui atualizar a nuvem: ")));
  AppState::chavesDaSessao.remove(u("conta"));
}
