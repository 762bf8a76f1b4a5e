#!/usr/bin/python3
# A person at the running program who comes to code: real X key and pointer
# events (xdotool) on the window of DISPLAY, what happens read back over the
# accessibility bus of DBUS_SESSION_BUS_ADDRESS.
#   pessoa_codar.py teclado|mouse URL_DO_SERVIDOR PASTA_DO_PROJETO PID_DO_PROGRAMA
#   pessoa_codar.py reaberta teclado|mouse PID_DO_PROGRAMA
# The first walks the welcome screen to a custom provider, "Vou codar" and a
# folder picked from inside it, one request the model answers with file and
# terminal tools (each permission question answered once), the cards, the
# review and the undo of the turn. The second, after a restart, finds the
# turn undone. Prints each step; "pessoa: falta: ..." for an expectation
# that failed without stopping the walk; "pessoa: ok" at the end; exits 1
# at the first failure that stops it.
import subprocess
import sys
import time

import pyatspi

from barramento import aplicativo, bombear, esperar, mostrados, visiveis, xdo

reaberta = sys.argv[1] == "reaberta"
modo = sys.argv[2] if reaberta else sys.argv[1]
url, projeto = (None, None) if reaberta else (sys.argv[2], sys.argv[3])
pid = sys.argv[-1]
teclado = modo == "teclado"
inicio = time.monotonic()


def passo(texto):
    print("pessoa: %5.1f s  %s" % (time.monotonic() - inicio, texto), flush=True)


def falta(texto):
    """An expectation that failed while the rest of the walk still can run."""
    print("pessoa: falta: " + texto, flush=True)


def falhar(texto):
    print("pessoa: FALHOU: " + texto, flush=True)
    try:
        print("pessoa: foco em %r; na tela: %r" % (focado(), [(n.getRoleName(), n.name) for n in mostrados(app)][:160]),
              flush=True)
    except Exception:
        pass
    sys.exit(1)


ultimo_foco = [None]


def ao_focar(evento):
    if evento.detail1 == 1:
        ultimo_foco[0] = evento.source


pyatspi.Registry.registerEventListener(ao_focar, "object:state-changed:focused")


def achar(nome, papel=None, raiz=None):
    for no in mostrados(raiz or app):
        if no.name == nome and (papel is None or no.getRoleName() == papel):
            return no
    return None


def textos(raiz=None):
    r = []
    for no in mostrados(raiz or app):
        if no.name:
            r.append(no.name)
        try:
            t = no.queryText()
            r.append(t.getText(0, t.characterCount))
        except NotImplementedError:
            pass
    return r


def algum_texto_com(pedaco, raiz=None):
    return next((t for t in textos(raiz) if pedaco in t), None)


def focado_no():
    bombear()
    no = ultimo_foco[0]
    try:
        if no is not None and no.getState().contains(pyatspi.STATE_FOCUSED):
            return no
    except Exception:
        pass
    r = None
    for no in visiveis(app):
        if no.getState().contains(pyatspi.STATE_FOCUSED):
            r = no
    ultimo_foco[0] = r
    return r


def focado():
    no = focado_no()
    return no.name if no else None


def tecla(*teclas):
    xdo("key", "--clearmodifiers", *teclas)


def digitar(texto):
    xdo("type", "--delay", "12", "--clearmodifiers", texto)


def e_o_focado(teste):
    no = focado_no()
    return no is not None and teste(no)


def tab_ate_no(teste, descricao, maximo=150, para_tras=False):
    """Tab (or Shift+Tab) until a control that passes `teste` has the focus."""
    for _ in range(maximo):
        if e_o_focado(teste):
            break
        antes = focado_no()
        tecla("shift+Tab" if para_tras else "Tab")
        if not esperar(lambda: focado_no() is not None and focado_no() != antes, 3):
            falhar("o foco não sai de %r com Tab a caminho de %s" % (antes.name if antes else None, descricao))
    if not e_o_focado(teste):
        falhar("%s não se alcança com Tab" % descricao)
    return focado_no()


def tab_ate(nome, papel=None, maximo=150, para_tras=False):
    return tab_ate_no(lambda n: n.name == nome and (papel is None or n.getRoleName() == papel), repr(nome), maximo,
                      para_tras)


def em_repouso(no, segundos=5):
    lugar = lambda: no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    esperar(lambda: lugar() == (time.sleep(0.1) or lugar()), segundos)
    return lugar()


def clicar(no, vezes=1):
    x, y, w, h = em_repouso(no)
    print("pessoa: clique em %r (%s) a %d,%d %dx%d" % (no.name, no.getRoleName(), x, y, w, h), flush=True)
    if w <= 0 or h <= 0:
        falhar("%r sem lugar na tela" % no.name)
    xdo("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", str(vezes), "1")


def janela_na_tela():
    for no in app:
        if no is not None and no.getRoleName() == "frame":
            return no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (0, 0, 1280, 800)


def dentro_de(no, caixa):
    x, y, w, h = no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xc, yc, wc, hc = caixa
    return w > 0 and h > 0 and x >= xc and y >= yc and x + w <= xc + wc and y + h <= yc + hc


def na_janela(no):
    return dentro_de(no, janela_na_tela())


def a_vista(no, onde=None):
    """Whole in the window, and inside `onde`'s viewport when given."""
    return no is not None and na_janela(no) and (
        onde is None or dentro_de(no, onde.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))


def rolar_com_a_roda(achar_no, onde=None, maximo=60):
    """The wheel, over `onde` (a node; the page when none), down until
    `achar_no` finds a node in sight."""
    for _ in range(maximo):
        no = achar_no()
        if a_vista(no, onde):
            return no
        x, y, w, h = onde.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) if onde else janela_na_tela()
        xdo("mousemove", str(x + w // 2 + (0 if onde else 100)), str(y + h // 2), "click", "5")
        esperar(lambda: False, 0.1)
    no = achar_no()
    return no if a_vista(no, onde) else None


def ao_alcance(nome, papel="push button"):
    """A control of the provider page, in sight at 1280 × 800 without
    scrolling; where it is not, the person scrolls to it with the wheel."""
    no = esperar(lambda: (lambda n: n if n and na_janela(n) else None)(achar(nome, papel)), 5)
    if no:
        return no
    falta("%r fora da vista a 1280×800 sem rolar" % nome)
    no = rolar_com_a_roda(lambda: achar(nome, papel))
    if no is None:
        falhar("nem a roda traz %r à vista" % nome)
    return no


def clicar_em(nome, papel=None, segundos=20.0):
    no = esperar(lambda: achar(nome, papel), segundos)
    if not no:
        falhar("não achei %r para clicar" % nome)
    clicar(no)
    return no


def apertar(nome, papel="push button", segundos=20.0):
    """The way of the run: Tab to it and Enter, or a click on it."""
    if not esperar(lambda: achar(nome, papel), segundos):
        falhar("não achei %r" % nome)
    if teclado:
        tab_ate(nome, papel)
        tecla("Return")
    else:
        clicar_em(nome, papel)


def texto_de(no):
    t = no.queryText()
    return t.getText(0, t.characterCount)


def dialogo_de(no):
    while no is not None and no.getRoleName() not in ("dialog", "frame", "window", "alert"):
        no = no.parent
    return no


def ancestrais(no):
    while no is not None:
        no = no.parent
        yield no


def lista_de_mensagens():
    return esperar(lambda: next((n for n in mostrados(app) if n.getRoleName() in ("list", "scroll pane") and
                                 n.name == "Mensagens"), None), 5) or next(n for n in app if n.getRoleName() == "frame")


primeiro = "Começar a conversar" if not reaberta else None
app = esperar(lambda: (lambda a: a if a and (reaberta or achar(primeiro, raiz=a)) else None)(aplicativo()), 60)
if not app:
    print("pessoa: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
xdo("windowfocus", "--sync", janela)
# The road is walked at 1280 × 800.
xdo("windowsize", janela, "1280", "800")
if not esperar(lambda: tuple(janela_na_tela())[2:] == (1280, 800), 10):
    falhar("a janela não ficou em 1280×800: %r" % (janela_na_tela(),))

if reaberta:
    # The conversation of the undone turn, from the list.
    conversa = esperar(lambda: next((n for n in mostrados(app) if n.name and "Anote o projeto" in n.name), None) or
                       achar("Anote o projeto"), 30)
    if not conversa and not algum_texto_com("Anote o projeto"):
        linha = esperar(lambda: next((n for n in mostrados(app) if n.getRoleName() in ("list item", "push button") and
                                      n.name and "Conversa de código" in n.name), None), 10)
        if linha:
            clicar(linha)
    if not esperar(lambda: algum_texto_com("Pronto, terminei."), 30):
        falhar("a conversa do turno não voltou depois do reinício")
    if not esperar(lambda: algum_texto_com("Alterações desfeitas"), 20):
        falhar("depois do reinício os cartões não dizem que o turno foi desfeito: %r" %
               [t for t in textos() if "Tarefa" in t or "desfe" in t])
    passo("reaberta: o turno segue desfeito")
    print("pessoa: ok", flush=True)
    sys.exit(0)

if not esperar(lambda: focado() == primeiro, 10):
    falhar("o foco não começa em %r" % primeiro)
passo("boas-vindas")

# The welcome screen → another provider's key → the custom preset.
personalizado = "Personalizado (compatível com OpenAI)"
if teclado:
    tab_ate("Tenho a chave de outro provedor")
    tecla("Return")
    if not esperar(lambda: achar("Escolha o provedor")):
        falhar("Enter em 'Tenho a chave de outro provedor' não abriu a escolha do provedor")
    tab_ate(personalizado, maximo=60)
    tecla("Return")
else:
    clicar_em("Tenho a chave de outro provedor")
    titulo = esperar(lambda: achar("Escolha o provedor"))
    if not titulo:
        falhar("o clique não abriu a escolha do provedor")
    x, y, _, _ = em_repouso(titulo)
    no = None
    for _ in range(40):
        no = achar(personalizado)
        if no and na_janela(no):
            break
        xdo("mousemove", str(x + 200), str(y + 150), "click", "5")
        esperar(lambda: False, 0.05)
    if not no or not na_janela(no):
        falhar("a roda do mouse não traz %r à vista" % personalizado)
    clicar(no)
if not esperar(lambda: achar("URL base")):
    falhar("a página do provedor não abriu")
passo("página do provedor aberta")

chave = "sk-codar-123"
if teclado:
    tab_ate("URL base")
    campo_url = focado_no()
    digitar(url)
    tab_ate("Chave de API", "password text")
    digitar(chave)
    tab_ate("Testar", "push button")
    tecla("Return")
else:
    campo_url = clicar_em("URL base", "text")
    if not esperar(lambda: focado() == "URL base", 5):
        falhar("o clique em 'URL base' não lhe deu o foco")
    digitar(url)
    clicar_em("Chave de API", "password text")
    if not esperar(lambda: focado() == "Chave de API", 5):
        falhar("o clique em 'Chave de API' não lhe deu o foco")
    digitar(chave)
if not esperar(lambda: texto_de(campo_url) == url, 5):
    falhar("a URL digitada não chegou ao campo: %r" % texto_de(campo_url))
if not teclado:
    clicar(ao_alcance("Testar"))
# The server's one model becomes the default.
if not esperar(lambda: "m1" in textos(), 30):
    falhar("'Testar' não trouxe a lista de modelos")
passo("modelos do servidor listados")

if teclado:
    tab_ate("Salvar", "push button")
    tecla("Return")
else:
    clicar(ao_alcance("Salvar"))
if not esperar(lambda: achar("Vou codar", "push button"), 30):
    falhar("salvar o provedor não levou à escolha da conversa")
passo("provedor salvo")

# "Vou codar" asks for the folder: the person walks into it and chooses it
# from inside (it has no folders of its own to list).
apertar("Vou codar")
titulo_da_escolha = "Escolha a pasta do projeto"
dialogo = esperar(lambda: achar(titulo_da_escolha, "dialog"), 20)
if not dialogo:
    falhar("'Vou codar' não abriu a escolha da pasta")
nome_da_pasta = projeto.rstrip("/").split("/")[-1]
# A row is a button named after its folder and its date.
e_a_linha = lambda n: n.getRoleName() in ("push button", "list item") and n.name.startswith("Pasta %s," % nome_da_pasta)
pasta = esperar(lambda: next((n for n in mostrados(dialogo) if e_a_linha(n)), None), 20)
if not pasta:
    falhar("a escolha da pasta não lista %r" % nome_da_pasta)
if teclado:
    tab_ate_no(lambda n: e_a_linha(n) and n in list(mostrados(dialogo)), "a linha da pasta")
    tecla("Return")
else:
    clicar(pasta)
# Inside: the folder is the one the picker names as current, no longer a row.
dentro = lambda: any(n.name.startswith("Pasta atual") and n.name.rstrip("/").endswith("/" + nome_da_pasta)
                     for n in mostrados(dialogo))
if not esperar(lambda: not any(e_a_linha(n) for n in mostrados(dialogo)) and dentro(), 20):
    falhar("a escolha da pasta não entrou em %r" % nome_da_pasta)
passo("dentro da pasta %r" % nome_da_pasta)
escolher = esperar(lambda: achar("Escolher pasta", "push button", raiz=dialogo), 10)
if not escolher:
    falhar("a escolha da pasta não tem 'Escolher pasta'")
if teclado:
    tab_ate("Escolher pasta", "push button")
    tecla("Return")
else:
    clicar(escolher)
if not esperar(lambda: achar(titulo_da_escolha, "dialog") is None, 15):
    falta("'Escolher pasta' de dentro de uma pasta sem subpastas não escolheu")
    # The way round a person finds: one level up, the folder's row chosen.
    acima = projeto.rstrip("/").split("/")[-2]
    if teclado:
        tab_ate(acima, "push button")
        tecla("Return")
    else:
        clicar_em(acima, "push button")
    pasta = esperar(lambda: next((n for n in mostrados(dialogo) if e_a_linha(n)), None), 20)
    if not pasta:
        falhar("de volta em %r, a escolha não lista %r" % (acima, nome_da_pasta))
    if teclado:
        tab_ate_no(lambda n: n.getRoleName() == "list" and n in list(mostrados(dialogo)), "a lista de pastas")
        tab_ate("Escolher pasta", "push button")
        tecla("Return")
    else:
        clicar(pasta)
        clicar(achar("Escolher pasta", "push button", raiz=dialogo))
    if not esperar(lambda: achar(titulo_da_escolha, "dialog") is None, 15):
        falhar("a escolha da pasta não fechou: %r" % [(n.getRoleName(), n.name) for n in mostrados(dialogo)])
if not esperar(lambda: achar("Mensagem", "text"), 20):
    falta("a pasta escolhida de dentro dela não abriu a conversa de código")
    falhar("o compositor não apareceu depois da pasta")
passo("conversa de código aberta")

campo = achar("Mensagem", "text")
if teclado:
    if not esperar(lambda: focado() == "Mensagem", 5):
        tab_ate("Mensagem", "text")
else:
    clicar(campo)
    esperar(lambda: focado() == "Mensagem", 5)
pedido = "Anote o projeto"
digitar(pedido)
if not esperar(lambda: texto_de(campo) == pedido, 5):
    falhar("o pedido não chegou ao compositor: %r" % texto_de(campo))
if teclado:
    tecla("Return")
else:
    clicar_em("Enviar (Enter)", "push button")
passo("pedido enviado")

# Each question of a gate is read and answered once, until the answer ends.
perguntas = 0
while True:
    r = esperar(lambda: achar("Recusar", "push button") or (algum_texto_com("Pronto, terminei.") and "fim"), 90)
    if not r:
        falhar("o turno parou sem pergunta nem resposta")
    if r == "fim":
        break
    perguntas += 1
    caixa = dialogo_de(r) or app
    lido = textos(caixa)
    porta = next((t for t in lido if t.endswith(":")), "?")
    comando = porta == "Terminal deste computador:"
    diz_executar = any("xecutar" in t for t in lido)
    if comando and not diz_executar:
        falta("a pergunta do comando não diz 'executar': %r" % lido)
    if not comando and diz_executar:
        falta("a pergunta da porta %r diz 'executar': %r" % (porta, lido))
    uma_vez = lambda n: n.getRoleName() == "push button" and n.name and "uma vez" in n.name.lower()
    botao = next((n for n in mostrados(caixa) if uma_vez(n)), None)
    if not botao:
        falhar("a pergunta não tem resposta de uma vez: %r" % lido)
    if teclado:
        tab_ate_no(uma_vez, "a resposta de uma vez", maximo=12)
        tecla("Return")
    else:
        clicar(botao)
    # Gone, or already the next question.
    if not esperar(lambda: achar("Recusar", "push button") is None or textos(dialogo_de(achar("Recusar"))) != lido, 15):
        falhar("a pergunta não fechou com a resposta")
    passo("pergunta %d respondida" % perguntas)
passo("resposta final chegou")

# The answer's edit card names both files the turn touched, once opened.
lista = lista_de_mensagens()
edicoes = esperar(lambda: achar("Editou 2 arquivos", "push button", raiz=lista), 10)
if not edicoes:
    falta("os cartões não dizem 'Editou 2 arquivos': %r" % [t for t in textos(lista) if "Editou" in t])
else:
    if teclado:
        tab_ate("Editou 2 arquivos", "push button", para_tras=True)
        tecla("Return")
    else:
        clicar(edicoes)
    for arquivo in ("NOTAS.md", "README.md"):
        if not esperar(lambda: algum_texto_com(arquivo, lista), 10):
            falta("o cartão das edições aberto não mostra %s" % arquivo)
passo("cartão das edições")

# The review lists the two files, then closes by Escape.
revisar = "Revisar alterações"
if teclado:
    tab_ate(revisar, "push button", para_tras=True)
    tecla("Return")
else:
    botao = achar(revisar, "push button", raiz=lista)
    if not a_vista(botao, lista):
        falhar("%r da resposta fora da vista da lista" % revisar)
    clicar(botao)
if not esperar(lambda: achar("Revisão das alterações"), 20):
    falhar("'Revisar alterações' não abriu a revisão")
arquivos = esperar(lambda: achar("Arquivos alterados", "list"), 10)
nomes = sorted(n.name.split(",")[0] for n in (visiveis(arquivos) if arquivos else []) if n.getRoleName() == "list item")
if nomes != ["NOTAS.md", "README.md"]:
    falta("a revisão lista %r em vez dos dois arquivos" % nomes)
if not algum_texto_com("2 arquivos"):
    falta("a revisão não conta dois arquivos: %r" % [t for t in textos() if "arquivo" in t])
passo("revisão: %r" % nomes)
tecla("Escape")
if not esperar(lambda: achar("Revisão das alterações") is None, 10):
    falhar("Escape não fechou a revisão")

# The task card, opened, holds the undo: the wheel over the list goes down
# to it, or the keys walk back to it from the composer.
lista = lista_de_mensagens()
e_a_tarefa = lambda n: n.getRoleName() == "push button" and n.name and n.name.startswith("Tarefa ")
desfazer = "Desfazer alterações deste turno"
desfazer_botao = lambda: achar(desfazer, "push button")
if teclado:
    tab_ate_no(lambda n: e_a_tarefa(n) and any(c is lista or c == lista for c in ancestrais(n)), "o cartão da tarefa",
               para_tras=True)
    if not desfazer_botao():
        tecla("Return")
    tab_ate(desfazer, "push button", maximo=30)
else:
    if not desfazer_botao():
        tarefa = rolar_com_a_roda(lambda: next((n for n in visiveis(lista) if e_a_tarefa(n)), None), lista)
        if not tarefa:
            falhar("a roda não traz o cartão da tarefa à vista")
        clicar(tarefa)
    if not rolar_com_a_roda(desfazer_botao, lista):
        falta("a roda sobre a lista não desce até %r" % desfazer)
        if not esperar(desfazer_botao, 10):
            falhar("o cartão da tarefa não mostra %r" % desfazer)
passo("desfazer à vista")

# Undo, asked first.
if teclado:
    tecla("Return")
else:
    clicar(desfazer_botao())
confirmar = esperar(lambda: achar("Desfazer", "push button"), 20)
if not confirmar:
    falhar("o desfazer não perguntou")
if teclado:
    tab_ate("Desfazer", "push button", maximo=10)
    tecla("Return")
else:
    clicar(confirmar)
if not esperar(lambda: algum_texto_com("Alterações desfeitas"), 30):
    falhar("os cartões não dizem que o turno foi desfeito: %r" % [t for t in textos() if "Tarefa" in t])
passo("turno desfeito")
print("pessoa: ok", flush=True)
