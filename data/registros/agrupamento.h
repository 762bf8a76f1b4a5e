#pragma once

#include "data/registros/conversation.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <variant>

// How the conversation list is grouped; stored by value name in the
// "agrupamento" preference.
enum class Agrupamento { nenhum, data, projeto };

Agrupamento agrupamentoDeTexto(const QString &nome);
QString nomeDoAgrupamento(Agrupamento a);

// A group header: "fixadas", a date key ("hoje", "ontem", "semana", "mes",
// "m:2024-03") or a project key ("p:" and the folder; "p:" alone for none).
struct CabecalhoDeGrupo {
  QString chave{};
  int quantidade = 0;
  bool recolhido = false;
  bool operator==(const CabecalhoDeGrupo &) const = default;
};

struct LinhaDeConversa {
  Conversation conversa{};
  bool operator==(const LinhaDeConversa &) const = default;
};

using LinhaDaLista = std::variant<CabecalhoDeGrupo, LinhaDeConversa>;

// The rows of the grouped conversation list. `pastasConhecidas` get a group
// even without conversations when grouping by project; collapsed groups show
// their header only.
QList<LinhaDaLista> agruparConversas(const QList<Conversation> &conversas, Agrupamento agrupamento,
                                     const QStringList &ordemDasPastas,
                                     const QStringList &pastasConhecidas,
                                     const QSet<QString> &recolhidos,
                                     const QDateTime &agora = QDateTime::currentDateTime());

// Date group of a time (epoch ms), by calendar days in the time zone of
// `agora`.
QString chaveDeData(qint64 quando, const QDateTime &agora);
