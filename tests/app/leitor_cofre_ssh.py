#!/usr/bin/python3
# A server connected over SSH with a key file and the account's key vault,
# as a screen reader user acts on them over the accessibility bus.
#   leitor_cofre_ssh.py PID PASSO [ARGS]... [PASSO [ARGS]...]...
# Steps, run in order:
#   entrar EMAIL SENHA     from the welcome screen into the account
#   tema ROTULO            "Configurações", then the theme "Claro" or "Escuro"
#   conectar HOST FRASE    "Conexões SSH", "Conectar por SSH", "Do ~/.ssh", the
#                          host HOST, the key's passphrase, "Conectar", then
#                          "Conectar e lembrar" for the new server
#   reconectar NOME FRASE  on the connections page, "Desconectar" then "Conectar"
#                          of NOME, the key's passphrase typed again, "Conectar"
#   pergunta               the key question is open: prints its title, its
#                          text, its buttons and the focused one
#   responder ROTULO       presses ROTULO on the question; it closes
#   tecla TECLA            the key TECLA pressed on the window; the question closes
#   chave ESTADO           "Configurações", "Conta": the switch "Chave SSH vai
#                          para a nuvem sozinha" reads "ligada" or "desligada"
#   desligar_chave         that switch turned off, then "Apagar do servidor"
#   aviso TEXTO            the program says a sentence holding TEXTO
#   fechar_pagina          "Fechar página" of the page in front, when one is open
# Prints what is wrong and exits 1, or prints "cofre: ok".
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, todos

leitor = Leitor("cofre", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar

pid = sys.argv[1]
passos = sys.argv[2:]
app = None

TITULO = "Guardar a chave SSH na sua conta?"
INTERRUPTOR = "Chave SSH vai para a nuvem sozinha"
PAPEIS_DE_CHAVE = ("check box", "toggle button", "switch")


def ultimo(nome, papel="push button"):
    achados = [n for n in mostrados(app) if n.name == nome and n.getRoleName() == papel]
    return achados[-1] if achados else None


def entrar(email, senha):
    leitor.entrar(pid, email, senha)


def conectar(host, frase):
    leitor.focar_janela(pid)
    apertar(achar("Conexões SSH", "push button", 30))
    novo = esperar(lambda: ultimo("Conectar por SSH") or ultimo("Conectar em outro servidor"), 20)
    if not novo:
        sair("a página das conexões não oferece uma conexão nova")
    apertar(novo)
    apertar(achar("Do ~/.ssh", "push button"))
    linha = esperar(lambda: next((n for n in mostrados(app) if n.name and n.name.startswith(host + ", ") and
                                  n.getRoleName() in ("list item", "push button")), None), 10)
    if not linha:
        sair("a escolha do ~/.ssh não lista %r" % host)
    print("cofre: no ~/.ssh %r" % linha.name, flush=True)
    apertar(linha)
    campo = achar("Senha da chave (se tiver)", "password text", 10)
    leitor.digitar(campo, frase, achar("Não usar chave", "push button"))
    apertar(ultimo("Conectar"))
    apertar(achar("Conectar e lembrar", "push button", 30))


def reconectar(nome, frase):
    apertar(achar("Desconectar, " + nome, "push button", 20))
    apertar(achar("Conectar, " + nome, "push button", 20))
    campo = achar("Senha da chave (se tiver)", "password text", 10)
    leitor.digitar(campo, frase, achar("Não usar chave", "push button"))
    apertar(ultimo("Conectar"))
    if not esperar(lambda: no_chamado(app, "Desconectar, " + nome, "push button"), 30):
        sair("a conexão %r não voltou" % nome)


def pergunta():
    titulo = esperar(lambda: next((n for n in mostrados(app) if n.name == TITULO), None), 60)
    if not titulo:
        sair("a pergunta da chave não abriu")
    texto = esperar(lambda: next((n for n in mostrados(app) if n.name and "COM ARQUIVO DE CHAVE" in n.name and
                                  n.getRoleName() in ("label", "static")), None), 5)
    if not texto:
        sair("a pergunta não lê o seu texto")
    botoes = [n.name for n in mostrados(app) if n.getRoleName() == "push button" and n.name in ("Guardar", "Agora não")]
    if sorted(botoes) != ["Agora não", "Guardar"]:
        sair("a pergunta tem os botões %r" % botoes)
    focado = esperar(lambda: next((n for n in mostrados(app) if n.getState().contains(pyatspi.STATE_FOCUSED) and
                                   n.getRoleName() == "push button"), None), 5)
    print("cofre: pergunta %r (%s)" % (titulo.name, titulo.getRoleName()), flush=True)
    print("cofre: texto %r" % texto.name, flush=True)
    print("cofre: botões %r" % botoes, flush=True)
    print("cofre: foco %r" % (focado.name if focado else None), flush=True)


def responder(rotulo):
    apertar(achar(rotulo, "push button"))
    if not esperar(lambda: not any(n.name == TITULO for n in mostrados(app)), 10):
        sair("a pergunta da chave não fechou")


def tecla(nome):
    leitor.focar_janela(pid)
    subprocess.run(["xdotool", "key", "--clearmodifiers", nome], check=True)
    if not esperar(lambda: not any(n.name == TITULO for n in mostrados(app)), 10):
        sair("a pergunta da chave não fechou com %s" % nome)


def interruptor():
    leitor.configuracoes("Conta")
    no = esperar(lambda: next((n for n in todos(app) if n.name == INTERRUPTOR and n.getRoleName() in PAPEIS_DE_CHAVE),
                              None), 15)
    if not no:
        sair("a conta não tem o interruptor %r" % INTERRUPTOR)
    # Scrolled to, as the keyboard's focus brings it into view.
    no.queryComponent().grabFocus()
    return no


def ligado(no):
    return no.getState().contains(pyatspi.STATE_CHECKED)


def chave(estado):
    no = interruptor()
    if not esperar(lambda: ligado(no) == (estado == "ligada"), 10):
        sair("o interruptor %r não está %s" % (INTERRUPTOR, estado))
    print("cofre: %r %s" % (INTERRUPTOR, estado), flush=True)


def desligar_chave():
    no = interruptor()
    if not ligado(no):
        sair("o interruptor %r já estava desligado" % INTERRUPTOR)
    apertar(no)
    if not esperar(lambda: no_chamado(app, "Apagar as chaves que já subiram?"), 10):
        sair("a pergunta de apagar as chaves não abriu")
    apertar(achar("Apagar do servidor", "push button"))


def aviso(texto):
    lido = esperar(lambda: next((n.name for n in mostrados(app) if n.getRoleName() == "alert" and n.name and
                                 texto in n.name), None), 30)
    if not lido:
        sair("o programa não disse %r" % texto)
    print("cofre: diz %r" % lido, flush=True)


def tema(rotulo):
    leitor.tema(rotulo)
    fechar_pagina()


def fechar_pagina():
    no = esperar(lambda: no_chamado(app, "Voltar ao aplicativo", "push button") or
                 no_chamado(app, "Fechar página", "push button"), 5)
    if no:
        nome = no.name
        apertar(no)
        if not esperar(lambda: not no_chamado(app, nome, "push button"), 10):
            sair("a página não fechou")


app = esperar(aplicativo, 30)
if not app:
    print("cofre: o programa não está no barramento de acessibilidade")
    sys.exit(1)
comandos = {"entrar": (entrar, 2), "tema": (tema, 1), "conectar": (conectar, 2), "reconectar": (reconectar, 2), "pergunta": (pergunta, 0),
            "responder": (responder, 1), "tecla": (tecla, 1), "chave": (chave, 1), "desligar_chave": (desligar_chave, 0),
            "aviso": (aviso, 1), "fechar_pagina": (fechar_pagina, 0)}
i = 0
while i < len(passos):
    f, n = comandos[passos[i]]
    f(*passos[i + 1:i + 1 + n])
    i += 1 + n
print("cofre: ok", flush=True)
