#!/usr/bin/python3
"""The executor channel's envelopes and proofs by python3-cryptography, as the
service and its paired panel compute them: a peer written apart from the
client it checks.

Reads a JSON list of operations from the file named by the first argument and
prints a JSON list of answers, one per operation:
  {"op": "abrir", "nonce", "ciphertext", "segredo"} -> {"ok", "texto" | "erro"}
  {"op": "selar", "texto", "segredo", "nonce_hex"}  -> {"ciphertext", "nonce"}
  {"op": "provar", "texto", "segredo"}               -> {"prova"}
  {"op": "digest", "ciphertext"}                     -> {"digest"}
"""
import base64
import hashlib
import hmac
import json
import sys

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

ROTULO_CIFRA = b"vexora-executor-channel-enc"
ROTULO_PROVA = b"vexora-executor-channel-mac"


def chave(rotulo, segredo):
    return hashlib.sha256(rotulo + segredo.encode("utf-8")).digest()


def b64(dados):
    return base64.urlsafe_b64encode(dados).decode("ascii").rstrip("=")


def unb64(texto):
    return base64.urlsafe_b64decode(texto + "=" * (-len(texto) % 4))


def responder(o):
    op = o["op"]
    if op == "abrir":
        try:
            claro = AESGCM(chave(ROTULO_CIFRA, o["segredo"])).decrypt(
                unb64(o["nonce"]), unb64(o["ciphertext"]), None)
        except InvalidTag:
            return {"ok": False, "erro": "InvalidTag"}
        return {"ok": True, "texto": claro.decode("utf-8")}
    if op == "selar":
        nonce = bytes.fromhex(o["nonce_hex"])
        selado = AESGCM(chave(ROTULO_CIFRA, o["segredo"])).encrypt(nonce, o["texto"].encode("utf-8"), None)
        return {"ciphertext": b64(selado), "nonce": b64(nonce)}
    if op == "provar":
        return {"prova": hmac.new(chave(ROTULO_PROVA, o["segredo"]), o["texto"].encode("utf-8"),
                                  hashlib.sha256).hexdigest()}
    if op == "digest":
        return {"digest": hashlib.sha256(o["ciphertext"].encode("ascii")).hexdigest()}
    raise ValueError(op)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        pedidos = json.load(f)
    print(json.dumps([responder(o) for o in pedidos], ensure_ascii=False))


if __name__ == "__main__":
    main()
