// vexora-servico-local: the account service's stand-in as a program, for
// running the client against this computer.
//   vexora-servico-local [--porta N] [--pasta DIR] [--conta e-mail:senha[:nome]]...
//                        [--limite-do-convidado N] [--pareamento e-mail:id:segredo[:conversa]]...
// Listens on 127.0.0.1 only. The state lives in DIR/estado.json, written
// whole (to a temporary file, then renamed) after every change; the key the
// SSH key vault seals with, in DIR/cofre-ssh.chave. Each request
// gives one console line with its method, path and status: never a body,
// a query or a key.
// A test drives the messenger through JSON lines on standard input, each
// answered by one line "[servico] controle N {...}" (N counts the lines):
//   {"op": "mensageiro_contas", "email", "contas": [...], "limite"?}
//   {"op": "mensageiro_injetar", "email", "evento": {...}, "aparelho"?}
//   {"op": "mensageiro_ler", "email"}: {"aparelhos": {id: {"chave_bytes",
//       "chave_sha256", "fila", "polls"}}} (a digest, never the key itself)
//   {"op": "mensageiro_enviados"}: {"enviados": [the bodies of "texto"], "notas": [those of "nota"]}
//   {"op": "mensageiro_ia", "sugestoes": [...], "resumo"}: what "/ia/sugerir"
//       and "/ia/resumir" answer from now on
//   {"op": "mensageiro_midia", "conta", "id", "base64"}: the bytes of a media id
//   {"op": "mensageiro_janelas", "conta", "janelas": {conversa: seconds left}, "recebendo"?}:
//       what ".../janelas" answers from now on ("recebendo" true unless given)
//   {"op": "mensageiro_atribuicoes", "conta", "atribuicoes": {conversa: {"id" | "email", "nome"}}}:
//       what ".../atribuicoes" answers from now on
//   {"op": "mensageiro_presenca", "email", "presenca": {conta: {conversa: {"nome"}}}}: who is
//       answering, carried by the queue's next answers
//   {"op": "mensageiro_membros", "conta", "membros": [{"id" | "email", "nome", "papel"}]}
//   {"op": "mensageiro_equipe", "email", "equipe": [{"id" | "email", "nome"}]}
//       the person's team on the service, where an inbox's candidates come from
//   {"op": "mensageiro_relatorio", "relatorio": {...}}: the answer of "/relatorio"
//   {"op": "mensageiro_recusar_equipe", "texto"}: people changes and leaving
//       refused with it ("" accepts again)
//   {"op": "mensageiro_equipe_ler"}: {"mudancas", "renomeacoes", "atribuicoes",
//       "anexos" (without their bytes), "consultas_do_relatorio"}
//   {"op": "mensageiro_anexo", "indice"}: that attachment's record with its
//       bytes as "base64", in the order they arrived
//   {"op": "modelo_passos", "passos": [{"texto"} | {"ferramenta", "argumentos"}]}
//       the house model's next steps for the requests that offer tools
//   {"op": "modelo_pedidos"}: {"pedidos": [{"ferramentas": [names],
//       "resultados": [the tool results it carried]}]}
//   {"op": "automacao_executar_agora", "email", "id"}: {"ok"}: another device of
//       the account asks for that automation's immediate run
//   {"op": "casa", "email"}: {"pedidos", "chamadas"}: the house tool server's
//       requests under that account's keys, and its tool calls
//   {"op": "cofre_ssh", "email"}: {"chaves": {connection id: {"host", "porta",
//       "usuario", "chave_sha256", "senha_sha256"}}}: the SSH key vault as the
//       digests of what its seals hold (never the key itself)
//   {"op": "avisos", "email", "avisos": [...]}: notices added as given
//   {"op": "avisos_ler", "email"}: {"avisos": [the inbox as kept]}
//   {"op": "pagamentos", "email", "cobrancas": [...], "assinatura"?: {...}}
//   {"op": "comprovante", "email", "id", "comprovante": {...}}
//   {"op": "papel", "email", "papel"}: the account's role from now on (an
//       administrator demoted while the program runs)
// and the account's conversations:
//   {"op": "eventos_encerrar"}: every open event stream ends, as a server
//       restart ends them
//   {"op": "roteirizar", "rota": "METHOD /path" | "METHOD /prefix/*",
//       "status", "vezes"?}: the next requests of that route answered with
//       that status (a 409 in the service's own words)
//   {"op": "resposta_lenta", "pedacos", "intervalo_ms"}: the house model's
//       streamed answers cut into that many pieces, that far apart
//   {"op": "outro_aparelho_cria", "email", "titulo", "mensagens": [...]}:
//       {"id"}, a conversation another device started
//   {"op": "outro_aparelho_renomeia", "email", "id", "titulo"}
//   {"op": "equipe_ia_comecar", "email", "sala"}: {"ok"}: in the shared AI
//       room titled "sala" of one of the person's teams, the AI takes the
//       first waiting prompt ("rodando") and its answer shows "escrevendo";
//       until then every prompt waits "na_fila"
//   {"op": "equipe_postar", "email", "sala", "texto"}: {"id"}: the person's
//       prompt in that room, as their client would send it
//   {"op": "equipe_ia_terminar", "email", "sala", "markdown", "estado"?,
//       "pausada"?}: {"ok"}: the running prompt's answer ends with "markdown"
//       ("estado" "pronta", or "recusado" / "erro"; "pausada" pauses the room)
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/mensageiro_falso.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/caixa_do_executor.h"
#include "tools/servico/social_falso.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

int postadasPeloControle = 0;  // the driver's sends, each with a cid of its own

void linha(const QString &t) {
  std::printf("[servico] %s\n", qPrintable(t));
  std::fflush(stdout);
}

// An unreadable state is kept aside and the service starts empty.
void carregar(ServicoDaConta &servico, const QString &arquivo) {
  QFile f(arquivo);
  if (!f.exists()) return;
  QJsonParseError erro{};
  const QJsonDocument doc = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &erro) : QJsonDocument();
  f.close();
  if (doc.isObject() && servico.restaurar(doc.object())) return;
  const QString aparte = arquivo + QStringLiteral(".ilegivel-") + QString::number(QDateTime::currentSecsSinceEpoch());
  QFile::rename(arquivo, aparte);
  linha(QStringLiteral("estado ilegível guardado em %1; começando vazio").arg(aparte));
}

bool gravar(const ServicoDaConta &servico, const QString &arquivo) {
  QSaveFile f(arquivo);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QJsonDocument(servico.estado()).toJson(QJsonDocument::Compact));
  return f.commit();
}

QJsonObject controlar(ServicoDaConta &servico, const QJsonObject &c) {
  const QString op = c.value(QStringLiteral("op")).toString();
  if (op == u"modelo_passos") {
    for (const QJsonValue &v : c.value(QStringLiteral("passos")).toArray()) servico.passosDoModelo.push_back(v.toObject());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"modelo_pedidos") {
    QJsonArray pedidos;
    for (const QJsonObject &corpo : std::as_const(servico.pedidosComFerramentas)) {
      QJsonArray ferramentas, resultados;
      for (const QJsonValue &f : corpo.value(QStringLiteral("tools")).toArray())
        ferramentas.append(f.toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("name")));
      for (const QJsonValue &m : corpo.value(QStringLiteral("messages")).toArray())
        if (m.toObject().value(QStringLiteral("role")).toString() == u"tool")
          resultados.append(m.toObject().value(QStringLiteral("content")));
      pedidos.append(QJsonObject{{QStringLiteral("ferramentas"), ferramentas}, {QStringLiteral("resultados"), resultados}});
    }
    return {{QStringLiteral("pedidos"), pedidos}};
  }
  if (op == u"eventos_encerrar") {
    servico.encerrarEventos();
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"roteirizar") {
    const int status = c.value(QStringLiteral("status")).toInt();
    QByteArray corpo;
    if (status == 409)
      corpo = QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("conflict")},
                                                     {QStringLiteral("message"), QStringLiteral("a conversa mudou")}}}})
                  .toJson(QJsonDocument::Compact);
    servico.roteirizar(c.value(QStringLiteral("rota")).toString(),
                       ServicoDaConta::Resposta::de(status, corpo).repetida(c.value(QStringLiteral("vezes")).toInt(1)));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"resposta_lenta") {
    servico.pedacosDaResposta = std::clamp(c.value(QStringLiteral("pedacos")).toInt(3), 1, 1000);
    servico.intervaloDosPedacosMs = std::clamp(c.value(QStringLiteral("intervalo_ms")).toInt(0), 0, 60000);
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_ia") {
    servico.mensageiro().sugestoes = c.value(QStringLiteral("sugestoes")).toArray();
    servico.mensageiro().resumo = c.value(QStringLiteral("resumo")).toString();
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_midia") {
    servico.mensageiro().definirMidia(c.value(QStringLiteral("conta")).toString(), c.value(QStringLiteral("id")).toString(),
                                      QByteArray::fromBase64(c.value(QStringLiteral("base64")).toString().toLatin1()));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_janelas") {
    servico.mensageiro().definirJanelas(c.value(QStringLiteral("conta")).toString(), c.value(QStringLiteral("janelas")).toObject(),
                                        c.value(QStringLiteral("recebendo")).toBool(true));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_enviados") {
    QJsonArray enviados;
    QJsonArray notas;
    for (const QJsonObject &e : std::as_const(servico.mensageiro().enviados)) enviados.append(e);
    for (const QJsonObject &n : std::as_const(servico.mensageiro().notas)) notas.append(n);
    return {{QStringLiteral("enviados"), enviados}, {QStringLiteral("notas"), notas}};
  }
  // A member named by e-mail is that account's user id.
  const auto membros = [&servico](const QJsonArray &lista) {
    QList<MensageiroFalso::Membro> r;
    for (const QJsonValue &v : lista) {
      const QJsonObject o = v.toObject();
      QString id = o.value(QStringLiteral("id")).toString();
      if (o.contains(QStringLiteral("email"))) id = servico.idDe(servico.chaveDe(o.value(QStringLiteral("email")).toString()));
      r.push_back({id, o.value(QStringLiteral("nome")).toString(), o.value(QStringLiteral("papel")).toString()});
    }
    return r;
  };
  if (op == u"mensageiro_membros") {
    servico.mensageiro().definirMembros(c.value(QStringLiteral("conta")).toString(), membros(c.value(QStringLiteral("membros")).toArray()));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_atribuicoes") {
    QJsonObject atribuicoes;
    const QJsonObject dadas = c.value(QStringLiteral("atribuicoes")).toObject();
    for (auto it = dadas.begin(); it != dadas.end(); ++it) {
      const MensageiroFalso::Membro m = membros(QJsonArray{it.value()}).value(0);
      atribuicoes.insert(it.key(), QJsonObject{{QStringLiteral("id"), m.id}, {QStringLiteral("nome"), m.nome}});
    }
    servico.mensageiro().definirAtribuicoes(c.value(QStringLiteral("conta")).toString(), atribuicoes);
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_relatorio") {
    servico.mensageiro().relatorio = c.value(QStringLiteral("relatorio")).toObject();
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_recusar_equipe") {
    servico.mensageiro().recusarEquipe = c.value(QStringLiteral("texto")).toString();
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_equipe_ler") {
    const MensageiroFalso &m = servico.mensageiro();
    const auto lista = [](const QList<QJsonObject> &l) {
      QJsonArray a;
      for (const QJsonObject &o : l) a.append(o);
      return a;
    };
    QJsonArray anexos, consultas;
    for (const MensageiroFalso::Anexo &a : m.anexos) anexos.append(a.meta);
    for (const QUrlQuery &q : m.consultasDoRelatorio) consultas.append(q.toString());
    return {{QStringLiteral("mudancas"), lista(m.mudancasDePessoas)}, {QStringLiteral("renomeacoes"), lista(m.renomeacoes)},
            {QStringLiteral("atribuicoes"), lista(m.atribuicoesFeitas)}, {QStringLiteral("anexos"), anexos},
            {QStringLiteral("consultas_do_relatorio"), consultas}};
  }
  if (op == u"mensageiro_anexo") {
    const QList<MensageiroFalso::Anexo> &anexos = servico.mensageiro().anexos;
    const qsizetype i = c.value(QStringLiteral("indice")).toInt(-1);
    if (i < 0 || i >= anexos.size()) return {{QStringLiteral("erro"), QStringLiteral("anexo desconhecido")}};
    QJsonObject r = anexos[i].meta;
    r.insert(QStringLiteral("base64"), QString::fromLatin1(anexos[i].bytes.toBase64()));
    return r;
  }
  const QString chave = servico.chaveDe(c.value(QStringLiteral("email")).toString());
  if (chave.isEmpty()) return {{QStringLiteral("erro"), QStringLiteral("conta desconhecida")}};
  if (op == u"automacao_executar_agora")
    return {{QStringLiteral("ok"), servico.pedirExecucaoAgora(chave, c.value(QStringLiteral("id")).toString())}};
  if (op == u"avisos") {
    for (const QJsonValue &v : c.value(QStringLiteral("avisos")).toArray()) servico.avisarCom(chave, v.toObject());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"avisos_ler") return {{QStringLiteral("avisos"), servico.avisosDe(chave)}};
  if (op == u"pagamentos") {
    servico.definirPagamentos(chave, c.value(QStringLiteral("cobrancas")).toArray(),
                              c.value(QStringLiteral("assinatura")).toObject());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"comprovante") {
    servico.definirComprovante(chave, c.value(QStringLiteral("id")).toString(), c.value(QStringLiteral("comprovante")).toObject());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"papel") {
    servico.definirPapel(chave, c.value(QStringLiteral("papel")).toString());
    return {{QStringLiteral("ok"), true}};
  }
  const QString pessoa = servico.idDe(chave);
  if (op == u"outro_aparelho_cria")
    return {{QStringLiteral("id"), servico.outroAparelhoCriaConversa(chave, c.value(QStringLiteral("titulo")).toString(),
                                                                     c.value(QStringLiteral("mensagens")).toArray())}};
  if (op == u"outro_aparelho_renomeia")
    return {{QStringLiteral("ok"), servico.outroAparelhoRenomeia(chave, c.value(QStringLiteral("id")).toString(),
                                                                 c.value(QStringLiteral("titulo")).toString())}};
  if (op == u"equipe_ia_comecar" || op == u"equipe_ia_terminar" || op == u"equipe_postar") {
    EquipeFalsa &e = servico.equipe();
    const QString sala = e.salaDeIaChamada(pessoa, c.value(QStringLiteral("sala")).toString());
    if (sala.isEmpty()) return {{QStringLiteral("ok"), false}, {QStringLiteral("erro"), QStringLiteral("sala desconhecida")}};
    if (op == u"equipe_postar")
      return {{QStringLiteral("id"), e.postar(sala, pessoa, {{QStringLiteral("texto"), c.value(QStringLiteral("texto"))},
                                                              {QStringLiteral("cid"), QStringLiteral("controle-%1").arg(++postadasPeloControle)}})
                                         .value(QStringLiteral("id"))}};
    if (op == u"equipe_ia_comecar") return {{QStringLiteral("ok"), e.iaComecar(sala)}};
    return {{QStringLiteral("ok"), e.iaTerminar(sala, c.value(QStringLiteral("markdown")).toString(),
                                                 c.value(QStringLiteral("estado")).toString(QStringLiteral("pronta")),
                                                 c.value(QStringLiteral("pausada")).toString())}};
  }
  MensageiroFalso &m = servico.mensageiro();
  if (op == u"cofre_ssh") return {{QStringLiteral("chaves"), servico.cofreSsh(chave)}};
  if (op == u"casa") {
    const auto [pedidos, chamadas] = servico.pedidosDaCasa(c.value(QStringLiteral("email")).toString());
    return {{QStringLiteral("pedidos"), pedidos}, {QStringLiteral("chamadas"), chamadas}};
  }
  if (op == u"mensageiro_contas") {
    m.definirContas(pessoa, c.value(QStringLiteral("contas")).toArray(), c.value(QStringLiteral("limite")).toInt(3));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_equipe") {
    m.definirEquipeDaPessoa(pessoa, membros(c.value(QStringLiteral("equipe")).toArray()));
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_presenca") {
    m.definirPresenca(pessoa, c.value(QStringLiteral("presenca")).toObject());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_injetar") {
    m.injetar(pessoa, c.value(QStringLiteral("evento")).toObject(), c.value(QStringLiteral("aparelho")).toString());
    return {{QStringLiteral("ok"), true}};
  }
  if (op == u"mensageiro_ler") {
    QJsonObject aparelhos;
    for (const QString &a : m.aparelhosDe(pessoa)) {
      const QByteArray publica = m.chaveDe(pessoa, a);
      aparelhos.insert(a, QJsonObject{{QStringLiteral("chave_bytes"), int(publica.size())},
                                      {QStringLiteral("chave_sha256"),
                                       QString::fromLatin1(QCryptographicHash::hash(publica, QCryptographicHash::Sha256).toHex())},
                                      {QStringLiteral("fila"), m.filaDe(pessoa, a)},
                                      {QStringLiteral("polls"), m.pollsDe(pessoa, a)}});
    }
    return {{QStringLiteral("aparelhos"), aparelhos}};
  }
  return {{QStringLiteral("erro"), QStringLiteral("operação desconhecida")}};
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Stand-in of the account service on 127.0.0.1"));
  args.addHelpOption();
  args.addOption({QStringLiteral("porta"), QStringLiteral("Port on 127.0.0.1 (0: any free)."), QStringLiteral("porta"),
                  QStringLiteral("8765")});
  args.addOption({QStringLiteral("pasta"), QStringLiteral("Folder of the state."), QStringLiteral("pasta")});
  args.addOption({QStringLiteral("conta"), QStringLiteral("An account to have: e-mail:senha[:nome]. Repeatable."),
                  QStringLiteral("conta")});
  args.addOption({QStringLiteral("admin"),
                  QStringLiteral("An administrator account, e-mail:senha[:nome], with the administration's seed."),
                  QStringLiteral("conta")});
  args.addOption({QStringLiteral("contas"), QStringLiteral("Generated accounts the administration lists."),
                  QStringLiteral("n"), QStringLiteral("60")});
  args.addOption({QStringLiteral("volume"),
                  QStringLiteral("Reports and charges answered regardless of \"limite\" (the benchmark's mode)."),
                  QStringLiteral("n"), QStringLiteral("0")});
  args.addOption({QStringLiteral("eventos"), QStringLiteral("History events of the account g1 (with --admin)."),
                  QStringLiteral("n"), QStringLiteral("0")});
  args.addOption({QStringLiteral("equipe"),
                  QStringLiteral("A team of the --conta accounts, the first its owner (kept while the program runs)."),
                  QStringLiteral("nome")});
  args.addOption({QStringLiteral("limite-do-convidado"), QStringLiteral("Answers a guest device has each day."),
                  QStringLiteral("n"), QStringLiteral("10")});
  args.addOption({QStringLiteral("pareamento"),
                  QStringLiteral("An executor pairing a --conta account opened on its panel, "
                                 "e-mail:id:segredo[:conversa] (kept while the program runs). Repeatable."),
                  QStringLiteral("pareamento")});
  args.process(app);

  const QString pasta = args.isSet(QStringLiteral("pasta"))
                            ? args.value(QStringLiteral("pasta"))
                            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                  .filePath(QStringLiteral("vexora/servico-local"));
  if (!QDir().mkpath(pasta)) {
    linha(QStringLiteral("não consegui criar a pasta %1").arg(pasta));
    return 1;
  }
  const QString arquivo = QDir(pasta).filePath(QStringLiteral("estado.json"));

  ServicoDaConta servico;
  servico.guardarPedidos = false;
  // The vault's sealing key lives beside the state, never in it, and lasts
  // as long as the state does.
  {
    QFile k(QDir(pasta).filePath(QStringLiteral("cofre-ssh.chave")));
    if (k.open(QIODevice::ReadOnly) && k.size() == 32) {
      servico.chaveDoCofre = k.readAll();
    } else {
      k.close();
      if (!k.open(QIODevice::WriteOnly | QIODevice::Truncate) || !k.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
          k.write(servico.chaveDoCofre) != 32) {
        linha(QStringLiteral("não consegui gravar a chave do cofre em %1").arg(pasta));
        return 1;
      }
    }
  }
  servico.limiteDoConvidado = std::max(0, args.value(QStringLiteral("limite-do-convidado")).toInt());
  carregar(servico, arquivo);

  QStringList chaves, daEquipe;
  QStringList pedidas = args.values(QStringLiteral("conta"));
  const QStringList admins = args.values(QStringLiteral("admin"));
  pedidas << admins;
  for (const QString &c : std::as_const(pedidas)) {
    const bool admin = admins.contains(c);
    const QStringList partes = c.split(u':');
    if (partes.size() < 2 || !partes[0].contains(u'@') || partes[1].isEmpty()) {
      linha(QStringLiteral("--conta precisa de e-mail:senha[:nome]: %1").arg(partes.value(0)));
      return 2;
    }
    QString chave = servico.chaveDe(partes[0]);
    const bool nova = chave.isEmpty();
    if (nova) {
      chave = servico.criarConta(partes[0], partes[1], partes.mid(2).join(u':'));
      // A device of the account's own, so that its devices page has one to list.
      servico.outroAparelhoRegistraSessao(chave, QStringLiteral("celular"), QStringLiteral("Celular"),
                                          QStringLiteral("android"));
    }
    if (admin) servico.definirPapel(chave, QStringLiteral("admin"));
    daEquipe << servico.idDe(chave);
    chaves << QStringLiteral("conta %1%2: chave %3")
                  .arg(partes[0].trimmed().toLower(), nova ? QString() : QStringLiteral(" (já existia)"), chave);
  }
  if (!gravar(servico, arquivo)) {
    linha(QStringLiteral("não consegui gravar %1").arg(arquivo));
    return 1;
  }
  // What an administrator finds: generated accounts, a charge of each kind,
  // reports of every state and a month of answer ratings.
  if (!admins.isEmpty()) {
    AdministracaoFalsa &adm = servico.administracao();
    adm.gerarContas(args.value(QStringLiteral("contas")).toInt());
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    auto fatura = [&](const char *id, const char *nome, const char *plano, qint64 antes, int valor,
                      const char *st) -> QJsonValue {
      QJsonObject f;
      f[QStringLiteral("id")] = QString::fromLatin1(id);
      f[QStringLiteral("nome")] = QString::fromUtf8(nome);
      f[QStringLiteral("email")] = QString(QString::fromLatin1(id) + QStringLiteral("@correio.example.org"));
      f[QStringLiteral("plano_nome")] = QString::fromUtf8(plano);
      if (antes >= 0) f[QStringLiteral("criado_em")] = agora - antes;
      f[QStringLiteral("valor_centavos")] = valor;
      f[QStringLiteral("status")] = QString::fromLatin1(st);
      return f;
    };
    adm.faturas = QJsonArray{fatura("f1", "Ana Souza", "Pro", 3600, 4990, "pending"),
                             fatura("f2", "Bruno Lima", "Plus", 86400, 990, "waiting"),
                             fatura("f3", "Carla Dias", "Pro Anual", 5 * 86400, 2990, "paid"),
                             fatura("f4", "Diego Alves", "Plus", 40 * 86400, 990, "expired"),
                             fatura("f5", "Elisa Rocha", "Pro", -1, 4990, "refunded")};
    auto iso = [&](qint64 antes) { return QDateTime::fromSecsSinceEpoch(agora - antes, Qt::UTC).toString(Qt::ISODate); };
    auto relato = [&](const char *id, const char *titulo, const char *descricao, const char *origem, qint64 antes) {
      return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                         {QStringLiteral("titulo"), QString::fromUtf8(titulo)},
                         {QStringLiteral("descricao"), QString::fromUtf8(descricao)},
                         {QStringLiteral("solicitante"), QStringLiteral("ana@correio.example.org")},
                         {QStringLiteral("origem"), QString::fromLatin1(origem)},
                         {QStringLiteral("fluxo"), QStringLiteral("entrar")},
                         {QStringLiteral("criado_em"), iso(antes)}};
    };
    QJsonObject r1 = relato("r1", "Login falhou", "Login falhou no celular depois da troca de senha.", "zade-vexora-ia", 90);
    r1[QStringLiteral("prioridade")] = QStringLiteral("alta");
    QJsonObject r2 = relato("r2", "Tela branca ao abrir", "Abre e fica branca.", "app-automatico", 3 * 3600);
    r2[QStringLiteral("dossie")] = QStringLiteral("D-12");
    QJsonObject r3 = relato("r3", "Anexo some", "O anexo some ao enviar.", "zade-vexora-ia", 30 * 3600);
    r3[QStringLiteral("aprovado")] = true;
    QJsonObject r4 = relato("r4", "Tema escuro", "Contraste baixo.", "zade-vexora-ia", 3 * 86400);
    r4[QStringLiteral("status")] = QStringLiteral("done");
    adm.relatos = QJsonArray{r1, r2, r3, r4, relato("r5", "De outro app", "Outro produto.", "outro-app", 10 * 86400)};
    auto nota = [](int dias, bool up, const char *modelo, const char *motivo) {
      QJsonObject a{{QStringLiteral("dias_atras"), dias},       {QStringLiteral("up"), up},
                    {QStringLiteral("model"), QString::fromLatin1(modelo)}, {QStringLiteral("provider"), QStringLiteral("vexora")},
                    {QStringLiteral("platform"), QStringLiteral("windows")}, {QStringLiteral("mode"), QStringLiteral("chat")}};
      if (*motivo) a[QStringLiteral("reason")] = QString::fromLatin1(motivo);
      return a;
    };
    adm.avaliacoes = QJsonArray{nota(1, true, "gpt-4o", ""),       nota(2, true, "gpt-4o", ""),
                                nota(3, false, "unknown", "looped"), nota(10, true, "", ""),
                                nota(20, true, "claude-sonnet", ""), nota(60, false, "claude-sonnet", "too_slow")};
    adm.volume = args.value(QStringLiteral("volume")).toInt();
    adm.semearAtividade();
  }
  // The account record's rarer cases: an account whose id would move a
  // request elsewhere, one whose detail asks for the compact record, and
  // one with a long history (--eventos).
  if (!admins.isEmpty()) {
    AdministracaoFalsa &adm = servico.administracao();
    adm.contas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("x/../../aviso")},
                                  {QStringLiteral("nome"), QStringLiteral("Conta com barras")},
                                  {QStringLiteral("email"), QStringLiteral("barras@correio.example.org")},
                                  {QStringLiteral("papel"), QStringLiteral("user")}});
    adm.contas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("legada")},
                                  {QStringLiteral("nome"), QStringLiteral("Conta antiga")},
                                  {QStringLiteral("email"), QStringLiteral("antiga@correio.example.org")},
                                  {QStringLiteral("papel"), QStringLiteral("user")}});
    adm.contaLegada = QStringLiteral("legada");
    if (const int n = args.value(QStringLiteral("eventos")).toInt(); n > 0) adm.gerarHistorico(QStringLiteral("g1"), n);
  }
  if (args.isSet(QStringLiteral("equipe")) && !daEquipe.isEmpty()) {
    const QString equipe = servico.equipe().criarEquipe(daEquipe.first(), args.value(QStringLiteral("equipe")));
    for (const QString &id : daEquipe.mid(1)) servico.equipe().adicionarMembro(equipe, id);
    chaves << QStringLiteral("equipe %1: %2").arg(args.value(QStringLiteral("equipe")), equipe);
  }

  for (const QString &par : args.values(QStringLiteral("pareamento"))) {
    const QStringList partes = par.split(u':');
    const QString chave = servico.chaveDe(partes.value(0).trimmed().toLower());
    if (partes.size() < 3 || partes.size() > 4 || partes[1].isEmpty() || partes[2].isEmpty() || chave.isEmpty() ||
        !servico.abrirPareamento(chave, partes[1], partes[2], partes.value(3))) {
      linha(QStringLiteral("--pareamento precisa de e-mail:id:segredo[:conversa] de uma --conta: %1").arg(partes.value(0)));
      return 2;
    }
    // Never the secret.
    chaves << QStringLiteral("pareamento %1 da conta %2").arg(partes[1], partes[0].trimmed().toLower());
  }

  // One write per turn of the event loop, however many changes it made.
  QTimer escrita;
  escrita.setSingleShot(true);
  escrita.setInterval(0);
  QObject::connect(&escrita, &QTimer::timeout, &servico, [&] {
    if (!gravar(servico, arquivo)) linha(QStringLiteral("não consegui gravar %1").arg(arquivo));
  });
  QObject::connect(&servico, &ServicoDaConta::estadoMudou, &escrita, qOverload<>(&QTimer::start));
  // The e-mail a social login's ownership proof would carry.
  servico.social().aoMandarCodigo = [](const QString &email, const QString &codigo) {
    linha(QStringLiteral("código do e-mail para %1: %2").arg(email, codigo));
  };
  QObject::connect(&servico, &ServicoDaConta::atendido, &servico,
                   [](const QByteArray &metodo, const QByteArray &caminho, int status) {
                     linha(QString::fromLatin1(metodo + ' ' + caminho + ' ') +
                           (status ? QString::number(status) : QStringLiteral("(sem resposta)")));
                   });

  // The test's controls, one JSON line each; none once the input ends.
  QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pendente;
  int controles = 0;
  QObject::connect(&entrada, &QSocketNotifier::activated, &servico, [&] {
    char bloco[65536];
    const ssize_t n = ::read(STDIN_FILENO, bloco, sizeof bloco);
    if (n <= 0) {
      entrada.setEnabled(false);
      return;
    }
    pendente.append(bloco, qsizetype(n));
    // A line past 16 MiB is no control of a test.
    if (pendente.size() > (qsizetype(16) << 20)) pendente.clear();
    for (qsizetype fim; (fim = pendente.indexOf('\n')) >= 0;) {
      const QByteArray l = pendente.left(fim).trimmed();
      pendente.remove(0, fim + 1);
      if (l.isEmpty()) continue;
      const QJsonDocument d = QJsonDocument::fromJson(l);
      const QJsonObject r = d.isObject() ? controlar(servico, d.object())
                                         : QJsonObject{{QStringLiteral("erro"), QStringLiteral("linha não é um objeto JSON")}};
      // Written before the answer: a test that reads the state file once
      // answered reads what the control changed.
      if (escrita.isActive()) {
        escrita.stop();
        if (!gravar(servico, arquivo)) linha(QStringLiteral("não consegui gravar %1").arg(arquivo));
      }
      linha(QStringLiteral("controle %1 %2").arg(++controles).arg(QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact))));
    }
  });

  if (!servico.ouvir(quint16(args.value(QStringLiteral("porta")).toUInt()))) {
    linha(QStringLiteral("não consegui ouvir na porta %1").arg(args.value(QStringLiteral("porta"))));
    return 1;
  }
  // The address last: whoever waits for it has the keys already.
  for (const QString &c : chaves) linha(c);
  linha(QStringLiteral("ouvindo em %1 (estado em %2)").arg(servico.baseUrl(), arquivo));
  const int r = app.exec();
  gravar(servico, arquivo);
  return r;
}
