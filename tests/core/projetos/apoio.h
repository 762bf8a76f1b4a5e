#pragma once

#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Fresh folders and a permission authority that lets everything through
// (or closes one gate), restored after each test.
class ComPermissoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    _antes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.exigir = [this](QString porta, QString pedido) -> QCoro::Task<void> {
      pedidos << porta + QLatin1Char('|') + pedido;
      if (valor == u"negar") throw RecusaDePorta(porta, pedido);
      co_return;
    };
    g.autorizar = [this](QString, QString) -> QCoro::Task<bool> { co_return valor != u"negar"; };
    g.de = [this](QString) { return valor; };
    g.dentroDaCerca = [this](QString c) { return cerca.isEmpty() || c.startsWith(cerca); };
    g.anotar = [this](QString, QString pedido, QString decisao) { notas << decisao + QLatin1Char('|') + pedido; };
  }
  void TearDown() override {
    ganchosDePermissoes() = _antes;
    ComPastas::TearDown();
  }
  static void escrever(const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray lerArquivo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString valor = QStringLiteral("permitir");
  QString cerca;
  QStringList pedidos, notas;

private:
  GanchosDePermissoes _antes;
};
