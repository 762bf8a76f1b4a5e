#!/usr/bin/python3
# The account's other data in the shipped program, as a screen reader user
# acts on it over the accessibility bus: signing in, the memory page (each
# memory read with its state and its switch, one typed in with real X keys,
# forgotten after its question), "Sincronizar com a conta" and the sentence
# the page says after it.
#   leitor_dados.py PID PASSO [ARGS]... [PASSO [ARGS]...]...
# Steps, run in order:
#   entrar EMAIL SENHA      from the welcome screen, until the chat page
#   memoria                 opens "Memória" through the settings
#   lembrar TEXTO           "Lembrar", the text typed, "Salvar"
#   ver TEXTO ESTADO        a memory of that text whose state line holds ESTADO
#   sem TEXTO               no memory of that text, after the page's merge
#   esquecer TEXTO          its "Apagar esta lembrança", then "Esquecer"
#   sincronizar             "Sincronizar com a conta"
#   aviso TEXTO             the page says a sentence that holds TEXTO
#   ler                     prints every memory with its state and switch
#   mcp                     opens "Personalizar", then "Servidores MCP"
#   mcp_remoto NOME URL TOKEN  a server by address with its token, saved
#   mcp_local NOME COMANDO  a server by command on this computer, saved
#   mcp_ver NOME ESTADO     its row reads "NOME, ..." holding ESTADO
#   mcp_sem NOME            no row of that name
#   mcp_sincronizar         "Sincronizar agora"
#   mcp_remover NOME        "Mais opções NOME", "Remover", then "Remover"
#   mcp_ler                 prints each server's row and the sync state
#   mostra TEXTO            something on screen reads TEXTO
#   tema ROTULO             "Configurações", then the theme's "Claro" or "Escuro"
#   tarefas                 opens "Tarefas longas" from the rail
#   apertar NOME            presses the button of that name (reached as below)
#   focar NOME              the button of that name focused (the page scrolls to it)
#   menu BOTAO ITEM         opens the menu of that button and picks the item
#   nao_mostra TEXTO        nothing on screen reads TEXTO
#   fechar_pagina           "Fechar página" of the page in front, when one is open
#   sem_botao NOME          no button of that name is shown
#   sair_da_conta           "Sair" in the rail's account menu, then its question's "Sair"
# Prints what is wrong and exits 1, or prints "dados: ok".
import re
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, todos

leitor = Leitor("dados", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, achar, tema = leitor.sair, leitor.apertar, leitor.achar, leitor.tema

pid = sys.argv[1]
passos = sys.argv[2:]
app = None
avisos = []


def comeca(prefixo, papeis):
    for no in mostrados(app):
        if no.name and no.name.startswith(prefixo) and no.getRoleName() in papeis:
            return no
    return None


def teclar(*teclas):
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)
    subprocess.run(["xdotool"] + list(teclas), check=True)


def focar(no, antes=None):
    """The bus gives the focus; a field it cannot reach that way is reached
    with Tab from the one before it, as a keyboard user does."""
    if not no.queryComponent().grabFocus() and antes is not None:
        focar(antes)
        teclar("key", "--clearmodifiers", "Tab")
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % no.name)


def digitar(no, texto, antes=None, conferir=True):
    """Key by key as typed; a letter off the ASCII keys ("é", on a key of its
    own here) is pressed again while the field has not shown it (the
    program at times reads that key's mapping late)."""
    focar(no, antes)
    teclar("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    pedaco = ""
    for i, c in enumerate(texto + "\0"):
        if c != "\0" and ord(c) < 128:
            pedaco += c
            continue
        if pedaco:
            teclar("type", "--delay", "15", "--clearmodifiers", pedaco)
        pedaco = ""
        if c == "\0":
            break
        if not conferir:
            teclar("type", "--delay", "15", "--clearmodifiers", c)
            continue
        # The keys before it all landed first, so its own is told apart.
        antes_do = texto[:i]
        if not esperar(lambda: campo_com(no) == antes_do, 10):
            sair("o campo %r ficou com %r, não %r" % (no.name, campo_com(no), antes_do))
        for _ in range(5):
            teclar("type", "--delay", "15", "--clearmodifiers", c)
            if esperar(lambda: campo_com(no) != antes_do, 5):
                break
        # A late press may land after its repeat: the extra ones go.
        esperar(lambda: False, 0.5)
        a_mais = len(campo_com(no)) - len(antes_do) - 1
        if a_mais > 0 and campo_com(no) == antes_do + c * (a_mais + 1):
            teclar("key", "--clearmodifiers", "--repeat", str(a_mais), "BackSpace")
    if conferir and not esperar(lambda: campo_com(no) == texto, 5):
        sair("o campo %r ficou com %r, não %r" % (no.name, campo_com(no), texto))


def campo_com(no):
    t = no.queryText()
    return t.getText(0, t.characterCount)


def eh_chave(no):
    return no.name == "ativa" and no.getRoleName() in ("toggle button", "check box", "switch")


def memorias():
    """(texto, estado, ligada) of each row, in reading order: the row reads
    its text, its state line, then its switch."""
    linhas, textos = [], []
    for no in mostrados(app):
        papel = no.getRoleName()
        if eh_chave(no):
            if textos:
                texto, estado = (textos[-2], textos[-1]) if len(textos) >= 2 else (textos[-1], "")
                linhas.append((texto, estado, no.getState().contains(pyatspi.STATE_CHECKED)))
            textos = []
        elif papel in ("label", "static") and no.name:
            textos.append(no.name)
        elif papel == "push button" and no.name == "Apagar esta lembrança":
            textos = []
    return linhas


def aviso_com(texto):
    for no in mostrados(app):
        if no.getRoleName() == "alert" and no.name and texto in no.name:
            return no.name
    return None


def pagina_aberta():
    return no_chamado(app, "Lembrar", "push button") and no_chamado(app, "Memória ativa")


def entrada_do_hub(nome):
    """The hub's side-menu entry `nome`; the menu keeps where the last entry
    pressed brought it, so one out of sight is brought back by the wheel
    over the menu, as a person would."""
    no = no_chamado(app, nome, "push button")
    if no:
        return no
    guia = next((n for n in mostrados(app) if n.getRoleName() == "push button" and
                 n.name in ("Aparência", "Sobre", "Janela", "Notificações")), None)
    if guia:
        x, y, w, h = guia.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)] + ["click", "4"] * 5, check=True)
    return no_chamado(app, nome, "push button")


def memoria():
    if pagina_aberta():
        return
    if not no_chamado(app, "Configurações", "push button"):
        apertar(achar("Conta e configurações", "push button", 30))
    apertar(achar("Configurações", "push button"))
    no = esperar(lambda: entrada_do_hub("Memória"), 15)
    if not no:
        sair("as configurações não têm 'Memória'")
    apertar(no)
    if not esperar(pagina_aberta, 15):
        sair("a página da memória não abriu")
    # The page merges with the account as it opens; its list is back when
    # the busy mark is gone.
    if not esperar(lambda: not no_chamado(app, "Carregando"), 30):
        sair("a página da memória não terminou de carregar")


def entrar(email, senha):
    global app
    entrada = esperar(lambda: no_chamado(app, "Entrar", "push button"), 30)
    if not entrada:
        sair("sem 'Entrar' nas boas-vindas")
    apertar(entrada)
    if not esperar(lambda: no_chamado(app, "Entrar", "heading") or no_chamado(app, "Entrar", "label"), 15):
        sair("a tela de entrar não abriu")
    email_no = achar("E-mail", "text")
    digitar(email_no, email)
    digitar(achar("Senha", "password text"), senha, email_no, conferir=False)
    enviar = [n for n in mostrados(app) if n.name == "Entrar" and n.getRoleName() == "push button"]
    if not enviar:
        sair("sem o botão de entrar")
    apertar(enviar[-1])
    if not esperar(lambda: no_chamado(app, "Conta e configurações", "push button"), 40):
        sair("a conversa não abriu depois de entrar")


def lembrar(texto):
    apertar(achar("Lembrar", "push button"))
    campo = esperar(lambda: next((n for n in mostrados(app) if n.name == "Lembrar disto" and
                                  n.getRoleName() in ("text", "entry", "paragraph")), None), 10)
    if not campo:
        sair("o diálogo de lembrar não abriu")
    digitar(campo, texto)
    apertar(achar("Salvar", "push button"))


def ver(texto, estado):
    achado = esperar(lambda: next((l for l in memorias() if l[0] == texto and estado in l[1]), None), 30)
    if not achado:
        sair("sem a memória %r com %r: %r" % (texto, estado, memorias()))


def sem(texto):
    if not esperar(lambda: not any(l[0] == texto for l in memorias()), 30):
        sair("a memória %r continua: %r" % (texto, memorias()))


def esquecer(texto):
    alvo = None
    ultimo = None
    for no in mostrados(app):
        if no.getRoleName() in ("label", "static") and no.name == texto:
            ultimo = no
        elif ultimo is not None and no.getRoleName() == "push button" and no.name == "Apagar esta lembrança":
            alvo = no
            break
    if not alvo:
        sair("sem o botão de apagar de %r" % texto)
    apertar(alvo)
    if not esperar(lambda: no_chamado(app, "Esquecer esta lembrança?"), 10):
        sair("a pergunta de esquecer não abriu")
    apertar(achar("Esquecer", "push button"))


def sincronizar():
    apertar(achar("Sincronizar com a conta", "push button"))


def aviso(texto):
    lido = esperar(lambda: aviso_com(texto), 30)
    if not lido:
        sair("a página não disse %r" % texto)
    print("dados: a página diz %r" % lido, flush=True)


def ler():
    for texto, estado, ligada in memorias():
        print("dados: memória %r · %r · ativa %s" % (texto, estado, "ligada" if ligada else "desligada"), flush=True)


def mcp():
    if no_chamado(app, "Adicionar servidor MCP", "push button"):
        return
    no = esperar(lambda: no_chamado(app, "Personalizar", "push button"), 20)
    if not no:
        sair("sem 'Personalizar' no trilho")
    apertar(no)
    secao = esperar(lambda: no_chamado(app, "Servidores MCP", "push button") or no_chamado(app, "Servidores MCP", "page tab"), 15)
    if not secao:
        sair("o hub não tem 'Servidores MCP'")
    apertar(secao)
    achar("Adicionar servidor MCP", "push button")


def campo(nome):
    no = esperar(lambda: next((n for n in mostrados(app) if n.name == nome and
                               n.getRoleName() in ("text", "entry", "password text")), None), 10)
    if not no:
        sair("sem o campo %r" % nome)
    return no


def mcp_remoto(nome, url, token):
    apertar(achar("Adicionar servidor MCP", "push button"))
    digitar(campo("Nome"), nome)
    apertar(achar("Remoto (URL)"))
    digitar(campo("URL"), url)
    digitar(campo("Token (se precisar)"), token, campo("URL"), conferir=False)
    apertar(achar("Salvar", "push button"))
    if not esperar(lambda: not no_chamado(app, "Token (se precisar)"), 20):
        sair("o formulário do servidor não fechou")


def mcp_local(nome, comando):
    apertar(achar("Adicionar servidor MCP", "push button"))
    digitar(campo("Nome"), nome)
    apertar(achar("Local (comando)"))
    digitar(campo("Comando"), comando)
    apertar(achar("Salvar", "push button"))
    if not esperar(lambda: not no_chamado(app, "Comando", "text"), 20):
        sair("o formulário do servidor não fechou")


def linha_mcp(nome):
    for no in mostrados(app):
        if no.name and no.name.startswith(nome + ", ") and no.getRoleName() != "label":
            return no
    return None


def mcp_ver(nome, estado):
    if not esperar(lambda: linha_mcp(nome) and estado in linha_mcp(nome).name, 40):
        lida = linha_mcp(nome)
        sair("sem o servidor %r com %r (lido %r)" % (nome, estado, lida.name if lida else None))
    print("dados: servidor %r" % linha_mcp(nome).name, flush=True)


def mcp_sem(nome):
    if not esperar(lambda: not linha_mcp(nome), 40):
        sair("o servidor %r continua" % nome)


def mcp_sincronizar():
    apertar(achar("Sincronizar agora", "push button"))


def mcp_remover(nome):
    apertar(achar("Mais opções " + nome, "push button"))
    item = esperar(lambda: next((n for n in mostrados(app) if n.name == "Remover" and n.getRoleName() != "label"), None), 10)
    if not item:
        sair("o menu do servidor não tem 'Remover'")
    apertar(item)
    if not esperar(lambda: no_chamado(app, "Remover servidor?"), 10):
        sair("a pergunta de remover não abriu")
    botoes = [n for n in mostrados(app) if n.name == "Remover" and n.getRoleName() == "push button"]
    if not botoes:
        sair("a pergunta não tem o botão 'Remover'")
    apertar(botoes[-1])


def mcp_ler():
    contagem = next((n.name for n in mostrados(app) if re.fullmatch(r"\d+ servidores", n.name or "")), None)
    print("dados: contagem %r" % contagem, flush=True)
    for no in mostrados(app):
        if no.name and ", " in no.name and no.getRoleName() in ("push button", "list item") and \
                not no.name.startswith(("Ligar ", "Mais opções ", "Atualizar ")):
            print("dados: linha %r" % no.name, flush=True)


def tarefas():
    apertar(achar("Tarefas longas", "push button", 30))
    if not esperar(lambda: any(n.name == "Onde o build roda" for n in todos(app)), 20):
        sair("a página das tarefas longas não mostrou 'Onde o build roda'")


def alcancar(nome, papel="push button"):
    """A control shown, or below its page's fold, reached as a screen
    reader's cursor reaches it: focused first, as Tab would."""
    no = esperar(lambda: no_chamado(app, nome, papel) or
                 next((n for n in todos(app) if n.name == nome and n.getRoleName() == papel), None), 20)
    if not no:
        sair("não achei %r (%s)" % (nome, papel))
    no.queryComponent().grabFocus()
    return no


def apertar_passo(nome):
    apertar(alcancar(nome))


def menu(botao, item):
    apertar(alcancar(botao))
    no = esperar(lambda: next((n for n in mostrados(app) if n.name == item and
                               n.getRoleName() in ("menu item", "push button", "list item")), None), 10)
    if not no:
        sair("o menu de %r não tem %r" % (botao, item))
    apertar(no)


def lido_com(texto):
    return next((n.name for n in todos(app) if n.name and texto in n.name), None)


def mostra(texto):
    if not esperar(lambda: lido_com(texto), 30):
        sair("nada lê %r" % texto)


def nao_mostra(texto):
    if not esperar(lambda: not lido_com(texto), 15):
        sair("ainda se lê %r" % lido_com(texto))


def fechar_pagina():
    no = esperar(lambda: no_chamado(app, "Fechar página", "push button"), 5)
    if no:
        apertar(no)
        if not esperar(lambda: not no_chamado(app, "Fechar página", "push button"), 10):
            sair("a página não fechou")


def sem_botao(nome):
    if not esperar(lambda: not no_chamado(app, nome, "push button"), 15):
        sair("ainda há o botão %r" % nome)


app = esperar(aplicativo, 30)
if not app:
    print("dados: o programa não está no barramento de acessibilidade")
    sys.exit(1)
comandos = {"entrar": (entrar, 2), "memoria": (memoria, 0), "lembrar": (lembrar, 1), "ver": (ver, 2),
            "sem": (sem, 1), "esquecer": (esquecer, 1), "sincronizar": (sincronizar, 0), "aviso": (aviso, 1),
            "ler": (ler, 0), "mcp": (mcp, 0), "mcp_remoto": (mcp_remoto, 3), "mcp_ver": (mcp_ver, 2), "mcp_local": (mcp_local, 2),
            "mcp_sem": (mcp_sem, 1), "mcp_sincronizar": (mcp_sincronizar, 0), "mcp_remover": (mcp_remover, 1),
            "mcp_ler": (mcp_ler, 0), "mostra": (mostra, 1), "nao_mostra": (nao_mostra, 1),
            "tema": (tema, 1), "tarefas": (tarefas, 0), "apertar": (apertar_passo, 1), "menu": (menu, 2),
            "focar": (alcancar, 1), "sair_da_conta": (leitor.sair_da_conta, 0),
            "sem_botao": (sem_botao, 1),
            "fechar_pagina": (fechar_pagina, 0)}
i = 0
while i < len(passos):
    f, n = comandos[passos[i]]
    f(*passos[i + 1:i + 1 + n])
    i += 1 + n
print("dados: ok", flush=True)
