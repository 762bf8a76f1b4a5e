// The messenger's team and composer extras in the program's window over the
// stand-in: the accounts-and-team sheet and the people sheet for each role,
// renaming and leaving, the 30-day report, assigning a conversation, and
// attachments, voice notes and emoji in the conversation view.
#include "tela_de_mensagens.h"
#include "ui/mensageiro/secao_de_mensagens.h"

#include <QSignalSpy>

#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Builds one account as the service would send it, shared by default. The extra keys go in last
// and replace a default of the same name, so {"compartilhada": false} in extra would win.
QJsonObject cartao(const QString &id, const QString &canal, const QString &papel, QJsonObject extra) {
  QJsonObject c{{QStringLiteral("id"), id}, {QStringLiteral("canal"), canal}, {QStringLiteral("papel"), papel},
                {QStringLiteral("compartilhada"), true}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c.insert(it.key(), it.value());
  return c;
}

} // namespace

class TelaDaEquipe : public TelaDeMensagens {
protected:
  void SetUp() override {
    TelaDeMensagens::SetUp();
    // A fatal failure in the base only leaves the base's own SetUp, so without this check the
    // set-up would go on with half-made members.
    if (HasFatalFailure()) return;
    bruno = QStringLiteral("bruno-id/1");  // a slash: one encoded segment
  }
  void contas(const QJsonArray &c) {
    falso().definirContas(ana, c);
    rodar(estado->carregar());
  }
  // Needs the messages page to be open. The assertions return from this helper only; a test that
  // calls it continues after a failure.
  void abrirContas() {
    ASSERT_TRUE(clicar(QStringLiteral("mensagens-contas")));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-contas-e-equipe")));
    tela::assentar(janela);
  }
  // Needs the accounts sheet on screen. The members arrive after the sheet opens, so it waits for
  // ana's own tile; ana must therefore be among the members defined for this account.
  void abrirPessoas(const QString &conta) {
    ASSERT_TRUE(clicar(QStringLiteral("mensagens-equipe-") + conta));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-pessoas-folha")));
    ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-pessoa-") + ana));
    tela::assentar(janela);
  }
  // Works only for a person whose tile has a menu button, which owners and the members seen by a
  // mere viewer lack.
  void menuDe(const QString &pessoa) {
    ASSERT_TRUE(clicar(QStringLiteral("mensagens-pessoa-menu-") + pessoa));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-pessoa")));
    tela::assentar(janela);
  }
  // Escape reaches the popup on top, so stacked popups have to be closed from the top down: the
  // candidates before the people sheet. A popup that no longer exists counts as closed. opened
  // turns false as soon as the closing transition starts, hence the settling afterwards.
  void fecharPopup(const QString &nome) {
    QTest::keyClick(janela, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      QObject *p = tela::achar(janela, nome);
      return !p || !p->property("opened").toBool();
    }, 3000));
    tela::assentar(janela);
  }
  QString papelNaFolha(const QString &pessoa) { return texto(QStringLiteral("mensagens-pessoa-papel-") + pessoa); }
  // Waits for the exact text. When the bar already shows that text from an earlier step this
  // returns at once and proves nothing new.
  bool esperarBarra(const QString &t) { return QTest::qWaitFor([&] { return barra() == t; }, 5000); }

  QString bruno;
};

// Follows an owner through the sheets: cards and report, renaming, changing a role, adding and
// removing. The later checks rely on the earlier steps, as the count of three member changes at
// the end does.
TEST_P(TelaDaEquipe, DonaRenomeiaDaPapeisAdicionaETira) {
  // The two cards differ on purpose. The first has a channel name, a hint and a numeric head
  // count; the second lacks the first two, has its count as the text "2" and names another owner.
  contas({cartao(kZap, QStringLiteral("whatsapp"), QStringLiteral("dono"),
                 {{QStringLiteral("apelido"), QStringLiteral("Loja")}, {QStringLiteral("canal_nome"), QStringLiteral("WhatsApp")},
                  {QStringLiteral("pista"), QStringLiteral("4321")}, {QStringLiteral("pessoas"), 3}}),
          cartao(kTele, QStringLiteral("telegram"), QStringLiteral("responder"),
                 {{QStringLiteral("apelido"), QStringLiteral("Suporte")}, {QStringLiteral("pessoas"), QStringLiteral("2")},
                  {QStringLiteral("dono"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Dora")}}}})});
  // carla has no name, which shows how the sheet treats an empty one.
  falso().definirMembros(kZap, {{ana, QStringLiteral("Ana"), QStringLiteral("dono")},
                                {bruno, QStringLiteral("Bruno Lima"), QStringLiteral("responder")},
                                {QStringLiteral("carla"), QString(), QStringLiteral("ver")}});
  // bruno and carla are in the team and already in the inbox, so davi is the only candidate to
  // begin with.
  falso().definirEquipeDaPessoa(ana, {{bruno, QStringLiteral("Bruno Lima"), {}},
                                      {QStringLiteral("carla"), QString(), {}},
                                      {QStringLiteral("davi"), QStringLiteral("Davi"), {}}});
  falso().relatorio = QJsonObject{{QStringLiteral("total"), QJsonObject{{QStringLiteral("recebidas"), 12}, {QStringLiteral("enviadas"), 3},
                                                                        {QStringLiteral("enviadas_ia"), 1},
                                                                        {QStringLiteral("enviadas_equipe"), 2}}}};
  abrirJanela();
  abrirPagina();
  abrirContas();
  // The cards: nickname, line, people button; the owner neither leaves nor sees a leave button.
  EXPECT_EQ(texto(QStringLiteral("mensagens-conta-apelido-") + kZap), QStringLiteral("Loja"));
  // Without a channel name the line falls back to the raw channel, "telegram". The owner's name is
  // added only for an inbox that belongs to somebody else.
  EXPECT_EQ(texto(QStringLiteral("mensagens-conta-linha-") + kZap), QStringLiteral("WhatsApp · •••• 4321 · Dona da caixa"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-conta-linha-") + kTele), QStringLiteral("telegram · Vê e responde · de Dora"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-equipe-") + kZap), QStringLiteral("3 pessoas"));
  // The head count came as text and not as a number, so the button offers sharing where the other
  // one says "3 pessoas".
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-equipe-") + kTele), QStringLiteral("Compartilhar com a equipe"));
  EXPECT_FALSE(item(QStringLiteral("mensagens-sair-") + kZap));
  EXPECT_TRUE(item(QStringLiteral("mensagens-sair-") + kTele));
  EXPECT_TRUE(item(QStringLiteral("mensagens-renomear-") + kZap));
  // The role "responder" may not rename; the owner may, and so may "administrar" in the next test.
  EXPECT_FALSE(item(QStringLiteral("mensagens-renomear-") + kTele));
  EXPECT_EQ(texto(QStringLiteral("mensagens-limite")), QStringLiteral("Conecte até 3 números por plataforma em Ajustes › Conexões."));
  // The report: 1 of 3 with the AI is 33 %, asked for 30 days.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-relatorio-ia")) == u"33%"; }, 5000));
  EXPECT_EQ(texto(QStringLiteral("mensagens-relatorio-recebidas")), QStringLiteral("12"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-relatorio-equipe")), QStringLiteral("2"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-relatorio-ia")), QStringLiteral("33% com a IA"));
  // Exactly one request, so opening the sheet does not ask for the report twice.
  ASSERT_EQ(falso().consultasDoRelatorio.size(), 1);
  EXPECT_EQ(falso().consultasDoRelatorio.first().queryItemValue(QStringLiteral("dias")), QStringLiteral("30"));
  foto(QStringLiteral("contas_dona"));

  // Renaming: the trimmed name, control characters dropped; blanks send nothing.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-renomear-") + kZap));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-renomear")));
  EXPECT_EQ(texto(QStringLiteral("mensagens-apelido")), QStringLiteral("Loja"));
  // The text is 215 characters long, 15 typed and 200 of filling, and the field keeps 60 of them.
  digitar(QStringLiteral("mensagens-apelido"), QStringLiteral("  Loja\tCentro  ") + QString(200, u'x'));
  EXPECT_EQ(texto(QStringLiteral("mensagens-apelido")).size(), 60);
  // digitar replaces what the field holds. The tab is dropped and not turned into a space, so the
  // outcome is "LojaCentro", without the outer blanks.
  digitar(QStringLiteral("mensagens-apelido"), QStringLiteral("  Loja\tCentro  "));
  foto(QStringLiteral("renomear"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().renomeacoes.size() == 1; }, 5000));
  EXPECT_EQ(falso().renomeacoes.first().value(QStringLiteral("apelido")).toString(), QStringLiteral("LojaCentro"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-conta-apelido-") + kZap) == u"LojaCentro"; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-renomear-") + kZap));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-renomear")));
  digitar(QStringLiteral("mensagens-apelido"), QStringLiteral("    "));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-apelido-salvar")));
  // There is no event to wait for when nothing should be sent, so a fixed pause gives a wrong
  // request time to arrive.
  QTest::qWait(100);
  EXPECT_EQ(falso().renomeacoes.size(), 1);

  // The people: the owner's tile has no menu; the owner's menu has "Administra".
  abrirPessoas(kZap);
  EXPECT_FALSE(item(QStringLiteral("mensagens-pessoa-menu-") + ana));
  EXPECT_EQ(papelNaFolha(ana), QStringLiteral("Dona da caixa"));
  // With an empty name only the separator and the role remain.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-pessoa-carla")), QStringLiteral(", Só vê"));
  EXPECT_TRUE(item(QStringLiteral("mensagens-adicionar-pessoa")));
  foto(QStringLiteral("pessoas_dona"));
  menuDe(bruno);
  // The owner gets all four entries; the next test shows that an administrator's menu lacks
  // "Administra".
  for (const char *e : {"mensagens-papel-ver", "mensagens-papel-responder", "mensagens-papel-administrar", "mensagens-papel-tirar"})
    EXPECT_TRUE(item(QString::fromLatin1(e))) << e;
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-papel-administrar")), QStringLiteral("Administra"));
  foto(QStringLiteral("pessoas_menu_dona"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-papel-administrar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return papelNaFolha(bruno) == u"Administra"; }, 5000));
  // The id holds a slash and still reaches the service whole, so it was encoded as one path
  // segment and decoded again.
  EXPECT_EQ(falso().mudancasDePessoas.last().value(QStringLiteral("user_id")).toString(), bruno);
  // Adding: only who is outside, as "Vê e responde".
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-adicionar-pessoa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-candidatos")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-candidato-davi")));
  // bruno belongs to the team but is already in the inbox, so he is not offered.
  EXPECT_FALSE(item(QStringLiteral("mensagens-candidato-") + bruno));
  foto(QStringLiteral("candidatos"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-candidato-davi")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return papelNaFolha(QStringLiteral("davi")) == u"Vê e responde"; }, 5000));
  EXPECT_EQ(falso().mudancasDePessoas.last().value(QStringLiteral("papel")).toString(), QStringLiteral("responder"));
  // Removing, at once.
  menuDe(QStringLiteral("carla"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-papel-tirar")));
  ASSERT_TRUE(esperarSumir(QStringLiteral("mensagens-pessoa-carla")));
  EXPECT_EQ(falso().mudancasDePessoas.last().value(QStringLiteral("metodo")).toString(), QStringLiteral("DELETE"));
  // The three are bruno's new role, davi's arrival and carla's removal; reading, opening and
  // closing sheets added none.
  EXPECT_EQ(falso().mudancasDePessoas.size(), 3);
  // Whoever left the inbox is a candidate again.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-adicionar-pessoa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-candidatos")));
  EXPECT_TRUE(esperarItem(QStringLiteral("mensagens-candidato-carla")));
  fecharPopup(QStringLiteral("mensagens-candidatos"));
}

// Shows what the two lesser roles may do, then leaves an inbox three times: cancelled, refused and
// accepted.
TEST_P(TelaDaEquipe, QuemAdministraEQuemSoVe) {
  contas({cartao(kZap, QStringLiteral("whatsapp"), QStringLiteral("administrar"),
                 {{QStringLiteral("apelido"), QStringLiteral("Loja")}, {QStringLiteral("pessoas"), 3},
                  {QStringLiteral("dono"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Dora")}}}}),
          cartao(kTele, QStringLiteral("telegram"), QStringLiteral("ver"), {{QStringLiteral("apelido"), QStringLiteral("Suporte")}})});
  // No team is defined for ana in this test, which is why the candidates come up empty further
  // down.
  falso().definirMembros(kZap, {{QStringLiteral("dora"), QStringLiteral("Dora"), QStringLiteral("dono")},
                                {ana, QStringLiteral("Ana"), QStringLiteral("administrar")},
                                {bruno, QStringLiteral("Bruno Lima"), QStringLiteral("responder")}});
  falso().definirMembros(kTele, {{QStringLiteral("dora"), QStringLiteral("Dora"), QStringLiteral("dono")},
                                 {ana, QStringLiteral("Ana"), QStringLiteral("ver")}});
  // Puts one conversation into the inbox that ana will leave, so that its removal from the local
  // database can be seen.
  chega(kTele, QStringLiteral("caio"), QStringLiteral("t.1"), QStringLiteral("Oi"));
  esperarFila();
  abrirJanela();
  abrirPagina();
  abrirContas();
  // Nobody here owns an inbox: no report, and none asked of the service.
  EXPECT_FALSE(item(QStringLiteral("mensagens-relatorio")));
  // Checks the request as well as the screen: the report is not fetched and then hidden.
  EXPECT_TRUE(falso().consultasDoRelatorio.isEmpty());
  EXPECT_TRUE(item(QStringLiteral("mensagens-renomear-") + kZap));
  EXPECT_FALSE(item(QStringLiteral("mensagens-renomear-") + kTele));
  foto(QStringLiteral("contas_administra"));
  abrirPessoas(kZap);
  // The owner's tile has no menu, not even for an administrator.
  EXPECT_FALSE(item(QStringLiteral("mensagens-pessoa-menu-dora")));
  menuDe(bruno);
  EXPECT_TRUE(item(QStringLiteral("mensagens-papel-responder")));
  // An administrator can hand out "responder" but cannot make another administrator.
  EXPECT_FALSE(item(QStringLiteral("mensagens-papel-administrar")));
  foto(QStringLiteral("pessoas_administra"));
  // The menu has to be gone before the next click, which would otherwise land on an open popup.
  fecharPopup(QStringLiteral("mensagens-menu-da-pessoa"));
  // Nobody of the team outside this inbox.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-adicionar-pessoa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-candidatos")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-candidatos-vazio")));
  EXPECT_EQ(texto(QStringLiteral("mensagens-candidatos-vazio")), QStringLiteral("Ninguém da sua equipe do Vexora está fora desta caixa."));
  fecharPopup(QStringLiteral("mensagens-candidatos"));
  // Closed after the candidates, since it lies beneath them.
  fecharPopup(QStringLiteral("mensagens-pessoas-folha"));
  abrirPessoas(kTele);
  EXPECT_FALSE(item(QStringLiteral("mensagens-pessoa-menu-dora")));
  // A viewer reads the same sheet with no menus and no button for adding people.
  EXPECT_FALSE(item(QStringLiteral("mensagens-pessoa-menu-") + ana));
  EXPECT_FALSE(item(QStringLiteral("mensagens-adicionar-pessoa")));
  EXPECT_EQ(papelNaFolha(ana), QStringLiteral("Só vê"));
  foto(QStringLiteral("pessoas_so_ve"));
  fecharPopup(QStringLiteral("mensagens-pessoas-folha"));

  // Leaving asks first; "Cancelar" sends nothing.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-") + kTele));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-sair")));
  foto(QStringLiteral("sair_pergunta"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-cancelar")));
  QTest::qWait(50);
  // Neither opening the question nor cancelling it may reach the service.
  EXPECT_TRUE(falso().mudancasDePessoas.isEmpty());
  // A refusal keeps the conversations and says why.
  falso().recusarEquipe = QStringLiteral("Esta caixa está em revisão.");
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-") + kTele));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-sair")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-confirmar")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("Esta caixa está em revisão.")));
  // The local copy may go only once the service has agreed, so the conversation is still stored
  // after the refusal.
  EXPECT_EQ(rodar(banco()->conversas({kTele})).size(), 1);
  // Accepted: once, with the person's own id; the conversations leave.
  falso().recusarEquipe.clear();
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-") + kTele));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-sair")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sair-confirmar")));
  ASSERT_TRUE(esperarSumir(QStringLiteral("mensagens-conta-cartao-") + kTele));
  // The refused request was recorded too: one refused and one accepted make two, so confirming
  // sent a single request each time.
  EXPECT_EQ(falso().mudancasDePessoas.size(), 2);
  EXPECT_EQ(falso().mudancasDePessoas.last().value(QStringLiteral("user_id")).toString(), ana);
  // Leaving also clears the stored conversations of that inbox, not just its card.
  EXPECT_TRUE(rodar(banco()->conversas({kTele})).isEmpty());
}

// Assigns a conversation to bruno, then to nobody, then dismisses the picker, and last lets the
// list of people fail.
TEST_P(TelaDaEquipe, AtribuiAAlguemEANinguem) {
  // A role of "ver" keeps carla out of the picker, while a member whose role is empty is still
  // offered.
  falso().definirMembros(kZap, {{ana, QStringLiteral("Ana"), QStringLiteral("dono")},
                                {bruno, QStringLiteral("Bruno Lima"), QStringLiteral("responder")},
                                {QStringLiteral("carla"), QStringLiteral("Carla"), QStringLiteral("ver")},
                                {QStringLiteral("sem-papel"), QStringLiteral("Edu"), QString()}});
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"));
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-wamid.b1")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-atribuir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-atribuir")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-atribuir-") + bruno));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-atribuir-") + ana), QStringLiteral("Ana (você)"));
  EXPECT_FALSE(item(QStringLiteral("mensagens-atribuir-carla")));
  // The picker's rows may come over more than one frame.
  EXPECT_TRUE(esperarItem(QStringLiteral("mensagens-atribuir-sem-papel")));
  EXPECT_TRUE(esperarItem(QStringLiteral("mensagens-atribuir-ninguem")));
  foto(QStringLiteral("atribuir"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-atribuir-") + bruno));
  // The subtitle is built from several parts, so only its end is compared, and the current text is
  // printed if the wait runs out.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return texto(QStringLiteral("mensagens-conversa-subtitulo")).endsWith(QStringLiteral("Atribuída a Bruno Lima"));
  }, 5000)) << texto(QStringLiteral("mensagens-conversa-subtitulo")).toStdString();
  EXPECT_EQ(falso().atribuicoesFeitas.size(), 1);
  EXPECT_EQ(falso().atribuicoesFeitas.last().value(QStringLiteral("user_id")).toString(), bruno);
  // Nobody: the assignment goes.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-atribuir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-atribuir")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-atribuir-ninguem")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-atribuir-ninguem")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !texto(QStringLiteral("mensagens-conversa-subtitulo")).contains(QStringLiteral("Atribuída")); }, 5000));
  // toString() gives an empty string for a JSON null, an empty text and a missing key alike, so
  // this proves that no person was named, not which form was sent.
  EXPECT_EQ(falso().atribuicoesFeitas.last().value(QStringLiteral("user_id")).toString(), QString());
  // Dismissed: nothing is posted.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-atribuir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-atribuir")));
  fecharPopup(QStringLiteral("mensagens-atribuir"));
  // Still the two from before, bruno and nobody.
  EXPECT_EQ(falso().atribuicoesFeitas.size(), 2);
  // A people answer that fails: the bar says why and no picker opens.
  falso().respostaDePessoasCrua = QByteArrayLiteral("[");
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-atribuir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 5000));
  QObject *d = tela::achar(janela, QStringLiteral("mensagens-atribuir"));
  // The picker object may or may not exist at this point; either way it must not be open.
  EXPECT_FALSE(d && d->property("opened").toBool());
}

// Sends files of different sizes and names through the attach button. escolhidos is what the file
// picker will return, so it is set before each click.
TEST_P(TelaDaEquipe, AnexosDeAte16MBComLegenda) {
  QTemporaryDir pasta;
  // Makes a file of a given size and returns its path; the file is closed when f goes out of
  // scope, before the path is used. The check is an EXPECT because an ASSERT cannot be used in a
  // lambda that returns a value.
  auto criar = [&](const QString &nome, qint64 tamanho) {
    const QString c = pasta.filePath(nome);
    QFile f(c);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    if (tamanho < 4096) {
      QByteArray b(tamanho, '\0');
      // A changing pattern (11, 48, 85 and so on, wrapping at 256), so cut or reordered bytes
      // would show up in the comparison with what was sent.
      for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(i * 37 + 11);
      f.write(b);
    } else {
      // Large files are only stretched to their length, which is enough for a test of the limit
      // and avoids building the content in memory.
      f.resize(tamanho);
    }
    return c;
  };
  // The two files lie on either side of the limit: the limit itself is allowed, one byte more is
  // not.
  const QString exato = criar(QStringLiteral("exato.bin"), ConversaDeMensagens::kTetoDoAnexo);
  const QString maior = criar(QStringLiteral("maior.bin"), ConversaDeMensagens::kTetoDoAnexo + 1);
  // The names exercise the type lookup: an upper-case ending, a leading dot that is not an ending,
  // and two dots of which only the last counts.
  const QString jpg = criar(QStringLiteral("foto.JPG"), 300);
  const QString bashrc = criar(QStringLiteral(".bashrc"), 20);
  const QString pdf = criar(QStringLiteral("relatorio.final.PDF"), 40);
  const QString sumiu = criar(QStringLiteral("sumiu.txt"), 10);
  QDir(pasta.path()).mkdir(QStringLiteral("uma-pasta"));
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Manda o arquivo?"));
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-anexar")));

  // Exactly 16 MiB, with its caption: sent once, shown from the device's copy.
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("  Segue <b>o</b> arquivo "));
  escolhidos = {exato};
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
  // Longer than the other waits, as 16 MiB have to be read, sent and received.
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().anexos.size() == 1; }, 20000));
  // A copy, so it stays valid when later uploads are added to the list.
  const MensageiroFalso::Anexo a = falso().anexos.first();
  EXPECT_EQ(a.bytes.size(), ConversaDeMensagens::kTetoDoAnexo);
  // The outer blanks go, while the markup is sent as plain characters.
  EXPECT_EQ(a.meta.value(QStringLiteral("legenda")).toString(), QStringLiteral("Segue <b>o</b> arquivo"));
  EXPECT_EQ(a.meta.value(QStringLiteral("nome")).toString(), QStringLiteral("exato.bin"));
  EXPECT_EQ(a.meta.value(QStringLiteral("tipo")).toString(), QStringLiteral("application/octet-stream"));
  // The same media id names the item in the conversation and the stored file, so the next two
  // checks look at one upload from both ends.
  const QString midia = a.meta.value(QStringLiteral("midia")).toString();
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-") + midia));
  EXPECT_TRUE(QFile::exists(arquivoDaMidia(estado->pasta(), kZap, midia)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-campo")).isEmpty(); }, 3000));
  foto(QStringLiteral("anexo_enviado"));

  // One byte more: refused before it is sent; the caption stays.
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Outro"));
  escolhidos = {maior};
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("O anexo passa de 16 MB, o limite da Meta.")));
  // Nothing went out: the size is checked before the upload.
  EXPECT_EQ(falso().anexos.size(), 1);
  EXPECT_EQ(texto(QStringLiteral("mensagens-campo")), QStringLiteral("Outro"));
  // Emptied, or the leftover text would go along as the caption of the next file.
  digitar(QStringLiteral("mensagens-campo"), QString());

  // The types by name.
  struct Caso {
    QString caminho, tipo;
  } casos[] = {{jpg, QStringLiteral("image/jpeg")}, {bashrc, QStringLiteral("application/octet-stream")},
               {pdf, QStringLiteral("application/pdf")}};
  // One file at a time, each checked for its type and for its bytes against the file on disk.
  for (const Caso &c : casos) {
    const qsizetype antes = falso().anexos.size();
    escolhidos = {c.caminho};
    ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return falso().anexos.size() == antes + 1; }, 5000)) << c.caminho.toStdString();
    EXPECT_EQ(falso().anexos.last().meta.value(QStringLiteral("tipo")).toString(), c.tipo);
    QFile lido(c.caminho);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(falso().anexos.last().bytes, lido.readAll()) << c.caminho.toStdString();
    // The button is disabled while an upload runs, so the next click has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("mensagens-anexar"))->isEnabled(); }, 5000));
  }
  // A folder, a file gone between picking and reading, one without read rights.
  const qsizetype enviados = falso().anexos.size();
  escolhidos = {pasta.filePath(QStringLiteral("uma-pasta"))};
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("Escolha um arquivo, não uma pasta.")));
  // The file existed when the test began and is deleted just before it is picked, so reading is
  // what fails.
  QFile::remove(sumiu);
  escolhidos = {sumiu};
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("Não consegui ler este arquivo.")));
  // Root can read a file whatever its permission bits say, so the case makes sense only for an
  // ordinary user.
  if (::geteuid() != 0) {
    QFile::setPermissions(pdf, QFileDevice::WriteOwner);
    escolhidos = {pdf};
    ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
    // The bar already shows this text from the deleted file, so waiting for it would end at once.
    // A fixed pause lets the new attempt run before the text and the count are checked.
    QTest::qWait(100);
    EXPECT_EQ(barra(), QStringLiteral("Não consegui ler este arquivo."));
  }
  // Dismissed: nothing.
  escolhidos = {};
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-anexar")));
  QTest::qWait(50);
  // The folder, the missing file, the unreadable one and the empty choice have added no upload.
  EXPECT_EQ(falso().anexos.size(), enviados);
}

// Goes through the ways a recording can end: sent, cancelled, too small, not started, and cut
// short by closing the page. Wherever a recording was made, its file must be gone afterwards.
TEST_P(TelaDaEquipe, NotaDeVozCancelarEFecharNaoDeixamArquivo) {
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Pode mandar áudio"));
  esperarFila();
  // The view model's clock is replaced by this variable, captured by reference, so the test moves
  // time on by assigning to it.
  qint64 agora = 1'000'000;
  ConversaDeMensagens::agoraMs = [&agora] { return agora; };
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-microfone")));
  QQuickItem *vista = item(QStringLiteral("mensagens-aberta-") + kZap + u'-' + kBia);
  ASSERT_TRUE(vista);
  // The view model behind the open conversation, needed below to raise its clock signal by hand.
  ConversaDeMensagens *vm = vista->property("estado").value<ConversaDeMensagens *>();
  ASSERT_TRUE(vm);

  // Recording: the strip in place of the field, its clock, the settings.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-gravando")));
  EXPECT_FALSE(item(QStringLiteral("mensagens-campo")));
  EXPECT_FALSE(item(QStringLiteral("mensagens-anexar"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("mensagens-sugerir"))->isEnabled());
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-microfone")), QStringLiteral("Enviar áudio"));
  EXPECT_EQ(gravador->formato.taxaDeBits, 48000);
  EXPECT_EQ(gravador->formato.taxaDeAmostragem, 16000);
  EXPECT_EQ(gravador->formato.canais, 1);
  const QFileInfo arquivo(gravador->caminho);
  EXPECT_TRUE(arquivo.fileName().startsWith(QStringLiteral("mensagem-")) && arquivo.fileName().endsWith(QStringLiteral(".m4a")));
  // The folder with the recording must not be readable by group or others; both bits are masked
  // out and compared with zero.
  EXPECT_EQ(QFileInfo(arquivo.absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  // 65,000 ms are 65 s, shown as 1:05.
  agora += 65'000;
  // Moving the variable notifies nobody, so the signal is raised here to make the text read the
  // clock again.
  Q_EMIT vm->relogioMudou();
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("mensagens-relogio")), QStringLiteral("Gravando 1:05"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-relogio")), QStringLiteral("Gravando 1:05"));
  foto(QStringLiteral("gravando"));
  // Sent as a voice note, then the file goes.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().anexos.size() == 1; }, 5000));
  const MensageiroFalso::Anexo a = falso().anexos.first();
  // The sent name is fixed and differs from the "mensagem-" name on disk.
  EXPECT_EQ(a.meta.value(QStringLiteral("nome")).toString(), QStringLiteral("audio.m4a"));
  EXPECT_EQ(a.meta.value(QStringLiteral("tipo")).toString(), QStringLiteral("audio/mp4"));
  EXPECT_TRUE(a.meta.value(QStringLiteral("voz")).toBool());
  // The upload holds exactly what the recorder wrote, marked as a voice note by the line above.
  EXPECT_EQ(a.bytes, gravador->conteudo);
  EXPECT_FALSE(QFile::exists(gravador->caminho));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-campo")));
  // The field returns before the button is usable again, so the next recording waits for the
  // button itself.
  auto pronto = [&] { return QTest::qWaitFor([&] { return item(QStringLiteral("mensagens-microfone"))->isEnabled(); }, 5000); };
  ASSERT_TRUE(pronto());

  // Cancelled: nothing sent, no file.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-gravando-cancelar")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-gravando-cancelar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-campo")));
  EXPECT_FALSE(QFile::exists(gravador->caminho));
  // 800 bytes: dropped without a word.
  gravador->conteudo = QByteArray(800, 'a');
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-gravando")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-campo")));
  QTest::qWait(50);
  EXPECT_FALSE(QFile::exists(gravador->caminho));
  EXPECT_EQ(falso().anexos.size(), 1);
  EXPECT_EQ(barra(), QString());
  // No microphone; a recorder that fails.
  gravador->pode = false;
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("Preciso da permissão de microfone.")));
  gravador->pode = true;
  gravador->falhar = true;
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarBarra(QStringLiteral("Não consegui gravar o áudio neste aparelho.")));
  EXPECT_FALSE(item(QStringLiteral("mensagens-gravando")));
  // Put back, because the last part needs a recording that starts.
  gravador->falhar = false;

  // Closing the view while recording: the recorder stops, the file goes.
  const int paradas = gravador->paradas;
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-microfone")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-gravando")));
  // Kept, so that the same path can be checked once the view is gone.
  const QString gravando = gravador->caminho;
  EXPECT_TRUE(QFile::exists(gravando));
  controle.fecharPagina();
  tela::assentar(janela);
  // Both have to hold: a recorder still running could go on writing to the path.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravador->paradas == paradas + 1 && !QFile::exists(gravando); }, 5000));
  EXPECT_EQ(falso().anexos.size(), 1);
}

// Puts an emoji into the message field over a selection and checks the text, the cursor and the
// focus.
TEST_P(TelaDaEquipe, EmojiNoLugarDaSelecao) {
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"));
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-campo")));
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Oi mundo"));
  QQuickItem *campo = item(QStringLiteral("mensagens-campo"));
  // Selects positions 3 up to 8, which is "mundo" in "Oi mundo"; the emoji must replace that word
  // and leave "Oi " alone.
  QMetaObject::invokeMethod(campo, "select", Q_ARG(int, 3), Q_ARG(int, 8));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-emoji")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-folha-emoji")));
  // Waiting for a late entry makes sure the grid is built before a name is read and an entry
  // clicked.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-emoji-23")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-emoji-1")), QStringLiteral("Rosto chorando de rir"));
  foto(QStringLiteral("emoji"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-emoji-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-campo")) == QStringLiteral("Oi ") + QString::fromUtf8("😂"); }, 3000))
      << texto(QStringLiteral("mensagens-campo")).toStdString();
  // Positions count UTF-16 units: three for "Oi " and two for this emoji, which lies outside the
  // basic plane. A result of 4 would put the cursor inside the character.
  EXPECT_EQ(campo->property("cursorPosition").toInt(), 5);
  // Typing can go on straight away, without another click on the field.
  EXPECT_TRUE(campo->hasActiveFocus());
  // Closed by Escape: nothing goes in.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-emoji")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-folha-emoji")));
  fecharPopup(QStringLiteral("mensagens-folha-emoji"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-campo")), QStringLiteral("Oi ") + QString::fromUtf8("😂"));
}

// The parameter is the theme's name, and each test above runs once with either.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaEquipe, ::testing::Values("claro", "escuro"));

// The conversation list's messenger section, in the same window.
class SecaoNaLista : public TelaDeMensagens {
protected:
  // The section reaches the rest of the program through static hooks. They are set after the base
  // has run, because they use its store and its controller.
  void SetUp() override {
    TelaDeMensagens::SetUp();
    if (HasFatalFailure()) return;
    GanchosDaSecaoMensagens &g = SecaoDeMensagens::ganchos();
    // The default of false means that the section starts open when nothing is stored.
    g.lerRecolhida = [this] { return store->lerBool(QStringLiteral("secao_mensagens_recolhida"), false); };
    g.gravarRecolhida = [this](bool v) { rodar(store->gravar(QStringLiteral("secao_mensagens_recolhida"), Json(v))); };
    g.abrirMensagens = [this](QString conta, QString conversa) {
      // Recorded as "account|conversation", so the button that opens the page without a
      // conversation leaves just "|".
      abertas << conta + u'|' + conversa;
      // The conversation is requested before the page is opened, and only when an account was
      // given.
      if (!conta.isEmpty()) PaginaDeMensagens::pedirAbertura(conta, conversa);
      controle.abrirPagina(QStringLiteral("mensagens"));
    };
  }
  // The hooks capture this and are static, so they are cleared before the base takes down what
  // they use.
  void TearDown() override {
    SecaoDeMensagens::ganchos() = {};
    TelaDeMensagens::TearDown();
  }
  QStringList abertas;
};

// Follows the section from its first rows through reordering, collapsing, reopening and signing
// out.
TEST_P(SecaoNaLista, TotalSeisRecentesRecolheEAbre) {
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // Six read conversations, the two oldest out of the six newest.
  for (int i = 0; i < 6; ++i) {
    const QString c = QStringLiteral("55119000000%1").arg(i);
    chega(kZap, c, QStringLiteral("w.l%1").arg(i), QStringLiteral("Antiga %1").arg(i), agora - 1000 + i);
    falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kZap},
                                     {QStringLiteral("conversa"), c}});
  }
  // Three unread here and four in the next line make the total of 7. The six newest are then Caio,
  // Bia and the conversations 5, 4, 3 and 2.
  for (int i = 0; i < 3; ++i) chega(kZap, kBia, QStringLiteral("w.b%1").arg(i), QStringLiteral("Bia %1").arg(i), agora - 100 + i);
  for (int i = 0; i < 4; ++i) chega(kTele, QStringLiteral("caio"), QStringLiteral("t.c%1").arg(i), QStringLiteral("Caio %1").arg(i), agora - 50 + i);
  esperarFila();
  abrirJanela();
  ASSERT_TRUE(esperarItem(QStringLiteral("secao-mensagens-cabecalho")));
  // Caio's messages were delivered last, so his row being there means the section has caught up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("secao-mensagens-") + kTele + QStringLiteral("-caio")) != nullptr; }, 5000));
  EXPECT_EQ(item(QStringLiteral("secao-mensagens-total"))->property("texto").toString(), QStringLiteral("7"));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("secao-mensagens-cabecalho")).startsWith(QStringLiteral("Mensagens, 7 não lidas")));
  EXPECT_TRUE(item(QStringLiteral("secao-mensagens-") + kZap + u'-' + kBia));
  for (int i = 2; i < 6; ++i) EXPECT_TRUE(item(QStringLiteral("secao-mensagens-") + kZap + QStringLiteral("-55119000000%1").arg(i))) << i;
  // Looks for the object itself and not only a visible item, so a row that exists but is hidden
  // fails as well.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(tela::achar(janela, QStringLiteral("secao-mensagens-") + kZap + QStringLiteral("-55119000000%1").arg(i))) << i;
  // The stored preview alone.
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("secao-mensagens-") + kTele + QStringLiteral("-caio")).endsWith(QStringLiteral(", Caio 3")));
  foto(QStringLiteral("secao_aberta"));

  // An event moves its conversation's own row to the top, and a conversation
  // new to the six takes the place of the oldest: rows are moved, not made again.
  const auto fila = [&](const QString &conversa) { return item(QStringLiteral("secao-mensagens-") + kZap + u'-' + conversa); };
  // A missing row gives -1, which would pass for the top place; the wait below therefore also
  // checks that the pointers are still set.
  const auto y = [&](QQuickItem *i) { return i ? tela::naJanela(i).y() : -1.0; };
  // A QPointer turns null when its row is destroyed, which is how the test tells a moved row from
  // one made again.
  QPointer<QQuickItem> antiga = fila(QStringLiteral("551190000002"));
  QPointer<QQuickItem> bia = fila(kBia);
  ASSERT_TRUE(antiga && bia);
  ASSERT_GT(y(antiga), y(bia));
  // Newer than everything else, so the row has to rise from the bottom above both Caio and Bia.
  chega(kZap, QStringLiteral("551190000002"), QStringLiteral("w.l2b"), QStringLiteral("De novo"), agora + 5);
  esperarFila();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    tela::assentar(janela);
    return antiga && bia && y(antiga) < y(bia) && y(antiga) < y(item(QStringLiteral("secao-mensagens-") + kTele + QStringLiteral("-caio")));
  }, 5000));
  // Same object as before the move, so state held by the row, such as focus, is not lost.
  EXPECT_EQ(fila(QStringLiteral("551190000002")), antiga.data());
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("secao-mensagens-") + kZap + QStringLiteral("-551190000002")).endsWith(QStringLiteral(", De novo")));
  // A seventh conversation for six places: with 2 now near the top, 3 is the oldest and has to
  // leave.
  chega(kZap, QStringLiteral("551190000009"), QStringLiteral("w.n9"), QStringLiteral("Nova"), agora + 6);
  esperarFila();
  ASSERT_TRUE(esperarItem(QStringLiteral("secao-mensagens-") + kZap + QStringLiteral("-551190000009")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("secao-mensagens-") + kZap + QStringLiteral("-551190000003")); }, 3000));
  EXPECT_EQ(fila(kBia), bia.data());
  tela::assentar(janela);
  EXPECT_LT(y(fila(QStringLiteral("551190000009"))), y(antiga));

  // Collapsed: the rows go, the choice is kept on disk.
  ASSERT_TRUE(clicar(QStringLiteral("secao-mensagens-cabecalho")));
  ASSERT_TRUE(esperarSumir(QStringLiteral("secao-mensagens-") + kZap + u'-' + kBia));
  EXPECT_FALSE(item(QStringLiteral("secao-mensagens-abrir")));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("secao-mensagens-cabecalho")).endsWith(QStringLiteral("recolhida")));
  foto(QStringLiteral("secao_recolhida"));
  // Waits until the setting has been written, since the second store below reads it from the same
  // folder.
  rodar(store->gravado());
  {
    // A new store shows that the choice is on disk and not merely in the memory of the first one.
    Store deNovo(pastas.suporte, cofre);
    rodar(deNovo.init());
    EXPECT_TRUE(deNovo.lerBool(QStringLiteral("secao_mensagens_recolhida"), false));
  }
  EXPECT_TRUE(SecaoDeMensagens().recolhida());
  // A stored text reads as open.
  rodar(store->gravar(QStringLiteral("secao_mensagens_recolhida"), Json("sim")));
  // A text is not taken as true: lerBool falls back to its default, false, which means open.
  EXPECT_FALSE(SecaoDeMensagens().recolhida());

  // Open again (Enter on the header), then a row: the drawer is told, the page opens on it.
  item(QStringLiteral("secao-mensagens-cabecalho"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(esperarItem(QStringLiteral("secao-mensagens-") + kZap + u'-' + kBia));
  QObject *gaveta = tela::achar(janela, QStringLiteral("listaAcoplada"));
  ASSERT_TRUE(gaveta);
  // The signal is given by name, since the drawer is held as a plain QObject. The spy has to exist
  // before the click to count it.
  QSignalSpy escolheu(gaveta, SIGNAL(escolheu()));
  ASSERT_TRUE(clicar(QStringLiteral("secao-mensagens-") + kZap + u'-' + kBia));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-aberta-") + kZap + u'-' + kBia));
  EXPECT_EQ(escolheu.count(), 1);
  // The whole list is compared, so the row asked once and nothing before it had asked for the
  // page.
  EXPECT_EQ(abertas, QStringList{kZap + u'|' + kBia});
  ASSERT_TRUE(clicar(QStringLiteral("secao-mensagens-abrir")));
  EXPECT_EQ(abertas.last(), QStringLiteral("|"));

  // No messenger account: no trace, not even the divider.
  sair();
  // The outer element has to go as well; an empty one could still leave its divider in the list.
  ASSERT_TRUE(esperarSumir(QStringLiteral("secao-mensagens")));
  EXPECT_FALSE(item(QStringLiteral("secao-mensagens-cabecalho")));
}

INSTANTIATE_TEST_SUITE_P(Temas, SecaoNaLista, ::testing::Values("claro", "escuro"));
