/*
 * Keeps the rows in step with a conversation's messages while signalling as few changes as it can.
 * An update first lines the rows up with the messages that are not queued, by removing, moving and
 * inserting, and then walks them again to refresh those whose look changed. The second walk relies
 * on the first, since it takes row and message by the same position. A row keeps its view model
 * while its message stays listed, so a move does not rebuild it.
 */
#include "ui/zade/modelo_das_mensagens.h"

#include "data/base/texto.h"
#include "ui/zade/regras_do_zade.h"

#include <algorithm>

namespace {
const QString ausente = QStringLiteral("∅");
}

ModeloDasMensagens::ModeloDasMensagens(QObject *parent) : QAbstractListModel(parent) {}
ModeloDasMensagens::~ModeloDasMensagens() = default;

int ModeloDasMensagens::rowCount(const QModelIndex &pai) const {
  return pai.isValid() ? 0 : int(_linhas.size());
}

QVariant ModeloDasMensagens::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= int(_linhas.size())) return {};
  const Linha &l = _linhas[size_t(i.row())];
  switch (papel) {
  case Modelo: return QVariant::fromValue(static_cast<QObject *>(l.modelo.get()));
  case Id: return l.id;
  case PapelDaMensagem: return l.modelo->papel();
  case Divisor: return l.divisor;
  case Dia: return l.dia;
  default: return {};
  }
}

QHash<int, QByteArray> ModeloDasMensagens::roleNames() const {
  return {{Modelo, "modelo"}, {Id, "mensagemId"}, {PapelDaMensagem, "papel"}, {Divisor, "divisor"}, {Dia, "dia"}};
}

// A linear search that yields null for an id not listed, a queued message's included. The pointer
// leads into the row's view model, so it must not be kept across an update that may remove the
// row.
const Message *ModeloDasMensagens::mensagem(const QString &id) const {
  for (const Linha &l : _linhas)
    if (l.id == id) return &l.modelo->mensagem();
  return nullptr;
}

// The message's own text enters as its length beside updatedAt, while action labels and the joined
// answer enter as hashes, which keeps the string short to compare. A successful action at offset
// 12 gives "12:1:" and the hash of its label.
QString ModeloDasMensagens::assinatura(const Message &m, bool continua, bool termina, const QString &textoVisual,
                                       const EntradaDaLista &e) {
  QStringList acoes;
  for (const AcaoDaIa &a : m.acoes)
    acoes << (a.aposTexto ? QString::number(*a.aposTexto) : ausente) + QLatin1Char(':') +
                 (a.ok ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(':') +
                 QString::number(texto::fnv1a(a.rotulo), 16);
  const QString avaliacao = m.avaliacaoResposta();
  const QString motivo = m.motivoAvaliacaoResposta();
  return QStringList{m.id,
                     m.status,
                     QString::number(m.text().size()),
                     QString::number(m.updatedAt),
                     (avaliacao.isEmpty() ? ausente : avaliacao) + QLatin1Char(':') +
                         (motivo.isEmpty() ? ausente : motivo),
                     acoes.join(QLatin1Char(',')),
                     continua ? QStringLiteral("1") : QStringLiteral("0"),
                     termina ? QStringLiteral("1") : QStringLiteral("0"),
                     textoVisual.isNull() ? ausente : QString::number(texto::fnv1a(textoVisual), 16),
                     e.densidade,
                     e.estiloDosLinks,
                     e.mostrarFontes ? QStringLiteral("1") : QStringLiteral("0"),
                     e.tamanhoDasFontes}
      .join(QLatin1Char('|'));
}

std::unique_ptr<ModeloDaMensagem> ModeloDasMensagens::novoModelo(const QString &id) {
  auto m = std::make_unique<ModeloDaMensagem>();
  // The id is captured by value, so the action still names its message after the row has moved.
  connect(m.get(), &ModeloDaMensagem::acao, this, [this, id](const QString &nome) { Q_EMIT acao(id, nome); });
  return m;
}

void ModeloDasMensagens::atualizar(const QString &conversaId, const QList<Message> &todas, const EntradaDaLista &e) {
  if (conversaId != _conversaId) {
    beginResetModel();
    _linhas.clear();
    _visual = mensagem::EstadoVisualMonotonicoDaConversa();
    _entrada.reset();
    _conversaId = conversaId;
    endResetModel();
  }
  // The list is read as it came unless a queued message must leave it:
  // copying every message on every streamed piece costs more than the rest.
  // It is only read through a const reference, which never detaches it.
  QList<Message> semFila;
  const bool comFila = std::any_of(todas.cbegin(), todas.cend(), [](const Message &m) { return m.naFila(); });
  if (comFila)
    for (const Message &m : todas)
      if (!m.naFila()) semFila << m;
  const QList<Message> &visiveis = comFila ? semFila : todas;

  // Rows whose message left, from the end so the positions hold.
  bool mesmaOrdem = _linhas.size() == size_t(visiveis.size());
  for (qsizetype i = 0; mesmaOrdem && i < visiveis.size(); ++i) mesmaOrdem = _linhas[size_t(i)].id == visiveis[i].id;
  QSet<QString> ids;
  if (!mesmaOrdem)
    for (const Message &m : visiveis) ids.insert(m.id);
  const int antes = quantidade();
  for (int i = mesmaOrdem ? -1 : int(_linhas.size()) - 1; i >= 0; --i) {
    if (ids.contains(_linhas[size_t(i)].id)) continue;
    // The whole run of vanished rows goes under one signal pair: with rows A B C D and only A and
    // D left, i is 2, inicio falls to 1, and rows 1 to 2 leave together.
    int inicio = i;
    while (inicio > 0 && !ids.contains(_linhas[size_t(inicio - 1)].id)) --inicio;
    beginRemoveRows({}, inicio, i);
    _linhas.erase(_linhas.begin() + inicio, _linhas.begin() + i + 1);
    endRemoveRows();
    i = inicio;
  }

  // Rows in the messages' order: moved where they went, new ones inserted.
  for (qsizetype i = 0; i < visiveis.size(); ++i) {
    const Message &m = visiveis[i];
    const int linha = int(i);
    if (linha < int(_linhas.size()) && _linhas[size_t(linha)].id == m.id) continue;
    int achada = -1;
    for (int k = linha + 1; k < int(_linhas.size()); ++k)
      if (_linhas[size_t(k)].id == m.id) achada = k;
    if (achada >= 0) {
      // A row found here lies further down, so the move goes upwards and linha can serve as the
      // destination unchanged; a downward move would need one more. With rows A B C and messages C
      // A B, C moves from 2 to 0 and the other two then match.
      beginMoveRows({}, achada, achada, {}, linha);
      Linha movida = std::move(_linhas[size_t(achada)]);
      _linhas.erase(_linhas.begin() + achada);
      _linhas.insert(_linhas.begin() + linha, std::move(movida));
      endMoveRows();
    } else {
      beginInsertRows({}, linha, linha);
      Linha nova;
      nova.id = m.id;
      nova.modelo = novoModelo(m.id);
      _linhas.insert(_linhas.begin() + linha, std::move(nova));
      endInsertRows();
    }
  }

  // Which rows still hold the very message they were built from; an
  // unchanged message shares its data with the row's copy, so the test is
  // cheap.
  const qsizetype total = visiveis.size();
  // Worked out for every row before the next loop, which overwrites vista; a test made there would
  // find the row above equal to the message it had just been given.
  std::vector<char> igual(size_t(total), 0);
  for (qsizetype i = 0; i < total; ++i) {
    const Linha &l = _linhas[size_t(i)];
    igual[size_t(i)] = l.visto && l.vista == visiveis[i];
  }
  const bool mesmaEntrada = _entrada && _entrada->mesmosAjustes(e);
  auto vizinhoIgual = [&](qsizetype k, const QString &id) {
    // Past either end there is no neighbour, which matches only a row that had none before, kept
    // as a null id.
    if (k < 0 || k >= total) return id.isNull();
    return igual[size_t(k)] && visiveis[k].id == id;
  };

  // Whether the answer run that ends at the previous row holds the same
  // messages as before (its joined text is then the same).
  bool sequenciaIgual = false;
  for (qsizetype i = 0; i < total; ++i) {
    const Message &m = visiveis[i];
    const int linha = int(i);
    Linha &l = _linhas[size_t(linha)];
    const bool aoVivo = e.emStreaming && *e.emStreaming == m.id;
    const bool vizinhos = vizinhoIgual(i - 1, l.anterior) && vizinhoIgual(i + 1, l.proximo);
    // A streaming row is not skipped, since its running tools and written lines are not among the
    // settings compared. A continuing row also needs the run above it unchanged.
    if (mesmaEntrada && igual[size_t(i)] && vizinhos && (!l.continua || sequenciaIgual) && aoVivo == l.aoVivo &&
        !l.transmitindo) {
      sequenciaIgual = true;
      continue;
    }
    const Message *p = i > 0 ? &visiveis[i - 1] : nullptr;
    const Message *n = i + 1 < total ? &visiveis[i + 1] : nullptr;
    const bool continua = zade::continuaRespostaVisual(p, m);
    const bool termina = !n || !zade::continuaRespostaVisual(&m, *n);
    // Read before anterior is overwritten just below, or the comparison would be with the new
    // neighbour.
    sequenciaIgual = igual[size_t(i)] && vizinhoIgual(i - 1, l.anterior) && (!continua || sequenciaIgual);
    l.vista = m;
    l.visto = true;
    l.anterior = p ? p->id : QString();
    l.proximo = n ? n->id : QString();
    l.continua = continua;
    l.aoVivo = aoVivo;

    // Only the last row of an answer run carries the joined text: of three answers in a run, the
    // third gets it and the first two a null string.
    const QString visual =
        m.role == u"assistant" && termina ? zade::textoDaRespostaVisual(visiveis, i) : QString();
    const bool transmitindo = _visual.estaTransmitindo(m, aoVivo);
    const bool divisor = zade::separarTurnos(p, m);
    const QString dia = !e.doPainel && zade::mudouDeDia(p, m) ? zade::rotuloDoDia(m.createdAt, e.hoje) : QString();
    const QString sig = assinatura(m, continua, termina, visual, e);
    // A row that was streaming is built once more after it stops, even with an equal signature, so
    // the live fields go back to their defaults.
    const bool mudouMensagem = transmitindo || l.transmitindo || sig != l.assinatura;
    if (!mudouMensagem && divisor == l.divisor && dia == l.dia) continue;
    if (mudouMensagem) {
      CamposDaMensagem c;
      c.aoVivo = transmitindo;
      c.continuaAnterior = continua;
      c.fechaSequencia = termina;
      if (!visual.isNull()) c.textoDaSequencia = visual;
      if (transmitindo) {
        c.ferramentasEmCurso = e.ferramentasIntercaladas;
        c.escrevendoAgora = e.escrevendoAgora;
        c.linhasEscritas = e.linhasEscritas;
      }
      c.densidade = e.densidade;
      c.estiloDosLinks = e.estiloDosLinks;
      c.mostrarFontes = e.mostrarFontes;
      c.tamanhoDasFontes = e.tamanhoDasFontes;
      c.editavel = !e.doPainel;
      c.podeDesfazer = e.podeDesfazer && !e.doPainel;
      l.modelo->definir(m, c);
    }
    l.assinatura = sig;
    l.transmitindo = transmitindo;
    l.divisor = divisor;
    l.dia = dia;
    const QModelIndex x = index(linha);
    Q_EMIT dataChanged(x, x);
  }
  _entrada = e;
  if (quantidade() != antes) Q_EMIT quantidadeMudou();
}
