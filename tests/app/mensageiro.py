# What the messenger's reader scripts share: its page opened from the rail,
# its lists read as a screen reader reads them, a conversation opened.
import json

from barramento import Leitor, esperar, mostrados


def nomeados(raiz, papel=None, comeca=""):
    """The shown nodes under `raiz` whose name starts with `comeca`."""
    return [n for n in mostrados(raiz)
            if n.name and n.name.startswith(comeca) and (papel is None or n.getRoleName() == papel)]


def linhas(no):
    """What a reader reads of a list, in order: its shown named nodes."""
    return [n.name for n in mostrados(no) if n is not no and n.name]


class LeitorDoMensageiro(Leitor):
    def dizer(self, o_que, valor):
        """A reading for the test, as "<prefix>: <what>: <json>"."""
        print("%s: %s: %s" % (self._prefixo, o_que, json.dumps(valor, ensure_ascii=False)), flush=True)

    def lista(self, nome):
        """The shown list named `nome` (the rail's "Mensagens" is a button)."""
        no = esperar(lambda: (nomeados(self._app(), "list", nome) or [None])[0], 20)
        if not no:
            self.sair("sem a lista %r" % nome)
        return no

    def caixa(self):
        """The page opened from the rail's "Mensagens", whatever its count;
        its list of conversations."""
        botao = esperar(lambda: [n for n in nomeados(self._app(), "push button", "Mensagens")
                                 if n.name == "Mensagens" or n.name.startswith("Mensagens (")], 20)
        if not botao:
            self.sair("sem o botão Mensagens do trilho")
        self.apertar(botao[0])
        return self.lista("Conversas")

    def conversa(self, nome):
        """The row of the shown conversations whose name starts with `nome`
        pressed, until the conversation's title reads it and its list reads
        the contact's messages."""
        linha = esperar(lambda: (nomeados(self.lista("Conversas"), "list item", nome + ", ") or [None])[0], 20)
        if not linha:
            self.sair("sem a conversa %r" % nome)
        self.apertar(linha)
        if not esperar(lambda: [n for n in mostrados(self._app())
                                if n.name == nome and n.getRoleName() in ("heading", "label")], 20):
            self.sair("a conversa %r não abriu" % nome)
        if not esperar(lambda: any(t.startswith("Contato: ") for t in linhas(self.lista("Mensagens"))), 20):
            self.sair("a conversa não leu suas mensagens")

    def abrir_conversa(self, nome):
        self.caixa()
        self.conversa(nome)
