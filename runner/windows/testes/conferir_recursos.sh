#!/bin/sh
# Reads the resources back from the executable: the icon group 101 with its
# seven sizes, the manifest (invoker's rights, per-monitor DPI v2, Windows
# 10) and the version block with the program's name and version.
set -eu
wrestool="$1"; exe="$2"; versao="$3"
falha() { echo "recursos: $*" >&2; exit 1; }
lista=$("$wrestool" -l "$exe")
echo "$lista"
echo "$lista" | grep -q -- '--type=14 --name=101' || falha "sem grupo de ícones 101"
echo "$lista" | grep -q -- '--type=24 --name=1 ' || falha "sem manifesto"
echo "$lista" | grep -q -- '--type=16 ' || falha "sem bloco de versão"
icones=$(echo "$lista" | grep -c -- '--type=3 ' || true)
[ "$icones" -eq 7 ] || falha "esperava 7 imagens de ícone, há $icones"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
if command -v icotool >/dev/null; then
  "$wrestool" -x -t14 -n101 -o "$tmp/icone.ico" "$exe"
  tamanhos=$(icotool -l "$tmp/icone.ico" | sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' | sort -n | tr '\n' ' ')
  [ "$tamanhos" = "16 24 32 48 64 128 256 " ] || falha "tamanhos do ícone: $tamanhos"
fi
manifesto=$("$wrestool" -x --raw -t24 -n1 "$exe")
echo "$manifesto" | grep -q 'level="asInvoker" uiAccess="false"' || falha "manifesto sem asInvoker"
echo "$manifesto" | grep -q '>PerMonitorV2<' || falha "manifesto sem PerMonitorV2"
echo "$manifesto" | grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' || falha "manifesto sem Windows 10"
# Version strings are UTF-16 inside the block.
"$wrestool" -x --raw -t16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '\n' | grep -v '^$' > "$tmp/versao.txt"
for campo in FileDescription InternalName ProductName; do
  grep -A1 -x "$campo" "$tmp/versao.txt" | grep -q -x 'Zade Vexora IA' || falha "$campo não é Zade Vexora IA"
done
for campo in FileVersion ProductVersion; do
  grep -A1 -x "$campo" "$tmp/versao.txt" | grep -q -x "$versao" || falha "$campo não é $versao"
done
echo "recursos: ok"
