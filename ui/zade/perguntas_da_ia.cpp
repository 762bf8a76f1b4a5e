/*
 * Queues the questions asked of the person and shows the front one as a single-row list model. A
 * caller awaits pedirRespostaDaPessoa, which queues the question and resumes when _fechar emits
 * respondida with its id. A chosen option, a typed answer, a dismissal and the timeout all end in
 * _fechar, which also brings up the next question.
 */
#include "ui/zade/perguntas_da_ia.h"

#include "data/base/caracteres_invisiveis.h"
#include "data/base/proximo_sinal.h"

#include <QQmlEngine>
#include <tuple>

PerguntasDaIA::PerguntasDaIA(QObject *parent) : QAbstractListModel(parent) {}

// Created on first use and not deleted here, so C++ callers and QML share one queue.
PerguntasDaIA &PerguntasDaIA::instance() {
  static PerguntasDaIA *p = new PerguntasDaIA;
  return *p;
}

PerguntasDaIA *PerguntasDaIA::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine could take ownership and delete the shared object.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

QCoro::Task<std::optional<QString>> PerguntasDaIA::pedirRespostaDaPessoa(QString pergunta, QStringList opcoes,
                                                                         bool outra) {
  // Ids count up from 1, so a late answer to a closed question matches nothing in _fechar.
  const int id = _proximo++;
  Pergunta p{id, pergunta, opcoes, outra, std::make_unique<QTimer>()};
  p.prazo->setSingleShot(true);
  connect(p.prazo.get(), &QTimer::timeout, this, [this, id] { _fechar(id, std::nullopt); });
  const bool primeira = _filas.empty();
  // The model has at most one row, so a question that joins a non-empty queue changes only
  // quantidade. Its timer stays stopped until it reaches the front.
  if (primeira) beginInsertRows({}, 0, 0);
  _filas.push_back(std::move(p));
  if (primeira) {
    endInsertRows();
    _mostrarAPrimeira();
  }
  Q_EMIT quantidadeMudou();

  // Another question may be answered in the same turn of the loop.
  const auto r = co_await ProximoSinal(this, &PerguntasDaIA::respondida,
                                       [id](int de, const std::optional<QString> &) { return de == id; });
  if (!r) co_return std::nullopt;
  co_return std::get<1>(*r);
}

void PerguntasDaIA::_mostrarAPrimeira() {
  if (_filas.empty()) return;
  // Its time runs from when it is on screen, not from when it was asked.
  _filas.front().prazo->start(limite);
}

void PerguntasDaIA::escolherOpcao(int id, int indice) {
  const auto it = std::find_if(_filas.begin(), _filas.end(), [&](const Pergunta &p) { return p.id == id; });
  if (it == _filas.end() || indice < 0 || indice >= it->opcoes.size()) return;
  // Going through responder trims the option; a blank one therefore leaves the dialog open.
  responder(id, it->opcoes[indice]);
}

bool PerguntasDaIA::responder(int id, const QString &texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return false;
  _fechar(id, t);
  return true;
}

void PerguntasDaIA::deixarDecidir(int id) { _fechar(id, std::nullopt); }

void PerguntasDaIA::_fechar(int id, std::optional<QString> resposta) {
  const auto it = std::find_if(_filas.begin(), _filas.end(), [&](const Pergunta &p) { return p.id == id; });
  if (it == _filas.end()) return;
  // Taken before the erase, which invalidates the iterator. Closing a waiting question touches no
  // row.
  const bool naTela = it == _filas.begin();
  if (naTela) beginRemoveRows({}, 0, 0);
  _filas.erase(it);
  if (naTela) {
    endRemoveRows();
    if (!_filas.empty()) {
      // The next question comes in as a new row, not as changed data of the old one.
      beginInsertRows({}, 0, 0);
      endInsertRows();
      _mostrarAPrimeira();
    }
  }
  Q_EMIT quantidadeMudou();
  // Emitted last, so the awaiting caller resumes with the queue already updated.
  Q_EMIT respondida(id, resposta);
}

int PerguntasDaIA::rowCount(const QModelIndex &pai) const { return pai.isValid() || _filas.empty() ? 0 : 1; }

QVariant PerguntasDaIA::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() != 0 || _filas.empty()) return {};
  const Pergunta &p = _filas.front();
  switch (papel) {
  case IdRole: return p.id;
  // Shown as the model wrote them, with nothing hidden in them.
  case TextoRole: return texto::invisiveisComoCodigos(p.texto);
  case OpcoesRole: {
    QStringList l;
    for (const QString &o : p.opcoes) l << texto::invisiveisComoCodigos(o.trimmed());
    return l;
  }
  case OutraRole: return p.outra;
  }
  return {};
}

QHash<int, QByteArray> PerguntasDaIA::roleNames() const {
  return {{IdRole, "idPergunta"}, {TextoRole, "texto"}, {OpcoesRole, "opcoes"}, {OutraRole, "permiteOutra"}};
}
