#include "core/tarefas/ramos_de_tarefas.h"

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/ferramentas_de_comando.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/tarefas.h"
#include "data/base/texto.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <QRegularExpression>

namespace {

Acao acaoDe(const QString &nome, bool ok, QString resumo, QString texto, QString detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = ok;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

std::optional<QString> pastaDoComando(const Quadro &q) {
  const std::optional<Projeto> &p = q.contexto.projeto;
  if (!p || p->onde == OndeMora::rede || p->caminho.trimmed().isEmpty()) return std::nullopt;
  return p->caminho;
}

QString idDe(const Quadro &q) { return _textoOpcional(q.argumentos, "id").value_or(QString()).trimmed(); }

} // namespace

QCoro::Task<void> _vincularTarefaDaMissao(const Ferramentas *f, QPointer<Tarefas> t, QString conversaId,
                                          Tarefa tarefa) {
  const Ferramentas::Ganchos::Missoes &m = f->ganchos.missoes;
  if (!m.registrarTarefa) co_return;
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  const bool temMissao = co_await m.registrarTarefa(agora, conversaId, tarefa.id);
  // The task may have ended while it started, before the mission knew it;
  // without a mission its end was already told.
  const Tarefa *x = t && temMissao ? t->porId(tarefa.id) : nullptr;
  if (!x || x->estado == EstadoTarefa::rodando) co_return;
  const Tarefa fim = *x;
  const bool sucesso = fim.estado == EstadoTarefa::terminou && fim.codigoSaida == 0;
  if (m.concluirTarefa) {
    const QString saida = fim.saida();
    (void)co_await m.concluirTarefa(agora, conversaId, saida, sucesso, fim.id);
  }
  if (t && t->aoConcluirTarefa) t->aoConcluirTarefa(fim);
}

void registrarRamosDeTarefas(Ferramentas &f, Tarefas &t) {
  Ferramentas *fp = &f;
  QPointer<Tarefas> tarefas(&t);
  auto disponivel = [tarefas] { return !tarefas.isNull(); };

  f.registrarRamo(
      QStringLiteral("rodar_em_segundo_plano"),
      [fp, tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString comando = _textoObrigatorio(q.argumentos, "comando");
        const QString titulo = _textoOpcional(q.argumentos, "titulo").value_or(QString());
        if (!tarefas) throw std::runtime_error("as tarefas em segundo plano não estão nesta versão");
        OpcoesDeInicio o;
        o.pasta = pastaDoComando(q);
        o.escopo = q.contexto.mensagemId;
        const QString conversa = _conversaDeExecucao(*fp, q.contexto.conversaId);
        const Tarefa nova = co_await tarefas->iniciar(comando, conversa, titulo, o);
        co_await _vincularTarefaDaMissao(fp, tarefas, conversa, nova);
        co_return acaoDe(QStringLiteral("rodar_em_segundo_plano"), true, QStringLiteral("Rodando atrás: ") + nova.titulo,
                         QStringLiteral("Comecei em segundo plano. id=") + nova.id +
                             QStringLiteral(". Use ver_tarefas para acompanhar; a pessoa também vê e pode parar."),
                         comando);
      },
      disponivel);

  // rodar_comando hands its long commands over.
  f.ganchos.comandos.emSegundoPlano = [fp, tarefas](QString conversa, QString comando, QString titulo,
                                                    std::optional<QString> pasta,
                                                    QString escopo) -> QCoro::Task<std::pair<QString, QString>> {
    if (!tarefas) throw std::runtime_error("as tarefas em segundo plano não estão nesta versão");
    OpcoesDeInicio o;
    o.pasta = pasta;
    o.escopo = escopo;
    const Tarefa nova = co_await tarefas->iniciar(comando, conversa, titulo, o);
    co_await _vincularTarefaDaMissao(fp, tarefas, conversa, nova);
    co_return std::pair<QString, QString>(nova.id, nova.titulo);
  };

  f.registrarRamo(
      QStringLiteral("ver_tarefas"),
      [tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("ver_tarefas");
        if (!tarefas) throw std::runtime_error("as tarefas em segundo plano não estão nesta versão");
        const QString id = idDe(q);
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        if (!id.isEmpty()) {
          const Tarefa *t = tarefas->porId(id);
          if (!t)
            co_return acaoDe(nome, false, QStringLiteral("Tarefa ") + id + QStringLiteral(" não existe"),
                             QStringLiteral("Não há tarefa com id ") + id + u'.', QString());
          const QString saida = t->saida().size() <= 4000 ? t->saida() : texto::finalDe(t->saida(), 4000);
          co_return acaoDe(nome, true, rotuloDaConsultaDeTarefa(*t),
                           json::qtexto(t->resumo(agora)) + QStringLiteral("\n--- saída ---\n") + saida, t->comando);
        }
        const QList<Tarefa> todas = tarefas->tudo();
        QStringList linhas;
        for (const Tarefa &t : todas) linhas << json::qtexto(t.resumo(agora));
        co_return acaoDe(nome, true, QString::number(todas.size()) + QStringLiteral(" tarefa(s)"),
                         todas.isEmpty() ? QStringLiteral("Nenhuma tarefa em segundo plano.") : linhas.join(u'\n'),
                         QString());
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("parar_tarefa"),
      [tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString id = idDe(q);
        bool parou = false;
        if (tarefas) parou = co_await tarefas->parar(id);
        co_return acaoDe(QStringLiteral("parar_tarefa"), parou,
                         parou ? QStringLiteral("Parou ") + id : QStringLiteral("Nada a parar em ") + id,
                         parou ? QStringLiteral("Tarefa ") + id + QStringLiteral(" parada.")
                               : QStringLiteral("A tarefa ") + id + QStringLiteral(" não existe ou já tinha terminado."),
                         QString());
      },
      disponivel);
}

namespace {

// The worker of that id when its parent is the conversation.
const Tarefa *trabalhadorDa(const Tarefas *t, const QString &id, const QString &conversa) {
  const Tarefa *x = t ? t->porId(id) : nullptr;
  return x && x->tipo == TipoTarefa::agente && x->conversaId == conversa ? x : nullptr;
}

} // namespace

void registrarRamosDeTrabalhadores(Ferramentas &f, Tarefas &t, Permissoes &p) {
  QPointer<Tarefas> tarefas(&t);
  Permissoes *permissoes = &p;
  auto disponivel = [tarefas] { return tarefas && static_cast<bool>(tarefas->executarTrabalhador); };

  f.ganchos.comandos.conversaDoTrabalhador = [tarefas](QString conversa) -> std::optional<QString> {
    const Tarefa *x = tarefas ? tarefas->porConversaFilha(conversa) : nullptr;
    return x ? std::optional<QString>(x->conversaId) : std::nullopt;
  };

  f.registrarRamo(
      QStringLiteral("delegar_em_segundo_plano"),
      [tarefas, permissoes](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("delegar_em_segundo_plano");
        const QString c = q.contexto.conversaId.trimmed();
        const QString instrucao = _textoOpcional(q.argumentos, "instrucao").value_or(QString()).trimmed();
        const QString titulo = _textoOpcional(q.argumentos, "titulo").value_or(QString()).trimmed();
        const QString escopo = _textoOpcional(q.argumentos, "escopo").value_or(QString()).trimmed();
        const QString perfil = _textoOpcional(q.argumentos, "perfil").value_or(QString()).trimmed();
        const qint64 orcamento = _numeroOpcional(q.argumentos, "orcamento_tokens").value_or(0);
        if (c.isEmpty() || instrucao.isEmpty())
          co_return acaoDe(nome, false, QStringLiteral("Não delegou o trabalho"),
                           QStringLiteral("É preciso uma conversa ativa e uma instrução completa para delegar."),
                           QString());
        if (!tarefas) throw std::runtime_error("os trabalhadores em segundo plano não estão nesta versão");
        if (tarefas->porConversaFilha(c))
          co_return acaoDe(nome, false, QStringLiteral("Não abriu outro trabalhador"),
                           QStringLiteral("Um trabalhador delegado não pode criar novos trabalhadores. Oriente a "
                                          "conversa principal a dividir outra frente."),
                           QString());
        OpcoesDoTrabalhador o;
        o.escopo = escopo;
        o.orcamentoTokens = orcamento;
        for (const auto &[porta, valor] : permissoes->fotografia()) o.permissoesHerdadas.insert(porta, valor);
        const Tarefa nova = co_await tarefas->iniciarTrabalhador(c, instrucao, perfil, titulo, o);
        co_return acaoDe(nome, true, QStringLiteral("Delegou ") + nova.titulo,
                         QStringLiteral("Trabalhador iniciado. id=") + nova.id +
                             QStringLiteral(". Continue sua própria frente agora; use ver_trabalhos_em_segundo_plano "
                                            "para conferir o resultado, orientar_trabalho_em_segundo_plano para mudar "
                                            "o rumo ou cancelar_trabalho_em_segundo_plano para interromper."),
                         instrucao);
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("ver_trabalhos_em_segundo_plano"),
      [tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("ver_trabalhos_em_segundo_plano");
        const QString c = q.contexto.conversaId.trimmed();
        const QString id = idDe(q);
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        if (!id.isEmpty()) {
          const Tarefa *w = trabalhadorDa(tarefas, id, c);
          if (!w)
            co_return acaoDe(nome, false, QStringLiteral("Trabalhador ") + id + QStringLiteral(" não encontrado"),
                             QStringLiteral("Não há um trabalhador com id ") + id + QStringLiteral(" nesta conversa."),
                             QString());
          const QString saida = w->saida().size() <= 8000 ? w->saida() : texto::finalDe(w->saida(), 8000);
          co_return acaoDe(nome, true, rotuloDaConsultaDeTarefa(*w),
                           json::qtexto(w->resumo(agora)) + QStringLiteral("\n--- resultado ---\n") + saida,
                           w->comando);
        }
        QStringList linhas;
        if (tarefas)
          for (const Tarefa &w : tarefas->daConversa(c))
            if (w.tipo == TipoTarefa::agente) linhas << json::qtexto(w.resumo(agora));
        co_return acaoDe(nome, true, QString::number(linhas.size()) + QStringLiteral(" trabalhador(es)"),
                         linhas.isEmpty() ? QStringLiteral("Nenhum trabalhador em segundo plano nesta conversa.")
                                          : linhas.join(u'\n'),
                         QString());
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("orientar_trabalho_em_segundo_plano"),
      [tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString c = q.contexto.conversaId.trimmed();
        const QString id = idDe(q);
        const QString orientacao = _textoOpcional(q.argumentos, "orientacao").value_or(QString()).trimmed();
        const Tarefa *w = trabalhadorDa(tarefas, id, c);
        const QString titulo = w ? w->titulo : QString();
        bool entregue = false;
        if (w) entregue = co_await tarefas->orientar(id, orientacao);
        co_return acaoDe(QStringLiteral("orientar_trabalho_em_segundo_plano"), entregue,
                         entregue ? QStringLiteral("Orientou ") + titulo : QStringLiteral("Não orientou ") + id,
                         entregue ? QStringLiteral("Orientação entregue ao trabalhador ") + id + u'.'
                                  : QStringLiteral("Esse trabalhador não existe nesta conversa, foi cancelado ou não "
                                                   "pode receber orientação."),
                         orientacao);
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("cancelar_trabalho_em_segundo_plano"),
      [tarefas](Quadro &q) -> QCoro::Task<Acao> {
        const QString c = q.contexto.conversaId.trimmed();
        const QString id = idDe(q);
        const Tarefa *w = trabalhadorDa(tarefas, id, c);
        const QString titulo = w ? w->titulo : QString();
        bool parou = false;
        if (w) parou = co_await tarefas->parar(id);
        co_return acaoDe(QStringLiteral("cancelar_trabalho_em_segundo_plano"), parou,
                         parou ? QStringLiteral("Cancelou ") + titulo : QStringLiteral("Não cancelou ") + id,
                         parou ? QStringLiteral("Trabalhador ") + id + QStringLiteral(" cancelado.")
                               : QStringLiteral("Esse trabalhador não existe nesta conversa ou já terminou."),
                         QString());
      },
      disponivel);
}

namespace {

// The items of a front's list under `chave`, as texts, trimmed, blanks
// dropped, each once; a value that is not a list fails the call.
QStringList conjuntoDe(const Json &frente, const char *chave) {
  QStringList r;
  if (!frente.contains(chave) || frente[chave].is_null()) return r;
  if (!frente[chave].is_array()) throw std::runtime_error(std::string(chave) + " precisa ser uma lista");
  for (const Json &v : frente[chave]) {
    const QString s = _comoTexto(v).trimmed();
    if (!s.isEmpty() && !r.contains(s)) r << s;
  }
  return r;
}

} // namespace

void registrarRamosDeEquipes(Ferramentas &f, Tarefas &t, CoordenadorEquipes &c) {
  QPointer<Tarefas> tarefas(&t);
  QPointer<CoordenadorEquipes> equipes(&c);
  auto disponivel = [equipes, tarefas] {
    return equipes && tarefas && static_cast<bool>(equipes->iniciarFrente) &&
           static_cast<bool>(tarefas->executarTrabalhador);
  };

  f.registrarRamo(
      QStringLiteral("criar_equipe_de_agentes"),
      [tarefas, equipes](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("criar_equipe_de_agentes");
        const QString conversa = q.contexto.conversaId.trimmed();
        if (conversa.isEmpty() || !tarefas || !equipes || tarefas->porConversaFilha(conversa))
          co_return acaoDe(nome, false, QStringLiteral("Não criou a equipe"),
                           QStringLiteral("A equipe só pode ser criada pela conversa principal ativa."), QString());
        const Json lista = q.argumentos.is_object() && q.argumentos.contains("frentes") ? q.argumentos["frentes"] : Json();
        if (!lista.is_array() || lista.size() < 2 || lista.size() > 4)
          throw std::runtime_error("Informe de 2 a 4 frentes.");
        PlanoEquipeAgentes plano;
        plano.conversaId = conversa;
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        plano.id = QStringLiteral("e") + QString::number(std::chrono::duration_cast<std::chrono::microseconds>(
                                                             std::chrono::system_clock::now().time_since_epoch())
                                                             .count());
        plano.criadoEm = plano.atualizadoEm = agora;
        QStringList titulos;
        for (const Json &item : lista) {
          if (!item.is_object()) throw std::runtime_error("Frente inválida.");
          FrenteAgente fr;
          fr.id = _textoOpcional(item, "id").value_or(QString()).trimmed();
          fr.titulo = _textoOpcional(item, "titulo").value_or(QString()).trimmed();
          fr.perfilId = _textoOpcional(item, "perfil").value_or(QString()).trimmed();
          fr.dependencias = conjuntoDe(item, "dependencias");
          fr.ownership = conjuntoDe(item, "ownership");
          fr.orcamentoTokens = _numeroOpcional(item, "orcamento_tokens").value_or(0);
          titulos << fr.titulo;
          plano.frentes << fr;
        }
        co_await equipes->adicionar(plano);
        const QList<Tarefa> iniciadas = co_await equipes->iniciarProntas(plano.id);
        Json ids = Json::array(), frentes = Json::array();
        for (const Tarefa &x : iniciadas) ids.push_back(json::u8(x.id));
        if (equipes)
          for (const PlanoEquipeAgentes &p : equipes->planos())
            if (p.id == plano.id)
              for (const FrenteAgente &fr : p.frentes) frentes.push_back(fr.toJson());
        Json r = Json::object();
        r["equipe"] = json::u8(plano.id);
        r["iniciadas"] = ids;
        r["frentes"] = frentes;
        co_return acaoDe(nome, true,
                         QStringLiteral("Criou equipe com ") + QString::number(plano.frentes.size()) +
                             QStringLiteral(" frentes"),
                         json::qtexto(r), titulos.join(QStringLiteral(", ")));
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("ver_equipe_de_agentes"),
      [tarefas, equipes](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("ver_equipe_de_agentes");
        QString conversa = q.contexto.conversaId.trimmed();
        const Tarefa *w = tarefas ? tarefas->porConversaFilha(conversa) : nullptr;
        if (w) conversa = w->conversaId;
        const std::optional<PlanoEquipeAgentes> p = equipes ? equipes->porConversa(conversa) : std::nullopt;
        if (!p)
          co_return acaoDe(nome, false, QStringLiteral("Nenhuma equipe ativa"),
                           QStringLiteral("Esta conversa não possui equipe de agentes."), QString());
        co_return acaoDe(nome, true, QStringLiteral("Consultou a equipe"), json::qtexto(p->toJson()), QString());
      },
      disponivel);

  f.registrarRamo(
      QStringLiteral("enviar_mensagem_equipe"),
      [tarefas, equipes](Quadro &q) -> QCoro::Task<Acao> {
        const QString nome = QStringLiteral("enviar_mensagem_equipe");
        const QString conversa = q.contexto.conversaId.trimmed();
        const Tarefa *w = tarefas ? tarefas->porConversaFilha(conversa) : nullptr;
        if (!w)
          co_return acaoDe(nome, false, QStringLiteral("Mensagem de equipe recusada"),
                           QStringLiteral("Somente um trabalhador da equipe pode enviar esta mensagem."), QString());
        const std::optional<PlanoEquipeAgentes> p = equipes ? equipes->porConversa(w->conversaId) : std::nullopt;
        const FrenteAgente *de = nullptr;
        if (p)
          for (const FrenteAgente &fr : p->frentes)
            if (fr.tarefaId == w->id) de = &fr;
        if (!p || !de)
          co_return acaoDe(nome, false, QStringLiteral("Equipe não encontrada"),
                           QStringLiteral("Este trabalhador não pertence a uma equipe ativa."), QString());
        const QString tipoTexto = _textoOpcional(q.argumentos, "tipo").value_or(QString());
        const std::optional<TipoMensagemEquipe> tipo = tipoMensagemDe(tipoTexto);
        if (!tipo) throw std::runtime_error("Tipo inválido.");
        const QString paraBruto = _textoOpcional(q.argumentos, "para").value_or(QString());
        const QString resumo = _textoOpcional(q.argumentos, "resumo").value_or(QString()).trimmed();
        const MensagemEquipeAgentes m(de->id, paraBruto.trimmed(), resumo, *tipo, QDateTime::currentMSecsSinceEpoch());
        co_await equipes->registrarMensagem(p->id, m);
        co_return acaoDe(nome, true, QStringLiteral("Mensagem enviada para ") + paraBruto,
                         QStringLiteral("Mensagem registrada no diário da equipe."), QString());
      },
      disponivel);
}
