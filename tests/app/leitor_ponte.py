#!/usr/bin/python3
# The "Usar no celular" card of the shipped program as a screen reader user
# meets it, over the accessibility bus, signed in: the local AI and the
# card's switch turned on, both status lines read, "Parear celular" pressed and
# the QR dialog's countdown read ticking; then, while the test's phone pairs,
# the dialog closing, the new-device alert and the phone's row; on a line
# from the test (the phone has chatted through the account), the row seen
# over the internet; the phone revoked, confirmed; and, signed out from the
# rail, the card asking for the account with the home network still up.
# Given a team, its page opened first (the team list read) and its switch in
# the card's "Equipes" turned on once the relay is up.
# Prints "ponte: equipe", "ponte: qr", "ponte: pareado", "ponte: longe",
# "ponte: revogado", "ponte: saiu" as it gets there; prints what is wrong and
# exits 1.
#   leitor_ponte.py NOME_DO_CELULAR [EQUIPE]
import re
import subprocess
import sys

import pyatspi

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

CELULAR = sys.argv[1]
EQUIPE = sys.argv[2] if len(sys.argv) > 2 else None
app = None


def dizer(texto):
    print("ponte: " + texto, flush=True)


def sair(texto):
    dizer(texto)
    try:
        dizer("na tela: %r" % [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:160])
    except Exception:
        pass
    sys.exit(1)


def apertar(no):
    nomes = fazer_acao(no)
    if nomes is not None:
        sair("sem ação Press: %r (%r)" % (no.name, nomes))


def achar(nome, papel=None, segundos=20.0):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        sair("não achei %r (%s)" % (nome, papel))
    return no


def lidos():
    return [n.name for n in mostrados(app) if n.name]


def ler(condicao, o_que, segundos=20.0):
    """The first text read that meets `condicao`."""
    achado = esperar(lambda: next((t for t in lidos() if condicao(t)), None), segundos)
    if not achado:
        sair("não li %s" % o_que)
    return achado


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "IA local", "push button") else None)(aplicativo()), 30)
if not app:
    print("ponte: o programa não mostrou 'IA local' no barramento de acessibilidade")
    sys.exit(1)
def interruptor(nome, segundos=30):
    no = esperar(lambda: next((n for n in mostrados(app) if n.name == nome
                               and n.getRoleName() in ("check box", "toggle button", "switch")), None), segundos)
    if not no:
        sair("não achei a chave %r" % nome)
    return no


if EQUIPE:
    apertar(achar("Equipe", "push button", 40))
    ler(lambda t: EQUIPE in t, "a equipe %r na sua página" % EQUIPE, 30)
apertar(achar("IA local", "push button"))
ia = interruptor("Ativar IA local", 60)
if not ia.getState().contains(pyatspi.STATE_CHECKED):
    apertar(ia)
apertar(interruptor("Usar no celular"))
ler(lambda t: t == "Na rede de casa: pronto", "'Na rede de casa: pronto'", 90)
if not ia.getState().contains(pyatspi.STATE_CHECKED):
    sair("a IA local não ficou ligada: %r" % ia.description)
ler(lambda t: t == "Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)", "a linha do repasse pela conta", 30)
if EQUIPE:
    # Below the phones: the wheel over the card brings it up, and back.
    x, y, w, h = interruptor("Usar no celular").queryComponent().getExtents(0)

    def rolar(ate, botao):
        for _ in range(40):
            if esperar(ate, 0.3):
                return True
            subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", botao], check=True)
        return esperar(ate, 1)

    def chave_da_equipe():
        return next((n for n in mostrados(app) if n.name == EQUIPE
                     and n.getRoleName() in ("check box", "toggle button", "switch")), None)
    if not rolar(chave_da_equipe, "5"):
        sair("o cartão não mostra a chave da equipe em 'Equipes'")
    ler(lambda t: t.endswith("Os pedidos da equipe passam pelo servidor do Vexora sem a cifra dos celulares."),
        "o aviso de que os pedidos da equipe vão sem a cifra")
    chave = chave_da_equipe()
    if chave.getState().contains(pyatspi.STATE_CHECKED):
        sair("a equipe já vem marcada")
    apertar(chave)
    # Read again: the row is drawn anew as the choice is saved.
    if not esperar(lambda: (lambda c: c and c.getState().contains(pyatspi.STATE_CHECKED))(chave_da_equipe()), 10):
        sair("a chave da equipe não ficou marcada")
    if not rolar(lambda: no_chamado(app, "Parear celular", "push button"), "4"):
        sair("'Parear celular' não voltou à vista")
    dizer("equipe")
apertar(achar("Parear celular", "push button"))
achar("QR para parear o celular")
contagem = re.compile(r"^Vale por 4:(\d\d) e uma vez só\.$")
primeiro = ler(lambda t: contagem.match(t), "a contagem do QR", 10)
# Read within the first seconds: the count starts at five minutes (a walk of
# the tree takes a few seconds on a loaded machine).
if int(contagem.match(primeiro).group(1)) < 50:
    sair("a contagem começou em %r" % primeiro)
ler(lambda t: contagem.match(t) and t != primeiro, "a contagem andar depois de %r" % primeiro, 5)
achar("Fechar", "push button")
dizer("qr")

# The test's phone pairs with what it read from the screen.
# The notice is a passing bar: looked for while the dialog closes too, since
# on a loaded machine one walk of the tree can outlast it.
aviso = "Novo aparelho com acesso: " + CELULAR
visto = []


def fechou():
    if aviso in lidos():
        visto.append(aviso)
    return not no_chamado(app, "QR para parear o celular")


if not esperar(fechou, 60):
    sair("o diálogo do QR não fechou")
if not visto:
    ler(lambda t: t == aviso, "o aviso do novo aparelho", 10)
linha = achar(CELULAR, "list item")
if linha.description != "visto agora · na rede de casa":
    sair("a linha do aparelho diz %r" % linha.description)
ler(lambda t: t == "visto agora · na rede de casa", "quando e como foi visto")
achar("Revogar " + CELULAR, "push button")
dizer("pareado")

if sys.stdin.readline().strip() != "longe":
    sair("o teste não disse que o celular conversou de longe")
ler(lambda t: t == "visto agora · pela internet", "o aparelho visto pela internet", 10)
dizer("longe")
apertar(achar("Revogar " + CELULAR, "push button"))
ler(lambda t: t == "\"%s\" deixa de usar a IA deste PC na hora. Para voltar, será preciso parear de novo." % CELULAR,
    "a pergunta da revogação", 10)
confirmar = [n for n in mostrados(app) if n.name == "Revogar" and n.getRoleName() == "push button"]
if not confirmar:
    sair("sem o botão que confirma a revogação")
apertar(confirmar[-1])
if not esperar(lambda: not no_chamado(app, CELULAR, "list item"), 10):
    sair("o aparelho revogado continua na lista")
dizer("revogado")

# Signed out from the rail: the relay goes and the card asks for the account
# again, while the home network stays up.
apertar(achar("Conta e configurações", "push button"))
apertar(achar("Sair", "menu item"))
achar("Sair da conta?")
botoes = [n for n in mostrados(app) if n.name == "Sair" and n.getRoleName() == "push button"]
if not botoes:
    sair("sem o botão que confirma a saída")
apertar(botoes[-1])
if not esperar(lambda: not no_chamado(app, "Equipe", "push button"), 20):
    sair("o trilho continua com a conta depois de sair")
ler(lambda t: t == "Para usar fora de casa, entre na sua conta Vexora neste PC.", "o pedido da conta depois de sair", 20)
if no_chamado(app, "Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)"):
    sair("o repasse continua depois de sair")
ler(lambda t: t == "Na rede de casa: pronto", "a rede de casa depois de sair")
dizer("saiu")
