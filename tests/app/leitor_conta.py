#!/usr/bin/python3
# A new person creates an account in the shipped program, as a screen reader
# user: "Criar conta" pressed on the welcome screen, each field reached by
# its label and typed into with real X keys (xdotool), the password field
# read as a password without its text, the error box read after a short
# password, a bad e-mail and the terms left out, then the account created;
# the chat page follows, and the rail's account menu reads the name, the
# plan and the usage left.
#   leitor_conta.py PID_DO_PROGRAMA NOME
# Prints what is wrong and exits 1, or prints "conta: ok".
import sys

import pyatspi

from barramento import Leitor, alerta, aplicativo, esperar, mostrados, no_chamado, texto_de

leitor = Leitor("conta", lambda: globals().get("app"))
sair, apertar, achar, digitar = leitor.sair, leitor.apertar, leitor.achar, leitor.digitar

pid, nome = sys.argv[1], sys.argv[2]


app = esperar(lambda: (lambda a: a if a and no_chamado(a, "Criar conta", "push button") else None)(aplicativo()), 30)
if not app:
    print("conta: o programa não mostrou 'Criar conta' no barramento de acessibilidade")
    sys.exit(1)
leitor.focar_janela(pid)

apertar(achar("Criar conta", "push button"))
# The page's title (Qt 6.4 gives a heading the label role on this bus).
if not esperar(lambda: no_chamado(app, "Criar conta", "heading") or no_chamado(app, "Criar conta", "label"), 15):
    sair("a tela da conta não abriu")
campo_nome = achar("Seu nome", "text")
campo_email = achar("E-mail", "text")
senha = achar("Senha", "password text")
enviar = [n for n in mostrados(app) if n.name == "Criar conta" and n.getRoleName() == "push button"]
if not enviar:
    sair("sem o botão de enviar")
enviar = enviar[-1]

digitar(campo_nome, nome)
digitar(campo_email, "nova")
digitar(senha, "segredo-1", campo_email)
if "segredo" in texto_de(senha) or "segredo" in (senha.name or ""):
    sair("o campo de senha é lido com o texto: %r" % texto_de(senha))
apertar(enviar)
if esperar(lambda: alerta(app), 5) != "Informe um e-mail válido.":
    sair("e-mail ruim leu %r" % alerta(app))
digitar(campo_email, "nova@exemplo.test")
digitar(senha, "curta", campo_email)
apertar(enviar)
if esperar(lambda: alerta(app) == "A senha precisa de pelo menos 8 caracteres.", 5) is None:
    sair("senha curta leu %r" % alerta(app))
digitar(senha, "segredo-bom-1", campo_email)
apertar(enviar)
if esperar(lambda: alerta(app) == "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.", 5) is None:
    sair("sem os termos leu %r" % alerta(app))
termos = achar("Li e aceito os Termos de Uso e a Política de Privacidade", "check box")
apertar(termos)
if not esperar(lambda: termos.getState().contains(pyatspi.STATE_CHECKED), 5):
    sair("a caixa dos termos não ficou marcada")
apertar(enviar)
print("conta: conta pedida", flush=True)

# The chat page, signed in: the rail's account menu reads the person.
menu = esperar(lambda: no_chamado(app, "Conta e configurações", "push button"), 30)
if not menu:
    sair("a conversa não abriu depois de criar a conta")
apertar(menu)
lido = lambda: [n.name for n in mostrados(app) if n.name]
if not esperar(lambda: any(nome in t for t in lido()), 10):
    sair("o menu da conta não lê o nome %r" % nome)
# The menu is made as it opens: one opened before the usage came is closed
# and opened again, as a person would.
tem_uso = lambda: any("restante" in t or "sem limite" in t for t in lido())
for _ in range(6):
    if esperar(tem_uso, 3):
        break
    leitor.fechar_menu(pid, "Meu perfil")
    apertar(menu)
if not tem_uso():
    sair("o menu da conta não lê o uso")
if not esperar(lambda: any("grátis" in t.lower() for t in lido()), 5):
    sair("o menu da conta não lê o plano")
print("conta: ok", flush=True)
