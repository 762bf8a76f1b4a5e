#include "app/bandeja_qt.h"

#include <QIcon>

BandejaQt::BandejaQt(QObject *parent) : QObject(parent) {}

bool BandejaQt::disponivel() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void BandejaQt::mostrarIcone(const QString &asset) {
  if (!_icone) {
    _icone = std::make_unique<QSystemTrayIcon>();
    connect(_icone.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger && aoTocar) aoTocar();
    });
  }
  QIcon icone(QStringLiteral(":/vexora/") + asset);
  if (icone.isNull()) icone = QIcon(QStringLiteral(":/vexora/assets/icone.png"));
  _icone->setIcon(icone);
  if (disponivel()) _icone->show();
}

void BandejaQt::definirDica(const QString &dica) {
  if (_icone) _icone->setToolTip(dica);
}

void BandejaQt::definirMenu(const QList<ItemDoMenuDaBandeja> &itens) {
  if (!_icone) return;
  auto menu = std::make_unique<QMenu>();
  for (const auto &i : itens) {
    if (i.separador()) {
      menu->addSeparator();
      continue;
    }
    QAction *a = menu->addAction(i.rotulo);
    a->setEnabled(i.habilitado);
    connect(a, &QAction::triggered, this, [this, chave = i.chave] {
      if (aoEscolher) aoEscolher(chave);
    });
  }
  _icone->setContextMenu(menu.get());
  _menu = std::move(menu);
}

void BandejaQt::remover() {
  if (_icone) _icone->hide();
  _icone.reset();
  _menu.reset();
}
