#pragma once

// The plugin store: a manifest fetched from an HTTPS address, the store's
// catalogue, and the size-limited download both go through.

#include "core/extensoes/manifesto_plugin_vexora.h"

#include <QCoroTask>
#include <chrono>

// A store failure whose text is its sentence alone.
class ErroDaLoja : public std::runtime_error {
public:
  explicit ErroDaLoja(const QString &m) : std::runtime_error(m.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

struct ItemDaLojaDePlugins {
  ManifestoPluginVexora manifesto;
};

class LojaPlugins {
public:
  static constexpr qint64 kMaximo = 524288;
  static LojaPlugins &instance();

  std::chrono::milliseconds limiteDaCabeca{30000};

  QCoro::Task<ManifestoPluginVexora> manifestoDeUrl(QString endereco) const;
  QCoro::Task<QList<ItemDaLojaDePlugins>> catalogo(QString fonte) const;
  static QList<ItemDaLojaDePlugins> lerCatalogo(const QString &texto);
  QCoro::Task<QString> _baixar(QString endereco) const;
  // "/plugins/catalogo.json" on the service's host.
  static QString fontePadrao(const QString &enderecoDoServico);
};
