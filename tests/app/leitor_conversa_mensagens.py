#!/usr/bin/python3
# A messenger conversation in the shipped program, as a screen reader user:
#   leitor_conversa_mensagens.py ler PID NOME TEXTO FOTO
#       opens "Mensagens" from the rail and prints every conversation row it
#       reads; presses the row whose name starts with NOME and prints every
#       line of its message list, every composer control (name and role) and
#       the entries of the header's menu (opened with "Mais", closed with
#       Escape); asks for suggestions, prints the chips and presses the
#       first, printing the field; asks for the summary from the menu and
#       prints it, closing it with "Fechar"; types TEXTO with real keys
#       into the emptied field, sends it with Enter, waits for
#       its bubble, prints the list again and photographs the display into
#       FOTO with vexora_captura ($VEXORA_CAPTURA)
#   leitor_conversa_mensagens.py modelo PID NOME V1 V2 FOTO
#       opens the conversation whose row starts with NOME, prints the panel
#       of a closed window, presses "Enviar modelo aprovado", prints the
#       sheet's templates, chooses "retomar_contato", fills {{1}} with V1 and
#       sends (printing the bar that refuses it), fills {{2}} with V2, prints
#       the preview, photographs the sheet into FOTO, sends, and prints the
#       conversation once the bubble reads "Modelo"
#   leitor_conversa_mensagens.py midia PID NOME FOTO
#       opens the conversation whose row starts with NOME, clicks its
#       picture (read as "Foto") with the real pointer, prints the zoomed
#       dialog's title, photographs it into FOTO and closes it with
#       "Fechar"; presses the card of "nota.pdf.exe" and prints what it reads
# Every reading is printed as "conversa: <what>: <json>". Prints what is
# wrong and exits 1, or prints "conversa: ok".
import os
import subprocess
import sys

import pyatspi

from barramento import aplicativo, esperar, no_chamado, xdo
from mensageiro import LeitorDoMensageiro, linhas, nomeados

app = None
leitor = LeitorDoMensageiro("conversa", lambda: app)
sair, apertar, lista, dizer = leitor.sair, leitor.apertar, leitor.lista, leitor.dizer


def programa(pid):
    global app
    app = esperar(lambda: aplicativo(pid), 30)
    if not app:
        print("conversa: o programa não está no barramento de acessibilidade")
        sys.exit(1)
    leitor.focar_janela(pid)


def achar_em(raiz, nome):
    no = esperar(lambda: ([n for n in nomeados(raiz, "push button", nome) if n.name == nome] or [None])[0], 10)
    if not no:
        sair("sem o botão %r" % nome)
    return no


def ler(nome, texto, foto):
    conversas = leitor.caixa()
    if not esperar(lambda: len(nomeados(conversas, "list item")) >= 2, 20):
        sair("a caixa não leu as conversas")
    dizer("linhas", [n.name for n in nomeados(conversas, "list item")])
    leitor.conversa(nome)
    mensagens = lista("Mensagens")
    dizer("baloes", linhas(mensagens))

    controles = []
    for nome_do_controle in ("Sugerir resposta", "Anexar", "Emoji", "Mensagem", "Gravar áudio", "Mais"):
        no = no_chamado(app, nome_do_controle)
        controles.append([nome_do_controle, no.getRoleName() if no else None])
    dizer("controles", controles)

    apertar(no_chamado(app, "Mais", "push button"))
    if not esperar(lambda: nomeados(app, "menu item"), 10):
        sair("o menu Mais não abriu")
    dizer("menu", [n.name for n in nomeados(app, "menu item")])
    xdo("key", "--clearmodifiers", "Escape")
    if not esperar(lambda: not nomeados(app, "menu item"), 10):
        sair("o menu não fechou com Escape")

    campo = no_chamado(app, "Mensagem", "text")
    apertar(no_chamado(app, "Sugerir resposta", "push button"))
    fichas = esperar(lambda: nomeados(lista("Sugestões de resposta"), "push button"), 20)
    if not fichas:
        sair("as sugestões não vieram")
    dizer("sugestoes", [n.name for n in fichas])
    apertar(fichas[0])
    if not esperar(lambda: campo.queryText().getText(0, -1) == fichas[0].name, 10):
        sair("a sugestão não foi para o campo: %r" % campo.queryText().getText(0, -1))
    dizer("campo", campo.queryText().getText(0, -1))

    apertar(no_chamado(app, "Mais", "push button"))
    resumir = esperar(lambda: (nomeados(app, "menu item", "Resumir conversa") or [None])[0], 10)
    if not resumir:
        sair("o menu não tem Resumir conversa")
    apertar(resumir)
    if not esperar(lambda: nomeados(app, "dialog", "Resumo da conversa"), 10):
        sair("o resumo não abriu")
    resumo = esperar(lambda: [n for n in nomeados(app, "text", "Resumo da conversa") if n.queryText().getText(0, -1)], 20)
    if not resumo:
        sair("o resumo não chegou")
    dizer("resumo", resumo[0].queryText().getText(0, -1))
    apertar(achar_em(nomeados(app, "dialog", "Resumo da conversa")[0], "Fechar"))
    if not esperar(lambda: not nomeados(app, "dialog", "Resumo da conversa"), 10):
        sair("o resumo não fechou")

    leitor.digitar(campo, texto)
    enviar = no_chamado(app, "Enviar", "push button")
    dizer("principal", enviar.name if enviar else None)
    xdo("key", "--clearmodifiers", "Return")
    if not esperar(lambda: any(t.startswith("Você: " + texto + ", ") for t in linhas(lista("Mensagens"))), 20):
        sair("a mensagem enviada não apareceu")
    if not esperar(lambda: campo.queryText().getText(0, -1) == "", 10):
        sair("o campo não esvaziou")
    dizer("depois", linhas(lista("Mensagens")))
    subprocess.run([os.environ["VEXORA_CAPTURA"], foto], check=True)


def modelo(nome, v1, v2, foto):
    leitor.abrir_conversa(nome)
    painel = esperar(lambda: nomeados(app, None, "Já passaram 24 horas"), 20)
    if not painel:
        sair("sem o painel da janela fechada")
    dizer("fora", painel[0].name)
    dizer("campo", bool(no_chamado(app, "Mensagem", "text")))
    apertar(achar_em(app, "Enviar modelo aprovado"))
    folha = esperar(lambda: nomeados(app, "push button", "retomar_contato. ") and nomeados(app, "dialog", "Modelos aprovados"), 20)
    if not folha:
        sair("a folha dos modelos não listou")
    dizer("modelos", [n.name for n in nomeados(folha[0]) if n.getRoleName() in ("list item", "push button") and ". " in n.name])
    apertar(nomeados(app, "push button", "retomar_contato. ")[0])
    um = esperar(lambda: no_chamado(app, "{{1}}", "text"), 10)
    dois = no_chamado(app, "{{2}}", "text")
    if not um or not dois:
        sair("sem os campos {{1}} e {{2}}")
    leitor.digitar(um, v1)
    apertar(achar_em(app, "Enviar"))
    aviso = esperar(lambda: nomeados(app, None, "Preencha todos os campos"), 10)
    if not aviso:
        sair("o envio com um campo vazio não foi recusado")
    dizer("aviso", aviso[0].name)
    leitor.digitar(dois, v2)
    previa = esperar(lambda: [n.name for n in nomeados(app, "label", "Olá ") if v2 in n.name], 10)
    if not previa:
        sair("a prévia não seguiu os campos")
    dizer("previa", previa[0])
    subprocess.run([os.environ["VEXORA_CAPTURA"], foto], check=True)
    apertar(achar_em(app, "Enviar"))
    if not esperar(lambda: not nomeados(app, "dialog", "retomar_contato"), 20):
        sair("a folha não fechou com o envio")
    if not esperar(lambda: "Modelo" in linhas(lista("Mensagens")), 20):
        sair("o balão do modelo não apareceu")
    dizer("depois", linhas(lista("Mensagens")))


def midia(nome, foto):
    leitor.abrir_conversa(nome)
    imagem = esperar(lambda: (nomeados(lista("Mensagens"), "image", "Foto") or [None])[0], 20)
    if not imagem:
        sair("a foto não apareceu na conversa")
    x, y, w, h = imagem.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    dizer("foto", [w, h])
    xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")
    dialogo = esperar(lambda: nomeados(app, "dialog", "Foto"), 15)
    if not dialogo:
        sair("a foto não abriu ampliada")
    dizer("ampliada", dialogo[0].name)
    subprocess.run([os.environ["VEXORA_CAPTURA"], foto], check=True)
    apertar(achar_em(dialogo[0], "Fechar"))
    if not esperar(lambda: not nomeados(app, "dialog", "Foto"), 10):
        sair("a foto ampliada não fechou")
    cartao = esperar(lambda: (nomeados(lista("Mensagens"), None, "nota.pdf.exe") or [None])[0], 10)
    if not cartao:
        sair("sem o cartão de nota.pdf.exe")
    apertar(cartao)
    lido = esperar(lambda: [n.name for n in nomeados(lista("Mensagens"), None, "nota.pdf.exe. ")], 10)
    if not lido:
        sair("o cartão não disse por que não abre")
    dizer("bloqueado", lido[0])


def main():
    programa(sys.argv[2])
    if sys.argv[1] == "ler":
        ler(sys.argv[3], sys.argv[4], sys.argv[5])
    elif sys.argv[1] == "midia":
        midia(sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "modelo":
        modelo(sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    else:
        sair("modo desconhecido %r" % sys.argv[1])
    print("conversa: ok", flush=True)


main()
