/*
 * Shows the tray icon, tooltip and menu through objects made by the platform theme, and passes
 * clicks on through aoTocar and aoEscolher. mostrarIcone has to succeed first: a tooltip or menu
 * set without an icon is dropped, not kept for later. A new item list refills the same menu, and
 * after remover the next mostrarIcone starts from nothing.
 */
#include "app/bandeja_qt.h"

#include <QIcon>
#include <QImageReader>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

BandejaQt::BandejaQt(QObject *parent) : QObject(parent) {}

BandejaQt::~BandejaQt() {
  soltarItens(true);
  if (_icone) _icone->cleanup();
}

bool BandejaQt::disponivel() const { return _icone && _icone->isSystemTrayAvailable(); }

void BandejaQt::mostrarIcone(const QString &asset) {
  if (!_icone) {
    const QPlatformTheme *tema = QGuiApplicationPrivate::platformTheme();
    _icone.reset(tema ? tema->createPlatformSystemTrayIcon() : nullptr);
    // Covers a missing theme or icon too, as disponivel checks the pointer; with the icon dropped,
    // the next call tries again.
    if (!disponivel()) {
      _icone.reset();
      return;
    }
    _icone->init();
    connect(_icone.get(), &QPlatformSystemTrayIcon::activated, this,
            [this](QPlatformSystemTrayIcon::ActivationReason r) {
              if (r == QPlatformSystemTrayIcon::Trigger && aoTocar) aoTocar();
            });
  }
  QString caminho = QStringLiteral(":/vexora/") + asset;
  if (!QImageReader(caminho).canRead()) caminho = QStringLiteral(":/vexora/assets/icone.png");
  _icone->updateIcon(QIcon(caminho));
}

void BandejaQt::definirDica(const QString &dica) {
  if (_icone) _icone->updateToolTip(dica);
}

void BandejaQt::definirMenu(const QList<ItemDoMenuDaBandeja> &itens) {
  if (!_icone) return;
  if (!_menu) {
    _menu.reset(_icone->createMenu());
    if (!_menu) return;  // a tray without menus: the icon alone
    _icone->updateMenu(_menu.get());
  }
  soltarItens(false);
  for (const auto &i : itens) {
    QPlatformMenuItem *item = _menu->createMenuItem();
    if (!item) return;
    item->setText(i.rotulo);
    item->setIsSeparator(i.separador());
    item->setEnabled(i.habilitado);
    item->setVisible(true);
    // The key is copied because the click comes after the loop's entry is gone.
    connect(item, &QPlatformMenuItem::activated, this, [this, chave = i.chave] {
      if (aoEscolher) aoEscolher(chave);
    });
    // A null successor appends, so the menu keeps the list's order.
    _menu->insertMenuItem(item, nullptr);
    _itens.push_back(item);
  }
}

// The menu can be redrawn, or the tray removed, from one of its own items
// (quit): until the end, an item goes once its signal has returned.
void BandejaQt::soltarItens(bool noFim) {
  for (QPlatformMenuItem *item : _itens) {
    if (_menu) _menu->removeMenuItem(item);
    // An item still waiting for deleteLater can no longer report a choice.
    item->disconnect(this);
    if (noFim)
      delete item;
    else
      item->deleteLater();
  }
  _itens.clear();
}

void BandejaQt::remover() {
  soltarItens(false);
  if (_icone) _icone->cleanup();
  // release empties the member at once, while the object itself lives until the event loop deletes
  // it.
  if (_menu) _menu.release()->deleteLater();
  if (_icone) _icone.release()->deleteLater();
}
