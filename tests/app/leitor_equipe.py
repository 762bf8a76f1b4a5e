#!/usr/bin/python3
# A signed-in person opens "Equipe" from the rail of the shipped program, as
# a screen reader user: the rail's entry says something waits, the hub reads
# the e-mail invitation's card, which is declined; "Criar equipe", the name
# typed with real X keys and
# Enter; the members tab reads the person's own row with "(você)" and
# "Dono", the switcher reads the team, and "Link de convite" then "3 dias"
# reads the notice of the copied link; signed out, the rail has no "Equipe".
#   leitor_equipe.py PID_DO_PROGRAMA NOME EQUIPE EQUIPE_DO_CONVITE QUEM_CONVIDOU
# Prints what is wrong and exits 1, or prints "equipe: ok".
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("equipe", lambda: globals().get("app"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar

pid, nome, equipe, convidada, quem = sys.argv[1:6]


def lidos():
    return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name]


app = esperar(aplicativo, 30)
if not app:
    print("equipe: o programa não está no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)

# The service offers the team space to this account: the rail shows it,
# marked while the invitation waits.
trilho = achar("Equipe", "push button", 40)
if not esperar(lambda: "Há novidades" in (trilho.description or ""), 20):
    sair("a entrada Equipe não diz que há novidades: %r" % trilho.description)
apertar(trilho)
achar("Convite: " + convidada)
achar("De " + quem)
achar("Aceitar", "push button")
apertar(achar("Recusar", "push button"))
if not esperar(lambda: not no_chamado(app, "Convite: " + convidada), 20):
    sair("o cartão do convite recusado ficou")
apertar(achar("Criar equipe", "push button"))
campo = achar("Nome da equipe", "text")
if not campo.queryComponent().grabFocus() and not esperar(lambda: campo.getState().contains(pyatspi.STATE_FOCUSED), 5):
    sair("o campo do nome não recebeu o foco")
subprocess.run(["xdotool", "type", "--delay", "12", "--clearmodifiers", equipe], check=True)
subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)

apertar(achar("Membros", "page tab"))
proprio = nome + " (você), Dono"
if not esperar(lambda: any(n.startswith(proprio) and p == "list item" for n, p in lidos()), 20):
    sair("a aba Membros não lê %r" % proprio)
achar("Trocar de equipe: " + equipe, "push button")
apertar(achar("Link de convite", "push button"))
apertar(achar("3 dias", "push button"))
if not esperar(lambda: any(n == "Link copiado. Quem abrir entra na equipe." for n, _ in lidos()), 20):
    sair("o aviso do link copiado não foi lido")

# Signed out, the rail has no "Equipe".
apertar(achar("Conta e configurações", "push button"))
apertar(achar("Sair", "menu item"))
confirmar = esperar(lambda: [n for n in mostrados(app) if n.name == "Sair" and n.getRoleName() == "push button"], 15)
if not confirmar:
    sair("a pergunta de sair da conta não abriu")
apertar(confirmar[-1])
if not esperar(lambda: not no_chamado(app, "Equipe", "push button"), 20):
    sair("a entrada Equipe ficou no trilho depois de sair da conta")
print("equipe: ok", flush=True)
