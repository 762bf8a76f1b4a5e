#!/usr/bin/python3
# One device of an account in the shipped program, as a screen reader user
# with real X keys (xdotool): "Entrar" on the welcome screen, the e-mail and
# password typed, then
#   primeiro: a message sent to the house model and its answer read;
#   segundo:  the conversation the first device made found in the list by
#             its title and opened, its answer read; in the settings the
#             sync switches read with their states and "Sincronizar agora"
#             pressed, its result read.
#   leitor_conversas.py primeiro|segundo PID EMAIL SENHA TEXTO
# (TEXTO: the message to send, or the title to find.) Prints each step,
# what is wrong, and "conversas: ok"; exits 1 at the first failure.
import subprocess
import sys

import pyatspi

from barramento import aplicativo, esperar, mostrados, no_chamado

modo, pid, email, senha, texto = sys.argv[1:6]
RESPOSTA = "Certo! Esta é a resposta do serviço local da Vexora."


def lidos():
    try:
        return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name]
    except Exception:
        return []


def sair(motivo):
    print("conversas: " + motivo, flush=True)
    print("conversas: na tela: %r" % lidos()[:150], flush=True)
    sys.exit(1)


def passo(t):
    print("conversas: " + t, flush=True)


def apertar(no):
    a = no.queryAction()
    nomes = [a.getName(i) for i in range(a.nActions)]
    for n in ("Press", "Toggle"):
        if n in nomes:
            a.doAction(nomes.index(n))
            return
    sair("sem ação Press: %r (%r)" % (no.name, nomes))


def achar(nome, papel=None, segundos=20.0):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        sair("não achei %r (%s)" % (nome, papel))
    return no


def com(pedaco, papeis=None):
    for n in mostrados(app):
        if n.name and pedaco in n.name and (papeis is None or n.getRoleName() in papeis):
            return n
    return None


def texto_de(no):
    try:
        t = no.queryText()
    except NotImplementedError:
        return ""
    return t.getText(0, t.characterCount)


def algum_texto(pedaco):
    for n in mostrados(app):
        if n.name and pedaco in n.name:
            return n
        try:
            if pedaco in texto_de(n):
                return n
        except Exception:
            pass
    return None


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def focar(no):
    no.queryComponent().grabFocus()
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % no.name)


def digitar(no, t):
    focar(no)
    tecla("ctrl+a", "BackSpace")
    subprocess.run(["xdotool", "type", "--delay", "12", "--clearmodifiers", t], check=True)
    if no.getRoleName() != "password text" and not esperar(lambda: texto_de(no) == t, 5):
        sair("o texto digitado não chegou a %r: %r" % (no.name, texto_de(no)))


def marcado(no):
    return no.getState().contains(pyatspi.STATE_CHECKED)


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Entrar", "push button") else None)(aplicativo()), 30)
if not app:
    print("conversas: o programa não mostrou 'Entrar' no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)

# Signing in to the account both devices share.
apertar(achar("Entrar", "push button"))
campo_email = achar("E-mail", "text")
campo_senha = achar("Senha", "password text")
digitar(campo_email, email)
digitar(campo_senha, senha)
tecla("Return")
if not esperar(lambda: no_chamado(app, "Conta e configurações", "push button"), 30):
    sair("a conversa não abriu depois de entrar")
passo("entrou na conta")

if modo == "primeiro":
    escolha = esperar(lambda: no_chamado(app, "Vou só conversar", "push button"), 5)
    if escolha:
        apertar(escolha)
    campo = achar("Mensagem", "text")
    digitar(campo, texto)
    tecla("Return")
    if not esperar(lambda: algum_texto(RESPOSTA), 30):
        sair("a resposta da casa não apareceu")
    passo("resposta lida")
    print("conversas: ok", flush=True)
    sys.exit(0)

# The second device: the conversation is in the list once the start-up sync
# has run, and opens with its answer.
linha = esperar(lambda: com(texto, ("list item", "push button", "menu item", "page tab")), 30)
if not linha:
    sair("a conversa sincronizada %r não apareceu na lista" % texto)
passo("na lista: %r (%s)" % (linha.name, linha.getRoleName()))
apertar(linha)
if not esperar(lambda: algum_texto(RESPOSTA), 20):
    sair("a conversa aberta não mostra a resposta")
passo("conversa aberta com a resposta")
print("conversas: conversa aberta", flush=True)

# The settings' sync rows, as the reader hears them.
apertar(achar("Arquivo"))
apertar(achar("Configurações"))
for nome, ligado in (("Buscar histórico antigo ao abrir", True), ("Sincronizar em tempo real", True)):
    chave = esperar(lambda: next((n for n in mostrados(app) if n.name == nome and
                                  n.getRoleName() in ("check box", "toggle button", "switch")), None), 20)
    if not chave:
        sair("sem o interruptor %r" % nome)
    if marcado(chave) != ligado:
        sair("%r lido %s" % (nome, "ligado" if marcado(chave) else "desligado"))
    passo("%s: %s (%s)" % (nome, "ligado" if ligado else "desligado", chave.getRoleName()))
if not esperar(lambda: com("Tempo real conectado."), 20):
    sair("a linha da sincronia não diz que o tempo real está conectado")
agora = esperar(lambda: next((n for n in mostrados(app) if n.name and n.name.startswith("Sincronizar agora") and
                              n.getRoleName() in ("push button", "list item", "menu item")), None), 10)
if not agora:
    sair("sem 'Sincronizar agora'")
apertar(agora)
resultado = esperar(lambda: com("Tudo já estava atualizado.") or com("baixada") or com("baixadas"), 30)
if not resultado:
    sair("'Sincronizar agora' não disse o resultado")
passo("resultado lido: %r" % resultado.name)
print("conversas: ok", flush=True)
