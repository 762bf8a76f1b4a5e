#!/usr/bin/env python3
"""Writes header-only GGUF files with llama.cpp's gguf-py and prints, as JSON,
what its own GGUFReader reads back from each: the layer count and the
KV-cache bytes per token worked out from the fields it read.

usage: cabecalhos_gguf.py <folder>    (gguf-py on PYTHONPATH)
       cabecalhos_gguf.py --tempo <file>: the seconds GGUFReader takes to read it
"""

import json
import os
import sys
import time

import gguf


def escrever(caminho, arquitetura, campos):
    w = gguf.GGUFWriter(caminho, arquitetura)
    campos(w)
    w.write_header_to_file()
    w.write_kv_data_to_file()
    w.close()


def valor(leitor, chave):
    f = leitor.fields.get(chave)
    if f is None:
        return None
    if f.types[0] == gguf.GGUFValueType.ARRAY:
        return [f.parts[i].tolist()[0] for i in f.data]
    if f.types[0] == gguf.GGUFValueType.STRING:
        return bytes(f.parts[f.data[0]]).decode("utf-8", "replace")
    return f.parts[f.data[0]].tolist()[0]


def kv_por_token(leitor):
    arq = valor(leitor, "general.architecture") or ""
    v = lambda nome: valor(leitor, arq + "." + nome)
    camadas = v("block_count")
    cabecas = v("attention.head_count")
    if isinstance(cabecas, list):
        cabecas = max(cabecas)
    largura = v("embedding_length")
    d = largura // cabecas if largura and cabecas else None
    k = v("attention.key_length") or d
    val = v("attention.value_length") or d
    kv = v("attention.head_count_kv")
    if not isinstance(kv, list):
        kv = [kv if kv is not None else cabecas] * camadas
    janela = v("attention.sliding_window_pattern")
    intervalo = v("full_attention_interval")
    soma = 0
    for i in range(camadas):
        if isinstance(janela, list) and i < len(janela) and janela[i]:
            continue
        if intervalo and (i + 1) % intervalo != 0:
            continue
        soma += kv[min(i, len(kv) - 1)] * (k + val) * 2
    return camadas, (soma or None)


def main():
    if sys.argv[1] == "--tempo":
        inicio = time.perf_counter()
        gguf.GGUFReader(sys.argv[2])
        print(time.perf_counter() - inicio)
        return
    pasta = sys.argv[1]

    def tokenizador(w):
        # A vocabulary of the size of today's models, with its scores and
        # merges: arrays the reader drops or skips by size.
        w.add_block_count(36)
        w.add_embedding_length(4096)
        w.add_head_count(32)
        w.add_head_count_kv(8)
        w.add_tokenizer_model("gpt2")
        w.add_token_list([f"tok{i}" for i in range(150000)])
        w.add_token_scores([float(i) for i in range(150000)])
        w.add_token_types([1] * 150000)
        w.add_token_merges([f"a{i} b{i}" for i in range(20000)])

    def por_camada(w):
        w.add_block_count(6)
        w.add_embedding_length(2048)
        w.add_head_count([16] * 6)
        w.add_head_count_kv([4, 4, 2, 2, 1, 1])
        w.add_key_length(256)
        w.add_value_length(128)

    def janela(w):
        w.add_block_count(8)
        w.add_embedding_length(2560)
        w.add_head_count(8)
        w.add_head_count_kv(4)
        w.add_sliding_window_pattern([True, True, True, False] * 2)

    def intervalo(w):
        w.add_block_count(12)
        w.add_embedding_length(1024)
        w.add_head_count(16)
        w.add_head_count_kv(2)
        w.add_full_attention_interval(4)
        w.add_array("extra.inteiros", list(range(5000)))
        w.add_array("extra.reais", [0.5] * 64)

    arquivos = {
        "tokenizador.gguf": ("qwen2", tokenizador),
        "por-camada.gguf": ("deepseek2", por_camada),
        "janela.gguf": ("gemma3", janela),
        "intervalo.gguf": ("llama4", intervalo),
    }
    saida = {}
    for nome, (arq, campos) in arquivos.items():
        caminho = os.path.join(pasta, nome)
        escrever(caminho, arq, campos)
        camadas, kv = kv_por_token(gguf.GGUFReader(caminho))
        saida[nome] = {"camadas": camadas, "kv": kv}
    print(json.dumps(saida))


if __name__ == "__main__":
    main()
