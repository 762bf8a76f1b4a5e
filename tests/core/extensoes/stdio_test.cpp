/*
 * Drives MCP servers that run as real child processes, both the npm reference servers and a
 * substitute whose behaviour a mode word selects. A test registers a server with ligar, which
 * fails unless it reaches the ready state, and then calls tools under names built as
 * mcp__slug__tool. State lives in the fixture's mcp object: its records, its channels by slug and
 * the scope callback, so a server has to be added before its slug is used. Process ids read from
 * the channels and from a file written by the shell let the lifecycle test check that nothing
 * stays running.
 */
#include "mcp_teste.h"

#include "data/base/console.h"

#include <QElapsedTimer>
#include <csignal>
#include <sys/types.h>

namespace {
// Running, not a zombie left for its new parent to reap.
bool vivo(qint64 pid) {
  // Signal 0 delivers nothing and just reports whether the process can be signalled. The guard on
  // pid comes first because kill treats 0 and negative numbers as process groups. It also turns
  // the 0 that pidDe gives for "no process" into "not running".
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile f(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
  // The process answered kill, so an unreadable stat entry counts as running.
  if (!f.open(QIODevice::ReadOnly)) return true;
  const QByteArray s = f.readAll();
  // The second field of stat is the command name in parentheses, and that name may itself hold
  // spaces or a ")". Searching from the end skips past it: in "1234 (sleep) S 1" the last ")" is
  // at index 11, and the state letter is at 13, which is fim + 2.
  const qsizetype fim = s.lastIndexOf(')');
  // Text with no ")" is taken as running, so a polling caller tries again instead of concluding
  // that the process ended.
  return fim < 0 || s.mid(fim + 2, 1) != "Z";
}
// Gives 0 both when the slug has no channel and when its channel is not a process. The lookup uses
// find because indexing the map would insert an empty channel, which later checks on canais would
// then see.
qint64 pidDe(Mcp &m, const QString &slug) {
  const auto it = m.canais.find(slug);
  if (it == m.canais.end()) return 0;
  auto *p = dynamic_cast<CanalProcesso *>(it->second.get());
  return p ? p->pid() : 0;
}
} // namespace

class StdioMcp : public ComMcp {
protected:
  // Adds a local server and requires that it opened. A failed ASSERT here returns from this helper
  // alone, so a test that must not go on without the server wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void ligar(const QString &nome, const QString &comando) {
    // The result is empty on success and holds the error text otherwise, hence the ASSERT_FALSE on
    // it.
    const auto erro = rodar(mcp->adicionar(local(nome, comando), true));
    ASSERT_FALSE(erro) << erro->toStdString();
    ASSERT_EQ(estado(slugDeNome(nome)), EstadoMcp::pronto);
  }
};

// The reference server: tools, an image, resources and prompts through the
// four generic tools, within the conversation's scope only.
TEST_F(StdioMcp, ServerEverythingDeFerramentasARecursosEPrompts) {
  PRECISA_DE_NODE();
  ASSERT_NO_FATAL_FAILURE(ligar(QStringLiteral("Everything"), comandoNpm("server-everything", QStringLiteral("stdio"))));
  // The record is copied, so s stays usable for the rest of the test.
  const ServidorMcp s = *mcp->porSlug(QStringLiteral("everything"));
  QStringList nomes;
  for (const FerramentaMcp &f : mcp->ferramentasDe(s)) nomes << f.nome;
  for (const char *n : {"echo", "get-sum", "get-tiny-image", "get-resource-links", "trigger-long-running-operation"})
    EXPECT_TRUE(nomes.contains(QString::fromUtf8(n))) << n;
  EXPECT_TRUE(mcp->anuncia(s, "resources") && mcp->anuncia(s, "prompts"));

  QStringList escopo = {QStringLiteral("everything")};
  // The callback ignores the conversation id and reads escopo by reference at each call. Emptying
  // the list further down therefore changes what the later calls may reach; the switch from "c1"
  // to "c2" has no effect on the scope by itself.
  mcp->escopoDaConversa = [&](QString) -> QCoro::Task<std::optional<QStringList>> { co_return std::optional<QStringList>(escopo); };

  const auto specs = mcp->especsPara(escopo);
  QStringList oferecidas;
  for (const FerramentaSpec &f : specs) oferecidas << f.nome;
  EXPECT_TRUE(oferecidas.contains(QStringLiteral("mcp__everything__echo")));
  for (const char *g : {"mcp_listar_recursos", "mcp_ler_recurso", "mcp_listar_prompts", "mcp_usar_prompt"})
    EXPECT_TRUE(oferecidas.contains(QString::fromUtf8(g))) << g;
  // Every offered name, generic tools included, must satisfy the vendors' naming rule.
  for (const FerramentaSpec &f : specs) EXPECT_TRUE(nomeAceitoPeloFornecedor(f.nome)) << f.nome.toStdString();

  EXPECT_TRUE(chamar(QStringLiteral("mcp__everything__echo"), Json{{"message", "olá"}}, QStringLiteral("c1"))
                  .texto.contains(QStringLiteral("olá")));
  // 2 + 3 must come back as 5 somewhere in the sentence the server writes, whose wording is not
  // fixed here.
  EXPECT_TRUE(chamar(QStringLiteral("mcp__everything__get-sum"), Json{{"a", 2}, {"b", 3}}).texto.contains(u'5'));
  const ResultadoMcp img = chamar(QStringLiteral("mcp__everything__get-tiny-image"));
  // Fatal on purpose: the next lines index the first image.
  ASSERT_EQ(img.imagens.size(), 1);
  EXPECT_EQ(img.imagens[0].mime, QStringLiteral("image/png"));
  // Images are carried as base64 text, so decoding to something non-empty shows the payload
  // arrived and not just its type.
  EXPECT_FALSE(QByteArray::fromBase64(img.imagens[0].b64).isEmpty());

  ASSERT_EQ(estado(QStringLiteral("everything")), EstadoMcp::pronto) << mcp->erroDe(s).toStdString();
  ASSERT_TRUE(mcp->anuncia(s, "resources"));
  // Links and references to resources, and a slow tool that reports its
  // progress, each as the model reads them.
  const QString links = chamar(QStringLiteral("mcp__everything__get-resource-links"), Json{{"count", 2}}).texto;
  // The count of 2 sent as argument must give two link marks, one for each resource.
  EXPECT_EQ(links.count(QStringLiteral("[link de recurso: ")), 2) << links.toStdString();
  EXPECT_TRUE(links.contains(QStringLiteral(" — leia com mcp_ler_recurso]")));
  const QString referencia = chamar(QStringLiteral("mcp__everything__get-resource-reference"), Json{{"resourceId", 2}}).texto;
  EXPECT_TRUE(referencia.contains(QStringLiteral("[recurso "))) << referencia.toStdString();
  EXPECT_FALSE(chamar(QStringLiteral("mcp__everything__trigger-long-running-operation"), Json{{"duration", 0.2}, {"steps", 2}})
                   .texto.isEmpty());

  const QString recursos = chamar(QStringLiteral("mcp_listar_recursos"), Json::object(), QStringLiteral("c1")).texto;
  EXPECT_TRUE(recursos.startsWith(QStringLiteral("Servidor everything (Everything):"))) << recursos.toStdString();
  EXPECT_TRUE(recursos.contains(QStringLiteral("Modelos de URI (troque os {campos}):")));
  const QString uri = recursos.section(QStringLiteral("- "), 1, 1).section(QStringLiteral(" — "), 0, 0);
  ASSERT_FALSE(uri.isEmpty());
  const ResultadoMcp lido = chamar(QStringLiteral("mcp_ler_recurso"),
                                   Json{{"servidor", "everything"}, {"uri", json::u8(uri)}}, QStringLiteral("c1"));
  // The first resource may be text or binary, so either a text block that opens with its URI or an
  // image is accepted.
  EXPECT_TRUE(lido.texto.startsWith(QStringLiteral("[recurso ") + uri) || !lido.imagens.isEmpty()) << lido.texto.toStdString();

  const QString prompts = chamar(QStringLiteral("mcp_listar_prompts"), Json::object(), QStringLiteral("c1")).texto;
  EXPECT_TRUE(prompts.contains(QStringLiteral("- simple-prompt"))) << prompts.toStdString();
  EXPECT_TRUE(prompts.contains(QStringLiteral("  argumentos: ")));
  const QString msg = chamar(QStringLiteral("mcp_usar_prompt"), Json{{"servidor", "everything"}, {"nome", "simple-prompt"}},
                             QStringLiteral("c1")).texto;
  // A prompt's message is rendered with its role in brackets on a line of its own.
  EXPECT_TRUE(msg.startsWith(QStringLiteral("[user]\n"))) << msg.toStdString();

  // The URI alone does not say which server to ask, so the missing argument is reported by name.
  EXPECT_EQ(falhaDe(QStringLiteral("mcp_ler_recurso"), Json{{"uri", "x"}}, QStringLiteral("c1")),
            QStringLiteral("Informe \"servidor\" (o slug do servidor MCP)."));
  // Outside the conversation's scope nothing is sent.
  escopo = {};
  EXPECT_EQ(falhaDe(QStringLiteral("mcp__everything__echo"), Json{{"message", "x"}}, QStringLiteral("c2")),
            QStringLiteral("O servidor MCP Everything não está ligado nesta conversa; nada foi executado. Para usá-lo, "
                           "abra uma nova conversa com este MCP."));
  // The server is still connected here, yet an empty scope hides it from the generic tools as if
  // there were none.
  EXPECT_EQ(falhaDe(QStringLiteral("mcp_listar_recursos"), Json::object(), QStringLiteral("c2")),
            QStringLiteral("Nenhum servidor MCP conectado oferece recursos."));
  // Two distinct refusals: "mcp__x" lacks the second separator and cannot be split, while
  // "mcp__nada__t" splits well but names a slug with no record.
  EXPECT_EQ(falhaDe(QStringLiteral("mcp__x")), QStringLiteral("Nome de ferramenta MCP inválido: mcp__x"));
  EXPECT_EQ(falhaDe(QStringLiteral("mcp__nada__t")), QStringLiteral("Servidor MCP \"nada\" não está cadastrado."));
}

// Version refusal, banners and broken bytes, answers out of order.
TEST_F(StdioMcp, SubstitutoRecusaVersaoImprimeLixoEResponderForaDeOrdem) {
  ligar(QStringLiteral("Recusa"), comandoSubstituto("recusa"));
  // The channel keeps the version that was finally agreed. The tool call below returns the
  // versions the server was asked for, in order: 2025-06-18 first, then 2024-11-05 after the
  // refusal.
  EXPECT_EQ(mcp->canais[QStringLiteral("recusa")]->versaoProtocolo, QStringLiteral("2024-11-05"));
  EXPECT_TRUE(chamar(QStringLiteral("mcp__recusa__contar")).texto.endsWith(QStringLiteral("versoes=2025-06-18,2024-11-05")));

  // Capturing starts before the server does, so lines written during its start are counted too.
  console::Captura erros;
  ligar(QStringLiteral("Banner"), comandoSubstituto("banner"));
  EXPECT_EQ(chamar(QStringLiteral("mcp__banner__eco"), Json{{"t", "ç"}}).texto, QStringLiteral("eco:{\"t\": \"ç\"}"));
  // The server's standard error reaches the console scrubbed and capped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return erros.contar(QStringLiteral("[mcp banner]")) >= 2; }, 5000));
  for (const QString &l : erros.linhas()) {
    EXPECT_FALSE(l.contains(QStringLiteral("Zq8vL2mX9kR4tY7wB3nC6dF1gH5j"))) << l.toStdString();
    EXPECT_LT(l.size(), 2100);
  }

  // The slow call is answered after the one sent later; each gets its own.
  auto lento = mcp->executar(QStringLiteral("mcp__banner__lento"), Json::object(), {});
  // QCoro tasks start at once, so the slow call is already pending when this one is sent. Its
  // result is taken only after this answer, which shows that answers are matched to requests and
  // not to arrival order.
  const ResultadoMcp eco = chamar(QStringLiteral("mcp__banner__eco"), Json{{"t", 1}});
  EXPECT_EQ(eco.texto, QStringLiteral("eco:{\"t\": 1}"));
  EXPECT_EQ(rodar(std::move(lento)).texto, QStringLiteral("lento fim"));

  // A request's handle cancels its wait; the late answer finds nobody.
  auto *canal = dynamic_cast<CanalProcesso *>(mcp->canais[QStringLiteral("banner")].get());
  // The pointer is borrowed from canais, and the cast gives null if the channel were of another
  // kind.
  ASSERT_TRUE(canal);
  Json chamada = Json::object();
  chamada["name"] = "lento";
  // Asks the channel directly instead of going through executar, because the test needs the
  // request handle itself.
  const auto pedido = canal->pedir(QStringLiteral("tools/call"), chamada);
  pedido->cancelar();
  // Cancelling takes effect at once, without a turn of the event loop: the request is already
  // marked done and carries its message.
  EXPECT_TRUE(pedido->feito);
  EXPECT_EQ(pedido->falha, QStringLiteral("Pedido MCP cancelado."));
  // A count of 1 means that this handle is the last owner. If the channel kept its own reference,
  // an answer arriving later could still reach a cancelled request.
  EXPECT_EQ(pedido.use_count(), 1) << "the channel let go of it";
  // The channel has to go on serving calls after a cancellation.
  EXPECT_EQ(chamar(QStringLiteral("mcp__banner__eco"), Json{{"t", 2}}).texto, QStringLiteral("eco:{\"t\": 2}"));

  // A schema that is not an object is offered as the default object.
  for (const FerramentaSpec &f : mcp->especsPara({QStringLiteral("banner")}))
    EXPECT_TRUE(f.parametros.is_object() && f.parametros.contains("type")) << f.nome.toStdString();

  // "capabilities": "yes" fails the opening.
  EXPECT_TRUE(rodar(mcp->adicionar(local(QStringLiteral("Caps"), comandoSubstituto("capacidades")), true)));
  // A failed opening leaves no record behind under the slug.
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("caps")));
}

// A process that exits mid-call fails that call and drops its channel; the
// next call starts a new process. Closing ends the whole tree.
TEST_F(StdioMcp, ProcessoQueMorreReconectaNaProximaChamadaENadaFicaRodando) {
  const QString pidFilho = temporaria(QStringLiteral("filho.pid"));
  // The shell starts a sleep in the background, writes its pid to the file and then, through exec,
  // becomes the server. The pid of the channel is thus the server's own, and the sleep is a child
  // that would outlive it if only that one process were ended. Its 300 seconds are far longer than
  // the waits here, so it does not vanish by itself.
  ligar(QStringLiteral("Morre"), QStringLiteral("sleep 300 & echo $! > ") + citar(pidFilho) + QStringLiteral("; exec ") +
                                     comandoSubstituto(""));
  const qint64 primeiro = pidDe(*mcp, QStringLiteral("morre"));
  ASSERT_TRUE(vivo(primeiro));
  int notificacoes = 0;
  QObject::connect(mcp.get(), &Mcp::mudou, [&] { ++notificacoes; });
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_EQ(falhaDe(QStringLiteral("mcp__morre__morrer")), QStringLiteral("O processo MCP terminou."));
  // The call has to fail because the exit was noticed, not because some long wait ran out.
  EXPECT_LT(relogio.elapsed(), 10000);
  // The state may change slightly after the call has failed, so it is polled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado(QStringLiteral("morre")) == EstadoMcp::erro; }, 5000));
  EXPECT_TRUE(mcp->erroDe(*mcp->porSlug(QStringLiteral("morre"))).contains(QStringLiteral("O processo MCP terminou.")));
  // Uses count and not indexing, which would create the entry it is checking for.
  EXPECT_FALSE(mcp->canais.count(QStringLiteral("morre")));
  EXPECT_GE(notificacoes, 1);

  EXPECT_TRUE(chamar(QStringLiteral("mcp__morre__eco"), Json{{"t", "de novo"}}).texto.contains(QStringLiteral("de novo")));
  const qint64 segundo = pidDe(*mcp, QStringLiteral("morre"));
  EXPECT_NE(segundo, primeiro);
  // The restart ran the whole command again and overwrote the file, so this is the sleep of the
  // second start.
  QFile f(pidFilho);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const qint64 neto = f.readAll().trimmed().toLongLong();
  ASSERT_TRUE(vivo(neto));

  // Switching off ends the shell and what it started; so do removing and
  // closing everything at exit.
  rodar(mcp->alternar(*mcp->porSlug(QStringLiteral("morre")), false));
  // Signals take effect asynchronously, so both processes get up to five seconds to go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(segundo) && !vivo(neto); }, 5000));
  EXPECT_FALSE(vivo(primeiro));
  // Reads the file anew after each start, since each start rewrites it. An unopened file gives 0,
  // which vivo reports as not running, so the assertions after it fail.
  const auto netoDe = [&] {
    QFile g(pidFilho);
    return g.open(QIODevice::ReadOnly) ? g.readAll().trimmed().toLongLong() : 0;
  };
  rodar(mcp->alternar(*mcp->porSlug(QStringLiteral("morre")), true));
  // Waits for the ready state, because the pids read next belong to the process being started.
  ASSERT_TRUE(esperarEstado(QStringLiteral("morre"), EstadoMcp::pronto));
  const qint64 terceiro = pidDe(*mcp, QStringLiteral("morre"));
  const qint64 neto3 = netoDe();
  ASSERT_TRUE(vivo(terceiro) && vivo(neto3));
  rodar(mcp->remover(*mcp->porSlug(QStringLiteral("morre"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(terceiro) && !vivo(neto3); }, 5000));
  // Removing took the record away, so the server is added again under the same name for the last
  // way of closing.
  ligar(QStringLiteral("Morre"), QStringLiteral("sleep 300 & echo $! > ") + citar(pidFilho) + QStringLiteral("; exec ") +
                                     comandoSubstituto(""));
  const qint64 quarto = pidDe(*mcp, QStringLiteral("morre"));
  const qint64 neto4 = netoDe();
  ASSERT_TRUE(vivo(quarto) && vivo(neto4));
  rodar(mcp->fecharTodos());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(quarto) && !vivo(neto4); }, 5000));
  // Closing everything keeps the record, whose state now reads as switched off.
  EXPECT_EQ(estado(QStringLiteral("morre")), EstadoMcp::desligado);
}

// A name of symbols only gives the empty slug; such a record still works.
TEST_F(StdioMcp, SlugVazio) {
  ligar(QStringLiteral("!!!"), comandoSubstituto(""));
  // With nothing between them, the two separators meet: "mcp__" and "__eco" become "mcp____eco",
  // which still has to split correctly.
  EXPECT_EQ(chamar(QStringLiteral("mcp____eco"), Json{{"t", 2}}).texto, QStringLiteral("eco:{\"t\": 2}"));
}

// A flood of list-changed notices costs a few refreshes; a 50 MB line is
// dropped and the answer after it still arrives; 10,000 tools over 20 pages.
TEST_F(StdioMcp, EnxurradaLinhaEnormeEMuitasFerramentas) {
  ligar(QStringLiteral("Avisos"), comandoSubstituto("avisos"));
  EXPECT_EQ(chamar(QStringLiteral("mcp__avisos__enxurrada")).texto, QStringLiteral("inundou"));
  const QString contagem = chamar(QStringLiteral("mcp__avisos__contar")).texto;
  // Reads the number after the first "=" up to the next space: "x=3 y=7" gives 3. Text that does
  // not parse gives 0 and fails the lower bound.
  const int listagens = contagem.section(u'=', 1, 1).section(u' ', 0, 0).toInt();
  // At least two listings are required, the one at opening and one refresh. The upper bound shows
  // that notices are gathered together and do not each cause a refresh.
  EXPECT_GE(listagens, 2);
  EXPECT_LE(listagens, 4) << contagem.toStdString();

  console::Captura captura;
  EXPECT_EQ(chamar(QStringLiteral("mcp__avisos__linhao")).texto, QStringLiteral("depois do linhao"));
  // The dropped line is reported once, not once for each piece of it that is read.
  EXPECT_EQ(captura.contar(QStringLiteral("sem quebra; descartada")), 1);

  // An answer of four images is decoded off the event loop's thread, in its
  // place among the lines around it.
  const ResultadoMcp imagens = chamar(QStringLiteral("mcp__avisos__imagens"));
  ASSERT_EQ(imagens.imagens.size(), 4);
  // Four of these make 20 million base64 characters in one answer. The echo that follows must
  // still get its own reply.
  EXPECT_EQ(imagens.imagens[3].b64.size(), 5000000);
  EXPECT_EQ(chamar(QStringLiteral("mcp__avisos__eco"), Json{{"t", 3}}).texto, QStringLiteral("eco:{\"t\": 3}"));

  ligar(QStringLiteral("Muitas"), comandoSubstituto("muitas"));
  // At 10,000 tools over 20 pages, stopping at the first page would fall far short of this number.
  EXPECT_EQ(mcp->ferramentasDe(*mcp->porSlug(QStringLiteral("muitas"))).size(), 10000);
}

// Names the vendors refuse are offered under an alias that maps back.
TEST_F(StdioMcp, NomesForaDaRegraDoFornecedorGanhamApelido) {
  ligar(QStringLiteral("Nomes"), comandoSubstituto("nomes"));
  QMap<QString, QString> porDescricao;
  const auto specs = mcp->especsPara({QStringLiteral("nomes")});
  QStringList nomes;
  for (const FerramentaSpec &f : specs) {
    EXPECT_TRUE(nomeAceitoPeloFornecedor(f.nome)) << f.nome.toStdString();
    nomes << f.nome;
  }
  // This tool's own name contains the separator. The split has to stop after the slug, giving
  // "nomes" and "a__b".
  EXPECT_TRUE(nomes.contains(QStringLiteral("mcp__nomes__a__b")));
  // The alias is computed from the full name, so the test can find it without searching by
  // description.
  const QString apelido = apelidoDeFerramenta(QStringLiteral("mcp__nomes__ação"));
  ASSERT_TRUE(nomes.contains(apelido));
  EXPECT_TRUE(mcp->minha(apelido));
  EXPECT_EQ(mcp->nomeCurto(apelido), QStringLiteral("ação"));
  // The substitute answers with the tool name it received, so this prefix proves that the alias
  // was turned back before sending.
  EXPECT_TRUE(chamar(apelido).texto.startsWith(QStringLiteral("ação:")));
  EXPECT_TRUE(chamar(QStringLiteral("mcp__nomes__a__b")).texto.startsWith(QStringLiteral("a__b:")));
  // The other reason for an alias is length: the 12 characters of the prefix plus 300 make 312,
  // and the server must still receive all 300.
  EXPECT_TRUE(chamar(apelidoDeFerramenta(QStringLiteral("mcp__nomes__") + QString(300, u'x'))).texto.startsWith(QString(300, u'x')));
}

// A command that does not exist ends in the error state at once.
TEST_F(StdioMcp, ComandoInexistente) {
  QElapsedTimer relogio;
  relogio.start();
  const auto erro = rodar(mcp->adicionar(local(QStringLiteral("Nada"), QStringLiteral("/nao/existe/servidor-mcp")), true));
  ASSERT_TRUE(erro);
  // A command that cannot run is reported with the same text as a process that ended.
  EXPECT_EQ(*erro, QStringLiteral("O processo MCP terminou."));
  EXPECT_LT(relogio.elapsed(), 10000);
  // As with any failed opening, no record is kept.
  EXPECT_TRUE(mcp->servidores.isEmpty());
}

// server-memory keeps what it is told in the file the command names, and a
// destructive tool of it asks for the one-time confirmation.
TEST_F(StdioMcp, ServerMemoryGuardaNoArquivoDaPastaDeTeste) {
  PRECISA_DE_NODE();
  const QString arquivo = temporaria(QStringLiteral("memoria.jsonl"));
  // The assignment before the command sets the variable for that command alone, and citar quotes
  // the path for the shell.
  ASSERT_NO_FATAL_FAILURE(ligar(QStringLiteral("Memoria"), QStringLiteral("MEMORY_FILE_PATH=") + citar(arquivo) +
                                                               QLatin1Char(' ') + comandoNpm("server-memory")));
  Json entidade = Json::object();
  entidade["name"] = "Vexora";
  entidade["entityType"] = "programa";
  entidade["observations"] = Json::array({"fala português"});
  const ResultadoMcp criado = chamar(QStringLiteral("mcp__memoria__create_entities"), Json{{"entities", Json::array({entidade})}});
  EXPECT_TRUE(criado.texto.contains(QStringLiteral("Vexora")));
  EXPECT_TRUE(chamar(QStringLiteral("mcp__memoria__read_graph")).texto.contains(QStringLiteral("fala português")));
  // Reading the file directly shows that the server wrote where the command told it to, and did
  // not merely answer from memory.
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Vexora"));

  QStringList confirmadas;
  for (const FerramentaMcp &t : mcp->ferramentasDe(*mcp->porSlug(QStringLiteral("memoria"))))
    if (t.pedeConfirmacao) confirmadas << t.nome;
  EXPECT_TRUE(confirmadas.contains(QStringLiteral("delete_entities"))) << confirmadas.join(u',').toStdString();
  // With the gate asking, the question carries the confirmation mark.
  rodar(permissoes->definir(Capacidade::mcp, Permissao::perguntar));
  QString pergunta;
  // Stands in for the user: it records the question and answers no. Both variables are locals of
  // this test, so the callback must not be called after it ends.
  permissoes->aoPedirAutorizacao = [&](Capacidade, QString texto) -> QCoro::Task<std::optional<bool>> {
    pergunta = texto;
    co_return false;
  };
  EXPECT_TRUE(falhaDe(QStringLiteral("mcp__memoria__delete_entities"), Json{{"entityNames", Json::array({"Vexora"})}}).size() > 0);
  // The mark comes first, then the server's display name and the tool's short name, not the mcp__
  // form.
  EXPECT_TRUE(pergunta.startsWith(QStringLiteral("[CONFIRMAÇÃO OBRIGATÓRIA — ação externa sensível]\nMemoria: delete_entities ")))
      << pergunta.toStdString();
  // Refused: nothing was deleted.
  rodar(permissoes->definir(Capacidade::mcp, Permissao::permitir));
  // The gate was set back to allowing just before; otherwise this read would itself be refused by
  // the callback above.
  EXPECT_TRUE(chamar(QStringLiteral("mcp__memoria__read_graph")).texto.contains(QStringLiteral("fala português")));
}
