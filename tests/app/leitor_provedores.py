#!/usr/bin/python3
# The provider screens of the shipped program as a screen reader meets them,
# over the accessibility bus, with the real vendor tools:
#   leitor_provedores.py codex PASTA_DO_CODEX ARQUIVO_DO_NAVEGADOR PID_DO_PROGRAMA
#   leitor_provedores.py gemini PID_DO_PROGRAMA
# From the welcome screen's picker "OpenAI Codex (minha conta)" opens the
# official page with its status box; "Conectar" hands the vendor's https
# address to the browser (the stand-in xdg-open writes it down); Codex is
# signed in with a key as the browser would finish, the page sees it at the
# watch's next poll, and "Desconectar" signs it out, leaving no app server.
# The second run: a key provider's form at 860 × 700 keeps "Testar" and
# "Salvar" in view and its fields read by name; Gemini CLI, absent, is
# installed from the dialog, whose percentage and stage are read. Prints what is wrong and
# exits 1, or prints "provedores: ok".
import os
import subprocess
import sys

from barramento import Leitor, aplicativo, esperar, mostrados, no_chamado

leitor = Leitor("provedores", lambda: globals().get("app"), ("Press", "Toggle"))
sair, apertar, passo = leitor.sair, leitor.apertar, leitor.passo

fase, pid = sys.argv[1], sys.argv[-1]
if fase == "codex":
    codex_bin, arquivo_do_navegador = sys.argv[2], sys.argv[3]
falhas = []


def nomes():
    return [n.name for n in mostrados(app) if n.name]


def caixa_de_estado():
    """The status box: its title and detail read as one text."""
    titulos = ("Conectado", "Conta não conectada", "Cliente oficial não instalado", "Desk necessário")
    return next((n.name for n in mostrados(app) if n.getRoleName() in ("label", "static") and
                 any(n.name.startswith(t + ". ") for t in titulos)), None)


def servidores_do_codex():
    """Codex app servers of this run's home, alive."""
    home = os.environ.get("HOME", "")
    r = []
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            linha = open("/proc/%s/cmdline" % p, "rb").read().split(b"\0")
            ambiente = open("/proc/%s/environ" % p, "rb").read().split(b"\0")
            estado = open("/proc/%s/stat" % p).read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if estado != "Z" and b"app-server" in linha and ("HOME=" + home).encode() in ambiente:
            r.append((p, open("/proc/%s/stat" % p).read().rsplit(")", 1)[1].split()[1]))
    # One server is npm's launcher and the native program it starts: count trees.
    pids = {p for p, _ in r}
    return [p for p, pai in r if pai not in pids]


def janela_na_tela():
    for no in app:
        if no is not None and no.getRoleName() == "frame":
            return no.queryComponent().getExtents(0)
    return (0, 0, 0, 0)


def a_vista(no):
    x, y, w, h = no.queryComponent().getExtents(0)
    xj, yj, wj, hj = janela_na_tela()
    return w > 0 and h > 0 and x >= xj and y >= yj and x + w <= xj + wj and y + h <= yj + hj


def voltar():
    """The page's own "Voltar", not the window's history button."""
    botoes = [n for n in mostrados(app) if n.name == "Voltar" and n.getRoleName() == "push button"]
    if len(botoes) < 2:
        sair("a página não tem o seu 'Voltar'")
    apertar(botoes[-1])
    if not esperar(lambda: no_chamado(app, "Tenho a chave de outro provedor") or not no_chamado(app, "Assinaturas oficiais")):
        sair("'Voltar' não fechou a página")


def abrir_do_seletor(nome):
    passo("Tenho a chave de outro provedor")
    folha = esperar(lambda: no_chamado(app, "Escolha o provedor", "dialog"))
    if not folha:
        sair("a escolha do provedor não abriu")
    # An entry out of sight is brought up by the wheel, as a person would;
    # the sheet keeps where it was left.
    x, y, w, h = folha.queryComponent().getExtents(0)
    for botao in ["5"] * 30 + ["4"] * 60:
        if esperar(lambda: no_chamado(app, nome, "list item"), 0.3):
            break
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", botao], check=True)
    passo(nome, "list item")


def fase_codex():
    # The official account of Codex, not signed in.
    abrir_do_seletor("OpenAI Codex (minha conta)")
    if not esperar(lambda: no_chamado(app, "Assinaturas oficiais")):
        sair("o perfil oficial não abriu 'Assinaturas oficiais'")
    caixa = esperar(lambda: (lambda c: c if c and c.startswith("Conta não conectada. ") else None)(caixa_de_estado()), 30)
    if not caixa:
        sair("a caixa de estado não diz 'Conta não conectada': %r" % caixa_de_estado())
    for nome in ("Conectar", "Atualizar status", "Testar Code", "Voltar"):
        if not no_chamado(app, nome, "push button"):
            falhas.append("falta o botão %r" % nome)

    passo("Conectar")
    aberta = "Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar."
    if not esperar(lambda: no_chamado(app, aberta), 30):
        sair("'Conectar' não disse %r" % aberta)
    enderecos = esperar(lambda: open(arquivo_do_navegador).read().split() if os.path.exists(arquivo_do_navegador) else None)
    if not enderecos or not all(e.startswith("https://") for e in enderecos) or len(enderecos) != 1:
        falhas.append("o navegador recebeu %r, esperava um endereço https" % enderecos)
    if len(esperar(lambda: servidores_do_codex(), 10) or []) != 1:
        falhas.append("com o login pendente, servidores do Codex: %r" % servidores_do_codex())
    # A second "Conectar" while the first waits: still one app server.
    passo("Conectar")
    esperar(lambda: len(open(arquivo_do_navegador).read().split()) == 2, 30)
    if not esperar(lambda: len(servidores_do_codex()) == 1, 10):
        falhas.append("o segundo 'Conectar' deixou os servidores %r" % servidores_do_codex())

    # The browser's sign-in, finished as a key would.
    login = subprocess.run([os.path.join(codex_bin, "codex"), "login", "--with-api-key"], input="sk-leitor\n",
                           capture_output=True, text=True, timeout=60)
    if login.returncode != 0:
        sair("codex login falhou: %r %r" % (login.stdout, login.stderr))
    # The watch polls every 3 s.
    if not esperar(lambda: (caixa_de_estado() or "").startswith("Conectado. "), 8):
        sair("o login não apareceu na próxima volta da vigia: %r" % caixa_de_estado())
    if not esperar(lambda: no_chamado(app, "Modelos disponíveis"), 10):
        falhas.append("conectado, sem as fichas dos modelos da conta")

    passo("Desconectar")
    if not esperar(lambda: no_chamado(app, "Desconectar conta oficial?")):
        sair("'Desconectar' não perguntou")
    for nome in ("Desconectar", "Cancelar"):
        if not no_chamado(app, nome, "push button"):
            falhas.append("a pergunta não tem %r" % nome)
    dialogo = [n for n in mostrados(app) if n.name == "Desconectar" and n.getRoleName() == "push button"]
    apertar(dialogo[-1])
    if not esperar(lambda: no_chamado(app, "Conta desconectada do cliente oficial neste computador."), 30):
        sair("a desconexão não disse o seu texto")
    if not esperar(lambda: (caixa_de_estado() or "").startswith("Conta não conectada. "), 10):
        falhas.append("depois de sair a caixa diz %r" % caixa_de_estado())
    if servidores_do_codex():
        falhas.append("depois de sair há servidores do Codex: %r" % servidores_do_codex())


def fase_gemini():
    # A key provider's form at 860 × 700.
    subprocess.run(["xdotool", "windowsize", janela, "860", "700"], check=True)
    if not esperar(lambda: tuple(janela_na_tela())[2:] == (860, 700), 10):
        falhas.append("a janela não ficou em 860×700: %r" % (janela_na_tela(),))
    abrir_do_seletor("Personalizado (compatível com OpenAI)")
    if not esperar(lambda: no_chamado(app, "URL base")):
        sair("o formulário não abriu")
    for nome in ("Testar", "Salvar"):
        no = esperar(lambda: (lambda n: n if n and a_vista(n) else None)(no_chamado(app, nome, "push button")), 10)
        if not no:
            falhas.append("%r fora da vista a 860×700" % nome)
    nos = list(mostrados(app))
    for nome, papeis in (("Nome", ("text",)), ("URL base", ("text",)), ("Chave de API", ("password text", "text")),
                         ("Buscar modelos", ("push button",)),
                         ("Voltar", ("push button",))):
        if not any(n.name == nome and n.getRoleName() in papeis for n in nos):
            falhas.append("o formulário não expõe %r (%s)" % (nome, "/".join(papeis)))
    for b in (n for n in nos if n.getRoleName() == "push button"):
        if not any(c.isalpha() for c in b.name):
            falhas.append("botão sem nome em palavras: %r" % b.name)
    voltar()

    # Gemini CLI, absent, installed from the dialog.
    abrir_do_seletor("Google Gemini (minha conta)")
    if not esperar(lambda: (caixa_de_estado() or "").startswith("Cliente oficial não instalado. "), 30):
        sair("o Gemini ausente não mostrou 'Cliente oficial não instalado': %r" % caixa_de_estado())
    passo("Instalar")
    if not esperar(lambda: no_chamado(app, "Instalar Google Gemini (minha conta)") or no_chamado(app, "Cancelar", "push button")):
        sair("'Instalar' não abriu o diálogo")
    # Read while it runs (a quick install may be over before the first read).
    lidos = nomes()
    if "Cancelar" in lidos and "Instalação concluída" not in lidos:
        if not any(t.startswith("Instalação ") and "% · estimado" in t for t in lidos):
            falhas.append("o leitor não lê o percentual da instalação: %r" % lidos)
        if not any(t.startswith("Etapa ") and t.endswith(" de 3") for t in lidos):
            falhas.append("o leitor não lê a etapa: %r" % lidos)
    if not esperar(lambda: no_chamado(app, "Instalação concluída"), 120):
        sair("a instalação não concluiu: %r" % nomes())
    if not any(t == "Instalação 100%" for t in nomes()):
        falhas.append("concluída, o percentual lido é %r" % [t for t in nomes() if t.startswith("Instalação ")])
    passo("Continuar")
    if not esperar(lambda: (caixa_de_estado() or "").split(". ")[0] in ("Conta não conectada", "Conectado"), 30):
        falhas.append("depois de instalar a caixa diz %r" % caixa_de_estado())


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Começar a conversar") else None)(aplicativo()), 60)
if not app:
    print("provedores: o programa não apareceu no barramento de acessibilidade")
    sys.exit(1)
janela = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", pid],
                        capture_output=True, text=True, check=True).stdout.split()[-1]
subprocess.run(["xdotool", "windowsize", janela, "1280", "800"], check=True)
fase_codex() if fase == "codex" else fase_gemini()
if falhas:
    print("provedores:\n" + "\n".join(falhas))
    sys.exit(1)
print("provedores: ok")
