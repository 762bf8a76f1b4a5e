#!/usr/bin/python3
# The settings hub of the shipped program, wide, read as a screen reader
# does: opened from the window's menu, it shows one way out, "Voltar ao
# aplicativo", and no "Fechar página" over it; its side menu's entries,
# drawn as list rows, are heard as buttons; pressed, the way out closes the
# hub and the screen it covered is back. Prints what is wrong and exits 1,
# or prints "acabamento: ok".
from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

app = None
leitor = Leitor("acabamento", lambda: app)
sair, apertar, achar, passo = leitor.sair, leitor.apertar, leitor.achar, leitor.passo


def saidas():
    """The ways out of the page in front a person can reach."""
    return sorted({n.name for n in mostrados(app)
                   if n.name in ("Voltar ao aplicativo", "Fechar página") and n.getRoleName() == "push button"})


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Arquivo") else None)(aplicativo()), 60)
if not app:
    sair("o programa não apareceu no barramento de acessibilidade")
passo("Arquivo")
passo("Configurações", None)
if not esperar(lambda: saidas() == ["Voltar ao aplicativo"], 20):
    sair("as configurações largas têm as saídas %r" % saidas())
achar("Pesquisar configurações...", None)
for entrada in ("Provedores", "Memória"):
    if not no_chamado(app, entrada, "push button"):
        papeis = sorted({n.getRoleName() for n in mostrados(app) if n.name == entrada})
        sair("a entrada %r do menu lateral se diz %r, não 'push button'" % (entrada, papeis))
apertar(achar("Voltar ao aplicativo", None))
if not esperar(lambda: not saidas() and not no_chamado(app, "Pesquisar configurações..."), 20):
    sair("'Voltar ao aplicativo' não fechou as configurações (%r)" % saidas())
print("acabamento: ok", flush=True)
