#!/usr/bin/python3
# The messenger in the shipped program, as a screen reader user and as the
# test's independent peer:
#   leitor_mensagens.py entrar PID E-MAIL SENHA   signs in from the welcome
#       screen with real X keys (xdotool), then waits for the rail's menu
#   leitor_mensagens.py trilho NOME               waits until the rail reads a
#       button NOME ("Mensagens (2)"); "-" waits until it has none "Mensagens"
#   leitor_mensagens.py sair PID                  signs out from the rail's menu
#   leitor_mensagens.py conversar PID PEDIDO FIM [RESPOSTA...] [--foto ARQ]
#       types PEDIDO into a conversation and sends it, grants each gate
#       question, answers each send confirmation with the next RESPOSTA
#       ("permitir" or "recusar"; the first one photographed into ARQ with
#       vexora_captura, whose path is $VEXORA_CAPTURA), each printed whole as
#       "mensagens: confirmação: <json>", and waits for FIM on the screen
#   leitor_mensagens.py abrir BANCO [PASTA...]    opens each stored message's
#       "dados_c" with the store key read from the Secret Service on the
#       session bus (python3-cryptography), one JSON text per line, once no
#       file under the PASTAs holds that key
# Prints what is wrong and exits 1, or prints "mensagens: ok".
import base64
import json
import os
import sqlite3
import subprocess
import sys

import pyatspi

from barramento import Leitor, aplicativo, esperar, fixar_teclas, mostrados, no_chamado

leitor = Leitor("mensagens", lambda: globals().get("app"))
sair, apertar, achar = leitor.sair, leitor.apertar, leitor.achar

app = None


def programa():
    global app
    app = esperar(aplicativo, 30)
    if not app:
        print("mensagens: o programa não está no barramento de acessibilidade")
        sys.exit(1)


def botoes_do_trilho():
    trilho = no_chamado(app, "Navegação")
    if not trilho:
        return None
    return [n.name for n in mostrados(trilho) if n.getRoleName() == "push button" and n.name]


def entrar(pid, email, senha):
    programa()
    leitor.entrar(pid, email, senha)


def trilho(nome):
    programa()
    if nome == "-":
        ok = esperar(lambda: (lambda b: b is not None and not any(t.startswith("Mensagens") for t in b))(
            botoes_do_trilho()), 30)
        if not ok:
            sair("o trilho ainda lê %r" % botoes_do_trilho())
        return
    if not esperar(lambda: nome in (botoes_do_trilho() or []), 30):
        sair("o trilho não leu %r: %r" % (nome, botoes_do_trilho()))


def sair_da_conta(pid):
    programa()
    leitor.focar_janela(pid)
    leitor.sair_da_conta()


def fechou(no):
    try:
        return not no.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # gone from the tree
        return True


def conversar(pid, pedido, fim, respostas):
    foto = None
    if "--foto" in respostas:
        i = respostas.index("--foto")
        foto = respostas[i + 1]
        respostas = respostas[:i] + respostas[i + 2:]
    programa()
    leitor.focar_janela(pid)
    if not esperar(lambda: no_chamado(app, "Mensagem", "text"), 5):
        apertar(achar("Vou só conversar", "push button"))
    campo = achar("Mensagem", "text")
    fixar_teclas(c for c in pedido if not c.isascii())
    leitor.digitar(campo, pedido)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    perguntas = 0

    def dialogo_aberto():
        # A question opens over the window, among its last children: looked
        # for there alone, since a walk of the whole tree is many calls.
        for janela in app:
            if janela is None:
                continue
            for i in range(janela.childCount - 1, max(janela.childCount - 6, -1), -1):
                filho = janela.getChildAtIndex(i)
                if filho is not None and filho.getRoleName() == "dialog" and \
                        filho.getState().contains(pyatspi.STATE_SHOWING) and no_chamado(filho, "Recusar", "push button"):
                    return filho
        return None

    def pergunta_ou_fim():
        return dialogo_aberto() or (fim if any(fim in (n.name or "") for n in mostrados(app)) else None)

    while True:
        chegou = esperar(pergunta_ou_fim, 60)
        if not chegou:
            sair("nem pergunta nem %r na tela" % fim)
        if chegou == fim:
            break
        dialogo = chegou
        recusar = no_chamado(dialogo, "Recusar", "push button")
        textos = [n.name for n in mostrados(dialogo) if n.name]
        envio = [t for t in textos if "Enviar pelo" in t]
        if envio:
            if not respostas:
                sair("uma confirmação a mais: %r" % envio)
            print("mensagens: confirmação: " + json.dumps(envio[0], ensure_ascii=False), flush=True)
            if foto:
                subprocess.run([os.environ["VEXORA_CAPTURA"], foto], check=True)
                foto = None
            resposta = respostas.pop(0)
        else:
            perguntas += 1
            print("mensagens: pergunta: " + json.dumps(textos, ensure_ascii=False), flush=True)
            resposta = "permitir"
        permitir = no_chamado(dialogo, "Permitir uma vez", "push button")
        if recusar is None or permitir is None:
            sair("a pergunta sem seus botões: %r" % textos)
        apertar(recusar if resposta == "recusar" else permitir)
        if not esperar(lambda: fechou(recusar), 10):
            sair("a pergunta não fechou")
    if respostas:
        sair("confirmações que não vieram: %r" % respostas)
    print("mensagens: perguntas da porta: %d" % perguntas, flush=True)


def deb64(t):
    return base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))


def segredo(nome):
    """The vault's text named `nome`, through the Secret Service's own API."""
    import dbus
    bus = dbus.SessionBus()
    servico = dbus.Interface(bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets"),
                             "org.freedesktop.Secret.Service")
    _, sessao = servico.OpenSession("plain", dbus.String("", variant_level=1))
    for colecao in dbus.Interface(bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets"),
                                  "org.freedesktop.DBus.Properties").Get("org.freedesktop.Secret.Service",
                                                                         "Collections"):
        propriedades = dbus.Interface(bus.get_object("org.freedesktop.secrets", colecao),
                                      "org.freedesktop.DBus.Properties")
        for item in propriedades.Get("org.freedesktop.Secret.Collection", "Items"):
            obj = bus.get_object("org.freedesktop.secrets", item)
            atributos = dbus.Interface(obj, "org.freedesktop.DBus.Properties").Get("org.freedesktop.Secret.Item",
                                                                                   "Attributes")
            if nome in [str(v) for v in atributos.values()]:
                s = dbus.Interface(obj, "org.freedesktop.Secret.Item").GetSecret(sessao)
                return bytes(s[2]).decode()
    return None


def abrir(banco, pastas):
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    radical = os.path.basename(banco)[:-len(".db")]
    chave = segredo("mensagens_chave_" + radical)
    if not chave:
        sair("o cofre não tem a chave do banco")
    # Kept in the vault alone: no file of the program's holds it.
    for pasta in pastas:
        for raiz_, _, arquivos in os.walk(pasta):
            for a in arquivos:
                caminho = os.path.join(raiz_, a)
                try:
                    with open(caminho, "rb") as f:
                        if chave.encode() in f.read(64 << 20):
                            sair("a chave do banco está em %s" % caminho)
                except OSError:
                    pass
    aes = AESGCM(deb64(chave))
    con = sqlite3.connect("file:%s?mode=ro" % banco, uri=True)
    for (selado,) in con.execute("SELECT dados_c FROM mensagens ORDER BY ts"):
        b = deb64(selado)
        print(json.dumps(aes.decrypt(b[:12], b[12:], None).decode(), ensure_ascii=False), flush=True)


def main():
    modo = sys.argv[1]
    if modo == "entrar":
        entrar(sys.argv[2], sys.argv[3], sys.argv[4])
    elif modo == "trilho":
        trilho(sys.argv[2])
    elif modo == "sair":
        sair_da_conta(sys.argv[2])
    elif modo == "abrir":
        abrir(sys.argv[2], sys.argv[3:])
    elif modo == "conversar":
        conversar(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        sair("modo desconhecido %r" % modo)
    print("mensagens: ok", flush=True)


main()
