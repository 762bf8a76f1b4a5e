#!/usr/bin/python3
# "Testar" on a key provider's form of the shipped program, as a screen
# reader meets it: the compliant stand-in model at URL_DO_MODELO certifies
# its default model, the message reads "Code: homologação completa — " and
# the "Homologação Code" box reads 6/6 with each proof "Aprovado".
#   leitor_homologacao.py URL_DO_MODELO
# Prints what is wrong and exits 1, or prints "homologacao: ok".
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("homologacao", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, passo = leitor.sair, leitor.apertar, leitor.passo

url = sys.argv[1]


def digitar(nome, texto, depois_de_tab=False):
    """The bus gives the focus; a field it cannot reach that way is reached
    with Tab from the one before it, as a keyboard user does."""
    no = esperar(lambda: next((n for n in mostrados(app) if n.name == nome and
                               n.getRoleName() in ("text", "password text", "entry")), None), 10)
    if not no:
        sair("não achei o campo %r" % nome)
    if depois_de_tab:
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], check=True)
    else:
        no.queryComponent().grabFocus()
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % nome)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "8", "--clearmodifiers", texto], check=True)


def lidos():
    return [n.name for n in mostrados(app) if n.name]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Começar a conversar") else None)(aplicativo()), 60)
if not app:
    print("homologacao: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", sys.argv[-1]],
                        capture_output=True, text=True, check=True).stdout.split()[-1] if len(sys.argv) > 2 else None

# The whole window on the screen, so that what is below the fold is reached
# by the wheel.
if janela:
    subprocess.run(["xdotool", "windowmove", janela, "0", "0"], check=True)
    subprocess.run(["xdotool", "windowsize", janela, "1280", "760"], check=True)

passo("Tenho a chave de outro provedor")
folha = esperar(lambda: no_chamado(app, "Escolha o provedor", "dialog"))
if not folha:
    sair("a escolha do provedor não abriu")
x, y, w, h = folha.queryComponent().getExtents(0)
for botao in ["5"] * 30 + ["4"] * 60:
    if esperar(lambda: no_chamado(app, "Personalizado (compatível com OpenAI)", "list item"), 0.3):
        break
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", botao], check=True)
passo("Personalizado (compatível com OpenAI)", "list item")
if not esperar(lambda: no_chamado(app, "URL base")):
    sair("o formulário não abriu")
digitar("URL base", url)
digitar("Chave de API", "sk-teste", depois_de_tab=True)
passo("Testar")
if not esperar(lambda: any("Code: " in t for t in lidos()), 90):
    sair("o teste não disse o resultado do Code")
linha = next(t for t in lidos() if "Code: " in t)
if "Code: homologação completa — Matriz Code completa aprovada." not in linha:
    sair("a mensagem diz %r" % linha)
if not esperar(lambda: "Homologação Code: 6/6" in lidos(), 10):
    sair("a pílula não lê 6/6")
# The box sits at the form's foot: the wheel brings it into view.
celulas = [r + ": Aprovado" for r in ("Ferramentas", "Streaming", "Cancelamento", "Contexto longo", "Tempo limite",
                                       "Retomada")]
# The pointer over the middle of the form, above the page's footer.
px, py, pw, ph = next(n for n in app if n is not None and n.getRoleName() == "frame").queryComponent().getExtents(0)
subprocess.run(["xdotool", "mousemove", str(px + pw * 2 // 3), str(py + ph // 2)], check=True)
esperar(lambda: False, 0.3)
for _ in range(40):
    if all(c in lidos() for c in celulas):
        break
    subprocess.run(["xdotool", "click", "5"], check=True)
    esperar(lambda: False, 0.05)
faltam = [c for c in celulas if c not in lidos()]
if faltam:
    f = no_chamado(app, "Ferramentas: Aprovado")
    print("homologacao: pílula em %r, Ferramentas em %r, janela %r" % (
        (px, py, pw, ph), f.queryComponent().getExtents(0) if f else None, janela), flush=True)
    sair("as células não leem Aprovado: %r" % faltam)
print("homologacao: ok", flush=True)
