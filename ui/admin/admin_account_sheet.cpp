/*
 * Drives the administrator's view of one account, its paged tabs, the notices sent to everyone and
 * the broadcasts. The account detail stays as the JSON the service sent, and the const methods
 * turn it into lists of maps whose "tipo" tells the view what to draw. Requests run as coroutines
 * started through _tarefas: they get a client, await the answer, check that the object and the
 * request are still current, and only then change state and emit signals. Counters (_abertura,
 * _recarga, _geracao) decide which late answers are dropped. DifusaoDaAdmin::_abrir loads a detail
 * and hands it to the FichaContaAdminState it holds, whose actions reload it afterwards.
 */
#include "ui/admin/admin_account_sheet.h"

#include "core/conversa/app_state.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"
#include "ui/admin/admin_ui.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
// A missing key, a null or a non-object gives an empty string. A number or other value is given as
// text, so a field may change type on the service without vanishing here.
QString tx(const Json &o, const char *k) {
  if (!o.is_object()) return {};
  const auto it = o.find(k);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it);
}
// Tells an absent or null field from an empty one: absent gives nullopt, so a caller can show a
// dash, while "" comes back as an empty string and is shown as such.
std::optional<QString> txOpt(const Json &o, const char *k) {
  if (!o.is_object()) return std::nullopt;
  const auto it = o.find(k);
  if (it == o.end() || it->is_null()) return std::nullopt;
  return tx(o, k);
}
// Returns a copy, and a null value for a missing key, so calls can be nested without testing each
// level.
Json v(const Json &o, const char *k) {
  if (!o.is_object()) return Json();
  const auto it = o.find(k);
  return it == o.end() ? Json() : *it;
}
qint64 n(const Json &o, const char *k) { return ficha::inteiroDe(v(o, k)); }
// Only the JSON boolean true counts; a missing key, a number or the text "true" reads as false.
bool verdade(const Json &o, const char *k) { return v(o, k) == Json(true); }
// The current time comes from the hooks, so whoever sets them decides what relative times are
// measured against.
QDateTime agora() { return ganchosDaAdmin().agora(); }

QVariantMap titulo(const char *a, const char *b) {
  return {{QStringLiteral("tipo"), QStringLiteral("titulo")}, {QStringLiteral("titulo"), t(a)}, {QStringLiteral("subtitulo"), t(b)}};
}
QVariantMap metrica(const char *icone, const QString &valor, const char *rotulo) {
  return {{QStringLiteral("icone"), QString::fromUtf8(icone)}, {QStringLiteral("valor"), valor}, {QStringLiteral("rotulo"), t(rotulo)}};
}
QVariantMap metricas(const QVariantList &itens) {
  return {{QStringLiteral("tipo"), QStringLiteral("metricas")}, {QStringLiteral("itens"), itens}};
}
QVariantMap linha(const char *rotulo, const QString &valor, bool selecionavel = false) {
  return {{QStringLiteral("rotulo"), t(rotulo)}, {QStringLiteral("valor"), valor}, {QStringLiteral("selecionavel"), selecionavel}};
}
QVariantMap secao(const QString &titulo, const char *icone, const QVariantList &linhas, bool perigo = false) {
  return {{QStringLiteral("tipo"), QStringLiteral("secao")}, {QStringLiteral("titulo"), titulo},
          {QStringLiteral("icone"), QString::fromUtf8(icone)}, {QStringLiteral("linhas"), linhas},
          {QStringLiteral("perigo"), perigo}};
}
QVariantMap acao(const char *id, const char *icone, const QString &titulo, const QString &descricao, bool perigosa = false) {
  return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("icone"), QString::fromUtf8(icone)},
          {QStringLiteral("titulo"), titulo}, {QStringLiteral("descricao"), descricao}, {QStringLiteral("perigosa"), perigosa}};
}
QVariantMap grupoDeAcoes(const char *tituloPt, const char *icone, const QVariantList &acoes, bool perigo = false) {
  return {{QStringLiteral("tipo"), QStringLiteral("acoes")}, {QStringLiteral("titulo"), t(tituloPt)},
          {QStringLiteral("icone"), QString::fromUtf8(icone)}, {QStringLiteral("acoes"), acoes},
          {QStringLiteral("perigo"), perigo}};
}
// A model list as one caption and one item per bar: the list builds only
// the rows on screen, however many models the service sends.
QVariantList barras(const QString &tituloT, const std::vector<Json> &lista, const char *chave) {
  // Bars are scaled to the largest value in the list: with 200 and 50 they fill 1.0 and 0.25. When
  // the largest is 0 the fraction is 0, which avoids dividing by zero.
  const qint64 maior = ficha::maximo(lista, chave);
  QVariantList r{QVariantMap{{QStringLiteral("tipo"), QStringLiteral("legenda")}, {QStringLiteral("titulo"), tituloT}}};
  for (const Json &o : lista) {
    const qint64 valor = n(o, chave);
    const std::optional<QString> nome = txOpt(o, "modelo");
    r << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("barra")},
                     {QStringLiteral("nome"), nome.value_or(QStringLiteral("—"))},
                     {QStringLiteral("valor"), ficha::numero(v(o, chave))},
                     {QStringLiteral("fracao"), maior > 0 ? std::clamp(double(valor) / double(maior), 0.0, 1.0) : 0.0}};
  }
  return r;
}
// A limit below 1 means no ceiling, told to the view by a fraction of -1 beside the text.
// Otherwise the bar stops at full: 1500 of 1000 gives 1.0, while the text still shows both real
// numbers.
QVariantMap cota(const char *tituloPt, qint64 usado, qint64 limite) {
  return {{QStringLiteral("tipo"), QStringLiteral("cota")},
          {QStringLiteral("titulo"), t(tituloPt)},
          {QStringLiteral("texto"), limite < 1 ? t("Sem limite")
                                               : formatarNumero(double(usado)) + QStringLiteral(" / ") + formatarNumero(double(limite))},
          {QStringLiteral("fracao"), limite < 1 ? -1.0 : std::clamp(double(usado) / double(limite), 0.0, 1.0)}};
}

// The administration's client over a connection the caller keeps; the same
// checks as `admin::cliente`.
QCoro::Task<std::optional<QbSync>> clientePorConexao(AppState &estado, QNetworkAccessManager *rede) {
  const std::optional<ProviderProfile> perfil = estado.syncProvider();
  // Without a sync profile there is nobody signed in, which is an empty result and not an
  // exception; _carregar turns it into its own message. A signed-in person who is not an
  // administrator does get the exception.
  if (!perfil) co_return std::nullopt;
  if (!estado.souAdmin()) throw FalhaDaAdmin(traducao::traduzir(admin::kSemAcesso));
  auto leitura = estado.keyOf(perfil->id);
  const QString chave = co_await leitura;
  // The network manager belongs to the caller and must outlive the client returned here.
  co_return QbSync(perfil->baseUrl, chave, std::chrono::seconds(20), rede);
}

// What a refusal or any other failure says, as the list shows it.
QString textoDe(std::exception_ptr e) { return admin::textoDaFalha(e); }

} // namespace

// ---------------------------------------------------------------- record

bool FichaContaAdminState::legada() const { return verdade(_detalhe, "__legacy"); }
bool FichaContaAdminState::admin() const { return tx(_detalhe, "papel") == u"admin"; }
// Suspension has no field of its own: it is the role "pending". An account therefore cannot read
// as administrator and suspended at once, which the action lists below rely on.
bool FichaContaAdminState::suspensa() const { return tx(_detalhe, "papel") == u"pending"; }
QString FichaContaAdminState::contaId() const { return tx(_detalhe, "id"); }

// Replaces the record and shows it. The detail and the flag are both set before the first signal,
// so a slot that reads either one finds the new state.
void FichaContaAdminState::abrir(Json detalhe) {
  _detalhe = detalhe.is_object() ? std::move(detalhe) : Json::object();
  // A new opening number makes actions begun on the previous record stop reporting, even when the
  // same account is opened again.
  ++_abertura;
  _aberta = true;
  Q_EMIT detalheMudou();
  Q_EMIT abertaMudou();
}

void FichaContaAdminState::fechar() {
  if (!_aberta) return;
  // Closing also moves the number, so an action still waiting for its client sends nothing, and
  // one already sent neither reports nor reloads. The detail itself stays until the next opening.
  ++_abertura;
  _aberta = false;
  Q_EMIT abertaMudou();
}

// Builds the top of the record. A name of blanks counts as no name, so the title falls back to a
// fixed text and the letter to "?".
QVariantMap FichaContaAdminState::cabecalho() const {
  const QString nome = tx(_detalhe, "nome").trimmed();
  const QString foto = tx(_detalhe, "foto");
  // Only a picture the avatar reader accepts (bounded, decodable) is drawn.
  const bool temFoto = foto.startsWith(u"data:image") && !AppState::_lerAvatar(foto).isEmpty();
  QVariantList selos{QVariantMap{{QStringLiteral("texto"), ficha::papelBonito(_detalhe)}, {QStringLiteral("icone"), QStringLiteral("cracha")}},
                     QVariantMap{{QStringLiteral("texto"), ficha::nomeDoPlano(v(_detalhe, "plano").is_object() ? v(_detalhe, "plano") : Json::object())}}};
  if (verdade(_detalhe, "ilimitado")) selos << QVariantMap{{QStringLiteral("texto"), t("Sem limite")}};
  if (suspensa()) selos << QVariantMap{{QStringLiteral("texto"), t("Acesso suspenso")}, {QStringLiteral("perigo"), true}};
  // The initial takes two QChars when the name begins with a surrogate pair, such as an emoji;
  // taking one would leave half a character.
  return {{QStringLiteral("nome"), nome.isEmpty() ? t("Conta sem nome") : nome},
          {QStringLiteral("letra"), nome.isEmpty() ? QStringLiteral("?") : nome.left(nome.at(0).isHighSurrogate() ? 2 : 1).toUpper()},
          {QStringLiteral("email"), tx(_detalhe, "email")},
          {QStringLiteral("foto"), temFoto ? foto : QString()},
          {QStringLiteral("selos"), selos}};
}

// Builds the summary tab from the detail alone, with no request, so it follows detalheMudou.
QVariantList FichaContaAdminState::resumo() const {
  const Json atividade = ficha::mapa(_detalhe, "atividade");
  const bool online = verdade(atividade, "online");
  QVariantList r{titulo("Visão geral", "Identidade, atividade recente e situação atual da conta."),
                 metricas({metrica("balao", ficha::numero(v(ficha::mapa(_detalhe, "resumo_conversas"), "total")), "conversas"),
                           metrica("mensagens", ficha::numero(v(ficha::mapa(_detalhe, "uso"), "mes")), "respostas em 30 dias"),
                           metrica("estrela", ficha::numero(v(ficha::mapa(_detalhe, "tokens"), "mes")), "tokens no mês"),
                           online ? metrica("presenca", ficha::duracao(n(atividade, "segundos_online")), "online agora")
                                  : metrica("relogio", ficha::quando(n(_detalhe, "ativo_em"), agora()), "última atividade")})};
  // The dash stands for a field that is absent or null; an empty text from the service stays
  // empty.
  const auto ou = [&](const char *k) { return txOpt(_detalhe, k).value_or(QStringLiteral("—")); };
  r << secao(t("Conta"), "pessoa",
             {linha("Nome", ou("nome")), linha("E-mail", ou("email"), true), linha("Identificador", ou("id"), true),
              linha("Criada em", ficha::data(n(_detalhe, "criado_em"))),
              linha("Última atividade", ficha::data(n(_detalhe, "ativo_em")))});
  QStringList grupos;
  // Group entries that are not text are shown as their JSON text, so an unexpected type does not
  // throw in get<std::string>.
  if (const Json g = v(_detalhe, "grupos"); g.is_array())
    for (const Json &e : g) grupos << (e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e));
  r << secao(t("Vínculos e permissões"), "permissoes",
             {linha("Papel de acesso", ficha::papelBonito(_detalhe)),
              linha("Situação", suspensa() ? t("Suspensa") : t("Ativa")),
              linha("Grupos", grupos.isEmpty() ? t("Nenhum grupo") : grupos.join(QStringLiteral(" · ")))});
  // An account without activity data gets no presence section, which would otherwise claim it is
  // offline with zero devices.
  if (!atividade.empty())
    r << secao(t("Presença nos aparelhos"), "aparelhos",
               {linha("Situação", online ? t("Online") : t("Offline")),
                linha("Tempo online atual", ficha::duracao(n(atividade, "segundos_online"))),
                linha("Aparelhos online", ficha::numero(v(atividade, "aparelhos_online")))});
  return r;
}

// Builds the usage tab. Sections that depend on a list (chart, models, languages) are added only
// when it has entries, so the number of items varies and the view must go by "tipo", not by
// position.
QVariantList FichaContaAdminState::uso() const {
  const Json tokens = ficha::mapa(_detalhe, "tokens");
  const Json externo = ficha::mapa(_detalhe, "externo");
  const Json uso = ficha::mapa(_detalhe, "uso");
  const qint64 usado = n(externo, "chamadas"), limite = n(externo, "limite");
  // With a limit of 100, 30 calls leave 70 and 130 calls leave 0. The upper bound is itself kept
  // at 0 or more because std::clamp is undefined when its upper bound lies below the lower one, as
  // a negative limit would make it.
  const qint64 livre = std::clamp(limite - usado, qint64(0), std::max(limite, qint64(0)));
  // An exempt account shows no counts against the free quota: the figures become "Sem limite" or a
  // dash, and the section below drops the renewal and balance lines.
  const bool isento = verdade(externo, "isento");
  const QString saldo = formatarDinheiro(n(ficha::mapa(_detalhe, "creditos"), "saldo_centavos"));
  const QString redefinicoes = ficha::numero(v(ficha::mapa(_detalhe, "redefinicoes_uso"), "disponiveis"));
  QVariantList r{titulo("Consumo e atividade", "Tokens, respostas e motores usados pela conta."),
                 metricas({metrica("estrela", ficha::numero(v(tokens, "hoje")), "tokens hoje"),
                           metrica("baixar", ficha::numero(v(tokens, "entrada")), "entrada hoje"),
                           metrica("subir", ficha::numero(v(tokens, "saida")), "saída hoje"),
                           metrica("\u2211", ficha::numero(v(tokens, "mes")), "tokens em 30 dias")}),
                 cota("Cota diária", n(tokens, "hoje"), n(tokens, "limite")),
                 cota("Cota mensal", n(tokens, "mes"), n(tokens, "limite_mes")),
                 titulo("API e disponibilidade",
                        "A API externa usa uma cota gratuita separada; depois dela, o uso adicional depende do saldo em créditos."),
                 metricas({metrica("uso", isento ? t("Sem limite") : formatarNumero(double(usado)), "chamadas gratuitas usadas"),
                           metrica("certo", isento ? t("Sem limite") : formatarNumero(double(livre)), "chamadas gratuitas disponíveis"),
                           metrica("relogio", isento ? QStringLiteral("—") : formatarNumero(double(limite)), "limite gratuito por dia"),
                           metrica("\u00A4", saldo, "saldo para uso adicional")})};
  if (isento) {
    r << secao(t("API externa"), "conexoes",
               {linha("Redefinições disponíveis", redefinicoes), linha("Política de uso", t("Uso administrativo sem limite"))});
  } else {
    const QString reinicia = ficha::reiniciaEm(ficha::mapa(_detalhe, "reinicia"));
    r << secao(t("API externa"), "conexoes",
               {linha("Redefinições disponíveis", redefinicoes),
                linha("Uso gratuito hoje", formatarNumero(double(usado)) + QStringLiteral(" / ") + formatarNumero(double(limite))),
                linha("Ainda disponível hoje", formatarNumero(double(livre))),
                linha("Renovação da cota diária", reinicia.isEmpty() ? QStringLiteral("—") : QString(t("Reinicia") + u' ' + reinicia)),
                linha("Saldo para uso adicional", saldo),
                linha("Depois da cota gratuita", t("Continua por token enquanto houver créditos"))});
  }
  const std::vector<Json> serie = ficha::mapas(v(tokens, "serie"));
  if (!serie.empty()) {
    // The scale is at least 1, so a series of zeros does not divide by zero.
    const double escala = double(std::max<qint64>(1, ficha::maximo(serie, "total")));
    QVariantList dias;
    for (const Json &d : serie) {
      const QString dia = tx(d, "dia");
      // The label is what follows the last hyphen, so a day ending in "-17" reads "17". A bar
      // never falls below 0.03: with a peak of 400, a day of 100 gives 0.25 and a day of 0 still
      // shows a sliver.
      dias << QVariantMap{{QStringLiteral("rotulo"), dia.section(u'-', -1)},
                          {QStringLiteral("fracao"), std::clamp(double(n(d, "total")) / escala, 0.03, 1.0)},
                          {QStringLiteral("dica"), QString(dia + QStringLiteral(": ") + ficha::numero(v(d, "total")))}};
    }
    r << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("grafico")}, {QStringLiteral("titulo"), t("Últimos 14 dias")},
                     {QStringLiteral("dias"), dias}};
  }
  r << metricas({metrica("mensagens", ficha::numero(v(uso, "dia")), "respostas hoje"),
                 metrica("mensagens", ficha::numero(v(uso, "semana")), "em 7 dias"),
                 metrica("mensagens", ficha::numero(v(uso, "mes")), "em 30 dias"),
                 metrica("mensagens", ficha::numero(v(uso, "ano")), "no ano")});
  if (const std::vector<Json> m = ficha::mapas(v(tokens, "modelos")); !m.empty())
    r << barras(t("Tokens por modelo — 30 dias"), m, "total");
  // Two separate lists share the same drawing: the one inside "tokens" is measured by "total", and
  // the one at the top of the detail by "respostas".
  if (const std::vector<Json> m = ficha::mapas(v(_detalhe, "modelos")); !m.empty())
    r << barras(t("Respostas por modelo — 30 dias"), m, "respostas");
  if (const std::vector<Json> l = ficha::mapas(v(ficha::mapa(_detalhe, "atividade"), "linguagens")); !l.empty()) {
    QVariantList linhas;
    for (const Json &o : l)
      linhas << QVariantMap{{QStringLiteral("rotulo"), txOpt(o, "linguagem").value_or(QStringLiteral("—"))},
                            {QStringLiteral("valor"), ficha::numero(v(o, "arquivos"))},
                            {QStringLiteral("selecionavel"), false}};
    r << secao(t("Linguagens nos projetos recentes"), "codigo", linhas);
  }
  return r;
}

// Lists what can be done to the account. The ids given to acao() are the view's; linhaDaAcao
// translates those that need a plain confirmation into the service's action names, so both places
// must change together.
QVariantList FichaContaAdminState::acoes() const {
  const Json coder = ficha::mapa(_detalhe, "borvela_coder");
  const bool liberado = verdade(coder, "liberado");
  const Json usoCoder = v(coder, "uso").is_object() ? v(coder, "uso") : Json::object();
  QString sufixo;
  // The usage suffix is built only when the service sent usage data, and is shown only on the
  // released variant of the entry.
  if (!usoCoder.empty()) {
    // Gives "3/20" for usado 3 and teto 20. A missing number counts as 0, while a missing window
    // gives an empty text.
    const auto janela = [&](const char *k) -> QString {
      const Json j = v(usoCoder, k);
      if (!j.is_object()) return {};
      const auto parte = [&](const char *c) { return txOpt(j, c).value_or(QStringLiteral("0")); };
      return parte("usado") + u'/' + parte("teto");
    };
    sufixo = QStringLiteral(" · ") + t("usou") + u' ' + janela("hora") + u' ' + t("nesta hora") + QStringLiteral(", ") +
             janela("dia") + u' ' + t("hoje") + QStringLiteral(", ") + janela("semana") + u' ' + t("na semana");
  }
  QVariantList r{titulo("Gerenciar conta", "Ações administrativas ficam separadas dos dados para evitar cliques acidentais."),
                 grupoDeAcoes("Plano e comunicação", "mensagens",
                              {acao("presente", "presente", t("Presentear redefinições"),
                                    t("A pessoa escolhe quando reiniciar os limites; plano, saldo e cobrança não mudam.")),
                               liberado ? acao("coder", "raio", t("Borvela Coder liberado"),
                                               t("Motor forte para programar, da conta da casa.") + sufixo)
                                        : acao("coder", "raio", t("Liberar Borvela Coder"),
                                               t("Dá a esta conta um motor forte para programar, com limite por hora, dia e semana. Não dá acesso a nada do ecossistema.")),
                               acao("aviso", "megafone", t("Mandar aviso"), t("Enviar uma mensagem para a caixa da pessoa."))})};
  QVariantList seguranca{acao("senha", "chave", t("Trocar senha"), t("Definir uma senha temporária com confirmação.")),
                         acao("link", "elo", t("Mandar link de troca"), t("A pessoa redefine a própria senha pelo e-mail."))};
  // The label switch changes only how an administrator is shown, so other accounts do not get it.
  if (admin())
    seguranca << acao("rotulo", "cracha", tx(_detalhe, "rotulo") == u"gerente" ? t("Mostrar como admin") : t("Mostrar como gerente"),
                      t("Muda somente a identificação visual; as permissões continuam administrativas."));
  r << grupoDeAcoes("Segurança e identificação", "escudo", seguranca);
  // Administrators get no access group, so the view offers no way to suspend one. The group is
  // marked as dangerous only while it would take access away; reactivating is an ordinary action.
  if (!admin())
    r << grupoDeAcoes("Zona de acesso", "aviso",
                      {suspensa() ? acao("suspensao", "reproduzir", t("Reativar conta"), t("Devolver o acesso ao Vexora."))
                                  : acao("suspensao", "bloqueio", t("Suspender conta"), t("Bloquear o acesso até uma reativação manual."), true)},
                      !suspensa());
  return r;
}

// The short form of the record, as a list holding a single map. It shows many numbers just as the
// service sent them, where the full tabs format them.
QVariantList FichaContaAdminState::compacta() const {
  QVariantList selos;
  // The visual label wins over the real role, so an administrator labelled "gerente" is shown as
  // that here.
  const QString rotulo = tx(_detalhe, "rotulo");
  selos << QVariantMap{{QStringLiteral("texto"), rotulo.isEmpty() ? tx(_detalhe, "papel") : rotulo}};
  if (verdade(_detalhe, "ilimitado")) selos << QVariantMap{{QStringLiteral("texto"), t("sem limite")}};
  for (const QString &g : ficha::gruposParaMostrar(_detalhe)) selos << QVariantMap{{QStringLiteral("texto"), g}};
  const Json plano = v(_detalhe, "plano");
  const Json tokens = ficha::mapa(_detalhe, "tokens");
  const Json uso = ficha::mapa(_detalhe, "uso");
  // The label is passed through as it is, and a missing count shows as 0.
  const auto caixa = [](const Json &o, const char *k, const char *rotulo) {
    const Json x = v(o, k);
    return QVariantMap{{QStringLiteral("valor"), x.is_null() ? QStringLiteral("0") : (x.is_string() ? json::qs(x.get<std::string>()) : json::qtexto(x))},
                       {QStringLiteral("rotulo"), QString::fromUtf8(rotulo)}};
  };
  QString cotaTexto;
  // A daily limit of 0 means no ceiling, and the monthly share is then left out too. Otherwise the
  // text reads like "40% da cota de hoje (400/1000)", with the percentage taken from the service
  // and not computed here.
  if (n(tokens, "limite") == 0) {
    cotaTexto = t("Plano sem teto diário de tokens.");
  } else {
    const auto cru = [&](const char *k) { return txOpt(tokens, k).value_or(QStringLiteral("0")); };
    cotaTexto = cru("percentual") + QStringLiteral("% ") + t("da cota de hoje") + QStringLiteral(" (") + cru("hoje") + u'/' +
                cru("limite") + u')';
    if (n(tokens, "limite_mes") != 0) cotaTexto += QStringLiteral(" · ") + cru("percentual_mes") + QStringLiteral("% ") + t("do mês");
  }
  const auto linhasDe = [](const Json &lista, const char *chave) {
    QVariantList r;
    for (const Json &o : ficha::mapas(lista))
      r << QVariantMap{{QStringLiteral("modelo"), tx(o, "modelo")}, {QStringLiteral("valor"), txOpt(o, chave).value_or(QStringLiteral("0"))}};
    return r;
  };
  QVariantList acoesC{acao("aviso", "megafone", t("Mandar aviso"), {}), acao("senha", "chave", t("Trocar senha"), {}),
                      acao("link", "elo", t("Mandar link de troca"), {})};
  // The order matters: an administrator gets the label switch in the place where others get
  // suspension, so the suspension branches are reached only for other roles.
  if (admin()) acoesC << acao("rotulo", "cracha", rotulo == u"gerente" ? t("Mostrar como admin") : t("Mostrar como gerente"), {});
  else if (suspensa()) acoesC << acao("suspensao", "reproduzir", QStringLiteral("Reativar conta"), {});
  else acoesC << acao("suspensao", "bloqueio", QStringLiteral("Suspender conta"), {}, true);
  return {QVariantMap{{QStringLiteral("nome"), tx(_detalhe, "nome")},
                      {QStringLiteral("email"), tx(_detalhe, "email")},
                      {QStringLiteral("selos"), selos},
                      {QStringLiteral("plano"), plano.is_string() ? json::qs(plano.get<std::string>())
                                                : plano.is_object() ? ficha::nomeDoPlano(plano) : QString()},
                      {QStringLiteral("suspensa"), suspensa()},
                      {QStringLiteral("tokens"), QVariantList{caixa(tokens, "hoje", "hoje"), caixa(tokens, "entrada", "entrada"),
                                                              caixa(tokens, "saida", "saída"), caixa(tokens, "mes", "mês")}},
                      {QStringLiteral("cota"), cotaTexto},
                      {QStringLiteral("tokensPorModelo"), linhasDe(v(tokens, "modelos"), "total")},
                      {QStringLiteral("respostas"), QVariantList{caixa(uso, "dia", "hoje"), caixa(uso, "semana", "7 dias"),
                                                                 caixa(uso, "mes", "30 dias"), caixa(uso, "ano", "ano")}},
                      {QStringLiteral("modelos"), linhasDe(v(_detalhe, "modelos"), "respostas")},
                      {QStringLiteral("acoes"), acoesC}}};
}

// Hands the conversation summary over as JSON text under "json", the key
// AbaDaFichaAdmin::setResumoInicial reads back, so the tab can show its counters before its first
// page arrives.
QVariantMap FichaContaAdminState::resumoConversas() const {
  return QVariantMap{{QStringLiteral("json"), json::qtexto(ficha::mapa(_detalhe, "resumo_conversas"))}};
}

// Gives the confirmation for an action id, together with the service's action name and value that
// agir expects. An id not handled here, such as "senha", "aviso" or "presente", gives an empty
// map.
QVariantMap FichaContaAdminState::linhaDaAcao(const QString &op) const {
  const auto l = [](const char *acao, const QString &valor, const char *titulo, const char *texto, bool destrutiva) {
    return QVariantMap{{QStringLiteral("acao"), QString::fromLatin1(acao)}, {QStringLiteral("valor"), valor},
                       {QStringLiteral("titulo"), t(titulo)}, {QStringLiteral("texto"), t(texto)},
                       {QStringLiteral("destrutiva"), destrutiva}};
  };
  if (op == u"suspensao")
    return suspensa() ? l("ativar", {}, "Reativar esta conta?", "A pessoa voltará a acessar o Vexora.", false)
                      : l("desativar", {}, "Suspender esta conta?", "A pessoa perderá o acesso até que a conta seja reativada.", true);
  // The value is the label to change to, not the present one: "gerente" leads to "admin", and
  // anything else leads to "gerente".
  if (op == u"rotulo")
    return l("rotulo", tx(_detalhe, "rotulo") == u"gerente" ? QStringLiteral("admin") : QStringLiteral("gerente"),
             "Alterar identificação visual?", "Gerente é apenas um rótulo: as permissões continuam sendo de administrador.", false);
  if (op == u"link")
    return l("reset_senha", {}, "Mandar link de troca?", "A pessoa receberá uma mensagem para redefinir a própria senha.", false);
  // The direction is taken from the detail at the time of asking, so a released account is offered
  // "desligar" and the others "ligar".
  if (op == u"coder")
    return verdade(ficha::mapa(_detalhe, "borvela_coder"), "liberado")
               ? l("borvela_coder", QStringLiteral("desligar"), "Tirar o Borvela Coder desta conta?",
                   "A pessoa deixa de ver o modelo na lista. Conversas já feitas continuam lá.", true)
               : l("borvela_coder", QStringLiteral("ligar"), "Liberar o Borvela Coder?",
                   "A conta passa a ver o modelo, com limite por hora, dia e semana. Ele roda no motor da casa e não dá acesso a nada do ecossistema.",
                   false);
  return {};
}

// Runs a confirmed action. No check for an open record is needed here, since _acao tests it again
// before anything is sent.
void FichaContaAdminState::agir(const QString &acao, const QString &valor, const QVariantMap &dados) {
  Json extra = Json::object();
  for (auto it = dados.cbegin(); it != dados.cend(); ++it) {
    const QVariant &x = it.value();
    // Numbers coming from the view may arrive as doubles, so the three numeric types become JSON
    // integers: 7.0 is sent as 7. Other types, booleans included, are sent as text.
    if (x.typeId() == QMetaType::Int || x.typeId() == QMetaType::LongLong || x.typeId() == QMetaType::Double)
      extra[json::u8(it.key())] = x.toLongLong();
    else extra[json::u8(it.key())] = json::u8(x.toString());
  }
  _tarefas.iniciar(_acao(acao, valor, std::move(extra), QString()));
}

bool FichaContaAdminState::senhaAceita(const QString &nova, const QString &confirmacao) const {
  return nova.size() >= 8 && nova == confirmacao;
}

// The length is measured after trimming, on the value that is really sent: six letters and two
// spaces count as 6 and send nothing.
void FichaContaAdminState::trocarSenha(const QString &nova) {
  const QString aparada = nova.trimmed();
  if (aparada.size() < 8 || !_aberta) return;
  // The password goes along twice, as the value to set and as the secret that _acao has removed
  // from any failure text before showing it.
  _tarefas.iniciar(_acao(QStringLiteral("senha"), aparada, Json::object(), aparada));
}

void FichaContaAdminState::mensagem(const QString &texto) {
  const QString aparado = texto.trimmed();
  // A message under three characters after trimming, or one for a closed record, ends here without
  // a notice.
  if (aparado.size() < 3 || !_aberta) return;
  _tarefas.iniciar(_acao(QStringLiteral("mensagem"), aparado, Json::object(), QString()));
}

// Previews the gift with the same parser presentear uses, so a pair of texts that gives a line
// here is also accepted there. An empty result means the values are out of bounds.
QString FichaContaAdminState::linhaDoPresente(const QString &quantidade, const QString &validade) const {
  const std::optional<ficha::Presente> p = ficha::lerPresente(quantidade, validade);
  return p ? ficha::linhaDoPresente(*p) : QString();
}

void FichaContaAdminState::presentear(const QString &quantidade, const QString &validade, const QString &motivo) {
  if (!_aberta) return;
  const std::optional<ficha::Presente> p = ficha::lerPresente(quantidade, validade);
  if (!p) {
    Q_EMIT barra(t(ficha::kForaDosLimites));
    return;
  }
  // The request id is made anew for every call, so two confirmed gifts are two requests even with
  // equal amounts. The reason is cut to 500 characters.
  Json extra = {{"validade_dias", p->validade},
                {"motivo", json::u8(motivo.trimmed().left(500))},
                {"request_id", json::u8(ficha::novoPedidoDeRedefinicao())}};
  _tarefas.iniciar(_acao(QStringLiteral("presente_reset_uso"), QString::number(p->quantidade), std::move(extra), QString()));
}

// Sends one change for the open account and then reads the account again, since the new state is
// taken from a fresh detail and not from the answer. The parameters are by value because the
// caller's strings may be gone when the coroutine resumes.
QCoro::Task<void> FichaContaAdminState::_acao(QString acao, QString valor, Json dados, QString segredo) {
  Guarda eu(this);
  const int abertura = _abertura;
  // Tests eu first: the object may have been destroyed during an await, and the members after it
  // can be read only while it exists.
  const auto aberta = [&] { return eu && _aberta && abertura == _abertura; };
  // The id is taken before the first await, so the change and the reload concern the same account
  // whatever record is open later.
  const QString id = contaId();
  if (!ficha::idValido(id)) {
    Q_EMIT barra(t(ficha::kIdInvalido));
    co_return;
  }
  std::exception_ptr falha;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    // Closing the record while the client was being prepared cancels the action; past this point
    // the request goes out and closing only silences its result.
    if (!aberta()) co_return;
    auto envio = cliente->adminAjustar(id, acao, Json(json::u8(valor)), dados);
    Json resposta = co_await envio;
    Q_UNUSED(resposta);
  } catch (...) {
    falha = std::current_exception();
  }
  // Applies to success and failure alike: a message about an earlier record would be read as one
  // about the record now on screen.
  if (!aberta()) co_return;
  if (falha) {
    Q_EMIT barra(ficha::semSegredo(textoDe(falha), segredo));
    co_return;
  }
  // Only the newest reload writes the detail: an earlier action's late
  // answer would put back the state before this one.
  const int recarga = ++_recarga;
  bool recarregou = false;
  // The change has already been made here, so a failed reload must not read as a failed action. It
  // is swallowed and only selects the second message below.
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    auto leitura = cliente->adminConta(id);
    Json novo = co_await leitura;
    if (!eu) co_return;
    // An answer is kept only for the same opening, only from the latest reload, and only when it
    // is an object, so a malformed one cannot wipe the record.
    if (aberta() && recarga == _recarga && novo.is_object()) {
      _detalhe = std::move(novo);
      Q_EMIT detalheMudou();
    }
    recarregou = true;
  } catch (...) {
  }
  // Only the object's existence is tested this time, so the person still hears that the change
  // went through if the record was closed during the reload.
  if (!eu) co_return;
  Q_EMIT barra(recarregou ? t("Feito. A pessoa foi avisada na caixa dela.")
                          : t("Feito. Atualize a ficha para conferir o novo estado."));
}

// ---------------------------------------------------------------- tabs

void AbaDaFichaAdmin::setTipo(const QString &t) {
  if (t == _tipo) return;
  _tipo = t;
  Q_EMIT mudou();
  Q_EMIT tipoMudou();
  Q_EMIT linhasMudaram();
  // The properties may be set in either order, so both setters try to start and the first load
  // runs on whichever comes last.
  _iniciarSePronto();
}
// Before the first load this can start it. Afterwards a new id only changes the state, and the
// rows stay until carregar is called.
void AbaDaFichaAdmin::setContaId(const QString &id) {
  if (id == _contaId) return;
  _contaId = id;
  Q_EMIT mudou();
  _iniciarSePronto();
}
void AbaDaFichaAdmin::setResumoInicial(const QVariantMap &m) {
  _resumoInicial = m;
  // Text that does not parse to an object leaves the earlier counters in place.
  if (const std::optional<Json> j = json::ler(m.value(QStringLiteral("json")).toString()); j && j->is_object()) _resumo = *j;
  Q_EMIT mudou();
  Q_EMIT linhasMudaram();
}
// Typing does not load anything: the text is stored, and the next carregar sends it.
void AbaDaFichaAdmin::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

void AbaDaFichaAdmin::_iniciarSePronto() {
  // Both the kind and the account are needed, as one chooses the request and the other its target.
  // The flag makes this first load happen once.
  if (_iniciada || _tipo.isEmpty() || _contaId.isEmpty()) return;
  _iniciada = true;
  carregar(1);
}

// Each option pairs a translated caption with the fixed value that escolherFiltro sends to the
// service; an empty value asks for everything. Any kind other than the two tested gets the invoice
// filters.
QVariantList AbaDaFichaAdmin::opcoes() const {
  const auto o = [](const char *rotulo, const char *valor) {
    return QVariantMap{{QStringLiteral("rotulo"), t(rotulo)}, {QStringLiteral("valor"), QString::fromLatin1(valor)}};
  };
  if (_tipo == u"conversas") return {o("Todas", ""), o("Ativas", "ativas"), o("Arquivadas", "arquivadas"), o("Fixadas", "fixadas")};
  if (_tipo == u"historico")
    return {o("Todos os eventos", ""), o("Conta", "conta"), o("Presentes", "presente"), o("Avisos", "aviso"),
            o("Segurança", "seguranca"), o("Plano e cobrança", "plano")};
  return {o("Todas", ""), o("Pagas", "paid"), o("Pendentes", "pending"), o("Vencidas", "expired"), o("Canceladas", "canceled")};
}

QStringList AbaDaFichaAdmin::contadores() const {
  struct C {
    const char *chave, *rotulo;
  };
  std::vector<C> cs;
  // Conversations count from _resumo, which setResumoInicial may have filled before the first
  // page; the other kinds count from _contagens, which comes with a page.
  const Json *fonte = &_contagens;
  if (_tipo == u"conversas") {
    fonte = &_resumo;
    cs = {{"total", "no total"}, {"arquivadas", "arquivadas"}, {"fixadas", "fixadas"}};
  } else if (_tipo == u"historico") {
    cs = {{"todas", "eventos"}, {"presente", "presentes"}, {"aviso", "avisos"}, {"seguranca", "de segurança"}, {"plano", "de plano e cobrança"}};
  } else {
    cs = {{"pagas", "pagas"}, {"pendentes", "pendentes"}, {"vencidas", "vencidas"}, {"canceladas", "canceladas"}};
  }
  QStringList r;
  for (const C &c : cs) r << ficha::numero(v(*fonte, c.chave)) + u' ' + t(c.rotulo);
  return r;
}

bool AbaDaFichaAdmin::renovacaoCancelada() const { return verdade(_assinatura, "cancelada"); }

// Turns the raw rows into what the view shows. _carregar stores the result in _vistas, so it is
// built once per load and relative times stay as they were at that moment.
QVariantList AbaDaFichaAdmin::_montarLinhas() const {
  QVariantList r;
  // One instant serves the whole page, so two rows with the same time cannot read differently.
  const QDateTime ag = agora();
  for (const Json &o : _linhas) {
    if (_tipo == u"conversas") {
      QStringList sub{ficha::quando(n(o, "atualizado_em"), ag), ficha::numero(v(o, "mensagens")) + u' ' + t("mensagens")};
      // Model and folder are optional: a blank one is skipped so that no empty piece stands
      // between separators.
      for (const char *k : {"modelo", "pasta"})
        if (const QString x = tx(o, k); !x.trimmed().isEmpty()) sub << x;
      const std::optional<QString> titulo = txOpt(o, "titulo");
      r << QVariantMap{{QStringLiteral("titulo"), titulo.value_or(t("Sem título"))},
                       {QStringLiteral("subtitulo"), sub.join(QStringLiteral(" · "))},
                       {QStringLiteral("arquivada"), verdade(o, "arquivada")},
                       {QStringLiteral("fixada"), verdade(o, "fixada")}};
    } else if (_tipo == u"historico") {
      const ficha::Visual vis = ficha::visualHistorico(tx(o, "categoria"));
      const QString estado = tx(o, "estado").trimmed();
      const QString ator = tx(o, "ator").trimmed();
      r << QVariantMap{{QStringLiteral("titulo"), txOpt(o, "titulo").value_or(QStringLiteral("—"))},
                       {QStringLiteral("data"), ficha::data(n(o, "criado_em"))},
                       {QStringLiteral("detalhe"), tx(o, "detalhe").trimmed().isEmpty() ? QString() : tx(o, "detalhe")},
                       {QStringLiteral("cor"), vis.cor},
                       {QStringLiteral("icone"), vis.icone},
                       {QStringLiteral("categoria"), vis.rotulo},
                       {QStringLiteral("estado"), estado},
                       {QStringLiteral("corEstado"), ficha::corEstadoHistorico(estado)},
                       {QStringLiteral("ator"), ator.isEmpty() ? QString() : QString(t("Responsável") + QStringLiteral(": ") + ator)}};
    } else {
      const QString status = tx(o, "status");
      const ficha::Visual vis = ficha::statusFatura(status);
      QString id = tx(o, "id");
      QString titulo = tx(o, "plano_nome");
      // The title falls back from the plan's name to its code and then to a dash.
      if (titulo.isEmpty()) titulo = tx(o, "plano");
      if (titulo.isEmpty()) titulo = QStringLiteral("—");
      // A paid invoice is dated by its payment and any other by its creation, since an open one
      // has no payment time to show.
      const QString quandoTexto = ficha::data(n(o, status == u"paid" ? "pago_em" : "criado_em"));
      // The full id stays in the row for verComprovante, while the subtitle shows its first 10
      // characters. A receipt is offered only for a paid invoice whose id is valid, which
      // _verComprovante checks again.
      r << QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("titulo"), titulo},
                       {QStringLiteral("subtitulo"), QString((id.isEmpty() ? QString() : QString(u'#' + id.left(10))) +
                                                                 QStringLiteral(" · ") + tx(o, "metodo") + QStringLiteral(" · ") +
                                                                 quandoTexto)},
                       {QStringLiteral("pix"), tx(o, "metodo") == u"pix"},
                       {QStringLiteral("valor"), formatarDinheiro(n(o, "valor_centavos"), _moeda)},
                       {QStringLiteral("status"), vis.rotulo},
                       {QStringLiteral("cor"), vis.cor},
                       {QStringLiteral("comprovante"), status == u"paid" && ficha::idValido(id)}};
    }
  }
  return r;
}

// A page of 0 or less means the current one, so carregar(0) on page 3 loads page 3 again.
void AbaDaFichaAdmin::carregar(int pagina) { _tarefas.iniciar(_carregar(pagina > 0 ? pagina : int(_pg.pagina))); }

void AbaDaFichaAdmin::escolherFiltro(const QString &valor) {
  _filtro = valor;
  Q_EMIT mudou();
  // Starts from the first page, because the present page number may not exist under the new
  // filter.
  carregar(1);
}

// Loads one page. Several loads may overlap, for instance when filters are changed quickly; each
// takes a number, and only the newest may change rows, error or the loading flag once its answer
// arrives.
QCoro::Task<void> AbaDaFichaAdmin::_carregar(int pagina) {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  Json resposta;
  std::exception_ptr falha;
  try {
    if (!ficha::idValido(_contaId)) throw FalhaDaAdmin(t(ficha::kIdInvalido));
    // This tab passes its own network manager, so its pages go through a connection that lasts
    // from one request to the next.
    auto pedido = clientePorConexao(ganchosDaAdmin().estado(), &_rede);
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    const QString busca = _busca.trimmed();
    // The three requests share their arguments, so they differ only in the list they ask for;
    // kinds other than the two tested ask for invoices.
    auto pagina_ = _tipo == u"conversas" ? cliente->adminConversas(_contaId, busca, limite(), pagina, _filtro)
                   : _tipo == u"historico" ? cliente->adminHistoricoConta(_contaId, busca, limite(), pagina, _filtro)
                                           : cliente->adminFaturasConta(_contaId, busca, limite(), pagina, _filtro);
    Json r = co_await pagina_;
    resposta = std::move(r);
  } catch (...) {
    falha = std::current_exception();
  }
  // An outdated load leaves without clearing _carregando, because the newer one is still running
  // and will do it.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays: rows and counters go.
    if (admin::recusada(falha)) {
      _linhas.clear();
      _contagens = Json::object();
      _resumo = Json::object();
      _assinatura = Json::object();
      _pg = {};
    }
  } else {
    std::vector<Json> linhas = ficha::mapas(v(resposta, "data"));
    // A page holds at most what was asked.
    if (linhas.size() > size_t(limite())) linhas.resize(size_t(limite()));
    _linhas = std::move(linhas);
    if (_tipo == u"conversas") {
      // A page without a summary keeps the one already shown, unlike _contagens below, which is
      // replaced with every page.
      if (const Json r = v(resposta, "resumo"); r.is_object()) _resumo = r;
    } else {
      _contagens = ficha::mapa(resposta, "contagens");
    }
    if (_tipo == u"faturas") {
      const std::optional<QString> m = txOpt(resposta, "moeda");
      // The currency is stored for the receipts too, which are formatted with it later; BRL stands
      // in when the service names none.
      _moeda = m.value_or(QStringLiteral("BRL"));
      _assinatura = ficha::mapa(resposta, "assinatura");
    }
    _pg = ficha::lerPaginacao(resposta, qint64(_linhas.size()));
  }
  // A passing failure, such as a lost connection, keeps the rows and only adds the error. A
  // refusal has cleared _linhas above, so the visible rows are rebuilt as empty.
  const bool novas = !falha || admin::recusada(falha);
  // Must come after _moeda is set, as the invoice amounts are formatted with it while the rows are
  // built.
  if (novas) _vistas = _montarLinhas();
  _carregando = false;
  Q_EMIT mudou();
  if (novas) Q_EMIT linhasMudaram();
}

void AbaDaFichaAdmin::verComprovante(const QString &faturaId) { _tarefas.iniciar(_verComprovante(faturaId)); }

// Fetches one receipt and emits it in two forms, as lines to show and as a single text. It does
// not touch the page state, so it can run beside a load.
QCoro::Task<void> AbaDaFichaAdmin::_verComprovante(QString faturaId) {
  Guarda eu(this);
  std::exception_ptr falha;
  Json recibo;
  try {
    if (!ficha::idValido(_contaId) || !ficha::idValido(faturaId)) throw FalhaDaAdmin(t(ficha::kIdInvalido));
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    auto leitura = cliente->adminComprovanteConta(_contaId, faturaId);
    Json r = co_await leitura;
    recibo = std::move(r);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  if (falha) {
    // The reason follows a fixed opening, so the person knows which request failed while the list
    // stays usable.
    Q_EMIT barra(t("Comprovante indisponível.") + u' ' + admin::textoDaFalha(falha));
    co_return;
  }
  QVariantList linhas;
  for (const auto &[rotulo, valor] : ficha::linhasDoRecibo(recibo, _moeda))
    linhas << QVariantMap{{QStringLiteral("rotulo"), rotulo}, {QStringLiteral("valor"), valor}};
  Q_EMIT comprovante(linhas, ficha::textoDoRecibo(recibo, _moeda));
}

void AbaDaFichaAdmin::copiar(const QString &texto) {
  // The clipboard pointer is tested, so copying does nothing where none is available.
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
}

// ---------------------------------------------------------------- sent notices

AvisosGlobaisState::AvisosGlobaisState(QObject *parent) : QObject(parent) { carregar(); }

// Builds the rows on every read from the raw notices, so they follow _avisos without a second copy
// to keep in step.
QVariantList AvisosGlobaisState::avisos() const {
  QVariantList r;
  for (const Json &a : _avisos) {
    const qint64 lidos = n(a, "lidos");
    // A negative time is raised to 0 before it is converted from seconds to local time.
    const QDateTime quando = QDateTime::fromSecsSinceEpoch(std::max<qint64>(0, n(a, "criado_em"))).toLocalTime();
    // Only exactly 1 takes the singular: 1 gives "1 pessoa leu", while 0 and 2 take "pessoas
    // leram".
    r << QVariantMap{{QStringLiteral("id"), tx(a, "id")},
                     {QStringLiteral("titulo"), tx(a, "titulo")},
                     {QStringLiteral("texto"), tx(a, "texto")},
                     {QStringLiteral("linha"), QString(quando.toString(QStringLiteral("dd/MM HH:mm")) + QStringLiteral("  ·  ") +
                                                           QString::number(lidos) + u' ' +
                                                           (lidos == 1 ? t("pessoa leu") : t("pessoas leram")))}};
  }
  return r;
}

void AvisosGlobaisState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> AvisosGlobaisState::_carregar() {
  Guarda eu(this);
  // Numbered: an older load that answers late never brings back a notice
  // taken down since.
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  Json resposta;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    auto lista = cliente->adminAvisos();
    Json r = co_await lista;
    resposta = std::move(r);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu || g != _geracao) co_return;
  if (falha) {
    _erro = admin::textoDaFalha(falha);
    // After a refusal nothing of the list stays; after any other failure the earlier notices
    // remain beside the error.
    if (admin::recusada(falha)) _avisos.clear();
  } else {
    _avisos = ficha::mapas(v(resposta, "data"));
  }
  _carregando = false;
  Q_EMIT mudou();
}

void AvisosGlobaisState::apagar(const QString &id) { _tarefas.iniciar(_apagar(id)); }

// Deletes one notice and then loads the list again, so what is shown comes from the service and
// not from a local removal.
QCoro::Task<void> AvisosGlobaisState::_apagar(QString id) {
  Guarda eu(this);
  std::exception_ptr falha;
  try {
    if (!ficha::idValido(id)) throw FalhaDaAdmin(t(ficha::kIdInvalido));
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    auto apagar = cliente->adminApagarAviso(id);
    Json r = co_await apagar;
    Q_UNUSED(r);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  // On failure the list is not reloaded: the notice stays visible and the reason is told.
  if (falha) {
    Q_EMIT barra(admin::textoDaFalha(falha));
    co_return;
  }
  // Awaited as part of this task. It takes a new number in _carregar, so a load begun before the
  // deletion can no longer write its list.
  auto recarga = _carregar();
  co_await recarga;
}

// ---------------------------------------------------------------- broadcasts

void DifusaoDaAdmin::avisoParaTodos(const QString &titulo, const QString &mensagem) {
  // A message under 3 characters sends nothing and says nothing.
  if (mensagem.trimmed().size() < 3) return;
  _tarefas.iniciar(_avisoParaTodos(titulo.trimmed(), mensagem.trimmed()));
}

QCoro::Task<void> DifusaoDaAdmin::_avisoParaTodos(QString titulo, QString mensagem) {
  Guarda eu(this);
  std::exception_ptr falha;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    // The service call takes the message first and the title second, the reverse of this method's
    // own order; both are strings, so a swap would compile.
    auto envio = cliente->adminAviso(mensagem, titulo);
    Json r = co_await envio;
    Q_UNUSED(r);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  Q_EMIT barra(falha ? admin::textoDaFalha(falha) : t("Enviado. Todo mundo vê na caixa de avisos."));
}

// Checks the two texts before the person confirms. On success it returns the parsed numbers, ready
// for redefinicoesParaTodos, and the line to show; otherwise it reports the limits and gives "ok"
// false.
QVariantMap DifusaoDaAdmin::conferirPresente(const QString &quantidade, const QString &validade) {
  const std::optional<ficha::Presente> p = ficha::lerPresente(quantidade, validade);
  if (!p) {
    Q_EMIT barra(t(ficha::kForaDosLimites));
    return {{QStringLiteral("ok"), false}};
  }
  return {{QStringLiteral("ok"), true}, {QStringLiteral("linha"), ficha::linhaDoPresente(*p)},
          {QStringLiteral("quantidade"), p->quantidade}, {QStringLiteral("validade"), p->validade}};
}

void DifusaoDaAdmin::redefinicoesParaTodos(int quantidade, int validade, const QString &motivo) {
  // The numbers come back from the view, so the bounds are tested again: 1 to 20 resets and 1 to
  // 365 days, both ends included.
  if (quantidade < 1 || quantidade > 20 || validade < 1 || validade > 365) {
    Q_EMIT barra(t(ficha::kForaDosLimites));
    return;
  }
  _tarefas.iniciar(_redefinicoesParaTodos(quantidade, validade, motivo.trimmed().left(500)));
}

QCoro::Task<void> DifusaoDaAdmin::_redefinicoesParaTodos(int quantidade, int validade, QString motivo) {
  Guarda eu(this);
  std::exception_ptr falha;
  Json resposta;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta."));
    // One id per confirmed send: the service gives nothing twice for it.
    auto envio = cliente->adminPresentearRedefinicoesUso(motivo, quantidade, ficha::novoPedidoDeRedefinicao(), validade);
    Json r = co_await envio;
    resposta = std::move(r);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT barra(admin::textoDaFalha(falha));
    co_return;
  }
  // Joins into one sentence, for instance "Redefinições enviadas com sucesso. 12 contas." when the
  // service reports 12 recipients.
  Q_EMIT barra(t("Redefinições enviadas com sucesso.") + u' ' + ficha::numero(v(resposta, "destinatarios")) + u' ' +
               t("contas") + u'.');
}

void DifusaoDaAdmin::abrir(const QString &contaId) {
  // A second tap while a record is loading or on screen is ignored, so one opening cannot replace
  // another halfway.
  if (_abrindo || _ficha.aberta()) return;
  _tarefas.iniciar(_abrir(contaId));
}

QCoro::Task<void> DifusaoDaAdmin::_abrir(QString contaId) {
  Guarda eu(this);
  // Tested before _abrindo is set, as an early return after that would leave the flag on and block
  // later openings.
  if (!ficha::idValido(contaId)) {
    Q_EMIT barra(t(ficha::kIdInvalido));
    co_return;
  }
  _abrindo = true;
  Q_EMIT abrindoMudou();
  std::exception_ptr falha;
  Json detalhe;
  bool semCliente = false;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) {
      // Without a signed-in profile the opening ends silently, unlike the other requests here,
      // which turn this case into a message.
      semCliente = true;
    } else {
      auto leitura = cliente->adminConta(contaId);
      Json r = co_await leitura;
      detalhe = std::move(r);
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  // Cleared before the outcomes are told apart, so that no early return below leaves it set.
  _abrindo = false;
  Q_EMIT abrindoMudou();
  if (semCliente) co_return;
  if (falha) {
    Q_EMIT barra(admin::textoDaFalha(falha));
    co_return;
  }
  // The record keeps the id the list gave it, whatever the detail says.
  if (!detalhe.is_object()) detalhe = Json::object();
  // Actions take their target from the detail through contaId(), so an answer without an id would
  // have them refused as invalid.
  if (!detalhe.contains("id")) detalhe["id"] = json::u8(contaId);
  // The record is filled before abrirFicha is emitted, so a view built by that signal finds its
  // data in place.
  _ficha.abrir(std::move(detalhe));
  Q_EMIT abrirFicha();
}
