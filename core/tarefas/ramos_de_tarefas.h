#pragma once

class Ferramentas;
class Tarefas;

// The task tools join the dispatcher over this store: rodar_em_segundo_plano,
// ver_tarefas and parar_tarefa, and the promotion of rodar_comando's long
// commands to a task.
void registrarRamosDeTarefas(Ferramentas &f, Tarefas &t);
