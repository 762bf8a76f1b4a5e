#!/usr/bin/python3
# The account on this device in the shipped program, as a screen reader user
# meets it: real X keys (xdotool) into the window, what the program shows
# read back over the accessibility bus. One step a run:
#   entrar PID E-MAIL SENHA NOME   "Entrar" on the welcome screen: the
#                                  sign-in mode's fields by their labels,
#                                  the password read as a password, a wrong
#                                  password's error box, the forgotten-password
#                                  dialog, then signed in; the rail's menu
#                                  reads the name, the plan and the usage
#   menu PID NOME [SEGUNDOS]       the rail's account menu names NOME in its
#                                  head within SEGUNDOS (it is opened again
#                                  until it does) and is left open
#   sem-conta PID NOME [SEGUNDOS]  the same menu without NOME: no account in
#                                  memory
#   aparelhos PID N                "Meu perfil" → "Segurança" → "Aparelhos"
#                                  lists N devices, this one marked
#   convidado PID RESPOSTA RECUSA  "Começar a conversar" as a guest: the first
#                                  message gets RESPOSTA, the next one RECUSA
#   de-novo PID RECUSA             a new chat's message gets RECUSA
# Prints what is wrong and exits 1, or prints "<step>: ok".
import subprocess
import sys
import time

import pyatspi

from barramento import Leitor, alerta, aplicativo, esperar, mostrados, no_chamado, texto_de

passo, pid = sys.argv[1], sys.argv[2]
app = None
leitor = Leitor(passo, lambda: app)
sair, apertar, achar, digitar = leitor.sair, leitor.apertar, leitor.achar, leitor.digitar


def ok():
    print("%s: ok" % passo, flush=True)
    sys.exit(0)


def lidos():
    return [n.name for n in mostrados(app) if n.name]


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def cabecalho_do_menu():
    """The head of the open account menu (the name, then the plan): the
    first row above "Meu perfil"."""
    perfil = no_chamado(app, "Meu perfil")
    if perfil is None or perfil.parent is None:
        return None
    for f in perfil.parent:
        if f is not None and f.name:
            return f.name if f.name != "Meu perfil" else None
    return None


def abrir_menu():
    botao = achar("Conta e configurações", "push button", 30)
    apertar(botao)
    return esperar(cabecalho_do_menu, 5)


def menu_ate(condicao, segundos):
    """The menu is built as it opens: opened again until its head reads as
    asked, or the time is over; the last head read."""
    fim = time.monotonic() + segundos
    cabeca = None
    while time.monotonic() < fim:
        cabeca = abrir_menu()
        if cabeca and condicao(cabeca):
            return cabeca, True
        tecla("Escape")
        time.sleep(0.5)
    return cabeca, False


app = esperar(lambda: aplicativo(pid), 30)
if not app:
    print("%s: o programa não apareceu no barramento de acessibilidade" % passo)
    sys.exit(1)
leitor.focar_janela(pid, erguer=True)

if passo == "entrar":
    email, senha, nome = sys.argv[3], sys.argv[4], sys.argv[5]
    botoes = esperar(lambda: [n for n in mostrados(app) if n.name == "Entrar" and n.getRoleName() == "push button"], 30)
    if not botoes:
        sair("a tela de boas-vindas não tem 'Entrar'")
    apertar(botoes[0])
    if not esperar(lambda: no_chamado(app, "Entre com o e-mail e a senha da sua conta Vexora."), 15):
        sair("a tela da conta não abriu no modo de entrar")
    campo_email = achar("E-mail", "text")
    campo_senha = achar("Senha", "password text")
    if no_chamado(app, "Seu nome", "text"):
        sair("o modo de entrar pede o nome")
    if not any(t.startswith("Sua senha vai direto para o servidor da conta") for t in lidos()):
        sair("a nota sobre a senha não é lida")
    enviar = [n for n in mostrados(app) if n.name == "Entrar" and n.getRoleName() == "push button"][-1]
    digitar(campo_email, email)
    digitar(campo_senha, "senha-errada-9", campo_email)
    if "senha-errada" in texto_de(campo_senha) or "senha-errada" in (campo_senha.name or ""):
        sair("o campo de senha é lido com o texto")
    apertar(enviar)
    errada = "E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas."
    if not esperar(lambda: alerta(app) == errada, 15):
        sair("a senha errada leu %r" % alerta(app))
    # The forgotten-password dialog: its field by its label, then the
    # confirmation, closed with the keyboard.
    apertar(achar("Esqueci minha senha", "push button"))
    campo = esperar(lambda: [n for n in mostrados(app) if n.name == "E-mail" and n.getRoleName() == "text"
                             and n != campo_email], 10)
    if not campo:
        sair("o diálogo de senha esquecida não tem o campo 'E-mail'")
    digitar(campo[-1], email)
    apertar(achar("Mandar link", "push button"))
    achar("Se existir uma conta com esse endereço, o link para criar uma senha nova já está a caminho. Ele vale por 2 horas.",
          None, 15)
    apertar(achar("Entendi", "push button"))
    if not esperar(lambda: no_chamado(app, "Entendi", "push button") is None, 10):
        sair("a confirmação não fechou")
    digitar(campo_senha, senha, campo_email)
    apertar(enviar)
    print("entrar: conta pedida", flush=True)
    cabeca, achou = menu_ate(lambda c: c.startswith(nome + ","), 30)
    if not achou:
        sair("o menu da conta leu %r, não %r" % (cabeca, nome))
    if not esperar(lambda: any(t.startswith("Uso, ") and ("restante" in t or "sem limite" in t) for t in lidos()), 20):
        sair("o menu da conta não lê o uso")
    if "grátis" not in cabeca.lower():
        sair("o menu da conta não lê o plano: %r" % cabeca)
    # Closed, then opened with the mouse and closed with Escape.
    leitor.fechar_menu(pid, "Meu perfil")
    botao = achar("Conta e configurações", "push button")
    x, y, w, h = botao.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    if not esperar(lambda: no_chamado(app, "Meu perfil"), 5):
        sair("o clique no avatar não abriu o menu da conta")
    tecla("Escape")
    if not esperar(lambda: no_chamado(app, "Meu perfil") is None, 5):
        sair("Escape não fechou o menu da conta aberto pelo mouse")
    ok()

if passo in ("menu", "sem-conta"):
    nome = sys.argv[3]
    segundos = float(sys.argv[4]) if len(sys.argv) > 4 else 15.0
    inicio = time.monotonic()
    if passo == "menu":
        cabeca, achou = menu_ate(lambda c: c.startswith(nome + ","), segundos)
    else:
        cabeca, achou = menu_ate(lambda c: nome not in c, segundos)
    print("%s: %.1f s: %r" % (passo, time.monotonic() - inicio, cabeca), flush=True)
    if not achou:
        sair("o menu leu %r" % cabeca)
    ok()

if passo == "aparelhos":
    n = int(sys.argv[3])
    abrir_menu()
    apertar(achar("Meu perfil"))
    apertar(achar("Segurança", "page tab", 20))
    # The profile's rows are buttons.
    linha = esperar(lambda: next((n for n in mostrados(app) if n.name == "Aparelhos" and
                                  n.getRoleName() == "push button"), None), 20)
    if not linha:
        sair("o perfil não tem a linha 'Aparelhos'")
    apertar(linha)
    achar("Estes são os aparelhos que abriram a sua conta. Não reconhece algum? Troque a sua senha e saia de todos.",
          None, 20)

    def cartoes():
        return [t for t in lidos() if t.startswith("Tirar da lista ")] + \
               [t for t in lidos() if t.endswith(", este")]

    vistos = esperar(lambda: (lambda c: c if len(c) == n else None)(cartoes()), 20)
    if not vistos:
        sair("a lista dos aparelhos leu %r, não %d" % (cartoes(), n))
    if sum(1 for t in vistos if t.endswith(", este")) != 1:
        sair("este aparelho não está marcado uma vez: %r" % vistos)
    print("aparelhos: %r" % vistos, flush=True)
    ok()

if passo in ("convidado", "de-novo"):
    if passo == "convidado":
        resposta, recusa = sys.argv[3], sys.argv[4]
        apertar(achar("Começar a conversar", "push button", 30))
    else:
        resposta, recusa = None, sys.argv[3]
        apertar(achar("Novo chat", "push button", 30))
    apertar(achar("Vou só conversar", "push button", 30))
    campo = achar("Mensagem", "text", 30)

    def mandar(texto):
        digitar(campo, texto)
        tecla("Return")

    def tem(t):
        for no in mostrados(app):
            if no.name and t in no.name:
                return True
            try:
                x = no.queryText()
                if t in x.getText(0, x.characterCount):
                    return True
            except NotImplementedError:
                pass
        return False

    if resposta:
        mandar("Oi, tudo bem?")
        if not esperar(lambda: tem(resposta), 30):
            sair("a primeira resposta não veio")
    mandar("Mais uma pergunta")
    if not esperar(lambda: tem(recusa), 30):
        sair("a recusa do limite não foi lida")
    ok()

if passo == "pesquisa":
    # A house turn that calls the web search tool: the answer cites the
    # service's first result, and the search's sources are read.
    consulta, esperado = sys.argv[3], sys.argv[4]
    apertar(achar("Novo chat", "push button", 30))
    apertar(achar("Vou só conversar", "push button", 30))
    campo = achar("Mensagem", "text", 30)
    digitar(campo, "Pesquise na internet: " + consulta)
    tecla("Return")

    def textos():
        r = []
        for no in mostrados(app):
            if no.name:
                r.append(no.name)
            try:
                x = no.queryText()
                r.append(x.getText(0, x.characterCount))
            except NotImplementedError:
                pass
        return r

    # The gate asks before the search leaves: the person reads what it asks
    # and allows it once.
    if not esperar(lambda: no_chamado(app, "A IA quer usar o navegador", "dialog"), 30):
        sair("a busca não pediu licença")
    achar('pesquisar na internet por "%s"' % consulta)
    apertar(achar("Permitir uma vez", "push button"))
    if not esperar(lambda: any(esperado in t for t in textos()), 40):
        sair("a resposta não citou %r" % esperado)
    print("pesquisa: lido %r" % [t for t in textos() if "exemplo.invalid" in t or "Resultado" in t or "Pesquis" in t][:12],
          flush=True)
    ok()

sair("passo desconhecido")
