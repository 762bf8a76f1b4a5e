#!/usr/bin/python3
# A person at the running program: real X key and pointer events (xdotool)
# on the window of DISPLAY, and what happens read back over the
# accessibility bus of DBUS_SESSION_BUS_ADDRESS, as a screen reader hears it.
#   pessoa.py teclado|mouse URL_DO_SERVIDOR PID_DO_PROGRAMA
# Walks the welcome screen to a custom provider, chooses its model, sends,
# stops the answer and edits and resends. Prints each step, what is wrong,
# and "pessoa: ok" at the end; exits 1 at the first failure.
import subprocess
import sys
import time

import pyatspi

from barramento import aplicativo, bombear, esperar, fixar_teclas, mostrados, visiveis, xdo

modo, url, pid = sys.argv[1], sys.argv[2], sys.argv[3]


inicio = time.monotonic()


def passo(texto):
    print("pessoa: %5.1f s  %s" % (time.monotonic() - inicio, texto), flush=True)


def falhar(texto):
    print("pessoa: FALHOU: " + texto, flush=True)
    try:
        print("pessoa: foco em %r; na tela: %r" % (focado(), [(n.getRoleName(), n.name) for n in mostrados(app)][:120]),
              flush=True)
    except Exception:
        pass
    sys.exit(1)


# The focus as the bus announces it: walking the tree for it after every key
# costs a round trip per node.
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


def textos():
    """What a reader reads out: the names and texts of what is shown."""
    r = []
    for no in mostrados(app):
        if no.name:
            r.append(no.name)
        try:
            t = no.queryText()
            r.append(t.getText(0, t.characterCount))
        except NotImplementedError:
            pass
    return r


def algum_texto_com(pedaco):
    return next((t for t in textos() if pedaco in t), None)


def focado_no():
    """The focused control: the innermost node of the focus chain (its
    panels and scopes say they are focused too)."""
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


def digitar(texto, campo=None, antes=""):
    """Types as a keyboard does. xdotool maps a spare key code to each
    character the keyboard has no key for, one at a time, and gives the code
    back at once: the program may read the map after that and lose the
    character. With the field at hand, each such character is checked and
    typed again until it is there."""
    feito = antes
    pedaco = ""
    for c in texto + "\0":
        if c != "\0" and (c.isascii() or campo is None):
            pedaco += c
            continue
        if pedaco:
            xdo("type", "--delay", "12", "--clearmodifiers", pedaco)
            feito += pedaco
            pedaco = ""
        if c == "\0":
            break
        for _ in range(3):
            xdo("type", "--clearmodifiers", c)
            if esperar(lambda: texto_de(campo) == feito + c, 1):
                break
        feito += c


def e_o_focado(nome, papel):
    no = focado_no()
    return no is not None and no.name == nome and (papel is None or no.getRoleName() == papel)


def tab_ate(nome, papel=None, maximo=40, para_tras=False):
    """Tab (or Shift+Tab) until the named control has the focus; the focus
    must reach it by keys alone."""
    for _ in range(maximo):
        if e_o_focado(nome, papel):
            return
        antes = focado_no()
        tecla("shift+Tab" if para_tras else "Tab")
        if not esperar(lambda: focado_no() is not None and focado_no() != antes, 2):
            falhar("o foco não sai de %r com Tab a caminho de %r" % (antes.name if antes else None, nome))
    if not e_o_focado(nome, papel):
        falhar("%r não se alcança com Tab" % nome)
    if not esperar(lambda: focado_no().getState().contains(pyatspi.STATE_SHOWING), 3):
        falhar("%r tem o foco fora da vista" % nome)


def em_repouso(no, segundos=5):
    """Where a node rests once the page carrying it stops sliding: a click
    during the slide lands beside it on a loaded machine."""
    lugar = lambda: no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    esperar(lambda: lugar() == (time.sleep(0.1) or lugar()), segundos)
    return lugar()


def clicar(no):
    x, y, w, h = em_repouso(no)
    print("pessoa: clique em %r (%s) a %d,%d %dx%d" % (no.name, no.getRoleName(), x, y, w, h), flush=True)
    if w <= 0 or h <= 0:
        falhar("%r sem lugar na tela" % no.name)
    # (No --sync: it waits for ever when the pointer is already there.)
    xdo("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")


def rolar_ate(nome, papel=None):
    """A person scrolls with the wheel, over the page, to a control out of
    sight."""
    for _ in range(40):
        no = achar(nome, papel)
        if no:
            return no
        # Out of sight is out of the tree too: down, unless it says it is above.
        fora = next((n for n in visiveis(app) if n.name == nome and (papel is None or n.getRoleName() == papel)), None)
        xj, yj, wj, hj = janela_na_tela()
        y = fora.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[1] if fora else yj + hj
        xdo("mousemove", str(xj + wj // 2 + 100), str(yj + hj // 2), "click", "5" if y > yj + hj // 2 else "4")
        time.sleep(0.05)
    return achar(nome, papel)


def janela_na_tela():
    for no in app:
        if no is not None and no.getRoleName() == "frame":
            return no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (0, 0, 1280, 800)


def clicar_em(nome, papel=None, segundos=15.0):
    no = esperar(lambda: achar(nome, papel) or rolar_ate(nome, papel), segundos)
    if not no:
        falhar("não achei %r para clicar" % nome)
    clicar(no)
    return no


def clicar_no_campo(nome, papel):
    """A field takes the typing only once it has the focus: a click the
    program missed while busy is clicked again, as a person would."""
    for _ in range(3):
        no = clicar_em(nome, papel)
        if esperar(lambda: focado() == nome, 3):
            return no
    falhar("o clique em %r não lhe deu o foco" % nome)


def texto_de(no):
    t = no.queryText()
    return t.getText(0, t.characterCount)


app = esperar(lambda: (lambda a: a if a and achar("Começar a conversar", raiz=a) else None)(aplicativo()), 30)
if not app:
    print("pessoa: o programa não mostrou as boas-vindas no barramento de acessibilidade")
    sys.exit(1)

# No window manager: the window gets the X focus from us, as a desktop would
# give it on the first click.
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
xdo("windowfocus", "--sync", janela)
if not esperar(lambda: focado() == "Começar a conversar", 10):
    falhar("o foco não começa em 'Começar a conversar'")
passo("boas-vindas com o foco em 'Começar a conversar'")
fixar_teclas(c for t in ("Conte uma história longa", "Conte uma história curta", "Mostre só a Terra") for c in t
             if not c.isascii())

teclado = modo == "teclado"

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
    # The sheet slides in: scroll where it rests.
    x, y, _, _ = em_repouso(titulo)
    # Below the fold: the wheel brings it into sight.
    for _ in range(40):
        no = achar(personalizado)
        if no:
            break
        xdo("mousemove", str(x + 200), str(y + 150), "click", "5")
        time.sleep(0.05)
    if not no:
        falhar("a roda do mouse não traz %r à vista" % personalizado)
    clicar(no)
if not esperar(lambda: achar("URL base")):
    falhar("a página do provedor não abriu")
passo("página do provedor aberta")

# Address and key, then "Testar" brings the server's models.
chave = "sk-teste-123"
if teclado:
    tab_ate("URL base")
    campo_url = focado_no()
    digitar(url)
    tab_ate("Chave de API", "password text")
    digitar(chave)
    tab_ate("Testar", "push button")
    tecla("Return")
else:
    campo_url = clicar_no_campo("URL base", "text")
    digitar(url)
    clicar_no_campo("Chave de API", "password text")
    digitar(chave)
if not esperar(lambda: texto_de(campo_url) == url, 5):
    falhar("a URL digitada não chegou ao campo: %r" % texto_de(campo_url))
# A password field tells neither its text nor its length.
if chave in "".join(textos()):
    falhar("a chave aparece em claro no barramento")
if not teclado:
    clicar_em("Testar", "push button")
if not esperar(lambda: "modelo-longo" in textos(), 20):
    falhar("'Testar' não trouxe a lista de modelos (%s)" % "; ".join(t for t in textos() if t)[:600])
passo("modelos do servidor listados")

# The server's model is the form's default one.
if not esperar(lambda: "modelo-longo" in textos(), 5):
    falhar("o modelo escolhido não aparece: %r" % [t for t in textos() if "modelo" in t])
passo("modelo escolhido")

if teclado:
    tab_ate("Salvar", "push button")
    tecla("Return")
else:
    clicar_em("Salvar", "push button")
if not esperar(lambda: achar("Vou só conversar", "push button"), 20):
    falhar("salvar o provedor não levou à conversa")
passo("provedor salvo, conversa aberta")

# A new conversation first asks how it will be used.
if teclado:
    if not esperar(lambda: focado() == "Vou só conversar", 5):
        falhar("o foco não começa na primeira escolha da conversa")
    tecla("Return")
else:
    clicar_em("Vou só conversar", "push button")
if not esperar(lambda: achar("Mensagem"), 10):
    falhar("'Vou só conversar' não abriu o compositor")

# The composer has the focus; the model is the one chosen.
if teclado:
    if not esperar(lambda: focado() == "Mensagem", 5):
        falhar("o foco não está no campo da mensagem")
else:
    clicar_no_campo("Mensagem", "text")
if not esperar(lambda: algum_texto_com("modelo-longo"), 5):
    falhar("o compositor não mostra o modelo escolhido")

pedido = "Conte uma história longa" if teclado else "Mostre a tabela dos planetas"
campo = achar("Mensagem", "text")
digitar(pedido, campo)
if not esperar(lambda: texto_de(campo) == pedido, 5):
    falhar("o texto digitado não chegou ao compositor: %r" % texto_de(campo))
if teclado:
    tecla("Return")
else:
    clicar_em("Enviar (Enter)", "push button")
if not esperar(lambda: algum_texto_com("Era uma vez" if teclado else "Planeta"), 20):
    falhar("a resposta não apareceu enquanto chega")
passo("resposta chegando")

if not teclado:
    # The table read back from the screen while its rows still stream.
    celulas = ["Planeta", "Luas", "Terra", "Marte"]
    if not esperar(lambda: achar("Parar", "push button"), 5):
        falhar("a resposta não está mais em curso")
    falta = [c for c in celulas if not esperar(lambda: c in textos(), 10)]
    if falta:
        falhar("células da tabela não lidas enquanto chega: %r" % falta)
    passo("tabela lida enquanto chega")

# Stop the long answer.
if teclado:
    tecla("Escape")
else:
    clicar_em("Parar", "push button")
if not esperar(lambda: achar("Parar", "push button") is None, 10):
    falhar("a resposta não parou")
passo("resposta parada")

# Edit and resend the message.
editar = "Editar e reenviar"
if teclado:
    tab_ate(editar, "push button", maximo=60, para_tras=True)
    tecla("Return")
    if not esperar(lambda: focado() == editar and focado_no().getRoleName() != "push button", 5):
        falhar("Enter em 'Editar e reenviar' não abriu a edição com o foco no texto")
    campo_edicao = focado_no()
else:
    clicar_em(editar, "push button")
    # The edit dialog bears the same name as its text field: the field is
    # the one that can be written in.
    campo_edicao = esperar(lambda: next((n for n in mostrados(app) if n.name == editar and
                                         n.getState().contains(pyatspi.STATE_EDITABLE)), None), 5)
    if not campo_edicao:
        falhar("o clique em 'Editar e reenviar' não abriu a edição")
    clicar(campo_edicao)
if not esperar(lambda: texto_de(campo_edicao) == pedido, 5):
    falhar("a edição não traz o texto enviado: %r" % texto_de(campo_edicao))
tecla("ctrl+a")
novo = "Conte uma história curta" if teclado else "Mostre só a Terra"
digitar(novo, campo_edicao)
if not esperar(lambda: texto_de(campo_edicao) == novo, 5):
    falhar("a edição não recebeu o texto novo: %r" % texto_de(campo_edicao))
if teclado:
    tab_ate("Reenviar", "push button")
    tecla("Return")
else:
    clicar_em("Reenviar", "push button")
fim = "Fim da história curta." if teclado else "A Terra tem uma lua."
if not esperar(lambda: algum_texto_com(fim), 20):
    falhar("a resposta ao texto editado não apareceu")
if not esperar(lambda: achar(novo) or algum_texto_com(novo), 5):
    falhar("a mensagem editada não aparece")
passo("editada e reenviada")
print("pessoa: ok", flush=True)
