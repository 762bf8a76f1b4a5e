#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>
#include <string>

// A report the desk did not accept, with the sentence for the person.
class RelatoNaoRegistrado : public std::exception {
public:
  explicit RelatoNaoRegistrado(QString m) : mensagem(std::move(m)), _utf8(mensagem.toStdString()) {}
  QString mensagem;
  const char *what() const noexcept override { return _utf8.c_str(); }

private:
  std::string _utf8;
};

// One turn of the desk's intake chat.
struct RespostaDoRelato {
  bool pronto = false;
  QString resposta;
  std::optional<Json> ticket;
};

// The client of the maker's problem-report desk.
class Relatos {
public:
  // The chat so far ("role", "content" objects) to the intake assistant.
  static QCoro::Task<RespostaDoRelato> conversar(Json mensagens);
  // Files the report: through the account when a base and key are given,
  // else to the desk itself.
  static QCoro::Task<void> criar(std::optional<QUrl> base, QString chave, QString descricao, QString imagem,
                                 QString plataforma, QString solicitante, std::optional<Json> ticket,
                                 QString versao);

  // The desk's origin; the service's by default.
  static QString &balcao();

  static inline const QString kProduto = QStringLiteral("zade-vexora-ia");
};
