#!/usr/bin/python3
# A stand-in phone for the bridge, written from the bridge's wire rules
# alone: it shares nothing with the computer's code. Commands arrive as JSON
# lines on standard input, answers leave as JSON lines on standard output.
#
#   {"cmd": "par"}                                  -> {"privada", "publica"}
#   {"cmd": "segredo", "privada", "publica_do_pc", "id_pc", "id_aparelho"}
#                                                   -> {"segredo"}
#   {"cmd": "chave_de_pareamento", "privada", "publica_do_pc", "segredo_do_convite", "id_pc", "id_aparelho"}
#                                                   -> {"chave"}
#   {"cmd": "selar", "chave", "objeto", "rotulo"}   -> {"selado"}
#   {"cmd": "abrir", "chave", "selado", "rotulo"}   -> {"objeto"} | {"erro"}
#   {"cmd": "sessao", "nc", "ns", "segredo"}        -> {"ok": true}   (the phone's side)
#   {"cmd": "selar_sessao", "objeto"}               -> {"selado"}
#   {"cmd": "abrir_sessao", "selado"}               -> {"objeto"} | {"erro"}
# And as a phone on the network:
#   {"cmd": "descobrir", "endereco", "porta", "marca"} -> {"resposta": text or null}
#   {"cmd": "conectar", "endereco", "porta"}        -> {"ok"}
#   {"cmd": "nuvem", "base", "chave", "canal", "pc"?} -> {"ok"}   (the account's relay
#                                                      in place of a socket, on a channel of its own)
#   {"cmd": "parear", "qr", "id", "nome"}           -> the computer's answer ("pareado" opened) or {"fim"}
#   {"cmd": "ola", "id"?, "pc"?}                    -> {"ola": {...}, "estado": {...}} | the refusal | {"fim"}
#   {"cmd": "op", "objeto"}                         -> {"ok"}   (sealed as "q")
#   {"cmd": "bruto", "linha"}                       -> {"ok"}   (a line as is)
#   {"cmd": "ler", "ms"}                            -> {"quadro": opened or clear frame} | {"fim"} | {"nada"}
#   {"cmd": "fechar"}                               -> {"ok"}
# And for the benchmark, timing an event stream from the moment it is asked:
#   {"cmd": "medir", "objeto"}                      -> a "zade" op through the bridge
#   {"cmd": "direto", "url", "chave", "corpo"}      -> the same body straight to the engine
#                                                   -> {"primeiro": ms, "porSegundo", "pedacos"}
# Bytes travel as base64url without padding.
import base64
import json
import os
import select
import socket
import struct
import sys
import time
import urllib.parse
import urllib.request
import http.client

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

PEDIDO = "parear"
RESPOSTA = "pareado"
APARELHO = "aparelho"
SAL_DO_SEGREDO = b"vexora-ponte-segredo-v01"
CELULAR_AO_PC = b"vexora-ponte-celular-pc-1"
PC_AO_CELULAR = b"vexora-ponte-pc-celular-1"


def b64(b):
    return base64.urlsafe_b64encode(b).decode().rstrip("=")


def deb64(t):
    return base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))


def hkdf(chave, info, sal):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=sal, info=info).derive(chave)


def acordo(privada, publica):
    comum = X25519PrivateKey.from_private_bytes(privada).exchange(X25519PublicKey.from_public_bytes(publica))
    if comum == bytes(32):
        raise ValueError("chave pública inválida")
    return comum


def compacto(objeto):
    return json.dumps(objeto, separators=(",", ":"), ensure_ascii=False).encode()


class Sessao:
    def __init__(self, nc, ns, segredo):
        sal = nc + ns
        self.envio = AESGCM(hkdf(segredo, CELULAR_AO_PC, sal))
        self.recebimento = AESGCM(hkdf(segredo, PC_AO_CELULAR, sal))
        self.enviadas = 0
        self.recebidas = 0

    def selar(self, objeto):
        self.enviadas += 1
        return b64(self.envio.encrypt(struct.pack(">IQ", 1, self.enviadas), compacto(objeto), None))

    def abrir(self, texto):
        claro = self.recebimento.decrypt(struct.pack(">IQ", 2, self.recebidas + 1), deb64(texto), None)
        objeto = json.loads(claro.decode("utf-8"))
        if not isinstance(objeto, dict):
            raise ValueError("não é objeto")
        self.recebidas += 1
        return objeto


class Nuvem:
    """A channel through the account's relay: lines sent one a call, read by long polls."""

    def __init__(self, base, chave, pc, canal):
        self.base, self.chave, self.pc, self.canal = base.rstrip("/"), chave, pc, canal
        self.fila = []
        self.fim = False

    def _pedir(self, caminho, corpo, espera):
        pedido = urllib.request.Request(self.base + "/qb/ponte-local/celular/" + caminho, data=compacto(corpo),
                                        method="POST", headers={"Authorization": "Bearer " + self.chave,
                                                                "Content-Type": "application/json"})
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(pedido, timeout=espera + 10) as r:
            return json.loads(r.read().decode("utf-8"))

    def sendall(self, dados):
        for linha in dados.decode("utf-8").split("\n"):
            if linha:
                self._pedir("enviar", {"pc": self.pc, "c": self.canal, "d": linha}, 0)

    def linha(self, ms):
        fim = time.monotonic() + ms / 1000.0
        while not self.fila and not self.fim:
            resta = fim - time.monotonic()
            if resta <= 0:
                return None
            r = self._pedir("esperar", {"pc": self.pc, "c": self.canal, "espera": min(resta, 20.0)}, resta)
            self.fila += r.get("itens", [])
            self.fim = bool(r.get("fim"))
        if self.fila:
            return json.loads(self.fila.pop(0))
        return "fim"

    def close(self):
        self.fila = []


class Rede:
    """The phone's side of one connection to the computer."""

    def __init__(self):
        self.sock = None
        self.buffer = b""
        self.privada = X25519PrivateKey.generate()
        self.id = None
        self.pc = None
        self.pub_pc = None
        self.sessao = None

    def publica(self):
        return self.privada.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)

    def enviar(self, objeto):
        self.sock.sendall(compacto(objeto) + b"\n")

    def linha(self, ms):
        if isinstance(self.sock, Nuvem):
            return self.sock.linha(ms)
        fim = time.monotonic() + ms / 1000.0
        while b"\n" not in self.buffer:
            resta = fim - time.monotonic()
            if resta <= 0:
                return None
            pronto, _, _ = select.select([self.sock], [], [], resta)
            if not pronto:
                return None
            pedaco = self.sock.recv(65536)
            if not pedaco:
                return "fim"
            self.buffer += pedaco
        linha, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(linha.decode("utf-8"))

    def quadro(self, ms):
        q = self.linha(ms)
        if q is None:
            return {"nada": True}
        if q == "fim":
            return {"fim": True}
        if q.get("t") == "q" and self.sessao:
            try:
                return {"quadro": self.sessao.abrir(q["d"])}
            except (InvalidTag, ValueError):
                return {"erro": "InvalidTag"}
        return {"quadro": q}


class Cronometro:
    """Content pieces of an event stream: when the first came and the pace after it."""

    def __init__(self):
        self.inicio = time.monotonic()
        self.resto = b""
        self.pedacos = 0
        self.primeiro = None

    def dados(self, pedaco):
        self.resto += pedaco
        *linhas, self.resto = self.resto.split(b"\n")
        for linha in linhas:
            if linha.startswith(b"data:") and b'"content":"' in linha:
                self.pedacos += 1
                if self.primeiro is None:
                    self.primeiro = time.monotonic()

    def resultado(self):
        if self.primeiro is None:
            return {"primeiro": None, "porSegundo": 0, "pedacos": 0}
        depois = time.monotonic() - self.primeiro
        return {"primeiro": (self.primeiro - self.inicio) * 1000.0, "pedacos": self.pedacos,
                "porSegundo": (self.pedacos - 1) / depois if depois > 0 else 0}


def main():
    sessao = None
    rede = Rede()
    for linha in sys.stdin:
        c = json.loads(linha)
        cmd = c["cmd"]
        try:
            if cmd == "descobrir":
                u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                u.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
                u.settimeout(c.get("ms", 1500) / 1000.0)
                u.sendto(("VXP?" + c["marca"]).encode(), (c["endereco"], c["porta"]))
                try:
                    r = {"resposta": u.recv(512).decode("utf-8", "replace")}
                except socket.timeout:
                    r = {"resposta": None}
                u.close()
            elif cmd == "conectar":
                rede.sock = socket.create_connection((c["endereco"], c["porta"]), timeout=10)
                r = {"ok": True}
            elif cmd == "nuvem":
                rede.sock = Nuvem(c["base"], c["chave"], c.get("pc", rede.pc), c["canal"])
                r = {"ok": True}
            elif cmd == "parear":
                texto = c["qr"]
                assert texto.startswith("vexoraponte:1:")
                convite = json.loads(deb64(texto[len("vexoraponte:1:"):]).decode("utf-8"))
                rede.id, rede.pc, rede.pub_pc = c["id"], convite["pc"], deb64(convite["k"])
                info = ("%s|%s|%s" % (PEDIDO, rede.pc, rede.id)).encode()
                chave = hkdf(acordo(rede.privada.private_bytes(serialization.Encoding.Raw,
                                                               serialization.PrivateFormat.Raw,
                                                               serialization.NoEncryption()), rede.pub_pc),
                             info, deb64(convite["s"]))
                nonce = os.urandom(12)
                selo = b64(nonce + AESGCM(chave).encrypt(nonce, compacto({"nome": c["nome"]}), info))
                rede.enviar({"t": "parear", "pc": c.get("pc", rede.pc), "ap": rede.id, "pub": b64(rede.publica()),
                             "selo": selo})
                r = rede.quadro(5000)
                q = r.get("quadro", {})
                if q.get("t") == "pareado":
                    b = deb64(q["selo"])
                    rotulo = ("%s|%s|%s" % (RESPOSTA, rede.pc, rede.id)).encode()
                    r = {"pareado": json.loads(AESGCM(chave).decrypt(b[:12], b[12:], rotulo).decode("utf-8"))}
            elif cmd == "ola":
                nc = os.urandom(16)
                rede.id = c.get("id", rede.id)
                rede.enviar({"t": "ola", "pc": c.get("pc", rede.pc), "ap": rede.id, "nc": b64(nc)})
                r = rede.quadro(5000)
                q = r.get("quadro", {})
                if q.get("t") == "ola":
                    privada = rede.privada.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                                         serialization.NoEncryption())
                    info = ("%s|%s|%s" % (APARELHO, rede.pc, rede.id)).encode()
                    segredo = hkdf(acordo(privada, rede.pub_pc), info, SAL_DO_SEGREDO)
                    rede.sessao = Sessao(nc, deb64(q["ns"]), segredo)
                    r = {"ola": q, "estado": rede.quadro(5000).get("quadro")}
            elif cmd == "op":
                rede.sock.sendall(compacto({"t": "q", "d": rede.sessao.selar(c["objeto"])}) + b"\n")
                r = {"ok": True}
            elif cmd == "bruto":
                rede.sock.sendall(c["linha"].encode("utf-8") + b"\n")
                r = {"ok": True}
            elif cmd == "medir":
                cronometro = Cronometro()
                rede.sock.sendall(compacto({"t": "q", "d": rede.sessao.selar(c["objeto"])}) + b"\n")
                while True:
                    q = rede.quadro(60000).get("quadro")
                    if not q or q.get("op") != "sse":
                        break
                    cronometro.dados(q["x"].encode("utf-8"))
                r = cronometro.resultado()
            elif cmd == "direto":
                url = urllib.parse.urlsplit(c["url"])
                conexao = http.client.HTTPConnection(url.hostname, url.port, timeout=60)
                cronometro = Cronometro()
                conexao.request("POST", url.path, body=compacto(c["corpo"]),
                                headers={"Authorization": "Bearer " + c["chave"], "Content-Type": "application/json"})
                resposta = conexao.getresponse()
                while True:
                    pedaco = resposta.read1(65536)
                    if not pedaco:
                        break
                    cronometro.dados(pedaco)
                conexao.close()
                r = cronometro.resultado()
            elif cmd == "ler":
                r = rede.quadro(c.get("ms", 5000))
            elif cmd == "fechar":
                rede.sock.close()
                rede.buffer = b""
                rede.sessao = None
                r = {"ok": True}
            elif cmd == "par":
                k = X25519PrivateKey.generate()
                r = {"privada": b64(k.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                                    serialization.NoEncryption())),
                     "publica": b64(k.public_key().public_bytes(serialization.Encoding.Raw,
                                                                serialization.PublicFormat.Raw))}
            elif cmd == "segredo":
                info = ("%s|%s|%s" % (APARELHO, c["id_pc"], c["id_aparelho"])).encode()
                r = {"segredo": b64(hkdf(acordo(deb64(c["privada"]), deb64(c["publica_do_pc"])), info,
                                         SAL_DO_SEGREDO))}
            elif cmd == "chave_de_pareamento":
                info = ("%s|%s|%s" % (PEDIDO, c["id_pc"], c["id_aparelho"])).encode()
                r = {"chave": b64(hkdf(acordo(deb64(c["privada"]), deb64(c["publica_do_pc"])), info,
                                       deb64(c["segredo_do_convite"])))}
            elif cmd == "selar":
                nonce = os.urandom(12)
                r = {"selado": b64(nonce + AESGCM(deb64(c["chave"])).encrypt(nonce, compacto(c["objeto"]),
                                                                             c["rotulo"].encode()))}
            elif cmd == "abrir":
                b = deb64(c["selado"])
                claro = AESGCM(deb64(c["chave"])).decrypt(b[:12], b[12:], c["rotulo"].encode())
                r = {"objeto": json.loads(claro.decode("utf-8"))}
            elif cmd == "sessao":
                sessao = Sessao(deb64(c["nc"]), deb64(c["ns"]), deb64(c["segredo"]))
                r = {"ok": True}
            elif cmd == "selar_sessao":
                r = {"selado": sessao.selar(c["objeto"])}
            elif cmd == "abrir_sessao":
                r = {"objeto": sessao.abrir(c["selado"])}
            else:
                r = {"erro": "comando desconhecido"}
        except (InvalidTag, ValueError, OSError) as e:
            r = {"erro": type(e).__name__}
        print(json.dumps(r, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
