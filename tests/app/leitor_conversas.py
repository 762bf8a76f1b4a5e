#!/usr/bin/python3
# One device of an account in the shipped program, as a screen reader user
# (real X keys through xdotool where the window has the focus):
#   primeiro PID EMAIL SENHA TEXTO [ARQUIVO...]: "Entrar" on the welcome
#            screen, the e-mail and password typed; the files pasted into
#            the composer (Ctrl+V of a copied file list), TEXTO sent to the
#            house model and its answer read;
#   segundo PID EMAIL SENHA TITULO [NOME [TRECHO]]: signed in the same way,
#            the conversation the first device made found in the list by its
#            title and opened, its answer and the attachment's name read; the
#            attachment opened in the viewer and TRECHO of its text read;
#   frente PID: the window brought to the front (given the X focus);
#   enviar PID TEXTO [escolher]: in the window in front, TEXTO sent in the
#            open conversation (after "Vou só conversar", when told to
#            look for it) and the answer seen to begin ("Parar" shown);
#   mandar PID TEXTO: right after signing in, TEXTO sent in a new
#            conversation, nothing more awaited;
#   depois PID NOVO ANTES: until the screen shows more than ANTES whole
#            answers, the list never reads NOVO; after that, it does;
#   responder PID TEXTO: with the window behind another, TEXTO written in
#            the open conversation and sent by the bus alone, its answer read;
#   ver PID TEXTO: TEXTO read on the screen;
#   entrar PID EMAIL SENHA: signed in, nothing more;
#   sem-rede PID: in the settings, "Sincronizar agora" pressed with the
#            service out of reach, its error and the live state read;
#   de-volta PID: the sync row read until the error is gone and the live
#            state is back;
#   linha PID TEXTO: in the settings, the sync row read until it holds TEXTO;
#   renomear PID TITULO NOVO: the conversation renamed from its row's menu,
#            the window behind another (its keys sent to it alone);
#   apagar PID TITULO: the conversation deleted on every device from its
#            row's menu, by the bus alone;
#   sumiu PID TITULO: the conversation's row gone from the list;
#   tema PID claro|escuro: the theme chosen from the "Exibir" menu;
#   sincronizar-falha PID: in the settings, "Sincronizar agora" pressed and
#            the row read until it says it will try again by itself;
#   atras PID OUTRA: the X focus given to the window of class name OUTRA, and
#            this program's window read inactive and below it;
#   tocado PID TITULO OUTRA: the window back above the window of class
#            name OUTRA (a desktop notice acted on) and TITULO read in the
#            conversation list;
#   desligar PID NOME...: in the settings, the switches NOME turned off, then
#            back to the conversations;
#   abrir PID TITULO: the conversation TITULO opened from the list;
#   inteira PID: the answer read whole exactly once, and nothing on the
#            screen saying it was cut off;
#   ajustes PID [sem-exigir-tempo-real]: in the settings, the sync switches
#            read with their states, the live state read connected (unless
#            told not to ask) and "Sincronizar agora" pressed, its result read.
# Prints each step, what is wrong, and "conversas: ok"; exits 1 at the
# first failure.
import re
import subprocess
import sys
import time

import pyatspi

from barramento import Leitor, aplicativo, esperar, fixar_teclas, janela, mostrados, no_chamado, texto_de

leitor = Leitor("conversas", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, achar, focar, digitar = leitor.sair, leitor.apertar, leitor.achar, leitor.focar, leitor.digitar

modo, pid = sys.argv[1:3]
args = sys.argv[3:]
RESPOSTA = "Certo! Esta é a resposta do serviço local da Vexora."


def lidos():
    try:
        return [(n.name, n.getRoleName()) for n in mostrados(app) if n.name]
    except Exception:
        return []


def passo(t):
    print("conversas: " + t, flush=True)


def com(pedaco, papeis=None):
    for n in mostrados(app):
        if n.name and pedaco in n.name and (papeis is None or n.getRoleName() in papeis):
            return n
    return None


def algum_texto(pedaco):
    for n in mostrados(app):
        if n.name and pedaco in n.name:
            return n
        try:
            if pedaco in texto_de(n):
                return n
        except Exception:
            pass
    return None


def tecla(*teclas):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *teclas], check=True)


def marcado(no):
    return no.getState().contains(pyatspi.STATE_CHECKED)


def respostas():
    return [n for n in mostrados(app) if n.name == RESPOSTA or
            (n.getRoleName() in ("paragraph", "text", "label") and RESPOSTA in (n.name or ""))]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Arquivo", "push button") else None)(aplicativo(pid)), 30)
if not app:
    print("conversas: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)

if modo in ("primeiro", "segundo", "entrar"):
    email, senha = args[:2]
    texto = args[2] if len(args) > 2 else ""
    extras = args[3:] if modo == "primeiro" else args[3:4]
    # Keys of their own for the letters the keyboard lacks, for the run.
    fixar_teclas(c for c in email + senha + texto if not c.isascii())
    # Signing in to the account both devices share.
    leitor.entrar(pid, email, senha, com_enter=True)
    passo("entrou na conta")

if modo == "primeiro":
    escolha = esperar(lambda: no_chamado(app, "Vou só conversar", "push button"), 5)
    if escolha:
        apertar(escolha)
    campo = achar("Mensagem", "text")
    if extras:
        # The files copied as a file manager copies them, then pasted.
        lista = "".join("file://%s\r\n" % a for a in extras)
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"], input=lista.encode(),
                       check=True)
        focar(campo)
        tecla("ctrl+v")
        for a in extras:
            nome = a.rsplit("/", 1)[-1]
            # A picture is read by its stored copy's name.
            chip = ("Imagem: " if nome.endswith((".jpg", ".png")) else "Arquivo: " + nome)
            if not esperar(lambda: com(chip), 20):
                sair("o anexo %r não apareceu no compositor" % nome)
        passo("anexados: %r" % [a.rsplit("/", 1)[-1] for a in extras])
    digitar(campo, texto)
    tecla("Return")
    if not esperar(lambda: algum_texto(RESPOSTA), 30):
        sair("a resposta da casa não apareceu")
    passo("resposta lida")

elif modo == "segundo":
    # The conversation is in the list once the start-up sync has run, and
    # opens with its answer.
    linha = esperar(lambda: com(texto, ("list item", "push button", "menu item")), 30)
    if not linha:
        sair("a conversa sincronizada %r não apareceu na lista" % texto)
    passo("na lista: %r (%s)" % (linha.name, linha.getRoleName()))
    apertar(linha)
    if not esperar(lambda: algum_texto(RESPOSTA), 20):
        sair("a conversa aberta não mostra a resposta")
    for nome in extras:
        if not esperar(lambda: com(nome), 20):
            sair("a conversa aberta não mostra o anexo %r" % nome)
    passo("conversa aberta com a resposta e %r" % extras)
    # The question reads as the person wrote it, without the document's
    # text the model was given.
    if algum_texto("Documento anexado") or algum_texto("fim do documento"):
        sair("a pergunta sincronizada mostra o texto do documento: %r" %
             texto_de(algum_texto("Documento anexado") or algum_texto("fim do documento")))
    # A document's card opens the viewer, which reads its text.
    if len(args) > 4:
        ficha = esperar(lambda: next((n for n in mostrados(app) if n.name and n.name.startswith(extras[0]) and
                                      n.getRoleName() == "push button"), None), 10)
        if not ficha:
            sair("sem o cartão de %r" % extras[0])
        apertar(ficha)
        if not esperar(lambda: algum_texto(args[4]), 30):
            sair("o visualizador não leu %r do documento" % args[4])
        passo("o visualizador leu %r" % args[4])
        # The viewer's own "Voltar" comes after the title bar's.
        voltar = [n for n in mostrados(app) if n.name == "Voltar" and n.getRoleName() == "push button"]
        if len(voltar) < 2:
            sair("o visualizador não tem 'Voltar'")
        apertar(voltar[-1])
        if not esperar(lambda: no_chamado(app, "Abrir fora do app", "push button") is None, 10):
            sair("'Voltar' não fechou o visualizador")
    # The photo is on screen, with its own controls.
    if not esperar(lambda: no_chamado(app, "Abrir imagem", "push button"), 20):
        sair("a foto anexada não aparece na conversa")
    passo("foto na conversa")

elif modo == "frente":
    leitor.focar_janela(pid)
    passo("janela na frente")

elif modo == "responder":
    texto = args[0]
    antes = len(respostas())
    campo = achar("Mensagem", "text")
    # The keys go to this window alone, the other one keeping the focus.
    j = janela(pid)
    campo.queryComponent().grabFocus()
    subprocess.run(["xdotool", "type", "--window", j, "--delay", "12", texto], check=True)
    if not esperar(lambda: texto_de(campo) == texto, 5):
        sair("o texto não chegou ao compositor: %r" % texto_de(campo))
    apertar(achar("Enviar (Enter)", "push button"))
    if not esperar(lambda: len(respostas()) > antes, 30):
        sair("a resposta à mensagem nova não apareceu (%d antes)" % antes)
    passo("mensagem nova respondida")

elif modo == "enviar":
    # Right after signing in, the choice of what to do comes first.
    escolha = esperar(lambda: no_chamado(app, "Vou só conversar", "push button"), 5) if args[1:] == ["escolher"] else None
    if escolha:
        apertar(escolha)
    passo("respostas antes: %d" % len(respostas()))
    campo = achar("Mensagem", "text")
    digitar(campo, args[0])
    tecla("Return")
    if not esperar(lambda: no_chamado(app, "Parar", "push button"), 20):
        sair("a resposta não começou")
    passo("respondendo")

elif modo == "mandar":
    escolha = esperar(lambda: no_chamado(app, "Vou só conversar", "push button"), 5)
    if escolha:
        apertar(escolha)
    campo = achar("Mensagem", "text")
    digitar(campo, args[0])
    tecla("Return")
    if not esperar(lambda: texto_de(campo) == "" and com(args[0], ("label", "paragraph", "text")), 20):
        sair("a mensagem não saiu do compositor")
    passo("enviada: %r" % args[0])

elif modo == "depois":
    novo, antes = args[0], int(args[1])
    if not no_chamado(app, "Parar", "push button"):
        sair("a resposta já tinha acabado")
    # The answer is whole on the screen once it has ended. The new name may
    # come as it ends, before the bus has the answer's row: it must not come
    # while "Parar" still shows (read after the name, so both held at once).
    fim = time.monotonic() + 60
    while len(respostas()) <= antes:
        if com(novo, ("list item",)) and no_chamado(app, "Parar", "push button"):
            sair("o nome novo chegou no meio da resposta")
        if time.monotonic() > fim:
            sair("a resposta não terminou")
    passo("a resposta acabou com o nome de antes")
    if not esperar(lambda: com(novo, ("list item",)), 30):
        sair("o nome novo não chegou depois da resposta")
    passo("depois da resposta: %r" % novo)

elif modo == "ver":
    texto = args[0]
    if not esperar(lambda: algum_texto(texto), 30):
        sair("%r não apareceu" % texto)
    passo("lido: %r" % texto)

elif modo == "ajustes":
    # The settings' sync rows, as the reader hears them.
    # The rail's gear.
    apertar(achar("Configurações", "push button"))
    for nome in ("Buscar histórico antigo ao abrir", "Sincronizar em tempo real"):
        chave = esperar(lambda: next((n for n in mostrados(app) if n.name == nome and
                                      n.getRoleName() in ("check box", "toggle button", "switch")), None), 20)
        if not chave:
            sair("sem o interruptor %r" % nome)
        if not marcado(chave):
            sair("%r lido desligado" % nome)
        passo("%s: ligado (%s)" % (nome, chave.getRoleName()))
    if args[:1] != ["sem-exigir-tempo-real"] and not esperar(lambda: com("Tempo real conectado."), 20):
        sair("a linha da sincronia não diz que o tempo real está conectado")
    agora = esperar(lambda: next((n for n in mostrados(app) if n.name and n.name.startswith("Sincronizar agora") and
                                  n.getRoleName() in ("push button", "list item", "menu item")), None), 10)
    if not agora:
        sair("sem 'Sincronizar agora'")
    apertar(agora)
    resultado = esperar(lambda: com("Tudo já estava atualizado.") or com("baixada") or com("baixadas"), 30)
    if not resultado:
        sair("'Sincronizar agora' não disse o resultado")
    passo("resultado lido: %r" % resultado.name)

elif modo == "entrar":
    pass

elif modo in ("sem-rede", "de-volta", "linha"):
    def linha_da_sync():
        return next((n for n in mostrados(app) if n.name and n.name.startswith("Sincronizar agora") and
                     n.getRoleName() in ("push button", "list item", "menu item")), None)
    if not esperar(linha_da_sync, 2):
        apertar(achar("Configurações", "push button"))
    linha = esperar(linha_da_sync, 20)
    if not linha:
        sair("sem 'Sincronizar agora'")
    erro = "Não consegui falar com o servidor agora. Vou tentar de novo sozinho."
    if modo == "linha":
        if not esperar(lambda: args[0] in (linha_da_sync() or linha).name, 30):
            sair("a linha não leu %r: %r" % (args[0], (linha_da_sync() or linha).name))
    elif modo == "sem-rede":
        apertar(linha)
        if not esperar(lambda: erro in (linha_da_sync() or linha).name and
                       "Tempo real desconectado." in (linha_da_sync() or linha).name, 40):
            sair("a linha não leu o erro e o tempo real caído: %r" % (linha_da_sync() or linha).name)
    elif not esperar(lambda: erro not in (linha_da_sync() or linha).name and
                     "Tempo real conectado." in (linha_da_sync() or linha).name, 60):
        sair("a linha não voltou: %r" % (linha_da_sync() or linha).name)
    passo("linha lida: %r" % (linha_da_sync() or linha).name)

elif modo == "renomear":
    titulo, novo = args
    volta = no_chamado(app, "Voltar ao aplicativo")
    if volta:
        apertar(volta)
    if not esperar(lambda: com(titulo, ("list item",)), 20):
        sair("a conversa %r não está na lista" % titulo)
    apertar(achar("Opções da conversa", "push button"))
    apertar(esperar(lambda: no_chamado(app, "Renomear", "menu item"), 10) or sair("sem 'Renomear' no menu"))
    campo = achar("Renomear conversa", "text")
    j = janela(pid)
    campo.queryComponent().grabFocus()
    subprocess.run(["xdotool", "key", "--window", j, "End"] + ["BackSpace"] * (len(texto_de(campo)) + 2), check=True)
    subprocess.run(["xdotool", "type", "--window", j, "--delay", "12", novo], check=True)
    if not esperar(lambda: texto_de(campo) == novo, 5):
        sair("o nome novo não chegou ao campo: %r" % texto_de(campo))
    apertar(achar("Salvar", "push button"))
    if not esperar(lambda: com(novo, ("list item",)), 20):
        sair("a lista não mostra o nome novo")
    passo("renomeada para %r" % novo)

elif modo == "apagar":
    titulo = args[0]
    volta = no_chamado(app, "Voltar ao aplicativo")
    if volta:
        apertar(volta)
    if not esperar(lambda: com(titulo, ("list item",)), 20):
        sair("a conversa %r não está na lista" % titulo)
    apertar(achar("Opções da conversa", "push button"))
    apertar(esperar(lambda: no_chamado(app, "Apagar conversa", "menu item"), 10) or sair("sem 'Apagar conversa' no menu"))
    apertar(achar("Apagar em todos os aparelhos", "push button"))
    if not esperar(lambda: com(titulo, ("list item",)) is None, 20):
        sair("a conversa ficou na lista")
    passo("apagada em todos os aparelhos")

elif modo == "sumiu":
    titulo = args[0]
    if not esperar(lambda: com(titulo, ("list item",)) is None, 30):
        sair("a conversa apagada no outro aparelho ficou na lista")
    passo("a conversa saiu da lista")

elif modo == "tema":
    nome = "Tema escuro" if args[0] == "escuro" else "Tema claro"
    apertar(achar("Exibir", "push button"))
    apertar(achar(nome, "menu item"))
    if not esperar(lambda: no_chamado(app, nome, "menu item") is None, 5):
        sair("o menu 'Exibir' não fechou")
    passo(nome)

elif modo == "sincronizar-falha":
    apertar(achar("Configurações", "push button"))
    def linha_da_sync():
        return next((n for n in mostrados(app) if n.name and n.name.startswith("Sincronizar agora") and
                     n.getRoleName() in ("push button", "list item", "menu item")), None)
    apertar(esperar(linha_da_sync, 20) or sair("sem 'Sincronizar agora'"))
    if not esperar(lambda: "Vou tentar de novo sozinho." in (linha_da_sync() or app).name, 30):
        sair("a linha não disse que tenta de novo: %r" % getattr(linha_da_sync(), "name", None))
    passo("linha lida: %r" % linha_da_sync().name)

elif modo in ("atras", "tocado"):
    def ativa():
        return any(j.getState().contains(pyatspi.STATE_ACTIVE) for j in app if j is not None)

    def janela_de(*busca):
        return int(subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", *busca],
                                  capture_output=True, text=True, check=True).stdout.split()[-1])

    def pilha():
        return subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                              check=True).stdout

    def por_cima():
        """The program's main window above the other one, in the display's
        own stacking order (xwininfo lists the top first); the program's
        small helper windows do not count."""
        nossas = set(int(j) for j in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid],
                                                     capture_output=True, text=True).stdout.split())
        outra = janela_de("--classname", args[-1])
        ordem = []
        for l in pilha().splitlines():
            partes = l.split()
            if not partes or not partes[0].startswith("0x"):
                continue
            tamanho = re.search(r"(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+[+-]-?\d+[+-]-?\d+\s*$", l)
            ordem.append((int(partes[0], 16), int(tamanho.group(1)) * int(tamanho.group(2)) if tamanho else 0))
        ids = [j for j, _ in ordem]
        grandes = [ids.index(j) for j, area in ordem if j in nossas and area > 10000]
        return bool(grandes) and min(grandes) < ids.index(outra)
    if modo == "atras":
        subprocess.run(["xdotool", "windowfocus", "--sync", str(janela_de("--classname", args[0]))], check=True)
        if not esperar(lambda: not ativa() and not por_cima(), 20):
            sair("a janela continuou ativa ou por cima com a outra na frente")
        passo("janela atrás da outra")
    else:
        # With no window manager the X server keeps the focus where the
        # other client put it; the window comes up above it all the same.
        if not esperar(por_cima, 20):
            print(pilha(), flush=True)
            sair("a janela não voltou para a frente")
        volta = no_chamado(app, "Voltar ao aplicativo")
        if volta:
            apertar(volta)
        if not esperar(lambda: com(args[0], ("list item",)), 20):
            sair("%r não está na lista" % args[0])
        passo("na frente, com %r na lista" % args[0])

elif modo == "desligar":
    apertar(achar("Configurações", "push button"))
    for nome in args:
        chave = esperar(lambda: next((n for n in mostrados(app) if n.name == nome and
                                      n.getRoleName() in ("check box", "toggle button", "switch")), None), 20)
        if not chave:
            sair("sem o interruptor %r" % nome)
        if marcado(chave):
            apertar(chave)
        if not esperar(lambda: not marcado(chave), 10):
            sair("%r continuou ligado" % nome)
        passo("%s: desligado" % nome)
    apertar(achar("Voltar ao aplicativo"))

elif modo == "abrir":
    linha = esperar(lambda: com(args[0], ("list item", "push button", "menu item")), 30)
    if not linha:
        sair("a conversa %r não está na lista" % args[0])
    apertar(linha)
    if not esperar(lambda: achar("Mensagem", "text"), 20):
        sair("a conversa não abriu")
    passo("aberta: %r" % linha.name)

elif modo == "inteira":
    if not esperar(lambda: len(respostas()) == 1, 30):
        sair("a resposta inteira não está na tela uma vez só (%d)" % len(respostas()))
    cortes = [n for n in mostrados(app) if n.name and ("interromp" in n.name or "fechou antes" in n.name)]
    if cortes:
        sair("a tela ainda diz que a resposta foi cortada: %r" % [n.name for n in cortes])
    passo("resposta inteira, uma vez")

else:
    sair("modo desconhecido: %r" % modo)
print("conversas: ok", flush=True)
