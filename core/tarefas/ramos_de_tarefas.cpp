#include "core/tarefas/ramos_de_tarefas.h"

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/ferramentas_de_comando.h"
#include "core/tarefas/tarefas.h"
#include "data/base/texto.h"

#include <QPointer>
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
