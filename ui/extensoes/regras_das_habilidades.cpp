/*
 * Turns the JSON entries of a catalogue into what the screens show, and form fields into request
 * bodies. The first namespace reads flags and texts from an entry and derives its icon, status,
 * row or card ending and grid section, with integrated entries counted as active whatever their
 * flags say. The second sorts connections into provider groups, words their buttons by provider
 * name, builds the bodies for WhatsApp, database and e-mail, and reduces replies to verdict
 * strings. Provider names are plain strings compared exactly in many places, so renaming one means
 * changing each comparison. The functions keep no state beyond constant tables.
 */
#include "ui/extensoes/regras_das_habilidades.h"

#include "core/shell/idioma.h"

#include <QHash>
#include <algorithm>

namespace habilidades {

// Passes false as the fallback, so a flag the entry lacks reads as off.
bool verdade(const Json &e, const char *campo) { return json::booleano(e, campo, false); }

QString categoriaDe(const Json &e) { return json::comoTexto(e, "categoria", QStringLiteral("habilidade")); }

QString idDe(const Json &e) { return json::comoTexto(e, "id", QString()); }

QString textoDe(const Json &e, const char *campo) { return json::comoTexto(e, campo, QString()); }

QString semException(QString texto) {
  // 11 is the length of "Exception: " with its space. Only one leading prefix goes: "Exception:
  // Exception: x" becomes "Exception: x".
  if (texto.startsWith(QLatin1String("Exception: "))) texto.remove(0, 11);
  return texto;
}

// An empty or blank search matches everything. Only the search is trimmed; inner spaces must match
// as typed.
bool corresponde(const QString &busca, const QString &texto) {
  const QString q = busca.trimmed().toLower();
  return q.isEmpty() || texto.toLower().contains(q);
}

QString textoDeBusca(const Json &e) {
  return textoDe(e, "nome") + u' ' + textoDe(e, "descricao") + u' ' + textoDe(e, "conta");
}

// Narrows only for the category and filter pairs named here. Any other filter, or another
// category, lets the entry through, so an unknown filter shows everything instead of an empty
// list.
bool passaFiltro(const QString &categoria, const QString &filtro, const Json &e) {
  if (categoria == u"habilidade") {
    if (filtro == u"ativas") return verdade(e, "ligada");
    if (filtro == u"disponiveis") return verdade(e, "disponivel");
  } else if (categoria == u"conexao") {
    if (filtro == u"conectado") return verdade(e, "conectado");
    if (filtro == u"desconectado") return !verdade(e, "conectado");
  }
  return true;
}

QString icone(const QString &id) {
  // The local t is this table and hides the translating function t() used by the labels further
  // down. An id without a row gets the generic "peca".
  static const QHash<QString, QString> t = {
      {QStringLiteral("internet"), QStringLiteral("navegador")},
      {QStringLiteral("visao"), QStringLiteral("imagem")},
      {QStringLiteral("memoria"), QStringLiteral("iaLocal")},
      {QStringLiteral("audio"), QStringLiteral("microfone")},
      {QStringLiteral("google_agenda"), QStringLiteral("agenda")},
      {QStringLiteral("google_contatos"), QStringLiteral("pessoa")},
      {QStringLiteral("google_gmail"), QStringLiteral("mensagens")},
      {QStringLiteral("google_tarefas"), QStringLiteral("tarefas")},
      {QStringLiteral("google_drive"), QStringLiteral("arquivo")},
      {QStringLiteral("google_docs"), QStringLiteral("arquivo")},
      {QStringLiteral("email_privado"), QStringLiteral("mensagens")},
      {QStringLiteral("database_read"), QStringLiteral("servidor")},
      {QStringLiteral("google_sheets"), QStringLiteral("grafico")},
      {QStringLiteral("microsoft_excel"), QStringLiteral("grafico")},
      {QStringLiteral("google_slides"), QStringLiteral("reproduzir")},
      {QStringLiteral("microsoft_powerpoint"), QStringLiteral("reproduzir")},
      {QStringLiteral("microsoft_word"), QStringLiteral("arquivo")},
      {QStringLiteral("github"), QStringLiteral("ramo")},
      {QStringLiteral("cloudflare"), QStringLiteral("nuvem")},
      {QStringLiteral("facebook"), QStringLiteral("navegador")},
      {QStringLiteral("instagram"), QStringLiteral("navegador")},
  };
  return t.value(id, QStringLiteral("peca"));
}

// Looks the long description up by entry id and returns the Portuguese text without passing it
// through t(); an id without a row gets the general sentence at the end.
QString detalhe(const QString &id) {
  static const QHash<QString, QString> t = {
      {QStringLiteral("internet"),
       QStringLiteral("A IA procura na internet antes de responder quando a pergunta é sobre algo recente. O que ela "
                      "procura sai daqui como texto de busca; o resultado entra na resposta.")},
      {QStringLiteral("visao"), QStringLiteral("A IA enxerga as imagens que você anexa. A foto vai para o provedor do "
                                               "modelo escolhido para ser lida.")},
      {QStringLiteral("memoria"), QStringLiteral("A IA anota o que vale lembrar de você entre conversas e usa nas "
                                                 "próximas. Você vê e apaga tudo em Perfil → Memória.")},
      {QStringLiteral("audio"),
       QStringLiteral("Transcreve o que você fala pelo microfone. O áudio vai para o nosso servidor, vira texto e é "
                      "apagado na hora — nada de áudio fica guardado.")},
      {QStringLiteral("google_agenda"),
       QStringLiteral("A IA lê, cria, edita e exclui eventos e reuniões. Pode gerar Google Meet e convidar pessoas; "
                      "toda alteração pede confirmação.")},
      {QStringLiteral("google_contatos"), QStringLiteral("A IA procura, cria, edita e exclui contatos. Excluir é "
                                                         "permanente no Google e sempre pede confirmação.")},
      {QStringLiteral("google_gmail"),
       QStringLiteral("A IA procura e lê mensagens, trabalha com rascunhos, envia, responde, marca, organiza e move "
                      "para a lixeira. Escritas pedem confirmação.")},
      {QStringLiteral("google_drive"),
       QStringLiteral("A IA procura e lê arquivos, cria pastas e arquivos, renomeia, move, edita e cria ou remove "
                      "link compartilhado. Seus arquivos não passam pelo aparelho: o pedido vai ao nosso servidor, "
                      "que usa a sua autorização e devolve só o resultado.")},
      {QStringLiteral("google_tarefas"), QStringLiteral("A IA lista, cria, edita, conclui e exclui tarefas do Google "
                                                        "Tasks. Toda mudança pede confirmação antes de acontecer.")},
      {QStringLiteral("email_privado"),
       QStringLiteral("Conecta uma conta de domínio próprio ou qualquer provedor tradicional. IMAP lê, procura e "
                      "organiza; SMTP envia. A IA também cria rascunhos e usa o conteúdo para resumir ou analisar. A "
                      "senha fica cifrada.")},
      {QStringLiteral("database_read"),
       QStringLiteral("Conecta PostgreSQL, MySQL ou MariaDB hospedado para a IA listar tabelas, entender colunas e "
                      "executar análises. O servidor aceita apenas uma consulta de leitura por vez, limita resultados "
                      "e abre a transação como somente leitura. Banco local, VPN ou intranet usa MCP no computador ou "
                      "remote.")},
      {QStringLiteral("microsoft_word"),
       QStringLiteral("Trabalha em arquivos .docx reais usando a pasta do projeto e a permissão de arquivos. Não usa "
                      "Microsoft 365: tudo acontece no aparelho, na pasta compartilhada ou no servidor SSH escolhido.")},
      {QStringLiteral("microsoft_excel"),
       QStringLiteral("Cria e altera células, valores e fórmulas em arquivos .xlsx reais. O arquivo continua local e "
                      "pode ser aberto no Excel, LibreOffice ou aplicativo de planilhas do celular.")},
      {QStringLiteral("microsoft_powerpoint"),
       QStringLiteral("Cria slides e altera textos em arquivos .pptx reais, preservando as outras partes do arquivo. "
                      "Não exige conta Microsoft nem Microsoft 365.")},
      {QStringLiteral("github"),
       QStringLiteral("Trabalha somente nos repositórios que você escolher ao instalar o GitHub App do Vexora. Lê "
                      "código, branches, issues, pull requests, Actions e releases. Commit, comentário, merge, "
                      "execução e exclusão sempre pedem confirmação; excluir um repositório inteiro não é oferecido "
                      "à IA.")},
      {QStringLiteral("whatsapp"),
       QStringLiteral("As conversas da sua própria conta do WhatsApp Business chegam na caixa Mensagens, e a IA ajuda "
                      "a ler, resumir e responder — ela só envia com o seu sim. Dá para conectar até 3 números. As "
                      "conversas ficam no seu aparelho e o servidor só as repassa, cifradas. O número do Vexora nunca "
                      "é usado.")},
  };
  return t.value(id, QStringLiteral("Ligada, esta habilidade fica disponível para a IA usar quando o pedido precisar "
                                    "dela."));
}

QString rotuloCapacidade(const QString &capacidade) {
  if (capacidade == u"ver") return t(QStringLiteral("Ver"));
  if (capacidade == u"criar") return t(QStringLiteral("Criar"));
  if (capacidade == u"editar") return t(QStringLiteral("Editar"));
  if (capacidade == u"excluir") return t(QStringLiteral("Excluir"));
  // An unknown capability is shown under its raw name, untranslated, instead of vanishing.
  return capacidade;
}

namespace {
// Shared by the row, card and grid rules below, so that they agree on what counts as built in.
bool integrada(const Json &e) { return textoDe(e, "tipo") == u"integrada"; }
} // namespace

// Integrated is tested first, so such an entry gets no switch even when it is also marked
// "disponivel".
FimDaLinha fimDaLinha(const Json &e) {
  if (integrada(e)) return FimDaLinha::integrada;
  if (verdade(e, "disponivel")) return FimDaLinha::chave;
  return FimDaLinha::info;
}

// The first match wins. A change in progress hides the other endings, and "ligada" comes before
// "disponivel" because an entry that is already on may carry both flags and must not offer to be
// turned on again.
FimDoCartao fimDoCartao(const Json &e, bool alternando) {
  if (alternando) return FimDoCartao::progresso;
  if (integrada(e)) return FimDoCartao::integrada;
  if (verdade(e, "ligada")) return FimDoCartao::ativa;
  if (verdade(e, "disponivel")) return FimDoCartao::ligar;
  return FimDoCartao::info;
}

QString estadoDoCartao(const Json &e) {
  // The same test as for the "Ativas" section in secoesDaGrade; keep both alike, or a card's text
  // would contradict its heading.
  if (verdade(e, "ligada") || integrada(e)) return QStringLiteral("Ativa");
  if (verdade(e, "disponivel")) return QStringLiteral("Desligada");
  return QStringLiteral("Indisponível nesta conta");
}

bool cartaoApagado(const Json &e) { return !verdade(e, "disponivel") && !integrada(e); }

// The entry's own reason is preferred; the general text stands in when "motivo" is missing or
// empty.
QString motivoOuIndisponivel(const Json &e) {
  const QString m = textoDe(e, "motivo");
  return m.isEmpty() ? QStringLiteral("Indisponível nesta conta") : m;
}

// Sorts the given positions into three sections without copying entries. The results hold indices
// into catalogo, so they are valid only while that list keeps its order, and each index passed in
// must be within it. With indices 4, 0, 2, where only 0 is on and the others are available, the
// result is "Ativas" {0} and "Disponíveis" {4, 2}.
QList<SecaoDaGrade> secoesDaGrade(const QList<Json> &catalogo, const QList<qsizetype> &indices) {
  SecaoDaGrade ativas{QStringLiteral("Ativas"), {}, false};
  SecaoDaGrade disponiveis{QStringLiteral("Disponíveis"), {}, false};
  SecaoDaGrade indisponiveis{QStringLiteral("Indisponíveis nesta conta"), {}, true};
  for (const qsizetype i : indices) {
    const Json &e = catalogo.at(i);
    if (verdade(e, "ligada") || integrada(e)) ativas.indices << i;
    else if (verdade(e, "disponivel")) disponiveis.indices << i;
    else indisponiveis.indices << i;
  }
  // Has to wait for the loop, as it depends on whether anything is active: available entries are
  // compact below an active section and full size when they lead the grid.
  disponiveis.compacto = !ativas.indices.isEmpty();
  QList<SecaoDaGrade> r;
  // The pointers fix the section order and let each local be moved out; empty sections are left
  // out, so no heading stands alone.
  for (SecaoDaGrade *s : {&ativas, &disponiveis, &indisponiveis})
    if (!s->indices.isEmpty()) r << std::move(*s);
  return r;
}

} // namespace habilidades

namespace conexoes {

using habilidades::textoDe;
using habilidades::verdade;

// An explicit "grupo" wins. Without one the id decides: "google_drive" gives "Google", "whatsapp"
// gives "Meta", and an unrecognised id gives "Outros".
QString provedorDe(const Json &e) {
  const QString grupo = textoDe(e, "grupo").trimmed();
  if (!grupo.isEmpty()) return grupo;
  const QString id = habilidades::idDe(e);
  if (id.startsWith(QLatin1String("google_"))) return QStringLiteral("Google");
  if (id == u"whatsapp" || id.startsWith(QLatin1String("facebook")) || id.startsWith(QLatin1String("meta")))
    return QStringLiteral("Meta");
  return QStringLiteral("Outros");
}

// Ranks a provider for sorting, lowest first; unknown names share 5 and come last. iconeDoProvedor
// switches on these same numbers, so renumbering here changes icons there.
int ordemDoProvedor(const QString &nome) {
  if (nome.startsWith(QLatin1String("Google"))) return 0;
  if (nome == u"E-mail privado") return 1;
  if (nome == u"Bancos de dados") return 2;
  if (nome == u"GitHub") return 3;
  if (nome == u"Meta") return 4;
  return 5;
}

// Folds names that begin with "Google", such as "Google Workspace", into one key and leaves the
// others unchanged.
QString chaveDoProvedor(const QString &nome) {
  return nome.startsWith(QLatin1String("Google")) ? QStringLiteral("Google") : nome;
}

bool conectavel(const QString &nome) {
  static const QStringList t = {QStringLiteral("Google"), QStringLiteral("Google Workspace"), QStringLiteral("GitHub"),
                                QStringLiteral("E-mail privado"), QStringLiteral("Bancos de dados"),
                                QStringLiteral("Meta")};
  return t.contains(nome);
}

namespace {
// Matches two exact names, unlike the prefix test in ordemDoProvedor: another name starting with
// "Google" would rank first but not get the Google wording until added here.
bool ehGoogle(const QString &nome) { return nome == u"Google" || nome == u"Google Workspace"; }
} // namespace

// ocupado changes the wording only for Google and GitHub; the other providers keep the same label
// while busy.
QString rotuloConectar(const QString &nome, bool ocupado) {
  if (ehGoogle(nome)) return t(ocupado ? QStringLiteral("Abrindo o Google...") : QStringLiteral("Conectar conta Google"));
  if (nome == u"GitHub") return t(ocupado ? QStringLiteral("Abrindo o GitHub...") : QStringLiteral("Conectar GitHub"));
  if (nome == u"E-mail privado") return t(QStringLiteral("Conectar e-mail privado"));
  if (nome == u"Bancos de dados") return t(QStringLiteral("Conectar banco externo"));
  if (nome == u"Meta") return t(QStringLiteral("Conectar WhatsApp Business"));
  return t(QStringLiteral("Conectar"));
}

QString rotuloDesconectar(const QString &nome) {
  if (ehGoogle(nome)) return t(QStringLiteral("Desconectar conta Google"));
  if (nome == u"GitHub") return t(QStringLiteral("Desconectar GitHub"));
  if (nome == u"E-mail privado") return t(QStringLiteral("Desconectar e-mail privado"));
  if (nome == u"Bancos de dados") return t(QStringLiteral("Desconectar banco de dados"));
  if (nome == u"Meta") return t(QStringLiteral("Desconectar WhatsApp Business"));
  return t(QStringLiteral("Desconectar"));
}

QString iconeDoProvedor(const QString &nome) {
  switch (ordemDoProvedor(nome)) {
  case 0: return QStringLiteral("G");
  case 2: return QStringLiteral("servidor");
  case 3: return QStringLiteral("</>");
  case 4: return QStringLiteral("balao");
  // Covers both rank 1, private e-mail, and rank 5, the unknown names.
  default: return QStringLiteral("@");
  }
}

QString textoDaConfirmacao(const QString &nome) {
  if (ehGoogle(nome))
    return t(QStringLiteral("A IA perde o acesso à sua Agenda, Tarefas, Contatos, Gmail e Drive. A sua conta do Vexora "
                            "e as suas conversas não mudam, e você pode conectar de novo a qualquer hora — é assim que "
                            "se renova o acesso quando o Google o revoga."));
  if (nome == u"GitHub")
    return t(QStringLiteral("O Vexora perde o acesso aos repositórios e a instalação do GitHub App é removida das contas "
                            "conectadas. Código, issues e pull requests existentes não são apagados."));
  if (nome == u"E-mail privado")
    return t(QStringLiteral("A IA perde o acesso à caixa IMAP e ao envio SMTP. Nenhum e-mail é apagado do servidor e "
                            "você pode conectar novamente."));
  if (nome == u"Bancos de dados")
    return t(QStringLiteral("A IA perde o acesso de leitura ao banco. Nenhuma tabela ou dado é alterado, e você pode "
                            "conectar novamente quando quiser."));
  // Meta has no test of its own: this WhatsApp text is the fallback for names not matched above.
  return t(QStringLiteral("As conversas deste número saem da caixa Mensagens deste e dos outros aparelhos, e a equipe "
                          "perde o acesso. A sua conta do Vexora não muda, e dá para conectar de novo."));
}

bool GrupoDeProvedor::algumConectado() const {
  // False for a group without items, as any_of finds nothing in an empty range.
  return std::any_of(itens.cbegin(), itens.cend(), [](const Json &e) { return verdade(e, "conectado"); });
}

// Groups in three passes: collect by name in order of first appearance, sort by provider rank,
// then sum up each group. Items Meta, Google, Meta first give the groups Meta (two items) and
// Google (one), and sorting puts Google, rank 0, before Meta, rank 4. "Google" and "Google
// Workspace" stay separate groups here, since the exact name is the key.
QList<GrupoDeProvedor> porProvedor(const QList<Json> &itens) {
  QList<GrupoDeProvedor> grupos;
  // Maps a provider name to its position in grupos. A position stays right when the list grows and
  // reallocates, where a pointer would not.
  QHash<QString, qsizetype> onde;
  for (const Json &e : itens) {
    const QString p = provedorDe(e);
    auto it = onde.constFind(p);
    if (it == onde.cend()) {
      // The size is read before the append, so it is the position the new group is about to take.
      it = onde.insert(p, grupos.size());
      grupos << GrupoDeProvedor{p, {}, {}, false};
    }
    grupos[*it].itens << e;
  }
  // Sorting makes the positions in onde stale, so it must come after the last lookup. Being
  // stable, it keeps groups of equal rank in order of first appearance.
  std::stable_sort(grupos.begin(), grupos.end(), [](const GrupoDeProvedor &a, const GrupoDeProvedor &b) {
    return ordemDoProvedor(a.nome) < ordemDoProvedor(b.nome);
  });
  for (GrupoDeProvedor &g : grupos) {
    for (const Json &e : g.itens) {
      const QString conta = textoDe(e, "conta").trimmed();
      // The first non-blank account in item order stands for the whole group; later ones are not
      // shown.
      if (g.conta.isEmpty() && !conta.isEmpty()) g.conta = conta;
      // One unconnected item of type "conectar" is enough to set this, even if others in the group
      // are connected.
      if (textoDe(e, "tipo") == u"conectar" && !verdade(e, "conectado")) g.faltaConectar = true;
    }
  }
  return grupos;
}

bool whatsappPodeMais(const QList<Json> &catalogo) {
  return std::any_of(catalogo.cbegin(), catalogo.cend(), [](const Json &e) {
    return habilidades::idDe(e) == u"whatsapp" && verdade(e, "pode_conectar_mais");
  });
}

QList<Json> numerosWhatsapp(const QList<Json> &catalogo) {
  QList<Json> r;
  for (const Json &e : catalogo) {
    // The contains test must precede the indexing, because a const Json cannot create a missing
    // key. Entries without a "numeros" array are skipped, not treated as errors.
    if (habilidades::idDe(e) != u"whatsapp" || !e.contains("numeros") || !e["numeros"].is_array()) continue;
    for (const Json &n : e["numeros"])
      if (n.is_object()) r << n;
  }
  return r;
}

QString rotuloDoNumero(const Json &numero) {
  const QString nome = textoDe(numero, "nome");
  // With no name and the hint "1234" this reads "WhatsApp · •••• 1234"; the dots are fixed text,
  // not a count of hidden digits.
  return (nome.isEmpty() ? QStringLiteral("WhatsApp") : nome) + QStringLiteral(" · •••• ") + textoDe(numero, "pista");
}

// Blank or non-numeric text falls back to padrao: with 993 as default, "" gives 993 and " 1993 "
// gives 1993.
qint64 portaDe(const QString &texto, qint64 padrao) {
  bool ok = false;
  const qint64 n = texto.trimmed().toLongLong(&ok);
  return ok ? n : padrao;
}

namespace {
// A field missing from the map reads as an empty string, which lets the body builders treat
// missing and blank fields alike.
QString campo(const QVariantMap &v, const char *nome) { return v.value(QString::fromLatin1(nome)).toString(); }
std::string aparado(const QVariantMap &v, const char *nome) { return json::u8(campo(v, nome).trimmed()); }
} // namespace

Json corpoDoWhatsapp(const QVariantMap &v) {
  Json j = Json::object();
  j["numero"] = aparado(v, "numero");
  j["phone_number_id"] = aparado(v, "phone_number_id");
  j["token"] = aparado(v, "token");
  return j;
}

Json corpoDoBanco(const QVariantMap &v) {
  // The engine is settled first because the default port depends on it: 5432 for exactly
  // "postgresql", 3306 for any other value.
  const QString engine = campo(v, "engine").isEmpty() ? QStringLiteral("postgresql") : campo(v, "engine");
  Json j = Json::object();
  j["engine"] = json::u8(engine);
  j["host"] = aparado(v, "host");
  j["port"] = portaDe(campo(v, "porta"), engine == u"postgresql" ? 5432 : 3306);
  j["database"] = aparado(v, "database");
  j["username"] = aparado(v, "username");
  // Not trimmed, unlike the fields around it, since spaces at either end may belong to the
  // password.
  j["password"] = json::u8(campo(v, "password"));
  // Encryption is on unless the form explicitly turns it off: a missing "ssl" field counts as
  // true.
  j["ssl"] = v.value(QStringLiteral("ssl"), true).toBool();
  // A blank label leaves the key out of the body altogether instead of sending an empty string.
  if (const QString rotulo = campo(v, "label").trimmed(); !rotulo.isEmpty()) j["label"] = json::u8(rotulo);
  return j;
}

Json corpoDoEmail(const QVariantMap &v) {
  const std::string email = aparado(v, "email");
  const std::string usuario = aparado(v, "username");
  // Serves both IMAP and SMTP. Its "ssl" default goes with the default ports below, 993 and 465,
  // the usual ones for connections encrypted from the start.
  auto seguranca = [&](const char *nome) {
    const QString s = campo(v, nome);
    return json::u8(s.isEmpty() ? QStringLiteral("ssl") : s);
  };
  Json j = Json::object();
  j["email"] = email;
  // Many mail servers take the address as login, so a blank user name becomes the trimmed e-mail.
  j["username"] = usuario.empty() ? email : usuario;
  j["password"] = json::u8(campo(v, "password"));
  j["imap_host"] = aparado(v, "imap_host");
  j["imap_port"] = portaDe(campo(v, "imap_port"), 993);
  j["imap_security"] = seguranca("imap_security");
  j["smtp_host"] = aparado(v, "smtp_host");
  j["smtp_port"] = portaDe(campo(v, "smtp_port"), 465);
  j["smtp_security"] = seguranca("smtp_security");
  return j;
}

QString veredictoDoEstado(const Json &resposta) {
  // A reply that is not an object throws instead of reading as "pending", so callers must be ready
  // to catch it.
  if (!resposta.is_object()) throw std::runtime_error("resposta inesperada");
  return verdade(resposta, "conectado") ? QStringLiteral("success") : QStringLiteral("pending");
}

// Maps "done" and "error" to final verdicts and any other status, even a missing one, to
// "pending". A failure carries its message after "error:", so a reader has to test for that
// prefix, not for the whole string. As in veredictoDoEstado, a reply that is not an object throws.
QString veredictoDaCoexistencia(const Json &resposta, QString *ultimoErro) {
  if (!resposta.is_object()) throw std::runtime_error("resposta inesperada");
  const QString status = textoDe(resposta, "status");
  if (status == u"done") {
    // A finished connection succeeds only if its result says "coexistencia"; a missing result or
    // another mode becomes an error. The && order keeps "result" from being read before it is
    // known to be an object.
    const bool celular = resposta.contains("result") && resposta["result"].is_object() &&
                         textoDe(resposta["result"], "modo") == u"coexistencia";
    return celular ? QStringLiteral("success")
                   : QStringLiteral("error:A conexão concluída não é do WhatsApp Business do celular");
  }
  if (status == u"error") {
    // Without a fallback argument comoTexto gives a value that may be absent, so a missing message
    // can be told apart and replaced by "Não conectou".
    const auto erro = json::comoTexto(resposta, "error");
    return QStringLiteral("error:") + (erro ? *erro : QStringLiteral("Não conectou"));
  }
  // Written only on the pending path, and then replaced even by an empty text, which clears an
  // earlier error. Callers that don't need it may pass null.
  if (ultimoErro) *ultimoErro = textoDe(resposta, "ultimo_erro").trimmed();
  return QStringLiteral("pending");
}

// Accepts only a strictly parsed web address with a host. A relative text such as "pagina" has no
// host and gives nullopt, as does any scheme other than http or https.
std::optional<QUrl> enderecoDaAutorizacao(const QString &texto) {
  const QUrl u(texto, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return std::nullopt;
  const QString esquema = u.scheme().toLower();
  if (esquema != u"https" && esquema != u"http") return std::nullopt;
  return u;
}

} // namespace conexoes
