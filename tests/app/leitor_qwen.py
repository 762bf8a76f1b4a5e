#!/usr/bin/python3
# "Testar Code" of a Qwen Code profile in the shipped program, as a screen
# reader meets it: from the settings' shortcut to the provider cards,
# the profile's card opens its official-account page, and "Testar Code"
# ends in "Code: homologação completa — " with the "Homologação Code" pill
# reading 6/6 and each proof "Aprovado".
#   leitor_qwen.py PID_DO_PROGRAMA
# Prints what is wrong and exits 1, or prints "qwen: ok".
import subprocess
import sys

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("qwen", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar = leitor.sair, leitor.apertar

pid = sys.argv[-1]


def comeca(prefixo):
    return next((n for n in mostrados(app) if n.name.startswith(prefixo) and n.getRoleName() != "label"), None)


def passo(nome, papel=None, segundos=20):
    no = esperar(lambda: no_chamado(app, nome, papel) or (comeca(nome) if papel is None else None), segundos)
    if not no:
        sair("não achei %r" % nome)
    apertar(no)


def lidos():
    return [n.name for n in mostrados(app) if n.name]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Arquivo") else None)(aplicativo()), 60)
if not app:
    print("qwen: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowmove", janela, "0", "0"], check=True)
subprocess.run(["xdotool", "windowsize", janela, "1280", "760"], check=True)

# The release notes of a first start, closed as a person does.
entendi = esperar(lambda: no_chamado(app, "Entendi", "push button"), 5)
if entendi:
    apertar(entendi)
    if not esperar(lambda: not no_chamado(app, "Entendi", "push button"), 10):
        sair("as novidades não fecharam")
# The settings by their shortcut, then the providers' section.
subprocess.run(["xdotool", "windowactivate", "--sync", janela], check=False)
subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+comma"], check=True)
passo("Provedores")
# The profile's card, named by its title and state.
passo("Qwen Alibaba (minha conta), ")
if not esperar(lambda: no_chamado(app, "Testar Code", "push button"), 20):
    sair("a página da conta oficial não abriu")
passo("Testar Code", "push button")
if not esperar(lambda: any("Code: " in t for t in lidos()), 240):
    sair("o teste não disse o resultado do Code")
linha = next(t for t in lidos() if "Code: " in t)
if "Code: homologação completa — Matriz Code do cliente oficial aprovada." not in linha:
    sair("a mensagem diz %r" % linha)
if "Conta validada pelo cliente oficial; o Vexora não copiou seu token." not in linha:
    sair("a mensagem não diz que a conta foi validada: %r" % linha)
if not esperar(lambda: "Homologação Code: 6/6" in lidos(), 10):
    sair("a pílula não lê 6/6")
celulas = [r + ": Aprovado" for r in ("Ferramentas", "Streaming", "Cancelamento", "Contexto longo", "Tempo limite",
                                       "Retomada")]
# The box may sit below the fold: the wheel over the page brings it up.
px, py, pw, ph = next(n for n in app if n is not None and n.getRoleName() == "frame").queryComponent().getExtents(0)
subprocess.run(["xdotool", "mousemove", str(px + pw * 2 // 3), str(py + ph // 2)], check=True)
for _ in range(40):
    if all(c in lidos() for c in celulas):
        break
    subprocess.run(["xdotool", "click", "5"], check=True)
    esperar(lambda: False, 0.05)
faltam = [c for c in celulas if c not in lidos()]
if faltam:
    sair("as células não leem Aprovado: %r" % faltam)
print("qwen: ok", flush=True)
