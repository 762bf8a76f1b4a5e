#pragma once

#include "data/registros/provider_profile.h"

#include <QString>
#include <QStringList>

// How a profile reaches its models, as its card in the settings names it.
enum class EstadoDoProvedor { conectado, contaOficial, chavePropria, local };

// `conectadoAoServico`: the profile is the maker's built-in provider.
EstadoDoProvedor estadoDoProvedor(const ProviderProfile &p, bool conectadoAoServico);
QString rotuloDoEstadoDoProvedor(EstadoDoProvedor e);

// What the card shows of its models: at most four chips, the default one
// first, how many more there are, and the caption with the counts.
struct ModelosDoCartao {
  QStringList fichas;
  qsizetype alem = 0;
  QString legenda;
};

// `mostrados`: the models the card shows (the visible ones, already kept to
// the conversation's mode for the built-in provider).
ModelosDoCartao modelosDoCartao(const ProviderProfile &p, const QStringList &mostrados);
