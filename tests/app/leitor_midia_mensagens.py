#!/usr/bin/python3
# A voice note and an attachment in a messenger conversation of the shipped
# program, as a screen reader user:
#   leitor_midia_mensagens.py PID NOME SERVIDOR WAV ARQUIVO LEGENDA FOTO_GRAVANDO FOTO_ESCOLHA FOTO_ANEXO
#       opens the conversation whose row starts with NOME; starts a
#       recording and cancels it with "Cancelar"; presses "Gravar
#       áudio", waits for the recording strip, plays WAV into the sound
#       server SERVIDOR's null sink, prints the strip's clock and whether
#       it offers "Cancelar", photographs it into FOTO_GRAVANDO and sends
#       with "Enviar áudio"; types LEGENDA into the field, presses "Anexar",
#       clicks ARQUIVO's row in the file dialog (opened in the home folder),
#       photographs the dialog into FOTO_ESCOLHA, clicks "Open", waits for the
#       caption's bubble, photographs the conversation into FOTO_ANEXO and
#       prints its lines and the field
# Every reading is printed as "midia: <what>: <json>". Prints what is wrong
# and exits 1, or prints "midia: ok".
import os
import subprocess
import sys

import pyatspi

from barramento import aplicativo, esperar, mostrados, no_chamado, xdo
from mensageiro import LeitorDoMensageiro, linhas, nomeados

app = None
leitor = LeitorDoMensageiro("midia", lambda: app)
sair, apertar, lista, dizer = leitor.sair, leitor.apertar, leitor.lista, leitor.dizer


def fotografar(arquivo):
    subprocess.run([os.environ["VEXORA_CAPTURA"], arquivo], check=True)


def cancelar():
    """A recording begun and cancelled: the strip goes, the button is back."""
    leitor.passo("Gravar áudio")
    if not esperar(lambda: nomeados(app, None, "Gravando "), 30):
        sair("a gravação não começou")
    leitor.passo("Cancelar")
    if not esperar(lambda: not nomeados(app, None, "Gravando ") and no_chamado(app, "Gravar áudio", "push button"), 30):
        sair("a gravação cancelada não parou")


def gravar(servidor, wav, foto):
    leitor.passo("Gravar áudio")
    faixa = esperar(lambda: (nomeados(app, None, "Gravando ") or [None])[0], 30)
    if not faixa:
        sair("a gravação não começou")
    subprocess.run(["paplay", "--server=" + servidor, "--device=vexora_nulo", wav], check=True, timeout=60)
    # The clock counts whole seconds: the sentence lasts more than one.
    relogio = esperar(lambda: [n.name for n in nomeados(app, None, "Gravando ") if n.name != "Gravando 0:00"], 10)
    if not relogio:
        sair("o relógio da gravação não andou")
    dizer("relogio", relogio[0])
    dizer("cancelar", bool(no_chamado(app, "Cancelar", "push button")))
    fotografar(foto)
    leitor.passo("Enviar áudio")
    if not esperar(lambda: not nomeados(app, None, "Gravando "), 30):
        sair("a gravação não parou")
    if not esperar(lambda: any(t.startswith("Você: ") for t in linhas(lista("Mensagens"))), 30):
        sair("a nota de voz não apareceu na conversa")


def anexar(arquivo, legenda, foto_escolha, foto_anexo):
    campo = leitor.achar("Mensagem", "text")
    leitor.digitar(campo, legenda)
    leitor.passo("Anexar", "push button")
    escolher(arquivo, foto_escolha)
    if not esperar(lambda: any(t.startswith("Você: " + legenda + ", ") for t in linhas(lista("Mensagens"))), 30):
        sair("o anexo não apareceu na conversa")
    if not esperar(lambda: campo.queryText().getText(0, -1) == "", 10):
        sair("a legenda ficou no campo")
    dizer("baloes", linhas(lista("Mensagens")))
    dizer("campo", campo.queryText().getText(0, -1))
    fotografar(foto_anexo)


def clicar(no):
    x, y, w, h = no.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")


def escolher(nome, foto):
    """The program's file dialog, opened in the home folder: the row that
    reads `nome` is clicked, then "Open", with the real pointer (the rows
    offer the bus no press, and the bus's press on "Open" leaves Qt's
    dialog open)."""
    dialogo = esperar(lambda: (nomeados(app, "dialog", "Anexar") or [None])[0], 10)
    if not dialogo:
        sair("o diálogo de arquivos não abriu")

    def linha():
        for n in mostrados(dialogo):
            if n.getRoleName() == "list item" and any(f.name == nome for f in mostrados(n)):
                return n
        return None
    item = esperar(linha, 10)
    if not item:
        sair("o diálogo não mostra %r" % nome)
    clicar(item)
    if not esperar(lambda: item.getState().contains(pyatspi.STATE_FOCUSED), 5):
        sair("a linha de %r não ficou escolhida" % nome)
    fotografar(foto)
    clicar(leitor.achar("Open", "push button"))
    if not esperar(lambda: not nomeados(app, "dialog", "Anexar"), 10):
        sair("o diálogo de arquivos não fechou")


def main():
    global app
    pid, nome, servidor, wav, arquivo, legenda, foto_gravando, foto_escolha, foto_anexo = sys.argv[1:10]
    app = esperar(lambda: aplicativo(pid), 30)
    if not app:
        print("midia: o programa não está no barramento de acessibilidade")
        sys.exit(1)
    leitor.focar_janela(pid)
    leitor.abrir_conversa(nome)
    cancelar()
    gravar(servidor, wav, foto_gravando)
    anexar(arquivo, legenda, foto_escolha, foto_anexo)
    print("midia: ok", flush=True)


main()
