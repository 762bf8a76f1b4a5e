/*
 * Exposes the queue of waiting messages as a list model, with a header text that tells whether
 * sending is paused and why. atualizar() receives the whole queue each time and picks the smallest
 * notice that fits.
 */
#include "ui/zade/modelo_da_fila.h"

#include "core/conversa/traducao.h"
#include "ui/zade/regras_do_zade.h"

QVariant ModeloDaFila::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _fila.size()) return {};
  const Message &m = _fila[i.row()];
  switch (papel) {
  case Id: return m.id;
  case Texto: return textoDaEtiqueta(m);
  case TextoCompleto: return m.text();
  case Posicao: return rotuloDaPosicao(i.row() + 1);
  default: return {};
  }
}

QHash<int, QByteArray> ModeloDaFila::roleNames() const {
  return {{Id, "mensagemId"}, {Texto, "texto"}, {TextoCompleto, "textoCompleto"}, {Posicao, "posicao"}};
}

void ModeloDaFila::atualizar(const QList<Message> &fila, const std::optional<std::pair<QString, QString>> &parada) {
  // Ids are compared in order, so an insertion, a removal or a move resets the model, while an
  // edit under the same ids changes only its own row.
  const bool mesmosIds = [&] {
    if (fila.size() != _fila.size()) return false;
    for (qsizetype i = 0; i < fila.size(); ++i)
      if (fila[i].id != _fila[i].id) return false;
    return true;
  }();
  // Computed before the members are overwritten, since afterwards no difference would be left to
  // find.
  const bool mudouAlgo = !mesmosIds || fila != _fila || parada != _parada;
  if (!mesmosIds) {
    beginResetModel();
    _fila = fila;
    endResetModel();
  } else {
    for (qsizetype i = 0; i < fila.size(); ++i) {
      if (fila[i] == _fila[i]) continue;
      _fila[i] = fila[i];
      Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
  }
  _parada = parada;
  if (mudouAlgo) Q_EMIT mudou();
}

// The pointer leads into _fila and holds only until the next atualizar().
const Message *ModeloDaFila::mensagem(const QString &id) const {
  for (const Message &m : _fila)
    if (m.id == id) return &m;
  return nullptr;
}

QString ModeloDaFila::cabecalho() const {
  const QString n = QString::number(_fila.size()) + QLatin1Char(' ') + traduzir("na fila") + QStringLiteral(" · ");
  if (!_parada) return n + traduzir("vou mandando uma de cada vez");
  return n + traduzir("em pausa porque") + QLatin1Char(' ') + zade::porQueDaParada(_parada->first, _parada->second);
}

// Positions start at 1: row 0 is the next to go, row 1 shows the number 2.
QString ModeloDaFila::rotuloDaPosicao(int posicao) {
  if (posicao <= 1) return traduzir("Próxima na fila");
  return traduzir("Na fila") + QStringLiteral(" · ") + QString::number(posicao);
}

QString ModeloDaFila::textoDaEtiqueta(const Message &m) {
  const QString t = m.text().trimmed();
  return t.isEmpty() ? traduzir("Mensagem com anexos") : t;
}
