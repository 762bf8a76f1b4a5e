#!/usr/bin/python3
# The messenger's inbox and a conversation in the shipped program, walked as
# a screen reader user and a pointer user do:
#   leitor_caixa_de_mensagens.py PID PASSOS
# PASSOS is a JSON list of steps, each a list [name, args...], run in order:
#   ["trilho"]                       presses the rail's "Mensagens"
#   ["rail", NOME]                   presses the rail's button NOME ("Início")
#   ["linhas", ROTULO, N]            waits for N rows in "Conversas" (0: the
#                                    list gone) and prints their names
#   ["pilulas", ROTULO]              prints the pills: [name, checked]
#   ["pilula", NOME]                 presses the pill named NOME (or "NOME, n")
#   ["conta", ROTULO, ESCOLHA]       opens "Conta", prints its entries and
#                                    presses the one that ends with ESCOLHA
#   ["texto", ROTULO, PREFIXO]       waits for a text starting with PREFIXO
#                                    and prints it
#   ["buscar", ROTULO, TEXTO, N, PRIMEIRO] types TEXTO into the search field
#                                    and prints the N rows of "Resultados", the
#                                    first starting with PRIMEIRO
#   ["limpar_busca"]                 empties the search field with Escape
#   ["largura", W]                   makes the window W pixels wide
#   ["abrir", NOME]                  presses the row whose name starts with NOME
#   ["aberta", ROTULO, NOME]         waits for the conversation NOME's title;
#                                    prints whether the list shows beside it
#                                    and how many "Voltar" buttons show (the
#                                    title bar's, and a pushed page's)
#   ["botao", NOME]                  presses the button named NOME
#   ["menu", ENTRADA]                presses "Mais", then ENTRADA
#   ["baloes", ROTULO, PADRAO]       waits for a bubble containing PADRAO in
#                                    "Mensagens" and prints every line of it
#   ["menu_do_balao", ROTULO, PADRAO] right-clicks the bubble containing
#                                    PADRAO with the real pointer and prints
#                                    its menu's entries
#   ["menu_pelo_leitor", ROTULO, PADRAO] presses the bubble containing
#                                    PADRAO through the bus, prints its menu's
#                                    entries, closes it with Escape (the focus
#                                    back on the bubble), opens it again with
#                                    the menu key and prints them, and closes it
#   ["item", NOME]                   presses the menu entry NOME
#   ["digitar", CAMPO, TEXTO]        types TEXTO with real keys into the field CAMPO
#   ["tecla", TECLA]                 one real key ("Return", "Escape")
#   ["campo", ROTULO, CAMPO]         prints the field CAMPO's text
#   ["dialogo", ROTULO, TITULO]      waits for the dialog TITULO and prints its texts
#   ["sem_dialogo", TITULO]          waits until the dialog TITULO is gone
#   ["lugar", ROTULO, PADRAO]        prints [x, y, w, h] of the bubble
#                                    containing PADRAO and of its list
#   ["sob_o_texto", ROTULO, PREFIXO] prints the bottom of the text starting
#                                    with PREFIXO and the top of the first row
#                                    of "Conversas"
#   ["foto", ARQUIVO]                photographs the display ($VEXORA_CAPTURA)
# Every reading is printed as "caixa: ROTULO: <json>". Prints what is wrong
# and exits 1, or prints "caixa: ok".
import json
import os
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, xdo

app = None
leitor = Leitor("caixa", lambda: app)
sair, apertar = leitor.sair, leitor.apertar
janela = None


def dizer(o_que, valor):
    print("caixa: %s: %s" % (o_que, json.dumps(valor, ensure_ascii=False)), flush=True)


def todos(raiz, papel=None, comeca=""):
    return [n for n in mostrados(raiz)
            if n.name and n.name.startswith(comeca) and (papel is None or n.getRoleName() == papel)]


def lista(nome, segundos=20):
    no = esperar(lambda: ([n for n in todos(app, "list") if n.name == nome] or [None])[0], segundos)
    if not no:
        sair("sem a lista %r" % nome)
    return no


def linhas_de(nome):
    no = ([n for n in todos(app, "list") if n.name == nome] or [None])[0]
    return [n.name for n in todos(no, "list item")] if no else []


def botao(nome, raiz=None, segundos=20):
    """The last shown button of that name: the page's comes after the
    window's chrome, a dialog's after the page."""
    no = esperar(lambda: ([None] + [n for n in todos(raiz or app, "push button") if n.name == nome])[-1], segundos)
    if not no:
        sair("sem o botão %r" % nome)
    return no


def campo(nome):
    no = esperar(lambda: no_chamado(app, nome, "text"), 10)
    if not no:
        sair("sem o campo %r" % nome)
    return no


def texto_de(no):
    return no.queryText().getText(0, -1)


def trilho():
    b = esperar(lambda: [n for n in todos(app, "push button", "Mensagens")
                         if n.name == "Mensagens" or n.name.startswith("Mensagens (")], 20)
    if not b:
        sair("sem o botão Mensagens do trilho")
    apertar(b[0])
    lista("Conversas")


def rail(nome):
    b = esperar(lambda: ([n for n in mostrados(no_chamado(app, "Navegação")) if n.name == nome
                          and n.getRoleName() == "push button"] or [None])[0], 20)
    if not b:
        sair("sem o botão %r do trilho" % nome)
    apertar(b)
    if not esperar(lambda: not linhas_de("Conversas"), 10):
        sair("a caixa não saiu com %r" % nome)


def linhas(rotulo, n):
    n = int(n)
    if n == 0:
        if not esperar(lambda: not linhas_de("Conversas"), 10):
            sair("a lista ainda mostra %r" % linhas_de("Conversas"))
        dizer(rotulo, [])
        return
    lidas = esperar(lambda: (lambda l: l if len(l) == n else None)(linhas_de("Conversas")), 20)
    if not lidas:
        sair("esperava %d linhas, li %r" % (n, linhas_de("Conversas")))
    dizer(rotulo, lidas)


def pilulas(rotulo):
    dizer(rotulo, [[n.name, n.getState().contains(pyatspi.STATE_CHECKED)] for n in pilulas_de()])


def pilulas_de():
    return [n for n in todos(lista("Filtros")) if n.getRoleName() == "radio button"]


def pilula(nome):
    no = esperar(lambda: ([n for n in pilulas_de() if n.name == nome or n.name.startswith(nome + ", ")] or [None])[0], 10)
    if not no:
        sair("sem a pílula %r" % nome)
    apertar(no)
    if not esperar(lambda: any((n.name == nome or n.name.startswith(nome + ", ")) and n.getState().contains(pyatspi.STATE_CHECKED)
                               for n in pilulas_de()), 5):
        sair("a pílula %r não ficou escolhida" % nome)


def conta(rotulo, escolha):
    apertar(botao("Conta"))
    if not esperar(lambda: todos(app, "menu item"), 10):
        sair("o menu Conta não abriu")
    # The chosen account is the entry heard as checked.
    dizer(rotulo, [("✓ " if n.getState().contains(pyatspi.STATE_CHECKED) else "") + n.name
                   for n in todos(app, "menu item")])
    alvo = [n for n in todos(app, "menu item") if n.name == escolha]
    if not alvo:
        sair("o menu não tem %r" % escolha)
    apertar(alvo[0])
    if not esperar(lambda: not todos(app, "menu item"), 10):
        sair("o menu Conta não fechou")


def texto(rotulo, prefixo):
    achado = esperar(lambda: [n.name for n in mostrados(app) if n.name and n.name.startswith(prefixo)
                              and n.getRoleName() in ("label", "static", "heading")], 20)
    if not achado:
        sair("sem o texto %r" % prefixo)
    dizer(rotulo, achado[0])


def buscar(rotulo, o_que, n, primeiro):
    leitor.digitar(campo("Buscar conversa ou mensagem"), o_que)
    n = int(n)
    # The results of the query before stay until the pause's reload.
    lidas = esperar(lambda: (lambda l: l if len(l) == n and l[0].startswith(primeiro) else None)(linhas_de("Resultados")), 20)
    if not lidas:
        sair("esperava %d resultados de %r, li %r" % (n, o_que, linhas_de("Resultados")))
    dizer(rotulo, lidas)


def limpar_busca():
    leitor.focar(campo("Buscar conversa ou mensagem"))
    xdo("key", "--clearmodifiers", "Escape")
    if not esperar(lambda: linhas_de("Conversas"), 10):
        sair("a lista não voltou sem a busca")


def largura(w):
    w = int(w)
    xdo("windowsize", "--sync", janela, str(w), "900")
    if not esperar(lambda: app[0] is not None and app[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] == w, 15):
        sair("a janela não ficou com %d de largura" % w)


def abrir(nome):
    no = esperar(lambda: (todos(lista("Conversas"), "list item", nome + ", ") or [None])[0], 20)
    if not no:
        sair("sem a conversa %r em %r" % (nome, linhas_de("Conversas")))
    apertar(no)


def titulo(nome):
    return esperar(lambda: [n for n in mostrados(app) if n.name == nome and n.getRoleName() == "heading"], 20)


def aberta(rotulo, nome):
    if not titulo(nome):
        sair("a conversa %r não abriu" % nome)
    # The pushed page takes the list's place a moment after its title shows.
    esperar(lambda: bool(linhas_de("Conversas")) == (voltar() < 2), 5)
    dizer(rotulo, {"lado": bool(linhas_de("Conversas")), "voltar": voltar()})


def voltar():
    """The "Voltar" buttons shown: the title bar's, and a pushed page's."""
    return len([n for n in todos(app, "push button") if n.name == "Voltar"])


def menu(entrada):
    apertar(botao("Mais"))
    item(entrada)


def item(nome):
    no = esperar(lambda: ([n for n in todos(app, "menu item") if n.name == nome] or [None])[0], 10)
    if not no:
        sair("sem a entrada %r: %r" % (nome, [n.name for n in todos(app, "menu item")]))
    apertar(no)
    if not esperar(lambda: not todos(app, "menu item"), 10):
        sair("o menu não fechou")


def baloes(rotulo, padrao):
    if not esperar(lambda: any(padrao in t for t in linhas_da_conversa()), 20):
        sair("sem o balão %r: %r" % (padrao, linhas_da_conversa()))
    dizer(rotulo, linhas_da_conversa())


def linhas_da_conversa():
    no = ([n for n in todos(app, "list") if n.name == "Mensagens"] or [None])[0]
    return [n.name for n in mostrados(no) if n is not no and n.name] if no else []


def balao(padrao):
    no = esperar(lambda: ([n for n in mostrados(lista("Mensagens")) if n.name and padrao in n.name
                           and n.getRoleName() in ("label", "static")] or [None])[0], 20)
    if not no:
        sair("sem o balão %r" % padrao)
    return no


def menu_do_balao(rotulo, padrao):
    x, y, w, h = balao(padrao).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # The bubble stands at one side of its row: its text is near the row's edge.
    lado = [n for n in mostrados(lista("Mensagens")) if n.name and padrao in n.name][0]
    alvo_x = x + 40 if not lado.name.startswith("Você: ") else x + w - 40
    xdo("mousemove", "--sync", str(alvo_x), str(y + h // 2), "click", "3")
    if not esperar(lambda: todos(app, "menu item"), 10):
        sair("o menu do balão não abriu")
    dizer(rotulo, [n.name for n in todos(app, "menu item")])


def menu_pelo_leitor(rotulo, padrao):
    no = balao(padrao)
    entradas = []
    for abrir in (lambda: leitor.apertar(no), lambda: xdo("key", "--clearmodifiers", "Menu")):
        abrir()
        if not esperar(lambda: todos(app, "menu item"), 10):
            sair("o menu do balão %r não abriu (%d)" % (padrao, len(entradas)))
        entradas.append([n.name for n in todos(app, "menu item")])
        xdo("key", "--clearmodifiers", "Escape")
        if not esperar(lambda: not todos(app, "menu item") and no.getState().contains(pyatspi.STATE_FOCUSED), 10):
            sair("o foco não voltou ao balão %r" % padrao)
    dizer(rotulo, entradas)


def digitar(nome, o_que):
    no = campo(nome)
    leitor.digitar(no, o_que)
    if not esperar(lambda: texto_de(no) == o_que, 10):
        sair("o campo %r lê %r" % (nome, texto_de(no)))


def dialogo(rotulo, titulo_do_dialogo):
    d = esperar(lambda: [n for n in todos(app, "dialog") if n.name == titulo_do_dialogo], 10)
    if not d:
        sair("sem o diálogo %r" % titulo_do_dialogo)
    dizer(rotulo, [n.name for n in mostrados(d[0]) if n.name and n.getRoleName() in ("label", "static")])


def sem_dialogo(titulo_do_dialogo):
    if not esperar(lambda: not [n for n in todos(app, "dialog") if n.name == titulo_do_dialogo], 10):
        sair("o diálogo %r ficou" % titulo_do_dialogo)


def lugar(rotulo, padrao):
    b = balao(padrao).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    lst = lista("Mensagens").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    dizer(rotulo, [[b.x, b.y, b.width, b.height], [lst.x, lst.y, lst.width, lst.height]])


def sob_o_texto(rotulo, prefixo):
    achado = esperar(lambda: [n for n in mostrados(app) if n.name and n.name.startswith(prefixo)
                              and n.getRoleName() in ("label", "static", "heading")], 20)
    linhas_ = [n for n in mostrados(lista("Conversas")) if n.getRoleName() == "list item"]
    if not achado or not linhas_:
        sair("sem o texto %r ou sem linhas" % prefixo)
    t = achado[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    dizer(rotulo, [t.y + t.height, min(n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y for n in linhas_)])


def main():
    global app, janela
    pid = sys.argv[1]
    app = esperar(lambda: aplicativo(pid), 30)
    if not app:
        print("caixa: o programa não está no barramento de acessibilidade")
        sys.exit(1)
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    xdo("windowfocus", "--sync", janela)
    passos = {
        "trilho": trilho, "rail": rail, "linhas": linhas, "pilulas": pilulas, "pilula": pilula, "conta": conta,
        "texto": texto, "buscar": buscar, "limpar_busca": limpar_busca, "largura": largura, "abrir": abrir,
        "aberta": aberta, "botao": lambda nome: apertar(botao(nome)), "menu": menu, "baloes": baloes,
        "menu_do_balao": menu_do_balao, "menu_pelo_leitor": menu_pelo_leitor, "item": item, "digitar": digitar,
        "tecla": lambda tecla: xdo("key", "--clearmodifiers", tecla),
        "campo": lambda rotulo, nome: dizer(rotulo, texto_de(campo(nome))),
        "dialogo": dialogo, "sem_dialogo": sem_dialogo, "lugar": lugar, "sob_o_texto": sob_o_texto,
        "foto": lambda arquivo: subprocess.run([os.environ["VEXORA_CAPTURA"], arquivo], check=True),
    }
    for passo in json.loads(sys.argv[2]):
        if passo[0] not in passos:
            sair("passo desconhecido %r" % passo[0])
        passos[passo[0]](*[str(a) for a in passo[1:]])
    print("caixa: ok", flush=True)


main()
