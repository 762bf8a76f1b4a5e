#!/usr/bin/python3
# A refused answer read as a screen reader does: each text given on the
# command line is shown by the program as a node of its own (the service's
# sentence, when the quota returns). Prints what is missing and exits 1, or
# prints "recusa: ok".
import sys

from barramento import aplicativo, esperar, mostrados


def nomes(app):
    return {no.name for no in mostrados(app) if no.name}


app = esperar(lambda: aplicativo(), 30)
if not app:
    print("recusa: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
faltam = sys.argv[1:]
if not esperar(lambda: all(t in nomes(app) for t in faltam), 30):
    vistos = sorted(n for n in nomes(app))[:80]
    print("recusa: não li %r entre %r" % ([t for t in faltam if t not in nomes(app)], vistos))
    sys.exit(1)
print("recusa: ok")
