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

from barramento import aplicativo, esperar, mostrados, no_chamado


def sair(texto):
    print("social: " + texto, flush=True)
    try:
        print("social: na tela: %r" % [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:120], flush=True)
    except Exception:
        pass
    sys.exit(1)


def apertar(no):
    acao = no.queryAction()
    nomes = [acao.getName(i) for i in range(acao.nActions)]
    if "Press" not in nomes:
        sair("sem ação Press: %r (%r)" % (no.name, nomes))
    acao.doAction(nomes.index("Press"))


def achar(nome, papel=None, segundos=15.0):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        sair("não achei %r (%s)" % (nome, papel))
    return no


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
