#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class Store;

// One language's text of a what's-new item.
struct TextoNovidade {
  QString titulo;
  QString frase;
  QStringList itens;
  bool completo() const { return !titulo.isEmpty() && !frase.isEmpty() && !itens.isEmpty(); }
};

// One item of the what's-new feed, from the program's own list or the site's.
struct Novidade {
  QString versao;
  std::optional<QString> tipo;
  std::optional<QString> id;
  std::optional<QString> noAr;
  QString imagem;
  std::optional<QStringList> plataformas;
  std::optional<QDateTime> publicadoEm;
  // "pt", "en", "ja", in that order, each at most once.
  QList<QPair<QString, TextoNovidade>> textos;

  bool doServidor() const { return tipo == QLatin1String("servidor"); }
  QString chave() const;
  bool completa() const;
  TextoNovidade texto(const QString &lingua) const;
  bool valeEm(const QString &plataforma) const;
};

// A body that is not JSON, or whose language maps are not objects.
struct NovidadesIlegiveis : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Negative when `a` is the older version, zero when equal, positive when
// newer. Parts of any length compare as numbers; a part that is not digits
// counts as 0; what follows "+" is ignored.
int compararVersoes(const QString &a, const QString &b);

// Throws NovidadesIlegiveis.
QList<Novidade> lerNovidades(const QByteArray &texto);
std::optional<Novidade> novidadeDoFeed(const Json &o);
std::optional<Novidade> novidadeDoHistory(const Json &o);
// The remote copy of an item wins; newest version first.
QList<Novidade> juntarNovidades(const QList<Novidade> &remotas, const QList<Novidade> &locais);
// "pt", "en" or "ja" for a display language; anything else reads English.
QString linguaNovidades(const QString &locale);

// Where the items come from: the program's own list and the site's feed,
// with the last good copy of the feed kept in the preferences.
class FonteNovidades {
public:
  // Gives the body of a 200 answer, nothing for any other status; throws on
  // a network failure or a timeout.
  using Busca = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl, std::chrono::milliseconds)>;
  static constexpr qint64 kMaximoDoFeed = qint64(2) << 20;

  FonteNovidades(QString asset, QUrl remoto, std::chrono::milliseconds prazo = std::chrono::seconds(4),
                 Busca busca = {});

  QCoro::Task<QList<Novidade>> carregar(Store &store);
  QList<Novidade> _doAsset() const;
  static QCoro::Task<std::optional<QByteArray>> _buscarHttp(QUrl url, std::chrono::milliseconds prazo);

  const QString &asset() const { return _asset; }
  const QUrl &remoto() const { return _remoto; }

private:
  QString _asset;
  QUrl _remoto;
  std::chrono::milliseconds _prazo;
  Busca _busca;
};

namespace ServicoNovidades {
// At most 3 items for the start-up pop-up; a first run records everything
// current as seen and gives nothing.
QCoro::Task<QList<Novidade>> paraMostrar(FonteNovidades &fonte, Store &store, bool jaEmUso, QString versaoAtual);
// The seen version never goes back; service-side keys are only added.
QCoro::Task<void> marcarVista(Store &store, QString versaoAtual, QList<Novidade> mostradas);
} // namespace ServicoNovidades
