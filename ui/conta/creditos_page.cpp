/*
 * Loads the credit statement from the account service and turns its JSON into a balance and rows
 * for the view. _carregar checks that the page still exists and that no newer load has started,
 * then publishes either a sentence in _erro or new figures. A failed load leaves the previous
 * balance and rows in place.
 */
#include "ui/conta/creditos_page.h"

#include "core/conversa/traducao.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "ui/conta/cliente_da_conta.h"
#include "ui/conta/regras_da_conta.h"

CreditosPageState::CreditosPageState(QObject *parent) : QObject(parent) {}

QString CreditosPageState::saldoTexto() const { return formatarDinheiro(_saldo); }

QCoro::Task<void> CreditosPageState::_carregar() {
  Guarda eu(this);
  // With two loads running, the first holds 1 and _geracao is 2, so the first leaves without
  // touching _carregando, which the second still needs.
  const qint64 minha = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  Json resposta;
  QString erro;
  try {
    GUARDADO(eu, auto cliente = co_await clienteDaConta());
    if (!cliente) throw std::runtime_error(traduzir("Entre na sua conta Vexora para ver seus créditos.").toStdString());
    auto pedido = cliente->creditos();
    GUARDADO(eu, resposta = co_await pedido);
  } catch (...) {
    erro = textoDaFalhaDaConta(std::current_exception());
    // An empty erro means success further down, so a failure without text must get a sentence
    // here.
    if (erro.isEmpty()) erro = traduzir("Não consegui agora. Tente de novo.");
  }
  if (!eu || minha != _geracao) co_return;
  _carregando = false;
  if (!erro.isEmpty()) {
    _erro = erro;
    Q_EMIT mudou();
    co_return;
  }
  if (!resposta.is_object()) {
    _erro = traduzir("Não consegui agora. Tente de novo.");
    Q_EMIT mudou();
    co_return;
  }
  _saldo = regras_da_conta::saldo(resposta);
  _extrato.clear();
  AppState *s = estadoDaConta();
  const auto rotulo = [s](const QString &modelo) -> QString { return s ? s->rotuloDoModelo(modelo) : modelo; };
  if (resposta.contains("lancamentos") && resposta["lancamentos"].is_array()) {
    const Json &l = resposta["lancamentos"];
    for (size_t i = 0; i < l.size() && int(i) < kMaisMovimentos; ++i) {
      const auto m = regras_da_conta::movimento(l[i], rotulo);
      // The sign comes from m.credito, not the number: -1250 without credit shows a minus before
      // the formatted 1250.
      const QString valor = formatarDinheiro(std::abs(m.centavos));
      QVariantMap linha;
      linha[QStringLiteral("titulo")] = m.titulo;
      linha[QStringLiteral("quando")] = regras_da_conta::diaEHora(m.quandoSegundos);
      linha[QStringLiteral("valor")] = QString((m.credito ? QStringLiteral("+") : QStringLiteral("\u2212")) + valor);
      linha[QStringLiteral("credito")] = m.credito;
      _extrato << linha;
    }
  }
  Q_EMIT mudou();
}
