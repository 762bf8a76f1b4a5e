# MathJax's ES5 components as one script that runs without a module loader
# or timers: the configuration, then the components in the order they build
# on each other (the TeX font last, so glyphs come as paths), then the
# start-up made by hand, so that "MathJax.tex2svg" exists as soon as the
# script has run.
set(partes startup.js core.js adaptors/liteDOM.js input/tex-full.js output/svg.js output/svg/fonts/tex.js)
set(texto "var MathJax = {loader: {load: []}, startup: {adaptor: 'liteAdaptor', typeset: false, ready: function () {}}, svg: {fontCache: 'none'}};\n")
foreach(p ${partes})
  if(NOT EXISTS ${ORIGEM}/${p})
    message(FATAL_ERROR "MathJax ausente: ${ORIGEM}/${p}")
  endif()
  file(READ ${ORIGEM}/${p} parte)
  string(APPEND texto "${parte}\n")
endforeach()
string(APPEND texto "MathJax.startup.getComponents();\nMathJax.startup.makeMethods();\n")
file(WRITE ${DESTINO} "${texto}")
