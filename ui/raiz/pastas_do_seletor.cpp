/*
 * Lists the subfolders of one folder for a picker, reading the disk on a pool thread and swapping
 * the rows in back on the model's own thread. Opening, entering and going up each work out a path
 * and hand it to _mostrar, which empties the model, starts listar and fills the rows when it
 * finishes. _linhas and _quando are parallel lists, so both change inside the same model reset.
 */
#include "ui/raiz/pastas_do_seletor.h"

#include "core/shell/idioma.h"
#include "data/base/formatos.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <algorithm>

QVariant PastasDoSeletor::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const Linha &l = _linhas[i.row()];
  switch (papel) {
  case Nome: return l.nome;
  case Caminho: return l.caminho;
  case Quando: return _quando.value(i.row());
  case Acessivel: return t(QStringLiteral("Pasta {nome}, modificada em {quando}"))
                             .replace(QStringLiteral("{nome}"), l.nome)
                             .replace(QStringLiteral("{quando}"), _quando.value(i.row()));
  default: return {};
  }
}

QHash<int, QByteArray> PastasDoSeletor::roleNames() const {
  return {{Nome, "nome"}, {Caminho, "caminho"}, {Quando, "quando"}, {Acessivel, "acessivel"}};
}

QString PastasDoSeletor::nome() const {
  // A root such as "/" has no file name, so its whole path stands in.
  const QString n = QFileInfo(_pasta).fileName();
  return n.isEmpty() ? QDir::toNativeSeparators(_pasta) : n;
}

bool PastasDoSeletor::podeSubir() const { return !_pasta.isEmpty() && !QDir(_pasta).isRoot(); }

QVector<PastasDoSeletor::Linha> PastasDoSeletor::listar(const QString &pasta, const QLocale &ordem) {
  QVector<Linha> r;
  QDirIterator it(pasta, QDir::Dirs | QDir::NoDotAndDotDot);
  // The cap applies before the sort: past it, the rows are the first folders the iterator met.
  while (r.size() < teto && it.hasNext()) {
    it.next();
    const QFileInfo f = it.fileInfo();
    r.push_back({f.fileName(), f.absoluteFilePath(), f.lastModified()});
  }
  QCollator c(ordem);
  c.setCaseSensitivity(Qt::CaseInsensitive);
  // Numbers compare by value, so "Foto 2" comes before "Foto 10".
  c.setNumericMode(true);
  std::sort(r.begin(), r.end(), [&](const Linha &a, const Linha &b) { return c.compare(a.nome, b.nome) < 0; });
  return r;
}

void PastasDoSeletor::abrir(const QUrl &url) {
  const QString p = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
  _mostrar(!p.isEmpty() && QFileInfo(p).isDir() ? p : QDir::homePath());
}

void PastasDoSeletor::entrar(int linha) {
  if (linha >= 0 && linha < _linhas.size()) _mostrar(_linhas[linha].caminho);
}

void PastasDoSeletor::subir() {
  if (!podeSubir()) return;
  QDir d(_pasta);
  d.cdUp();
  _mostrar(d.absolutePath());
}

void PastasDoSeletor::_mostrar(const QString &pasta) {
  const quint64 geracao = ++_geracao;
  beginResetModel();
  _pasta = pasta;
  _linhas.clear();
  _quando.clear();
  endResetModel();
  _carregando = true;
  Q_EMIT pastaMudou();
  auto *vigia = new QFutureWatcher<QVector<Linha>>(this);
  connect(vigia, &QFutureWatcherBase::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    // With A asked for as 1 and then B as 2, A's finish finds 1 != 2 and leaves the rows and
    // _carregando to B.
    if (geracao != _geracao) return;
    beginResetModel();
    _linhas = vigia->result();
    _quando.clear();
    for (const Linha &l : _linhas) _quando << formatarData(l.modificada, true, true);
    endResetModel();
    _carregando = false;
    Q_EMIT pastaMudou();
  });
  // The future is set after the connect, so that its finish can't be missed.
  vigia->setFuture(QtConcurrent::run(&PastasDoSeletor::listar, pasta, Idioma::instance().locale()));
}
