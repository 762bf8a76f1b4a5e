#!/usr/bin/env python3
"""Writes runner/ordem_do_arranque.txt: the program's own functions that run
from its start to the root view's first frame (the start-up benchmark's
profile), for the linker to lay out side by side.

Scattered over the whole code, those functions touch nearly every page of it
at start; together they fill about a fifth. Run it again when start-up code
changes much; a stale list only costs resident memory, never correctness.

    bench/arranque/ordem_do_arranque.py [build folder]

Needs valgrind and Xvfb, and the build folder's program and start-up
benchmark built (it seeds the profile).
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESTINO = os.path.join(RAIZ, "runner", "ordem_do_arranque.txt")
LINHA = b"[arranque] raiz desenhada"


def iniciar_xvfb():
    leitura, escrita = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(escrita), "-screen", "0", "1400x1000x24",
                             "-nolisten", "tcp"], pass_fds=(escrita,), stderr=subprocess.DEVNULL)
    os.close(escrita)
    with os.fdopen(leitura) as f:
        numero = f.readline().strip()
    if not numero:
        sys.exit("ordem_do_arranque: o Xvfb não abriu uma tela")
    return xvfb, ":" + numero


def perfilar(programa, pasta, tela, saida):
    env = dict(os.environ, HOME=os.path.join(pasta, "home"), XDG_DATA_HOME=os.path.join(pasta, "dados"),
               XDG_CONFIG_HOME=os.path.join(pasta, "config"), DISPLAY=tela, QT_QPA_PLATFORM="xcb",
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(pasta, "sem-barramento"))
    run = os.path.join(pasta, "run")
    os.makedirs(run, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = run
    p = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no",
                          "--callgrind-out-file=" + saida, programa],
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    lido = b""
    os.set_blocking(p.stderr.fileno(), False)
    limite = time.monotonic() + 600
    while LINHA not in lido:
        if p.poll() is not None or time.monotonic() > limite:
            p.kill()
            sys.exit("ordem_do_arranque: o programa não desenhou a raiz:\n" + lido.decode(errors="replace")[-2000:])
        pedaco = p.stderr.read()
        if pedaco:
            lido += pedaco
        else:
            time.sleep(0.1)
    # callgrind writes its profile when the program ends on a signal.
    p.send_signal(signal.SIGTERM)
    p.wait(120)


def funcoes(perfil, programa):
    """The functions of `programa`'s own object, in the order they appear."""
    nomes_ob, nomes_fn, vistas, ordem = {}, {}, set(), []
    ob = None
    nome_do_programa = os.path.realpath(programa)
    padrao = re.compile(r"^(ob|cob|fn|cfn|cfi|cfl|fi|fe|fl)=\((\d+)\)(?: (.*))?$")
    with open(perfil, errors="replace") as f:
        for linha in f:
            m = padrao.match(linha.rstrip("\n"))
            if not m:
                continue
            tipo, chave, nome = m.groups()
            if tipo in ("ob", "cob"):
                if nome:
                    nomes_ob[chave] = nome
                if tipo == "ob":
                    ob = nomes_ob.get(chave)
            elif tipo in ("fn", "cfn"):
                if nome:
                    nomes_fn[chave] = nome
                if tipo == "fn" and ob and os.path.realpath(ob) == nome_do_programa:
                    # "'2" marks a second function of the same name.
                    simbolo = nomes_fn.get(chave, "").split("'")[0]
                    if simbolo and not simbolo.startswith("0x") and simbolo not in vistas:
                        vistas.add(simbolo)
                        ordem.append(simbolo)
    return ordem


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "build"))
    programa = os.path.join(build, "runner", "VexoraZade")
    semeador = os.path.join(build, "bench", "arranque", "bench_arranque_primeiro_quadro")
    for caminho in (programa, semeador):
        if not os.access(caminho, os.X_OK):
            sys.exit("ordem_do_arranque: falta " + caminho + " (construa VexoraZade e bench_arranque_primeiro_quadro)")
    with tempfile.TemporaryDirectory() as pasta:
        subprocess.run([semeador, "--semear", pasta], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        xvfb, tela = iniciar_xvfb()
        try:
            saida = os.path.join(pasta, "callgrind.out")
            perfilar(programa, pasta, tela, saida)
            ordem = funcoes(saida, programa)
        finally:
            xvfb.terminate()
            xvfb.wait()
    if not ordem:
        sys.exit("ordem_do_arranque: o perfil não tem funções do programa")
    with open(DESTINO, "w") as f:
        f.write("# Written by bench/arranque/ordem_do_arranque.py: the program's functions that run\n"
                "# before the root view's first frame, laid out together by the linker.\n")
        f.write("\n".join(ordem) + "\n")
    print("ordem_do_arranque: %d funções em %s" % (len(ordem), os.path.relpath(DESTINO, RAIZ)))


if __name__ == "__main__":
    main()
