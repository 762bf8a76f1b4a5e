#!/usr/bin/python3
# A member of a team in the shipped program, in a shared AI room and the
# sheets of the team's rooms, as a screen reader user with real X keys
# (xdotool) while the window has the focus:
#   folhas PID: in the hub's open "Conversas" tab, each creating sheet
#            ("Novo grupo", "Nova conversa direta", "Nova conversa de IA")
#            opened from its button by Enter, read, and closed by Escape;
#   criar PID TITULO: "Nova conversa de IA" by Enter, TITULO typed and Enter:
#            the room opens with the prompt composer;
#   pedir PID TEXTO: TEXTO typed in the open room's composer and Enter;
#   fila PID LINHA...: the queue's heading, and exactly the rows LINHA
#            ("NAME: TEXT|STATE|cancelar" or "...|-"), each read as a list
#            item with its name, and "Cancelar" only on the rows that say so
#            (no LINHA: no queue, nor its heading);
#   cancelar PID TEXTO: the "Cancelar" of the waiting prompt TEXTO pressed
#            by Enter; its row leaves the queue and the queue's panel goes
#            when it was the last;
#   pensando PID: the AI's answer in the making reads "pensando…";
#   resposta PID TEXTO: the AI's bubble read with TEXTO under
#            "IA da equipe · para você";
#   mencoes PID NOME...: "Mencionar" by Enter opens its sheet, which reads
#            each NOME; Escape closes it and gives the focus back.
# Prints each step, what is wrong, and "fila: ok"; exits 1 at the first
# failure.
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, texto_de, xdo

modo, pid = sys.argv[1:3]
args = sys.argv[3:]
app = esperar(lambda: aplicativo(pid), 30)
leitor = Leitor("fila", lambda: app)
sair, achar = leitor.sair, leitor.achar
if not app:
    print("fila: o programa não está no barramento de acessibilidade")
    sys.exit(1)

COMPOSITOR = "Pedido para a IA (entra na fila)"
TITULO_DA_FILA = "Fila de pedidos · a IA responde um de cada vez"


def passo(t):
    print("fila: " + t, flush=True)


def tecla(*teclas):
    xdo("key", "--clearmodifiers", *teclas)


def com_foco(nome):
    """Whether a shown node named `nome` has the keyboard's focus."""
    return any(n.name == nome and n.getState().contains(pyatspi.STATE_FOCUSED) for n in mostrados(app))


def dar_o_foco():
    janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                            capture_output=True, text=True, check=True).stdout.split()[-1]
    subprocess.run(["xdotool", "windowactivate", "--sync", janela], check=False)
    xdo("windowfocus", "--sync", janela)


def por_enter(botao):
    """The button given the focus, then Enter as a keyboard user presses it."""
    leitor.focar(botao)
    tecla("Return")


def linhas_da_fila():
    """The queue's rows as the reader meets them: (name, has "Cancelar")."""
    r = []
    for n in mostrados(app):
        if n.getRoleName() != "list item" or not n.name or not (
                n.name.endswith(", na fila") or n.name.endswith(", respondendo agora")):
            continue
        r.append((n.name, any(f is not None and f.name == "Cancelar" and f.getRoleName() == "push button" and
                              f.getState().contains(pyatspi.STATE_SHOWING) for f in n)))
    return r


def folha(botao, titulo, conteudo):
    """The sheet of `botao`, opened by Enter: its name and `conteudo`
    (name, role) read; Escape closes it and the focus comes back."""
    por_enter(achar(botao, "push button"))
    if not esperar(lambda: no_chamado(app, titulo) and all(no_chamado(app, n, p) for n, p in conteudo), 10):
        sair("a folha %r não leu %r" % (titulo, conteudo))
    passo("folha %r lida: %r" % (titulo, [n for n, _ in conteudo]))
    tecla("Escape")
    if not esperar(lambda: not any(no_chamado(app, n, p) for n, p in conteudo), 10):
        sair("Escape não fechou %r" % titulo)
    if not esperar(lambda: com_foco(botao), 5):
        sair("o foco não voltou a %r depois de fechar %r" % (botao, titulo))


if modo == "folhas":
    dar_o_foco()
    folha("Novo grupo", "Novo grupo", [("Nome do grupo", "text"), ("Bia Lima", "check box")])
    folha("Nova conversa direta", "Conversa direta", [("IA da equipe", "list item"), ("Bia Lima", "list item")])
    folha("Nova conversa de IA", "Nova conversa de IA", [("Assunto da conversa", "text")])

elif modo == "criar":
    dar_o_foco()
    por_enter(achar("Nova conversa de IA", "push button"))
    campo = achar("Assunto da conversa", "text")
    leitor.focar(campo)
    xdo("type", "--delay", "12", "--clearmodifiers", args[0])
    if not esperar(lambda: texto_de(campo) == args[0], 5):
        sair("o assunto não chegou ao campo: %r" % texto_de(campo))
    tecla("Return")
    for nome in (COMPOSITOR, "Anexar", "Mencionar", "Enviar"):
        if not esperar(lambda: no_chamado(app, nome), 20):
            sair("a conversa de IA não abriu com %r" % nome)
    passo("conversa de IA %r aberta" % args[0])

elif modo == "pedir":
    dar_o_foco()
    campo = achar(COMPOSITOR, "text")
    leitor.focar(campo)
    xdo("type", "--delay", "12", "--clearmodifiers", args[0])
    if not esperar(lambda: texto_de(campo) == args[0], 5):
        sair("o pedido não chegou ao compositor: %r" % texto_de(campo))
    tecla("Return")
    if not esperar(lambda: texto_de(campo) == "", 10):
        sair("Enter não mandou o pedido: %r ficou" % texto_de(campo))
    passo("pedido %r mandado" % args[0])

elif modo == "fila":
    esperadas = []
    for a in args:
        texto, estado, cancelar = a.split("|")
        esperadas.append(("%s, %s" % (texto, estado), cancelar == "cancelar"))
    # No rows: the queue's panel is gone with its heading.
    if not esperar(lambda: bool(no_chamado(app, TITULO_DA_FILA)) == bool(esperadas) and
                   linhas_da_fila() == esperadas, 30):
        sair("a fila não leu %r: título %r, linhas %r" % (esperadas, bool(no_chamado(app, TITULO_DA_FILA)),
                                                          linhas_da_fila()))
    passo("fila lida: %r" % linhas_da_fila())

elif modo == "cancelar":
    dar_o_foco()
    alvo = None
    for n in mostrados(app):
        if n.getRoleName() == "list item" and n.name and n.name.endswith(": %s, na fila" % args[0]):
            alvo = next((f for f in n if f is not None and f.name == "Cancelar"), None)
    if alvo is None:
        sair("sem 'Cancelar' no pedido %r" % args[0])
    por_enter(alvo)
    if not esperar(lambda: not any(nome.endswith(": %s, na fila" % args[0]) for nome, _ in linhas_da_fila()), 30):
        sair("o pedido %r ficou na fila: %r" % (args[0], linhas_da_fila()))
    passo("pedido %r cancelado; fila: %r" % (args[0], linhas_da_fila()))

elif modo == "pensando":
    if not esperar(lambda: no_chamado(app, "pensando…"), 30):
        sair("a resposta da IA não disse 'pensando…'")
    passo("a IA está pensando")

elif modo == "resposta":
    def balao():
        for n in mostrados(app):
            if n.getRoleName() == "list item" and n.name and n.name.startswith("IA da equipe: ") and args[0] in n.name:
                return n if no_chamado(app, "IA da equipe · para você") else None
        return None
    b = esperar(balao, 30)
    if not b:
        sair("a resposta da IA com %r não apareceu" % args[0])
    passo("resposta lida: %r" % b.name)

elif modo == "mencoes":
    dar_o_foco()
    por_enter(achar("Mencionar", "push button"))
    if not esperar(lambda: all(no_chamado(app, n, "list item") for n in args), 10):
        sair("a folha de menções não leu %r" % args)
    passo("menções lidas: %r" % args)
    tecla("Escape")
    if not esperar(lambda: not any(no_chamado(app, n, "list item") for n in args), 10):
        sair("Escape não fechou as menções")
    if not esperar(lambda: com_foco("Mencionar"), 5):
        sair("o foco não voltou a 'Mencionar'")

else:
    sair("modo desconhecido: %r" % modo)

print("fila: ok", flush=True)
