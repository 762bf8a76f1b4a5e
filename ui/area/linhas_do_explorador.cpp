/*
 * Builds the visible rows of the file tree and hands them to QML as a list model. linhasDaArvore
 * walks the cached folder listings depth first and flattens them into rows, taking in the filter,
 * the open folders, the inline edit and the observed changes. definir then compares that list with
 * the rows held, by chave(), and signals the smallest single block that was replaced plus the rows
 * that changed in place. data and indiceDe read only the rows definir stored last.
 */
#include "ui/area/linhas_do_explorador.h"

#include "ui/area/regras_do_projeto_painel.h"
#include "ui/mensagem/icones_de_arquivo.h"

#include <QColor>
#include <QHash>
#include <functional>

namespace {
// The program's own icon for a file's kind: the kinds the set draws, and a
// plain sheet for the others.
QString iconeDoTipo(const QString &material) {
  // Many kinds share one drawing: "javascript" and "coffee" both give "codigo". A key missing from
  // the table falls to "documento".
  static const QHash<QString, QString> t = {
      {QStringLiteral("terminal"), QStringLiteral("terminal")},  {QStringLiteral("image"), QStringLiteral("imagem")},
      {QStringLiteral("movie"), QStringLiteral("filme")},   {QStringLiteral("vpn_key"), QStringLiteral("chave")},
      {QStringLiteral("lock"), QStringLiteral("cadeado")},       {QStringLiteral("tune"), QStringLiteral("ajustes")},
      {QStringLiteral("build"), QStringLiteral("ajustes")},      {QStringLiteral("table_chart"), QStringLiteral("tabela")},
      {QStringLiteral("analytics"), QStringLiteral("grafico")},  {QStringLiteral("folder_zip"), QStringLiteral("pilha")},
      {QStringLiteral("storage"), QStringLiteral("servidor")},   {QStringLiteral("commit"), QStringLiteral("ramo")},
      {QStringLiteral("difference"), QStringLiteral("ramo")},    {QStringLiteral("slideshow"), QStringLiteral("apresentacao")},
      {QStringLiteral("code"), QStringLiteral("codigo")},        {QStringLiteral("data_object"), QStringLiteral("codigo")},
      {QStringLiteral("javascript"), QStringLiteral("codigo")},  {QStringLiteral("memory"), QStringLiteral("codigo")},
      {QStringLiteral("coffee"), QStringLiteral("codigo")},      {QStringLiteral("view_in_ar"), QStringLiteral("codigo")},
      {QStringLiteral("flutter_dash"), QStringLiteral("codigo")}, {QStringLiteral("palette"), QStringLiteral("codigo")},
      {QStringLiteral("folder"), QStringLiteral("pasta")}};
  return t.value(material, QStringLiteral("documento"));
}
} // namespace

// The two inline rows have fixed keys, so the name field stays the same row while the tree around
// it is rebuilt. An item is known by its path. Starting a rename changes the row's key, so definir
// sees one row leave and another arrive.
QString LinhaDoExplorador::chave() const {
  switch (tipo) {
  case Tipo::criar: return QStringLiteral("nome-inline-criar");
  case Tipo::renomear: return QStringLiteral("nome-inline-renomear");
  case Tipo::item: break;
  }
  return item.caminho;
}

QList<LinhaDoExplorador> linhasDaArvore(const ArvoreDoExplorador &a) {
  QList<LinhaDoExplorador> r;
  if (!a.cache) return r;
  QHash<QString, bool> passou;
  // A file passes by its own name; a folder also passes when something shown below it does. With
  // the filter "main", "src" stays because of "src/main.cpp". Only cached listings are searched,
  // so a folder not loaded yet can pass by its name alone.
  std::function<bool(const ItemArquivo &)> passa = [&](const ItemArquivo &e) {
    if (a.filtro.isEmpty() || e.nome.toLower().contains(a.filtro)) return true;
    if (!e.pasta) return false;
    const auto memo = passou.constFind(e.caminho);
    // The walk asks again about folders already examined while testing their parents; the memo
    // saves searching the same subtree at each level.
    if (memo != passou.constEnd()) return *memo;
    bool algum = false;
    for (const ItemArquivo &f : a.cache->value(e.caminho))
      if (!(f.pasta && pastaNuncaMostrada(f.nome)) && passa(f)) {
        algum = true;
        break;
      }
    passou.insert(e.caminho, algum);
    return algum;
  };
  std::function<void(const QString &, int)> arvore = [&](const QString &pasta, int profundidade) {
    // The creation row comes before the listing is looked up, so it heads its folder and shows
    // even while that folder has no listing.
    if (a.edicao && !a.edicao->item && a.edicao->pastaAlvo == pasta) {
      LinhaDoExplorador l;
      l.tipo = LinhaDoExplorador::Tipo::criar;
      l.item.pasta = a.edicao->pasta;
      l.profundidade = profundidade;
      r.append(l);
    }
    const auto listagem = a.cache->constFind(pasta);
    // A folder without a cached listing adds no item rows.
    if (listagem == a.cache->constEnd()) return;
    for (const ItemArquivo &e : *listagem) {
      if (e.pasta && pastaNuncaMostrada(e.nome)) continue;
      if (!passa(e)) continue;
      LinhaDoExplorador l;
      l.item = e;
      l.profundidade = profundidade;
      // The row being renamed replaces the item's row and leaves its flags at their defaults. Its
      // children, if the folder is open, still follow it.
      if (a.edicao && a.edicao->item && a.edicao->item->caminho == e.caminho) {
        l.tipo = LinhaDoExplorador::Tipo::renomear;
      } else {
        // This tells what the person opened, not what the filter reveals: under a filter a folder
        // can have rows below it and still be false here.
        l.expandida = e.pasta && a.expandidas && a.expandidas->contains(e.caminho);
        l.carregando = e.pasta && a.carregando && a.carregando->contains(e.caminho);
        l.selecionada = a.selecionada && *a.selecionada == e.caminho;
        if (!e.pasta && a.mudancas) {
          // The changes are keyed by path relative to the root, with forward slashes, so the
          // absolute path is converted first.
          const auto m = a.mudancas->constFind(relativoAoProjeto(e.caminho, a.raiz));
          if (m != a.mudancas->constEnd()) l.mudanca = *m;
        }
      }
      r.append(l);
      // A filter goes down into every folder that passes, open or not, so that matches deep in the
      // tree come into view.
      if (e.pasta && ((a.expandidas && a.expandidas->contains(e.caminho)) || !a.filtro.isEmpty()))
        arvore(e.caminho, profundidade + 1);
    }
  };
  // The root has no row of its own; its entries are at depth 0.
  arvore(a.raiz, 0);
  return r;
}

// Finds the common start and the common end by key and replaces only what lies between. From a, b,
// c, d to a, x, d, inicio is 1, fimVelho 3 and fimNovo 2: rows 1 and 2 are removed and one is
// inserted at 1.
void LinhasDoExplorador::definir(QList<LinhaDoExplorador> novas) {
  const qsizetype antes = _linhas.size();
  qsizetype inicio = 0;
  while (inicio < _linhas.size() && inicio < novas.size() && _linhas[inicio].chave() == novas[inicio].chave())
    ++inicio;
  qsizetype fimVelho = _linhas.size(), fimNovo = novas.size();
  // Stopping at inicio keeps the end from overlapping the start when keys repeat or one list is a
  // prefix of the other.
  while (fimVelho > inicio && fimNovo > inicio && _linhas[fimVelho - 1].chave() == novas[fimNovo - 1].chave()) {
    --fimVelho;
    --fimNovo;
  }
  // Rows kept on both sides whose flags changed are told in place.
  QList<int> mudadas;
  // Compared before any row moves, while fimVelho still points into the old list. The numbers kept
  // are positions in the new list.
  for (qsizetype i = 0; i < inicio; ++i)
    if (!(_linhas[i] == novas[i])) mudadas << int(i);
  for (qsizetype i = 0; i < qsizetype(_linhas.size()) - fimVelho; ++i)
    if (!(_linhas[fimVelho + i] == novas[fimNovo + i])) mudadas << int(fimNovo + i);
  if (fimVelho > inicio) {
    beginRemoveRows({}, int(inicio), int(fimVelho - 1));
    _linhas.remove(inicio, fimVelho - inicio);
    endRemoveRows();
  }
  if (fimNovo > inicio) {
    beginInsertRows({}, int(inicio), int(fimNovo - 1));
    // Room is made with blank rows, then filled before endInsertRows, when views may start reading
    // them.
    _linhas.insert(inicio, fimNovo - inicio, LinhaDoExplorador());
    for (qsizetype i = inicio; i < fimNovo; ++i) _linhas[i] = novas[i];
    endInsertRows();
  }
  // Only now do both lists have the same length and order, so each index addresses the right row.
  for (const int i : mudadas) {
    _linhas[i] = novas[i];
    Q_EMIT dataChanged(index(i), index(i));
  }
  if (antes != _linhas.size()) Q_EMIT totalMudou();
}

QVariant LinhasDoExplorador::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const LinhaDoExplorador &l = _linhas[i.row()];
  switch (papel) {
  case tipo:
    return l.tipo == LinhaDoExplorador::Tipo::item ? QStringLiteral("item")
           : l.tipo == LinhaDoExplorador::Tipo::criar ? QStringLiteral("criar")
                                                       : QStringLiteral("renomear");
  // The name is escaped for display; anything that acts on the file must use caminho, which stays
  // raw.
  case nome: return nomeLegivel(l.item.nome);
  case caminho: return l.item.caminho;
  case pasta: return l.item.pasta;
  case profundidade: return l.profundidade;
  case expandida: return l.expandida;
  case carregando: return l.carregando;
  case selecionada: return l.selecionada;
  case mudanca:
    if (!l.mudanca) return QString();
    return *l.mudanca == TipoMudancaObservada::adicionada   ? QStringLiteral("A")
           : *l.mudanca == TipoMudancaObservada::modificada ? QStringLiteral("M")
                                                            : QStringLiteral("D");
  case icone: return iconeDoTipo(icones::visualDoArquivo(l.item.nome, l.item.pasta).icone);
  case corDoIcone:
    return icones::visualDoArquivo(l.item.nome, l.item.pasta)
        .corNo(escuro ? QColor(0xA9, 0xB0, 0xBE) : QColor(0x5A, 0x62, 0x72));
  }
  return {};
}

// QML delegates bind to these names. A new role needs an entry here as well as a case in data().
QHash<int, QByteArray> LinhasDoExplorador::roleNames() const {
  return {{tipo, "tipo"},
          {nome, "nome"},
          {caminho, "caminho"},
          {pasta, "pasta"},
          {profundidade, "profundidade"},
          {expandida, "expandida"},
          {carregando, "carregando"},
          {selecionada, "selecionada"},
          {mudanca, "mudanca"},
          {icone, "icone"},
          {corDoIcone, "corDoIcone"}};
}

// Inline rows are passed over, though a rename row carries its item's path: the path being renamed
// gives -1.
int LinhasDoExplorador::indiceDe(const QString &c) const {
  for (qsizetype i = 0; i < _linhas.size(); ++i)
    if (_linhas[i].tipo == LinhaDoExplorador::Tipo::item && _linhas[i].item.caminho == c) return int(i);
  return -1;
}
