# Copies highlight.js for Qt 6.4's script engine, which cannot load it as
# published: "__proto__: null," lines make the frozen objects fail, and its
# regular expressions know no Unicode property classes (\p{...}), which the
# Python and XML grammars use for names; those become explicit ranges of
# letters (Latin, Greek, Cyrillic and onwards, CJK and beyond). Those two
# grammars then no longer need the "u" flag, with which the engine stops
# matching after the first tokens.
file(READ ${ORIGEM} texto)
string(REGEX REPLACE "\n[ \t]*__proto__: null,[ \t]*\n" "\n" texto "${texto}")
set(letras "A-Za-z\\u00AA\\u00B5\\u00BA\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u2FFF\\u3040-\\uFFEF")
string(REPLACE "[\\p{XID_Start}_]\\p{XID_Continue}*" "[${letras}_][${letras}0-9_]*" texto "${texto}")
string(REPLACE "\\p{L}" "${letras}" texto "${texto}")
string(REPLACE "unicodeRegex: true," "unicodeRegex: false," texto "${texto}")
# The engine's regular expressions grow slower with the length of the text
# they scan, so one long text costs the square of its length; the internal
# highlighter that resumes from a continuation mode is exposed, and the
# program highlights long code in slices of lines, each resuming the last.
string(REPLACE "    Object.assign(hljs, {\n      highlight,\n" "    Object.assign(hljs, {\n      highlight,\n      __vexoraTrecho: _highlight,\n" texto "${texto}")
string(FIND "${texto}" "__vexoraTrecho" trecho)
if(trecho EQUAL -1)
  message(FATAL_ERROR "highlight.js mudou: não achei onde expor o realce por trechos")
endif()
string(FIND "${texto}" "\\p{" resto)
if(NOT resto EQUAL -1)
  message(FATAL_ERROR "highlight.js mudou: ainda usa classes \\p{...}")
endif()
file(WRITE ${DESTINO} "${texto}")
