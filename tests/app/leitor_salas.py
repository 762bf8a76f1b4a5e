#!/usr/bin/python3
# One member of a team in the shipped program, in the team's rooms, as a
# screen reader user (real X keys through xdotool while the window has the
# focus):
#   aba PID: "Equipe" from the rail, then the hub's "Conversas" tab, whose
#            sections are read;
#   canal PID CANAL TEXTO: in the tab, "Novo canal", the name typed and
#            Enter; the room opens and reads the composer's controls; TEXTO
#            typed and Enter: the bubble shows with its tick;
#   abrir PID CANAL: the window brought to the front; the room's row comes
#            into the open tab by itself and is opened;
#   ver PID AUTOR TEXTO: the bubble "AUTOR: TEXTO, HH:MM" read in the room;
#   escrever PID TEXTO: TEXTO typed in the open room's composer and sent;
#   tique PID TEXTO ESTADO: the tick of the person's own message TEXTO
#            read as ESTADO, the window left where it is.
# Prints each step, what is wrong, and "salas: ok"; exits 1 at the first
# failure.
import re
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, texto_de

modo, pid = sys.argv[1:3]
args = sys.argv[3:]
app = esperar(lambda: aplicativo(pid), 30)
leitor = Leitor("salas", lambda: app)
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar
if not app:
    print("salas: o programa não está no barramento de acessibilidade")
    sys.exit(1)

COMPOSITOR = "Mensagem (@ para mencionar)"
TIQUES = ("Enviando…", "Enviada", "Entregue", "Lida", "Não foi. Toque para mandar de novo.")


def passo(t):
    print("salas: " + t, flush=True)


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def digitar(t):
    subprocess.run(["xdotool", "type", "--delay", "12", "--clearmodifiers", t], check=True)


def focar(no):
    no.queryComponent().grabFocus()
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % no.name)


def dar_o_foco():
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    subprocess.run(["xdotool", "windowactivate", "--sync", janela], check=False)
    subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)


def comeca(prefixo, papel=None):
    for n in mostrados(app):
        if n.name and n.name.startswith(prefixo) and (papel is None or n.getRoleName() == papel):
            return n
    return None


def balao(autor, texto):
    padrao = re.compile(re.escape("%s: %s, " % (autor, texto)) + r"\d\d:\d\d$")
    for n in mostrados(app):
        if n.name and n.getRoleName() == "list item" and padrao.match(n.name):
            return n
    return None


def tique_de(texto):
    """The tick after the person's own bubble TEXTO: the first tick name
    read after it."""
    visto = False
    for n in mostrados(app):
        if n.name and n.getRoleName() == "list item" and n.name.split(": ", 1)[-1].startswith(texto + ", "):
            visto = True
        elif visto and n.name in TIQUES:
            return n.name
    return None


def enviar(texto):
    campo = achar(COMPOSITOR, "text")
    focar(campo)
    digitar(texto)
    if not esperar(lambda: texto_de(campo) == texto, 5):
        sair("o texto não chegou ao compositor: %r" % texto_de(campo))
    tecla("Return")
    if not esperar(lambda: texto_de(campo) == "", 10):
        sair("Enter não enviou: %r ficou no compositor" % texto_de(campo))


if modo == "aba":
    dar_o_foco()
    apertar(achar("Equipe", "push button", 40))
    apertar(achar("Conversas", "page tab"))
    for secao in ("Conversas de IA compartilhadas", "Canais", "Grupos", "Conversas diretas"):
        achar(secao)
    passo("aba Conversas com as quatro seções")

elif modo == "canal":
    canal, texto = args
    dar_o_foco()
    apertar(achar("Novo canal", "push button"))
    campo = achar("Nome do canal", "text")
    focar(campo)
    digitar(canal)
    tecla("Return")
    titulo = "# " + canal
    if not esperar(lambda: comeca(titulo, "list item"), 20):
        sair("o canal %r não entrou na lista" % titulo)
    for nome in (COMPOSITOR, "Anexar", "Mencionar", "Enviar"):
        if not esperar(lambda: [n for n in mostrados(app) if n.name == nome], 20):
            sair("a sala não lê %r" % nome)
    passo("canal criado e aberto; o compositor, Anexar, Mencionar e Enviar lidos")
    enviar(texto)
    if not esperar(lambda: tique_de(texto), 20):
        sair("a mensagem %r não apareceu com seu tique" % texto)
    passo("mensagem %r com o tique %r" % (texto, tique_de(texto)))

elif modo == "abrir":
    titulo = "# " + args[0]
    dar_o_foco()
    # Listed by the inbox's answer, with no reload asked.
    linha = esperar(lambda: comeca(titulo, "list item"), 30)
    if not linha:
        sair("o canal %r não chegou à aba" % titulo)
    passo("canal listado sem recarregar: %r" % linha.name)
    apertar(linha)
    if not esperar(lambda: [n for n in mostrados(app) if n.name == COMPOSITOR], 20):
        sair("a sala %r não abriu" % titulo)

elif modo == "ver":
    autor, texto = args
    b = esperar(lambda: balao(autor, texto), 30)
    if not b:
        sair("o balão de %s com %r não apareceu" % (autor, texto))
    passo("lido: %r" % b.name)

elif modo == "escrever":
    enviar(args[0])
    passo("enviada: %r" % args[0])

elif modo == "tique":
    texto, estado = args
    if not esperar(lambda: tique_de(texto) == estado, 30):
        sair("o tique de %r é %r, não %r" % (texto, tique_de(texto), estado))
    passo("tique de %r: %r" % (texto, estado))

else:
    sair("modo desconhecido: %r" % modo)

print("salas: ok", flush=True)
