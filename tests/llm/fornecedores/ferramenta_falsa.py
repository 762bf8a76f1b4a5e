#!/usr/bin/python3
# A vendor coding tool as the transport meets it, installed under each
# command's name: it records how it was started and plays the script named
# by FERRAMENTA_ROTEIRO (a JSON object) for that command.
import json, os, subprocess, sys, time

comando = os.path.basename(sys.argv[0])
args = sys.argv[1:]
roteiro = json.load(open(os.environ["FERRAMENTA_ROTEIRO"])).get(comando, {})
registro = os.environ.get("FERRAMENTA_REGISTRO")


def anotar(obj):
    if registro:
        with open(registro, "a") as f:
            f.write(json.dumps(obj) + "\n")


def linha(texto):
    sys.stdout.write(texto + "\n")
    sys.stdout.flush()


if args and args[0] == "app-server":
    app = roteiro.get("app_server", {})
    for b in app.get("banners", []):
        linha(b)
    for pedido in sys.stdin:
        try:
            m = json.loads(pedido)
        except ValueError:
            continue
        if m.get("method") == "initialize":
            # "mudo": reads on and never answers; "sair_apos_inicio": ends
            # right after its answer to the initialize.
            if app.get("mudo"):
                continue
            linha(json.dumps({"method": "configWarning", "params": {}}))
            linha(json.dumps({"id": 1, "result": {"userAgent": "falso"}}))
            if app.get("sair_apos_inicio"):
                sys.exit(0)
        elif m.get("id") == 2:
            anotar({"app_server": m})
            padrao = {"account": {"type": "apiKey"}} if m.get("method") == "account/read" else {}
            if app.get("silencio"):
                time.sleep(60)
            if app.get("linha_enorme_mb"):
                linha("x" * (app["linha_enorme_mb"] * 1024 * 1024))
            linha(json.dumps({"id": 7, "result": {}}))
            linha(json.dumps({"id": 2, "result": app.get("resultado", padrao)}))
    sys.exit(0)

# The probes answer as a signed-in tool unless the script says otherwise.
sondas = {"auth status": {"saida": '{"loggedIn": true, "authMethod": "api_key"}\n'},
          "--version": {"saida": "1.0.0 (falso)\n"}, "help config": {"saida": ""}}
modo = " ".join(args[:2])
for chave, padrao in sondas.items():
    if modo.startswith(chave):
        r = roteiro.get(chave, padrao)
        if r.get("anotar"):
            anotar({"sonda": chave, "pid": os.getpid()})
        time.sleep(r.get("demora", 0))
        sys.stdout.write(r.get("saida", ""))
        sys.exit(r.get("codigo", 0))

entrada = sys.stdin.read() if roteiro.get("ler_entrada", True) else ""
anotar({"args": args, "pasta": os.getcwd(), "entrada": entrada, "pid": os.getpid(),
        "qwen_home": os.environ.get("QWEN_HOME")})
for e in roteiro.get("arquivos", []):
    with open(e["caminho"], "w") as f:
        f.write(e["conteudo"])
for e in roteiro.get("links", []):
    os.symlink(e["alvo"], e["nome"])
for e in roteiro.get("remover", []):
    if os.path.exists(e):
        os.remove(e)
if roteiro.get("filho"):
    # A child that outlives its parent, as a relaunched tool does.
    filho = subprocess.Popen(["sleep", "300"], start_new_session=False)
    anotar({"filho": filho.pid})
if roteiro.get("erro"):
    sys.stderr.write(roteiro["erro"])
    sys.stderr.flush()
for l in roteiro.get("linhas", []):
    linha(l if isinstance(l, str) else json.dumps(l))
if roteiro.get("invalido"):
    # Bytes that are not UTF-8, alone and inside a JSON text.
    sys.stdout.buffer.write(b"\xff\xfe nao json\n")
    sys.stdout.buffer.write(b'{"type":"message","role":"assistant","content":"a\xffb"}\n')
    sys.stdout.flush()
if roteiro.get("linha_enorme_mb"):
    sys.stdout.write("y" * (roteiro["linha_enorme_mb"] * 1024 * 1024) + "\n")
    linha(json.dumps({"type": "message", "role": "assistant", "content": "depois"}))
if roteiro.get("sem_quebra"):
    sys.stdout.write(roteiro["sem_quebra"])
    sys.stdout.flush()
if roteiro.get("nunca_termina"):
    anotar({"esperando": True})
    time.sleep(300)
sys.exit(roteiro.get("codigo", 0))
