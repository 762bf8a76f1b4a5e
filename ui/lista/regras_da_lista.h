#pragma once

#include "data/registros/agrupamento.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// The conversation list's rules as pure functions: which entries show and in
// which order, labels, ages, tabs and folder order.
namespace lista {

using Traduzir = std::function<QString(const QString &)>;

// A shared team room as the list merges it among the loose conversations.
struct SalaCompartilhada {
  QString id;
  QString nome;
  qint64 atividade = 0;  // seconds
  QString equipeId;
  bool operator==(const SalaCompartilhada &) const = default;
};

enum class TipoDeEntrada { cabecalho, conversa, sala, inicioDosChats, fimDasFixadas, mais };

struct Entrada {
  TipoDeEntrada tipo = TipoDeEntrada::conversa;
  CabecalhoDeGrupo cabecalho{};  // header; for "mais": key and hidden count
  Conversation conversa{};
  SalaCompartilhada sala{};
  bool operator==(const Entrada &) const = default;
  // Same place in the list (a changed title or count is the same entry).
  QString identidade() const;
};

struct EscolhaDeEntradas {
  QList<LinhaDaLista> linhas;
  QList<Conversation> carregadas;  // the loaded page the rows were made from
  // -1 when tabs are off.
  int aba = -1;
  std::function<int(const Conversation &)> tipoDaConversa = [](const Conversation &c) {
    return c.projeto.isEmpty() ? 0 : 1;
  };
  std::function<int(const QString &chave)> tipoDoProjeto = [](const QString &chave) {
    return chave.startsWith(QLatin1String("p:")) && chave.size() > 2 ? 1 : 0;
  };
  QHash<QString, int> limites;  // a missing key is 20
  std::function<bool(const QString &)> recolhido = [](const QString &) { return false; };
  std::function<qint64(const Conversation &)> atividade = [](const Conversation &c) { return c.updatedAt; };
  QList<SalaCompartilhada> salas;  // already filtered by the search
};

inline constexpr int kLimiteDoGrupo = 20;

QList<Entrada> linhasParaMostrar(const EscolhaDeEntradas &e);

// A conversation neither pinned nor in a project: only these are ordered
// together with the shared rooms.
bool solta(const Entrada &e);
// The shared rooms among the loose conversations by activity (ms for a
// conversation, the room's seconds times 1000), latest first, equal ones in
// their given order with conversations first; the block goes where the first
// loose conversation stood, else just after the first row that `ancora`
// passes, else at the end. The rows unchanged without rooms and with fewer
// than two loose conversations.
QList<Entrada> mesclarCompartilhadas(QList<Entrada> linhas, const QList<SalaCompartilhada> &salas,
                                     const std::function<qint64(const Conversation &)> &atividadeDe,
                                     const std::function<bool(const Entrada &)> &ancora);

// The paging button: more exist and the tab's loaded rows are short of its total.
bool mostrarPaginacao(bool haMais, int carregadasDaAba, int totalDaAba);

// The age text of a time (epoch ms), "agora" to "dd/MM".
QString quando(qint64 tempo, qint64 agora);

bool grupoEhPasta(const QString &chave);
QString rotuloDoGrupo(const QString &chave, int anoAtual, const Traduzir &t);

int tipoDeAbaParaContexto(bool mudou, std::optional<int> tipoDaConversa, const QList<int> &tipos,
                          int selecionado);

// The folder order after dropping `arrastada` on `alvo`; none when nothing
// changes.
std::optional<QStringList> reordenarPastas(QStringList nomes, const QString &arrastada,
                                           const QString &alvo);

// What a rename stores: trimmed, "Sem título" when blank.
QString tituloParaGravar(const QString &digitado);

// The one gate of every address the chrome opens: http or https with a host.
bool enderecoAbrivel(const QUrl &u);

// The folder-delete question's body for a folder holding conversations.
QString textoDaPastaComConversas(const QString &nome, int quantidade, const Traduzir &t);

} // namespace lista
