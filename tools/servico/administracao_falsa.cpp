#include "tools/servico/administracao_falsa.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString consulta(const QByteArray &bruta, const QString &nome) {
  const QUrlQuery q(QString::fromUtf8(bruta));
  return q.queryItemValue(nome, QUrl::FullyDecoded);
}

bool casa(const QJsonObject &c, const QString &q) {
  if (q.isEmpty()) return true;
  for (const char *k : {"nome", "email", "plano", "modelo_principal"})
    if (c.value(QLatin1String(k)).toString().toLower().contains(q)) return true;
  return false;
}

} // namespace

void AdministracaoFalsa::gerarContas(int n) {
  static const char *nomes[] = {"Ana Souza", "Bruno Lima", "Carla Dias", "Diego Alves", "Elisa Rocha",
                                "Fábio Nunes", "Gabriela Reis", "Heitor Melo", "Iara Costa", "Júlio Prado"};
  static const char *modelos[] = {"claude-sonnet", "gpt-4o", "gemini-pro", "deepseek-chat", ""};
  const qint64 agora = agoraS ? agoraS() : 0;
  const int base = contas.size();
  for (int i = 0; i < n; ++i) {
    const int k = base + i;
    QString nome = QString::fromUtf8(nomes[k % 10]) + u' ' + QString::number(k);
    QString email = QStringLiteral("pessoa%1@correio.example.org").arg(k);
    if (k % 7 == 3) {
      nome = QStringLiteral("QA robô %1").arg(k);
      email = QStringLiteral("qa%1@vexora.local").arg(k);
    }
    const bool online = k % 5 == 1;
    QString papel = QStringLiteral("user");
    if (k % 11 == 5) papel = QStringLiteral("pending");
    else if (k % 13 == 6) papel = QStringLiteral("admin");
    QJsonObject c{{QStringLiteral("id"), QStringLiteral("g%1").arg(k)},
                  {QStringLiteral("nome"), nome},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("papel"), papel},
                  {QStringLiteral("plano"), k % 3 == 0 ? QStringLiteral("pro") : QStringLiteral("free")},
                  {QStringLiteral("online"), online},
                  {QStringLiteral("ativo_em"), k % 9 == 8 ? 0 : agora - 3600 * (k % 300)},
                  {QStringLiteral("modelo_principal"), QString::fromLatin1(modelos[k % 5])},
                  {QStringLiteral("chamadas_30_dias"), (k * 37) % 500},
                  {QStringLiteral("tokens_30_dias"), (k * 7919) % 900000},
                  {QStringLiteral("tokens_hoje"), (k * 31) % 5000}};
    if (online) c[QStringLiteral("aparelhos_online")] = 1 + k % 2;
    contas.append(c);
  }
}

QJsonArray AdministracaoFalsa::_todas() const {
  QJsonArray r;
  for (const Pessoa &p : pessoas())
    r.append(QJsonObject{{QStringLiteral("id"), p.id},
                         {QStringLiteral("nome"), p.nome},
                         {QStringLiteral("email"), p.email},
                         {QStringLiteral("papel"), p.admin ? QStringLiteral("admin") : QStringLiteral("user")},
                         {QStringLiteral("plano"), p.plano},
                         {QStringLiteral("online"), true},
                         {QStringLiteral("ativo_em"), agoraS ? agoraS() : 0}});
  for (const QJsonValue &c : contas) r.append(c);
  return r;
}

QByteArray AdministracaoFalsa::_propria(const QByteArray &metodo, const QStringList &s, const QByteArray &q,
                                        int &status) const {
  status = 200;
  if (metodo == "GET" && s == QStringList{QStringLiteral("users")}) {
    const QString busca = consulta(q, QStringLiteral("q")).trimmed().toLower();
    QJsonArray data;
    for (const QJsonValue &c : _todas())
      if (casa(c.toObject(), busca)) data.append(c);
    return js({{QStringLiteral("data"), data}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("faturas")}) {
    qint64 faturado = 0, pendente = 0;
    for (const QJsonValue &f : faturas) {
      const QJsonObject o = f.toObject();
      const qint64 v = o.value(QStringLiteral("valor_centavos")).toInteger();
      const QString st = o.value(QStringLiteral("status")).toString();
      if (st == u"paid") faturado += v;
      else if (st == u"pending" || st == u"waiting") pendente += v;
    }
    return js({{QStringLiteral("data"), faturas},
               {QStringLiteral("moeda"), moeda},
               {QStringLiteral("faturado_centavos"), faturado},
               {QStringLiteral("pendente_centavos"), pendente}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("relatos")}) {
    const QStringList origens = consulta(q, QStringLiteral("origem")).split(u',', Qt::SkipEmptyParts);
    QJsonArray r;
    for (const QJsonValue &v : relatos) {
      const QString o = v.toObject().value(QStringLiteral("origem")).toString();
      if (origens.isEmpty() || o.isEmpty() || origens.contains(o)) r.append(v);
    }
    return js({{QStringLiteral("relatos"), r}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("atividade")}) {
    QJsonObject resumoAgora = resumo;
    if (!resumoAgora.contains(QStringLiteral("usuarios_online"))) {
      int online = 0;
      for (const QJsonValue &c : _todas()) online += c.toObject().value(QStringLiteral("online")).toBool() ? 1 : 0;
      resumoAgora[QStringLiteral("usuarios_online")] = online;
    }
    return js({{QStringLiteral("resumo"), resumoAgora},
               {QStringLiteral("janela"), consulta(q, QStringLiteral("janela")).toInt()},
               {QStringLiteral("dias"), consulta(q, QStringLiteral("dias")).toInt()}});
  }
  status = 404;
  return js({{QStringLiteral("error"),
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Não encontrado.")},
                          {QStringLiteral("type"), QStringLiteral("not_found")}}}});
}

AdministracaoFalsa::Saida AdministracaoFalsa::atender(const QByteArray &metodo, const QStringList &s,
                                                      const QByteArray &consultaBruta) {
  const QString rota = QString::fromLatin1(metodo) + u' ' + u'/' + s.join(u'/');
  std::optional<Roteiro> roteiro;
  if (auto it = _roteiros.find(rota); it != _roteiros.end() && !it->empty()) {
    roteiro = it->front();
    it->pop_front();
  }
  int status = 200;
  QByteArray corpo;
  if (roteiro && (roteiro->status != 200 || !roteiro->corpo.isEmpty())) {
    status = roteiro->status;
    corpo = roteiro->corpo;
  } else {
    // The answer of the moment it arrived, whenever it is released.
    corpo = _propria(metodo, s, consultaBruta, status);
  }
  Saida r(status, corpo);
  if (roteiro && roteiro->segurada) {
    auto h = std::make_shared<Segurada>();
    h->rota = rota;
    _seguradas << h;
    r.esperaMs = 600'000;
    r.quandoPronta = [h, status, corpo](bool fim) -> std::optional<Saida> {
      if (!h->livre && !fim) return std::nullopt;
      return Saida(status, corpo);
    };
    std::weak_ptr<Segurada> fraca = h;
    r.aoSoltar = [this, fraca] {
      if (auto x = fraca.lock()) _seguradas.removeAll(x);
    };
  }
  return r;
}

bool AdministracaoFalsa::soltar(const QString &rota) {
  for (const auto &h : std::as_const(_seguradas))
    if (h->rota == rota && !h->livre) {
      h->livre = true;
      if (aoMudar) aoMudar();
      return true;
    }
  return false;
}

int AdministracaoFalsa::seguradas(const QString &rota) const {
  int n = 0;
  for (const auto &h : _seguradas) n += h->rota == rota && !h->livre ? 1 : 0;
  return n;
}
