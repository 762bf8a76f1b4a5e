#!/usr/bin/python3
# The personalisation hub read as a screen reader does, over the
# accessibility bus: reached from the rail by its press action, its title a
# heading, its sections buttons named in words (the open one selected), the
# installed list introduced, the search named by its hint, the refresh and
# the add menu named; a press on a section opens it. Prints what is wrong
# and exits 1, or prints "personalizar: ok".
import sys

import pyatspi

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

falhas = []


def sair(texto):
    print("personalizar: " + texto)
    sys.exit(1)


def apertar(no):
    nomes = fazer_acao(no, ("Press",))
    if nomes is not None:
        sair("sem ação Press: %r (%r)" % (no.name, nomes))


def passo(app, nome, papel=None):
    no = esperar(lambda: no_chamado(app, nome, papel))
    if not no:
        sair("não achei %r entre %r" % (nome, [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:80]))
    apertar(no)


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Personalizar") else None)(aplicativo()))
if not app:
    sair("o programa não apareceu no barramento de acessibilidade")
passo(app, "Personalizar", "push button")
if not esperar(lambda: no_chamado(app, "Habilidades", "heading")):
    sair("o hub não abriu no título Habilidades: %r" % [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:120])

secoes = ("Plugins", "Habilidades", "Conexões", "Servidores MCP")
for nome in secoes:
    if not (no_chamado(app, nome, "push button") or no_chamado(app, nome, "page tab")):
        falhas.append("falta a seção %r" % nome)
aberta = no_chamado(app, "Habilidades", "push button") or no_chamado(app, "Habilidades", "page tab")
if aberta and not aberta.getState().contains(pyatspi.STATE_SELECTED):
    falhas.append("a seção aberta não está marcada como selecionada")
nos = list(mostrados(app))
if not any(n.name == "Instalados" for n in nos):
    falhas.append("falta a lista dos instalados")
if not any(n.name == "Buscar habilidades" and n.getRoleName() in ("text", "entry") for n in nos):
    falhas.append("falta o campo de busca: %r" % [(n.name, n.getRoleName()) for n in nos if n.getRoleName() in ("text", "entry")])
for nome in ("Atualizar", "Adicionar"):
    if not any(n.name == nome and n.getRoleName() in ("push button", "button menu") for n in nos):
        falhas.append("falta o botão %r" % nome)
for b in (n for n in nos if n.getRoleName() == "push button"):
    if not any(c.isalpha() for c in b.name):
        falhas.append("botão sem nome em palavras: %r" % b.name)

passo(app, "Plugins", "push button" if no_chamado(app, "Plugins", "push button") else "page tab")
if not esperar(lambda: no_chamado(app, "Plugins", "heading")):
    falhas.append("a seção Plugins não abriu")
elif not esperar(lambda: any(n.name.startswith("Meus plugins") for n in mostrados(app)), 10):
    falhas.append("a seção Plugins não mostra Meus plugins")

if falhas:
    print("personalizar: " + "; ".join(falhas))
    sys.exit(1)
print("personalizar: ok")
