# What the screen-reader scripts share: finding the running program on the
# accessibility bus and walking what a person can reach of it.
import ctypes
import ctypes.util
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def bombear():
    """Hands the bus's pending events (focus changes) to their listeners."""
    contexto = GLib.MainContext.default()
    while contexto.pending():
        contexto.iteration(False)


def esperar(condicao, segundos=20.0):
    fim = time.monotonic() + segundos
    while time.monotonic() < fim:
        bombear()
        try:
            r = condicao()
        except Exception:  # a node gone between two reads
            r = None
        if r:
            return r
        time.sleep(0.05)
    return None


def xdo(*args):
    """Real X key and pointer events on the window of DISPLAY."""
    subprocess.run(["xdotool", *args], check=True)


def aplicativo(pid=None):
    """The running program; with `pid`, that process's own (two profiles,
    or a second launch handing a link over, may share the bus)."""
    for a in pyatspi.Registry.getDesktop(0):
        try:
            if a and a.name == "VexoraZade" and (pid is None or a.get_process_id() == int(pid)):
                return a
        except Exception:  # an application gone between two reads
            pass
    return None


def mostrados(no):
    """Every node a person can reach: shown, under shown parents."""
    if no is None or not no.getState().contains(pyatspi.STATE_SHOWING):
        return
    yield no
    for filho in no:
        if filho is not None:
            yield from mostrados(filho)


def visiveis(no):
    """Every node not hidden, in sight or scrolled out of it."""
    if no is None or not no.getState().contains(pyatspi.STATE_VISIBLE):
        return
    yield no
    for filho in no:
        if filho is not None:
            yield from visiveis(filho)


def todos(no):
    """Every node, shown or scrolled out of its view (a screen reader's
    virtual cursor reaches those too)."""
    yield no
    for filho in no:
        if filho is not None:
            yield from todos(filho)


def no_chamado(app, nome, papel=None):
    for no in mostrados(app):
        if no.name == nome and (papel is None or no.getRoleName() == papel):
            return no
    return None


def texto_de(no):
    """The text a field holds; a password field gives none."""
    try:
        t = no.queryText()
    except NotImplementedError:
        return ""
    return t.getText(0, t.characterCount)


def alerta(app):
    """The first error box's text on the screen, or None."""
    for n in mostrados(app):
        if n.getRoleName() == "alert" and n.name:
            return n.name
    return None


def janela(pid):
    """The X window of the program `pid`."""
    return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                          capture_output=True, text=True, check=True).stdout.split()[-1]


def na_tela(app, quantos=160):
    """What a person can read on the screen, for a failure's report."""
    try:
        return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name][:quantos]
    except Exception:
        return []


def fazer_acao(no, acoes=("Press", "Toggle")):
    """Does the first of `acoes` the node offers. None when it did; else the
    names of the actions it has, for the reader's message."""
    try:
        acao = no.queryAction()
    except NotImplementedError:
        return []
    nomes = [acao.getName(i) for i in range(acao.nActions)]
    for n in acoes:
        if n in nomes:
            acao.doAction(nomes.index(n))
            return None
    return nomes


class Leitor:
    """The steps every reader script takes. A failure prints, under the
    script's prefix, what was wrong and what the screen showed, and ends the
    run with 1. `app` gives the program once it is found (None before);
    `acoes` are the actions a press may use, in order."""

    def __init__(self, prefixo, app, acoes=("Press",)):
        self._prefixo, self._app, self._acoes = prefixo, app, acoes

    def sair(self, texto):
        print("%s: %s" % (self._prefixo, texto), flush=True)
        app = self._app()
        if app is not None:
            print("%s: na tela: %r" % (self._prefixo, na_tela(app)), flush=True)
        sys.exit(1)

    def apertar(self, no):
        nomes = fazer_acao(no, self._acoes)
        if nomes is not None:
            self.sair("sem ação Press: %r (%r)" % (no.name, nomes))

    def achar(self, nome, papel=None, segundos=20.0):
        no = esperar(lambda: no_chamado(self._app(), nome, papel), segundos)
        if not no:
            self.sair("não achei %r (%s)" % (nome, papel))
        return no

    def passo(self, nome, papel="push button", segundos=20.0):
        self.apertar(self.achar(nome, papel, segundos))

    def focar_janela(self, pid, erguer=False):
        """X focus on the program's window, for the keys that follow; with
        `erguer`, the window raised above the others first."""
        j = janela(pid)
        if erguer:
            xdo("windowraise", j)
        xdo("windowfocus", "--sync", j)

    def focar(self, no, antes=None):
        """The bus gives the focus; a field it cannot reach that way is
        reached with Tab from the control before it, as a keyboard user
        does."""
        if not no.queryComponent().grabFocus() and antes is not None:
            self.focar(antes)
            xdo("key", "--clearmodifiers", "Tab")
        if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
            self.sair("%r não recebeu o foco" % no.name)

    def digitar(self, no, texto, antes=None):
        """Text typed with real keys into a field emptied first, until the
        field reads it (a password field reads nothing). A character the
        keyboard lacks needs its key from `fixar_teclas` first."""
        self.focar(no, antes)
        xdo("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        xdo("type", "--delay", "12", "--clearmodifiers", texto)
        if no.getRoleName() != "password text" and not esperar(lambda: texto_de(no) == texto, 10):
            self.sair("o texto digitado não chegou a %r: %r" % (no.name, texto_de(no)))

    def fechar_menu(self, pid, item):
        """The open menu that holds `item` closed with Escape; one opened by
        the bus may not hold the keyboard, and a click beside it closes it,
        as it does for a person."""
        xdo("key", "--clearmodifiers", "Escape")
        if esperar(lambda: not no_chamado(self._app(), item), 3):
            return
        xdo("mousemove", "--window", janela(pid), "900", "300", "click", "1")
        if not esperar(lambda: not no_chamado(self._app(), item), 5):
            self.sair("o menu de %r não fechou" % item)

    def configuracoes(self, secao):
        """A section of the settings, from the rail's account menu when the
        settings are not in sight."""
        app = self._app()
        if not no_chamado(app, "Configurações", "push button"):
            self.passo("Conta e configurações", segundos=30)
        self.passo("Configurações", segundos=30)
        no = esperar(lambda: next((n for n in todos(app) if n.name == secao and n.getRoleName() == "push button"),
                                  None), 15)
        if not no:
            self.sair("as configurações não têm %r" % secao)
        self.apertar(no)

    def tema(self, rotulo):
        """The theme chosen in "Aparência", until it reads as checked."""
        self.configuracoes("Aparência")
        app = self._app()
        no = esperar(lambda: no_chamado(app, rotulo, "radio button") or no_chamado(app, rotulo, "push button"), 10)
        if not no:
            self.sair("a aparência não tem o tema %r" % rotulo)
        self.apertar(no)
        if not esperar(lambda: no.getState().contains(pyatspi.STATE_CHECKED), 10):
            self.sair("o tema %r não ficou escolhido" % rotulo)

    def entrar(self, pid, email, senha, com_enter=False):
        """From the welcome screen into the account, until the rail's
        account button shows; sent with the form's button, or `com_enter`
        with Enter in the password field."""
        self.focar_janela(pid)
        # The welcome screen reaches the bus late on a busy machine.
        self.passo("Entrar", segundos=60)
        if not esperar(lambda: no_chamado(self._app(), "Entrar", "heading") or
                       no_chamado(self._app(), "Entrar", "label"), 15):
            self.sair("a tela de entrar não abriu")
        campo = self.achar("E-mail", "text")
        self.digitar(campo, email)
        self.digitar(self.achar("Senha", "password text"), senha, campo)
        enviar = [n for n in mostrados(self._app()) if n.name == "Entrar" and n.getRoleName() == "push button"]
        if not enviar:
            self.sair("sem o botão de entrar")
        if com_enter:
            xdo("key", "--clearmodifiers", "Return")
        else:
            self.apertar(enviar[-1])
        if not esperar(lambda: no_chamado(self._app(), "Conta e configurações", "push button") and
                       not no_chamado(self._app(), "Senha", "password text"), 40):
            self.sair("a conta não entrou")

    def sair_da_conta(self):
        """Out of the account from the rail's menu, its question answered
        "Sair" until it closes."""
        app = self._app()
        self.passo("Conta e configurações", segundos=30)
        self.passo("Sair", None)
        if not esperar(lambda: no_chamado(app, "Sair da conta?"), 10):
            self.sair("a pergunta de sair não abriu")
        botoes = esperar(lambda: [n for n in mostrados(app) if n.name == "Sair" and n.getRoleName() == "push button"], 10)
        if not botoes:
            self.sair("sem o botão Sair da pergunta")
        self.apertar(botoes[-1])
        if not esperar(lambda: not no_chamado(app, "Sair da conta?"), 10):
            self.sair("a pergunta de sair não fechou")


def fixar_teclas(caracteres):
    """Gives each character the keyboard lacks a spare key code of its own
    for the whole run, so xdotool finds it in the map instead of binding a
    code for an instant (a busy program read the map after it was given
    back, and the character was lost however often it was typed)."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    d = ctypes.c_void_p(x11.XOpenDisplay(None))
    if not d.value:
        return
    menor, maior, por = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(d, ctypes.byref(menor), ctypes.byref(maior))
    n = maior.value - menor.value + 1
    mapa = x11.XGetKeyboardMapping(d, ctypes.c_ubyte(menor.value), n, ctypes.byref(por))
    livres = [menor.value + i for i in range(n) if all(mapa[i * por.value + j] == 0 for j in range(por.value))]
    # The lowest spare codes stay free for xdotool's own use.
    for codigo, c in zip(reversed(livres[2:]), sorted(set(caracteres))):
        simbolo = ord(c) if ord(c) < 0x100 else 0x01000000 | ord(c)
        par = (ctypes.c_ulong * 2)(simbolo, simbolo)
        x11.XChangeKeyboardMapping(d, codigo, 2, par, 1)
    x11.XSync(d, 0)
    x11.XFree(mapa)
