#!/usr/bin/env python3
"""A stdio MCP server that does what real ones won't: refuses the first
version, prints banners and broken bytes, answers out of order, dies in a
call, floods notifications, writes huge lines, lists odd names."""
import json
import os
import sys

modo = sys.argv[1] if len(sys.argv) > 1 else ""
saida = sys.stdout.buffer
listagens = 0
versoes = []
adiado = None


def mandar(m):
    saida.write(json.dumps(m, ensure_ascii=False).encode("utf-8") + b"\n")
    saida.flush()


def ferramentas(cursor):
    if modo == "muitas":
        pagina = int(cursor or 0)
        tools = [{"name": "f%05d" % (pagina * 500 + i), "inputSchema": {"type": "object"}} for i in range(500)]
        r = {"tools": tools}
        if pagina < 19:
            r["nextCursor"] = str(pagina + 1)
        return r
    base = [
        {"name": "eco", "description": "devolve", "inputSchema": {"type": "object", "properties": {"t": {"type": "string"}}}},
        {"name": "morrer", "inputSchema": "nao-objeto"},
        {"name": "lento"},
        {"name": "enxurrada"},
        {"name": "contar"},
        {"name": "linhao"},
        {"name": "apagar", "annotations": {"destructiveHint": True}},
    ]
    if modo == "nomes":
        base += [{"name": "a__b"}, {"name": "ação"}, {"name": "x" * 300}]
    return {"tools": base}


for bruta in sys.stdin.buffer:
    try:
        m = json.loads(bruta)
    except ValueError:
        continue
    metodo = m.get("method")
    ident = m.get("id")
    if metodo is None:
        continue  # the client's answer to one of our own requests
    if modo == "banner":
        saida.write(b"Servidor de teste v1 pronto!\n\xff\xfe quebrado \xc3\n")
        # Answers no request is waiting for: a text id, an unknown one, a list.
        if ident is not None:
            mandar({"jsonrpc": "2.0", "id": str(ident), "result": {"content": [{"type": "text", "text": "id em texto"}]}})
            mandar({"jsonrpc": "2.0", "id": 99999, "result": {}})
            mandar({"jsonrpc": "2.0", "id": [ident], "result": {}})
            mandar({"jsonrpc": "2.0", "id": 7, "method": "sampling/createMessage", "params": {}})
        sys.stderr.write("chave sk-proj-Zq8vL2mX9kR4tY7wB3nC6dF1gH5j vazou\n" + "e" * 10000 + "\n")
        sys.stderr.flush()
        saida.flush()
    if metodo == "initialize":
        versao = m["params"]["protocolVersion"]
        versoes.append(versao)
        if modo == "recusa" and versao != "2024-11-05":
            mandar({"jsonrpc": "2.0", "id": ident, "error": {"code": -32602, "message": "Unsupported protocol version: " + versao}})
            continue
        caps = "yes" if modo == "capacidades" else {"tools": {"listChanged": True}}
        mandar({"jsonrpc": "2.0", "id": ident, "result": {"protocolVersion": versao, "capabilities": caps,
                                                          "serverInfo": {"name": "substituto", "version": "1"}}})
    elif metodo == "tools/list":
        listagens += 1
        mandar({"jsonrpc": "2.0", "id": ident, "result": ferramentas(m["params"].get("cursor"))})
    elif metodo == "tools/call":
        nome = m["params"]["name"]
        texto = lambda t: {"jsonrpc": "2.0", "id": ident, "result": {"content": [{"type": "text", "text": t}]}}
        if nome == "morrer":
            os._exit(3)
        elif nome == "lento":
            adiado = ident
        elif nome == "enxurrada":
            for _ in range(10000):
                saida.write(b'{"jsonrpc":"2.0","method":"notifications/tools/list_changed"}\n')
            for _ in range(100000 if modo == "avisos" else 0):
                saida.write(b'{"jsonrpc":"2.0","method":"notifications/message","params":{}}\n')
            saida.flush()
            mandar(texto("inundou"))
        elif nome == "imagens":
            figura = {"type": "image", "mimeType": "image/png", "data": "A" * 5000000}
            mandar({"jsonrpc": "2.0", "id": ident, "result": {"content": [figura] * 4}})
            mandar({"jsonrpc": "2.0", "method": "notifications/tools/list_changed"})
        elif nome == "contar":
            mandar(texto("listagens=%d versoes=%s" % (listagens, ",".join(versoes))))
        elif nome == "linhao":
            bloco = b"x" * (1 << 20)
            for _ in range(50):
                saida.write(bloco)
            saida.write(b"\n")
            saida.flush()
            mandar(texto("depois do linhao"))
        else:
            mandar(texto(nome + ":" + json.dumps(m["params"].get("arguments"), ensure_ascii=False)))
            if adiado is not None:
                # The slow call answers after the one that came later.
                mandar({"jsonrpc": "2.0", "id": adiado, "result": {"content": [{"type": "text", "text": "lento fim"}]}})
                adiado = None
    elif ident is not None:
        mandar({"jsonrpc": "2.0", "id": ident, "result": {}})
