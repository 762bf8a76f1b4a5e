# One static library per source folder. Sources are globbed so that a new
# file needs no edit here; files ending in _win.cpp build only on Windows and
# files ending in _unix.cpp only elsewhere.
function(vexora_fontes out dir)
  file(GLOB_RECURSE fontes CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  if(WIN32)
    list(FILTER fontes EXCLUDE REGEX "_unix\\.cpp$")
  else()
    list(FILTER fontes EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${fontes} PARENT_SCOPE)
endfunction()

# Drops from the list named `lista` the files under the subfolder `sub` of
# `dir`, judged by their path below `dir`: a folder of that name above it
# (the clone's own, say) must not empty the target.
function(vexora_sem_subpasta lista dir sub)
  set(ficam)
  foreach(f IN LISTS ${lista})
    file(RELATIVE_PATH rel ${dir} ${f})
    string(FIND "${rel}" "${sub}/" pos)
    if(NOT pos EQUAL 0)
      list(APPEND ficam ${f})
    endif()
  endforeach()
  set(${lista} ${ficam} PARENT_SCOPE)
endfunction()

# One precompiled header per kind of target (libraries, tests), shared by
# every target of that kind: a header of ~200 MB per target filled the disk
# of small build machines.
function(vexora_pch alvo cabecalho)
  get_property(dono GLOBAL PROPERTY VEXORA_PCH_${cabecalho})
  if(dono)
    target_precompile_headers(${alvo} REUSE_FROM ${dono})
  else()
    target_precompile_headers(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${cabecalho}.h)
    set_property(GLOBAL PROPERTY VEXORA_PCH_${cabecalho} ${alvo})
  endif()
endfunction()

function(vexora_avisos alvo)
  if(MSVC)
    target_compile_options(${alvo} PRIVATE /W4 /utf-8)
  else()
    target_compile_options(${alvo} PRIVATE -Wall -Wextra)
  endif()
  target_compile_definitions(${alvo} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

# vexora_biblioteca(<target> DEPS <libs...>) for the folder of the calling
# CMakeLists.txt.
function(vexora_biblioteca alvo)
  cmake_parse_arguments(A "" "EXCETO" "DEPS" ${ARGN})
  vexora_fontes(fontes ${CMAKE_CURRENT_SOURCE_DIR})
  list(FILTER fontes INCLUDE REGEX "\\.(cpp|h)$")
  # EXCETO: a subfolder built on its own (a module loaded on demand).
  if(A_EXCETO)
    vexora_sem_subpasta(fontes ${CMAKE_CURRENT_SOURCE_DIR} ${A_EXCETO})
  endif()
  set(cpps ${fontes})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder that has no sources yet is an interface target, so that its
    # dependants already link.
    add_library(${alvo} INTERFACE)
    target_include_directories(${alvo} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${alvo} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${alvo} STATIC ${fontes})
  target_include_directories(${alvo} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${alvo} PUBLIC ${A_DEPS})
  vexora_pch(${alvo} pch)
  vexora_avisos(${alvo})
endfunction()

# A program of a sanitised build takes the sanitisers' defaults of
# cmake/sanitizadores.cpp.
function(vexora_sanitizadores alvo)
  if(VEXORA_SANITIZAR)
    target_sources(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizadores.cpp)
  endif()
endfunction()

# vexora_caminho_do_teste(<target> <macro> <path>): <macro> names <path>
# relative to the target's own folder in the build, where its program lands;
# the program reads it through aoLadoDoTeste (tests/support). An absolute
# path would differ in every clone, and so would every compilation of the
# target, which the compiler cache could then never reuse.
function(vexora_caminho_do_teste alvo macro caminho)
  file(RELATIVE_PATH rel ${CMAKE_CURRENT_BINARY_DIR} ${caminho})
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  target_compile_definitions(${alvo} PRIVATE ${macro}="${rel}")
endfunction()

# Test code itself is built at -O1: the code it tests keeps its libraries'
# -O2, and the test sources, nearly half of the build, compile some 40 %
# faster. Every test target, and the owner of their shared precompiled
# header, must agree on it.
function(vexora_otimizacao_de_teste alvo)
  if(NOT MSVC AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${alvo} PRIVATE -O1)
  endif()
endfunction()

# vexora_testes(<name> [EXCETO <subfolder>] DEPS <libs...>): one GoogleTest program from every
# .cpp in the calling folder, run with the shared test main.
function(vexora_testes nome)
  cmake_parse_arguments(A "" "EXCETO" "DEPS" ${ARGN})
  vexora_fontes(fontes ${CMAKE_CURRENT_SOURCE_DIR})
  # EXCETO: a subfolder that is a test program of its own.
  if(A_EXCETO)
    vexora_sem_subpasta(fontes ${CMAKE_CURRENT_SOURCE_DIR} ${A_EXCETO})
  endif()
  set(cpps ${fontes})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_executable(test_${nome} ${fontes})
  target_link_libraries(test_${nome} PRIVATE vexora_teste ${A_DEPS})
  # Screen tests wait for the window's layout before clicking (tests/ui/tela.h).
  if("Qt6::Quick" IN_LIST A_DEPS)
    target_link_libraries(test_${nome} PRIVATE Qt6::QuickTest)
  endif()
  vexora_pch(test_${nome} pch_teste)
  vexora_avisos(test_${nome})
  vexora_otimizacao_de_teste(test_${nome})
  vexora_sanitizadores(test_${nome})
  gtest_discover_tests(test_${nome}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# vexora_programas(DEPS <libs...>): one program per .cpp in the calling folder
# (benchmarks, small stand-in programs).
function(vexora_programas prefixo)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB fontes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${fontes})
    get_filename_component(n ${f} NAME_WE)
    add_executable(${prefixo}${n} ${f})
    target_link_libraries(${prefixo}${n} PRIVATE ${A_DEPS})
    vexora_avisos(${prefixo}${n})
    vexora_sanitizadores(${prefixo}${n})
  endforeach()
endfunction()

# vexora_modulo_qml(<target> URI <Vexora.Pasta> [DEPS <libs...>]): the calling
# folder (a ui/ subfolder) as one QML module, compiled at build time.
#   - its .cpp/.h make a static library; QObject types are exposed to QML with
#     QML_ELEMENT / QML_SINGLETON (a C++ singleton hands out its one instance
#     from a static create() with C++ ownership);
#   - its .qml files are the module's types; a file whose first lines say
#     "pragma Singleton" is registered as a singleton;
#   - files under assets/ become resources under ":/vexora/assets/".
# QML imports it by its URI ("import Vexora.Pasta"); the modules are built
# into ${CMAKE_BINARY_DIR}/qml for the linter. vexora_ui (ui/CMakeLists.txt)
# links every module and holds the one function that registers them all, so a
# new module needs nothing but this call.
function(vexora_modulo_qml alvo)
  cmake_parse_arguments(A "" "URI" "DEPS;MODULOS" ${ARGN})
  # QML modules whose types the module's C++ types derive from (QtQuick for
  # an item of its own), so that the linter resolves them.
  set(dependencias "")
  if(A_MODULOS)
    set(dependencias DEPENDENCIES ${A_MODULOS})
  endif()
  vexora_fontes(fontes ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE qmls CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  foreach(q ${qmls})
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${q} singleton REGEX "^pragma Singleton")
    if(singleton)
      set_source_files_properties(${q} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
  endforeach()
  add_library(${alvo} STATIC)
  qt_add_qml_module(${alvo}
    URI ${A_URI}
    VERSION 1.0
    NO_PLUGIN
    ${dependencias}
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${qmls}
    SOURCES ${fontes})
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/*)
  if(assets)
    qt_add_resources(${alvo} "${alvo}_assets" PREFIX "/vexora" FILES ${assets})
  endif()
  target_include_directories(${alvo} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${alvo} PUBLIC Qt6::Qml Qt6::Quick Qt6::QuickControls2 ${A_DEPS})
  vexora_avisos(${alvo})
  set_property(GLOBAL APPEND PROPERTY VEXORA_MODULOS_QML ${A_URI})
  set_property(GLOBAL APPEND PROPERTY VEXORA_ALVOS_QML ${alvo})
endfunction()
