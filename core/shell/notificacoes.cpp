/*
 * Shows desktop notifications through the layer given to usarCamada and keeps one handle per id,
 * with the update offer held apart. avisar and avisarAtualizacao record the handle the layer
 * answers; a later click comes back through aoTocar to tocou, which matches it against those
 * handles. Without a layer nothing is shown.
 */
#include "core/shell/notificacoes.h"

#include "core/shell/processo.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"


Notificacoes &Notificacoes::instance() {
  static auto *n = new Notificacoes();
  return *n;
}

void Notificacoes::usarCamada(CamadaDeAvisos *camada) {
  _camada = camada;
  if (_camada) _camada->aoTocar = [this](quint32 h, const QString &a) { tocou(h, a); };
}

// Ids run from 5000 to 8999, clear of idPadrao (4300): a hash of 8001 leaves 1 and gives 5001. Two
// conversations can land on one id, and then the newer notice replaces the other's.
int Notificacoes::idDaConversa(const QString &conversationId) {
  return 5000 + int(texto::fnv1a(conversationId) % 4000u);
}

QCoro::Task<void> Notificacoes::avisar(QString texto, QString titulo, int id) {
  if (texto.trimmed().isEmpty()) co_return;
  if (avisosLigados && !avisosLigados()) co_return;
  if (!_camada) co_return;
  Guarda eu(this);
  try {
    if (_naTela.contains(id)) _camada->fechar(_naTela.take(id));
    const QString corpo = texto::cortarCom(texto, limiteDoTexto, QStringLiteral("..."));
    GUARDADO(eu, const quint32 h = co_await _camada->mostrar(titulo, corpo, {}));
    if (h == 0) co_return;
    // A newer call for the same id may have shown first: keep only one.
    if (_naTela.contains(id)) _camada->fechar(_naTela.take(id));
    _naTela.insert(id, h);
  } catch (...) {
  }
}

void Notificacoes::limpar(int id) {
  if (!_naTela.contains(id)) return;
  // The entry goes before the layer is called, so a throw there leaves no closed handle in the
  // map.
  const quint32 h = _naTela.take(id);
  try {
    if (_camada) _camada->fechar(h);
  } catch (...) {
  }
}

QCoro::Task<bool> Notificacoes::avisarAtualizacao(QString botao, QString corpo, QString titulo,
                                                  std::function<void()> aoTocar) {
  if (!_camada) co_return false;
  Guarda eu(this, false);
  try {
    if (_atualizacao) _camada->fechar(*_atualizacao);
    _atualizacao.reset();
    _aoTocarAtualizacao = std::move(aoTocar);
    QList<CamadaDeAvisos::Acao> acoes;
    acoes.append(CamadaDeAvisos::Acao{QStringLiteral("instalar"), botao});
    GUARDADO(eu, const quint32 h = co_await _camada->mostrar(titulo, corpo, acoes));
    if (h == 0) co_return false;
    _atualizacao = h;
    co_return true;
  } catch (...) {
    co_return false;
  }
}

void Notificacoes::tocou(quint32 handle, const QString &) {
  // The action is not looked at: body and button both run the callback. An update shown without
  // one falls through to the general click action.
  if (_atualizacao && *_atualizacao == handle && _aoTocarAtualizacao) {
    _aoTocarAtualizacao();
    return;
  }
  bool nosso = _atualizacao && *_atualizacao == handle;
  for (auto h : _naTela) nosso = nosso || h == handle;
  if (nosso && Processo::atual().aoTocarNoAviso) Processo::atual().aoTocarNoAviso();
}

void Notificacoes::iniciarServico(const QString &) {
  if (_servico) return;
  _servico = true;
  // No native side implements the service here: the mark is cleared again.
  _servico = false;
}

void Notificacoes::pararServico() { _servico = false; }
