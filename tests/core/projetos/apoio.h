#pragma once

#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>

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
    // Confirmations are asked whatever the gate says; the answer is the
    // test's, refused unless it says yes.
    g.confirmar = [this](QString porta, QString pedido, QString motivo, QString) -> QCoro::Task<void> {
      confirmacoes << motivo + QLatin1Char('|') + pedido;
      if (aoConfirmar) aoConfirmar();
      if (valor == u"negar" || !confirmarSim) throw RecusaDePorta(porta, pedido);
      co_return;
    };
    g.naPastaPermitida = [this](QString c) { return !listada.isEmpty() && c.startsWith(listada); };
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
  QString listada;  // a folder of the fence's list
  bool confirmarSim = false;
  std::function<void()> aoConfirmar;
  QStringList pedidos, notas, confirmacoes;

private:
  GanchosDePermissoes _antes;
};
