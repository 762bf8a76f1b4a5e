#include "core/terminal/controle_aparelho.h"

#include <QAssociativeIterable>

namespace {
const QString kNaoCarregada = QStringLiteral("A integração nativa de controle não foi carregada.");
}

ControleAparelho &ControleAparelho::instance() {
  static auto *c = new ControleAparelho;
  return *c;
}

QVariantMap ControleAparelho::comoMapa(const QVariant &resposta) {
  if (resposta.typeId() == QMetaType::QVariantMap) return resposta.toMap();
  QVariantMap r;
  if (!resposta.isValid() || !resposta.canConvert<QAssociativeIterable>()) return r;
  const QAssociativeIterable i = resposta.value<QAssociativeIterable>();
  for (auto it = i.begin(); it != i.end(); ++it) r.insert(it.key().toString(), it.value());
  return r;
}

QCoro::Task<EstadoControleAparelho> ControleAparelho::estado() {
  if (!ladoNativo)
    co_return EstadoControleAparelho{false, QStringLiteral("indisponível"),
                                     QStringLiteral("A integração nativa não foi carregada.")};
  QVariant resposta;
  try {
    resposta = co_await ladoNativo(QStringLiteral("estado"), QVariant());
  } catch (const ErroDoLadoNativo &e) {
    co_return EstadoControleAparelho{false, QStringLiteral("windows"),
                                     e.mensagem.value_or(QStringLiteral("Não foi possível consultar a integração."))};
  }
  const QVariantMap m = comoMapa(resposta);
  const QVariant ativo = m.value(QStringLiteral("ativo"));
  const auto texto = [&m](const char *chave) {
    const QVariant v = m.value(QString::fromLatin1(chave));
    return v.isNull() ? QString() : v.toString();
  };
  co_return EstadoControleAparelho{ativo.typeId() == QMetaType::Bool && ativo.toBool(), texto("plataforma"),
                                   texto("mensagem")};
}

QCoro::Task<QVariantMap> ControleAparelho::observar() {
  if (!ladoNativo) throw std::runtime_error(kNaoCarregada.toStdString());
  QVariant resposta;
  try {
    resposta = co_await ladoNativo(QStringLiteral("observar"), QVariant());
  } catch (const ErroDoLadoNativo &e) {
    throw std::runtime_error(e.mensagem.value_or(QStringLiteral("Controle do aparelho indisponível.")).toStdString());
  }
  co_return comoMapa(resposta);
}

QCoro::Task<QVariantMap> ControleAparelho::agir(QString acao, QVariantMap argumentos) {
  if (!ladoNativo) throw std::runtime_error(kNaoCarregada.toStdString());
  argumentos.insert(QStringLiteral("acao"), acao);
  QVariant resposta;
  try {
    resposta = co_await ladoNativo(QStringLiteral("agir"), argumentos);
  } catch (const ErroDoLadoNativo &e) {
    throw std::runtime_error(e.mensagem.value_or(QStringLiteral("A ação foi recusada pelo aparelho.")).toStdString());
  }
  co_return comoMapa(resposta);
}
