#include "ui/equipe/aba_das_conversas.h"

#include "equipe/acoes_da_conversa.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"

#include <algorithm>

AbaDasConversas::AbaDasConversas(QObject *parent) : QObject(parent) {}

AbaDasConversas::~AbaDasConversas() { disconnect(_caixa); }

void AbaDasConversas::definirEquipeId(const QString &id) {
  if (id == _equipeId) return;
  _equipeId = id;
  salas.clear();
  _salaSelecionada.clear();
  _erro.clear();
  Q_EMIT mudou();
  if (id.isEmpty()) return;
  if (!_relogio) {
    _relogio = temporizacao(kIntervalo, true, [this] { carregar(); });
    _caixa = connect(&CaixaDaEquipe::instance(), &CaixaDaEquipe::mudou, this, [this] { carregar(); });
  }
  carregar();
}

void AbaDasConversas::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

void AbaDasConversas::definirSalaSelecionada(const QString &id) {
  if (id == _salaSelecionada) return;
  _salaSelecionada = id;
  Q_EMIT mudou();
}

QCoro::Task<void> AbaDasConversas::_carregar() {
  Guarda eu(this);
  if (_equipeId.isEmpty()) co_return;
  // The load started last wins: one started before a room was made may end after the next.
  const quint64 g = ++_geracao;
  const QString equipe = _equipeId;
  try {
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/") + QbSync::segmento(equipe) + QStringLiteral("/salas"));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    ++cargasTerminadas;
    if (g != _geracao || equipe != _equipeId) co_return;
    salas = equipe::mapas(r, "data");
    _erro.clear();
    bool ha = _salaSelecionada.isEmpty();
    for (const Json &s : std::as_const(salas)) ha = ha || equipe::texto(s, "id") == _salaSelecionada;
    if (!ha) _salaSelecionada.clear();
  } catch (const std::exception &e) {
    if (!eu) co_return;
    ++cargasTerminadas;
    if (g != _geracao) co_return;
    _erro = textoDoErroDaEquipe(e);
  }
  Q_EMIT mudou();
}

bool AbaDasConversas::_passa(const Json &s) const {
  const QString q = _busca.trimmed().toLower();
  return q.isEmpty() || equipe::texto(s, "nome").toLower().contains(q);
}

QVariantMap AbaDasConversas::_linha(const Json &s) const {
  const QString tipo = equipe::texto(s, "tipo");
  const QString nome = equipe::texto(s, "nome");
  const auto ultima = s.find("ultima");
  QString previa;
  qint64 quando = 0;
  if (ultima != s.end() && ultima->is_object()) {
    const QString texto = equipe::texto(*ultima, "texto");
    quando = equipe::numero(*ultima, "quando");
    if (equipe::verdade(*ultima, "minha") || tipo == u"direta") previa = texto;
    else previa = equipe::texto(*ultima, "autor").section(u' ', 0, 0) + QStringLiteral(": ") + texto;
  } else if (tipo == u"ia") {
    previa = (equipe::texto(s, "onde") == u"pc" ? traduzir("PC de") + u' ' + equipe::texto(s, "host_nome")
                                                 : traduzir("Nuvem do Vexora")) +
             QStringLiteral(" · ") + equipe::texto(s, "modelo");
  } else {
    previa = equipe::texto(s, "descricao");
  }
  const QString id = equipe::texto(s, "id");
  return {{QStringLiteral("id"), id},
          {QStringLiteral("registro"), acoes_equipe::paraVariant(s)},
          {QStringLiteral("tipo"), tipo},
          {QStringLiteral("titulo"), tipo == u"canal" ? QStringLiteral("# ") + nome : nome},
          {QStringLiteral("nome"), nome},
          {QStringLiteral("previa"), textoSemMarcacao(previa)},
          {QStringLiteral("hora"), equipe::_horaDaLista(quando)},
          {QStringLiteral("naoLidas"), equipe::numero(s, "nao_lidas")},
          {QStringLiteral("silenciada"), equipe::verdade(s, "silenciada")},
          {QStringLiteral("fixada"), equipe::verdade(s, "fixada")},
          {QStringLiteral("selecionada"), id == _salaSelecionada}};
}

QVariantList AbaDasConversas::secoes() const {
  struct Secao {
    const char *tipo, *titulo, *cor, *botao, *vazio, *botaoVazio;
    bool soAdmin;
  };
  static const Secao todas[] = {
      {"ia", "Conversas de IA compartilhadas", "#7C3AED", "Nova conversa de IA",
       "Abra uma conversa sua e toque em \"…\" › Compartilhar com a equipe, ou crie uma nova aqui.", "Criar", false},
      {"canal", "Canais", "#2563EB", "Novo canal", "Nenhum canal ainda.", "Criar canal", true},
      {"grupo", "Grupos", "#0D9488", "Novo grupo", "Grupos juntam só algumas pessoas da equipe, com nome e foto.",
       "Criar grupo", false},
      {"direta", "Conversas diretas", "#EA580C", "Nova conversa direta",
       "Converse a dois com alguém da equipe ou com a IA.", "Começar", false},
  };
  QVariantList r;
  for (const Secao &sec : todas) {
    QList<Json> dela;
    for (const Json &s : salas)
      if (equipe::texto(s, "tipo") == QLatin1String(sec.tipo) && !equipe::verdade(s, "arquivada") &&
          !equipe::verdade(s, "arquivada_sala") && _passa(s))
        dela << s;
    std::stable_sort(dela.begin(), dela.end(), [](const Json &a, const Json &b) {
      const bool fa = equipe::verdade(a, "fixada"), fb = equipe::verdade(b, "fixada");
      if (fa != fb) return fa;
      return equipe::numero(a, "atividade") > equipe::numero(b, "atividade");
    });
    qint64 naoLidas = 0;
    QVariantList linhas;
    for (const Json &s : dela) {
      naoLidas += equipe::numero(s, "nao_lidas");
      linhas << _linha(s);
    }
    const bool podeCriar = !sec.soAdmin || _souAdmin;
    r << QVariantMap{{QStringLiteral("tipo"), QString::fromLatin1(sec.tipo)},
                     {QStringLiteral("titulo"), traduzir(sec.titulo)},
                     {QStringLiteral("cor"), QString::fromLatin1(sec.cor)},
                     {QStringLiteral("botao"), podeCriar ? traduzir(sec.botao) : QString()},
                     {QStringLiteral("vazio"), traduzir(sec.vazio)},
                     {QStringLiteral("botaoVazio"), podeCriar ? traduzir(sec.botaoVazio) : QString()},
                     {QStringLiteral("naoLidas"), naoLidas},
                     {QStringLiteral("salas"), linhas}};
  }
  return r;
}

QVariantList AbaDasConversas::arquivadas() const {
  QVariantList r;
  for (const Json &s : salas)
    if ((equipe::verdade(s, "arquivada") || equipe::verdade(s, "arquivada_sala")) && _passa(s)) r << _linha(s);
  return r;
}

QVariantList AbaDasConversas::membros() const {
  QVariantList r;
  const QString eu = EquipeApi::contaId().value_or(QString());
  for (const Json &m : _membros)
    r << QVariantMap{{QStringLiteral("user_id"), equipe::texto(m, "user_id")},
                     {QStringLiteral("nome"), equipe::texto(m, "nome")},
                     {QStringLiteral("foto"), equipe::texto(m, "foto")},
                     {QStringLiteral("inicial"), equipe::_inicial(equipe::texto(m, "nome"))},
                     {QStringLiteral("eu"), equipe::texto(m, "user_id") == eu}};
  return r;
}

QCoro::Task<void> AbaDasConversas::_carregarMembros() {
  Guarda eu(this);
  try {
    auto pedido = membrosDaEquipe(_equipeId);
    QList<Json> m;
    GUARDADO(eu, m = co_await pedido);
    _membros = std::move(m);
    Q_EMIT membrosMudou();
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
  }
}

void AbaDasConversas::abrir(const QString &id, bool largo) {
  QString tipo;
  for (const Json &s : std::as_const(salas))
    if (equipe::texto(s, "id") == id) tipo = equipe::texto(s, "tipo");
  if (largo && tipo != u"ia") {
    definirSalaSelecionada(id);
    return;
  }
  SalaNaTela::abrirSalaDaEquipe(id, _equipeId);
}

void AbaDasConversas::criar(const QString &tipo, const QString &alvo, const QStringList &membros, bool largo) {
  _tarefas.iniciar(_criar(tipo, alvo, membros, largo));
}

QCoro::Task<void> AbaDasConversas::_criar(QString tipo, QString alvo, QStringList membros, bool largo) {
  Guarda eu(this);
  const QString nome = alvo.trimmed();
  Json corpo = Json::object();
  corpo["tipo"] = json::u8(tipo);
  if (tipo == u"canal") {
    if (nome.isEmpty()) co_return;
    corpo["nome"] = json::u8(nome);
  } else if (tipo == u"ia") {
    if (nome.isEmpty()) co_return;
    corpo["titulo"] = json::u8(nome);
  } else if (tipo == u"grupo") {
    if (nome.isEmpty() || membros.isEmpty()) co_return;
    corpo["nome"] = json::u8(nome);
    Json m = Json::array();
    for (const QString &x : membros) m.push_back(json::u8(x));
    corpo["membros"] = std::move(m);
  } else if (tipo == u"direta") {
    if (alvo.isEmpty()) co_return;
    corpo["com"] = json::u8(alvo);
  } else {
    co_return;
  }
  QString id;
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(_equipeId) + QStringLiteral("/salas"),
                                   std::move(o));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    id = json::comoTexto(r, "id", QString());
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  CaixaDaEquipe::instance().reiniciar();
  auto recarga = _carregar();
  GUARDADO(eu, co_await recarga);
  if (!id.isEmpty()) abrir(id, largo);
}
