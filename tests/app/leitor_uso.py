#!/usr/bin/python3
# A signed-in person opens "Uso e limites" from the rail's account menu in
# the shipped program, as a screen reader user: the tabs read their names,
# the window chips their state and the gauges their title and values; then
# "Modelos" and "Custos" are chosen and read.
#   leitor_uso.py
# Prints what is wrong and exits 1, or prints "uso: ok".
import sys

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("uso", lambda: globals().get("app"))
sair, apertar = leitor.sair, leitor.apertar


def item_do_uso():
    for n in mostrados(app):
        if n.name and (n.name == "Uso" or n.name.startswith("Uso, ")) and n.getRoleName() != "label":
            return n
    return None


app = esperar(aplicativo, 30)
if not app:
    print("uso: o programa não está no barramento de acessibilidade")
    sys.exit(1)
if not item_do_uso():
    menu = esperar(lambda: no_chamado(app, "Conta e configurações", "push button"), 20)
    if not menu:
        sair("sem o menu da conta")
    apertar(menu)
uso = esperar(item_do_uso, 10)
if not uso:
    sair("o menu da conta não tem 'Uso'")
apertar(uso)
lidos = lambda: [(n.name, n.getRoleName()) for n in mostrados(app) if n.name]
for aba in ("Resumo", "Modelos", "Custos"):
    if not esperar(lambda: any(nome == aba and papel == "page tab" for nome, papel in lidos()), 20):
        sair("sem a aba %r" % aba)
if not esperar(lambda: any(nome == "7 dias" and "check" in papel or nome == "7 dias" for nome, papel in lidos()), 10):
    sair("sem a janela '7 dias'")
if not esperar(lambda: any(nome.startswith("Hoje: ") and papel == "progress bar" for nome, papel in lidos()), 10):
    sair("o medidor de hoje não lê o título e os valores")
apertar(no_chamado(app, "Modelos", "page tab"))
if not esperar(lambda: any(nome.startswith("RANKING POR TOKEN") for nome, _ in lidos()), 10):
    sair("a aba Modelos não abriu")
apertar(no_chamado(app, "Custos", "page tab"))
if not esperar(lambda: any(nome.startswith("POR MODELO") for nome, _ in lidos()), 10):
    sair("a aba Custos não abriu")
print("uso: ok", flush=True)
