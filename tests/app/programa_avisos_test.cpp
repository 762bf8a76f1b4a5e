// "Meus avisos" and "Faturas" in the shipped program, against the account
// service's stand-in run as its own process, opened from the settings hub
// by keyboard and read as a screen reader user does.
#include "conta_no_aparelho.h"

#include <QDateTime>

namespace {

QJsonObject aviso(const char *id, const char *titulo, const char *texto, const char *tipo, bool lida, qint64 criado) {
  return {{QStringLiteral("id"), QString::fromLatin1(id)},       {QStringLiteral("titulo"), QString::fromUtf8(titulo)},
          {QStringLiteral("texto"), QString::fromUtf8(texto)},   {QStringLiteral("tipo"), QString::fromLatin1(tipo)},
          {QStringLiteral("lida"), lida},                         {QStringLiteral("criado_em"), double(criado)}};
}

QString lerAvisos(BarramentoAcessivel &a11y, Programa &p, const QStringList &args) {
  return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_AVISOS),
                          QStringList{args.value(0), QString::number(p.processo().processId())} + args.mid(1), 60000);
}

// A suite of its own: the account tests' fixture is another class in
// their file.
class AvisosNoAparelho : public ContaNoAparelho {};

} // namespace

// Signed in and started again, the hub reads "Meus avisos" with the two
// unread notices; the inbox reads each row under its age heading with its
// time and read state; the stand-in has every notice read as soon as the
// list came; the first notice opens in a sheet by Enter and, closed by
// Escape, is marked and the list reloads read; the hub's count is gone.
// "Faturas" reads each tab's count and a paid charge's receipt, copied to
// the clipboard as its five lines.
TEST_F(AvisosNoAparelho, AvisosEFaturasPeloTecladoNoLeitorDeTela) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));

  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  QString lido = lerAvisos(a11y, *p, {QStringLiteral("entrar"), kEmail, kSenha});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << p->saida.toStdString();
  fechar(p);
  // This version's news already seen: its pop-up, opened a moment after the
  // start, took the keys from the notice's sheet.
  ASSERT_TRUE(gravarPreferencia(raiz.path(), QStringLiteral("novidades_app_versao_vista_v1"), QStringLiteral(VEXORA_VERSAO)));

  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  const qint64 sete = agora - 7 * 86400 - 60, trinta = agora - 30 * 86400;
  const QJsonArray avisos{
      aviso("p1", "Você ganhou 7 dias de Pro", "Um presente da equipe para você.", "presente", false, agora - 30),
      aviso("q1", "Fatura paga", "Recebemos o seu pagamento.", "quimbo", true, agora - 90 * 60),
      aviso("q2", "Mudamos os limites", "A cota diária agora é maior.", "quimbo", false, agora - 25 * 3600),
      aviso("g1", "Nova versão", "Veja o que mudou.", "geral", true, agora - 6 * 86400 - 23 * 3600),
      aviso("g2", "Dica da semana", "Use Ctrl+K para buscar.", "geral", true, sete),
      aviso("g3", "Boas-vindas", "Que bom ter você aqui.", "geral", true, trinta)};
  ASSERT_TRUE(servico.controlar({{QStringLiteral("op"), QStringLiteral("avisos")}, {QStringLiteral("email"), kEmail},
                                 {QStringLiteral("avisos"), avisos}})
                  .value(QStringLiteral("ok"))
                  .toBool())
      << servico.console.toStdString();
  QJsonArray cobrancas;
  const char *estados[] = {"paid", "waiting", "pending", "expired", "refunded"};
  for (int i = 0; i < 5; ++i)
    cobrancas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)},
                                 {QStringLiteral("status"), QString::fromLatin1(estados[i])},
                                 {QStringLiteral("criado_em"), 1735000000 + i * 86400},
                                 {QStringLiteral("valor_centavos"), 4990},
                                 {QStringLiteral("metodo"), i % 2 ? QStringLiteral("cartao") : QStringLiteral("pix")},
                                 {QStringLiteral("plano_nome"), QStringLiteral("Vexora Pro mensal")}});
  servico.controlar({{QStringLiteral("op"), QStringLiteral("pagamentos")}, {QStringLiteral("email"), kEmail},
                     {QStringLiteral("cobrancas"), cobrancas},
                     {QStringLiteral("assinatura"), QJsonObject{{QStringLiteral("ativa"), true},
                                                                {QStringLiteral("proximo_valor_centavos"), 4990},
                                                                {QStringLiteral("expira_em"), 1900000000},
                                                                {QStringLiteral("plano_nome"), QStringLiteral("Vexora Pro")}}}});
  servico.controlar({{QStringLiteral("op"), QStringLiteral("comprovante")}, {QStringLiteral("email"), kEmail},
                     {QStringLiteral("id"), QStringLiteral("c0")},
                     {QStringLiteral("comprovante"),
                      QJsonObject{{QStringLiteral("produto"), QStringLiteral("Vexora")},
                                  {QStringLiteral("plano_nome"), QStringLiteral("Pro mensal")},
                                  {QStringLiteral("numero"), QStringLiteral("2025-0001")},
                                  {QStringLiteral("valor_centavos"), 4990},
                                  {QStringLiteral("metodo"), QStringLiteral("pix")},
                                  {QStringLiteral("pago_em"), 1735000000},
                                  {QStringLiteral("emitente"), QStringLiteral("Zade Vexora Ltda")}}}});

  p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  lido = lerAvisos(a11y, *p, {QStringLiteral("avisos"), QStringLiteral("2"), QStringLiteral("Você ganhou 7 dias de Pro"),
                              QStringLiteral("Um presente da equipe para você.")});
  ASSERT_TRUE(lido.contains(QStringLiteral("avisos: ok"))) << lido.toStdString() << p->saida.toStdString();
  const auto data = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toString(QStringLiteral("dd/MM")); };
  for (const QString &linha :
       {QStringLiteral("'Você ganhou 7 dias de Pro, há 0 min, não lida'"), QStringLiteral("'Fatura paga, há 1 h, lida'"),
        QStringLiteral("'Mudamos os limites, há 1 d, não lida'"), QStringLiteral("'Nova versão, há 6 d, lida'"),
        QStringLiteral("'Dica da semana, %1, lida'").arg(data(sete)), QStringLiteral("'Boas-vindas, %1, lida'").arg(data(trinta))})
    EXPECT_TRUE(lido.contains(linha)) << linha.toStdString() << "\n" << lido.toStdString();
  // Every notice read on the service once the list came, before the one
  // opened was marked on its own.
  const qsizetype todas = servico.console.indexOf(QStringLiteral("POST /v1/qb/inbox/lidas 200"));
  const qsizetype uma = servico.console.indexOf(QStringLiteral("POST /v1/qb/inbox/p1 200"));
  EXPECT_GE(todas, 0) << servico.console.toStdString();
  EXPECT_GT(uma, todas) << servico.console.toStdString();
  const QJsonArray guardados = servico.controlar({{QStringLiteral("op"), QStringLiteral("avisos_ler")}, {QStringLiteral("email"), kEmail}})
                                   .value(QStringLiteral("avisos"))
                                   .toArray();
  ASSERT_EQ(guardados.size(), 6);
  for (const QJsonValue &a : guardados) EXPECT_TRUE(a.toObject().value(QStringLiteral("lida")).toBool()) << a.toObject().value(QStringLiteral("id")).toString().toStdString();

  lido = lerAvisos(a11y, *p, {QStringLiteral("faturas")});
  EXPECT_TRUE(lido.contains(QStringLiteral("faturas: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("GET /v1/qb/payments/c0/comprovante 200"))) << servico.console.toStdString();
  QStringList copiado;
  for (const QString &l : lido.split(u'\n'))
    if (l.startsWith(QStringLiteral("faturas: copiado "))) copiado << l.mid(17);
  ASSERT_EQ(copiado.size(), 5) << lido.toStdString();
  EXPECT_EQ(copiado[0], QStringLiteral("Vexora — Pro mensal"));
  EXPECT_EQ(copiado[1], QStringLiteral("Comprovante 2025-0001"));
  EXPECT_FALSE(capturarTela(QStringLiteral("avisos_programa_comprovante.png")).isNull());
}
