# The pairing envelope's independent peer: python3-cryptography deriving
# the mailbox id, opening the program's envelopes and sealing ones the
# program must open. Operations on stdin (a JSON array), one answer each on
# stdout, with the seconds the peer's own work took.
import base64
import json
import os
import sys
import time

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

ROTULO = b"vexora-pareamento/"
SAL_DA_CAIXA = b"dezira-acoplagem/nq/w42"


def b64(b):
    return base64.urlsafe_b64encode(b).rstrip(b"=").decode()


def deb64(s):
    return base64.urlsafe_b64decode(s + "=" * ((4 - len(s) % 4) % 4))


def derivar(codigo, sal, iteracoes):
    return PBKDF2HMAC(hashes.SHA256(), 32, sal, iteracoes).derive(codigo.encode())


def aad(h):
    return ROTULO + "{}|{}|{}|{}|{}|{}".format(h["v"], h["k"], h["it"], h["s"], h["n"], h["x"]).encode()


def selar(codigo, claro, x):
    sal, nonce = os.urandom(16), os.urandom(12)
    h = {"v": 1, "k": "pbkdf2-sha256/aes-gcm-256", "it": 210000, "s": b64(sal), "n": b64(nonce), "x": x}
    h["c"] = b64(AESGCM(derivar(codigo, sal, 210000)).encrypt(nonce, claro, aad(h)))
    return b64(json.dumps(h, separators=(",", ":")).encode())


def abrir(codigo, envelope):
    env = json.loads(deb64(envelope))
    chave = derivar(codigo, deb64(env["s"]), env["it"])
    return AESGCM(chave).decrypt(deb64(env["n"]), deb64(env["c"]), aad(env)).decode()


saidas = []
for op in json.load(sys.stdin):
    inicio = time.perf_counter()
    if op["op"] == "id":
        r = b64(derivar(op["codigo"], SAL_DA_CAIXA, 210000)[:12])
    elif op["op"] == "abrir":
        r = abrir(op["codigo"], op["envelope"])
    elif op["op"] == "selar":
        r = selar(op["codigo"], op["claro"].encode(), op["x"])
    else:
        raise SystemExit("operação desconhecida: " + op["op"])
    saidas.append({"r": r, "segundos": time.perf_counter() - inicio})
json.dump(saidas, sys.stdout)
