#!/usr/bin/python3
# The local AI page's computer and settings tabs read as a screen reader
# does, over the accessibility bus: reached from the rail, each meter's
# title, value and note read aloud against this machine's /proc/meminfo,
# /proc/cpuinfo and df, the advice, and every control of the settings named
# in words. Prints what is wrong and exits 1, or prints "ia-local: ok".
import os
import subprocess
import sys

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

falhas = []


def sair(texto):
    print("ia-local: " + texto)
    sys.exit(1)


def apertar(no):
    nomes = fazer_acao(no)
    if nomes is not None:
        sair("sem ação Press: %r (%r)" % (no.name, nomes))


def passo(app, nome, papel=None):
    no = esperar(lambda: no_chamado(app, nome, papel))
    if not no:
        sair("não achei %r entre %r" % (nome, [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:120]))
    apertar(no)


def gb(n):
    """GB (2^30) with one decimal below 10, halves away from zero."""
    x = n / 2**30
    if x < 10:
        d = int(x * 10 + 0.5)
        return "%d.%d" % (d // 10, d % 10)
    return str(int(x + 0.5))


def memoria(chave):
    for linha in open("/proc/meminfo"):
        if linha.startswith(chave + ":"):
            return int(linha.split()[1]) * 1024
    return 0


def textos(app):
    return [n.name for n in mostrados(app) if n.getRoleName() in ("label", "heading", "static")]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "IA local", "push button") else None)(aplicativo()))
if not app:
    sair("o programa não apareceu no barramento de acessibilidade")
passo(app, "IA local", "push button")
passo(app, "Meu computador", "page tab")
if not esperar(lambda: no_chamado(app, "Memória (RAM)"), 60):
    sair("os medidores não apareceram: %r" % textos(app)[:80])

lidos = textos(app)
total = memoria("MemTotal")
valor_ram = [t for t in lidos if t.endswith(" GB livres agora")]
if not valor_ram or not valor_ram[0].startswith(gb(total) + " GB no total · "):
    falhas.append("memória: %r, esperava %s GB no total" % (valor_ram, gb(total)))
else:
    livre = float(valor_ram[0].split(" · ")[1].split(" ")[0])
    # The page read it a moment before; other programs' memory moves
    # meanwhile, so the margin is a tenth of the whole, at least 1 GB.
    if abs(livre - memoria("MemAvailable") / 2**30) > max(1, total / 2**30 / 10):
        falhas.append("memória livre %r longe de MemAvailable" % valor_ram[0])
if not any(t.endswith("% em uso") for t in lidos):
    falhas.append("sem a nota de uso da memória")
cpuinfo = open("/proc/cpuinfo").read()
modelo = [l.split(":", 1)[1].strip() for l in cpuinfo.splitlines() if l.startswith("model name")][0]
bandeiras = [l for l in cpuinfo.splitlines() if l.startswith("flags")][0].split()
flag = "AVX-512" if "avx512f" in bandeiras else "AVX2" if "avx2" in bandeiras else None
processador = [t for t in lidos if t.startswith(modelo + " · ")]
if not processador or " núcleos" not in processador[0] or (flag and not processador[0].endswith(" · " + flag)):
    falhas.append("processador: %r (%r, %r)" % (processador, modelo, flag))
pasta = os.path.join(os.environ.get("HOME", ""), "VexoraIA", "modelos")
while not os.path.isdir(pasta) and os.path.dirname(pasta) != pasta:
    pasta = os.path.dirname(pasta)
df = subprocess.run(["df", "-Pk", "--", pasta], capture_output=True, text=True).stdout.splitlines()[-1].split()
disco = [t for t in lidos if t.endswith(" GB livres na pasta de modelos")]
if not disco or abs(float(disco[0].split(" ")[0]) - int(df[3]) * 1024 / 2**30) > 1:
    falhas.append("disco: %r, df diz %s kB" % (disco, df[3]))
for texto in ("Seu computador", "Memória (RAM)", "Placa de vídeo", "Processador", "Disco livre",
              "nenhuma placa encontrada (roda no processador)",
              "Sem placa de vídeo dedicada: prefira modelos leves (até 4B), que rodam bem no processador."):
    if texto not in lidos:
        falhas.append("texto não exposto: %r" % texto)
if not no_chamado(app, "Analisar de novo", "push button"):
    falhas.append("falta o botão 'Analisar de novo'")

passo(app, "Ajustes", "page tab")
if not esperar(lambda: no_chamado(app, "Nuvem de reserva")):
    sair("os ajustes não apareceram")
nos = list(mostrados(app))
for texto in ("Nuvem de reserva", "Estatísticas", "Contexto", "Pasta de modelos", "Registro do motor",
              "Quanto da conversa o modelo enxerga de uma vez. Mais contexto usa mais memória.",
              "As últimas linhas do motor, para entender um erro."):
    if texto not in [n.name for n in nos]:
        falhas.append("texto não exposto: %r" % texto)
for nome in ("Usar a nuvem quando o PC não aguentar", "Contar o uso da IA local nas estatísticas do Vexora"):
    if not any(n.name == nome and n.getRoleName() in ("check box", "toggle button") for n in nos):
        falhas.append("falta a chave %r" % nome)
if not any(n.name == "Contexto" and n.getRoleName() == "combo box" for n in nos):
    falhas.append("falta a lista do contexto")
for nome in ("Trocar pasta", "Abrir o registro"):
    if not no_chamado(app, nome, "push button"):
        falhas.append("falta o botão %r" % nome)
for b in (n for n in nos if n.getRoleName() == "push button"):
    if not any(c.isalpha() for c in b.name):
        falhas.append("botão sem nome em palavras: %r" % b.name)

if falhas:
    print("ia-local:\n" + "\n".join(falhas))
    sys.exit(1)
print("ia-local: ok")
