#pragma once

// The rows of a list model as a view learns them from its signals alone
// (each row read as every role it has): an insert reads the rows it names,
// a removal drops them, a change reads them again, a reset reads
// everything. A model whose signals name the wrong rows or miss a change,
// or whose rows are not yet (or no longer) what it says at the signal,
// ends up unlike its own rows or marked incoherent.
#include <QAbstractItemModel>
#include <QDebug>
#include <QObject>
#include <QStringList>
#include <algorithm>

class EspelhoDoModelo {
public:
  explicit EspelhoDoModelo(QAbstractItemModel &m) : _m(m), _papeis(m.roleNames().keys()) {
    std::sort(_papeis.begin(), _papeis.end());
    linhas = doModelo();
    QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &_contexto,
                     [this](const QModelIndex &, int a, int b) {
                       // The rows still stand where the removal says.
                       for (int r = a; r <= b; ++r)
                         if (r >= linhas.size() || linhas.at(r) != ler(r)) coerente = false;
                     });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &_contexto, [this](const QModelIndex &, int a, int b) {
      if (a < 0 || b >= linhas.size() || a > b) {
        coerente = false;
        return;
      }
      linhas.remove(a, b - a + 1);
      removidas += b - a + 1;
      conferirTamanho();
    });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, &_contexto, [this](const QModelIndex &, int a, int b) {
      if (a < 0 || a > linhas.size() || a > b) {
        coerente = false;
        return;
      }
      for (int r = a; r <= b; ++r) linhas.insert(r, ler(r));
      inseridas += b - a + 1;
      conferirTamanho();
    });
    QObject::connect(&m, &QAbstractItemModel::dataChanged, &_contexto,
                     [this](const QModelIndex &a, const QModelIndex &b) {
                       for (int r = a.row(); r <= b.row(); ++r)
                         if (r < linhas.size()) linhas[r] = ler(r);
                         else coerente = false;
                       mudadas += b.row() - a.row() + 1;
                     });
    QObject::connect(&m, &QAbstractItemModel::modelReset, &_contexto, [this] {
      linhas = doModelo();
      ++reinicios;
    });
  }

  QStringList doModelo() const {
    QStringList r;
    for (int i = 0; i < _m.rowCount(); ++i) r << ler(i);
    return r;
  }
  void limpar() { reinicios = inseridas = removidas = mudadas = 0; }

  QStringList linhas;
  bool coerente = true;
  int reinicios = 0, inseridas = 0, removidas = 0, mudadas = 0;

private:
  QString ler(int r) const {
    QString s;
    QDebug d(&s);
    for (const int p : _papeis) d << _m.data(_m.index(r, 0), p);
    return s;
  }
  void conferirTamanho() {
    if (_m.rowCount() != linhas.size()) coerente = false;
  }
  QAbstractItemModel &_m;
  QList<int> _papeis;
  QObject _contexto;
};
