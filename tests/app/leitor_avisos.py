#!/usr/bin/python3
# "Meus avisos" and "Faturas" in the shipped program, as a screen reader user
# who works by keyboard: real X keys (xdotool) into the window, what the
# program shows read back over the accessibility bus. One step a run:
#   entrar PID E-MAIL SENHA        "Entrar" on the welcome screen, signed in
#   avisos PID N TITULO CORPO      the conversation's "Mais opções" (naming
#                                  the count N), then "Meus avisos (N)", by
#                                  keyboard; the rows read their title, time
#                                  and read state under their headings; the
#                                  filter and "Marcar tudo" are shown; the
#                                  first row opened with Enter reads its
#                                  TITULO and CORPO in a sheet, Escape closes
#                                  it, the reload reads every row as read;
#                                  closed, the button names no count
#   faturas PID                    "Faturas" from the settings hub (the
#                                  rail's "Configurações"): the tabs with
#                                  their counts, the paid charge's receipt
#                                  opened, read, copied ("Comprovante
#                                  copiado"); prints the clipboard's lines
# Prints what is wrong and exits 1, or prints "<step>: ok".
import subprocess
import sys
import time

import pyatspi

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado, visiveis, xdo

passo, pid = sys.argv[1], sys.argv[2]
leitor = Leitor(passo, lambda: globals().get("app"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar
app = None


def ok():
    print("%s: ok" % passo, flush=True)
    sys.exit(0)


def lidos():
    return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name]


def tecla(*teclas):
    xdo("key", "--clearmodifiers", *teclas)


def focar(no, antes=None):
    """The bus gives the focus; a field it cannot reach that way (the
    password) is reached with Tab from the one before it."""
    if not no.queryComponent().grabFocus():
        if antes is None:
            sair("%r não aceitou o foco" % no.name)
        focar(antes)
        tecla("Tab")
    if not esperar(lambda: no.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("%r não recebeu o foco" % no.name)


def pelo_teclado(no):
    """The focus on the control, then Enter, as a keyboard user presses it."""
    focar(no)
    tecla("Return")


def digitar(no, texto, antes=None):
    focar(no, antes)
    tecla("ctrl+a", "BackSpace")
    xdo("type", "--delay", "12", "--clearmodifiers", texto)


def botao_que_comeca(texto):
    """A button of the hub whose name starts with `texto` (the side menu's
    entry or the row, in sight or scrolled out of it)."""
    for n in visiveis(app):
        if n.getRoleName() == "push button" and n.name and (n.name == texto or n.name.startswith(texto + ",")):
            return n
    return None


def no_hub(titulo, condicao, segundos=30):
    """The hub opened with Ctrl+, until its button `titulo` reads as asked
    (a count the application state refreshes after start-up); the button."""
    fim = time.monotonic() + segundos
    visto = None
    while time.monotonic() < fim:
        if not botao_que_comeca("Voltar ao aplicativo"):
            pelo_teclado(achar("Configurações", "push button", 10))
        b = esperar(lambda: botao_que_comeca(titulo), 5)
        if b:
            visto = b.name
            if condicao(b.name):
                return b
        volta = botao_que_comeca("Voltar ao aplicativo")
        if volta:
            pelo_teclado(volta)
            esperar(lambda: botao_que_comeca("Voltar ao aplicativo") is None, 5)
        time.sleep(0.5)
    sair("o hub leu %r, não o que se esperava de %r" % (visto, titulo))


def tem_texto(trecho):
    for no in mostrados(app):
        try:
            t = no.queryText()
        except NotImplementedError:
            continue
        if trecho in t.getText(0, t.characterCount):
            return True
    return False


def linhas():
    return [n.name for n in mostrados(app) if n.getRoleName() == "list item" and n.name]


app = esperar(lambda: aplicativo(pid), 30)
if not app:
    print("%s: o programa não apareceu no barramento de acessibilidade" % passo)
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
xdo("windowraise", janela)
xdo("windowfocus", "--sync", janela)

if passo == "entrar":
    email, senha = sys.argv[3], sys.argv[4]
    botoes = esperar(lambda: [n for n in mostrados(app) if n.name == "Entrar" and n.getRoleName() == "push button"], 30)
    if not botoes:
        sair("a tela de boas-vindas não tem 'Entrar'")
    apertar(botoes[0])
    if not esperar(lambda: no_chamado(app, "Entre com o e-mail e a senha da sua conta Vexora."), 15):
        sair("a tela da conta não abriu no modo de entrar")
    campo = achar("E-mail", "text")
    digitar(campo, email)
    digitar(achar("Senha", "password text"), senha, campo)
    tecla("Return")
    if not esperar(lambda: no_chamado(app, "Conta e configurações", "push button")
                   and not no_chamado(app, "Entre com o e-mail e a senha da sua conta Vexora."), 30):
        sair("a conta não entrou")
    ok()

def botao_dos_avisos():
    """The conversation's more-options button, which names the unread count."""
    for n in mostrados(app):
        if n.getRoleName() == "push button" and n.name and n.name.startswith("Mais opções da conversa"):
            return n
    return None


if passo == "avisos":
    n, titulo, corpo = sys.argv[3], sys.argv[4], sys.argv[5]
    # The count comes after start-up's sync: the button names it.
    contado = "Mais opções da conversa · Meus avisos (%s)" % n
    botao = esperar(lambda: (lambda b: b if b and b.name == contado else None)(botao_dos_avisos()), 30)
    if not botao:
        sair("o botão da conversa leu %r, não %r" % (botao_dos_avisos() and botao_dos_avisos().name, contado))
    # The rail's account button carries the same count, as its description.
    def descricao_da_conta():
        conta = no_chamado(app, "Conta e configurações", "push button")
        return conta.description if conta else None
    esperado = "1 aviso não lido" if n == "1" else "%s avisos não lidos" % n
    if not esperar(lambda: descricao_da_conta() == esperado, 10):
        sair("o botão da conta descreve %r, não %r" % (descricao_da_conta(), esperado))
    pelo_teclado(botao)
    entrada = esperar(lambda: no_chamado(app, "Meus avisos (%s)" % n, "menu item"), 10)
    if not entrada:
        sair("o menu da conversa não tem 'Meus avisos (%s)'" % n)
    pelo_teclado(entrada)
    if not esperar(lambda: len(linhas()) >= 6, 20):
        sair("a lista dos avisos não veio: %r" % linhas())
    lidas = linhas()
    print("avisos: linhas %r" % lidas, flush=True)
    nomes = [t for t, _ in lidos()]
    for cabeca in ("HOJE", "ONTEM", "ESTA SEMANA", "ESTE MÊS", "MAIS ANTIGOS"):
        if cabeca not in nomes:
            sair("sem o título de grupo %r" % cabeca)
    if sum(1 for t in lidas if t.endswith(", não lida")) != int(n):
        sair("não são %s as não lidas: %r" % (n, lidas))
    for nome, papel in (("Marcar tudo", "push button"), ("Só as não lidas", None)):
        if not no_chamado(app, nome, papel):
            sair("sem %r enquanto há não lidas" % nome)
    print("avisos: lista lida", flush=True)
    # The first row, reached by the keyboard, opens in a sheet.
    lista = achar("Meus avisos", "list")
    focar(lista)
    tecla("Return")
    if not esperar(lambda: no_chamado(app, "Fechar", "push button"), 10):
        sair("Enter não abriu a folha do aviso")
    if not (no_chamado(app, titulo, "heading") or no_chamado(app, titulo, "label")):
        sair("a folha não lê o título %r" % titulo)
    if not esperar(lambda: tem_texto(corpo), 5):
        sair("a folha não lê o corpo %r" % corpo)
    print("avisos: folha lida", flush=True)
    # Escape reaches the sheet once it holds the focus, which it takes as it
    # finishes opening.
    fechar = no_chamado(app, "Fechar", "push button")
    if not esperar(lambda: fechar.getState().contains(pyatspi.STATE_FOCUSED), 10):
        sair("a folha abriu sem o foco em 'Fechar'")
    tecla("Escape")
    if not esperar(lambda: no_chamado(app, "Fechar", "push button") is None, 10):
        sair("Escape não fechou a folha")
    # Closed, the notice is marked and the list loads again: every row read.
    if not esperar(lambda: len(linhas()) >= 6 and all(t.endswith(", lida") for t in linhas()), 20):
        sair("depois da folha as linhas leram %r" % linhas())
    if no_chamado(app, "Marcar tudo", "push button"):
        sair("'Marcar tudo' ficou sem não lidas")
    pelo_teclado(achar("Fechar página", "push button", 10))
    # The count followed: the button no longer names it.
    if not esperar(lambda: (lambda b: b and b.name == "Mais opções da conversa")(botao_dos_avisos()), 20):
        sair("o botão da conversa ainda lê %r" % (botao_dos_avisos() and botao_dos_avisos().name))
    if not esperar(lambda: not descricao_da_conta(), 10):
        sair("o botão da conta ainda descreve %r" % descricao_da_conta())
    ok()

if passo == "faturas":
    linha = no_hub("Faturas", lambda nome: True)
    pelo_teclado(linha)
    for aba in ("Todas (5)", "Aguardando (2)", "Pagas (1)", "Vencidas (1)"):
        if not esperar(lambda: no_chamado(app, aba), 20):
            sair("sem a aba %r" % aba)
    ver = achar("Ver comprovante", "push button", 10)
    pelo_teclado(ver)
    copiar = achar("Copiar", "push button", 20)
    campos = [t for t, _ in lidos() if ": " in t]
    print("faturas: comprovante %r" % campos, flush=True)
    pelo_teclado(copiar)
    if not esperar(lambda: any(t == "Comprovante copiado" for t, _ in lidos()), 10):
        sair("'Copiar' não disse 'Comprovante copiado'")
    copiado = esperar(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                             text=True, timeout=5).stdout, 10) or ""
    for l in copiado.rstrip("\n").split("\n"):
        print("faturas: copiado %s" % l, flush=True)
    ok()

sair("passo desconhecido")
