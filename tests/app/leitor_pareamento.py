#!/usr/bin/python3
# An executor pairing link handed to the running program, answered by the
# person with the keyboard as a screen reader user does. One step a run:
#   recusar PID     the question is read, "Cancelar" has the focus, Escape
#                   declines and the dialog goes
#   autorizar PID   the question is read, Tab reaches "Autorizar", Enter
#                   presses it, and the program says this computer was
#                   authorized
# Prints what is wrong and exits 1, or prints "<step>: ok".
import subprocess
import sys

import pyatspi

from barramento import aplicativo, esperar, mostrados, no_chamado

passo, pid = sys.argv[1], sys.argv[2]
app = None
TITULO = "Autorizar executor?"
PERGUNTA = "Um executor externo pede para trabalhar na conversa"


def sair(texto):
    print("%s: %s" % (passo, texto), flush=True)
    try:
        print("%s: na tela: %r" % (passo, [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:120]),
              flush=True)
    except Exception:
        pass
    sys.exit(1)


def seguro(condicao):
    """A node can go between two reads while the screen changes."""
    def lida():
        try:
            return condicao()
        except Exception:
            return None
    return lida


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def focado():
    for n in mostrados(app):
        if n.getState().contains(pyatspi.STATE_FOCUSED) and n.getRoleName() == "push button":
            return n.name
    return None


app = esperar(lambda: aplicativo(pid), 30)
if not app:
    print("%s: o programa não apareceu no barramento de acessibilidade" % passo)
    sys.exit(1)

if not esperar(seguro(lambda: no_chamado(app, TITULO)), 30):
    sair("a pergunta do pareamento não abriu")
if not esperar(seguro(lambda: any(n.name and n.name.startswith(PERGUNTA) for n in mostrados(app))), 10):
    sair("a pergunta não é lida")
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)
# The safe answer has the focus when it opens.
if not esperar(seguro(lambda: focado() == "Cancelar"), 10):
    sair("o foco inicial está em %r, não em 'Cancelar'" % focado())

if passo == "recusar":
    tecla("Escape")
elif passo == "autorizar":
    for _ in range(4):
        if focado() == "Autorizar":
            break
        tecla("Tab")
        esperar(seguro(lambda: focado() != "Cancelar"), 2)
    if focado() != "Autorizar":
        sair("Tab não chegou a 'Autorizar' (%r)" % focado())
    tecla("Return")
else:
    sair("passo desconhecido")

if not esperar(seguro(lambda: no_chamado(app, TITULO) is None), 10):
    sair("a pergunta não fechou")
if passo == "autorizar":
    feito = "Este computador foi autorizado para a conversa."
    if not esperar(seguro(lambda: no_chamado(app, feito)), 30):
        sair("o programa não disse %r" % feito)
print("%s: ok" % passo, flush=True)
sys.exit(0)
