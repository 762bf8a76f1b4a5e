# Runs qmllint over every .qml under FONTES; fails on any message.
file(GLOB_RECURSE qmls ${FONTES}/*.qml)
if(NOT qmls)
  message(FATAL_ERROR "nenhum arquivo QML em ${FONTES}")
endif()
file(STRINGS ${RECURSOS} recursos)
set(args -I ${MODULOS})
foreach(r ${recursos})
  list(APPEND args --resource ${r})
endforeach()
execute_process(COMMAND ${QMLLINT} ${args} ${qmls}
  RESULT_VARIABLE codigo OUTPUT_VARIABLE saida ERROR_VARIABLE erros)
string(STRIP "${saida}${erros}" bruto)
# Debian's Qt5Compat ships its private effects module without the type
# description the linter looks for; the first file importing it says so.
string(REGEX REPLACE "Warning: [^\n]*: Warnings occurred while importing module \"Qt5Compat\\.GraphicalEffects\":\nimport Qt5Compat\\.GraphicalEffects\n\\^+\n---\nWarning: QML types file does not exist: [^\n]*/Qt5Compat/GraphicalEffects/private/plugins\\.qmltypes\n---"
  "" tudo "${bruto}")
string(STRIP "${tudo}" tudo)
list(LENGTH qmls n)
if((NOT codigo EQUAL 0 AND bruto STREQUAL "") OR NOT tudo STREQUAL "")
  message(FATAL_ERROR "qmllint (${n} arquivos, código ${codigo}):\n${tudo}")
endif()
message(STATUS "qmllint: ${n} arquivos sem aviso")
