#include "mensagens/mensageiros.h"

#include "data/base/erros.h"
#include "mensagens/mensagens_api.h"

using namespace std::chrono_literals;

namespace {

MensagemMsg mensagemDaResposta(const Json &r) {
  const auto it = r.find("mensagem");
  if (it == r.end() || !it->is_object()) throw ErroDeEstado(QStringLiteral("O servidor não devolveu a mensagem enviada."));
  return MensagemMsg::deEvento(*it);
}

} // namespace

QString Mensageiro::idMostrado(const QString &conversaId) const {
  return usaTelefone() && soDigitos(conversaId) ? u'+' + conversaId : conversaId;
}

QString Mensageiro::caminhoBase(const QString &contaId, const QString &conversaId) {
  return MensagensApi::caminhoDaConta(contaId) + QStringLiteral("/conversa/") + QbSync::segmento(conversaId);
}

QCoro::Task<MensagemMsg> Mensageiro::enviarTexto(ContaMensageiro conta, QString conversa, QString texto,
                                                 QString aparelho, bool pelaIa, QString respondeA) {
  Json corpo{{"texto", json::u8(texto)}};
  if (!respondeA.isEmpty()) corpo["responde_a"] = json::u8(respondeA);
  if (pelaIa) corpo["pela_ia"] = true;
  corpo["aparelho"] = json::u8(aparelho);
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/texto"),
                                    OpcoesDeMensagens{std::move(corpo), {}, {}});
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

QCoro::Task<MensagemMsg> Mensageiro::enviarAnexo(ContaMensageiro conta, QString conversa, QByteArray bytes,
                                                 QString aparelho, QString legenda, QString mime, QString nome,
                                                 bool voz) {
  Json corpo{{"dados", bytes.toBase64().toStdString()},
             {"tipo", json::u8(mime)},
             {"nome", json::u8(nome)},
             {"legenda", json::u8(legenda)}};
  if (voz) corpo["voz"] = true;
  corpo["aparelho"] = json::u8(aparelho);
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/anexo"),
                                    OpcoesDeMensagens{std::move(corpo), 90s, {}});
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

QCoro::Task<MensagemMsg> Mensageiro::enviarModelo(ContaMensageiro conta, QString conversa, QString aparelho,
                                                  QString idioma, QString nome, QString previa, Json variaveis) {
  Json corpo{{"nome", json::u8(nome)},
             {"idioma", json::u8(idioma)},
             {"variaveis", variaveis.is_array() ? variaveis : Json::array()},
             {"previa", json::u8(previa)},
             {"aparelho", json::u8(aparelho)}};
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/modelo"),
                                    OpcoesDeMensagens{std::move(corpo), {}, {}});
  const Json r = co_await pedido;
  co_return mensagemDaResposta(r);
}

QCoro::Task<ModelosDaConta> Mensageiro::modelos(ContaMensageiro conta) {
  auto pedido = MensagensApi::pedir("GET", MensagensApi::caminhoDaConta(conta.id()) + QStringLiteral("/modelos"));
  const Json r = co_await pedido;
  ModelosDaConta m;
  m.aviso = json::comoTexto(r, "aviso", QString());
  const auto it = r.find("modelos");
  if (it != r.end() && it->is_array())
    for (const Json &x : *it)
      if (x.is_object()) m.modelos << x;
  co_return m;
}

QCoro::Task<QString> Mensageiro::novaConversa(ContaMensageiro conta, QString numero) {
  auto pedido = MensagensApi::pedir("POST", MensagensApi::caminhoDaConta(conta.id()) + QStringLiteral("/conversas"),
                                    OpcoesDeMensagens{Json{{"numero", json::u8(numero)}}, {}, {}});
  const Json r = co_await pedido;
  co_return json::comoTexto(r, "conversa", QString());
}

QCoro::Task<void> Mensageiro::marcarLida(ContaMensageiro conta, QString conversa, QString ultima, QString aparelho) {
  auto pedido = MensagensApi::pedir("POST", caminhoBase(conta.id(), conversa) + QStringLiteral("/lida"),
                                    OpcoesDeMensagens{Json{{"ultima", json::u8(ultima)}, {"aparelho", json::u8(aparelho)}},
                                                      {}, {}});
  co_await pedido;
}

QCoro::Task<QByteArray> Mensageiro::baixarMidia(ContaMensageiro conta, QString midiaId) {
  auto busca = MensagensApi::baixarMidia(conta.id(), midiaId);
  QByteArray r = co_await busca;
  co_return r;
}

const QList<std::shared_ptr<Mensageiro>> &Mensageiros::registro() {
  static const QList<std::shared_ptr<Mensageiro>> r{std::make_shared<MensageiroWhatsapp>()};
  return r;
}

std::shared_ptr<Mensageiro> Mensageiros::de(const QString &canal) {
  for (const auto &m : registro())
    if (m->canal() == canal) return m;
  return std::make_shared<MensageiroGenerico>(canal);
}
