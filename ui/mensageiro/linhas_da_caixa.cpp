/*
 * List model that draws conversations from a light listing and fetches their texts only for rows
 * that are drawn. `definir` brings the listing; reading a row through `data` builds it from the
 * opened copy in `_abertas`, or without texts, and notes it as missing when the copy is absent or
 * outdated. A timer gathers the missing rows into one `faltam` signal. Its receiver must answer
 * with `guardarAbertas` or `desistir`, since conversations in `_emPedido` are not asked for again
 * until then.
 */
#include "ui/mensageiro/linhas_da_caixa.h"

#include <algorithm>

LinhasDaCaixa::LinhasDaCaixa(QList<QByteArray> papeis, Linha linha, Marca marca, QList<QByteArray> textos,
                             QObject *parent)
    : QAbstractListModel(parent), _papeis(std::move(papeis)), _linha(std::move(linha)), _marca(std::move(marca)) {
  for (const QByteArray &t : textos)
    if (const qsizetype i = _papeis.indexOf(t); i >= 0) _textos << int(Qt::UserRole + i);
  _pedir.setSingleShot(true);
  // A zero interval fires once control is back in the event loop, so rows drawn in one pass share
  // a single request.
  _pedir.setInterval(0);
  connect(&_pedir, &QTimer::timeout, this, &LinhasDaCaixa::_pedirFaltantes);
}

QHash<int, QByteArray> LinhasDaCaixa::roleNames() const {
  QHash<int, QByteArray> r;
  for (int i = 0; i < _papeis.size(); ++i) r.insert(Qt::UserRole + i, _papeis[i]);
  return r;
}

const LinhasDaCaixa::Aberta *LinhasDaCaixa::_aberta(const ListadaMsg &l) const {
  const auto it = _abertas.constFind(_chave(l.contaId, l.conversaId));
  if (it == _abertas.cend()) return nullptr;
  it->uso = ++_relogio;
  return &*it;
}

QVariantMap LinhasDaCaixa::linha(int i) const {
  if (i < 0 || i >= _linhas.size()) return {};
  // A view reads a row role by role through `data`, so the last row built is kept and the work
  // done once. Whatever changes a row's content must set `_ultima` back to -1.
  if (i != _ultima) {
    const ListadaMsg &l = _linhas[i];
    const Aberta *a = _aberta(l);
    // A copy opened at `selo` 7 under a listing at 9 is still drawn, but the row is asked for
    // again.
    if (!a || a->selo != l.selo) {
      _faltantes.insert(i);
      if (!_pedir.isActive()) _pedir.start();
    }
    // What was opened before stands in until the newer texts come; the
    // plain columns are always the listing's.
    ConversaMsg c = a ? a->conversa : l.semTextos();
    c.ultimoEm = l.ultimoEm;
    c.naoLidas = l.naoLidas;
    _feita = _linha(c);
    _ultima = i;
  }
  return _feita;
}

QVariant LinhasDaCaixa::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const int p = papel - Qt::UserRole;
  if (p < 0 || p >= _papeis.size()) return {};
  return linha(i.row()).value(QString::fromLatin1(_papeis[p]));
}

// Looks into `_abertas` directly rather than through `_aberta`, so asking does not count as a use
// and does not delay eviction.
QList<ListadaMsg> LinhasDaCaixa::fechadas(const QList<ListadaMsg> &linhas) const {
  QList<ListadaMsg> r;
  for (const ListadaMsg &l : linhas) {
    const auto it = _abertas.constFind(_chave(l.contaId, l.conversaId));
    if (it == _abertas.cend() || it->selo != l.selo) r << l;
  }
  return r;
}

void LinhasDaCaixa::_pedirFaltantes() {
  QList<int> linhas(_faltantes.cbegin(), _faltantes.cend());
  _faltantes.clear();
  std::sort(linhas.begin(), linhas.end());
  QList<ListadaMsg> pedir;
  // Windows of neighbouring rows overlap, and `vistas` keeps a conversation from entering twice.
  // Were `kVizinhas` 20, row 10 would cover rows 5 to 29.
  QSet<QString> vistas;
  // A drawn row brings the rows after it (the way the list scrolls most)
  // and a few before.
  for (const int i : linhas)
    for (int j = std::max(0, i - kVizinhas / 4); j < std::min(int(_linhas.size()), i + kVizinhas); ++j) {
      const ListadaMsg &l = _linhas[j];
      const QString k = _chave(l.contaId, l.conversaId);
      if (_emPedido.contains(k) || vistas.contains(k)) continue;
      const auto it = _abertas.constFind(k);
      if (it != _abertas.cend() && it->selo == l.selo) continue;
      vistas.insert(k);
      pedir << l;
    }
  if (pedir.isEmpty()) return;
  // Marked before the signal: a receiver that answers at once must find its keys here to remove
  // them, or they would stay pending.
  _emPedido.unite(vistas);
  Q_EMIT faltam(pedir);
}

void LinhasDaCaixa::desistir(const QList<ListadaMsg> &pedidas) {
  for (const ListadaMsg &l : pedidas) _emPedido.remove(_chave(l.contaId, l.conversaId));
}

void LinhasDaCaixa::guardarAbertas(const QList<ListadaMsg> &pedidas, const QList<ConversaMsg> &abertas) {
  desistir(pedidas);
  QHash<QString, quint64> selos;
  for (const ListadaMsg &l : pedidas) selos.insert(_chave(l.contaId, l.conversaId), l.selo);
  QSet<QString> novas;
  for (const ConversaMsg &c : abertas) {
    const QString k = _chave(c.contaId, c.conversaId);
    const auto s = selos.constFind(k);
    if (s == selos.cend()) continue;
    // Kept under the fingerprint it was asked at: texts written since the
    // listing come in the next listing, which asks once more.
    _abertas.insert(k, Aberta{c, *s, ++_relogio});
    novas.insert(k);
  }
  if (_abertas.size() > kGuardadas) {
    // The least recently drawn go first, down to three quarters.
    QList<std::pair<quint64, QString>> usos;
    usos.reserve(_abertas.size());
    for (auto it = _abertas.cbegin(); it != _abertas.cend(); ++it) usos.append({it->uso, it.key()});
    std::sort(usos.begin(), usos.end());
    // Were `kGuardadas` 400, the 401st entry would trim the store to 300. Entries that just
    // arrived are spared even if that leaves more.
    for (qsizetype i = 0; i < usos.size() && _abertas.size() > kGuardadas * 3 / 4; ++i)
      if (!novas.contains(usos[i].second)) _abertas.remove(usos[i].second);
  }
  if (novas.isEmpty()) return;
  _ultima = -1;
  for (qsizetype i = 0; i < _linhas.size(); ++i)
    if (novas.contains(_chave(_linhas[i].contaId, _linhas[i].conversaId)))
      Q_EMIT dataChanged(index(int(i)), index(int(i)), _textos);
}

// Whatever `_marca` returns joins the hash, so a change in it redraws the row even when the
// listing's own fields are equal.
size_t LinhasDaCaixa::_assinatura(const ListadaMsg &l) const {
  return qHashMulti(0, l.ultimoEm, l.naoLidas, l.selo, _marca(l));
}

void LinhasDaCaixa::definir(QList<ListadaMsg> linhas) {
  _ultima = -1;
  QList<size_t> assinaturas;
  assinaturas.reserve(linhas.size());
  for (const ListadaMsg &l : linhas) assinaturas << _assinatura(l);
  // Only the same conversations in the same order count as the same rows. Swapping two resets the
  // model; a new unread count in one redraws that row alone.
  bool mesmas = linhas.size() == _linhas.size();
  for (qsizetype i = 0; mesmas && i < linhas.size(); ++i)
    mesmas = linhas[i].contaId == _linhas[i].contaId && linhas[i].conversaId == _linhas[i].conversaId;
  if (!mesmas) {
    beginResetModel();
    _linhas = std::move(linhas);
    _assinaturas = std::move(assinaturas);
    // These are row numbers of the old list. `_abertas` and `_emPedido` go by conversation and
    // survive the reset.
    _faltantes.clear();
    endResetModel();
    return;
  }
  // The new rows are in place before any signal, because a view may read them while handling
  // `dataChanged`.
  _linhas = std::move(linhas);
  for (qsizetype i = 0; i < _linhas.size(); ++i) {
    if (assinaturas[i] == _assinaturas[i]) continue;
    _assinaturas[i] = assinaturas[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}
