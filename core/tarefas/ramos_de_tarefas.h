#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

class Ferramentas;
class Tarefas;

// The task tools join the dispatcher over this store: rodar_em_segundo_plano,
// ver_tarefas and parar_tarefa, and the promotion of rodar_comando's long
// commands to a task.
void registrarRamosDeTarefas(Ferramentas &f, Tarefas &t);

struct Tarefa;

// A task the tools started joins the long mission of its execution
// conversation; one that already ended while starting is reported to the
// mission, and to the task-completion hook again, at once.
QCoro::Task<void> _vincularTarefaDaMissao(const Ferramentas *f, QPointer<Tarefas> t, QString conversaId, Tarefa tarefa);

class Permissoes;

// The worker tools over the same store: delegar_em_segundo_plano,
// ver_trabalhos_em_segundo_plano, orientar_trabalho_em_segundo_plano and
// cancelar_trabalho_em_segundo_plano, offered once the application state
// has installed its worker executor; a worker's own conversation runs its
// commands for its parent.
void registrarRamosDeTrabalhadores(Ferramentas &f, Tarefas &t, Permissoes &p);

class CoordenadorEquipes;

// The team tools: criar_equipe_de_agentes, ver_equipe_de_agentes and
// enviar_mensagem_equipe, offered once the coordinator has its front
// starter.
void registrarRamosDeEquipes(Ferramentas &f, Tarefas &t, CoordenadorEquipes &c);
