#pragma once

// The two-way merge of the person's memories with the account's: linked
// memories by the account's id, unlinked ones by their text's key.

#include "data/registros/memoria.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <functional>
#include <stdexcept>

class Db;

// A merge that stopped part-way: the failure's text and the changes made
// before it (rows already written stay written).
class MesclaInterrompida : public std::runtime_error {
public:
  MesclaInterrompida(const std::string &falha, int mudancas) : std::runtime_error(falha), mudancas(mudancas) {}
  int mudancas;
};

struct RelogioDaMescla {
  std::function<qint64()> agoraMs;
  std::function<QString()> novoId;
};
RelogioDaMescla relogioDaMesclaDoSistema();

// One merge of the owner account's local memories with the account's. Gives
// the number of memories it changed on either side, an edit of a linked one
// included; throws MesclaInterrompida.
QCoro::Task<int> mesclarMemorias(Db &db, QbSync &qb, QString conta, RelogioDaMescla relogio);

// Creates or updates the account's copy; an update refused for its revision
// is repeated once with the account's current one.
QCoro::Task<QbMemory> enviarMemoria(QbSync &qb, Memoria m);

// The account's copy onto the local memory (the local id and owner stay).
void aplicarMemoriaRemota(Memoria &m, const QbMemory &r);
