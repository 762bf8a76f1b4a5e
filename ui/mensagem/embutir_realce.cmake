# Copies highlight.js without its "__proto__: null," lines.
file(READ ${ORIGEM} texto)
string(REGEX REPLACE "\n[ \t]*__proto__: null,[ \t]*\n" "\n" texto "${texto}")
file(WRITE ${DESTINO} "${texto}")
