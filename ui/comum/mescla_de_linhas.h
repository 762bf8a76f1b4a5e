#pragma once

#include <QHash>
#include <QList>
#include <optional>
#include <utility>
#include <vector>

// How the rows shown become the rows wanted, when the rows found in both
// keep their order: the runs that leave, each as (first, count) in the old
// list, and the runs that come, each as (first, count) in the new one.
// Taking the leaving runs out from the last and then putting the coming
// ones in from the first leaves every row at its new place, so a view is
// told of those rows alone and keeps the delegates of the rest.
struct MesclaDeLinhas {
  QList<std::pair<qsizetype, qsizetype>> saem, entram;
};

// Nothing when a key repeats or the rows in both changed order: such a
// list is reset instead.
template <typename Chave>
std::optional<MesclaDeLinhas> mesclaPorChave(const QList<Chave> &antes, const QList<Chave> &depois) {
  QHash<Chave, qsizetype> onde;
  onde.reserve(depois.size());
  for (qsizetype i = 0; i < depois.size(); ++i) {
    if (onde.contains(depois.at(i))) return std::nullopt;
    onde.insert(depois.at(i), i);
  }
  MesclaDeLinhas m;
  std::vector<char> fica(std::size_t(depois.size()), 0);
  qsizetype ultima = -1;
  for (qsizetype i = 0; i < antes.size(); ++i) {
    const auto it = onde.constFind(antes.at(i));
    if (it == onde.constEnd()) {
      if (!m.saem.isEmpty() && m.saem.last().first + m.saem.last().second == i) ++m.saem.last().second;
      else m.saem.append({i, 1});
      continue;
    }
    // A key seen twice before also lands here.
    if (*it <= ultima) return std::nullopt;
    ultima = *it;
    fica[std::size_t(*it)] = 1;
  }
  for (qsizetype j = 0; j < depois.size(); ++j) {
    if (fica[std::size_t(j)]) continue;
    if (!m.entram.isEmpty() && m.entram.last().first + m.entram.last().second == j) ++m.entram.last().second;
    else m.entram.append({j, 1});
  }
  return m;
}

// Takes `atuais`, the rows shown, to `novas` by the runs of `m`, each run
// between `antes(entra, primeira, ultima)` and `depois(entra)`: the model's
// own begin and end calls for rows removed (entra false) or inserted.
template <typename Linha, typename Antes, typename Depois>
void aplicarMescla(const MesclaDeLinhas &m, QList<Linha> &atuais, const QList<Linha> &novas, Antes antes, Depois depois) {
  for (auto it = m.saem.crbegin(); it != m.saem.crend(); ++it) {
    antes(false, int(it->first), int(it->first + it->second - 1));
    atuais.remove(it->first, it->second);
    depois(false);
  }
  for (const auto &[primeira, n] : m.entram) {
    antes(true, int(primeira), int(primeira + n - 1));
    atuais.insert(primeira, n, Linha());
    for (qsizetype k = primeira; k < primeira + n; ++k) atuais[k] = novas.at(k);
    depois(true);
  }
}
