#include "llm/llm_transport.h"
#include "llm/transporte_protegido.h"

#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "llm/anthropic_transport.h"
#include "llm/gemini_transport.h"
#include "llm/openai_compat.h"
#include "llm/texto_json.h"

#include <QCoreApplication>
#include <QNetworkReply>

// ---------------------------------------------------------------- records

RespostaFerramenta RespostaFerramenta::semImagens() const {
  RespostaFerramenta r = *this;
  r.imagens.clear();
  r.texto = texto + QStringLiteral("\n[a imagem não foi enviada: este modelo não enxerga imagens]");
  return r;
}

std::optional<ArquivoDoServidor> ArquivoDoServidor::deJson(const Json &valor) {
  if (!valor.is_object()) return std::nullopt;
  auto campo = [&valor](const char *c) {
    const Json *v = campoDe(valor, c);
    return v ? textoDe(*v).trimmed() : QString();
  };
  ArquivoDoServidor a{campo("nome"), campo("url"), {}};
  if (a.nome.isEmpty() || !a.url.startsWith(QLatin1String("https://"))) return std::nullopt;
  a.detalhe = campo("detalhe");
  return a;
}

LlmEvent LlmEvent::delta(QString texto) {
  auto e = de(QStringLiteral("delta"));
  e.text = std::move(texto);
  return e;
}
LlmEvent LlmEvent::raciocinio(QString texto) {
  auto e = de(QStringLiteral("reasoning"));
  e.reasoning = std::move(texto);
  return e;
}
LlmEvent LlmEvent::retirarTexto(int quantos) {
  auto e = de(QStringLiteral("retirar_texto"));
  e.retirar = quantos;
  return e;
}
LlmEvent LlmEvent::ferramentas(std::vector<PedidoFerramenta> pedidos, std::vector<Json> blocos) {
  auto e = de(QStringLiteral("ferramentas"));
  e.pedidos = std::move(pedidos);
  e.blocos = std::move(blocos);
  return e;
}
LlmEvent LlmEvent::acao(RespostaFerramenta resposta) {
  auto e = de(QStringLiteral("acao"));
  e.resposta = std::move(resposta);
  return e;
}
LlmEvent LlmEvent::escrevendo(QString arquivo, QString ferramenta, int linhas) {
  auto e = de(QStringLiteral("escrevendo"));
  e.text = std::move(arquivo);
  e.ferramenta = std::move(ferramenta);
  e.linhas = linhas;
  return e;
}
LlmEvent LlmEvent::fontes(std::vector<WebSource> fontes) {
  auto e = de(QStringLiteral("sources"));
  e.sources = std::move(fontes);
  return e;
}
LlmEvent LlmEvent::arquivosDoServidorProntos(std::vector<ArquivoDoServidor> arquivos) {
  auto e = de(QStringLiteral("arquivos_do_servidor"));
  e.arquivos = std::move(arquivos);
  return e;
}
LlmEvent LlmEvent::imagemDoServidor(QUrl endereco, bool sensivel) {
  auto e = de(QStringLiteral("imagem_do_servidor"));
  e.imagem = std::move(endereco);
  e.sensivel = sensivel;
  return e;
}
LlmEvent LlmEvent::videoDoServidorIniciado(Json video) {
  auto e = de(QStringLiteral("video_do_servidor"));
  e.video = std::move(video);
  return e;
}
LlmEvent LlmEvent::metadadosRemotos(std::optional<qint64> duracaoMs, QStringList ferramentas) {
  auto e = de(QStringLiteral("metadados_remotos"));
  e.duracaoMs = duracaoMs && *duracaoMs > 0 ? duracaoMs : std::nullopt;
  e.ferramentasRemotas = std::move(ferramentas);
  return e;
}
LlmEvent LlmEvent::modeloReal(QString modelo) {
  auto e = de(QStringLiteral("modelo_real"));
  e.text = std::move(modelo);
  return e;
}
LlmEvent LlmEvent::done(std::optional<Json> usage, bool cortada) {
  auto e = de(QStringLiteral("done"));
  e.usage = std::move(usage);
  e.cortada = cortada;
  return e;
}
LlmEvent LlmEvent::erro(QString mensagem) {
  auto e = de(QStringLiteral("error"));
  e.error = std::move(mensagem);
  return e;
}

// ---------------------------------------------------------------- failures

LlmException::LlmException(QString m, std::optional<int> s, std::optional<QString> t, std::optional<Json> d)
    : mensagem(std::move(m)), status(s), tipo(std::move(t)), detalhes(std::move(d)),
      _utf8(mensagem.toStdString()) {}

FalhaLida lerFalhaDeModelo(const LlmException &e) {
  FalhaLida f;
  f.texto = e.mensagem;
  f.deModelo = true;
  f.mensagem = e.mensagem;
  f.status = e.status;
  f.tipo = e.tipo.value_or(QString());
  f.rede = e.tipo == QLatin1String("rede");
  return f;
}

std::optional<FalhaLida> lerFalhaDeModelo(const std::exception_ptr &e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return lerFalhaDeModelo(x);
  } catch (...) {
  }
  return std::nullopt;
}

LlmException LlmException::http(int status, const QString &corpo) {
  std::optional<Json> detalhes;
  std::optional<QString> tipo;
  if (auto j = json::ler(corpo); j && j->is_object()) {
    auto it = j->find("error");
    if (it != j->end() && it->is_object()) {
      detalhes = *it;
      if (const Json *t = campoDe(*it, "type")) {
        const QString texto = textoDe(*t).trimmed();
        if (!texto.isEmpty()) tipo = texto;
      }
    }
  }
  return LlmException(LlmTransport::humanError(status, corpo), status, tipo, detalhes);
}

QString LlmTransport::humanError(int status, const QString &corpo) {
  QString detalhe = corpo.trimmed();
  if (auto j = json::ler(corpo); j && j->is_object()) {
    const Json *candidato = campoDe(*j, "error");
    if (!candidato) candidato = campoDe(*j, "detail");
    if (!candidato) candidato = &*j;
    if (candidato->is_object()) {
      const Json *v = campoDe(*candidato, "message");
      if (!v) v = campoDe(*candidato, "detail");
      if (!v) v = campoDe(*candidato, "type");
      detalhe = v ? textoDe(*v) : json::qtexto(*candidato);
    } else {
      detalhe = textoDe(*candidato);
    }
  }
  detalhe = texto::cortarCom(segredos::limpar(detalhe), 400, QStringLiteral("..."));

  const QString s = QString::number(status);
  QString titulo;
  if (status == 401 || status == 403) titulo = QStringLiteral("Chave rejeitada (HTTP ") + s + u')';
  else if (status == 402) titulo = QStringLiteral("Sem saldo disponível no Vexora (HTTP 402)");
  else if (status == 404) titulo = QStringLiteral("Endpoint ou modelo não encontrado (HTTP 404)");
  else if (status == 429) titulo = QStringLiteral("Limite de uso atingido (HTTP 429)");
  else if (status < 500) titulo = QStringLiteral("Falha HTTP ") + s;
  else titulo = QStringLiteral("Provedor com erro (HTTP ") + s + u')';

  if (detalhe.isEmpty()) return titulo;
  if (detalhe.contains(u' ') && detalhe.size() > 24) return detalhe;
  return titulo + QStringLiteral(": ") + detalhe;
}

// ---------------------------------------------------------------- stream

void Cancelamento::cancelar() {
  _cancelado = true;
  if (_resposta && !_resposta->isFinished()) _resposta->abort();
  if (_abortar) {
    auto f = std::move(_abortar);
    _abortar = nullptr;
    f();
  }
  if (_aoCancelar) {
    auto f = std::move(_aoCancelar);
    _aoCancelar = nullptr;
    f();
  }
}

void Cancelamento::aoCancelar(std::function<void()> f) {
  if (_cancelado && f) {
    f();
    return;
  }
  _aoCancelar = std::move(f);
}

void Cancelamento::acompanhar(QNetworkReply *resposta) {
  _resposta = resposta;
  if (_cancelado && resposta) resposta->abort();
}

void Cancelamento::acompanhar(std::function<void()> abortar) {
  if (_cancelado && abortar) {
    abortar();
    return;
  }
  _abortar = std::move(abortar);
}

FluxoLlm::FluxoLlm(Gerador gerador, std::shared_ptr<Cancelamento> cancelamento)
    : _gerador(std::move(gerador)), _cancelamento(std::move(cancelamento)) {
  if (!_cancelamento) _cancelamento = std::make_shared<Cancelamento>();
}

void FluxoLlm::cancelar() { _cancelamento->cancelar(); }

QCoro::Task<std::optional<LlmEvent>> FluxoLlm::proximo() {
  if (_fim || _cancelamento->cancelado()) {
    _fim = true;
    co_return std::nullopt;
  }
  std::exception_ptr falha;
  try {
    if (!_it) _it.emplace(co_await _gerador.begin());
    else co_await ++*_it;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    _fim = true;
    if (_cancelamento->cancelado()) co_return std::nullopt;
    std::rethrow_exception(falha);
  }
  if (*_it == _gerador.end() || _cancelamento->cancelado()) {
    _fim = true;
    co_return std::nullopt;
  }
  co_return std::move(**_it);
}

QCoro::Task<std::vector<LlmEvent>> FluxoLlm::todos() {
  std::vector<LlmEvent> eventos;
  while (auto e = co_await proximo()) eventos.push_back(std::move(*e));
  co_return eventos;
}

// ---------------------------------------------------------------- version

static QString g_versao = QStringLiteral("0.0.0");
static int g_build = 0;

QString versaoDoApp() { return g_versao; }
int buildDoApp() { return g_build; }

void definirVersaoDoApp(const QString &versao, const QString &build) {
  if (!versao.trimmed().isEmpty()) g_versao = versao.trimmed();
  bool ok = false;
  qint64 n = build.trimmed().toLongLong(&ok);
  if (!ok) n = 0;
  if (n >= 1000) n %= 1000;
  g_build = int(n);
}

QCoro::Task<void> carregarVersao() {
#ifdef VEXORA_BUILD
  const QString build = QStringLiteral(VEXORA_BUILD);
#else
  const QString build;
#endif
  definirVersaoDoApp(QCoreApplication::applicationVersion(), build);
  co_return;
}

// ---------------------------------------------------------------- choice

PerfilDoTransporte PerfilDoTransporte::deJson(const Json &p) {
  PerfilDoTransporte perfil;
  auto texto = [&p](const char *c) {
    const Json *v = campoDe(p, c);
    return v ? textoDe(*v) : QString();
  };
  perfil.id = texto("id");
  const QString kind = texto("kind");
  if (kind == QLatin1String("anthropic") || kind == QLatin1String("gemini")) perfil.kind = kind;
  perfil.access = texto("access") == QLatin1String("contaOficial") ? QStringLiteral("contaOficial")
                                                                    : QStringLiteral("api");
  perfil.baseUrl = texto("base_url");
  perfil.builtin = json::booleano(p, "builtin");
  perfil.presetId = texto("preset_id");
  perfil.runtimeId = texto("runtime_id");
  perfil.model = texto("model");
  if (const Json *ms = campoDe(p, "models"); ms && ms->is_array())
    for (const Json &m : *ms)
      if (m.is_string()) perfil.models << textoDe(m);
  if (const Json *mi = campoDe(p, "model_info"); mi && mi->is_object()) perfil.modelInfo = *mi;
  return perfil;
}

FabricasDeTransporte &fabricasDeTransporte() {
  static FabricasDeTransporte f;
  return f;
}

std::shared_ptr<LlmTransport> transportFor(const PerfilDoTransporte &profile) {
  auto &f = fabricasDeTransporte();
  std::shared_ptr<LlmTransport> t;
  if (profile.access == QLatin1String("contaOficial")) {
    if (f.runtimeOficial) t = f.runtimeOficial();
  } else if (profile.kind == QLatin1String("gemini")) {
    t = std::make_shared<GeminiTransport>(versaoDoApp());
  } else if (profile.kind == QLatin1String("anthropic")) {
    t = std::make_shared<AnthropicTransport>(versaoDoApp());
  } else {
    t = std::make_shared<OpenAiCompat>(QStringLiteral("velorin-qb"), versaoDoApp());
  }
  if (!t) throw LlmException(QStringLiteral("Transporte indisponível para este provedor."));
  return comRedacao(std::move(t), profile.builtin);
}
