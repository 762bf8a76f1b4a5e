#pragma once

#include "core/ferramentas/permissoes.h"

#include <QList>
#include <QString>

enum class FiltroDoHistorico { todos, realizados, bloqueados };

// The history tab's rules, as pure functions.
bool registroFoiBloqueado(const Registro &r);
QList<Registro> filtrarHistorico(const QList<Registro> &entradas, const QString &busca, const QString &porta,
                                 FiltroDoHistorico filtro);
QList<Registro> paginaDoHistorico(const QList<Registro> &entradas, int pagina);
constexpr int kPorPagina = 20;
int paginasDoHistorico(int total);
// The gate name of an entry: its translated label, or the key itself.
QString nomeDaCapacidade(const QString &porta);
// "07/03 09:05", local time.
QString quandoDoRegistro(const QDateTime &quando);
