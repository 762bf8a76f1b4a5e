/*
 * Feeds a flat list of provider headers, model rows and the notices and toggles between them.
 * _relerProvedores copies the providers and their labels, _preparar makes sections from those
 * copies, and _escolher picks the rows that the filter and the open sections let through, then
 * tells the view by a reset or through _mesclar. Rows are pointers into the sections and into a
 * deque of fixed rows, so neither may change while _linhas still points there. Loading and
 * choosing are coroutines that may outlive the sheet, so they check it after waiting.
 */
#include "ui/zade/folha_de_modelos.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/regras_do_zade.h"
#include "ui/zade/servicos_do_zade.h"

#include <limits>
#include <utility>

namespace {
GanchosDoZade &g() { return ServicosDoZade::instance().ganchos; }

QString textoDoErro(const std::exception &e) {
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

// Gives a null Json when the profile has no info object or no entry for the model, so callers test
// is_object before reading a field.
Json infoDe(const ProviderProfile &p, const QString &modelo) {
  if (!p.modelInfo.is_object()) return Json();
  const auto it = p.modelInfo.find(json::u8(modelo));
  return it == p.modelInfo.end() ? Json() : *it;
}
} // namespace

FolhaDeModelos::FolhaDeModelos(QObject *parent) : QAbstractListModel(parent) {
  _relerProvedores();
  _montar();
}

AppState *FolhaDeModelos::estado() const { return g().folhas.estado(); }

QHash<int, QByteArray> FolhaDeModelos::roleNames() const {
  return {{Tipo, "tipo"},         {Provedor, "provedor"},     {Modelo, "modelo"},       {Chave, "chave"},
          {Titulo, "titulo"},     {Detalhe, "detalhe"},       {Selos, "selos"},         {Aberto, "aberto"},
          {Carregando, "carregando"}, {Disponivel, "disponivel"}, {Dica, "dica"},   {Selecionado, "selecionado"},
          {Situacao, "situacao"}, {Marca, "marca"}};
}

int FolhaDeModelos::rowCount(const QModelIndex &p) const {
  if (p.isValid()) return 0;
  // In the middle of a merge the view sees the new rows already told, followed by the old ones not
  // yet reached. With 2 done and 3 of 5 old rows passed, that is 2 + 5 - 3 = 4 rows.
  return int(_mesclando ? _feitas + qsizetype(_antigas.size()) - _restantes : qsizetype(_linhas.size()));
}

const FolhaDeModelos::Linha &FolhaDeModelos::_linha(qsizetype i) const {
  // Follows the same split as rowCount: with _feitas 2 and _restantes 3, row 1 is new row 1 and
  // row 3 is old row 4.
  return *(_mesclando && i >= _feitas ? _antigas[std::size_t(_restantes + i - _feitas)] : _linhas[std::size_t(i)]).linha;
}

QVariant FolhaDeModelos::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= rowCount()) return {};
  const Linha &l = _linha(i.row());
  switch (papel) {
  case Tipo: return l.tipo;
  case Provedor: return l.provedor;
  case Modelo: return l.modelo;
  case Chave: return l.chave;
  case Titulo: return l.titulo;
  case Detalhe: return l.detalhe;
  case Selos: return l.selos;
  case Aberto: return l.aberto;
  case Carregando: return l.carregando;
  case Disponivel: return l.disponivel;
  case Dica: return l.dica;
  case Selecionado: return l.selecionado;
  case Situacao: return l.situacao;
  case Marca: return l.marca;
  }
  return {};
}

void FolhaDeModelos::definirConversaId(const QString &id) {
  if (id == _conversaId) return;
  _conversaId = id;
  // The fetched conversation belongs to the previous id, and conversaEmVista would prefer it to
  // the new one.
  _alvo.reset();
  _montar();
}

// A fetched conversation wins, then the open one if no id was given or the ids match. None for an
// id that is neither open nor fetched, which is how _abrir knows it must read it.
std::optional<Conversation> FolhaDeModelos::conversaEmVista() const {
  if (_alvo) return _alvo;
  AppState *s = estado();
  if (!s) return std::nullopt;
  if (_conversaId.isEmpty() || (s->current && s->current->id == _conversaId)) return s->current;
  return std::nullopt;
}

// The conversation's own model comes before its provider's default; empty when neither is known.
QString FolhaDeModelos::_modeloAtual() const {
  AppState *s = estado();
  if (!s) return {};
  const auto c = conversaEmVista();
  if (c && !c->model.isEmpty()) return c->model;
  const auto p = s->provedorDaConversa(c);
  return p ? p->model : QString();
}

bool FolhaDeModelos::temCartao() const {
  AppState *s = estado();
  if (!s) return false;
  const auto c = conversaEmVista();
  const bool qb = c ? c->qb : s->qb();
  if (qb) return false;
  if (!s->capacidadeDoModeloEm(c, QStringLiteral("raciocinio"))) return false;
  // With fewer than two levels there is nothing to choose between.
  return s->thinkingLevelsDe(c).size() >= 2;
}

QStringList FolhaDeModelos::niveis() const {
  AppState *s = estado();
  return s ? s->thinkingLevelsDe(conversaEmVista()) : QStringList();
}

QString FolhaDeModelos::nivelAtual() const {
  // The level just picked shows at once, before setThinking has finished.
  if (_nivelEscolhido) return *_nivelEscolhido;
  AppState *s = estado();
  return s ? s->nivelRaciocinioDe(conversaEmVista()) : QString();
}

QString FolhaDeModelos::nivelPadrao() const {
  AppState *s = estado();
  return s ? s->nivelRaciocinioPadraoDe(conversaEmVista()) : QString();
}

QString FolhaDeModelos::rotuloDoCartao() const {
  AppState *s = estado();
  const QString m = _modeloAtual();
  if (!s || m.isEmpty()) return traduzir("Modelo");
  return s->rotuloDoModelo(m);
}

QString FolhaDeModelos::resumo() const {
  AppState *s = estado();
  const QString m = _modeloAtual();
  if (!s || m.isEmpty()) {
    // With no model to name, the summary counts those of every provider: lists of 3 and 5 give 8.
    qsizetype total = 0;
    for (const ProviderProfile &p : _provedores) total += p.models.size();
    return QString::number(total) + QStringLiteral(" · ") + traduzir("Modelos");
  }
  QString r = s->rotuloDoModelo(m);
  if (temCartao()) r += QStringLiteral(" · ") + zade::rotuloDoNivelDeRaciocinio(nivelAtual());
  return r;
}

// Works on copies, so later changes to the app's providers show here after another call. Without
// an app state both copies stay empty.
void FolhaDeModelos::_relerProvedores() {
  _provedores.clear();
  _modelos.clear();
  AppState *s = estado();
  if (!s) return;
  _provedores = s->providers;
  for (const ProviderProfile &p : _provedores) {
    QList<ModeloNaLista> &l = _modelos[p.id];
    l.reserve(p.models.size());
    // Labels are read once here, not at every keystroke of the filter.
    for (const QString &m : p.models) {
      const QString rotulo = s->rotuloDoModelo(m, p.presetId.value_or(QString()));
      l.push_back({m, rotulo, m.toLower(), rotulo.toLower()});
    }
  }
}

// Builds the sections without looking at the filter text or at which sections are open; _escolher
// applies those. That is why a keystroke can reuse what was prepared here.
QList<FolhaDeModelos::Secao> FolhaDeModelos::_preparar() const {
  AppState *s = estado();
  QList<Secao> secoes;
  secoes.reserve(_provedores.size());
  const auto emVista = conversaEmVista();
  const bool codigo = s && s->modoCodigoDe(emVista);
  for (const ProviderProfile &p : _provedores) {
    Secao sec;
    sec.id = p.id;
    sec.filtrado = p.temFiltroDeModelos();
    sec.todos = _mostrarTodos.contains(p.id);
    sec.total = p.models.size();
    // Two cuts follow one another: the provider's own choice of models, unless it has none or the
    // person asked for all, and then what the current mode accepts.
    const QStringList fonte = !sec.filtrado || sec.todos ? p.models : p.modelosParaMostrar();
    const bool daCasa = s && s->ehDaCasa(p);
    const QStringList doModo = s ? s->motoresDoModo(fonte, daCasa, codigo) : fonte;
    const QList<ModeloNaLista> cache = _modelos.value(p.id);
    // Maps each id to its place in the cached labels, so that the loop below does not search the
    // whole list for every model.
    QHash<QString, qsizetype> posicao;
    posicao.reserve(cache.size());
    for (qsizetype i = 0; i < cache.size(); ++i) posicao.insert(cache.at(i).id, i);

    Linha &cab = sec.cabecalho;
    cab.tipo = QStringLiteral("provedor");
    cab.provedor = p.id;
    cab.chave = QStringLiteral("model-provider-") + p.id;
    cab.titulo = daCasa ? QStringLiteral("Vexora") : p.name;
    // A provider showing 3 of 12 models reads "3/12 modelos", and one without a choice "12
    // modelos". The cut by mode is not counted.
    cab.detalhe = (sec.filtrado ? QString::number(p.modelosParaMostrar().size()) + QLatin1Char('/') : QString()) +
                  QString::number(p.models.size()) + QStringLiteral(" modelos");
    cab.carregando = _carregando.contains(p.id);
    cab.marca = !p.model.isEmpty() ? p.model : p.models.value(0);

    sec.modelos.reserve(doModo.size());
    for (const QString &m : doModo) {
      const auto it = posicao.constFind(m);
      if (it == posicao.constEnd()) continue;
      const ModeloNaLista &x = cache.at(*it);
      Preparada pr;
      pr.idMinusculo = x.idMinusculo;
      // A label that only repeats the id is not searched twice.
      if (x.rotuloMinusculo != x.idMinusculo) pr.rotuloMinusculo = x.rotuloMinusculo;
      Linha &l = pr.linha;
      l.tipo = QStringLiteral("modelo");
      l.provedor = p.id;
      l.modelo = x.id;
      l.chave = QStringLiteral("model-") + p.id + QLatin1Char('-') + x.id;
      l.titulo = x.rotulo;
      const Json info = infoDe(p, x.id);
      l.selos = folhas::selosDoModelo(info);
      const QString descricao = info.is_object() ? json::comoTexto(info, "descricao", QString()).trimmed() : QString();
      const auto status = s ? s->statusDoModelo(p, x.id) : std::nullopt;
      // A model without a status counts as available; the situation "nenhum" keeps it apart from
      // one reported online.
      l.disponivel = !status || status->first == u"online";
      l.situacao = !status ? QStringLiteral("nenhum") : l.disponivel ? QStringLiteral("online") : QStringLiteral("off");
      l.dica = status ? status->second.trimmed() : QString();
      // For an unavailable model the reason takes the place of the description, unless the reason
      // is empty.
      l.detalhe = l.disponivel || l.dica.isEmpty() ? descricao : l.dica;
      // Both ids must match, since two providers may list the same model id.
      l.selecionado = emVista && emVista->model == x.id && emVista->providerId == p.id;
      sec.modelos << std::move(pr);
    }
    secoes << std::move(sec);
  }
  return secoes;
}

// Returns the places in sec.modelos that match the filter, in ascending order. It reuses
// sec.achados when the new text contains the last one or is contained in it: "gp" to "gpt" tests
// only the earlier matches, "gpt" to "gp" keeps them and tests the rest, and "gpt" to "cl" tests
// every model. This holds only while _filtroDosAchados is the text that produced sec.achados.
std::vector<qsizetype> FolhaDeModelos::_achados(const Secao &sec) const {
  const auto casa = [this](const Preparada &pr) {
    return pr.idMinusculo.contains(_filtro) || (!pr.rotuloMinusculo.isEmpty() && pr.rotuloMinusculo.contains(_filtro));
  };
  std::vector<qsizetype> r;
  const QString anterior = _filtroDosAchados.value_or(QString());
  if (!anterior.isEmpty() && _filtro.contains(anterior)) {
    // Typing on: only what the shorter text kept can still match.
    r.reserve(sec.achados.size());
    for (const qsizetype k : sec.achados)
      if (casa(sec.modelos.at(k))) r.push_back(k);
    return r;
  }
  r.reserve(std::size_t(sec.modelos.size()));
  const bool alarga = !anterior.isEmpty() && anterior.contains(_filtro);
  // One cursor is enough because the earlier matches are in ascending order, as k is.
  std::size_t proximo = 0;
  for (qsizetype k = 0; k < sec.modelos.size(); ++k) {
    // Erasing: what the longer text kept matches still.
    if (alarga && proximo < sec.achados.size() && sec.achados[proximo] == k) {
      ++proximo;
      r.push_back(k);
    } else if (casa(sec.modelos.at(k))) {
      r.push_back(k);
    }
  }
  return r;
}

// With new sections it replaces the old ones; with null it picks rows again from those already
// held, which is all a filter change needs.
void FolhaDeModelos::_escolher(QList<Secao> *novas) {
  // Rows of sections built anew are not those of the old ones.
  if (novas) _filtroDosAchados.reset();
  std::vector<Mostrada> linhas;
  // A deque does not move its elements when it grows at the end, so the pointers taken from
  // emplace_back stay valid. A vector could reallocate and leave them dangling.
  std::deque<Linha> fixas;
  // Moving the list keeps its elements where they are, so the row pointers
  // taken here stay good after the swap below.
  QList<Secao> &secoes = novas ? *novas : _secoes;
  std::size_t cabem = 0;
  // The 3 leaves room for the header, the empty notice and the toggle.
  for (const Secao &sec : std::as_const(secoes)) cabem += std::size_t(sec.modelos.size()) + 3;
  linhas.reserve(cabem);
  for (qsizetype s = 0; s < secoes.size(); ++s) {
    Secao &sec = secoes[s];
    // The section number fills the high 32 bits of a row's order key. Below it, 0 is the header, 1
    // the empty notice, 2 + k the model at place k, and 0xFFFFFFFF the toggle, so model 4 of
    // section 1 gets (1 << 32) + 6. Keys rise down the list, as _mesclar needs, and k is the place
    // in the section rather than among the matches, so a row keeps its key when the filter
    // changes.
    const quint64 base = quint64(s) << 32;
    // A filter opens the sections it matches without touching _abertos, so clearing it brings back
    // the earlier state.
    const bool aberto = _abertos.contains(sec.id) || !_filtro.isEmpty();
    if (_filtro.isEmpty()) {
      sec.achados.clear();
    } else {
      sec.achados = _achados(sec);
      // No match drops the whole section, header included.
      if (sec.achados.empty()) continue;
    }
    Linha &cab = fixas.emplace_back(sec.cabecalho);
    cab.aberto = aberto;
    linhas.push_back({&cab, base});
    if (!aberto) continue;
    if (sec.total == 0) {
      Linha &v = fixas.emplace_back();
      v.tipo = QStringLiteral("vazio");
      v.provedor = sec.id;
      v.chave = QStringLiteral("model-empty-") + sec.id;
      v.titulo = traduzir("Nenhum modelo carregado ainda.");
      linhas.push_back({&v, base + 1});
    }
    if (_filtro.isEmpty()) {
      for (qsizetype k = 0; k < sec.modelos.size(); ++k) linhas.push_back({&sec.modelos.at(k).linha, base + 2 + quint64(k)});
    } else {
      for (const qsizetype k : std::as_const(sec.achados)) linhas.push_back({&sec.modelos.at(k).linha, base + 2 + quint64(k)});
    }
    if (sec.filtrado) {
      Linha &t = fixas.emplace_back();
      t.tipo = QStringLiteral("mostrarTodos");
      t.provedor = sec.id;
      t.chave = QStringLiteral("model-all-") + sec.id;
      t.aberto = sec.todos;
      t.titulo = sec.todos ? traduzir("Mostrar só os escolhidos")
                           : QString(traduzir("Mostrar todos") + QStringLiteral(" (") + QString::number(sec.total) +
                                     QLatin1Char(')'));
      linhas.push_back({&t, base + 0xFFFFFFFFu});
    }
  }
  // Recorded after every section has been searched, because _achados compares the new text with
  // the previous one.
  if (_filtro.isEmpty()) _filtroDosAchados.reset();
  else _filtroDosAchados = _filtro;
  // The same sections with the same models in them: their places mean the
  // same rows, and only the rows that differ are told.
  bool mesmas = !novas || novas->size() == _secoes.size();
  for (qsizetype s = 0; mesmas && novas && s < novas->size(); ++s) {
    const Secao &a = _secoes.at(s), &b = novas->at(s);
    mesmas = a.id == b.id && a.modelos.size() == b.modelos.size();
    for (qsizetype k = 0; mesmas && k < a.modelos.size(); ++k)
      mesmas = a.modelos.at(k).linha.modelo == b.modelos.at(k).linha.modelo;
  }
  // Place keys from different sections cannot be compared, so the view starts over. This branch
  // implies new sections: without them mesmas stays true, and novas is not null here.
  if (!mesmas) {
    beginResetModel();
    _secoes = std::move(*novas);
    _fixas = std::move(fixas);
    _linhas = std::move(linhas);
    endResetModel();
    Q_EMIT mudou();
    return;
  }
  // The old rows point into these until the change is told.
  const std::deque<Linha> fixasAntigas = std::exchange(_fixas, std::move(fixas));
  QList<Secao> secoesAntigas;
  if (novas) secoesAntigas = std::exchange(_secoes, std::move(*novas));
  _mesclar(std::move(linhas));
  Q_EMIT mudou();
}

// Walks the old and new rows side by side by order key and tells the view each run of removals and
// insertions. Old keys 0, 2, 3 and new keys 0, 3, 5 keep 0, remove 2, keep 3 and insert 5. Both
// lists must be in strictly ascending order.
void FolhaDeModelos::_mesclar(std::vector<Mostrada> linhas) {
  _antigas = std::exchange(_linhas, std::move(linhas));
  _feitas = _restantes = 0;
  _mesclando = true;
  QList<qsizetype> mudadas;
  // Stands for the key of a list that has run out; being above the real keys, it makes the other
  // list's remaining rows go as one run.
  constexpr quint64 fim = std::numeric_limits<quint64>::max();
  while (_restantes < qsizetype(_antigas.size()) || _feitas < qsizetype(_linhas.size())) {
    const quint64 velha = _restantes < qsizetype(_antigas.size()) ? _antigas[std::size_t(_restantes)].ordem : fim;
    const quint64 nova = _feitas < qsizetype(_linhas.size()) ? _linhas[std::size_t(_feitas)].ordem : fim;
    if (velha == nova) {
      const Linha *a = _antigas[std::size_t(_restantes)].linha, *b = _linhas[std::size_t(_feitas)].linha;
      // The same pointer means an untouched row, as with models after a mere filter change;
      // otherwise the contents decide. The row number noted is already final, because later
      // removals and insertions happen below it.
      if (a != b && !(*a == *b)) mudadas << _feitas;
      ++_restantes;
      ++_feitas;
    } else if (velha < nova) {
      qsizetype ate = _restantes;
      while (ate < qsizetype(_antigas.size()) && _antigas[std::size_t(ate)].ordem < nova) ++ate;
      // The counters move between the begin and end calls, so rowCount gives the old count before
      // and the new one after. With _feitas 2, _restantes 3 and ate 6, the rows removed are 2 to
      // 4.
      beginRemoveRows({}, int(_feitas), int(_feitas + ate - _restantes - 1));
      _restantes = ate;
      endRemoveRows();
    } else {
      qsizetype ate = _feitas;
      while (ate < qsizetype(_linhas.size()) && _linhas[std::size_t(ate)].ordem < velha) ++ate;
      // With _feitas 2 and ate 5, new rows 2 to 4 go in.
      beginInsertRows({}, int(_feitas), int(ate - 1));
      _feitas = ate;
      endInsertRows();
    }
  }
  _mesclando = false;
  // These pointers lead to rows that _escolher frees once it returns.
  _antigas.clear();
  for (const qsizetype i : std::as_const(mudadas)) Q_EMIT dataChanged(index(int(i)), index(int(i)));
}

// Shows what is already known first, then fetches the provider's models and builds the list again.
// A failed fetch is written to the console, not to _erro, and the known list stays on screen.
QCoro::Task<void> FolhaDeModelos::_abrir() {
  Guarda eu(this);
  AppState *s = estado();
  if (!s) co_return;
  _relerProvedores();
  std::optional<ProviderProfile> p = s->provedorDaConversa(conversaEmVista());
  if (!_conversaId.isEmpty() && !conversaEmVista()) {
    // Only an id was given: the conversation is read, then its provider.
    GUARDADO(eu, const auto c = co_await s->db.getConversation(_conversaId));
    // From here on conversaEmVista returns this conversation, so the provider and the selected row
    // follow it.
    _alvo = c;
    p = s->provedorDaConversa(_alvo);
  }
  if (p) _abertos.insert(p->id);
  _montar();
  if (!p) co_return;
  try {
    GUARDADO(eu, co_await s->fetchModels(*p));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("modelos"), QStringLiteral("nao atualizei a lista sozinho: ") + textoDoErro(e));
  }
  if (!eu) co_return;
  _relerProvedores();
  _montar();
}

void FolhaDeModelos::alternarFiltro() {
  _filtroVisivel = !_filtroVisivel;
  // Otherwise the text of a hidden filter would go on narrowing the list.
  if (!_filtroVisivel) _filtro.clear();
  _montar();
}

void FolhaDeModelos::definirFiltro(const QString &f) {
  // Lowered once, because _achados compares with lowered ids and labels; a change of case alone
  // returns early.
  const QString baixo = f.toLower();
  if (baixo == _filtro) return;
  _filtro = baixo;
  _escolher();
}

void FolhaDeModelos::alternarSecao(const QString &provedor) {
  // remove returns false when the provider was not in the set, so one line toggles it.
  if (!_abertos.remove(provedor)) _abertos.insert(provedor);
  _montar();
}

void FolhaDeModelos::alternarTodos(const QString &provedor) {
  // This set decides which models _preparar puts in the section, so choosing rows again from the
  // old sections would not be enough.
  if (!_mostrarTodos.remove(provedor)) _mostrarTodos.insert(provedor);
  _montar();
}

void FolhaDeModelos::abrirSecaoDaConversa() {
  AppState *s = estado();
  if (!s) return;
  if (const auto p = s->provedorDaConversa(conversaEmVista())) _abertos.insert(p->id);
  _montar();
}

// Refreshes one provider at the person's request. Unlike _abrir, it marks the section as loading
// and keeps a failure in _erro.
QCoro::Task<void> FolhaDeModelos::_load(QString provedor) {
  Guarda eu(this);
  AppState *s = estado();
  if (!s) co_return;
  // A copy, so it does not depend on the provider list staying unchanged during the fetch.
  std::optional<ProviderProfile> perfil;
  for (const ProviderProfile &p : s->providers)
    if (p.id == provedor) perfil = p;
  if (!perfil) co_return;
  // One marker per provider: a refresh that ends clears only its own.
  _carregando.insert(provedor);
  _erro.clear();
  _montar();
  try {
    GUARDADO(eu, co_await s->fetchModels(*perfil));
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _erro = textoDoErro(e);
  }
  if (!eu) co_return;
  // Reached after success and failure alike, and before the rebuild, since _preparar reads the
  // marker into the header.
  _carregando.remove(provedor);
  _relerProvedores();
  _montar();
}

// Only model rows react; an unavailable one gives its reason, or a general text if it has none,
// and nothing is chosen.
void FolhaDeModelos::tocar(int linha) {
  if (linha < 0 || linha >= rowCount()) return;
  const Linha &l = _linha(linha);
  if (l.tipo != u"modelo") return;
  if (!l.disponivel) {
    Q_EMIT aviso(l.dica.isEmpty() ? traduzir("Esse motor está desligado no servidor.") : l.dica);
    return;
  }
  escolher(l.provedor, l.modelo);
}

// Applies a model in one of three ways: as the default when there is no conversation, to the open
// conversation, or to the one named by id. The model's info and the conversation in view are read
// before the first wait, so the rules below judge by what was there when the person chose.
QCoro::Task<void> FolhaDeModelos::_choose(QString provedor, QString modelo) {
  Guarda eu(this);
  AppState *s = estado();
  if (!s) co_return;
  QPointer<AppState> st(s);
  std::optional<ProviderProfile> perfil;
  for (const ProviderProfile &p : s->providers)
    if (p.id == provedor) perfil = p;
  if (!perfil) co_return;
  const Json info = infoDe(*perfil, modelo);
  const auto emVista = conversaEmVista();
  const QString id = _alvo ? _alvo->id : _conversaId;

  // These lambdas are named locals of this coroutine, so their captures live until the awaited
  // call ends. Each checks the app state again before using it after a wait.
  auto tornarPadrao = [st, provedor, modelo]() -> QCoro::Task<void> {
    if (!st) co_return;
    co_await st->setActiveProvider(provedor);
    if (!st) co_return;
    // Writes to the app's own list, as perfil is a copy, so that salvarProvedores has the new
    // default to save.
    for (ProviderProfile &p : st->providers)
      if (p.id == provedor) p.model = modelo;
    co_await st->salvarProvedores();
  };
  auto regraQb = [st, info, emVista]() -> QCoro::Task<void> {
    if (!st) co_return;
    const bool forca = info.is_object() && json::booleano(info, "forca_qb");
    // An administrator in code mode is exempt; for others a model with "forca_qb" turns qb on,
    // unless it is on already.
    if (forca && (!st->souAdmin() || !st->modoCodigoDe(emVista)) && !st->qb()) co_await st->setQb();
  };
  auto regraWeb = [st, info, emVista]() -> QCoro::Task<void> {
    if (!st) co_return;
    const bool desliga = info.is_object() && json::booleano(info, "desliga_web");
    // setWeb is called only if the model asks for search to be off and it is now on.
    if (!desliga || !st->pesquisaLigadaEm(st->current)) co_return;
    if (st->souAdmin() && st->modoCodigoDe(emVista)) co_return;
    co_await st->setWeb();
  };

  if (id.isEmpty() && !s->current) {
    co_await tornarPadrao();
    co_await regraQb();
  } else if (id.isEmpty()) {
    co_await s->updateCurrent(provedor, modelo);
    co_await tornarPadrao();
    co_await regraQb();
    co_await regraWeb();
  } else {
    co_await s->updateConversationModel(id, modelo, provedor);
    // Checked after the wait, when another conversation may have been opened. Choosing for one
    // that is not open leaves the default and the qb and web settings alone.
    if (st && st->current && st->current->id == id) {
      co_await tornarPadrao();
      co_await regraQb();
      co_await regraWeb();
    }
  }
  if (eu) Q_EMIT fechar();
}

QCoro::Task<void> FolhaDeModelos::_escolherNivel(QString nivel) {
  Guarda eu(this);
  // Set and announced before the wait, so nivelAtual gives the new level while it is being saved.
  _nivelEscolhido = nivel;
  Q_EMIT mudou();
  AppState *s = estado();
  if (!s) co_return;
  GUARDADO(eu, co_await s->setThinking(nivel));
  _montar();
}

void FolhaDeModelos::gerenciarProvedores() {
  Q_EMIT fechar();
  g().telas.abrirTela(QStringLiteral("ajustes-provedores"));
}

void FolhaDeModelos::adicionarProvedor() {
  Q_EMIT fechar();
  g().telas.abrirTela(QStringLiteral("provedor"));
}
