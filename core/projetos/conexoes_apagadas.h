#pragma once

#include "core/projetos/projeto.h"

#include <QCoroTask>

class Projetos;
class Store;

// A connection deleted for the account: recorded in "projetos_apagados" by
// its name (seconds since the epoch, after the time "projetos_em" holds for
// it, so that the deletion wins over that record), then taken out of the
// recent projects, which synchronises the workspace.
QCoro::Task<void> esquecerConexao(Projetos &projetos, Store &store, Projeto conexao, qint64 agoraS);
