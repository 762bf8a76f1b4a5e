#!/usr/bin/python3
# The task-isolation settings page read as a screen reader does, over the
# accessibility bus: reached by press actions from the welcome screen through
# the settings hub, its texts, fields, switches and buttons named in words, a
# switch turned by its action. Prints what is wrong and exits 1, or prints
# "worktrees: ok".
import sys

import pyatspi

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

falhas = []


def apertar(no):
    nomes = fazer_acao(no)
    if nomes is not None:
        falhas.append("sem ação Press: %r (%r)" % (no.name, nomes))


def comeca(app, prefixo):
    for no in mostrados(app):
        if no.name.startswith(prefixo) and no.getRoleName() != "label":
            return no
    return None


def passo(app, nome, papel=None):
    no = esperar(lambda: no_chamado(app, nome, papel) or (comeca(app, nome) if papel is None else None))
    if not no:
        print("worktrees: não achei %r entre %r" % (nome, [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:80]))
        sys.exit(1)
    apertar(no)


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Arquivo") else None)(aplicativo()))
if not app:
    print("worktrees: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
# The settings from the window's own menu, over the welcome screen.
passo(app, "Arquivo")
passo(app, "Configurações")
# Its section "Código e recuperação" holds the row that opens the page.
passo(app, "Código e recuperação")
passo(app, "Worktrees")
if not esperar(lambda: no_chamado(app, "Isolamento de tarefas")):
    print("worktrees: a página não abriu")
    sys.exit(1)
esperar(lambda: no_chamado(app, "Nenhuma worktree ainda."), 10)

nos = list(mostrados(app))
rotulos = [n.name for n in nos if n.getRoleName() in ("label", "heading", "static")]
for texto in ("Isolamento de tarefas", "Raiz das worktrees", "Deixe em branco para usar a pasta segura padrão do Vexora.",
              "Áreas preservadas não entram neste limite.", "Nenhuma worktree ainda.", "Áreas neste computador · 0"):
    if texto not in rotulos:
        falhas.append("texto não exposto: %r" % texto)
for nome in ("Escolher pasta", "Restaurar padrão", "Atualizar", "Voltar"):
    if not no_chamado(app, nome, "push button"):
        falhas.append("falta o botão %r" % nome)
for nome in ("Raiz das worktrees", "Limite de áreas limpas"):
    if not any(n.name == nome and n.getRoleName() in ("text", "entry") for n in nos):
        falhas.append("falta o campo %r" % nome)
for b in (n for n in nos if n.getRoleName() == "push button"):
    if not any(c.isalpha() for c in b.name):
        falhas.append("botão sem nome em palavras: %r" % b.name)

chave = no_chamado(app, "Limpar worktrees antigas automaticamente", "check box") or \
    no_chamado(app, "Limpar worktrees antigas automaticamente", "toggle button")
if not chave:
    falhas.append("falta a chave da limpeza: %r" % [(n.name, n.getRoleName()) for n in nos if "Limpar" in n.name])
else:
    if not chave.getState().contains(pyatspi.STATE_CHECKED):
        falhas.append("a chave da limpeza começa desligada")
    apertar(chave)
    if esperar(lambda: not chave.getState().contains(pyatspi.STATE_CHECKED), 5) is None:
        falhas.append("a chave da limpeza não desligou pela ação")

if falhas:
    print("worktrees:\n" + "\n".join(falhas))
    sys.exit(1)
print("worktrees: ok")
