# An HTTPS peer for the hook and plugin tests: prints its port, then one
# JSON line per POST it received (path and body). POST /ok answers 204, /nao
# 404, /mudo never, /cai closes the connection without an answer. GET serves the files of the folder given third (at
# their path, or by their name alone), "/nao" as 404 and "/tamanho/<n>" as
# a body of n bytes.
import http.server, json, os, ssl, sys, time

class Pedido(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def do_POST(self):
        n = int(self.headers.get("content-length", "0"))
        corpo = self.rfile.read(n).decode("utf-8")
        print(json.dumps({"caminho": self.path, "tipo": self.headers.get("content-type"), "corpo": corpo}), flush=True)
        if self.path == "/mudo":
            time.sleep(3600)
            return
        if self.path == "/cai":
            self.close_connection = True
            return
        if self.path == "/desvio":
            self.send_response(302)
            self.send_header("location", "http://127.0.0.1:9/roubado")
            self.send_header("content-length", "0")
            self.end_headers()
            return
        self.send_response(404 if self.path == "/nao" else 204)
        self.send_header("content-length", "0")
        self.end_headers()

    def do_GET(self):
        if self.path.startswith("/tamanho/"):
            corpo = b" " * int(self.path.split("/")[2])
        elif self.path != "/nao" and len(sys.argv) > 3:
            # The file at the path when the folder has it, else by its name.
            relativo = os.path.normpath(self.path.split("?")[0].lstrip("/"))
            caminho = os.path.join(sys.argv[3], relativo)
            if relativo.startswith("..") or not os.path.isfile(caminho):
                caminho = os.path.join(sys.argv[3], os.path.basename(self.path))
            try:
                with open(caminho, "rb") as f:
                    corpo = f.read()
            except OSError:
                corpo = None
        else:
            corpo = None
        if corpo is None:
            self.send_response(404)
            self.send_header("content-length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pedido)
servidor.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
