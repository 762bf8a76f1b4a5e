#pragma once

#include "data/base/json.h"
#include "equipe/mensagem_da_sala.h"
#include "equipe/registros_da_equipe.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <optional>

class CaixaDaEquipe;

namespace equipe {
// The images, other files and web links sent in a room, newest first. Built
// whole from the messages held each time it is asked for; nothing is cached.
// In its own namespace: the conversations' media service has the same name,
// and two classes of one name in one program share their inline members.
struct MidiasDaConversa {
  QList<AnexoDaSala> imagens, arquivos;
  QStringList links;

  qsizetype total() const { return imagens.size() + arquivos.size() + links.size(); }
  // Oldest first: each message's attachments and text.
  static MidiasDaConversa de(const QList<QPair<QList<AnexoDaSala>, QString>> &pares);
  // The link pattern, compiled once for the process.
  static const QRegularExpression &_link();
};
} // namespace equipe

// One row of a sectioned menu or sheet: what it shows and what it answers.
struct ItemDoMenu {
  QString rotulo, icone, valor, chave;
  bool perigo = false;
  std::optional<bool> marcado;
  bool operator==(const ItemDoMenu &) const = default;
};
struct SecaoDoMenu {
  QString titulo;
  QList<ItemDoMenu> itens;
};

namespace acoes_equipe {

// The reactions the message sheet offers, in order.
const QStringList &reacoes();
// The report reasons, translated (the label is what is sent).
QStringList motivosDaDenuncia();
// The house models of the model dialog, untranslated.
const QStringList &modelosDaCasa();

// The message sheet's rows under the reactions, for `eu` on a message of a
// room whose record is `sala`; `temOutros`: the room has other members.
QList<ItemDoMenu> linhasDaMensagem(const MensagemDaSala &m, const Json &sala, const QString &eu, bool temOutros);

// One other member, for the read-by sheet.
struct EntradaLidoPor {
  QString id, nome, foto;
  qint64 lidaEm = 0, entregueEm = 0;
  bool operator==(const EntradaLidoPor &) const = default;
};
QList<EntradaLidoPor> lidoPor(const MensagemDaSala &m, const Json &sala, const Json &leituras,
                             const QList<Json> &membrosCarregados, const QStringList &outros);

// The task's title: the text up to its first line break.
QString tituloDaTarefa(const QString &texto);

// The room menu's sections, in order (empty ones left out); `equipes`: the
// access state's teams, for "Levar para a equipe".
QList<SecaoDoMenu> menuDaConversa(const ConversaGerenciavel &c, const QList<ResumoEquipe> &equipes,
                                  const QList<ItemDoMenu> &extras = {});

// What an action asks before its request.
enum class Pergunta { nenhuma, confirmar, texto, silencio, equipe, pessoas, dados };
struct Confirmacao {
  QString titulo, texto, rotulo;
  bool perigo = false;
};
Pergunta perguntaDaAcao(const QString &acao, const ConversaGerenciavel &c);
// The question's texts when it is `confirmar`, translated and joined.
std::optional<Confirmacao> confirmacaoDaAcao(const QString &acao, const ConversaGerenciavel &c);

// What the person answered: a name, a mute's hours, a chosen team.
struct RespostaDaPergunta {
  std::optional<QString> texto;
  std::optional<int> horas;
  QString equipeId, equipeNome;
  QStringList membros;
};
// One request of an action and what follows its success.
struct PedidoDaAcao {
  QByteArray metodo;
  QString caminho;
  std::optional<Json> corpo;
  QString aviso;
  bool sair = false;
};
// Nothing when the action sends nothing (an unknown value, a name too
// short); fails with `kSemId` for a record without an id.
std::optional<PedidoDaAcao> pedidoDaAcao(const QString &acao, const ConversaGerenciavel &c,
                                         const RespostaDaPergunta &resposta = {});

inline const QString kSemId = QStringLiteral("Não deu para fazer isso: a conversa não veio com a identificação dela.");

// The common step: sends the request once; on success restarts the inbox's
// poll. The failure's sentence, or nothing on success.
QCoro::Task<std::optional<QString>> fazer(PedidoDaAcao pedido, CaixaDaEquipe *caixa = nullptr);

// A record as QML reads it.
QVariant paraVariant(const Json &j);

// ---- the people of a conversation ----
// The people payload, read through fixed defaults.
class PessoasDaConversa {
public:
  explicit PessoasDaConversa(Json dados = Json(), Json sala = Json::object())
      : _d(std::move(dados)), _sala(std::move(sala)) {}
  bool carregado() const { return _d.is_object(); }
  const Json &dados() const { return _d; }
  bool _pessoal() const { return equipe::verdade(_d, "pessoal"); }
  bool _todaEquipe() const { return equipe::verdade(_d, "toda_equipe"); }
  bool _gerencia() const { return equipe::verdade(_d, "pode_gerenciar"); }
  bool saiu() const { return equipe::verdade(_d, "saiu"); }
  // "limite" as a whole number that fits; 0 when it is not a number.
  qint64 _limite() const;
  QString _tipo() const;
  QString dono() const { return equipe::texto(_d, "dono"); }
  QString equipeId() const { return equipe::texto(_d, "equipe_id"); }
  QList<Json> _lista(const char *chave) const { return equipe::mapas(_d, chave); }
  qint64 _cabem() const;
  bool mostraTodaEquipe() const { return _gerencia() && !_pessoal() && _tipo() != u"grupo"; }
  // The summary line, translated.
  QString resumo() const;

private:
  Json _d, _sala;
};
// A person's role text, translated.
QString _papel(const Json &pessoa);

// ---- the share picker ----
struct DestinoDoCompartilhar {
  std::optional<QString> equipeId;
  QString equipeNome;
  QStringList membros, pessoas, emails;
};
// The head count of a personal share: the marked, the outside e-mails and the person.
inline int contagemDePessoas(int marcados, int emails) { return marcados + emails + 1; }
bool emailValido(const QString &texto);
// "pessoal", "eq:<id>:todos", "eq:<id>:escolher": the team's id, or empty.
QString equipeDaOpcao(const QString &valor);

} // namespace acoes_equipe
