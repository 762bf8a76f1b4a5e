#!/usr/bin/python3
# Getting models in the shipped program, as a screen reader user does it over
# the accessibility bus. One phase per run (the first argument):
#   baixar     the catalogue's entries, badges and chips, the licence gate
#              and the download's card with its progress, pause and resume;
#   continuar  after the program was killed: the paused download continues,
#              the model is on the computer and "Usar" with the local AI on;
#   falhas     each refused download says why, and too little space queues
#              nothing;
#   catalogo   the catalogue holds the entry named by the second argument and
#              not the one named by the third; given the program's process id
#              as a fourth, a Hugging Face search for "qwen" typed with real
#              keys and the sheets of the repositories it finds.
# Prints what is wrong and exits 1, or prints "modelos: ok".
import re
import subprocess
import sys

import pyatspi
from gi.repository import GLib

from barramento import aplicativo, esperar, mostrados, no_chamado, todos

fase = sys.argv[1]


def sair(texto):
    print("modelos: " + texto)
    sys.exit(1)


def nomes(app):
    return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:160]


def apertar(no):
    acao = no.queryAction()
    acoes = [acao.getName(i) for i in range(acao.nActions)]
    for n in ("Press", "Toggle", "SetFocus"):
        if n in acoes:
            try:
                acao.doAction(acoes.index(n))
            except GLib.GError as e:
                # The press arrived; its answer may come after the bus's
                # short wait on a loaded machine. What it did is checked next.
                if "Did not receive a reply" not in str(e):
                    raise
            return
    sair("sem ação Press: %r (%r)" % (no.name, acoes))


def ao_alcance(no):
    """What is shown, and the hidden children of what is shown (an item
    below the fold, a faded notice), without walking hidden subtrees."""
    if not no.getState().contains(pyatspi.STATE_SHOWING):
        yield no
        return
    yield no
    for filho in no:
        if filho is not None:
            yield from ao_alcance(filho)


def achar(app, nome, papel=None, segundos=20):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        mesmos = [(n.name, n.getRoleName()) for n in mostrados(app) if n.name.split(" ")[-1] == nome.split(" ")[-1]]
        escondidos = [(n.getRoleName(), [str(x).split()[1] for x in n.getState().getStates()]) for n in todos(app) if n.name == nome]
        sair("não achei %r (%s); escondidos: %r; parecidos: %r; entre %r" % (nome, papel, escondidos, mesmos, nomes(app)))
    return no


def passo(app, nome, papel=None, segundos=20):
    apertar(achar(app, nome, papel, segundos))


def chip(app, nome):
    """A choice chip. It says it is a radio button, but Qt 6.4 reads a
    control's own role over the one given in QML: a push button here."""
    no = esperar(lambda: [n for n in mostrados(app) if n.name == nome
                          and n.getRoleName() in ("radio button", "push button")])
    if not no:
        sair("falta o chip %r: %r" % (nome, nomes(app)))
    return no[0]


def apertavel(app, nome):
    """The buttons shown under that name."""
    return [n for n in mostrados(app) if n.name == nome and n.getRoleName() == "push button"]


def textos(app):
    return [n.name for n in mostrados(app) if n.getRoleName() in ("label", "heading", "static")]


def ate_ter(app, texto, segundos=30):
    if not esperar(lambda: texto in textos(app), segundos):
        sair("não apareceu %r entre %r" % (texto, textos(app)[:120]))


def ate_sumir(app, texto, segundos=20):
    if not esperar(lambda: texto not in textos(app), segundos):
        sair("%r não saiu da tela" % texto)


def aviso(app, padrao, segundos=30):
    """The page's passing bar said this (a pattern): its text stays after the
    bar fades, which a slow walk of the tree can miss."""
    achou = esperar(lambda: [n.name for n in ao_alcance(app) if n.getRoleName() in ("label", "alert", "static")
                             and re.fullmatch(padrao, n.name)], segundos)
    if not achou:
        sair("a página não avisou %r" % padrao)
    return achou[0]


def baixar_do_catalogo(app, nome):
    """An entry's "Baixar", also below the fold (Qt does not call an item out
    of the view shown, where a screen reader still walks to it)."""
    no = esperar(lambda: [n for n in ao_alcance(app) if n.name == "Baixar " + nome and n.getRoleName() == "push button"])
    if not no:
        sair("falta o 'Baixar' de %r" % nome)
    apertar(no[0])


def aceitar_licenca(app, frase, aviso, com_link):
    """The licence dialog: its sentences, the link only where asked, the
    download button closed until the box is ticked."""
    achar(app, "Licença do modelo")
    ate_ter(app, frase)
    ate_ter(app, aviso)
    link = no_chamado(app, "Ler a licença", "push button")
    if bool(link) != com_link:
        sair("'Ler a licença' %s" % ("faltou" if com_link else "apareceu com um endereço que não é http(s)"))
    # Not ticked: pressed anyway, as a screen reader can, it does nothing.
    fechado = [n for n in mostrados(app) if n.name == "Baixar" and n.getRoleName() == "push button"]
    if not fechado:
        sair("falta o 'Baixar' da licença: %r" % nomes(app))
    apertar(fechado[0])
    if esperar(lambda: not no_chamado(app, "Li e aceito a licença deste modelo", "check box"), 1.5):
        sair("'Baixar' sem o aceite fechou a licença")
    passo(app, "Li e aceito a licença deste modelo", "check box")
    baixar = esperar(lambda: apertavel(app, "Baixar"))
    if not baixar:
        sair("'Baixar' não habilitou depois do aceite")
    apertar(baixar[0])
    if not esperar(lambda: not no_chamado(app, "Licença do modelo")):
        sair("o diálogo da licença não fechou")


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "IA local", "push button") else None)(aplicativo()), 30)
if not app:
    sair("o programa não apareceu no barramento de acessibilidade")
passo(app, "IA local", "push button")

if fase == "baixar":
    passo(app, "Catálogo", "page tab")
    ate_ter(app, "Teste Médio")
    # The badges come with this computer's analysis.
    ate_ter(app, "Roda liso", 60)
    ate_ter(app, "Não cabe")
    for nome_do_chip in ("Todos", "Rodam liso aqui", "Leves", "Programação", "Raciocínio",
                 "Qualquer", "Até 3 GB", "3 a 8 GB", "Mais de 8 GB"):
        chip(app, nome_do_chip)
    # A model that does not fit: its button, pressed anyway, asks nothing.
    baixar_do_catalogo(app, "Grande 70B")
    if esperar(lambda: no_chamado(app, "Licença do modelo"), 1.5):
        sair("'Baixar' de um modelo que não cabe abriu a licença")
    casos = [("Rodam liso aqui", "Qualquer", {"Teste Médio"}, {"Grande 70B"}),
             ("Leves", "Qualquer", {"Teste Médio", "Leve de 4 GB"}, {"Grande 70B"}),
             ("Todos", "Até 3 GB", {"Teste Médio"}, {"Leve de 4 GB", "Grande 70B"}),
             ("Todos", "Qualquer", {"Teste Médio", "Leve de 4 GB", "Grande 70B"}, set())]
    for uso, tamanho, ficam, saem in casos:
        apertar(chip(app, uso))
        apertar(chip(app, tamanho))
        if not esperar(lambda: ficam <= set(textos(app)) and not saem & set(textos(app))):
            sair("filtro %s + %s: %r" % (uso, tamanho, textos(app)[:80]))
        for escolhido in (uso, tamanho):
            if not esperar(lambda: chip(app, escolhido).getState().contains(pyatspi.STATE_CHECKED)):
                sair("o chip %r escolhido não se lê marcado" % escolhido)

    baixar_do_catalogo(app, "Teste Médio")
    aceitar_licenca(app, "Teste Médio é distribuído por dono/Medio-GGUF sob a licença MIT.",
                    "É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face.",
                    True)
    aviso(app, re.escape("Baixando Teste Médio direto do Hugging Face."))
    linha = re.compile(r"^\d+\.\d / 0\.1 GB · \d+\.\d MB/s$")
    if not esperar(lambda: [t for t in textos(app) if linha.match(t)], 30):
        sair("sem a linha de progresso com a velocidade: %r" % textos(app)[:80])
    if not esperar(lambda: [n for n in mostrados(app) if n.getRoleName() == "progress bar"
                            and n.name.startswith("Teste Médio: ")]):
        sair("a barra do download não diz o nome e o progresso")
    passo(app, "Pausar Teste Médio", "push button")
    ate_ter(app, "Pausado — continua de onde parou")
    passo(app, "Continuar Teste Médio", "push button")
    achar(app, "Pausar Teste Médio", "push button")
    ate_sumir(app, "Pausado — continua de onde parou")
    # The same card on the overview and the models tab.
    for aba in ("Visão geral", "Modelos"):
        passo(app, aba, "page tab")
        achar(app, "Pausar Teste Médio", "push button")
        achar(app, "Cancelar Teste Médio", "push button")
        if not esperar(lambda: [t for t in textos(app) if linha.match(t)]):
            sair("%s: sem a linha de progresso" % aba)

elif fase == "continuar":
    passo(app, "Visão geral", "page tab")
    ate_ter(app, "Pausado — continua de onde parou")
    ate_ter(app, "Teste Médio")
    vistos = set()

    def terminou():
        vistos.update(textos(app))
        return not no_chamado(app, "Continuar Teste Médio", "push button") and \
            not no_chamado(app, "Pausar Teste Médio", "push button")

    passo(app, "Continuar Teste Médio", "push button")
    if not esperar(terminou, 90):
        sair("o download não terminou: %r" % textos(app)[:80])
    erros = [t for t in vistos if "arquivo" in t and ("incompleto" in t or "diferente" in t)]
    if erros:
        sair("erro no caminho: %r" % erros)
    passo(app, "Catálogo", "page tab")
    achar(app, "No seu PC", segundos=30)
    if no_chamado(app, "Baixar Teste Médio", "push button"):
        sair("'Baixar' continua no cartão de um modelo que já está no PC")
    passo(app, "Modelos", "page tab")
    usar = esperar(lambda: [n for n in mostrados(app) if n.getRoleName() == "push button"
                            and n.name.startswith("Usar ") and n.name != "Usar no chat"], 30)
    if not usar:
        sair("o modelo não apareceu em Modelos: %r" % nomes(app))
    apertar(usar[0])
    passo(app, "Visão geral", "page tab")
    chave = esperar(lambda: [n for n in mostrados(app) if n.name == "Ativar IA local"
                             and n.getRoleName() in ("check box", "toggle button")])
    if not chave:
        sair("falta a chave 'Ativar IA local': %r" % nomes(app))
    apertar(chave[0])

elif fase == "falhas":
    passo(app, "Catálogo", "page tab")
    ate_ter(app, "Roda liso", 60)
    casos = [("Modelo Trocado", "dono/Trocado-GGUF", False,
              "O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo."),
             ("Modelo Http", "dono/Http-GGUF", True, "O servidor do modelo não respondeu direito."),
             ("Modelo Fechado", "dono/Fechado-GGUF", True,
              "Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro."),
             ("Modelo Sem Digest", "dono/SemDigest-GGUF", True,
              "Não consegui conferir este arquivo: o Hugging Face não publica o SHA-256 dele.")]
    livre = "É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face."
    for nome, repo, com_link, frase in casos:
        baixar_do_catalogo(app, nome)
        aceitar_licenca(app, "%s é distribuído por %s sob a licença MIT." % (nome, repo), livre, com_link)
        ate_ter(app, frase, 60)
    baixar_do_catalogo(app, "Modelo Enorme")
    aceitar_licenca(app, "Modelo Enorme é distribuído por dono/Enorme-GGUF sob a licença MIT.", livre, True)
    aviso(app, r"Falta espaço no disco: o modelo precisa de mais \d+(\.\d)? GB livres nesta pasta\.")
    for botao in ("Pausar Modelo Enorme", "Continuar Modelo Enorme", "Cancelar Modelo Enorme"):
        if no_chamado(app, botao, "push button"):
            sair("o modelo sem espaço entrou na fila")

elif fase == "catalogo":
    passo(app, "Catálogo", "page tab")
    ate_ter(app, sys.argv[2], 40)
    if sys.argv[3] in textos(app):
        sair("%r não devia estar no catálogo" % sys.argv[3])
    if len(sys.argv) > 4:
        janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", sys.argv[4]],
                                capture_output=True, text=True, check=True).stdout.split()[-1]
        subprocess.run(["xdotool", "windowfocus", "--sync", janela], check=True)
        campo = esperar(lambda: [n for n in mostrados(app) if n.name == "Buscar no Hugging Face"
                                 and n.getRoleName() in ("entry", "text")])
        if not campo:
            sair("falta o campo da busca: %r" % nomes(app))
        campo = campo[0]
        campo.queryComponent().grabFocus()
        if not esperar(lambda: campo.getState().contains(pyatspi.STATE_FOCUSED), 5):
            sair("o campo da busca não recebeu o foco")
        subprocess.run(["xdotool", "type", "--delay", "12", "--clearmodifiers", "qwen"], check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
        mini = achar(app, "dono/qwen-mini-GGUF, 1234 downloads", segundos=30)
        achar(app, "dono/qwen-fechado-GGUF, 99 downloads")
        if no_chamado(app, "dono/mistral-GGUF, 1234 downloads"):
            sair("a busca por qwen trouxe dono/mistral-GGUF")

        def opcoes():
            return apertavel(app, "Baixar Q4_K_M") + apertavel(app, "Baixar Q8_0")

        apertar(mini)
        achar(app, "Licença: não informada")
        if not esperar(lambda: len(opcoes()) == 2):
            sair("a folha não tem as duas opções: %r" % nomes(app))
        if [n.name for n in opcoes()] != ["Baixar Q4_K_M", "Baixar Q8_0"]:
            sair("opções fora de ordem de tamanho: %r" % [n.name for n in opcoes()])
        if not [t for t in textos(app) if " · 3 partes" in t]:
            sair("o conjunto dividido não diz '3 partes': %r" % textos(app)[:80])
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)
        if not esperar(lambda: not opcoes() and not no_chamado(app, "Licença: não informada")):
            sair("Escape não fechou a folha")
        passo(app, "dono/qwen-fechado-GGUF, 99 downloads")
        ate_ter(app, "Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.")
        achar(app, "Licença: other")
        # Its buttons are disabled, which Qt 6.4 does not tell this bus:
        # pressed anyway, they leave the sheet open and ask nothing.
        if not esperar(lambda: len(opcoes()) == 1):
            sair("a folha do repositório restrito não tem a opção: %r" % nomes(app))
        apertar(opcoes()[0])
        if esperar(lambda: no_chamado(app, "Licença do modelo") or not no_chamado(app, "Licença: other"), 1.5):
            sair("'Baixar' de um repositório restrito agiu")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)

else:
    sair("fase desconhecida: " + fase)

print("modelos: ok")
