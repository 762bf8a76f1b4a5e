// The skills page's flows that outlive a click: switching a skill, and
// connecting and disconnecting the account's outside accounts. Each flow
// holds the page weakly and a copy of the service hooks, so that once the
// service call is under way it runs to its end even when the page has gone;
// only what it shows is dropped then.

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/regras_das_habilidades.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QElapsedTimer>
#include <QPointer>
#include <chrono>
#include <stdexcept>

namespace {

using Tela = QPointer<HabilidadesPageState>;
using Chamada = std::function<QCoro::Task<Json>()>;

[[noreturn]] void falhar(const QString &fonte) { throw std::runtime_error(json::u8(t(fonte))); }

QString textoDa(const std::exception &e) { return habilidades::semException(QString::fromUtf8(e.what())); }

qint64 agora(const GanchosDasExtensoes &g) {
  if (g.agoraMs) return g.agoraMs();
  static QElapsedTimer relogio = [] {
    QElapsedTimer r;
    r.start();
    return r;
  }();
  return relogio.elapsed();
}

Pausa pausaDe(const GanchosDasExtensoes &g) { return g.pausa ? g.pausa : pausaDoQt(); }

constexpr qint64 kLimiteDoLink = 180'000;
constexpr qint64 kLimiteDaCoexistencia = 900'000;

} // namespace

struct FluxosDeConexao {
  static void marcar(const Tela &tela, const QString &chave, const QString &texto, bool erro = false, bool avisar = false) {
    if (tela) tela->_marcarConexao(chave, texto, erro, avisar);
  }

  static void ocupar(const Tela &tela, bool o) {
    if (tela) tela->_definirOcupado(o);
  }

  // After a connection was made or removed: the catalogue, then the house
  // tool server. The catalogue is stored only while the page is shown.
  static QCoro::Task<void> depoisDeMudar(Tela tela, GanchosDasExtensoes g) {
    if (tela) {
      QCoro::Task<std::optional<QString>> carregar = tela->_carregar();
      const std::optional<QString> falha = co_await std::move(carregar);
      if (falha) throw std::runtime_error(json::u8(*falha));
    }
    const std::function<QCoro::Task<void>()> casa = g.conta.recarregarFerramentasDaCasa;
    co_await casa();
  }

  // Asks the service for the authorisation's state every 2 s until it
  // succeeds, fails, fails to answer three times in a row or the limit
  // passes. Never throws.
  static QCoro::Task<bool> acompanhar(Tela tela, GanchosDasExtensoes g, std::function<QString(const Json &)> interpretar,
                                      Chamada consultar, QString chave, qint64 limite) {
    marcar(tela, chave, t(QStringLiteral("Aguardando confirmação")));
    const Pausa pausa = pausaDe(g);
    const qint64 prazo = agora(g) + limite;
    int falhas = 0;
    for (;;) {
      if (agora(g) >= prazo) {
        marcar(tela, chave, t(QStringLiteral("Não conectou; tente novamente")), true, true);
        co_return false;
      }
      co_await pausa(std::chrono::milliseconds(2000));
      QString veredicto;
      bool respondeu = false;
      try {
        const Json resposta = co_await consultar();
        veredicto = interpretar(resposta);
        respondeu = true;
      } catch (...) {
      }
      if (!respondeu) {
        if (++falhas >= 3) {
          marcar(tela, chave, t(QStringLiteral("Conexão caiu; não consegui conferir")), true, true);
          co_return false;
        }
        continue;
      }
      if (veredicto == u"success") {
        marcar(tela, chave, t(QStringLiteral("Conectado com sucesso")), false, true);
        co_return true;
      }
      if (veredicto.startsWith(QLatin1String("error:"))) {
        QString motivo = veredicto.mid(6).trimmed();
        if (motivo.isEmpty()) motivo = t(QStringLiteral("Não conectou"));
        marcar(tela, chave, motivo, true, true);
        co_return false;
      }
      falhas = 0;
    }
  }

  // Google and GitHub: the service's authorisation page in the person's
  // browser, followed until the link is made.
  static QCoro::Task<void> porLink(Tela tela, GanchosDasExtensoes g, QString chave, QString semConta, Chamada iniciar,
                                   Chamada consultar) {
    if (!tela) co_return;
    ocupar(tela, true);
    try {
      if (!tela->_temCliente()) falhar(semConta);
      const Json inicio = co_await iniciar();
      const QString url = inicio.is_object() ? habilidades::textoDe(inicio, "url") : QString();
      const std::optional<QUrl> endereco = conexoes::enderecoDaAutorizacao(url);
      if (!endereco) falhar(QStringLiteral("Não consegui abrir a autorização agora."));
      if (!g.abrirEndereco || !g.abrirEndereco(*endereco)) falhar(QStringLiteral("Não consegui abrir o navegador."));
      const std::function<QString(const Json &)> interpretar = [](const Json &r) { return conexoes::veredictoDoEstado(r); };
      QCoro::Task<bool> seguir = acompanhar(tela, g, interpretar, consultar, chave, kLimiteDoLink);
      const bool conectou = co_await std::move(seguir);
      if (conectou) {
        QCoro::Task<void> recarregar = depoisDeMudar(tela, g);
        co_await std::move(recarregar);
      }
    } catch (const std::exception &e) {
      marcar(tela, chave, textoDa(e), true, true);
    }
    ocupar(tela, false);
  }

  static QCoro::Task<void> coexistencia(Tela tela, GanchosDasExtensoes g) {
    const QString chave = QStringLiteral("Meta");
    if (!tela) co_return;
    ocupar(tela, true);
    try {
      marcar(tela, chave, t(QStringLiteral("Conectando o WhatsApp Business do celular")));
      if (!tela->_temCliente()) falhar(QStringLiteral("Entre na sua conta para conectar o WhatsApp."));
      const Chamada iniciar = g.conta.whatsappCoexistenciaIniciar;
      const Json inicio = co_await iniciar();
      const QString url = inicio.is_object() ? habilidades::textoDe(inicio, "url").trimmed() : QString();
      const QString state = inicio.is_object() ? habilidades::textoDe(inicio, "state").trimmed() : QString();
      const std::optional<QUrl> endereco = conexoes::enderecoDaAutorizacao(url);
      if (!endereco || state.isEmpty()) falhar(QStringLiteral("Não consegui abrir a autorização agora."));
      if (!g.abrirEndereco || !g.abrirEndereco(*endereco)) falhar(QStringLiteral("Não consegui abrir o navegador."));
      const std::function<QString(const Json &)> interpretar = [tela, chave](const Json &r) -> QString {
        QString ultimoErro;
        const QString v = conexoes::veredictoDaCoexistencia(r, &ultimoErro);
        if (!ultimoErro.isEmpty()) marcar(tela, chave, ultimoErro, true);
        return v;
      };
      const auto estado = g.conta.whatsappCoexistenciaEstado;
      const Chamada consultar = [estado, state]() { return estado(state); };
      QCoro::Task<bool> seguir = acompanhar(tela, g, interpretar, consultar, chave, kLimiteDaCoexistencia);
      const bool conectou = co_await std::move(seguir);
      if (conectou) {
        marcar(tela, chave, t(QStringLiteral("WhatsApp Business do celular conectado")), false, true);
        if (g.vizinhos.recarregarMensagens) g.vizinhos.recarregarMensagens();
        QCoro::Task<void> recarregar = depoisDeMudar(tela, g);
        co_await std::move(recarregar);
      }
    } catch (const std::exception &e) {
      marcar(tela, chave, textoDa(e), true, true);
    }
    ocupar(tela, false);
  }

  // The three forms: the page asks for the values, the flow sends them in
  // one request and forgets them.
  static QCoro::Task<void> formulario(Tela tela, GanchosDasExtensoes g, QString tipo) {
    if (!tela) co_return;
    QCoro::Task<QVariant> perguntar = tela->_perguntar(tipo, {});
    const QVariant resposta = co_await std::move(perguntar);
    if (!tela || resposta.isNull()) co_return;
    QVariantMap valores = resposta.toMap();
    QString chave, progresso, semConta;
    std::function<QCoro::Task<Json>(Json)> enviar;
    Json corpo;
    if (tipo == u"banco") {
      chave = QStringLiteral("Bancos de dados");
      progresso = QStringLiteral("Testando conexão segura");
      semConta = QStringLiteral("Entre na sua conta para conectar o banco.");
      enviar = g.conta.databaseConectar;
      corpo = conexoes::corpoDoBanco(valores);
    } else if (tipo == u"email") {
      chave = QStringLiteral("E-mail privado");
      progresso = QStringLiteral("Conectando");
      semConta = QStringLiteral("Entre na sua conta para conectar o e-mail.");
      enviar = g.conta.emailConectar;
      corpo = conexoes::corpoDoEmail(valores);
    } else {
      chave = QStringLiteral("Meta");
      semConta = QStringLiteral("Entre na sua conta para conectar o WhatsApp.");
      enviar = g.conta.whatsappConectar;
      corpo = conexoes::corpoDoWhatsapp(valores);
    }
    valores.clear();
    ocupar(tela, true);
    try {
      if (!progresso.isEmpty()) marcar(tela, chave, t(progresso));
      if (!tela->_temCliente()) falhar(semConta);
      QCoro::Task<Json> pedido = enviar(std::exchange(corpo, Json()));
      const Json enviado = co_await std::move(pedido);
      Q_UNUSED(enviado);
      marcar(tela, chave, t(QStringLiteral("Conectado com sucesso")), false, true);
      QCoro::Task<void> recarregar = depoisDeMudar(tela, g);
      co_await std::move(recarregar);
    } catch (const std::exception &e) {
      marcar(tela, chave, textoDa(e), true, true);
    }
    corpo = Json();
    ocupar(tela, false);
  }

  static QCoro::Task<void> whatsapp(Tela tela, GanchosDasExtensoes g) {
    if (!tela) co_return;
    QCoro::Task<QVariant> perguntar = tela->_perguntar(QStringLiteral("modoWhatsapp"), {});
    const QVariant modo = co_await std::move(perguntar);
    if (!tela || modo.isNull()) co_return;
    QCoro::Task<void> fluxo = modo.toString() == u"coexistencia" ? coexistencia(tela, g)
                                                                 : formulario(tela, g, QStringLiteral("whatsappApi"));
    co_await std::move(fluxo);
  }

  static QCoro::Task<void> conectar(Tela tela, GanchosDasExtensoes g, QString nome) {
    std::optional<QCoro::Task<void>> fluxo;
    if (nome == u"Google" || nome == u"Google Workspace")
      fluxo = porLink(tela, g, QStringLiteral("Google"), QStringLiteral("Entre na sua conta para conectar o Google."),
                      g.conta.googleIniciar, g.conta.googleEstado);
    else if (nome == u"GitHub")
      fluxo = porLink(tela, g, QStringLiteral("GitHub"), QStringLiteral("Entre na sua conta para conectar o GitHub."),
                      g.conta.githubIniciar, g.conta.githubEstado);
    else if (nome == u"E-mail privado") fluxo = formulario(tela, g, QStringLiteral("email"));
    else if (nome == u"Bancos de dados") fluxo = formulario(tela, g, QStringLiteral("banco"));
    else if (nome == u"Meta") fluxo = whatsapp(tela, g);
    if (fluxo) co_await std::move(*fluxo);
    else if (tela) Q_EMIT tela->avisar(t(QStringLiteral("Ainda não dá para conectar este aqui.")), QString());
  }

  static QCoro::Task<void> desconectar(Tela tela, GanchosDasExtensoes g, QString nome) {
    if (!tela || !tela->_temCliente()) co_return;
    const QList<Json> numeros = nome == u"Meta" ? conexoes::numerosWhatsapp(tela->_catalogo) : QList<Json>();
    std::optional<QString> numero;
    if (numeros.size() >= 2) {
      QVariantList opcoes;
      for (const Json &n : numeros) {
        const QString id = habilidades::textoDe(n, "phone_number_id");
        opcoes << QVariantMap{{QStringLiteral("rotulo"), conexoes::rotuloDoNumero(n)},
                              {QStringLiteral("valor"), id},
                              {QStringLiteral("chave"), QString(QStringLiteral("desconectar-numero-") + id)}};
      }
      opcoes << QVariantMap{{QStringLiteral("rotulo"), t(QStringLiteral("Todos os números"))},
                            {QStringLiteral("valor"), QString()},
                            {QStringLiteral("chave"), QStringLiteral("desconectar-numero-todos")}};
      QCoro::Task<QVariant> perguntar = tela->_perguntar(
          QStringLiteral("numero"),
          {{QStringLiteral("titulo"), t(QStringLiteral("Qual número desconectar?"))}, {QStringLiteral("opcoes"), opcoes}});
      const QVariant escolha = co_await std::move(perguntar);
      if (!tela || escolha.isNull()) co_return;
      if (!escolha.toString().isEmpty()) numero = escolha.toString();
    }
    QCoro::Task<QVariant> confirmar = tela->_perguntar(
        QStringLiteral("confirmar"), {{QStringLiteral("titulo"), QString(conexoes::rotuloDesconectar(nome) + u'?')},
                                      {QStringLiteral("texto"), conexoes::textoDaConfirmacao(nome)}});
    const QVariant confirmou = co_await std::move(confirmar);
    if (!tela || confirmou != QVariant(true)) co_return;
    ocupar(tela, true);
    try {
      Chamada chamada;
      if (nome == u"Google" || nome == u"Google Workspace") chamada = g.conta.googleDesconectar;
      else if (nome == u"GitHub") chamada = g.conta.githubDesconectar;
      else if (nome == u"E-mail privado") chamada = g.conta.emailDesconectar;
      else if (nome == u"Bancos de dados") chamada = g.conta.databaseDesconectar;
      else if (nome == u"Meta") {
        const auto remover = g.conta.whatsappDesconectar;
        chamada = [remover, numero]() { return remover(numero); };
      }
      if (chamada) {
        const Json feito = co_await chamada();
        Q_UNUSED(feito);
      }
      if (nome == u"Meta" && g.vizinhos.recarregarMensagens) g.vizinhos.recarregarMensagens();
      QCoro::Task<void> recarregar = depoisDeMudar(tela, g);
      co_await std::move(recarregar);
    } catch (const std::exception &e) {
      if (tela) Q_EMIT tela->avisar(t(QStringLiteral("Não consegui")) + QStringLiteral(": ") + textoDa(e), QStringLiteral("erro"));
    }
    ocupar(tela, false);
  }

  static QCoro::Task<void> alternar(Tela tela, GanchosDasExtensoes g, QString id, bool ligar) {
    if (!tela || tela->_alternando) co_return;
    tela->_definirAlternando(id);
    try {
      if (!tela->_temCliente()) falhar(QStringLiteral("Entre na sua conta para escolher as habilidades."));
      const auto ligarHabilidade = g.conta.ligarHabilidade;
      QCoro::Task<Json> pedido = ligarHabilidade(id, ligar);
      const Json resposta = co_await std::move(pedido);
      if (tela) tela->_guardar(resposta);
      const std::function<QCoro::Task<void>()> casa = g.conta.recarregarFerramentasDaCasa;
      co_await casa();
    } catch (const std::exception &e) {
      if (tela) Q_EMIT tela->avisar(textoDa(e), QString());
    }
    if (tela) tela->_definirAlternando(std::nullopt);
  }
};

namespace {
GanchosDasExtensoes ganchos() { return ServicosDasExtensoes::instance().ganchos; }
} // namespace

void HabilidadesPageState::alternar(const QString &id, bool ligar) {
  if (_alternando) return;
  _tarefas.iniciar(FluxosDeConexao::alternar(this, ganchos(), id, ligar));
}

void HabilidadesPageState::conectar(const QString &nome) {
  if (_ocupado) return;
  _tarefas.iniciar(FluxosDeConexao::conectar(this, ganchos(), nome));
}

void HabilidadesPageState::desconectar(const QString &nome) {
  if (_ocupado) return;
  _tarefas.iniciar(FluxosDeConexao::desconectar(this, ganchos(), nome));
}

void HabilidadesPageState::conectarWhatsapp() {
  if (_ocupado) return;
  _tarefas.iniciar(FluxosDeConexao::whatsapp(this, ganchos()));
}
