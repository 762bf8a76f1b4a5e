#!/usr/bin/python3
# The messenger's team in the shipped program, as a screen reader user:
#   leitor_mensageiro_equipe.py secao PID CABECALHO [recolher | abrir NOME]
#       waits for the conversation list's "Mensagens" header whose name
#       starts with CABECALHO and prints it and what follows it (the rows
#       through "Abrir Mensagens"; collapsed, the next six); "recolher"
#       collapses it by keyboard (Enter on the header); "abrir" opens it if
#       needed and presses the row whose name starts with NOME, then waits for
#       that conversation's heading on the messenger page; CABECALHO "-"
#       waits until nothing of the section is left
#   leitor_mensageiro_equipe.py contas PID
#       opens "Contas e equipe" from the messenger page by keyboard (the
#       focus on the button, Enter) and prints what the sheet reads
#   leitor_mensageiro_equipe.py pessoas PID BOTAO [dar NOME PAPEL | adicionar NOME | tirar NOME]
#       opens the people sheet of the card whose people button reads BOTAO,
#       prints its tiles, the buttons it offers and, for a menu it opens, its
#       entries; the change asked for waits for its tile to follow; Escape
#       closes the sheet
#   leitor_mensageiro_equipe.py renomear PID N NOME   the Nth "Renomear"
#       (from 1), NOME typed with real keys, "Salvar", the card reading it
#   leitor_mensageiro_equipe.py sair PID N FIM   the Nth "Sair desta caixa",
#       its question printed and answered "Sair"; waits for FIM on the screen
#       (a notice's sentence, or "-" for the number of cards to drop)
#   leitor_mensageiro_equipe.py atribuir PID CONVERSA ESCOLHA ESPERADO
#       closes the sheets, opens CONVERSA (a row's name prefix) on the
#       messenger page, "Mais", "Atribuir a alguém", prints the options,
#       presses ESCOLHA and waits for the header's line to read ESPERADO
#       ("-": no "Atribuída" in it)
#   leitor_mensageiro_equipe.py emoji PID NOME   in the open conversation
#       types "Oi mundo", selects "mundo" by keyboard, opens "Emoji", prints
#       the names it reads and presses NOME; prints the field
# Every line read is printed as "equipe: <what>: <json>". Prints what is wrong
# and exits 1, or prints "equipe: ok".
import json
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, xdo

leitor = Leitor("equipe", lambda: app)
apertar = leitor.apertar


sair = leitor.sair


def achar(nome, papel=None, segundos=20.0):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        sair("não achei %r (%s)" % (nome, papel))
    return no


def dizer(o_que, valor):
    print("equipe: %s: %s" % (o_que, json.dumps(valor, ensure_ascii=False)), flush=True)


def programa(pid):
    global app
    app = esperar(lambda: aplicativo(pid), 30)
    if not app:
        print("equipe: o programa não está no barramento de acessibilidade")
        sys.exit(1)
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    xdo("windowfocus", "--sync", janela)


def focado(no):
    try:
        return no.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def por_teclado(no, tecla="Return"):
    """The focus moved to `no` as a screen reader moves it, then a real key."""
    no.queryComponent().grabFocus()
    if not esperar(lambda: focado(no), 5):
        sair("%r não recebeu o foco" % no.name)
    xdo("key", "--clearmodifiers", tecla)


TOCAVEIS = ("push button", "list item", "menu item")


def todos(raiz, papel=None, comeca=""):
    """Named nodes under `raiz` whose name starts with `comeca`; `papel` a
    role, or "tocavel" for anything a press acts on."""
    def serve(n):
        return papel is None or n.getRoleName() == papel or (papel == "tocavel" and n.getRoleName() in TOCAVEIS)
    return [n for n in mostrados(raiz) if n.name and n.name.startswith(comeca) and serve(n)]


def nomes(raiz, papel=None, comeca=""):
    return [n.name for n in todos(raiz, papel, comeca)]


def o_primeiro(papel, comeca, segundos=20):
    no = esperar(lambda: (todos(app, papel, comeca) or [None])[0], segundos)
    if not no:
        sair("não achei %r (%s)" % (comeca, papel))
    return no


def sumiu(nome, papel=None, comeca=False, segundos=10):
    def fora():
        return not (todos(app, papel, nome) if comeca else no_chamado(app, nome, papel))
    if not esperar(fora, segundos):
        sair("%r não saiu da tela" % nome)


def pagina_de_mensagens():
    """The rail's "Mensagens" ("Mensagens (2)" with unread), not the list's section."""
    botao = esperar(lambda: [n for n in todos(app, "push button", "Mensagens")
                             if n.name == "Mensagens" or n.name.startswith("Mensagens (")], 20)
    if not botao:
        sair("sem o botão Mensagens do trilho")
    apertar(botao[0])


def fechar_folhas():
    for titulo in ("Atribuir a alguém", "Equipe da caixa", "Contas e equipe"):
        for _ in range(3):
            if not todos(app, "dialog", titulo):
                break
            xdo("key", "--clearmodifiers", "Escape")
            esperar(lambda: not todos(app, "dialog", titulo), 3)


# ---- the list's section -------------------------------------------------------------------------

def titulo_da_conversa(nome, segundos=20):
    """The open conversation's title, read as a heading (or as the text it is)."""
    no = esperar(lambda: [n for n in mostrados(app) if n.name == nome and n.getRoleName() in ("heading", "label")], segundos)
    if not no:
        sair("a conversa %r não abriu" % nome)
    return no[0]


def filas_da_secao(cab):
    """What follows the header in reading order, through "Abrir Mensagens";
    collapsed (no such button), the next six things read."""
    depois = nomes(app, "tocavel")
    depois = depois[depois.index(cab.name) + 1:] if cab.name in depois else []
    if "Abrir Mensagens" in depois:
        return depois[:depois.index("Abrir Mensagens") + 1]
    return depois[:6]


def secao(cabecalho, acao):
    if cabecalho == "-":
        # No account: no header, no rows, no button of the section.
        if not esperar(lambda: not todos(app, "tocavel", "Mensagens, ") and not todos(app, "tocavel", "Abrir Mensagens"), 20):
            sair("a seção ficou: %r" % nomes(app, "tocavel", "Mensagens, "))
        return
    cab = o_primeiro("tocavel", "Mensagens, ", 30)
    if not esperar(lambda: cab.name.startswith(cabecalho), 20):
        sair("o cabeçalho lê %r" % cab.name)
    dizer("cabecalho", cab.name)
    dizer("filas", filas_da_secao(cab))
    if not acao:
        return
    if acao[0] == "recolher":
        if cab.name.endswith(", aberta"):
            por_teclado(cab)
        if not esperar(lambda: cab.name.endswith(", recolhida"), 10):
            sair("a seção não recolheu: %r" % cab.name)
        dizer("cabecalho", cab.name)
        dizer("filas", filas_da_secao(cab))
    elif acao[0] == "abrir":
        if cab.name.endswith(", recolhida"):
            por_teclado(cab)
            if not esperar(lambda: cab.name.endswith(", aberta"), 10):
                sair("a seção não abriu: %r" % cab.name)
            dizer("cabecalho", cab.name)
        fila = o_primeiro("tocavel", acao[1] + ", ")
        apertar(fila)
        dizer("aberta", titulo_da_conversa(acao[1]).name)


# ---- accounts and people ----------------------------------------------------------------------

def folha_de_contas():
    """The accounts sheet's node, opened from the page by keyboard when shut."""
    def aberta():
        return [n for n in todos(app, "dialog", "Contas e equipe") if n.name == "Contas e equipe"]
    if aberta():
        return aberta()[0]
    if not todos(app, "push button", "Contas e equipe"):
        pagina_de_mensagens()
    botao = achar("Contas e equipe", "push button", 20)
    por_teclado(botao)
    folha = esperar(aberta, 10)
    if not folha:
        sair("Enter em Contas e equipe não abriu a folha")
    return folha[0]


def contas(relatorio=True):
    folha = folha_de_contas()
    # The report arrives after the sheet: its share is read once it is in.
    if relatorio:
        esperar(lambda: any(t.endswith("% com a IA") and not t.startswith("0%") for t in nomes(folha)), 10)
    else:
        # Its cards are in once the first account's role is.
        esperar(lambda: any(" · " in t for t in nomes(folha)), 10)
    dizer("textos", [n.name for n in mostrados(folha) if n.name and n.getRoleName() != "push button"])
    dizer("botoes", nomes(folha, "push button"))


PAPEIS = ("Só vê", "Vê e responde", "Administra", "Tirar da caixa")


def pessoas(botao, acao):
    folha_de_contas()
    apertar(o_primeiro("push button", botao))
    lista = o_primeiro("list", "Equipe da caixa", 10)
    esperar(lambda: todos(lista, "list item"), 10)
    dizer("titulo", lista.name)
    dizer("pessoas", nomes(lista, "list item"))
    dizer("botoes", nomes(lista, "push button"))
    if acao and acao[0] in ("dar", "tirar"):
        apertar(achar("Papel de " + acao[1], "push button"))
        def entradas():
            e = [n for n in mostrados(app) if n.getRoleName() == "menu item"
                 or (n.getRoleName() == "list item" and n.name in PAPEIS)]
            # The entries may come over more than one frame; the last is always there.
            return e if any(n.name == "Tirar da caixa" for n in e) else None
        menu = esperar(entradas, 5) or []
        dizer("menu", [n.name for n in menu])
        entrada = "Tirar da caixa" if acao[0] == "tirar" else acao[2]
        apertar([n for n in menu if n.name == entrada][0] if entrada in [n.name for n in menu]
                else achar(entrada, "menu item", 1))
        if acao[0] == "tirar":
            sumiu(acao[1] + ", ", "list item", comeca=True)
        else:
            achar(acao[1] + ", " + acao[2], "list item", 10)
        dizer("pessoas", nomes(lista, "list item"))
    elif acao and acao[0] == "adicionar":
        apertar(achar("Adicionar da equipe", "push button"))
        candidatos = o_primeiro("dialog", "Adicionar da equipe", 10)
        esperar(lambda: todos(candidatos, "tocavel"), 5)
        dizer("candidatos", [n for n in nomes(candidatos, "tocavel") if n != "Cancelar"])
        apertar(todos(candidatos, "tocavel", acao[1])[0])
        achar(acao[1] + ", Vê e responde", "list item", 10)
        dizer("pessoas", nomes(lista, "list item"))
    # Left open for the test's picture; the next step shuts it.
    if acao and acao[-1] == "aberta":
        return
    fechar_pessoas()


def fechar_pessoas():
    xdo("key", "--clearmodifiers", "Escape")
    if not esperar(lambda: not todos(app, "list", "Equipe da caixa"), 5):
        sair("Escape não fechou a folha de pessoas")


def renomear(n, nome):
    folha = folha_de_contas()
    botoes = todos(folha, "push button", "Renomear")
    if len(botoes) < n:
        sair("só %d botões Renomear" % len(botoes))
    apertar(botoes[n - 1])
    campo = achar("Nome desta caixa", "text", 10)
    dizer("campo", campo.queryText().getText(0, -1))
    campo.queryComponent().grabFocus()
    if not esperar(lambda: focado(campo), 5):
        sair("o campo do nome não recebeu o foco")
    xdo("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    xdo("type", "--delay", "12", "--clearmodifiers", nome)
    esperar(lambda: campo.queryText().getText(0, -1) == nome[:60], 5)
    dizer("digitado", campo.queryText().getText(0, -1))
    apertar(achar("Salvar", "push button"))
    if nome.strip():
        achar(nome.strip()[:60], None, 10)
    else:
        # Blanks send nothing and the dialog closes.
        sumiu("Nome desta caixa", "text")


def sair_da_caixa(n, fim):
    folha = folha_de_contas()
    cartoes = len(todos(folha, "push button", "Sair desta caixa"))
    botoes = todos(folha, "push button", "Sair desta caixa")
    if len(botoes) < n:
        sair("só %d botões Sair desta caixa" % len(botoes))
    apertar(botoes[n - 1])
    pergunta = o_primeiro(None, "Sair desta caixa?", 10)
    dizer("pergunta", [x.name for x in mostrados(app) if x.name and x.name.startswith("As conversas desta caixa")])
    sim = [x for x in todos(app, "push button", "Sair") if x.name == "Sair"]
    if not sim:
        sair("sem o botão Sair da pergunta")
    apertar(sim[-1])
    sumiu(pergunta.name)
    if fim == "-":
        if not esperar(lambda: len(todos(folha_de_contas(), "push button", "Sair desta caixa")) == cartoes - 1, 10):
            sair("o cartão ficou")
    else:
        achar(fim, None, 10)
        dizer("aviso", fim)
    dizer("botoes", nomes(folha_de_contas(), "push button"))


# ---- assigning ----------------------------------------------------------------------------------

def atribuir(conversa, escolha, esperado):
    fechar_folhas()
    if not esperar(lambda: [n for n in mostrados(app) if n.name == conversa and n.getRoleName() in ("heading", "label")], 1):
        if not todos(app, "list item", conversa):
            pagina_de_mensagens()
        apertar(o_primeiro("list item", conversa + ", ", 20))
    titulo = titulo_da_conversa(conversa, 10)
    apertar(achar("Mais", "push button"))
    apertar(o_primeiro("tocavel", "Atribuir a alguém", 5))
    lista = o_primeiro("list", "Atribuir a alguém", 10)
    esperar(lambda: "Ninguém (tirar atribuição)" in nomes(lista, "tocavel"), 10)
    dizer("opcoes", nomes(lista, "tocavel"))
    apertar([n for n in todos(lista, "tocavel") if n.name == escolha][0])
    linha = titulo.parent

    def lida():
        textos = [n.name for n in mostrados(linha) if n.name and n.getRoleName() == "label"]
        if esperado == "-":
            return textos if not any("Atribuída" in t for t in textos) else None
        return textos if any(t.endswith(esperado) for t in textos) else None
    textos = esperar(lida, 15)
    if not textos:
        sair("o cabeçalho lê %r" % [n.name for n in mostrados(linha) if n.name])
    dizer("cabecalho", textos)


# ---- emoji --------------------------------------------------------------------------------------

def emoji(nome):
    campo = achar("Mensagem", "text", 10)
    campo.queryComponent().grabFocus()
    if not esperar(lambda: focado(campo), 5):
        sair("o campo não recebeu o foco")
    xdo("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    xdo("type", "--delay", "12", "--clearmodifiers", "Oi mundo")
    if not esperar(lambda: campo.queryText().getText(0, -1) == "Oi mundo", 5):
        sair("o campo lê %r" % campo.queryText().getText(0, -1))
    xdo("key", "--clearmodifiers", "shift+ctrl+Left")
    apertar(achar("Emoji", "push button"))
    folha = esperar(lambda: [n for n in mostrados(app) if n.name == "Emoji" and n.getRoleName() != "push button"
                             and len(todos(n, "tocavel")) >= 24], 10)
    if not folha:
        sair("a folha de emoji não abriu")
    dizer("emoji", nomes(folha[0], "tocavel"))
    apertar([n for n in todos(folha[0], "tocavel") if n.name == nome][0])
    if not esperar(lambda: not campo.queryText().getText(0, -1).endswith("mundo"), 5):
        sair("o emoji não entrou: %r" % campo.queryText().getText(0, -1))
    dizer("campo", campo.queryText().getText(0, -1))


def main():
    modo, pid = sys.argv[1], sys.argv[2]
    programa(pid)
    if modo == "secao":
        secao(sys.argv[3], sys.argv[4:])
    elif modo == "contas":
        contas(sys.argv[3:] != ["sem-relatorio"])
    elif modo == "fechar-pessoas":
        fechar_pessoas()
    elif modo == "pessoas":
        pessoas(sys.argv[3], sys.argv[4:])
    elif modo == "renomear":
        renomear(int(sys.argv[3]), sys.argv[4])
    elif modo == "sair":
        sair_da_caixa(int(sys.argv[3]), sys.argv[4])
    elif modo == "emoji":
        emoji(sys.argv[3])
    elif modo == "atribuir":
        atribuir(sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        sair("modo desconhecido %r" % modo)
    print("equipe: ok", flush=True)


main()
