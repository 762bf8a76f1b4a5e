#pragma once

#include "core/shell/bandeja.h"

#include <QObject>
#include <memory>
#include <vector>

class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;

// The tray through the platform's own tray icon and menu (the platform
// plugin's, as Qt's tray widget uses underneath), so that no widget library
// is loaded for it. Where the desktop has no tray the icon is never shown,
// and the application runs without it.
class BandejaQt : public QObject, public CamadaDaBandeja {
  Q_OBJECT
public:
  explicit BandejaQt(QObject *parent = nullptr);
  ~BandejaQt() override;
  bool disponivel() const override;
  void mostrarIcone(const QString &asset) override;
  void definirDica(const QString &dica) override;
  void definirMenu(const QList<ItemDoMenuDaBandeja> &itens) override;
  void remover() override;

private:
  void soltarItens(bool noFim);

  std::unique_ptr<QPlatformSystemTrayIcon> _icone;
  std::unique_ptr<QPlatformMenu> _menu;
  std::vector<QPlatformMenuItem *> _itens;
};
