#pragma once

// Pure rules of the account's workspace (folders, projects and one mark per
// conversation) and of deleted conversations' tombstones: they read only
// what they are given, so the merge, the folder actions and the
// conversation sync share one version.

#include "data/base/json.h"
#include "data/registros/conversation.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <stdexcept>

namespace espaco {

// The keys of `pastasDaConta` (conversation key to folder) whose folder,
// trimmed, is not empty and that no given conversation holds as its local
// id or its non-blank remote id: conversations the account files in a
// folder that this device lacks.
QSet<QString> idsDeProjetosAusentes(const QList<Conversation> &conversas, const QHash<QString, QString> &pastasDaConta);

// Name to epoch seconds.
using Carimbos = QMap<QString, qint64>;

// One conversation's mark in the workspace.
struct Marca {
  bool codigo = false;
  qint64 em = 0;
  bool qb = false;
  QString pasta;
  bool operator==(const Marca &) const = default;
};

// A document field of the wrong JSON type: the run that read it stops.
struct DocumentoRuim : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The conversation's key in the workspace: its remote id when not blank,
// else its local id.
QString chaveDoEspaco(const Conversation &c);
// Code mode belongs to a conversation in a folder that is not in qb mode.
bool codigoCanonico(bool qb, const QString &pasta);
bool mapaIgual(const Carimbos &a, const Carimbos &b);

QHash<QString, Marca> marcasLocaisDoEspaco(const QList<Conversation> &conversas);
bool marcaLocalVenceNoEspaco(const std::optional<Marca> &daConta, const Marca &local);

struct MarcaAplicada {
  bool codigo = false;
  bool qb = false;
  QString pasta;
  bool mudou = false;
};
MarcaAplicada aplicarMarcaDaConta(qint64 atualizadaEmSeg, qint64 emDaMarca, bool codigo, bool qb, bool qbDaMarca,
                                  const QString &pasta, const QString &pastaDaMarca);

bool estruturaDoEspacoPrecisaSalvar(const Carimbos &apagadasLocais, const Carimbos &apagadasDaConta,
                                    const Carimbos &criadasLocais, const Carimbos &criadasDaConta,
                                    const QSet<QString> &pastasLocais, const QSet<QString> &pastasDaConta,
                                    const Carimbos &esquecidosLocais, const Carimbos &esquecidosDaConta,
                                    const Carimbos &projetosLocais, const Carimbos &projetosDaConta,
                                    const QSet<QString> &nomesLocais, const QSet<QString> &nomesDaConta);

// A project's account-sync form reduced to what tells two places apart.
QString assinaturaDoProjeto(const Json &projeto);
bool projetosDoEspacoDiferem(const QList<Json> &locais, const QList<Json> &lista);

// A folder or project is dead when its deletion stamp is not older than its
// creation: on equal stamps the deletion wins.
bool morta(const QString &nome, const Carimbos &criadas, const Carimbos &apagadas);
// A creation beats every earlier deletion and a deletion every earlier
// creation, whatever the clocks of the two devices said.
qint64 carimboDeCriacao(qint64 agora, std::optional<qint64> apagada);
qint64 carimboDeExclusao(qint64 agora, std::optional<qint64> criada);
// The local map with every entry of the account's that is greater.
Carimbos mesclarCarimbos(Carimbos local, const Carimbos &daConta);

// Reading the account's document; a field of the wrong type throws
// DocumentoRuim, an absent one is empty.
Carimbos lerCarimbos(const Json &documento, const char *chave);
QStringList lerTextos(const Json &documento, const char *chave);
qint64 lerNumero(const Json &documento, const char *chave);
QHash<QString, Marca> lerMarcas(const Json &documento);
Json marcaParaJson(const Marca &m);

// Tombstones of deleted conversations: "c:<local or client id>" and
// "r:<remote id>" to the deletion's epoch seconds, a year each, the newest
// 10,000 kept.
inline constexpr qint64 kVidaDaLapide = 31536000;
inline constexpr int kMaximoDeLapides = 10000;
Carimbos guardarLapides(Carimbos lapides, const QString &localId, const QString &remoteId, qint64 deletedAt,
                        qint64 agora);
bool conversaRemotaFoiApagada(const Carimbos &lapides, const QString &remoteId, const QString &clientId);
bool idRemotoFoiApagado(const Carimbos &lapides, const QString &remoteId);

// The newest `maximo` entries by time.
Carimbos osMaisNovos(const Carimbos &m, int maximo);

} // namespace espaco
