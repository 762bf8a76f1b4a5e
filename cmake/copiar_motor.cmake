# Copies the cached llama-server of scripts/setup into the folder "llama"
# beside the program (cmake -DORIGEM=<cache folder> -DDESTINO=<folder> -P).
if(ORIGEM AND EXISTS ${ORIGEM}/llama-server)
  file(MAKE_DIRECTORY ${DESTINO})
  file(COPY ${ORIGEM}/llama-server ${ORIGEM}/LICENSE DESTINATION ${DESTINO})
else()
  message(WARNING "llama-server não está no cache (${ORIGEM}): rode scripts/setup")
endif()
