"""The messenger's independent peer (python3-cryptography): seals a queue
envelope for a device's public key as the service does, and opens a text
sealed by the local store under its key.

Reads a JSON list of operations from the file named by argv[1], writes a
JSON list of answers:
  {"op": "selar", "aparelho", "publica" (b64url), "claro"} -> envelope text
  {"op": "abrir_local", "chave" (b64url), "selado"} -> text, or null
"""
import base64
import json
import os
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

ROTULO = b"dezira-boletins/w42"


def b64(b):
    return base64.urlsafe_b64encode(b).decode().rstrip("=")


def deb64(t):
    return base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))


def selar(aparelho, publica, claro):
    efemera = X25519PrivateKey.generate()
    comum = efemera.exchange(X25519PublicKey.from_public_bytes(deb64(publica)))
    id_ = aparelho.encode()
    chave = HKDF(algorithm=hashes.SHA256(), length=32, salt=ROTULO, info=b"fila|" + id_).derive(comum)
    nonce = os.urandom(12)
    pub = efemera.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    return b64(pub + nonce + AESGCM(chave).encrypt(nonce, claro.encode(), id_))


def abrir_local(chave, selado):
    b = deb64(selado)
    try:
        return AESGCM(deb64(chave)).decrypt(b[:12], b[12:], None).decode()
    except Exception:
        return None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        ops = json.load(f)
    saida = []
    for o in ops:
        if o["op"] == "selar":
            saida.append(selar(o["aparelho"], o["publica"], o["claro"]))
        elif o["op"] == "abrir_local":
            saida.append(abrir_local(o["chave"], o["selado"]))
    json.dump(saida, sys.stdout, ensure_ascii=False)


main()
