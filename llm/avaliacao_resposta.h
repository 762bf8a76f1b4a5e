#pragma once

#include "data/base/json.h"

#include <QString>
#include <stdexcept>

// A bad argument, named, with the sentence for the developer.
class ErroDeArgumento : public std::invalid_argument {
public:
  ErroDeArgumento(QString nome, QString mensagem)
      : std::invalid_argument(QString(nome + QStringLiteral(": ") + mensagem).toStdString()), nome(std::move(nome)),
        mensagem(std::move(mensagem)) {}
  QString nome;
  QString mensagem;
};

struct DadosDaAvaliacao {
  int build = 0;
  qint64 duracaoMs = 0;
  qint64 failures = 0;
  qint64 fallbacks = 0;
  QString mode;
  QString model;
  QString previousRating;
  QString previousReason;
  QString provider;
  QString rating;
  QString reason;
  QString status;
  qint64 tests = 0;
  qint64 tokens = 0;
  qint64 tools = 0;
  QString version;
};

// The aggregate evidence of one rated answer: no conversation text, code,
// file or path. Throws ErroDeArgumento unless the rating is "up" or "down".
Json eventoDeAvaliacaoResposta(const DadosDaAvaliacao &d);
QString normalizarMotivoAvaliacao(const QString &motivo);
