/*
 * Turns the markdown of an answer, which may still be streaming, into list models for QML.
 * RespostaTransmitida takes the text, reveals it on a timer and cuts it into settled pieces and a
 * growing tail, each held by a ModeloDeBlocos inside ModeloDePedacos. A block model parses its
 * piece, on a worker when it is long, and shows the rows in small batches; its tables get a
 * ModeloDeTabela. LinhasDeCodigo does the same for the lines of a code block, plain first and
 * coloured when the spans arrive. Worker results come back through a QFutureWatcher owned by the
 * model, so the models change only on their own thread.
 */
#include "ui/mensagem/modelos_md.h"

#include "ui/mensagem/citacoes.h"
#include "ui/mensagem/icones_de_arquivo.h"
#include "ui/mensagem/links_da_conversa.h"
#include "ui/mensagem/regras_da_mensagem.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace {

QString nomeDoTipo(TipoDeBloco t) {
  switch (t) {
  case TipoDeBloco::paragrafo: return QStringLiteral("paragrafo");
  case TipoDeBloco::titulo: return QStringLiteral("titulo");
  case TipoDeBloco::codigo: return QStringLiteral("codigo");
  case TipoDeBloco::regra: return QStringLiteral("regra");
  case TipoDeBloco::tabela: return QStringLiteral("tabela");
  case TipoDeBloco::matematica: return QStringLiteral("matematica");
  }
  return {};
}

} // namespace

ModeloDeBlocos::ModeloDeBlocos(QObject *parent) : QAbstractListModel(parent) {}

// Shared by the parses of all block models and made on first use. It is apart from the global
// pool, where construirLinhas runs its long jobs.
Q_GLOBAL_STATIC(QThreadPool, filaDeAnalise)

void ModeloDeBlocos::definirTexto(const QString &texto, const EstiloMd &estilo) {
  // _temTexto tells a first call from a repeated one: a first text that is empty equals the
  // initial _texto, and would otherwise be taken as already set.
  if (_temTexto && texto == _texto && estilo == _estilo) return;
  _temTexto = true;
  _texto = texto;
  _estilo = estilo;
  ++_analises;
  // Raised before the early return below, because the running parse compares this number with its
  // own when it ends and so learns that newer text is waiting.
  ++_geracao;
  if (_analisando) return;  // the parse in flight takes the newest text next
  if (texto.size() <= maiorAnaliseNoFio) definirDocumento(markdown::analisar(texto, estilo));
  else analisarAoLado();
}

// Gives the model a text as if it were new, so the count of analyses ends at 1 either way. With
// the same text and style it is set to 1 and definirTexto returns at once; otherwise it is set to
// 0 and definirTexto raises it to 1.
void ModeloDeBlocos::assentar(const QString &texto, const EstiloMd &estilo) {
  _analises = _temTexto && texto == _texto && estilo == _estilo ? 1 : 0;
  definirTexto(texto, estilo);
}

void ModeloDeBlocos::analisarAoLado() {
  _analisando = true;
  const int geracao = _geracao;
  // The watcher is a child of this model and the model is also the context of the connection, so a
  // model destroyed during a parse gets no callback. The connection is made before setFuture so
  // that a quick result is not missed.
  auto *vigia = new QFutureWatcher<DocumentoMd>(this);
  connect(vigia, &QFutureWatcher<DocumentoMd>::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    _analisando = false;
    // A result overtaken by newer text still shows: a stream only grows,
    // and waiting for a parse that keeps up would show nothing.
    definirDocumento(vigia->result());
    // Texts that came during the parse are not queued: only the newest is parsed next. If
    // generation 3 was running and two more texts made it 5, generation 4 is skipped. The size
    // test is repeated because the newest text may now be short enough for this thread.
    if (geracao == _geracao) return;
    if (_texto.size() <= maiorAnaliseNoFio) definirDocumento(markdown::analisar(_texto, _estilo));
    else analisarAoLado();
  });
  // Text and style are copied into the task, since the members may change while the worker reads
  // them.
  vigia->setFuture(QtConcurrent::run(filaDeAnalise(), [texto = _texto, estilo = _estilo] {
    return markdown::analisar(texto, estilo);
  }));
  avisarSeOcupadoMudou();
}

// A rough drawing cost, used to size pages and batches. A paragraph of 300 characters with one
// picture costs 40 + 300 + 200 = 540, a code block of 1600 characters 200 + 200 = 400, and a table
// of 10 rows by 5 cells 200 + 10 * 20 = 400.
qint64 ModeloDeBlocos::custo(const BlocoMd &b) {
  switch (b.tipo) {
  case TipoDeBloco::paragrafo:
  case TipoDeBloco::titulo: return 40 + b.plano.size() + 200 * b.imagens.size();
  // Code and tables build only the lines in sight; the model still holds
  // and measures all of them.
  case TipoDeBloco::codigo:
  case TipoDeBloco::matematica: return 200 + b.codigo.size() / 8;
  case TipoDeBloco::tabela: {
    qint64 c = 200;
    for (const auto &linha : b.linhas) c += 4 * linha.size();
    return c;
  }
  case TipoDeBloco::regra: return 20;
  }
  return 40;
}

// Returns one past the last block that fits the budget of all pages opened so far, counted from
// the start of the document. The first block is taken whatever it costs, so a huge one still
// shows. The first block that does not fit ends the page, even if smaller ones follow.
int ModeloDeBlocos::fimDaPagina(const QList<BlocoMd> &blocos) const {
  const qint64 orcamento = custoPorPagina * _paginas;
  qint64 gasto = 0;
  int i = 0;
  while (i < blocos.size() && (i == 0 || gasto + custo(blocos[i]) <= orcamento)) gasto += custo(blocos[i++]);
  return i;
}

// Same rule for one batch starting at `de`. At least one block is taken when one is left, so
// revelar always moves forward.
int ModeloDeBlocos::fimDoQuadro(const QList<BlocoMd> &blocos, int de) const {
  qint64 gasto = 0;
  int i = de;
  while (i < blocos.size() && (i == de || gasto + custo(blocos[i]) <= custoPorQuadro)) gasto += custo(blocos[i++]);
  return i;
}

void ModeloDeBlocos::definirDocumento(DocumentoMd d) {
  QList<BlocoMd> novos = std::move(d.blocos);
  // With 10 rows shown, a page end of 25 and a first batch of 6, depois is min(25, max(10, 6)) =
  // 10 and the other 15 come through revelar. If the new page ends at 4, the rows shrink to 4 at
  // once.
  const int antes = _visiveis;
  const int pagina = fimDaPagina(novos);
  // Rows on screen stay (they only change); new ones come a frame's worth
  // at a time.
  const int depois = std::min(pagina, std::max(antes, fimDoQuadro(novos, 0)));
  // Counts the leading rows that are equal in the old and new documents. Tables and views are
  // touched only from that row on, which keeps a growing text from redrawing what is already
  // settled.
  int comum = 0;
  const int minimo = std::min(antes, depois);
  while (comum < minimo && _blocos[comum] == novos[comum]) ++comum;
  // A table whose row is still a table is updated in place, so a delegate holding its model keeps
  // a valid pointer and its rows. The other table models from the changed row on are dropped, with
  // deleteLater because a delegate may still be using them.
  for (auto it = _tabelas.begin(); it != _tabelas.end();) {
    if (it->first >= comum && it->second && it->first < novos.size() && novos[it->first].tipo == TipoDeBloco::tabela) {
      it->second->atualizar(novos[it->first]);
      ++it;
    } else if (it->first >= comum) {
      if (it->second) it->second->deleteLater();
      it = _tabelas.erase(it);
    } else ++it;
  }
  _pagina = pagina;
  // _blocos holds the whole document but only the first _visiveis blocks are rows, so the row
  // signals go by _visiveis and not by the size of the list. The list is swapped between the begin
  // and end calls, as QAbstractItemModel requires.
  if (depois < antes) {
    beginRemoveRows({}, depois, antes - 1);
    _blocos = std::move(novos);
    _visiveis = depois;
    endRemoveRows();
  } else if (depois > antes) {
    beginInsertRows({}, antes, depois - 1);
    _blocos = std::move(novos);
    _visiveis = depois;
    endInsertRows();
  } else {
    _blocos = std::move(novos);
  }
  // Covers only rows that existed before and still do; added rows were announced by the insertion.
  // With 5 rows before, 7 after and the first 3 equal, rows 3 and 4 are announced here and 5 and 6
  // above.
  if (comum < minimo) Q_EMIT dataChanged(index(comum), index(minimo - 1));
  agendarRevelacao();
  Q_EMIT mudou();
  avisarSeOcupadoMudou();
}

// _revelando keeps a single shot pending. A document that arrives meanwhile just moves _pagina,
// and the pending call picks that up.
void ModeloDeBlocos::agendarRevelacao() {
  if (_revelando || _visiveis >= _pagina) return;
  _revelando = true;
  // About a frame apart, so that each batch of rows is laid out and drawn
  // before the next.
  QTimer::singleShot(16, this, &ModeloDeBlocos::revelar);
}

void ModeloDeBlocos::revelar() {
  // Cleared first, or agendarRevelacao below would refuse to schedule the next batch. The page end
  // is tested again because the document may have shrunk since the call was scheduled.
  _revelando = false;
  if (_visiveis < _pagina) {
    const int depois = std::min(_pagina, fimDoQuadro(_blocos, _visiveis));
    beginInsertRows({}, _visiveis, depois - 1);
    _visiveis = depois;
    endInsertRows();
    agendarRevelacao();
  }
  avisarSeOcupadoMudou();
}

// Compares with the last value announced, so it can be called after any step and signals only a
// real change.
void ModeloDeBlocos::avisarSeOcupadoMudou() {
  if (ocupado() == _estavaOcupado) return;
  _estavaOcupado = ocupado();
  Q_EMIT ocupadoMudou();
}

// Widens the budget by one page and counts again from the first block. The rows already shown
// stay, and the new ones enter in batches through revelar.
void ModeloDeBlocos::mostrarMais() {
  if (ocultos() <= 0) return;
  ++_paginas;
  _pagina = fimDaPagina(_blocos);
  agendarRevelacao();
  Q_EMIT mudou();
  avisarSeOcupadoMudou();
}

void ModeloDeBlocos::definirOcorrencias(QList<int> ocorrencias) {
  if (ocorrencias == _ocorrencias) return;
  _ocorrencias = std::move(ocorrencias);
  // Only the number's role is announced, so the delegates need not read the rest of the block
  // again. Rows revealed later read their number from the list when they are created.
  if (_visiveis > 0) Q_EMIT dataChanged(index(0), index(_visiveis - 1), {Ocorrencia});
}

QVariant ModeloDeBlocos::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _visiveis) return {};
  const BlocoMd &b = _blocos[i.row()];
  switch (papel) {
  case Tipo: return nomeDoTipo(b.tipo);
  case Nivel: return b.nivel;
  case Citacao: return b.citacao;
  case Lista: return b.lista;
  case Marcas: {
    QVariantList r;
    for (const MarcaDeLista &m : b.marcas) r.push_back(QVariantMap{{QStringLiteral("texto"), m.texto}, {QStringLiteral("tarefa"), m.tarefa}});
    return r;
  }
  case Html: return b.html;
  case Plano: return b.plano;
  case Info: return b.info;
  case Codigo: return b.codigo;
  case Imagens: {
    QVariantList r;
    for (const ImagemMd &m : b.imagens)
      r.push_back(QVariantMap{{QStringLiteral("endereco"), m.endereco}, {QStringLiteral("alt"), m.alt}});
    return r;
  }
  // The same test as in renumerar; the two must agree, or a block would be offered for editing
  // without having been counted.
  case Editavel: return b.tipo == TipoDeBloco::codigo && mensagem::linguagemDeTextoEditavel(b.info);
  case Ocorrencia: return i.row() < _ocorrencias.size() ? _ocorrencias[i.row()] : 0;
  case Indice: return i.row();
  case Continua: return b.continua;
  case Tabela:
    // A typed null pointer reaches QML as null, where an invalid QVariant would be undefined.
    if (b.tipo != TipoDeBloco::tabela) return QVariant::fromValue<QObject *>(nullptr);
    // The const_cast is needed because reading this role may create the table's model.
    return QVariant::fromValue<QObject *>(const_cast<ModeloDeBlocos *>(this)->tabela(i.row()));
  }
  return {};
}

QHash<int, QByteArray> ModeloDeBlocos::roleNames() const {
  return {{Tipo, "tipo"},       {Nivel, "nivel"},   {Citacao, "citacao"}, {Lista, "lista"},
          {Marcas, "marcas"},   {Html, "html"},     {Plano, "plano"},     {Info, "info"},
          {Codigo, "codigo"},   {Imagens, "imagens"}, {Editavel, "editavel"}, {Ocorrencia, "ocorrencia"},
          {Indice, "indice"},   {Tabela, "tabela"}, {Continua, "continua"}};
}

// Checked against the whole document and not just the rows shown. An index out of range gives an
// empty map.
QVariantMap ModeloDeBlocos::link(int bloco, int indice) const {
  if (bloco < 0 || bloco >= _blocos.size()) return {};
  const auto &ls = _blocos[bloco].links;
  if (indice < 0 || indice >= ls.size()) return {};
  return {{QStringLiteral("alvo"), ls[indice].alvo},
          {QStringLiteral("rotulo"), ls[indice].rotulo},
          {QStringLiteral("citacao"), ls[indice].citacao}};
}

// "indice" is the position among all links of the block, so it can be passed straight to link().
// Links with citation numbers 0, 2, 0, 1 give the indices 1 and 3.
QVariantList ModeloDeBlocos::citacoes(int bloco) const {
  QVariantList r;
  if (bloco < 0 || bloco >= _blocos.size()) return r;
  const auto &ls = _blocos[bloco].links;
  for (int i = 0; i < ls.size(); ++i)
    if (ls[i].citacao > 0) r << QVariantMap{{QStringLiteral("indice"), i}, {QStringLiteral("citacao"), ls[i].citacao}};
  return r;
}

// The model is made on the first request and kept by block index, so later requests get the same
// object. definirDocumento updates or drops it when the document changes.
ModeloDeTabela *ModeloDeBlocos::tabela(int bloco) {
  if (bloco < 0 || bloco >= _blocos.size() || _blocos[bloco].tipo != TipoDeBloco::tabela) return nullptr;
  auto &t = _tabelas[bloco];
  if (!t) t = new ModeloDeTabela(_blocos[bloco], this);
  return t;
}

QString ModeloDeTabela::textoTabulado() const {
  QList<QStringList> linhas;
  if (!_textosDoCabecalho.isEmpty()) linhas << _textosDoCabecalho;
  linhas << _textos;
  return icones::textoTabuladoDaTabela(linhas);
}

ModeloDeTabela::ModeloDeTabela(const BlocoMd &b, QObject *parent) : QAbstractListModel(parent) { atualizar(b); }

// The first row of the block becomes the header and the others the model's rows. Everything is
// built in locals first, so that the old and new contents can be compared and only the difference
// announced.
void ModeloDeTabela::atualizar(const BlocoMd &b) {
  QList<int> largura;
  QStringList cabecalho, textosDoCabecalho;
  QList<QStringList> linhas, textos;
  for (qsizetype r = 0; r < b.linhas.size(); ++r) {
    QStringList celulas, planos;
    for (qsizetype c = 0; c < b.linhas[r].size(); ++c) {
      celulas << b.linhas[r][c].html;
      planos << b.linhas[r][c].plano.trimmed();
      // Rows may differ in length. As c rises one by one, adding a single entry is enough to make
      // room for a column not seen before.
      if (largura.size() <= c) largura.push_back(0);
      largura[c] = std::max<int>(largura[c], int(b.linhas[r][c].plano.size()));
    }
    if (r == 0) {
      cabecalho = celulas;
      textosDoCabecalho = planos;
    } else {
      linhas.push_back(celulas);
      textos.push_back(planos);
    }
  }
  // Column widths from the longest cell, so no row has to be laid out to
  // size the table.
  QVariantList larguras, alinhamentos;
  // A longest cell of 10 characters gives 10 * 8 + 24 = 104. One of 3 gives 48, raised to 56, and
  // one of 40 gives 344, cut to 320.
  for (int w : largura) larguras.push_back(std::clamp(w * 8 + 24, 56, 320));
  for (int a : b.alinhamentos) alinhamentos.push_back(a);
  // Must be computed before the moves below overwrite the old values. Header, widths and
  // alignments are not rows, so mudou announces them instead of the row signals.
  const bool mudou = cabecalho != _cabecalho || textosDoCabecalho != _textosDoCabecalho || larguras != _larguras ||
                     alinhamentos != _alinhamentos;
  _cabecalho = std::move(cabecalho);
  _textosDoCabecalho = std::move(textosDoCabecalho);
  _larguras = std::move(larguras);
  _alinhamentos = std::move(alinhamentos);

  const int antes = int(_linhas.size());
  const int depois = int(linhas.size());
  int comum = 0;
  while (comum < std::min(antes, depois) && _linhas[comum] == linhas[comum]) ++comum;
  if (depois < antes) {
    beginRemoveRows({}, depois, antes - 1);
    _linhas = std::move(linhas);
    _textos = std::move(textos);
    endRemoveRows();
  } else if (depois > antes) {
    beginInsertRows({}, antes, depois - 1);
    _linhas = std::move(linhas);
    _textos = std::move(textos);
    endInsertRows();
  } else {
    _linhas = std::move(linhas);
    _textos = std::move(textos);
  }
  if (comum < std::min(antes, depois)) Q_EMIT dataChanged(index(comum), index(std::min(antes, depois) - 1));
  // The local `mudou` hides the signal of the same name, hence the explicit this.
  if (mudou) Q_EMIT this->mudou();
}

QVariant ModeloDeTabela::data(const QModelIndex &i, int papel) const {
  // Checking _linhas is enough for both roles, because _textos is always replaced together with it
  // and has the same length.
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  if (papel == Qt::UserRole + 1) return _linhas[i.row()];
  if (papel == Qt::UserRole + 2) return _textos[i.row()];
  return {};
}

QHash<int, QByteArray> ModeloDeTabela::roleNames() const {
  return {{Qt::UserRole + 1, "celulas"}, {Qt::UserRole + 2, "textos"}};
}

LinhasDeCodigo::LinhasDeCodigo(QObject *parent) : QAbstractListModel(parent) {}

ModeloDeCodigo::ModeloDeCodigo(QObject *parent) : QObject(parent) {
  connect(&_linhas, &LinhasDeCodigo::mudou, this, &ModeloDeCodigo::mudou);
  connect(&_linhas, &LinhasDeCodigo::realcadoMudou, this, &ModeloDeCodigo::mudou);
}

void LinhasDeCodigo::setCodigo(const QString &c) {
  if (c == _codigo) return;
  _codigo = c;
  refazer();
}

void LinhasDeCodigo::setLinguagem(const QString &l) {
  if (l == _linguagem) return;
  _linguagem = l;
  refazer();
}

void LinhasDeCodigo::setEscuro(bool e) {
  if (e == _escuro) return;
  _escuro = e;
  refazer();
}

// Runs on each change of text, language or theme. It swaps the lines at once, then takes the spans
// from the cache or asks for them. When only the theme or language changes the lines are all
// equal, so the old colouring stays until the new one is ready.
void LinhasDeCodigo::refazer() {
  // split keeps empty parts: an empty text gives one empty line and "a\n" gives two.
  const QStringList novas = _codigo.split(u'\n');
  const int antes = int(_linhas.size());
  const int depois = int(novas.size());
  int comum = 0;
  while (comum < std::min(antes, depois) && _linhas[comum] == novas[comum]) ++comum;
  // Lines that changed show plain until their spans arrive.
  if (_html.size() > comum) _html.resize(comum);
  if (depois < antes) {
    beginRemoveRows({}, depois, antes - 1);
    _linhas = novas;
    endRemoveRows();
  } else if (depois > antes) {
    beginInsertRows({}, antes, depois - 1);
    _linhas = novas;
    endInsertRows();
  } else {
    _linhas = novas;
  }
  if (comum < std::min(antes, depois)) Q_EMIT dataChanged(index(comum), index(std::min(antes, depois) - 1));
  int maior = 0;
  for (const QString &l : _linhas) maior = std::max(maior, int(l.size()));
  _maiorLinha = maior;
  Q_EMIT mudou();
  // Withdrawn before the cache is consulted, because a cache hit can reach aplicar at once and set
  // it again.
  if (_realcado) {
    _realcado = false;
    Q_EMIT realcadoMudou();
  }
  const QString linguagem = _linguagem.trimmed().isEmpty() ? QStringLiteral("plaintext") : _linguagem.trimmed().toLower();
  if (auto hit = Realcador::instance().doCache(linguagem, temaCodigoVexora(_escuro), _codigo)) {
    construirLinhas(*hit);
    return;
  }
  if (_realcando) {
    _sujo = true;  // one request at a time; the newest text goes next
    return;
  }
  realcar();
}

// Asks for spans until no change is left unanswered. Changes made during a request only set _sujo
// in refazer, so however many there are they cost one more round.
QCoro::Task<void> LinhasDeCodigo::realcar() {
  QPointer<LinhasDeCodigo> eu(this);
  do {
    _sujo = false;
    _realcando = true;
    const QString linguagem = _linguagem.trimmed().isEmpty() ? QStringLiteral("plaintext") : _linguagem.trimmed().toLower();
    // Kept in a local because the member may change during the await, and the comparison
    // afterwards needs the text that was asked for.
    const QString codigo = _codigo;
    const TemaDeCodigo &tema = temaCodigoVexora(_escuro);
    const QList<SpanDeCodigo> spans = co_await Realcador::instance().spansDeCodigo(linguagem, tema, codigo);
    // The object may have been destroyed during the await, so no member may be read before this
    // check.
    if (!eu) co_return;
    _realcando = false;
    // _sujo alone is not enough: refazer can find a newer text in the cache while this request
    // runs, and then it returns without setting it. Comparing the text and the theme drops the
    // late result in that case.
    if (!_sujo && codigo == _codigo && &tema == &temaCodigoVexora(_escuro)) construirLinhas(spans);
  } while (_sujo);
}

void LinhasDeCodigo::construirLinhas(const QList<SpanDeCodigo> &spans) {
  // The spans are captured by value because the function may run on the worker after this call has
  // returned.
  auto html = [spans] { return htmlPorLinha(achatar(spans, EstiloDeCodigo())); };
  if (_codigo.size() <= codigoNoFio) {
    aplicar(html());
    return;
  }
  // A long block's lines take frames to build: on the worker, kept only if
  // the block is still the same.
  auto *vigia = new QFutureWatcher<QStringList>(this);
  connect(vigia, &QFutureWatcher<QStringList>::finished, this,
          [this, vigia, codigo = _codigo, linguagem = _linguagem, escuro = _escuro] {
            vigia->deleteLater();
            if (codigo == _codigo && linguagem == _linguagem && escuro == _escuro) aplicar(vigia->result());
          });
  vigia->setFuture(QtConcurrent::run(html));
}

void LinhasDeCodigo::aplicar(QStringList html) {
  // _html is read by row number, so a result with another number of lines is dropped and the rows
  // stay as they are.
  if (html.size() != _linhas.size()) return;
  _html = std::move(html);
  if (!_linhas.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_linhas.size()) - 1));
  _realcado = true;
  Q_EMIT realcadoMudou();
}

QVariant LinhasDeCodigo::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  // A row that has no coloured HTML yet is built when read, from its plain line as one span with
  // default style.
  if (papel == Qt::UserRole + 1)
    return i.row() < _html.size() ? _html[i.row()] : htmlPorLinha({{_linhas[i.row()], {}}}).value(0);
  if (papel == Qt::UserRole + 2) return i.row() + 1;
  return {};
}

QHash<int, QByteArray> LinhasDeCodigo::roleNames() const {
  return {{Qt::UserRole + 1, "html"}, {Qt::UserRole + 2, "numero"}};
}

QVariant ModeloDePedacos::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _itens.size()) return {};
  if (papel == Blocos) return QVariant::fromValue(static_cast<QObject *>(_itens[i.row()].blocos));
  if (papel == Chave) return _itens[i.row()].chave;
  return {};
}

QHash<int, QByteArray> ModeloDePedacos::roleNames() const { return {{Blocos, "blocos"}, {Chave, "chave"}}; }

void ModeloDePedacos::inserir(int i, const QString &chave, ModeloDeBlocos *b) {
  beginInsertRows({}, i, i);
  _itens.insert(i, {chave, b});
  endInsertRows();
}

// Only the key changes. The row and its block model stay, so the view keeps the delegate and its
// state.
void ModeloDePedacos::renomear(int i, const QString &chave) {
  _itens[i].chave = chave;
  Q_EMIT dataChanged(index(i), index(i), {Chave});
}

// The removed block models are handed back and not deleted here; the caller has to release them,
// which it does with soltar.
QList<ModeloDeBlocos *> ModeloDePedacos::removerDesde(int i) {
  QList<ModeloDeBlocos *> saem;
  if (i >= _itens.size()) return saem;
  beginRemoveRows({}, i, int(_itens.size()) - 1);
  for (qsizetype k = i; k < _itens.size(); ++k) saem << _itens[k].blocos;
  _itens.resize(i);
  endRemoveRows();
  return saem;
}

// Later, not now: the removed rows' delegates go on the same turn of the
// event loop and may still read their blocks until then.
static void soltar(const QList<ModeloDeBlocos *> &blocos) {
  for (ModeloDeBlocos *b : blocos) b->deleteLater();
}

RespostaTransmitida::RespostaTransmitida(QObject *parent) : QObject(parent) {
  // Fields are set one by one; the first drawing waits for them: at the
  // component's completion from QML (so a finished answer is there in the
  // first frame), on the next turn of the event loop when built from C++.
  QTimer::singleShot(0, this, [this] { iniciar(); });
}

// Acts only once, whichever call comes first. Until then the setters just store their values. A
// streaming answer starts with nothing revealed, a finished one with its full text.
void RespostaTransmitida::iniciar() {
  if (_iniciado) return;
  _iniciado = true;
  _visiveis = _transmitindo ? 0 : _textoEstavel.size();
  sincronizar();
}

// The timer's callback uses this object, so the timer goes before the other members are destroyed.
RespostaTransmitida::~RespostaTransmitida() { _timer.reset(); }

void RespostaTransmitida::setTexto(const QString &t) {
  if (t == _textoEstavel) return;
  // A streaming answer never shrinks on screen; once it is not streaming the
  // stored text is adopted as it is (an edit or a withdrawal may shorten it).
  if (_transmitindo && t.size() < _textoEstavel.size()) return;
  _textoEstavel = t;
  Q_EMIT textoMudou();
  if (_iniciado) sincronizar();
}

void RespostaTransmitida::setFonte(QAbstractItemModel *f) {
  if (f == _fonte) return;
  for (const QMetaObject::Connection &c : std::as_const(_escutasDaFonte)) disconnect(c);
  _escutasDaFonte.clear();
  _fonte = f;
  // The role is looked up by name, so any model with a "texto" role can be the source. Without one
  // the value is -1 and lerDaFonte does nothing.
  _papelDoTexto = f ? f->roleNames().key(QByteArrayLiteral("texto"), -1) : -1;
  if (f) {
    _escutasDaFonte << connect(f, &QAbstractItemModel::dataChanged, this,
                               [this](const QModelIndex &de, const QModelIndex &ate, const QList<int> &papeis) {
                                 // In Qt an empty list of roles means that all of them may have
                                 // changed.
                                 if (_linha >= de.row() && _linha <= ate.row() &&
                                     (papeis.isEmpty() || papeis.contains(_papelDoTexto)))
                                   lerDaFonte();
                               });
    _escutasDaFonte << connect(f, &QAbstractItemModel::modelReset, this, &RespostaTransmitida::lerDaFonte);
  }
  Q_EMIT fonteMudou();
  lerDaFonte();
}

void RespostaTransmitida::setLinha(int l) {
  if (l == _linha) return;
  _linha = l;
  Q_EMIT fonteMudou();
  lerDaFonte();
}

// Goes through setTexto, so the rule against shrinking during a stream holds here too. With no
// source, role or valid row the current text stays.
void RespostaTransmitida::lerDaFonte() {
  if (!_fonte || _papelDoTexto < 0 || _linha < 0 || _linha >= _fonte->rowCount()) return;
  setTexto(_fonte->data(_fonte->index(_linha, 0), _papelDoTexto).toString());
}

void RespostaTransmitida::setTransmitindo(bool t) {
  if (t == _transmitindo) return;
  _transmitindo = t;
  Q_EMIT camposMudaram();
  // A shorter text the stream left behind is adopted now.
  if (!t) lerDaFonte();
  if (_iniciado) sincronizar();
}

void RespostaTransmitida::setIdentidade(const QString &i) {
  if (i == _identidade) return;
  _identidade = i;
  Q_EMIT camposMudaram();
  if (!_iniciado) return;
  // The pieces belong to the previous message, so all are dropped and the reveal starts over.
  // _cauda is among the released models and must be cleared, or desenhar would write to an object
  // about to be deleted.
  _assentados.clear();
  _assentado = 0;
  soltar(_pedacos.removerDesde(0));
  _cauda = nullptr;
  _visiveis = _transmitindo ? 0 : _textoEstavel.size();
  sincronizar();
}

void RespostaTransmitida::setEstilo(const EstiloMd &e) {
  if (e == _estilo) return;
  _estilo = e;
  Q_EMIT aparenciaMudou();
  if (_iniciado) desenhar();
}

// Citations are numbered from 1, hence i + 1. The sources go both into the style, as comparable
// address and short label, and into _fontes, which desenhar uses to rewrite the text; so a redraw
// is needed even when the style comes out equal.
void RespostaTransmitida::setFontes(const QVariantList &f) {
  if (f == _mapasDasFontes) return;
  _mapasDasFontes = f;
  _fontes.clear();
  EstiloMd e = _estilo;
  e.fontes.clear();
  for (int i = 0; i < f.size(); ++i) {
    const WebSource fonte = citacoes::fonteDoMapa(f[i].toMap());
    _fontes << fonte;
    e.fontes << FonteMd{links::enderecoComparavel(fonte.link).value_or(QString()),
                        citacoes::rotuloCurtoDaFonte(citacoes::rotuloDaFonteInline(fonte, i + 1))};
  }
  Q_EMIT aparenciaMudou();
  if (e != _estilo) setEstilo(e);
  else if (_iniciado) desenhar();
}

// Like the other appearance setters, it changes a copy of the style and leaves the comparison and
// the redraw to setEstilo, so setting the same value again costs no parse.
void RespostaTransmitida::setCompacta(bool c) {
  EstiloMd e = _estilo;
  e.compacta = c;
  setEstilo(e);
}

void RespostaTransmitida::setLinksEmEtiqueta(bool l) {
  EstiloMd e = _estilo;
  e.linksEmEtiqueta = l;
  setEstilo(e);
}

void RespostaTransmitida::setEscuro(bool esc) {
  EstiloMd e = _estilo;
  e.escuro = esc;
  if (esc) {
    e.primaria = QColor(0x8A, 0xB4, 0xFF);
    e.textoSecundario = QColor(0xA9, 0xB0, 0xBE);
    e.fundoDoCodigo = QColor(0x23, 0x28, 0x33);
    e.etiqueta = QColor(0x2A, 0x30, 0x3C);
  } else {
    // The light colours are read from a default EstiloMd, so its defaults have to stay the light
    // palette.
    const EstiloMd claro;
    e.primaria = claro.primaria;
    e.textoSecundario = claro.textoSecundario;
    e.fundoDoCodigo = claro.fundoDoCodigo;
    e.etiqueta = claro.etiqueta;
  }
  setEstilo(e);
}

void RespostaTransmitida::setAnimacoesDesligadas(bool d) {
  if (d == _semAnimacoes) return;
  _semAnimacoes = d;
  Q_EMIT camposMudaram();
  if (_iniciado) sincronizar();
}

void RespostaTransmitida::setOcorrenciasAnteriores(const QVariantMap &m) {
  if (m == _anteriores) return;
  _anteriores = m;
  Q_EMIT camposMudaram();
  if (_iniciado) renumerar();
}

// Keeps the timer only while a streaming answer has text left to reveal. Without streaming or
// animations everything is shown at once.
void RespostaTransmitida::sincronizar() {
  if (!_transmitindo || _semAnimacoes) {
    _timer.reset();
    _visiveis = _textoEstavel.size();
  } else if (_visiveis < _textoEstavel.size() && !_timer) {
    _timer = ServicosDaMensagem::instance().ganchos.temporizacao(std::chrono::milliseconds(30), true,
                                                                  [this] { tique(); });
  }
  desenhar();
}

void RespostaTransmitida::tique() {
  if (!_transmitindo || _semAnimacoes) {
    _timer.reset();
    return;
  }
  const qsizetype l = _textoEstavel.size();
  if (_visiveis < l) {
    _visiveis = mensagem::limiteSeguro(_textoEstavel, mensagem::proximoTamanhoDaTranscricao(_visiveis, l));
    desenhar();
  } else {
    // Caught up with the text, the timer stops; sincronizar makes another when more text arrives.
    _timer.reset();
  }
}

// Rebuilds the pieces from the revealed part of the text: citations are rewritten first, then the
// settled part is extended, and what remains becomes the tail. The boundary is measured on the
// rewritten _corpo, so _assentado is a position in it and not in _textoEstavel.
void RespostaTransmitida::desenhar() {
  const qsizetype a = (!_transmitindo || _semAnimacoes) ? _textoEstavel.size()
                                                        : std::clamp<qsizetype>(_visiveis, 0, _textoEstavel.size());
  QString corpo = _textoEstavel.left(a);
  _bibliografia.clear();
  // A bibliography written in the text is split off only once the answer is finished, and only
  // when no sources were given.
  if (!_transmitindo && _fontes.isEmpty()) {
    auto bib = citacoes::separarBibliografiaTextual(corpo);
    _bibliografia = citacoes::mapasDasFontes(bib.fontes);
    corpo = std::move(bib.corpo);
  }
  _corpo = citacoes::markdownComCitacoesInline(corpo, _fontes);
  // Zero when not streaming, so a finished answer is one single piece: settled pieces left by the
  // stream are cleared below and the whole text becomes the tail.
  const qsizetype b = _transmitindo ? mensagem::fronteiraDoTextoAssentado(_corpo) : 0;
  auto limpar = [this] {
    _assentados.clear();
    _assentado = 0;
    soltar(_pedacos.removerDesde(0));
    _cauda = nullptr;
  };
  if (b > 0) {
    if (!mensagem::aindaEhAContinuacao(_corpo, _assentados, _assentado)) limpar();
    // A boundary that moves back changes nothing. With 80 characters settled in one piece and a
    // boundary at 120, characters 80 to 119 become the piece "assentado-1".
    if (b > _assentado) {
      const QString novo = _corpo.mid(_assentado, b - _assentado);
      const QString chave = QStringLiteral("assentado-%1").arg(_assentados.size());
      // The tail is always the last row, so this is its index when there is one. Inserting there
      // pushes the tail down, while without a tail the new piece goes after the last.
      const int ultima = int(_pedacos._itens.size()) - 1;
      // The tail's rows already show the new piece: the tail becomes it, its
      // items staying, and a new tail starts after it. A tail still parsing,
      // or a piece the worker would parse, is built anew before the tail
      // instead, so that no two rows show the same text.
      if (_cauda && !_cauda->ocupado() && novo.size() <= ModeloDeBlocos::maiorAnaliseNoFio) {
        // The tail held the new piece and the text after it; from here on it holds only the piece,
        // and the rest goes to the new tail made below.
        _cauda->assentar(novo, _estilo);
        _pedacos.renomear(ultima, chave);
        _cauda = nullptr;
      } else {
        auto *m = new ModeloDeBlocos(this);
        m->definirTexto(novo, _estilo);
        _pedacos.inserir(_cauda ? ultima : ultima + 1, chave, m);
      }
      _assentados << novo;
      _assentado = b;
    }
  } else {
    if (!_assentados.isEmpty()) limpar();
  }
  const QString cauda = _corpo.mid(_assentado);
  if (!cauda.isEmpty()) {
    if (!_cauda) {
      _cauda = new ModeloDeBlocos(this);
      _pedacos.acrescentar(QStringLiteral("cauda"), _cauda);
    }
    _cauda->definirTexto(cauda, _estilo);
  } else if (_cauda) {
    soltar(_pedacos.removerDesde(int(_pedacos._itens.size()) - 1));
    _cauda = nullptr;
  }
  // A style change parses every piece again under the new style.
  for (int i = 0; i < _assentados.size(); ++i) _pedacos._itens[i].blocos->definirTexto(_assentados[i], _estilo);
  renumerar();
  Q_EMIT revelado();
}

// Numbers equal editable blocks across all pieces, so that an edit can tell which copy it means.
// Counting goes on from _anteriores: with {"a": 1} there, the blocks a, b, a get 1, 0, 2. Other
// blocks get 0 without being counted, which keeps the list aligned with the rows.
void RespostaTransmitida::renumerar() {
  QHash<QString, int> contador;
  for (auto it = _anteriores.begin(); it != _anteriores.end(); ++it) contador.insert(it.key(), it.value().toInt());
  for (const ModeloDePedacos::Item &item : _pedacos._itens) {
    QList<int> ks;
    for (const BlocoMd &b : item.blocos->blocos()) {
      int k = 0;
      if (b.tipo == TipoDeBloco::codigo && mensagem::linguagemDeTextoEditavel(b.info)) k = contador[b.codigo]++;
      ks << k;
    }
    item.blocos->definirOcorrencias(ks);
  }
}
