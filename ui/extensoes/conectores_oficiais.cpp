#include "ui/extensoes/conectores_oficiais.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "ui/extensoes/regras_das_habilidades.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <stdexcept>

namespace {

GanchosDasExtensoes &g() { return ServicosDasExtensoes::instance().ganchos; }

[[noreturn]] void falhar(const QString &fonte) { throw std::runtime_error(json::u8(t(fonte))); }

const QString kSemConta = QStringLiteral("Entre na sua conta para conectar serviços.");

bool temCliente() { return ServicosDasExtensoes::instance().estado().syncProvider().has_value(); }

QString textoDa(const std::exception &e) { return habilidades::semException(QString::fromUtf8(e.what())); }

} // namespace

ConectoresOficiaisState::ConectoresOficiaisState(QObject *parent) : QObject(parent) { _tarefas.iniciar(_carregar()); }

QVariantList ConectoresOficiaisState::conectores() const {
  QVariantList r;
  for (const Json &c : _lista)
    r << QVariantMap{{QStringLiteral("slug"), habilidades::textoDe(c, "slug")},
                     {QStringLiteral("nome"), habilidades::textoDe(c, "nome")},
                     {QStringLiteral("descricao"), habilidades::textoDe(c, "descricao")},
                     {QStringLiteral("conectado"), c.contains("conectado") && c["conectado"].is_boolean() &&
                                                       c["conectado"].get<bool>()}};
  return r;
}

QCoro::Task<QList<Json>> ConectoresOficiaisState::_buscar() {
  if (!temCliente()) falhar(kSemConta);
  const auto pedir = g().conta.conectoresEstado;
  const Json resposta = co_await pedir();
  QList<Json> r;
  if (resposta.is_object() && resposta.contains("conectores") && resposta["conectores"].is_array())
    for (const Json &c : resposta["conectores"]) {
      // The service offers a handful; a list past this is not one to draw.
      if (r.size() == kMaximo) break;
      if (c.is_object()) r << c;
    }
  co_return r;
}

QCoro::Task<void> ConectoresOficiaisState::_carregar() {
  Guarda eu(this);
  try {
    auto busca = _buscar();
    GUARDADO(eu, const QList<Json> lista = co_await std::move(busca));
    _lista = lista;
    _erro.clear();
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _erro = textoDa(e);
  }
  _carregando = false;
  Q_EMIT mudou();
}

QCoro::Task<void> ConectoresOficiaisState::_conectar(QString slug) {
  if (!_pendente.isEmpty()) co_return;
  Guarda eu(this);
  _pendente = slug;
  Q_EMIT mudou();
  QString falha;
  try {
    if (!temCliente()) falhar(kSemConta);
    const auto iniciar = g().conta.conectorIniciar;
    GUARDADO(eu, const Json inicio = co_await iniciar(slug));
    const QString url = inicio.is_object() ? habilidades::textoDe(inicio, "url").trimmed() : QString();
    if (url.isEmpty()) throw std::runtime_error(json::u8(inicio.is_object() ? habilidades::textoDe(inicio, "erro") : QString()));
    // Only the service's secure sign-in page leaves the program.
    const QUrl endereco(url, QUrl::StrictMode);
    const bool seguro = endereco.isValid() && endereco.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
                        !endereco.host().isEmpty();
    if (!seguro || !g().abrirEndereco || !g().abrirEndereco(endereco)) falhar(QStringLiteral("Não consegui abrir o navegador."));
    const Pausa pausa = g().pausa ? g().pausa : pausaDoQt();
    for (int i = 0; i < rodadas; ++i) {
      GUARDADO(eu, co_await pausa(std::chrono::milliseconds(3000)));
      auto busca = _buscar();
      GUARDADO(eu, const QList<Json> lista = co_await std::move(busca));
      const bool conectado = std::any_of(lista.cbegin(), lista.cend(), [&slug](const Json &c) {
        return habilidades::textoDe(c, "slug") == slug && c.contains("conectado") && c["conectado"].is_boolean() &&
               c["conectado"].get<bool>();
      });
      if (!conectado) continue;
      _lista = lista;
      _erro.clear();
      const auto casa = g().conta.recarregarFerramentasDaCasa;
      GUARDADO(eu, co_await casa());
      break;
    }
  } catch (const std::exception &e) {
    falha = textoDa(e);
  }
  if (!eu) co_return;
  _pendente.clear();
  Q_EMIT mudou();
  if (!falha.isEmpty()) Q_EMIT avisar(falha);
}

QCoro::Task<void> ConectoresOficiaisState::_desconectar(QString slug) {
  if (!_pendente.isEmpty()) co_return;
  Guarda eu(this);
  _pendente = slug;
  Q_EMIT mudou();
  try {
    if (temCliente()) {
      const auto apagar = g().conta.conectorDesconectar;
      GUARDADO(eu, co_await apagar(slug));
    }
    auto carga = _carregar();
    GUARDADO(eu, co_await std::move(carga));
    const auto casa = g().conta.recarregarFerramentasDaCasa;
    GUARDADO(eu, co_await casa());
  } catch (const std::exception &e) {
    // The row returns to idle; the failure is the program's to report.
    qWarning("[conectores] não consegui desconectar: %s", e.what());
  }
  if (!eu) co_return;
  _pendente.clear();
  Q_EMIT mudou();
}
