#include "tools/servico/painel_falso.h"

#include <QJsonDocument>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

EquipeFalsa::Saida erro(int status, const char *tipo, const QString &frase) {
  return {status, js({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), frase},
                                                           {QStringLiteral("type"), QString::fromLatin1(tipo)}}}})};
}

QJsonObject o(std::initializer_list<QPair<QString, QJsonValue>> l) {
  QJsonObject r;
  for (const auto &p : l) r.insert(p.first, p.second);
  return r;
}

// Applies `f` to the first object of `lista` whose `chave` is `valor`; false
// when there is none.
bool emCada(QJsonArray &lista, const char *chave, const QJsonValue &valor, const std::function<bool(QJsonObject &)> &f) {
  for (qsizetype i = 0; i < lista.size(); ++i) {
    QJsonObject item = lista.at(i).toObject();
    if (item.value(QLatin1String(chave)) != valor) continue;
    const bool manter = f(item);
    if (manter) lista.replace(i, item);
    else lista.removeAt(i);
    return true;
  }
  return false;
}

void fundir(QJsonObject &alvo, const QJsonObject &de) {
  for (auto it = de.begin(); it != de.end(); ++it) alvo.insert(it.key(), it.value());
}

} // namespace

PainelFalso::PainelFalso() {
  secoes[QStringLiteral("tarefas")] = o({{"bugs", QJsonArray{o({{"id", "t1"}, {"title", "Falha ao anexar PDF"},
                                                                {"from", "ana@correio.example.org"}, {"status", "pending"}}),
                                                             o({{"id", "t2"}, {"title", "Resposta cortada no Gemini"},
                                                                {"from", "bruno@correio.example.org"}, {"status", "approved"}}),
                                                             o({{"id", "t3"}, {"titulo", "Erro ao sincronizar"},
                                                                {"origem", "app-automatico"}, {"status", "failed"}})}}});
  secoes[QStringLiteral("uso")] = o(
      {{"resumo", o({{"requests", 1234567}, {"in_tok", 98765432}, {"out_tok", 1234567}, {"custo_usd", 321.456}, {"media_seg", 2.34}})},
       {"por_modelo", QJsonArray{o({{"modelo", "claude-sonnet"}, {"i", 5000000}, {"o", 400000}, {"usd", 42.5}, {"requests", 9100}}),
                                 o({{"modelo", "gpt-4o"}, {"in_tok", 2500000}, {"out_tok", 150000}, {"cost_usd", 12.25}, {"req", 4200}})}},
       {"recentes", QJsonArray{o({{"model", "claude-sonnet"}, {"role", "chat"}, {"ts", "2026-12-30 18:01"}, {"elapsed", 3.2},
                                  {"in_tok", 1200}, {"out_tok", 800}})}}});
  secoes[QStringLiteral("runtime")] = o(
      {{"maquina", o({{"cpu_pct", 42.6}, {"memoria", "11,2 GB / 32 GB"}, {"disco", "61%"}, {"host", "srv-01"}})},
       {"cache_age_s", 12},
       {"runtime", o({{"fila", o({{"status", "ok"}})}, {"cache", true}, {"workers", 8}})},
       {"inputs", o({{"modelo_padrao", "borvela"}, {"limites", QJsonArray{1, 2, 3}}})},
       {"capacidades", o({{"web", true}, {"voz", false}, {"visao", o({{"a", 1}, {"b", 2}})}})}});
  secoes[QStringLiteral("mcps")] = o(
      {{"itens", QJsonArray{o({{"slug", "busca"}, {"nome", "Busca na web"}, {"descricao", "Pesquisa e extração"},
                               {"rota", "/mcp/busca"}, {"responde", true}, {"configurable", true}, {"enabled", true},
                               {"url", "http://127.0.0.1:8080/mcp"}, {"porta", 8080}, {"grupo", "Pesquisa"}}),
                            o({{"slug", "banco"}, {"nome", "Banco de dados"}, {"rota", "/mcp/banco"}, {"responde", false},
                               {"configurable", true}, {"enabled", false}}),
                            o({{"slug", "nucleo"}, {"nome", "Núcleo"}, {"descricao", "Ferramentas internas"},
                               {"responde", true}})}},
       {"total", 3}, {"no_ar", 2}, {"fora", 1}});
  secoes[QStringLiteral("regras")] = o(
      {{"rules", o({{"core", QJsonArray{o({{"id", "c1"}, {"titulo", "Nunca expor segredos"}, {"scope", "geral"},
                                           {"source", "core"}, {"body", "Nenhuma chave aparece em respostas."}})}},
                    {"managed", QJsonArray{o({{"id", "r1"}, {"title", "Responder em português"}, {"scope", "chat"},
                                              {"body", "Use português do Brasil."}, {"enabled", true}}),
                                           o({{"id", "r2"}, {"title", "Citar fontes"}, {"body", "Cite as fontes."},
                                              {"enabled", false}})}}})},
       {"tools", QJsonArray{o({{"name", "ler_arquivo"}, {"args", QJsonArray{"caminho"}}, {"groups", QJsonArray{"arquivos"}},
                               {"write", false}, {"doc", "Lê um arquivo do projeto."}, {"default", true}}),
                            o({{"name", "escrever_arquivo"}, {"args", QJsonArray{"caminho", "texto"}}, {"write", true}})}},
       {"total_tools", 2}});
  secoes[QStringLiteral("motores")] = o(
      {{"motores", QJsonArray{o({{"nome", "borvela"}, {"tipo", "claude-cli"}, {"provedor", "anthropic"},
                                 {"model", "claude-sonnet"}, {"ativo", true}}),
                              o({{"nome", "reserva"}, {"tipo", "openai"}, {"model", "gpt-4o"},
                                 {"base_url", "https://api.example.org/v1"}, {"ativo", false}})}}});
  secoes[QStringLiteral("frota")] = o(
      {{"agents", QJsonArray{o({{"id", "Lia"}, {"nome", "Lia"}, {"emoji", "🦊"}, {"tipo", "persona"}, {"grupo", "bastidores"},
                                {"desc", "Atendimento"}, {"cuida_de", QJsonArray{"suporte", "vendas"}}, {"enabled", true},
                                {"controlavel", true}, {"motor", "borvela"}}),
                             o({{"id", "vigia"}, {"nome", "Vigia"}, {"tipo", "sistema"}, {"desc", "Monitora filas"},
                                {"visivel", false}, {"motor_fixavel", false}})}},
       {"total", 2}, {"por_tipo", o({{"persona", 1}, {"sistema", 1}})},
       {"motores_disponiveis", QJsonArray{"borvela", "reserva"}}, {"motor_padrao", "borvela"}});
}

QStringList PainelFalso::todas(const QString &secao) {
  if (secao == u"tarefas") return {"approve", "requeue", "complete"};
  if (secao == u"mcps") return {"add", "edit", "toggle"};
  if (secao == u"regras") return {"add", "edit", "toggle", "delete"};
  if (secao == u"motores") return {"add", "edit", "toggle", "motor_agente"};
  if (secao == u"frota") return {"add", "edit", "toggle", "avatar"};
  return {};
}

void PainelFalso::gerarTarefas(int n) {
  QJsonObject &s = secoes[QStringLiteral("tarefas")];
  QJsonArray bugs = s.value(QStringLiteral("bugs")).toArray();
  const qsizetype base = bugs.size();
  for (int i = 0; i < n; ++i) {
    const qsizetype k = base + i;
    bugs.append(o({{"id", QStringLiteral("g%1").arg(k)},
                   {"title", QStringLiteral("Relato número %1 sobre a conversa").arg(k)},
                   {"from", QStringLiteral("pessoa%1@correio.example.org").arg(k)},
                   {"status", k % 3 == 0 ? "pending" : "approved"}}));
  }
  s.insert(QStringLiteral("bugs"), bugs);
}

void PainelFalso::gerarCapacidades(int n) {
  QJsonObject &s = secoes[QStringLiteral("runtime")];
  QJsonObject c;
  for (int i = 0; i < n; ++i) c.insert(QStringLiteral("capacidade_%1").arg(i, 6, 10, QLatin1Char('0')), i % 2 == 0);
  s.insert(QStringLiteral("capacidades"), c);
}

QJsonValue PainelFalso::_capacidades(const QString &secao, const QString &conta) const {
  if (auto c = porConta.find(conta); c != porConta.end())
    if (auto it = c->find(secao); it != c->end()) return *it;
  if (auto it = capacidades.find(secao); it != capacidades.end()) return *it;
  return QJsonArray::fromStringList(todas(secao));
}

QString PainelFalso::_aplicar(const QString &secao, const QString &acao, const QJsonObject &d) {
  QJsonObject &s = secoes[secao];
  auto lista = [&](const char *k) { return s.value(QLatin1String(k)).toArray(); };
  auto inverter = [](const char *campo, bool padrao) {
    return [campo, padrao](QJsonObject &i) {
      const QJsonValue v = i.value(QLatin1String(campo));
      i.insert(QLatin1String(campo), !(v.isBool() ? v.toBool() : padrao));
      return true;
    };
  };
  if (secao == u"tarefas") {
    QJsonArray bugs = lista("bugs");
    const char *novo = acao == u"approve" ? "approved" : acao == u"requeue" ? "pending" : "done";
    if (!emCada(bugs, "id", d.value(QStringLiteral("id")), [&](QJsonObject &i) {
          i.insert(QStringLiteral("status"), QString::fromLatin1(novo));
          return true;
        }))
      return QStringLiteral("Tarefa não encontrada.");
    s.insert(QStringLiteral("bugs"), bugs);
    return {};
  }
  if (secao == u"mcps") {
    QJsonArray itens = lista("itens");
    if (acao == u"add") {
      QJsonObject n = d;
      n.insert(QStringLiteral("configurable"), true);
      n.insert(QStringLiteral("draft"), true);
      itens.append(n);
    } else if (!emCada(itens, "slug", d.value(QStringLiteral("slug")), [&](QJsonObject &i) {
                 if (acao == u"toggle") return inverter("enabled", true)(i);
                 fundir(i, d);
                 return true;
               }))
      return QStringLiteral("Servidor não encontrado.");
    s.insert(QStringLiteral("itens"), itens);
    s.insert(QStringLiteral("total"), itens.size());
    return {};
  }
  if (secao == u"regras") {
    QJsonObject r = s.value(QStringLiteral("rules")).toObject();
    QJsonArray m = r.value(QStringLiteral("managed")).toArray();
    if (acao == u"add") {
      QJsonObject n = d;
      if (!n.contains(QStringLiteral("id"))) n.insert(QStringLiteral("id"), QStringLiteral("r%1").arg(m.size() + 100));
      m.append(n);
    } else if (!emCada(m, "id", d.value(QStringLiteral("id")), [&](QJsonObject &i) {
                 if (acao == u"delete") return false;
                 if (acao == u"toggle") return inverter("enabled", true)(i);
                 fundir(i, d);
                 return true;
               }))
      return QStringLiteral("Regra não encontrada.");
    r.insert(QStringLiteral("managed"), m);
    s.insert(QStringLiteral("rules"), r);
    return {};
  }
  if (secao == u"motores") {
    if (acao == u"motor_agente") {
      QJsonObject &f = secoes[QStringLiteral("frota")];
      QJsonArray ag = f.value(QStringLiteral("agents")).toArray();
      const QString quem = d.value(QStringLiteral("agente")).toString();
      for (qsizetype i = 0; i < ag.size(); ++i) {
        QJsonObject a = ag.at(i).toObject();
        if (a.value(QStringLiteral("id")).toString().toLower() != quem) continue;
        a.insert(QStringLiteral("motor"), d.value(QStringLiteral("motor")));
        ag.replace(i, a);
        f.insert(QStringLiteral("agents"), ag);
        return {};
      }
      return QStringLiteral("Agente não encontrado.");
    }
    QJsonArray ms = lista("motores");
    if (acao == u"add") ms.append(d.value(QStringLiteral("motor")).toObject());
    else if (!emCada(ms, "nome", d.value(QStringLiteral("nome")), [&](QJsonObject &i) {
               if (acao == u"toggle") return inverter("ativo", true)(i);
               fundir(i, d.value(QStringLiteral("motor")).toObject());
               return true;
             }))
      return QStringLiteral("Motor não encontrado.");
    s.insert(QStringLiteral("motores"), ms);
    return {};
  }
  if (secao == u"frota") {
    QJsonArray ag = lista("agents");
    if (acao == u"add") ag.append(d.value(QStringLiteral("agent")).toObject());
    else {
      QString falha;
      if (acao == u"avatar") {
        const QString url = d.value(QStringLiteral("dataurl")).toString();
        const QString prefixo = QStringLiteral("data:image/jpeg;base64,");
        const auto b = QByteArray::fromBase64Encoding(url.mid(prefixo.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!url.startsWith(prefixo) || !b || !b.decoded.startsWith("\xFF\xD8\xFF") || b.decoded.size() > 300'000)
          return QStringLiteral("Imagem inválida.");
      }
      if (!emCada(ag, "id", d.value(QStringLiteral("id")), [&](QJsonObject &i) {
            if (acao == u"toggle") return inverter("enabled", true)(i);
            if (acao == u"avatar") i.insert(QStringLiteral("foto"), d.value(QStringLiteral("dataurl")));
            else fundir(i, d.value(QStringLiteral("agent")).toObject());
            return true;
          }))
        return QStringLiteral("Agente não encontrado.");
    }
    s.insert(QStringLiteral("agents"), ag);
    s.insert(QStringLiteral("total"), ag.size());
    return {};
  }
  return QStringLiteral("Seção desconhecida.");
}

PainelFalso::Saida PainelFalso::_propria(const QByteArray &metodo, const QStringList &s, const QByteArray &corpo,
                                         const QString &conta) {
  const QString secao = s.value(0);
  if (metodo == "GET" && s.size() == 1) {
    if (auto b = brutas.find(secao); b != brutas.end()) return {200, *b};
    if (!secoes.contains(secao)) return {200, QByteArrayLiteral("{}")};
    QJsonObject r = secoes.value(secao);
    r.insert(QStringLiteral("_capabilities"), _capacidades(secao, conta));
    return {200, js(r)};
  }
  if (metodo == "POST" && s.size() == 2 && s[1] == u"acao") {
    const QJsonObject pedido = QJsonDocument::fromJson(corpo).object();
    const QString acao = pedido.value(QStringLiteral("acao")).toString();
    const QJsonObject dados = pedido.value(QStringLiteral("dados")).toObject();
    acoes << Acao{conta, secao, acao, dados};
    const QJsonValue caps = _capacidades(secao, conta);
    if (!caps.isArray() || !caps.toArray().contains(acao))
      return erro(403, "forbidden", QStringLiteral("Ação não permitida nesta seção."));
    const QString falha = _aplicar(secao, acao, dados);
    if (!falha.isEmpty()) return erro(400, "invalid", falha);
    return {200, js({{QStringLiteral("ok"), true}})};
  }
  return erro(404, "not_found", QStringLiteral("Não encontrado."));
}

PainelFalso::Saida PainelFalso::atender(const QByteArray &metodo, const QStringList &s, const QByteArray &corpo,
                                        const QString &conta) {
  const QString rota = QString::fromLatin1(metodo) + u' ' + u'/' + s.join(u'/');
  std::optional<Roteiro> roteiro;
  if (auto it = _roteiros.find(rota); it != _roteiros.end() && !it->empty()) {
    roteiro = it->front();
    it->pop_front();
  }
  Saida r;
  if (roteiro && (roteiro->status != 200 || !roteiro->corpo.isEmpty())) r = Saida(roteiro->status, roteiro->corpo);
  else r = _propria(metodo, s, corpo, conta);  // the state of the moment it arrived
  if (roteiro && roteiro->segurada) {
    auto h = std::make_shared<Segurada>();
    h->rota = rota;
    _seguradas << h;
    const int status = r.status;
    const QByteArray bytes = r.corpo;
    r.esperaMs = 600'000;
    r.quandoPronta = [h, status, bytes](bool fim) -> std::optional<Saida> {
      if (!h->livre && !fim) return std::nullopt;
      return Saida(status, bytes);
    };
    std::weak_ptr<Segurada> fraca = h;
    r.aoSoltar = [this, fraca] {
      if (auto x = fraca.lock()) _seguradas.removeAll(x);
    };
  }
  return r;
}

bool PainelFalso::soltar(const QString &rota) {
  for (const auto &h : std::as_const(_seguradas))
    if (h->rota == rota && !h->livre) {
      h->livre = true;
      if (aoMudar) aoMudar();
      return true;
    }
  return false;
}

int PainelFalso::seguradas(const QString &rota) const {
  int n = 0;
  for (const auto &h : _seguradas) n += h->rota == rota && !h->livre ? 1 : 0;
  return n;
}
