#include "ui/mensageiro/linhas_da_caixa.h"

LinhasDaCaixa::LinhasDaCaixa(QList<QByteArray> papeis, Linha linha, Marca marca, QObject *parent)
    : QAbstractListModel(parent), _papeis(std::move(papeis)), _linha(std::move(linha)), _marca(std::move(marca)) {}

QHash<int, QByteArray> LinhasDaCaixa::roleNames() const {
  QHash<int, QByteArray> r;
  for (int i = 0; i < _papeis.size(); ++i) r.insert(Qt::UserRole + i, _papeis[i]);
  return r;
}

QVariantMap LinhasDaCaixa::linha(int i) const {
  if (i < 0 || i >= _conversas.size()) return {};
  if (i != _ultima) {
    _feita = _linha(_conversas[i]);
    _ultima = i;
  }
  return _feita;
}

QVariant LinhasDaCaixa::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _conversas.size()) return {};
  const int p = papel - Qt::UserRole;
  if (p < 0 || p >= _papeis.size()) return {};
  return linha(i.row()).value(QString::fromLatin1(_papeis[p]));
}

QString LinhasDaCaixa::_assinatura(const ConversaMsg &c) const {
  return QString::number(c.ultimoEm) + u'|' + QString::number(c.naoLidas) + u'|' + (c.previaMinha ? u'1' : u'0') +
         u'|' + c.nome() + u'|' + c.previa + u'|' + c.rascunho + u'|' + _marca(c);
}

void LinhasDaCaixa::definir(QList<ConversaMsg> conversas) {
  _ultima = -1;
  QList<QString> assinaturas;
  assinaturas.reserve(conversas.size());
  for (const ConversaMsg &c : conversas) assinaturas << _assinatura(c);
  bool mesmas = conversas.size() == _conversas.size();
  for (qsizetype i = 0; mesmas && i < conversas.size(); ++i)
    mesmas = conversas[i].contaId == _conversas[i].contaId && conversas[i].conversaId == _conversas[i].conversaId;
  if (!mesmas) {
    beginResetModel();
    _conversas = std::move(conversas);
    _assinaturas = std::move(assinaturas);
    endResetModel();
    return;
  }
  _conversas = std::move(conversas);
  for (qsizetype i = 0; i < _conversas.size(); ++i) {
    if (assinaturas[i] == _assinaturas[i]) continue;
    _assinaturas[i] = assinaturas[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}
