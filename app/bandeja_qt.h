#pragma once

#include "core/shell/bandeja.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

// The tray through Qt's tray icon. Where the desktop has no tray the icon is
// never shown, and the application runs without it.
class BandejaQt : public QObject, public CamadaDaBandeja {
  Q_OBJECT
public:
  explicit BandejaQt(QObject *parent = nullptr);
  bool disponivel() const override;
  void mostrarIcone(const QString &asset) override;
  void definirDica(const QString &dica) override;
  void definirMenu(const QList<ItemDoMenuDaBandeja> &itens) override;
  void remover() override;

private:
  std::unique_ptr<QSystemTrayIcon> _icone;
  std::unique_ptr<QMenu> _menu;
};
