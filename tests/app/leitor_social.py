#!/usr/bin/python3
# A new person signs up with Google in the shipped program, as a screen
# reader user: "Criar conta" on the welcome screen, "Continuar com Google"
# read and pressed, the terms sentence read while the box is unchecked,
# the box checked, Google again; the browser (a script behind $BROWSER)
# allows on the service's page and the chat page follows, signed in.
#   leitor_social.py
# Prints what is wrong and exits 1, or prints "social: ok".
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("social", lambda: globals().get("app"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar


def erro_lido():
    for n in mostrados(app):
        if n.getRoleName() == "alert" and n.name:
            return n.name
    return None


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Criar conta", "push button") else None)(aplicativo()), 30)
if not app:
    print("social: o programa não mostrou 'Criar conta' no barramento de acessibilidade")
    sys.exit(1)
apertar(achar("Criar conta", "push button"))
google = achar("Continuar com Google", "push button")
achar("Continuar com Facebook", "push button")
apertar(google)
if esperar(lambda: erro_lido() == "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.", 5) is None:
    sair("sem os termos leu %r" % erro_lido())
termos = achar("Li e aceito os Termos de Uso e a Política de Privacidade", "check box")
apertar(termos)
if not esperar(lambda: termos.getState().contains(pyatspi.STATE_CHECKED), 5):
    sair("a caixa dos termos não ficou marcada")
apertar(google)
print("social: navegador pedido", flush=True)
menu = esperar(lambda: no_chamado(app, "Conta e configurações", "push button"), 60)
if not menu:
    sair("a conversa não abriu depois do Google (erro lido: %r)" % erro_lido())
print("social: ok", flush=True)
