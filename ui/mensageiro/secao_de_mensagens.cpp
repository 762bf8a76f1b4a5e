#include "ui/mensageiro/secao_de_mensagens.h"

#include "data/base/guarda.h"
#include "mensagens/mensagens_estado.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

#include <QDateTime>

GanchosDaSecaoMensagens &SecaoDeMensagens::ganchos() {
  static GanchosDaSecaoMensagens g;
  return g;
}

SecaoDeMensagens::SecaoDeMensagens(QObject *parent) : QObject(parent), _estado(MensagensEstado::instance()) {
  if (_estado) connect(_estado, &MensagensEstado::mudou, this, &SecaoDeMensagens::_mudou);
  if (ganchos().lerRecolhida) _recolhida = ganchos().lerRecolhida();
  _tarefas.iniciar(_recarregar());
}

bool SecaoDeMensagens::visivel() const { return _estado && _estado->visivel(); }

int SecaoDeMensagens::naoLidas() const {
  return _estado ? int(std::clamp<qint64>(_estado->naoLidas, 0, 1'000'000)) : 0;
}

void SecaoDeMensagens::_mudou() {
  if (_estado && _estado->revisao != _revisaoVista && !_recolhida) _tarefas.iniciar(_recarregar());
  Q_EMIT mudou();
}

void SecaoDeMensagens::alternar() {
  _recolhida = !_recolhida;
  if (ganchos().gravarRecolhida) ganchos().gravarRecolhida(_recolhida);
  // Rows are not read while collapsed: opening catches up.
  if (!_recolhida && _estado && _estado->revisao != _revisaoVista) _tarefas.iniciar(_recarregar());
  Q_EMIT mudou();
}

void SecaoDeMensagens::abrir(const QString &contaId, const QString &conversaId) {
  if (ganchos().abrirMensagens) ganchos().abrirMensagens(contaId, conversaId);
}

QCoro::Task<void> SecaoDeMensagens::_recarregar() {
  // One read at a time; a change during it reads once more after it.
  if (_lendo) {
    _deNovo = true;
    co_return;
  }
  Guarda eu(this);
  _lendo = true;
  do {
    _deNovo = false;
    if (!_estado) break;
    _revisaoVista = _estado->revisao;
    if (_estado->contas.isEmpty()) break;
    QList<ConversaMsg> conversas;
    try {
      GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
      if (b) {
        // Only the six: fifty thousand records made and freed at every event
        // would hold this thread.
        GUARDADO(eu, conversas = co_await b->conversas(_estado->idsDasContas(), kLinhas));
      }
    } catch (...) {
      if (!eu) co_return;
    }
    QVariantList linhas;
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    for (const ConversaMsg &c : conversas) {
      if (linhas.size() >= kLinhas) break;
      linhas << QVariantMap{
          {QStringLiteral("chave"), QString(QStringLiteral("secao-mensagens-") + c.contaId + u'-' + c.conversaId)},
          {QStringLiteral("contaId"), c.contaId},
          {QStringLiteral("conversaId"), c.conversaId},
          {QStringLiteral("nome"), visual::curto(c.nome(), 200)},
          {QStringLiteral("previa"), visual::curto(c.previa, 300)},
          {QStringLiteral("hora"), horaDaLista(c.ultimoEm, agora)},
          {QStringLiteral("naoLidas"), int(std::clamp<qint64>(c.naoLidas, 0, 1'000'000))},
          {QStringLiteral("iniciais"), c.iniciais()},
          {QStringLiteral("corAvatar"), visual::cor(corDoContato(c.conversaId))},
          {QStringLiteral("canal"), c.canal()}};
    }
    _linhas = linhas;
    ++_recargas;
    Q_EMIT mudou();
  } while (_deNovo && !_recolhida);
  _lendo = false;
}
