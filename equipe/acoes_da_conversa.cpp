/*
 * Supplies the logic behind a conversation's menus: which actions to offer, what to ask first and
 * which server request follows. The chain runs on the action's text value: menuDaConversa puts it
 * in the row, perguntaDaAcao picks the kind of question, confirmacaoDaAcao words the
 * confirmations, pedidoDaAcao combines the answer with the conversation's state into a request,
 * and fazer sends it and restarts the inbox. An action's name must therefore match in each of
 * these. Alongside stand helpers for message rows, read receipts, shared media, the people panel
 * and the share picker.
 */
#include "equipe/acoes_da_conversa.h"

#include "data/base/traducao.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/operacoes_da_equipe.h"

#include <QSet>
#include <cmath>
#include <limits>

using traducao::traduzir;

// A link ends at whitespace, brackets, angle brackets or a quote, so one written in parentheses
// does not swallow the closing one. The pattern is built once and shared.
const QRegularExpression &equipe::MidiasDaConversa::_link() {
  static const QRegularExpression padrao(QStringLiteral(R"x(https?://[^\s<>()\[\]"]+)x"));
  return padrao;
}

// Walks the pairs from last to first, so media from the end of the list come first. Links are
// listed once, at their last occurrence; attachments are not deduplicated.
equipe::MidiasDaConversa equipe::MidiasDaConversa::de(const QList<QPair<QList<AnexoDaSala>, QString>> &pares) {
  MidiasDaConversa r;
  QSet<QString> vistos;
  for (qsizetype i = pares.size() - 1; i >= 0; --i) {
    const auto &[anexos, texto] = pares[i];
    for (const AnexoDaSala &a : anexos) (a.tipo.startsWith(u"image/") ? r.imagens : r.arquivos) << a;
    // Most texts hold no link: skip the pattern for them.
    if (!texto.contains(u"http")) continue;
    auto it = _link().globalMatch(texto);
    while (it.hasNext()) {
      QString l = it.next().captured(0);
      // Drops sentence punctuation from the end, so a link followed by "?!" loses both marks. This
      // comes before the duplicate check, so the same link with and without a full stop counts
      // once.
      qsizetype fim = l.size();
      while (fim > 0 && QStringView(u".,;:!?").contains(l[fim - 1])) --fim;
      l.truncate(fim);
      if (l.isEmpty() || vistos.contains(l)) continue;
      vistos.insert(l);
      r.links << l;
    }
  }
  return r;
}

namespace acoes_equipe {
namespace {

// resto is appended as it stands, so it must bring its own leading slash.
QString caminhoDaSala(const ConversaGerenciavel &c, const QString &resto = {}) {
  return QStringLiteral("/sala/") + QbSync::segmento(c.id()) + resto;
}

} // namespace

const QStringList &reacoes() {
  static const QStringList r{QStringLiteral("\U0001F44D"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F602"),
                             QStringLiteral("\U0001F62E"), QStringLiteral("\u2705"),       QStringLiteral("\U0001F64F")};
  return r;
}

// Built on each call, unlike the static lists around it, so the texts are translated anew every
// time.
QStringList motivosDaDenuncia() {
  return {traduzir(QStringLiteral("Ofensiva ou abusiva")), traduzir(QStringLiteral("Spam")),
          traduzir(QStringLiteral("Conteúdo impróprio")), traduzir(QStringLiteral("Outro motivo"))};
}

const QStringList &modelosDaCasa() {
  static const QStringList r{QStringLiteral("Vexora"), QStringLiteral("Tessun"), QStringLiteral("Borvela"),
                             QStringLiteral("Borvela Coder")};
  return r;
}

QList<ItemDoMenu> linhasDaMensagem(const MensagemDaSala &m, const Json &sala, const QString &eu, bool temOutros) {
  // While the user's id is unknown (empty), no message counts as their own, even one whose author
  // id is empty too.
  const bool minha = !eu.isEmpty() && m.autorId() == eu;
  const QString papel = equipe::texto(sala, "meu_papel");
  const bool gerente = papel == u"dono" || papel == u"admin";
  const bool daIa = m.autorId() == u"ia";
  const bool salaIa = equipe::texto(sala, "tipo") == u"ia";
  QList<ItemDoMenu> r;
  // valor is what the caller acts on; chave identifies the row and, when not given, derives from
  // it: "copiar" gives "equipe-acao-copiar".
  auto linha = [&](const char *rotulo, const char *icone, const char *valor, const char *chave = "") {
    ItemDoMenu i;
    i.rotulo = traduzir(QString::fromUtf8(rotulo));
    i.icone = QString::fromUtf8(icone);
    i.valor = QString::fromUtf8(valor);
    i.chave = *chave ? QString::fromUtf8(chave) : QStringLiteral("equipe-acao-") + i.valor;
    r << i;
  };
  if (!salaIa) linha("Responder", "desfazer", "responder");
  if (minha && temOutros) linha("Lida por", "certoDuplo", "info", "equipe-info-mensagem");
  linha("Copiar", "copiar", "copiar");
  linha("Transformar em tarefa", "tarefas", "tarefa");
  // Reporting and blocking need another person as author, so neither the user's own messages nor
  // those of "ia" get these rows.
  if (!minha && !daIa) {
    linha("Denunciar mensagem", "relatar", "denunciar", "equipe-denunciar");
    linha("Bloquear", "bloqueio", "bloquear");
    // The name is added after translation, so the translated text is the bare word. r.last() must
    // still be the row just added.
    r.last().rotulo += u' ' + m.autorNome();
  }
  // Managers may delete anyone's message here, including one from "ia".
  if (minha || gerente) {
    linha("Apagar mensagem", "lixeira", "apagar");
    r.last().perigo = true;
  }
  return r;
}

// Gives one entry for each id in outros, in that order, even when nothing is known about the
// person.
QList<EntradaLidoPor> lidoPor(const MensagemDaSala &m, const Json &sala, const Json &leituras,
                             const QList<Json> &membrosCarregados, const QStringList &outros) {
  QList<EntradaLidoPor> r;
  const QList<Json> pessoas = equipe::mapas(sala, "pessoas");
  for (const QString &id : outros) {
    EntradaLidoPor e;
    e.id = id;
    for (const Json &p : pessoas)
      if (equipe::texto(p, "id") == id) {
        e.nome = equipe::texto(p, "nome");
        e.foto = equipe::texto(p, "foto");
        break;
      }
    // An empty name counts as missing, so the search goes on to the loaded members, where the id
    // sits under "user_id" instead of "id". A photo comes from the first source only.
    if (e.nome.isEmpty())
      for (const Json &p : membrosCarregados)
        if (equipe::texto(p, "user_id") == id) {
          e.nome = equipe::texto(p, "nome");
          break;
        }
    if (e.nome.isEmpty()) e.nome = traduzir(QStringLiteral("Alguém"));
    const std::string chave = json::u8(id);
    // Indexing a const object needs a key that exists, hence the check first.
    if (leituras.is_object() && leituras.contains(chave)) {
      const Json &l = leituras[chave];
      // The marks are positions in the conversation: someone whose "vista" is 12 has read message
      // 10 but not message 14. Reading and delivery are judged separately.
      if (equipe::numero(l, "vista") >= m.ordem()) e.lidaEm = equipe::numero(l, "vista_em");
      if (equipe::numero(l, "entregue") >= m.ordem()) e.entregueEm = equipe::numero(l, "entregue_em");
    }
    r << e;
  }
  return r;
}

// A text that starts with a line break gives an empty title.
QString tituloDaTarefa(const QString &texto) {
  const qsizetype quebra = texto.indexOf(u'\n');
  return quebra < 0 ? texto : texto.left(quebra);
}

// Collects rows in three sections: everyday actions, then those that change membership or remove
// things, then the caller's extras. Toggle rows take their label from the current state but keep
// the same valor, so pedidoDaAcao must work out the direction again.
QList<SecaoDoMenu> menuDaConversa(const ConversaGerenciavel &c, const QList<ResumoEquipe> &equipes,
                                  const QList<ItemDoMenu> &extras) {
  const QString tipo = c.tipo();
  const Json &m = c.mapa();
  auto item = [](const QString &rotulo, const char *icone, const char *valor, bool perigo = false) {
    ItemDoMenu i;
    i.rotulo = traduzir(rotulo);
    i.icone = QString::fromUtf8(icone);
    i.valor = QString::fromUtf8(valor);
    i.chave = QStringLiteral("conversa-menu-") + i.valor;
    i.perigo = perigo;
    return i;
  };
  SecaoDoMenu um, dois, tres;
  um.itens << item(tipo == u"direta" ? QStringLiteral("Dados do contato") : QStringLiteral("Dados da conversa"), "info", "dados");
  if (c.temPessoas()) um.itens << item(QStringLiteral("Pessoas da conversa"), "equipe", "pessoas");
  if (c.podeGerenciar() && tipo != u"direta") um.itens << item(QStringLiteral("Renomear"), "lapis", "renomear");
  um.itens << item(c.fixada() ? QStringLiteral("Desafixar") : QStringLiteral("Fixar"), "pino", "fixar");
  const bool muda = equipe::verdade(m, "silenciada");
  um.itens << item(muda ? QStringLiteral("Reativar notificações") : QStringLiteral("Silenciar notificações"),
                   muda ? "sino" : "sinoMudo", "silenciar");
  const bool arq = equipe::verdade(m, "arquivada");
  um.itens << item(arq ? QStringLiteral("Desarquivar") : QStringLiteral("Arquivar"), "arquivar", "arquivar");
  if (tipo == u"canal" && c.souAdminDaEquipe())
    dois.itens << item(c.canalArquivado() ? QStringLiteral("Desarquivar o canal para a equipe")
                                          : QStringLiteral("Arquivar o canal para a equipe"),
                       "arquivar", "arquivar-canal");
  if (c.podeTirarDaEquipe()) dois.itens << item(QStringLiteral("Tirar da equipe"), "sair", "tirar");
  if (c.podeLevarParaEquipe(equipes)) dois.itens << item(QStringLiteral("Levar para a equipe"), "equipe", "levar");
  if (c.podeSair()) dois.itens << item(QStringLiteral("Sair da conversa"), "sair", "sair", true);
  if (tipo == u"direta" || tipo == u"grupo") dois.itens << item(QStringLiteral("Excluir para mim"), "lixeira", "limpar", true);
  if (c.podeExcluir())
    dois.itens << item(tipo == u"canal" ? QStringLiteral("Excluir canal") : QStringLiteral("Excluir conversa"), "lixeira",
                       "excluir", true);
  for (ItemDoMenu e : extras) {
    // The prefix keeps an extra from being taken for a built-in action: "sair" becomes
    // "extra:sair", for which pedidoDaAcao gives no request. Callers have to handle these values
    // themselves. The row's chave stays unchanged.
    e.valor = QStringLiteral("extra:") + e.valor;
    tres.itens << e;
  }
  QList<SecaoDoMenu> r;
  // Empty sections are dropped, so the result may hold fewer than three.
  for (SecaoDoMenu *s : {&um, &dois, &tres})
    if (!s->itens.isEmpty()) r << *s;
  return r;
}

// Silencing and archiving a channel ask something only in the on direction; undoing them goes
// straight through. Pinning, personal archiving and unknown actions ask nothing.
Pergunta perguntaDaAcao(const QString &acao, const ConversaGerenciavel &c) {
  if (acao == u"dados") return Pergunta::dados;
  if (acao == u"pessoas") return Pergunta::pessoas;
  if (acao == u"renomear") return Pergunta::texto;
  if (acao == u"silenciar") return c.silenciada() ? Pergunta::nenhuma : Pergunta::silencio;
  if (acao == u"arquivar-canal") return c.canalArquivado() ? Pergunta::nenhuma : Pergunta::confirmar;
  if (acao == u"levar") return Pergunta::equipe;
  if (acao == u"tirar" || acao == u"sair" || acao == u"limpar" || acao == u"excluir") return Pergunta::confirmar;
  return Pergunta::nenhuma;
}

std::optional<Confirmacao> confirmacaoDaAcao(const QString &acao, const ConversaGerenciavel &c) {
  // Defers to perguntaDaAcao, so the two cannot disagree on what needs confirming. Of the actions
  // that pass, "excluir" is the one without a branch below, and the final return is its text.
  if (perguntaDaAcao(acao, c) != Pergunta::confirmar) return std::nullopt;
  const auto t = [](const char *s) { return traduzir(QString::fromUtf8(s)); };
  if (acao == u"arquivar-canal")
    return Confirmacao{t("Arquivar o canal?"),
                       t("O canal sai da lista de todos e fica em Arquivadas. Ninguém manda mensagem nele até um admin "
                         "desarquivar. Nada é apagado."),
                       t("Arquivar"), false};
  if (acao == u"tirar") {
    QString dono = equipe::texto(c.mapa(), "dono_conversa_nome");
    // With a blank owner name, the sentence says "quem a criou" instead.
    if (dono.trimmed().isEmpty()) dono = t("quem a criou");
    return Confirmacao{t("Tirar da equipe?"),
                       t("A conversa volta a ser só de") + u' ' + dono + QStringLiteral(", ") +
                           t("com o histórico inteiro. Ela some da equipe para os outros na hora."),
                       t("Tirar da equipe"), false};
  }
  if (acao == u"sair")
    return Confirmacao{t("Sair da conversa?"),
                       t("Você deixa de ver esta conversa. O que já foi escrito continua para quem ficou."), t("Sair"), true};
  if (acao == u"limpar")
    return Confirmacao{t("Excluir para mim?"),
                       t("A conversa e as mensagens somem só para você. Para os outros nada muda. Se chegar mensagem "
                         "nova, ela volta para a sua lista."),
                       t("Excluir para mim"), true};
  return Confirmacao{c.tipo() == u"canal" ? t("Excluir o canal para todos?") : t("Excluir a conversa para todos?"),
                     t("Mensagens, anexos e a fila desta conversa são apagados de vez, para todas as pessoas. Não dá "
                       "para desfazer."),
                     t("Excluir"), true};
}

// An empty result means nothing should be sent: the action has no request of its own, or the
// answer it needs is missing or too short. Toggles send the opposite of the state held in c, so c
// should be up to date.
std::optional<PedidoDaAcao> pedidoDaAcao(const QString &acao, const ConversaGerenciavel &c,
                                         const RespostaDaPergunta &resposta) {
  static const QStringList comPedido{QStringLiteral("renomear"), QStringLiteral("fixar"),   QStringLiteral("silenciar"),
                                     QStringLiteral("arquivar"), QStringLiteral("arquivar-canal"), QStringLiteral("tirar"),
                                     QStringLiteral("levar"),    QStringLiteral("sair"),    QStringLiteral("limpar"),
                                     QStringLiteral("excluir")};
  // Actions that only open a view, such as "dados" and "pessoas", stop here, as do the extras.
  if (!comPedido.contains(acao)) return std::nullopt;
  PedidoDaAcao p;
  p.metodo = "POST";
  if (acao == u"renomear") {
    if (!resposta.texto) return std::nullopt;
    const QString nome = resposta.texto->trimmed();
    // Measured after trimming, so " A " is refused and "Jo" is accepted.
    if (nome.size() < 2) return std::nullopt;
    p.metodo = "PATCH";
    p.corpo = Json{{"nome", json::u8(nome)}};
  } else if (acao == u"fixar") {
    p.corpo = Json{{"fixada", !c.fixada()}};
  } else if (acao == u"silenciar") {
    // Zero hours is what lifts the silence, so only turning it on needs an answer.
    int horas = 0;
    if (!c.silenciada()) {
      if (!resposta.horas) return std::nullopt;
      horas = *resposta.horas;
    }
    p.corpo = Json{{"silenciar_horas", horas}};
  } else if (acao == u"arquivar") {
    p.corpo = Json{{"arquivada", !c.arquivada()}};
    p.aviso = c.arquivada() ? traduzir(QStringLiteral("Conversa desarquivada."))
                            : traduzir(QStringLiteral("Conversa arquivada. Ela fica em Arquivadas."));
  } else if (acao == u"arquivar-canal") {
    p.corpo = Json{{"arquivar", !c.canalArquivado()}};
  } else if (acao == u"tirar") {
    p.aviso = traduzir(QStringLiteral("A conversa saiu da equipe."));
    // The conversation stays with its owner, so only other people are marked as leaving it.
    p.sair = !c.souDonoDaConversa();
  } else if (acao == u"levar") {
    if (resposta.equipeId.isEmpty()) return std::nullopt;
    // With no members chosen, an empty array is still sent, not a missing key.
    Json membros = Json::array();
    for (const QString &m : resposta.membros) membros.push_back(json::u8(m));
    p.corpo = Json{{"equipe_id", json::u8(resposta.equipeId)}, {"membros", membros}};
    p.aviso = traduzir(QStringLiteral("Conversa levada para")) + u' ' + resposta.equipeNome + u'.';
  } else if (acao == u"sair") {
    p.sair = true;
  } else if (acao == u"limpar") {
    p.corpo = Json{{"limpar", true}};
    p.sair = true;
  } else if (acao == u"excluir") {
    p.metodo = "DELETE";
    p.aviso = traduzir(QStringLiteral("Conversa excluída."));
    p.sair = true;
  }
  // Renaming and deleting are absent on purpose of the lookup: value() gives an empty suffix for
  // them, so they address the conversation itself with PATCH and DELETE. A new action needs an
  // entry here if it has its own route.
  static const QHash<QString, QString> fins{{QStringLiteral("fixar"), QStringLiteral("/prefs")},
                                            {QStringLiteral("silenciar"), QStringLiteral("/prefs")},
                                            {QStringLiteral("arquivar"), QStringLiteral("/prefs")},
                                            {QStringLiteral("limpar"), QStringLiteral("/prefs")},
                                            {QStringLiteral("arquivar-canal"), QStringLiteral("/arquivar")},
                                            {QStringLiteral("tirar"), QStringLiteral("/tirar")},
                                            {QStringLiteral("levar"), QStringLiteral("/levar")},
                                            {QStringLiteral("sair"), QStringLiteral("/sair")}};
  // Without an id the path would name no conversation, so this throws where an unusable answer
  // merely returns nothing. Callers must be ready for both.
  if (c.id().isEmpty()) throw std::runtime_error(traduzir(kSemId).toStdString());
  p.caminho = caminhoDaSala(c, fins.value(acao));
  return p;
}

// Returns the error text to show, or nothing on success. The request is taken by value because the
// coroutine may outlive the caller's copy; caixa is a plain pointer and must live until the task
// ends. Null selects the shared inbox.
QCoro::Task<std::optional<QString>> fazer(PedidoDaAcao pedido, CaixaDaEquipe *caixa) {
  try {
    OpcoesDaEquipe o;
    o.corpo = pedido.corpo;
    auto p = EquipeApi::pedir(pedido.metodo, pedido.caminho, std::move(o));
    co_await p;
  } catch (const std::exception &e) {
    // Leaves before the restart, so a failed request does not touch the inbox.
    co_return textoDoErroDaEquipe(e);
  }
  (caixa ? *caixa : CaixaDaEquipe::instance()).reiniciar();
  co_return std::nullopt;
}

// Converts nested objects and arrays recursively; null becomes an invalid QVariant.
QVariant paraVariant(const Json &j) {
  if (j.is_object()) {
    QVariantMap m;
    for (auto it = j.begin(); it != j.end(); ++it) m.insert(json::qs(it.key()), paraVariant(*it));
    return m;
  }
  if (j.is_array()) {
    QVariantList l;
    for (const Json &e : j) l << paraVariant(e);
    return l;
  }
  if (j.is_string()) return json::qs(j.get<std::string>());
  if (j.is_boolean()) return j.get<bool>();
  // Must come before the general number test, which integers also pass and which would turn them
  // into doubles.
  if (j.is_number_integer()) return QVariant::fromValue(j.get<qint64>());
  if (j.is_number()) return j.get<double>();
  return {};
}

// ---- people ----

qint64 PessoasDaConversa::_limite() const {
  // A missing, non-numeric or non-finite limit counts as zero.
  if (!_d.is_object()) return 0;
  const auto it = _d.find("limite");
  if (it == _d.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return 0;
  // A limit past any list's size counts as that large, not as overflow.
  constexpr double teto = 1e9;
  // Clamping comes before the cast, because converting a double outside the range of qint64 is
  // undefined. Fractions are cut toward zero: 4.9 gives 4.
  return qint64(std::trunc(std::clamp(v, -teto, teto)));
}

// The panel's own data takes precedence; the room fills in when it has no type.
QString PessoasDaConversa::_tipo() const {
  const QString t = equipe::texto(_d, "tipo");
  return t.isEmpty() ? equipe::texto(_sala, "tipo") : t;
}

// Entries under "convites" take up places too: a limit of 5 with 3 people and 1 invitation leaves
// 1. The result can be negative when the lists exceed the limit. Conversations that are not
// personal get a flat 999.
qint64 PessoasDaConversa::_cabem() const {
  if (!_pessoal()) return 999;
  return _limite() - _lista("pessoas").size() - _lista("convites").size();
}

QString PessoasDaConversa::resumo() const {
  const qsizetype n = _lista("pessoas").size();
  // Only the personal form shows the limit, as in "3/5". The whole-team form gives no count.
  if (_pessoal())
    return QString::number(n) + u'/' + QString::number(_limite()) + u' ' + traduzir(QStringLiteral("pessoas")) +
           QStringLiteral(" · ") + traduzir(QStringLiteral("cada pedido usa o limite de quem pediu"));
  if (_todaEquipe()) return traduzir(QStringLiteral("A equipe toda vê esta conversa."));
  return QString::number(n) + u' ' + traduzir(QStringLiteral("pessoas")) + QStringLiteral(" · ") +
         traduzir(QStringLiteral("só elas veem esta conversa"));
}

QString _papel(const Json &pessoa) {
  // Roles in the conversation and in the team add up, so one person can show both; "Membro"
  // appears only when neither applies.
  QStringList partes;
  if (equipe::texto(pessoa, "papel_conversa") == u"dono") partes << traduzir(QStringLiteral("Dono da conversa"));
  const QString e = equipe::texto(pessoa, "papel_equipe");
  if (e == u"dono") partes << traduzir(QStringLiteral("Dono da equipe"));
  else if (e == u"admin") partes << traduzir(QStringLiteral("Admin da equipe"));
  return partes.isEmpty() ? traduzir(QStringLiteral("Membro")) : partes.join(QStringLiteral(" · "));
}

// ---- the share picker ----

bool emailValido(const QString &texto) {
  static const QRegularExpression padrao(QStringLiteral(R"x(^[^@\s]+@[^@\s]+\.[^@\s]+$)x"));
  return padrao.match(texto).hasMatch();
}

QString equipeDaOpcao(const QString &valor) {
  if (!valor.startsWith(u"eq:")) return {};
  // Takes just the field after the prefix: "eq:42:x" gives "42". An option of another kind gives
  // an empty string above.
  return valor.section(u':', 1, 1);
}

} // namespace acoes_equipe
