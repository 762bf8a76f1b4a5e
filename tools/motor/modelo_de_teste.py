#!/usr/bin/env python3
"""Writes the local engine's small test models (GGUF, architecture llama).

usage: modelo_de_teste.py teste-minimo|teste-medio|teste-bytes <output.gguf>

A byte-level BPE vocabulary of 263 tokens (the 256 bytes, three merges and
four control tokens) with a ChatML template and random F32 weights. The
output rows are given only to ASCII letters and digits, so the answer is
plain text the server can parse; "teste-bytes" gives every byte a row, so
it may emit bytes the server's output parser refuses (its error path).
Needs llama.cpp's gguf-py on PYTHONPATH and numpy.
"""

import sys

import numpy as np
import gguf

FORMAS = {
    "teste-minimo": dict(camadas=2, largura=64, ff=128, cabecas=4, livre=False),
    "teste-medio": dict(camadas=8, largura=512, ff=1024, cabecas=8, livre=False),
    "teste-bytes": dict(camadas=2, largura=64, ff=128, cabecas=4, livre=True),
}

MODELO = ("{% for message in messages %}{{'<|im_start|>' + message['role'] + '\n' + message['content'] + "
          "'<|im_end|>' + '\n'}}{% endfor %}{% if add_generation_prompt %}{{ '<|im_start|>assistant\n' }}{% endif %}")


def bytes_para_unicode():
    # GPT-2's byte-level mapping: every byte as one printable character.
    bs = list(range(ord("!"), ord("~") + 1)) + list(range(ord("¡"), ord("¬") + 1)) + list(range(ord("®"), ord("ÿ") + 1))
    cs = bs[:]
    n = 0
    for b in range(256):
        if b not in bs:
            bs.append(b)
            cs.append(256 + n)
            n += 1
    return {b: chr(c) for b, c in zip(bs, cs)}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in FORMAS:
        sys.exit(__doc__)
    nome, saida = sys.argv[1], sys.argv[2]
    f = FORMAS[nome]
    rng = np.random.default_rng(20261229)

    mapa = bytes_para_unicode()
    tokens = [mapa[b] for b in range(256)]
    tipos = [gguf.TokenType.NORMAL] * 256
    merges = ["o l", "e s", "a r"]
    tokens += ["ol", "es", "ar"]
    tipos += [gguf.TokenType.NORMAL] * 3
    controles = ["<|endoftext|>", "<|im_start|>", "<|im_end|>", "<|pad|>"]
    tokens += controles
    tipos += [gguf.TokenType.CONTROL] * 4
    n_vocab = len(tokens)
    assert n_vocab == 263

    w = gguf.GGUFWriter(saida, "llama")
    w.add_name(nome)
    w.add_context_length(8192)
    w.add_embedding_length(f["largura"])
    w.add_block_count(f["camadas"])
    w.add_feed_forward_length(f["ff"])
    w.add_head_count(f["cabecas"])
    w.add_head_count_kv(f["cabecas"])
    w.add_rope_dimension_count(f["largura"] // f["cabecas"])
    w.add_rope_freq_base(10000.0)
    w.add_layer_norm_rms_eps(1e-5)
    w.add_vocab_size(n_vocab)
    w.add_file_type(gguf.LlamaFileType.ALL_F32)
    w.add_tokenizer_model("gpt2")
    w.add_tokenizer_pre("default")
    w.add_token_list(tokens)
    w.add_token_types(tipos)
    w.add_token_merges(merges)
    w.add_bos_token_id(256 + 3)
    w.add_eos_token_id(256 + 3 + 2)
    w.add_pad_token_id(256 + 3 + 3)
    w.add_add_bos_token(False)
    w.add_chat_template(MODELO)

    d, ff = f["largura"], f["ff"]

    def aleatorio(*forma, escala=0.02):
        return (rng.standard_normal(forma) * escala).astype(np.float32)

    w.add_tensor("token_embd.weight", aleatorio(n_vocab, d, escala=1.0))
    for i in range(f["camadas"]):
        p = f"blk.{i}."
        w.add_tensor(p + "attn_norm.weight", np.ones(d, dtype=np.float32))
        for t in ("attn_q", "attn_k", "attn_v", "attn_output"):
            w.add_tensor(p + t + ".weight", aleatorio(d, d))
        w.add_tensor(p + "ffn_norm.weight", np.ones(d, dtype=np.float32))
        w.add_tensor(p + "ffn_gate.weight", aleatorio(ff, d))
        w.add_tensor(p + "ffn_up.weight", aleatorio(ff, d))
        w.add_tensor(p + "ffn_down.weight", aleatorio(d, ff))
    w.add_tensor("output_norm.weight", np.ones(d, dtype=np.float32))
    saida_w = np.zeros((n_vocab, d), dtype=np.float32)
    for t in range(n_vocab):
        letra = t < 128 and chr(t).isascii() and chr(t).isalnum()
        if f["livre"] or letra:
            # Large rows: their logits far above the zero rows of the others.
            saida_w[t] = rng.standard_normal(d).astype(np.float32) * 2.0
    w.add_tensor("output.weight", saida_w)

    w.write_header_to_file()
    w.write_kv_data_to_file()
    w.write_tensors_to_file()
    w.close()


if __name__ == "__main__":
    main()
