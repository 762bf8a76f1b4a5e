#include "core/tarefas/ramos_de_tarefas.h"

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/ferramentas_de_comando.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/tarefas.h"
#include "data/base/texto.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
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
        co_return acaoDe(QStringLiteral("rodar_em_segundo_plano"), true, QStringLiteral("Rodando atrás: ") + nova.titulo,
                         QStringLiteral("Comecei em segundo plano. id=") + nova.id +
                             QStringLiteral(". Use ver_tarefas para acompanhar; a pessoa também vê e pode parar."),
                         comando);
      },
      disponivel);

  // rodar_comando hands its long commands over.
  f.ganchos.comandos.emSegundoPlano = [tarefas](QString conversa, QString comando, QString titulo,
                                                std::optional<QString> pasta,
                                                QString escopo) -> QCoro::Task<std::pair<QString, QString>> {
    if (!tarefas) throw std::runtime_error("as tarefas em segundo plano não estão nesta versão");
    OpcoesDeInicio o;
    o.pasta = pasta;
    o.escopo = escopo;
    const Tarefa nova = co_await tarefas->iniciar(comando, conversa, titulo, o);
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
          const QString divisa =
              t->tipo == TipoTarefa::agente ? QStringLiteral("\n--- resultado ---\n") : QStringLiteral("\n--- saída ---\n");
          co_return acaoDe(nome, true, rotuloDaConsultaDeTarefa(*t), json::qtexto(t->resumo(agora)) + divisa + saida,
                           t->comando);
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
        qint64 orcamento = 0;
        if (q.argumentos.is_object() && q.argumentos.contains("orcamento_tokens") &&
            !q.argumentos["orcamento_tokens"].is_null()) {
          const Json &v = q.argumentos["orcamento_tokens"];
          if (!v.is_number()) throw std::runtime_error("orcamento_tokens precisa ser um número");
          orcamento = qint64(std::clamp(v.get<double>(), -9e15, 9e15));
        }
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

