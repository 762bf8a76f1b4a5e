#!/usr/bin/python3
# Reads the running program's window as a screen reader does, over the
# accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS, and presses
# buttons through their accessible action. Prints what is wrong and exits 1,
# or prints "leitor: ok".
import sys

import pyatspi

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

falhas = []


def botao(app, nome):
    for no in mostrados(app):
        if no.getRoleName() == "push button" and no.name == nome:
            return no
    return None


def focado(app):
    """The focused control: the innermost node of the focus chain (its
    panels and scopes say they are focused too)."""
    r = None
    for no in mostrados(app):
        if no.getState().contains(pyatspi.STATE_FOCUSED):
            r = no.name
    return r


def apertar(no):
    if fazer_acao(no, ("Press",)) is not None:
        falhas.append("sem ação Press: %r" % no.name)


app = esperar(lambda: (lambda a: a if a and botao(a, "Fechar janela") else None)(aplicativo()))
if not app:
    print("leitor: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)

nos = list(mostrados(app))
botoes = [n for n in nos if n.getRoleName() == "push button"]
rotulos = [n.name for n in nos if n.getRoleName() in ("label", "heading")]
for b in botoes:
    if not any(c.isalpha() for c in b.name):
        falhas.append("botão sem nome em palavras: %r" % b.name)
# A glyph drawn inside a control is not read out on its own.
for r in rotulos:
    if r and not any(c.isalnum() for c in r):
        falhas.append("símbolo exposto como texto: %r" % r)
for nome in ("Minimizar", "Maximizar", "Fechar janela", "Permissões"):
    if not botao(app, nome):
        falhas.append("falta o botão %r" % nome)
for texto in ("Zade Vexora IA", "Converse, mande uma foto, peça para procurar na internet. Sem cadastro para começar."):
    if texto not in rotulos:
        falhas.append("texto não exposto: %r" % texto)
if not any(r.startswith("Versão ") or (r.startswith("v") and r[1:2].isdigit()) for r in rotulos):
    falhas.append("versão não exposta: %r" % rotulos)
if esperar(lambda: focado(app) == "Começar a conversar", 5) is None:
    falhas.append("foco no início: %r" % focado(app))

# About: opened from the Help menu by press actions, read, closed by "Fechar".
ajuda = no_chamado(app, "Ajuda")
if not ajuda:
    falhas.append("falta o menu Ajuda")
else:
    apertar(ajuda)
    sobre = esperar(lambda: no_chamado(app, "Sobre o Vexora"), 5)
    if not sobre:
        falhas.append("o menu Ajuda não abriu pela ação Press")
    else:
        apertar(sobre)
fechar = esperar(lambda: botao(app, "Fechar"))
if not fechar:
    falhas.append("o diálogo Sobre não abriu pela ação Press")
else:
    if esperar(lambda: focado(app) == "Fechar", 3) is None:
        falhas.append("foco no diálogo Sobre: %r" % focado(app))
    textos = [n.name for n in mostrados(app) if n.getRoleName() == "label"]
    if "Seu espaço de conversa, código e ferramentas de IA." not in textos:
        falhas.append("texto do Sobre não exposto: %r" % textos)
    apertar(fechar)
    if esperar(lambda: botao(app, "Fechar") is None, 5) is None:
        falhas.append("o diálogo Sobre não fechou pela ação Press")
    elif esperar(lambda: focado(app) == "Ajuda", 3) is None:
        falhas.append("foco depois do Sobre: %r" % focado(app))

if falhas:
    print("leitor:\n" + "\n".join(falhas))
    sys.exit(1)
print("leitor: ok")
