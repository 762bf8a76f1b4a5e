// The conversation panel's data for each kind of room, and its two changes
// (the photo and the description) against the stand-in: the size checked
// before anything is read, a pipe never opened, a failed description kept
// for the next try, and links only through the web-address gate.
#include "equipe/caixa_da_equipe.h"
#include "equipe/com_servico.h"
#include "ui/equipe/painel_na_tela.h"
#include "ui/equipe/sala_na_tela.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

namespace {

// The parse result is dereferenced with no check, so each literal handed in has to be well-formed
// JSON.
Json j(const char *texto) { return *json::ler(std::string(texto)); }

// Flattens a list of maps into the strings under one field, in list order, so a single EXPECT_EQ
// covers both which buttons there are and their order. A map without the field gives an empty
// string instead of being skipped, so the sizes still agree.
QStringList chaves(const QVariant &lista, const char *campo = "chave") {
  QStringList r;
  for (const QVariant &v : lista.toList()) r << v.toMap().value(QString::fromLatin1(campo)).toString();
  return r;
}

} // namespace

// Each row is a room's record as seen by u1, passed through dadosDoPainel and compared field by
// field. The arguments are the record, the room's media, the viewer's id and the viewer's teams.
TEST(PainelDaConversa, DadosPorTipoDeSala) {
  // The single team handed in. The shared chat's "painel-levar" depends on it: the same record
  // with an empty list, after the loop, loses that button.
  const QList<ResumoEquipe> equipes{ResumoEquipe{QStringLiteral("t1"), QStringLiteral("Casa")}};
  struct Caso {
    const char *nome;
    const char *sala;
    QString titulo, nomeMostrado, subtitulo;
    bool verde, descricao, editavel;
    QStringList acoes, rodape;
    // Minus one where no number is to be shown: the channel the whole team sees, and the group
    // whose record has no total. Otherwise it is total_pessoas. The zeros on the direct rows are
    // filler, as the loop skips them.
    qint64 contagem;
  };
  const QStringList tres{QStringLiteral("painel-acao-fixar"), QStringLiteral("painel-acao-silenciar"),
                         QStringLiteral("painel-acao-arquivar")};
  // The people action stands first and is absent from direct rooms. The loop uses the size of this
  // list, 4, to tell the two kinds of room apart.
  const QStringList quatro = QStringList{QStringLiteral("painel-acao-pessoas")} + tres;
  // Several records carry fields that must not count. The first direct room has a description and
  // pode_gerenciar, yet shows no description and no editing. The admin's channel lists a bare
  // string among its people, and the online count still comes to 1, from u1 alone. The group says
  // toda_equipe, but its subtitle counts the three people listed, since only the channel uses that
  // wording.
  const QList<Caso> casos{
      {"direta online", R"({"id": "d", "tipo": "direta", "nome": "Bia", "descricao": "x", "pode_gerenciar": true,
                           "contato": {"id": "u2", "online": true}})",
       "Dados do contato", "Bia", "online", true, false, false, tres, {"painel-limpar"}, 0},
      {"direta sem visto", R"({"id": "d", "tipo": "direta", "nome": "Bia", "contato": {"id": "u2"}})",
       "Dados do contato", "Bia", "", false, false, false, tres, {"painel-limpar"}, 0},
      {"canal da equipe toda, por um admin",
       R"({"id": "c", "tipo": "canal", "nome": "geral", "equipe_nome": "Casa", "toda_equipe": true,
           "meu_papel_equipe": "admin", "pode_gerenciar": true, "pode_excluir": true, "total_pessoas": 9,
           "pessoas": [{"id": "u1", "online": true}, {"id": "u2"}, "lixo"]})",
       "Dados da conversa", "# geral", QString::fromUtf8("Canal · Casa · a equipe toda · 1 online"), false, true, true,
       quatro, {"painel-arquivar-canal", "painel-excluir"}, -1},
      {"canal de um membro", R"({"id": "c", "tipo": "canal", "nome": "geral", "meu_papel_equipe": "membro", "total_pessoas": 4})",
       "Dados da conversa", "# geral", QString::fromUtf8("Canal · 4 pessoas"), false, true, false, quatro, {}, 4},
      {"grupo sem total", R"({"id": "g", "tipo": "grupo", "nome": "Dupla", "equipe_nome": "Casa", "toda_equipe": true,
                            "pessoas": [{"id": "u1"}, {"id": "u2"}, {"id": "u3"}]})",
       "Dados da conversa", "Dupla", QString::fromUtf8("Grupo · Casa · 3 pessoas"), false, true, false, quatro,
       {"painel-sair", "painel-limpar"}, -1},
      {"conversa compartilhada", R"({"id": "p", "tipo": "ia", "nome": "Roteiro", "pessoal": true, "equipe_nome": "Pessoas de Ana",
                                   "pode_gerenciar": true, "sou_dono_conversa": true, "total_pessoas": 2, "pode_excluir": true})",
       "Dados da conversa", "Roteiro", QString::fromUtf8("Conversa compartilhada · 2 pessoas"), false, true, true, quatro,
       {"painel-levar", "painel-excluir"}, 2},
      {"IA da equipe", R"({"id": "i", "tipo": "ia", "nome": "Plano", "equipe_nome": "Casa", "pode_gerenciar": true, "total_pessoas": 3})",
       "Dados da conversa", "Plano", QString::fromUtf8("Conversa de IA · Casa · 3 pessoas"), false, true, true, quatro,
       {"painel-tirar"}, 3},
  };
  for (const Caso &c : casos) {
    // The seven rows fail on the same lines below, so the trace adds the row's name to the
    // message.
    SCOPED_TRACE(c.nome);
    const QVariantMap d = painel_equipe::dadosDoPainel(j(c.sala), {}, QStringLiteral("u1"), equipes);
    EXPECT_EQ(d.value("titulo").toString(), c.titulo);
    EXPECT_EQ(d.value("nome").toString(), c.nomeMostrado);
    EXPECT_EQ(d.value("subtitulo").toString(), c.subtitulo);
    EXPECT_EQ(d.value("subtituloVerde").toBool(), c.verde);
    EXPECT_EQ(d.value("temDescricao").toBool(), c.descricao);
    EXPECT_EQ(d.value("editavel").toBool(), c.editavel);
    EXPECT_EQ(chaves(d.value("acoes")), c.acoes);
    EXPECT_EQ(chaves(d.value("rodape")), c.rodape);
    // A room has people exactly when its action row starts with the people button, so the row's
    // size stands in for a separate expected flag.
    EXPECT_EQ(d.value("temPessoas").toBool(), c.acoes.size() == 4);
    if (c.acoes.size() == 4) {
      EXPECT_EQ(d.value("contagemDePessoas").toLongLong(), c.contagem);
    }
  }
  // A direct chat seen before shows when; the header's pin and mute follow the record.
  const QVariantMap visto = painel_equipe::dadosDoPainel(
      j(R"({"tipo": "direta", "fixada": true, "silenciada": true, "contato": {"visto_em": 1700000000}})"), {}, {}, {});
  // The wording of the time is left open. What is held is that the subtitle has some text and that
  // it isn't the online label.
  EXPECT_FALSE(visto.value("subtitulo").toString().isEmpty());
  EXPECT_NE(visto.value("subtitulo").toString(), QStringLiteral("online"));
  // The indexes follow the order of the three actions: pin, mute, archive. In a group they would
  // shift by one, because the people action comes first there.
  const QVariantList acoes = visto.value("acoes").toList();
  EXPECT_EQ(acoes[0].toMap().value("rotulo").toString(), QStringLiteral("Fixada"));
  EXPECT_TRUE(acoes[0].toMap().value("ativa").toBool());
  EXPECT_EQ(acoes[1].toMap().value("rotulo").toString(), QStringLiteral("Silenciada"));
  EXPECT_FALSE(acoes[2].toMap().value("ativa").toBool());
  // Without an active team a shared chat offers no "Levar para a equipe".
  EXPECT_FALSE(chaves(painel_equipe::dadosDoPainel(j(casos[5].sala), {}, {}, {}).value("rodape")).contains("painel-levar"));

  // People: "Você", the owner, who is online; eight at most.
  Json sala = j(R"({"id": "g", "tipo": "grupo", "dono_conversa": "u2", "pessoas": []})");
  // Makes u1 to u10, two more than the panel shows, with u3 the only one online. Seen by u1, index
  // 0 is the viewer, index 1 the owner u2, index 2 the one online, and index 3 someone with
  // nothing to say, whose subtitle stays empty.
  for (int i = 1; i <= 10; ++i)
    sala["pessoas"].push_back(Json{{"id", "u" + std::to_string(i)}, {"nome", "P" + std::to_string(i)}, {"online", i == 3}});
  const QVariantList pessoas = painel_equipe::dadosDoPainel(sala, {}, QStringLiteral("u1"), {}).value("pessoas").toList();
  // Stops the test on a wrong size, because the lines below index into the list.
  ASSERT_EQ(pessoas.size(), 8);
  EXPECT_EQ(pessoas[0].toMap().value("titulo").toString(), QString::fromUtf8("Você"));
  EXPECT_EQ(pessoas[1].toMap().value("subtitulo").toString(), QStringLiteral("Dono da conversa"));
  EXPECT_EQ(pessoas[2].toMap().value("subtitulo").toString(), QStringLiteral("online"));
  EXPECT_EQ(pessoas[3].toMap().value("subtitulo").toString(), QString());

  // Ten images, two files and five links: 17, six thumbnails, two files, four links.
  equipe::MidiasDaConversa m;
  for (int i = 0; i < 10; ++i) m.imagens << AnexoDaSala{QString::number(i), QStringLiteral("f.png"), QStringLiteral("image/png"), 10};
  // The sizes sit on either side of a boundary: 4096 / 1024 is 4, while 1023 / 1024 is cut down to
  // 0 and not rounded up to 1.
  m.arquivos = {AnexoDaSala{QStringLiteral("a"), QStringLiteral("doc.pdf"), QStringLiteral("application/pdf"), 4096},
                AnexoDaSala{QStringLiteral("b"), QStringLiteral("x.zip"), QStringLiteral("application/zip"), 1023}};
  for (int i = 0; i < 5; ++i) m.links << QStringLiteral("https://a.example/") + QString::number(i);
  const QVariantMap d = painel_equipe::dadosDoPainel(j(R"({"id": "g", "tipo": "grupo"})"), m, {}, {});
  // The total counts what was handed in, 10 + 2 + 5, and not the 6 + 2 + 4 = 12 entries that reach
  // the panel.
  EXPECT_EQ(d.value("midiaTotal").toLongLong(), 17);
  EXPECT_EQ(d.value("imagens").toList().size(), 6);
  ASSERT_EQ(d.value("arquivos").toList().size(), 2);
  EXPECT_EQ(d.value("arquivos").toList()[0].toMap().value("tamanho").toString(), QStringLiteral("4 KB"));
  EXPECT_EQ(d.value("arquivos").toList()[1].toMap().value("tamanho").toString(), QStringLiteral("0 KB"));
  EXPECT_EQ(d.value("links").toList().size(), 4);
}

// The photo's type comes from the name alone; none of these files exists.
TEST(PainelDaConversa, TipoDaFotoELinksAbriveis) {
  EXPECT_EQ(painel_equipe::tipoDaFoto(QStringLiteral("foto.PNG")), QStringLiteral("image/png"));
  // With more than one dot, the last suffix decides.
  EXPECT_EQ(painel_equipe::tipoDaFoto(QStringLiteral("a.b.webp")), QStringLiteral("image/webp"));
  // A name with no suffix falls back to JPEG, the same answer a .jpg gets.
  EXPECT_EQ(painel_equipe::tipoDaFoto(QStringLiteral("foto")), QStringLiteral("image/jpeg"));
  EXPECT_EQ(painel_equipe::tipoDaFoto(QStringLiteral("foto.jpg")), QStringLiteral("image/jpeg"));
  // Each text fails in its own way: a script, a local file, a web scheme with no host, a scheme
  // that isn't web, and a plain word with no scheme.
  for (const char *ruim : {"javascript:alert(1)", "file:///etc/passwd", "https://", "ftp://a.example/x", "nada"})
    EXPECT_FALSE(painel_equipe::linkAbrivel(QString::fromLatin1(ruim))) << ruim;
  EXPECT_TRUE(painel_equipe::linkAbrivel(QStringLiteral("https://a.example/x?y=1")));
  // Length is no ground for refusal: a path of ten thousand letters still opens.
  EXPECT_TRUE(painel_equipe::linkAbrivel(QStringLiteral("http://a.example/") + QString(10'000, u'a')));
}

class PainelSemTela : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
    canal = equipes().criarSala(time, servico.idDe(ana), QStringLiteral("canal"), QStringLiteral("geral"));
    entrar(ana);
    caixa = std::make_unique<CaixaDaEquipe>(*estado);
    painel.caixa = caixa.get();
    painel.definirSala({{QStringLiteral("id"), canal}, {QStringLiteral("tipo"), QStringLiteral("canal")},
                        {QStringLiteral("descricao"), QStringLiteral("antiga")}});
  }
  // The hooks are shared by the whole process, and a test may leave in them a lambda that refers
  // to its own locals, so they are emptied here. The inbox was built on the state, so it goes
  // before the base class tears down.
  void TearDown() override {
    SalaNaTela::ganchos() = {};
    caixa.reset();
    ComServico::TearDown();
  }
  // Writes exactly the asked number of bytes, none of them image data, so only the name and the
  // size can matter. The QFile closes as the function returns, so the full size is on disk before
  // the caller uses the path.
  QString arquivo(const QString &nome, qint64 tamanho) {
    const QString caminho = pastas.suporte + u'/' + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(tamanho, 'x'));
    return caminho;
  }
  // Photo and description go out on this same route, so the count covers both kinds of change to
  // the channel.
  qsizetype patches() const {
    return servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + canal).size();
  }

  std::unique_ptr<CaixaDaEquipe> caixa;
  PainelNaTela painel;
  QString ana, time, canal;
};

// The spies are never cleared, so the counts below are running totals over three attempts: one
// notice, then two, then still two, with mudou at zero until the last.
TEST_F(PainelSemTela, FotoMedidaAntesDeLerEPipeNuncaAberto) {
  QSignalSpy avisos(&painel, &PainelNaTela::aviso);
  QSignalSpy mudou(&painel, &PainelNaTela::mudou);
  // One byte over 4 MiB: refused before any request.
  rodar(painel._enviarFoto(arquivo(QStringLiteral("grande.png"), 4'194'305)));
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_EQ(avisos[0][0].toString(), QStringLiteral("Anexo grande demais (até 4 MB)."));
  // A pipe with no writer would block whoever opens it.
  const QString pipe = pastas.suporte + QStringLiteral("/foto.png");
  // The pipe is named like a PNG, so the name gives no reason to refuse it; only a check of the
  // kind of file, made before opening, can.
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  rodar(painel._enviarFoto(pipe));
  ASSERT_EQ(avisos.size(), 2);
  EXPECT_EQ(avisos[1][0].toString(), QStringLiteral("Não deu para ler esse arquivo."));
  // Checked once for both refusals: neither the large file nor the pipe got as far as a request.
  EXPECT_EQ(patches(), 0);
  EXPECT_EQ(mudou.size(), 0);

  // Exactly 4 MiB, named in capitals: sent as a PNG, and the room's record then has its photo.
  rodar(painel._enviarFoto(arquivo(QStringLiteral("FOTO.PNG"), 4'194'304)));
  // The number of notices is printed on failure: a third one means the panel turned the file down
  // itself.
  ASSERT_EQ(patches(), 1) << avisos.size();
  const QJsonObject foto = servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + canal)[0].json().value("foto").toObject();
  // The bytes are all the letter x, so this type can only come from the name's suffix, matched in
  // spite of its capitals.
  EXPECT_EQ(foto.value("tipo").toString(), QStringLiteral("image/png"));
  // Decoding and measuring shows the file went out whole, down to its last byte at the limit.
  EXPECT_EQ(QByteArray::fromBase64(foto.value("base64").toString().toLatin1()).size(), 4'194'304);
  EXPECT_EQ(mudou.size(), 1);
  EXPECT_EQ(avisos.size(), 2);
  EXPECT_FALSE(equipes().registroDaSala(canal, servico.idDe(ana)).value("foto").toString().isEmpty());
}

// Follows the text the edit dialog would open with through a failure and then a success.
TEST_F(PainelSemTela, DescricaoQueFalhouVoltaNoDialogo) {
  QSignalSpy avisos(&painel, &PainelNaTela::aviso);
  EXPECT_EQ(painel.descricaoParaEditar(), QStringLiteral("antiga"));
  ServicoDaConta::Resposta falha;
  falha.status = 500;
  falha.corpo = R"({"error": {"message": "Fora do ar."}})";
  servico.roteirizar(QStringLiteral("PATCH /v1/qb/equipe/sala/") + canal, falha);
  const QString longa = QString(1'000'000, u'd');
  rodar(painel._enviarDescricao(longa));
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_FALSE(avisos[0][0].toString().isEmpty());
  // The draft comes back whole, all million characters, so a failed send costs the person nothing
  // they typed.
  EXPECT_EQ(painel.descricaoParaEditar(), longa);
  // Spaces only clear it; once it goes through the room's own text is offered again.
  rodar(painel._enviarDescricao(QStringLiteral("   ")));
  // Still the one notice from the failure, so the second send added none.
  EXPECT_EQ(avisos.size(), 1);
  const auto pedidos = servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + canal);
  ASSERT_EQ(pedidos.size(), 2);
  // The three spaces travel as an empty string.
  EXPECT_EQ(pedidos[1].json().value("descricao").toString(), QString());
  EXPECT_EQ(equipes().registroDaSala(canal, servico.idDe(ana)).value("descricao").toString(), QString());
  // The draft of the failed send is gone. "antiga" is what remains because definirSala has not
  // been called again, so the panel still holds the record from SetUp although the stored
  // description is now empty.
  EXPECT_EQ(painel.descricaoParaEditar(), QStringLiteral("antiga"));
}

TEST_F(PainelSemTela, LinksSoPeloPortaoESemIdNadaSai) {
  QList<QUrl> abertos;
  // Stands in for the browser: it records the address and answers that it opened, which abrirLink
  // passes on as its own result.
  SalaNaTela::ganchos().abrirNoNavegador = [&](const QUrl &u) {
    abertos << u;
    return true;
  };
  EXPECT_FALSE(painel.abrirLink(QStringLiteral("javascript:alert(1)")));
  EXPECT_TRUE(painel.abrirLink(QStringLiteral("https://a.example/x")));
  // Only the web address reached the hook, so the script link was stopped before it and not merely
  // reported as failed.
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_EQ(abertos[0], QUrl(QStringLiteral("https://a.example/x")));

  // A record without an id: the photo and the description say so and send nothing.
  PainelNaTela semId;
  QSignalSpy avisos(&semId, &PainelNaTela::aviso);
  semId.definirSala({{QStringLiteral("tipo"), QStringLiteral("grupo")}});
  // Drops the requests made so far, so the loop at the end looks only at what came after.
  servico.limparPedidos();
  rodar(semId._enviarDescricao(QStringLiteral("x")));
  rodar(semId._enviarFoto(arquivo(QStringLiteral("p.png"), 10)));
  // One notice for each of the two attempts.
  EXPECT_EQ(avisos.size(), 2);
  // Only paths of a room are ruled out; requests to other routes do not fail the test.
  for (const auto &p : servico.pedidos()) EXPECT_FALSE(p.caminho.contains("/sala/")) << p.caminho.toStdString();
}
