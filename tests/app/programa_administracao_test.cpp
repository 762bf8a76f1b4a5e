// The administration screens in the shipped program, against the account
// stand-in run as its own process with an administrator and its seed, read
// and driven as a screen reader user does: the rail's administration
// pop-up, the home's counters worked out here from the stand-in's own
// answers, live activity with its names masked, the usage report, the
// account list, the refusals once the administrator is demoted, and the
// house's access card in the invoices.
#include "conta_no_aparelho.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kAdmin = QStringLiteral("chefe@vexora.example.org");
const QString kSenhaDoAdmin = QStringLiteral("senha-do-chefe");

const QStringList kEntradas{
    QStringLiteral("Visão geral"),      QStringLiteral("Gerenciamento de contas"), QStringLiteral("Cobranças"),
    QStringLiteral("Relatos"),          QStringLiteral("Qualidade das respostas"), QStringLiteral("Servidores MCP"),
    QStringLiteral("Frota de agentes"), QStringLiteral("Motores"),                 QStringLiteral("Regras e ferramentas"),
    QStringLiteral("Tarefas"),          QStringLiteral("Uso e custos"),            QStringLiteral("Runtime")};

class ProgramaDaAdministracao : public ContaNoAparelho {
protected:
  static QString ler(BarramentoAcessivel &a11y, Programa &p, const QStringList &passos, int ms = 60000) {
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_ADMINISTRACAO),
                            QStringList{QString::number(p.processo().processId())} + passos, ms);
  }
  static QJsonObject obter(const QString &url, const QString &chave) {
    return QJsonDocument::fromJson(pedir(QStringLiteral("GET"), url, chave)).object();
  }
};

// The four counters as the home must show them, from what the stand-in
// answers the administrator: every account listed, the charges "pending"
// or "waiting" exactly, the reports without "aprovado" true, and the
// summary's people online.
QStringList contadoresEsperados(const QString &base, const QString &chave) {
  const auto obter = [&](const QString &caminho) {
    return QJsonDocument::fromJson(pedir(QStringLiteral("GET"), base + caminho, chave)).object();
  };
  const qsizetype contas = obter(QStringLiteral("/qb/admin/users")).value(QStringLiteral("data")).toArray().size();
  int pendentes = 0, aguardando = 0;
  for (const QJsonValue &f : obter(QStringLiteral("/qb/admin/faturas?limite=200")).value(QStringLiteral("data")).toArray()) {
    const QString s = f.toObject().value(QStringLiteral("status")).toString();
    pendentes += s == u"pending" || s == u"waiting" ? 1 : 0;
  }
  for (const QJsonValue &r : obter(QStringLiteral("/qb/admin/relatos?origem=zade-vexora-ia,app-automatico&limite=60"))
                                 .value(QStringLiteral("relatos"))
                                 .toArray())
    aguardando += r.toObject().value(QStringLiteral("aprovado")) != QJsonValue(true) ? 1 : 0;
  const qint64 online = qint64(obter(QStringLiteral("/qb/admin/atividade?janela=90&dias=30"))
                                   .value(QStringLiteral("resumo"))
                                   .toObject()
                                   .value(QStringLiteral("usuarios_online"))
                                   .toDouble());
  return {QStringLiteral("contas recentes: %1").arg(contas), QStringLiteral("usuários online: %1").arg(online),
          QStringLiteral("cobranças pendentes: %1").arg(pendentes),
          QStringLiteral("relatos aguardando: %1").arg(aguardando)};
}

// Signed in as the stand-in's administrator: the twelve entries in order,
// the home with its counters and update pill, live activity masked until
// the privacy bar is pressed, the usage report's rows, and the account
// list narrowed by a search with the own row reading "Você". Demoted on
// the stand-in, "Atualizar" shows the stand-in's sentence with no row left;
// started again, the program offers no administration.
TEST_F(ProgramaDaAdministracao, AdministradorPeloLeitorDeTelaEDepoisRebaixado) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--contas"), QStringLiteral("12"),
                        QStringLiteral("--admin"), kAdmin + u':' + kSenhaDoAdmin + QStringLiteral(":Chefe")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  const QString chave = servico.chaveDe(kAdmin);
  ASSERT_FALSE(chave.isEmpty()) << servico.console.toStdString();
  const QStringList contadores = contadoresEsperados(base, chave);
  ASSERT_FALSE(contadores[0].endsWith(QStringLiteral(": 0"))) << contadores.join(u'\n').toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);

  QStringList passos{QStringLiteral("entrar"), kAdmin, kSenhaDoAdmin, QStringLiteral("trilho"), kEntradas.join(u'|'),
                     QStringLiteral("escolher"), QStringLiteral("Visão geral"), QStringLiteral("mostra"),
                     QStringLiteral("Contas, planos, cobranças e relatos em um só lugar.")};
  for (const QString &c : contadores) passos << QStringLiteral("mostra") << c;
  passos << QStringLiteral("comeca") << QStringLiteral("atualizado ") << QStringLiteral("1");
  QString lido = ler(a11y, *p, passos);
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_painel.png")).isNull());
  const int antes = int(servico.console.count(QStringLiteral("GET /v1/qb/admin/atividade")));

  // Live activity from its counter: masked, then named by the privacy bar.
  lido = ler(a11y, *p,
             {QStringLiteral("apertar"), contadores[1], QStringLiteral("mostra"), QStringLiteral("Ecossistema agora"),
              QStringLiteral("mostra"), QStringLiteral("Ao vivo"), QStringLiteral("comeca"), QStringLiteral("Atualizado "),
              QStringLiteral("1"), QStringLiteral("comeca"), QStringLiteral("Conta protegida "), QStringLiteral("3"),
              QStringLiteral("nao_mostra"), QStringLiteral("Ana Souza"), QStringLiteral("comeca"), QStringLiteral("#1 claude-sonnet, "),
              QStringLiteral("1"), QStringLiteral("ler"), QStringLiteral("#")});
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_GT(servico.console.count(QStringLiteral("GET /v1/qb/admin/atividade")), antes);
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_atividade_mascarada.png")).isNull());
  lido = ler(a11y, *p,
             {QStringLiteral("comeca"), QStringLiteral("Privacidade ativa: "), QStringLiteral("1"), QStringLiteral("apertar"),
              QStringLiteral("Privacidade ativa: nomes mascarados e nenhum conteúdo de conversa, arquivo ou identificador é "
                             "exibido. Protegido"),
              QStringLiteral("mostra"), QStringLiteral("Ana Souza"), QStringLiteral("nenhum"), QStringLiteral("Conta protegida "),
              QStringLiteral("escape"), QStringLiteral("mostra"), contadores[0]});
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();

  // The usage report from its tile: every section's rows, then back.
  lido = ler(a11y, *p,
             {QStringLiteral("apertar"), QStringLiteral("Relatórios de uso"), QStringLiteral("mostra"),
              QStringLiteral("Exportar CSV"), QStringLiteral("comeca"), QStringLiteral("Brasil, "), QStringLiteral("1"),
              QStringLiteral("comeca"), QStringLiteral("Portugal, "), QStringLiteral("1"), QStringLiteral("ler"),
              QStringLiteral("Brasil")});
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("GET /v1/qb/admin/relatorio-uso 200"))) << servico.console.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_relatorio.png")).isNull());

  // The account list from its counter, narrowed by a search.
  const QJsonArray todas = obter(base + QStringLiteral("/qb/admin/users"), chave).value(QStringLiteral("data")).toArray();
  int comAna = 0;
  for (const QJsonValue &c : todas) {
    const QJsonObject o = c.toObject();
    const QString email = o.value(QStringLiteral("email")).toString();
    const QString nome = o.value(QStringLiteral("nome")).toString();
    if (email.endsWith(QStringLiteral(".local")) || nome.compare(QStringLiteral("Convidado"), Qt::CaseInsensitive) == 0) continue;
    comAna += nome.contains(QStringLiteral("ana"), Qt::CaseInsensitive) || email.contains(QStringLiteral("ana"), Qt::CaseInsensitive);
  }
  ASSERT_GT(comAna, 0);
  lido = ler(a11y, *p,
             {QStringLiteral("escape"), QStringLiteral("apertar"), contadores[0], QStringLiteral("mostra"),
              QStringLiteral("Buscar por nome, e-mail, plano ou modelo"), QStringLiteral("comeca"),
              QStringLiteral("Chefe"), QStringLiteral("1"), QStringLiteral("linhas"), QStringLiteral("Você"),
              QStringLiteral("1"), QStringLiteral("digitar"), QStringLiteral("Buscar por nome, e-mail, plano ou modelo"),
              QStringLiteral("ana"), QStringLiteral("linhas"), QStringLiteral("acessos em 30 dias"),
              QString::number(comAna)});
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_lista.png")).isNull());
  // One silent search after the last key, carrying the text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.console.count(QStringLiteral("GET /v1/qb/admin/users 200")) >= 3; }, 5000))
      << servico.console.toStdString();

  // Demoted on the service: its sentence, and no account left on screen.
  ASSERT_EQ(servico.controlar({{QStringLiteral("op"), QStringLiteral("papel")}, {QStringLiteral("email"), kAdmin},
                               {QStringLiteral("papel"), QStringLiteral("user")}})
                .value(QStringLiteral("ok")),
            QJsonValue(true));
  lido = ler(a11y, *p,
             {QStringLiteral("apertar"), QStringLiteral("Atualizar"), QStringLiteral("contem"), QStringLiteral(": Só administradores."),
              QStringLiteral("linhas"), QStringLiteral("acessos em 30 dias"), QStringLiteral("0")});
  ASSERT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("GET /v1/qb/admin/users 403"))) << servico.console.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_lista_recusada.png")).isNull());
  // Started again, the program reads the account with its new role: the
  // rail offers no administration.
  fechar(p);
  p = abrir(raiz.path(), a11y, base);
  lido = ler(a11y, *p, {QStringLiteral("sem-trilho")});
  EXPECT_TRUE(lido.contains(QStringLiteral("administracao: ok")))
      << lido.toStdString() << p->saida.toStdString() << servico.console.toStdString();
}

// The administrator's "Faturas" from the settings hub: the house's access
// card, ahead of the active subscription the stand-in holds for the same
// account, with its lines and note, read as a screen reader reads them.
TEST_F(ProgramaDaAdministracao, AdministradorVeAcessoDaCasaNasFaturas) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--admin"),
                        kAdmin + u':' + kSenhaDoAdmin + QStringLiteral(":Chefe")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  ASSERT_TRUE(servico
                  .controlar({{QStringLiteral("op"), QStringLiteral("pagamentos")},
                              {QStringLiteral("email"), kAdmin},
                              {QStringLiteral("cobrancas"), QJsonArray{}},
                              {QStringLiteral("assinatura"), QJsonObject{{QStringLiteral("ativa"), true},
                                                                         {QStringLiteral("proximo_valor_centavos"), 4990},
                                                                         {QStringLiteral("expira_em"), 1900000000},
                                                                         {QStringLiteral("plano_nome"), QStringLiteral("Vexora Pro")}}}})
                  .value(QStringLiteral("ok"))
                  .toBool())
      << servico.console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  const QString lido =
      ler(a11y, *p,
          {QStringLiteral("entrar"), kAdmin, kSenhaDoAdmin, QStringLiteral("comeca"), QStringLiteral("Administração · "),
           QStringLiteral("1"), QStringLiteral("apertar"), QStringLiteral("Conta e configurações"), QStringLiteral("apertar"),
           QStringLiteral("Configurações"), QStringLiteral("apertar"), QStringLiteral("Faturas"), QStringLiteral("mostra"),
           QStringLiteral("Acesso da casa"), QStringLiteral("mostra"), QStringLiteral("Plano: Administrador"),
           QStringLiteral("mostra"), QStringLiteral("Cota: sem limite"), QStringLiteral("comeca"),
           QStringLiteral("Próximo pagamento: "), QStringLiteral("1"), QStringLiteral("mostra"),
           QStringLiteral("Contas de administrador não são cobradas."), QStringLiteral("nenhum"), QStringLiteral("Vexora Pro"),
           QStringLiteral("nenhum"), QStringLiteral("Ativo até: "), QStringLiteral("ler"), QStringLiteral("Próximo pagamento")});
  EXPECT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("GET /v1/qb/payments 200"))) << servico.console.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("administracao_faturas.png")).isNull());
}

// An ordinary account of the same service: no administration in the rail
// and none found by the settings' search.
TEST_F(ProgramaDaAdministracao, ContaComumNaoVeAdministracao) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana"), QStringLiteral("--admin"),
                        kAdmin + u':' + kSenhaDoAdmin + QStringLiteral(":Chefe")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  const QString lido = ler(a11y, *p,
                           {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("sem-trilho"), QStringLiteral("escape"),
                            QStringLiteral("apertar"), QStringLiteral("Conta e configurações"), QStringLiteral("apertar"),
                            QStringLiteral("Configurações"), QStringLiteral("digitar"), QStringLiteral("Pesquisar configurações..."),
                            QStringLiteral("admin"), QStringLiteral("nenhum"), QStringLiteral("Administração, "),
                            QStringLiteral("nenhum"), QStringLiteral("Visão geral")});
  EXPECT_TRUE(lido.contains(QStringLiteral("administracao: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_FALSE(servico.console.contains(QStringLiteral("/qb/admin/"))) << servico.console.toStdString();
}

} // namespace
