#!/usr/bin/python3
# The official-account pages of the shipped program as a screen reader meets
# them, over the accessibility bus, with the real vendor tools:
#   leitor_contas_oficiais.py BIN ARQUIVO_DE_PIDS PASTA_DE_DADOS CAPTURA PID_DO_PROGRAMA NAVEGADOR
# Muse Code shows "Desk necessário" with no button and "Testar Code" off;
# Claude Code, signed in by the key in its environment, shows "Conectado ·
# chave de API"; Gemini CLI's "Conectar" and "Desconectar" open a terminal
# window running it (found on the display with xdotool); Qwen Code likewise
# when its command is in BIN (else a note); Copilot CLI's "Conectar" runs its
# own web sign-in, whose vendor address reaches the browser (NAVEGADOR, the
# file the stand-in browser writes), and its "Desconectar" opens its window,
# leaving the other tools' sign-ins where they are; Claude
# Code taken off BIN is installed from the script stand-in: the failed
# download shows curl's own line, "Tentar novamente" runs the script again
# and "Cancelar" leaves no process of its tree. Prints what is wrong and
# exits 1, or prints "contas oficiais: ok".
import os
import shutil
import signal
import subprocess
import sys
import time

from barramento import aplicativo, esperar, fazer_acao, mostrados, no_chamado

bin_, arquivo_de_pids, dados, captura, pid, navegador = sys.argv[1:7]
falhas = []
janelas_abertas = []
logins_abertos = []


def sair(texto):
    print("contas oficiais: " + texto, flush=True)
    try:
        print("contas oficiais: a caixa diz %r" % caixa_de_estado(), flush=True)
        print("contas oficiais: processos do programa: %r" % [linha_de_comando(d)[:120] for d in descendentes(pid)], flush=True)
    except Exception:
        pass
    try:
        print("contas oficiais: na tela: %r" % [(n.getRoleName(), n.name) for n in mostrados(app) if n.name][:160])
    except Exception:
        pass
    fechar_janelas()
    encerrar_logins()
    sys.exit(1)


def apertar(no):
    nomes = fazer_acao(no)
    if nomes is not None:
        sair("sem ação Press: %r (%r)" % (no.name, nomes))


def passo(nome, papel="push button", segundos=20):
    no = esperar(lambda: no_chamado(app, nome, papel), segundos)
    if not no:
        sair("não achei %r" % nome)
    apertar(no)


def nomes():
    return [n.name for n in mostrados(app) if n.name]


def caixa_de_estado():
    """The status box: its title and detail read as one text."""
    titulos = ("Conectado", "Conta não conectada", "Cliente oficial não instalado", "Desk necessário")
    return next((n.name for n in mostrados(app) if n.getRoleName() in ("label", "static") and
                 any(n.name.startswith(t + ". ") for t in titulos)), None)


def voltar():
    """The page's own "Voltar", not the window's history button."""
    botoes = [n for n in mostrados(app) if n.name == "Voltar" and n.getRoleName() == "push button"]
    if len(botoes) < 2:
        sair("a página não tem o seu 'Voltar'")
    apertar(botoes[-1])
    if not esperar(lambda: no_chamado(app, "Tenho a chave de outro provedor") or not no_chamado(app, "Assinaturas oficiais")):
        sair("'Voltar' não fechou a página")


def abrir_do_seletor(nome):
    """From the welcome screen, or once a provider is saved from the settings."""
    if esperar(lambda: no_chamado(app, "Tenho a chave de outro provedor"), 2):
        passo("Tenho a chave de outro provedor")
    else:
        passo("Configurações")
        passo("Provedores")
        adicionar = esperar(lambda: next((n for n in mostrados(app) if n.getRoleName() == "push button" and
                                          n.name.startswith("Adicionar provedor")), None))
        if not adicionar:
            sair("os ajustes não oferecem 'Adicionar provedor'")
        apertar(adicionar)
    folha = esperar(lambda: no_chamado(app, "Escolha o provedor", "dialog"))
    if not folha:
        sair("a escolha do provedor não abriu")
    # An entry out of sight is brought up by the wheel, as a person would.
    x, y, w, h = folha.queryComponent().getExtents(0)
    for botao in ["5"] * 30 + ["4"] * 60:
        if esperar(lambda: no_chamado(app, nome, "list item"), 0.3):
            break
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", botao], check=True)
    passo(nome, "list item")
    if not esperar(lambda: no_chamado(app, "Assinaturas oficiais")):
        sair("%r não abriu 'Assinaturas oficiais'" % nome)


ANTES_DO_ESTADO = "A assinatura e o token permanecem no cliente oficial deste computador."


def esperar_caixa(inicio, segundos=30):
    """The status box once the tool's state is read (before, it says
    ANTES_DO_ESTADO). A node tool's "--version" may pass its 8 s on a loaded
    two-core machine: "Atualizar status" reads it again, as a person would."""
    for _ in range(3):
        c = esperar(lambda: (lambda c: c if c and not c.endswith(ANTES_DO_ESTADO) else None)(caixa_de_estado()), segundos)
        if c and " não respondeu em " in c:
            passo("Atualizar status")
            esperar(lambda: caixa_de_estado() != c, segundos)
            continue
        return esperar(lambda: (lambda c: c if c and c.startswith(inicio) else None)(caixa_de_estado()), 5)
    return None


def descendentes(raiz):
    """The process ids under `raiz`, from /proc."""
    filhos = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                pai = open("/proc/%s/stat" % p).read().rsplit(")", 1)[1].split()[1]
            except (OSError, IndexError):
                continue
            filhos.setdefault(pai, []).append(p)
    r, fila = [], [str(raiz)]
    while fila:
        for f in filhos.get(fila.pop(), []):
            r.append(f)
            fila.append(f)
    return r


def linha_de_comando(p):
    try:
        return open("/proc/%s/cmdline" % p, "rb").read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def janela_rodando(comando, antes):
    """A terminal window that opened since `antes` with `comando` running in it: its pid."""
    def achar():
        r = subprocess.run(["xdotool", "search", "--class", "xterm"], capture_output=True, text=True)
        for w in r.stdout.split():
            if w in antes:
                continue
            q = subprocess.run(["xdotool", "getwindowpid", w], capture_output=True, text=True).stdout.strip()
            if q and any(("/" + comando) in linha_de_comando(d) for d in descendentes(q)):
                return (w, q)
        return None
    achada = esperar(achar, 40)
    if achada:
        janelas_abertas.append(achada[1])
    return achada


def janelas_agora():
    return set(subprocess.run(["xdotool", "search", "--class", "xterm"], capture_output=True, text=True).stdout.split())


def fechar_janelas():
    # Only the terminals this run opened, by their own ids.
    for q in janelas_abertas:
        try:
            os.kill(int(q), signal.SIGKILL)
        except (OSError, ValueError):
            pass
    janelas_abertas.clear()


def encerrar_logins():
    # The sign-ins a tool waits on in the background, each checked to still
    # be that tool before it is ended.
    for p, linha in logins_abertos:
        if linha_de_comando(p) == linha:
            try:
                os.kill(int(p), signal.SIGKILL)
            except OSError:
                pass
    logins_abertos.clear()


def confirmar_desconexao():
    if not esperar(lambda: no_chamado(app, "Desconectar conta oficial?")):
        sair("'Desconectar' não perguntou")
    dialogo = [n for n in mostrados(app) if n.name == "Desconectar" and n.getRoleName() == "push button"]
    apertar(dialogo[-1])


def fase_muse():
    abrir_do_seletor("Muse Code (minha conta)")
    if not esperar_caixa("Desk necessário. "):
        sair("Muse Code não mostra 'Desk necessário': %r" % caixa_de_estado())
    for nome in ("Conectar", "Instalar", "Desconectar"):
        if no_chamado(app, nome, "push button"):
            falhas.append("Muse Code oferece %r" % nome)
    # Qt 6.4 reads a disabled button as enabled over the bus: what a press
    # of it does is what tells (the Desk sentence, were it to run).
    testar = no_chamado(app, "Testar Code", "push button")
    if not testar:
        sair("Muse Code sem 'Testar Code'")
    apertar(testar)
    time.sleep(1)  # the absence of an answer cannot be waited for
    if any(t.startswith("Contas de provedores rodam") for t in nomes()[nomes().index("Testar Code"):]):
        falhas.append("'Testar Code' de Muse Code rodou pelo leitor de tela: %r" % nomes())
    voltar()


def fase_claude_conectado():
    abrir_do_seletor("Claude (minha conta)")
    if not esperar_caixa("Conectado. ", 40):
        sair("Claude Code com a chave não mostra 'Conectado': %r" % caixa_de_estado())
    if caixa_de_estado() != "Conectado. Conectado · chave de API":
        falhas.append("a caixa do Claude Code diz %r" % caixa_de_estado())
    if not no_chamado(app, "Desconectar", "push button") or no_chamado(app, "Conectar", "push button"):
        falhas.append("Claude Code conectado sem 'Desconectar' só")
    if not esperar(lambda: no_chamado(app, "Modelos disponíveis"), 10):
        falhas.append("Claude Code conectado sem as fichas dos modelos")
    voltar()


def janela_do_cliente(nome, comando, aberta, saida, foto=None):
    """Its page's "Conectar" opens a window running it; on the page opened
    again, "Desconectar" does too."""
    abrir_do_seletor(nome)
    if not esperar_caixa("Conta não conectada. ", 40):
        sair("%s não mostra 'Conta não conectada': %r" % (nome, caixa_de_estado()))
    antes = janelas_agora()
    passo("Conectar")
    if not esperar(lambda: no_chamado(app, aberta), 30):
        sair("'Conectar' de %s não disse %r" % (nome, aberta))
    achada = janela_rodando(comando, antes)
    if not achada:
        falhas.append("nenhuma janela de terminal com %s na tela" % comando)
    elif foto:
        time.sleep(2)  # the tool's own screen drawn in its window, for the picture
        subprocess.run([captura, os.path.join(os.path.dirname(captura), foto)], timeout=30)
    fechar_janelas()
    if saida is None:
        return
    voltar()
    abrir_do_seletor(nome)
    if not esperar_caixa("Conta não conectada. ", 40):
        sair("%s aberto de novo não mostra 'Conta não conectada': %r" % (nome, caixa_de_estado()))
    antes = janelas_agora()
    passo("Desconectar")
    confirmar_desconexao()
    if not esperar(lambda: no_chamado(app, saida), 30):
        sair("'Desconectar' de %s não disse %r" % (nome, saida))
    if not janela_rodando(comando, antes):
        falhas.append("'Desconectar' de %s não abriu a janela" % nome)
    fechar_janelas()
    voltar()


def fase_gemini():
    janela_do_cliente("Google Gemini (minha conta)", "gemini",
                      "O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar.",
                      "O Gemini oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora.",
                      "contas_oficiais_janela_do_gemini.png")


def fase_qwen():
    if not shutil.which("qwen", path=bin_):
        print("contas oficiais: sem Qwen Code em tools/clis/npm, a sua janela fica de fora", flush=True)
        return
    janela_do_cliente("Qwen Alibaba (minha conta)", "qwen",
                      "O Qwen Code foi aberto. Digite /auth e escolha Alibaba ModelStudio e o seu plano; ao concluir, "
                      "volte e toque em Testar.", None)
    # Another profile's folders, which its sign-out must leave.
    runtimes = next((os.path.join(r, "runtimes") for r, d, _ in os.walk(dados) if "runtimes" in d), None)
    if not runtimes or not os.path.isdir(os.path.join(runtimes, "qwen", "home")):
        sair("o perfil do Qwen Code não tem a sua pasta: %r" % runtimes)
    outro = os.path.join(runtimes, "qwen-zai", "home")
    os.makedirs(outro, exist_ok=True)
    # What a sign-in leaves in the profile's folders; the page's next probe
    # makes the folders again, empty, so the sign-in's files are what must go.
    marcas = [os.path.join(runtimes, "qwen", pasta, "entrada-de-teste.json") for pasta in ("home", "runtime")]
    for marca in marcas:
        os.makedirs(os.path.dirname(marca), exist_ok=True)
        open(marca, "w").write("{}")
    passo("Desconectar")
    confirmar_desconexao()
    if not esperar(lambda: no_chamado(app, "Conta desconectada deste perfil do Qwen Code no Vexora."), 30):
        sair("'Desconectar' do Qwen Code não disse o seu texto")
    for marca in marcas:
        if os.path.exists(marca):
            falhas.append("a entrada em %r ficou" % os.path.dirname(marca))
    if not os.path.isdir(outro):
        falhas.append("o outro perfil do Qwen Code perdeu a sua pasta")
    voltar()


def fase_copilot():
    if not shutil.which("copilot", path=bin_):
        print("contas oficiais: sem Copilot CLI em tools/clis/npm, a sua saída fica de fora", flush=True)
        return
    abrir_do_seletor("GitHub Copilot (minha conta)")
    if not esperar_caixa("Conta não conectada. ", 40):
        sair("Copilot não mostra 'Conta não conectada': %r" % caixa_de_estado())
    # "Conectar": the tool's own web sign-in, which hands its vendor's page to
    # the browser and waits for the answer on the loopback.
    passo("Conectar")
    if not esperar(lambda: no_chamado(app, "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar."), 30):
        sair("'Conectar' do Copilot não disse que a autenticação começou")
    endereco = esperar(lambda: (open(navegador).read().split() or [None])[0] if os.path.exists(navegador) else None, 60)
    if not endereco:
        falhas.append("o login do Copilot não abriu o navegador")
    elif not endereco.startswith("https://github.com/login/oauth/authorize?") or \
            "redirect_uri=http%3A%2F%2F127.0.0.1%3A" not in endereco:
        falhas.append("o login do Copilot abriu %r" % endereco[:200])
    login = [(d, linha_de_comando(d)) for d in descendentes(pid)
             if "copilot" in linha_de_comando(d) and " login --web-flow" in linha_de_comando(d)]
    if not login:
        falhas.append("nenhum 'copilot login --web-flow' sob o programa")
    logins_abertos.extend(login)
    encerrar_logins()
    # Other tools' sign-in folders on this computer, which Copilot's sign-out
    # leaves: its /logout is the tool's own, in its window.
    casa = os.environ["HOME"]
    outras = [os.path.join(casa, pasta, "marca-de-teste") for pasta in (".gemini", ".claude")]
    for marca in outras:
        os.makedirs(os.path.dirname(marca), exist_ok=True)
        open(marca, "w").write("{}")
    antes = janelas_agora()
    passo("Desconectar")
    confirmar_desconexao()
    frase = "O Copilot oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora."
    if not esperar(lambda: no_chamado(app, frase), 30):
        sair("a saída do Copilot não disse %r" % frase)
    achada = janela_rodando("copilot", antes)
    if not achada:
        falhas.append("a saída do Copilot não abriu a sua janela")
    else:
        time.sleep(2)  # the tool's own screen drawn in its window, for the picture
        subprocess.run([captura, os.path.join(os.path.dirname(captura), "contas_oficiais_janela_do_copilot.png")], timeout=30)
    fechar_janelas()
    for marca in outras:
        if not os.path.exists(marca):
            falhas.append("a saída do Copilot apagou %r" % os.path.dirname(marca))
        else:
            os.remove(marca)
    voltar()


def fase_instalar_claude():
    os.remove(os.path.join(bin_, "claude"))
    abrir_do_seletor("Claude (minha conta)")
    if not esperar_caixa("Cliente oficial não instalado. ", 40):
        sair("Claude Code ausente não mostra 'Cliente oficial não instalado': %r" % caixa_de_estado())
    passo("Instalar")
    if not esperar(lambda: no_chamado(app, "A instalação falhou"), 60):
        sair("o download que falha não deu 'A instalação falhou': %r" % nomes())
    if not any(t.startswith("curl: (22)") for t in nomes()):
        falhas.append("a falha não mostra a linha do curl: %r" % nomes())
    if "Instalação Interrompido" not in nomes():
        falhas.append("o percentual da falha não é lido 'Interrompido'")
    passo("Tentar novamente")
    if not esperar(lambda: no_chamado(app, "esperando o download"), 60):
        sair("'Tentar novamente' não rodou o script: %r" % nomes())
    lidos = nomes()
    if not any(t.startswith("Instalação ") and "% · estimado" in t for t in lidos):
        falhas.append("o leitor não lê o percentual da instalação: %r" % lidos)
    if "Etapa 2 de 3" not in lidos:
        falhas.append("o leitor não lê a etapa: %r" % lidos)
    arvore = esperar(lambda: (lambda l: l if len(l) == 2 else None)(
        open(arquivo_de_pids).read().split() if os.path.exists(arquivo_de_pids) else []), 10)
    if not arvore:
        sair("o script não escreveu os seus processos")
    passo("Cancelar")
    if not esperar(lambda: (caixa_de_estado() or "").startswith("Cliente oficial não instalado. "), 20):
        falhas.append("depois de cancelar a caixa diz %r" % caixa_de_estado())

    def vivos():
        r = []
        for p in arvore:
            try:
                if open("/proc/%s/stat" % p).read().rsplit(")", 1)[1].split()[0] != "Z":
                    r.append(p)
            except OSError:
                pass
        return r
    if not esperar(lambda: not vivos(), 10):
        falhas.append("'Cancelar' deixou processos do instalador: %r" % vivos())
    voltar()


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Começar a conversar") else None)(aplicativo()), 60)
if not app:
    print("contas oficiais: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowsize", janela, "1280", "800"], check=True)
# Those that store no profile first: the welcome screen stays until one is.
inicio = time.monotonic()
for fase in (fase_muse, fase_claude_conectado, fase_copilot, fase_instalar_claude, fase_gemini, fase_qwen):
    fase()
    print("contas oficiais: %s em %.0f s" % (fase.__name__, time.monotonic() - inicio), flush=True)
fechar_janelas()
encerrar_logins()
if falhas:
    print("contas oficiais:\n" + "\n".join(falhas))
    sys.exit(1)
print("contas oficiais: ok")
