#!/usr/bin/env python3
"""Draws the program icon (a rounded square with a white V) and writes
vexora.ico: 16 to 128 pixels as 32-bit bitmaps, 256 as PNG. Run again only
to change the picture; the .ico is kept in the tree."""
import struct
import sys
import zlib

TAMANHOS = [16, 24, 32, 48, 64, 128, 256]
AMOSTRAS = 4


def cobertura(u, v):
    """(alpha of the square, whiteness of the V) at a point of the unit square."""
    r = 0.2
    dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
    dentro = dx * dx + dy * dy <= r * r and 0.0 <= u <= 1.0 and 0.0 <= v <= 1.0
    if not dentro:
        return 0.0, 0.0
    # The V: two strokes from the top corners to the bottom middle.
    def traco(ax, ay, bx, by):
        px, py = u - ax, v - ay
        qx, qy = bx - ax, by - ay
        t = max(0.0, min(1.0, (px * qx + py * qy) / (qx * qx + qy * qy)))
        ex, ey = px - t * qx, py - t * qy
        return ex * ex + ey * ey <= 0.075 * 0.075
    branco = traco(0.27, 0.26, 0.5, 0.76) or traco(0.73, 0.26, 0.5, 0.76)
    return 1.0, 1.0 if branco else 0.0


def pixels(n):
    linhas = []
    for y in range(n):
        linha = []
        for x in range(n):
            a = w = 0.0
            for sy in range(AMOSTRAS):
                for sx in range(AMOSTRAS):
                    u = (x + (sx + 0.5) / AMOSTRAS) / n
                    v = (y + (sy + 0.5) / AMOSTRAS) / n
                    ca, cw = cobertura(u, v)
                    a += ca
                    w += cw
            a /= AMOSTRAS * AMOSTRAS
            w /= AMOSTRAS * AMOSTRAS
            t = y / max(n - 1, 1)
            fundo = (int(40 + 30 * t), int(90 + 40 * t), int(220 - 40 * t))  # r, g, b
            cor = tuple(int(c * (1 - w / max(a, 1e-9)) + 255 * (w / max(a, 1e-9))) if a else 0 for c in fundo)
            linha.append((cor[0], cor[1], cor[2], int(round(a * 255))))
        linhas.append(linha)
    return linhas


def bmp(n, px):
    cab = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    corpo = bytearray()
    for linha in reversed(px):
        for r, g, b, a in linha:
            corpo += bytes((b, g, r, a))
    mascara = ((n + 31) // 32) * 4
    corpo += bytes(mascara * n)
    return cab + bytes(corpo)


def png(n, px):
    cru = b''.join(b'\0' + b''.join(bytes(p) for p in linha) for linha in px)
    def bloco(tipo, dados):
        return struct.pack('>I', len(dados)) + tipo + dados + struct.pack('>I', zlib.crc32(tipo + dados))
    return (b'\x89PNG\r\n\x1a\n' + bloco(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0)) +
            bloco(b'IDAT', zlib.compress(cru, 9)) + bloco(b'IEND', b''))


def main(destino):
    imagens = [(n, png(n, pixels(n)) if n == 256 else bmp(n, pixels(n))) for n in TAMANHOS]
    saida = bytearray(struct.pack('<HHH', 0, 1, len(imagens)))
    deslocamento = 6 + 16 * len(imagens)
    for n, dados in imagens:
        saida += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(dados), deslocamento)
        deslocamento += len(dados)
    for _, dados in imagens:
        saida += dados
    with open(destino, 'wb') as f:
        f.write(saida)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'vexora.ico')
