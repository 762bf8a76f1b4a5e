#!/usr/bin/python3
# The administration screens of the shipped program as a screen reader user
# meets them over the accessibility bus, with real X keys for the typing.
#   leitor_administracao.py PID PASSO [ARGS]... [PASSO [ARGS]...]...
# Steps, run in order:
#   entrar EMAIL SENHA       from the welcome screen, until the chat page
#   trilho TITULO|TITULO|... the rail's plan badge opens the pop-up, whose
#                            "Administração" heading is followed by exactly
#                            these entries, in this order
#   sem-trilho               the badge names no administration and opens
#                            no such heading
#   escolher TITULO          picks that entry of the open pop-up
#   mostra TEXTO             something on screen is named TEXTO
#   contem TEXTO             something on screen is named with TEXTO in it
#   nao_mostra TEXTO         nothing on screen is named TEXTO (now, and for
#                            as long as the page takes to settle)
#   comeca PREFIXO N         at least N things on screen are named PREFIXO…
#   nenhum PREFIXO           nothing on screen is named PREFIXO…
#   apertar NOME             presses the last button or row of that name
#   digitar CAMPO TEXTO      types TEXTO into the field of that name
#   linhas DESCRICAO N       exactly N list rows whose description holds
#                            DESCRICAO (the account list's rows)
#   escape                   the Escape key
#   ler PREFIXO              prints what is named PREFIXO…, as read
# Prints what is wrong and exits 1, or prints "administracao: ok".
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, visiveis

leitor = Leitor("administracao", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar

pid = sys.argv[1]
passos = sys.argv[2:]
app = None


def teclar(*teclas):
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)
    subprocess.run(["xdotool"] + list(teclas), check=True)


def campo_com(no):
    t = no.queryText()
    return t.getText(0, t.characterCount)


def focar(no, antes=None):
    if not no.queryComponent().grabFocus() and antes is not None:
        focar(antes)
        teclar("key", "--clearmodifiers", "Tab")
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % no.name)


def digitar(no, texto, antes=None, conferir=True):
    focar(no, antes)
    teclar("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    teclar("type", "--delay", "15", "--clearmodifiers", texto)
    if conferir and not esperar(lambda: campo_com(no) == texto, 10):
        sair("o campo %r ficou com %r, não %r" % (no.name, campo_com(no), texto))


def nomes(prefixo):
    return [n.name for n in mostrados(app) if n.name and n.name.startswith(prefixo)]


def selo():
    for n in mostrados(app):
        if n.getRoleName() == "push button" and n.name and n.name.startswith("Administração · "):
            return n
    return None


def entradas_do_menu():
    """The entries after the open pop-up's "Administração" heading, in
    reading order; None while no such heading is shown. The pop-up's rows
    are menu items, the headings too."""
    cabeca = next((n for n in visiveis(app) if n.name == "Administração" and
                   n.getRoleName() in ("heading", "menu item")), None)
    if cabeca is None or cabeca.parent is None:
        return None
    r, depois = [], False
    for n in cabeca.parent:
        if n is None:
            continue
        if n == cabeca:
            depois = True
        elif depois and n.name and n.getRoleName() == "menu item":
            r.append(n.name)
    return r


def trilho(titulos):
    s = esperar(selo, 30)
    if not s:
        sair("o selo do trilho não diz Administração")
    apertar(s)
    lidas = esperar(lambda: entradas_do_menu() or None, 10)
    if lidas != titulos:
        sair("o menu da administração leu %r, não %r" % (lidas, titulos))


def sem_trilho():
    if not esperar(lambda: no_chamado(app, "Conta e configurações", "push button") and not selo(), 30):
        sair("o selo ainda diz Administração")
    for n in mostrados(app):
        if n.getRoleName() == "push button" and n.name and n.name.startswith("Plano atual"):
            apertar(n)
            break
    if esperar(lambda: entradas_do_menu() is not None, 2):
        sair("o menu da administração abriu para quem não é administrador")


def escolher(titulo):
    item = esperar(lambda: next((n for n in visiveis(app) if n.name == titulo and
                                 n.getRoleName() == "menu item"), None), 10)
    if not item:
        sair("o menu não tem %r" % titulo)
    apertar(item)


def apertavel(nome):
    achados = esperar(lambda: [n for n in mostrados(app) if n.name == nome and
                               n.getRoleName() in ("push button", "list item", "radio button", "toggle button",
                                                   "check box", "menu item")], 20)
    if not achados:
        sair("não achei %r para apertar" % nome)
    return achados[-1]


def linhas(descricao):
    return [n.name for n in mostrados(app) if n.getRoleName() == "list item" and descricao in (n.description or "")]


app = esperar(lambda: aplicativo(pid), 30)
if not app:
    print("administracao: o programa não apareceu no barramento de acessibilidade", flush=True)
    sys.exit(1)

i = 0
while i < len(passos):
    p = passos[i]
    if p == "entrar":
        leitor.entrar(pid, passos[i + 1], passos[i + 2])
        i += 3
    elif p == "trilho":
        trilho(passos[i + 1].split("|"))
        i += 2
    elif p == "sem-trilho":
        sem_trilho()
        i += 1
    elif p == "escolher":
        escolher(passos[i + 1])
        i += 2
    elif p == "mostra":
        achar(passos[i + 1], None, 30)
        i += 2
    elif p == "contem":
        if not esperar(lambda: any(passos[i + 1] in (n.name or "") for n in mostrados(app)), 30):
            sair("nada na tela diz %r" % passos[i + 1])
        i += 2
    elif p == "nao_mostra":
        if esperar(lambda: no_chamado(app, passos[i + 1]), 1):
            sair("a tela mostra %r" % passos[i + 1])
        i += 2
    elif p == "comeca":
        n = int(passos[i + 2])
        if not esperar(lambda: len(nomes(passos[i + 1])) >= n, 30):
            sair("menos de %d com %r: %r" % (n, passos[i + 1], nomes(passos[i + 1])))
        i += 3
    elif p == "nenhum":
        if not esperar(lambda: not nomes(passos[i + 1]), 20):
            sair("ainda há %r" % nomes(passos[i + 1]))
        i += 2
    elif p == "apertar":
        apertar(apertavel(passos[i + 1]))
        i += 2
    elif p == "digitar":
        digitar(achar(passos[i + 1], "text"), passos[i + 2])
        i += 3
    elif p == "linhas":
        n = int(passos[i + 2])
        if not esperar(lambda: len(linhas(passos[i + 1])) == n, 20):
            sair("%d linhas com %r, não %d: %r" % (len(linhas(passos[i + 1])), passos[i + 1], n, linhas(passos[i + 1])))
        i += 3
    elif p == "escape":
        teclar("key", "--clearmodifiers", "Escape")
        i += 1
    elif p == "ler":
        print("administracao: %r" % nomes(passos[i + 1]), flush=True)
        i += 2
    else:
        sair("passo desconhecido %r" % p)
print("administracao: ok", flush=True)
