#!/usr/bin/python3
# The library read as a screen reader does, over the accessibility bus:
# reached by press actions from the welcome screen through the settings hub;
# its filter chips named and switched by their action, its rows named with
# their file, origin and storage, and the full-screen viewer's buttons named
# in words and pressed. Prints what is wrong and exits 1, or prints
# "biblioteca: ok".
import sys

import pyatspi

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

falhas = []


def acoes(no):
    try:
        a = no.queryAction()
    except NotImplementedError:
        return None, []
    return a, [a.getName(i) for i in range(a.nActions)]


def apertar(no):
    nomes = fazer_acao(no)
    if nomes is not None:
        falhas.append("sem ação Press: %r (%r)" % (no.name, nomes))


def comeca(app, prefixo, papel=None):
    for no in mostrados(app):
        if no.name.startswith(prefixo) and no.getRoleName() != "label" and (papel is None or no.getRoleName() == papel):
            return no
    return None


def nos_com(app, papel):
    return [n for n in mostrados(app) if n.getRoleName() == papel]


def sair(texto):
    print("biblioteca: " + texto)
    sys.exit(1)


def passo(app, nome, papel=None):
    no = esperar(lambda: no_chamado(app, nome, papel) or (comeca(app, nome) if papel is None else None))
    if not no:
        sair("não achei %r entre %r" % (nome, [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:80]))
    apertar(no)


def pastilha(app, nome):
    for no in mostrados(app):
        if no.name == nome and no.getRoleName() in ("toggle button", "check box"):
            return no
    return None


def marcada(no):
    return no.getState().contains(pyatspi.STATE_CHECKED)


def linhas(app):
    return [n for n in nos_com(app, "list item") if ".pdf" in n.name or "Conversa das fotos" in n.name]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Arquivo") else None)(aplicativo()))
if not app:
    sair("o programa não apareceu no barramento de acessibilidade")
passo(app, "Arquivo")
passo(app, "Configurações")
passo(app, "Biblioteca")
if not esperar(lambda: no_chamado(app, "Todas as conversas")):
    sair("a biblioteca não abriu")

# The chips: kinds and origins are toggles named in words, none on.
chips = ("Imagens", "Vídeos", "Documentos", "Código", "3D", "Áudio", "Gerados pela IA", "Enviados", "Recebidos")
for nome in chips:
    c = esperar(lambda: pastilha(app, nome), 5)
    if not c:
        falhas.append("falta a pastilha %r: %r" % (nome, [(n.name, n.getRoleName()) for n in mostrados(app) if nome == n.name]))
    elif marcada(c):
        falhas.append("a pastilha %r começa marcada" % nome)
if not comeca(app, "Filtrar por data") and not no_chamado(app, "Qualquer data"):
    falhas.append("falta a pastilha da data")

# The list: one row per file, read with its name, origin and storage.
passo(app, "Lista")
if not esperar(lambda: len(linhas(app)) >= 2):
    sair("as linhas não apareceram: %r" % [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:80])
nomes = [n.name for n in linhas(app)]
if not any("relatorio.pdf" in n and "Enviado" in n and "Só neste aparelho" in n for n in nomes):
    falhas.append("linha do documento mal lida: %r" % nomes)
if not any(n.startswith("Conversa das fotos") for n in nomes):
    falhas.append("linha da imagem mal lida: %r" % nomes)
if not comeca(app, "Mais opções: ", "push button"):
    falhas.append("falta o menu de uma linha")

# A kind chip turned by its action narrows the rows; again, widens them.
docs = pastilha(app, "Documentos")
if docs:
    apertar(docs)
    if not esperar(lambda: marcada(docs) and len(linhas(app)) == 1, 10):
        falhas.append("a pastilha Documentos não filtrou: %r" % [n.name for n in linhas(app)])
    apertar(docs)
    if not esperar(lambda: not marcada(docs) and len(linhas(app)) >= 2, 10):
        falhas.append("a pastilha Documentos não voltou")

# A row's press opens the viewer over the library.
doc = next((n for n in linhas(app) if "relatorio.pdf" in n.name), None)
if not doc:
    sair("a linha do documento sumiu")
apertar(doc)
if not esperar(lambda: no_chamado(app, "Fechar", "push button") and no_chamado(app, "Apagar", "push button")):
    sair("o visualizador não abriu: %r" % [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:80])
for nome in ("Fechar", "Na conversa", "Salvar", "Compartilhar", "Apagar", "Abrir"):
    b = no_chamado(app, nome, "push button")
    if not b:
        falhas.append("falta o botão do visualizador %r" % nome)
    elif "Press" not in acoes(b)[1]:
        falhas.append("sem ação Press: %r" % nome)
# The account's cloud is not in this program yet: nothing offers it.
if no_chamado(app, "Nuvem", "push button"):
    falhas.append("o visualizador oferece a nuvem sem o serviço da conta")
if not no_chamado(app, "relatorio.pdf"):
    falhas.append("o título do visualizador não é lido")
if not esperar(lambda: any(n.name.startswith("Enviado · ") for n in mostrados(app)), 5):
    falhas.append("a origem e a data do visualizador não são lidas")

for b in nos_com(app, "push button"):
    if not any(c.isalpha() for c in b.name):
        falhas.append("botão sem nome em palavras: %r" % b.name)
for r in (n.name for n in mostrados(app) if n.getRoleName() == "label"):
    if r and not any(c.isalnum() for c in r):
        falhas.append("símbolo exposto como texto: %r" % r)

passo(app, "Fechar", "push button")
if not esperar(lambda: no_chamado(app, "Apagar", "push button") is None, 10):
    falhas.append("o visualizador não fechou")

if falhas:
    print("biblioteca:\n" + "\n".join(falhas))
    sys.exit(1)
print("biblioteca: ok")
