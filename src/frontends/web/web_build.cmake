# The browser build, configured by scripts/build-web with emcmake: the
# program and its floors, the browser page build/web/movilex.html (one file,
# everything inlined), or movilex-play.js, the play build for node that the
# tests hold to the native program (MOVILEX_WEB_TARGET below).
#
# MOVILEX_WEB_DEPS is the prefix where zlib and libpng, built with emcc, are
# installed.

set(MOVILEX_WEB_DEPS "" CACHE PATH "zlib and libpng built with emcc")
if(NOT MOVILEX_WEB_DEPS)
  message(FATAL_ERROR "MOVILEX_WEB_DEPS must name the emcc-built zlib and libpng: use scripts/build-web")
endif()
add_library(web_zlib STATIC IMPORTED)
set_target_properties(web_zlib PROPERTIES IMPORTED_LOCATION ${MOVILEX_WEB_DEPS}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${MOVILEX_WEB_DEPS}/include)
add_library(web_png STATIC IMPORTED)
set_target_properties(web_png PROPERTIES IMPORTED_LOCATION ${MOVILEX_WEB_DEPS}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${MOVILEX_WEB_DEPS}/include INTERFACE_LINK_LIBRARIES web_zlib)

# The play front-end unwinds from the key wait with an exception. The page
# suspends with Asyncify, which this emscripten cannot combine with
# WebAssembly's own exceptions: it makes them in JavaScript, a wrapper around
# every call an exception may pass. The play build for node has no Asyncify
# and takes WebAssembly's, without the wrappers; the two are configured
# apart (MOVILEX_WEB_TARGET), as scripts/build-web does.
set(MOVILEX_WEB_TARGET page CACHE STRING "what this build makes: page, or node (the play build)")
set_property(CACHE MOVILEX_WEB_TARGET PROPERTY STRINGS page node)
if(MOVILEX_WEB_TARGET STREQUAL "node")
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()

movilex_floors(web_png)
movilex_layer(movilex_web frontends/web)
target_link_libraries(movilex_web PUBLIC movilex_session movilex_render movilex_platform)

set(app ${CMAKE_SOURCE_DIR}/src/app)
if(MOVILEX_WEB_TARGET STREQUAL "node")
  add_executable(movilex_play_node ${app}/node_play_main.cc ${app}/play_run.cc
    ${app}/command_line.cc)
  target_link_libraries(movilex_play_node PRIVATE movilex_program movilex_play)
  # The host's files as they are (NODERAWFS), a heap that grows, and the exit
  # status handed to node.
  target_link_options(movilex_play_node PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1 -sENVIRONMENT=node -sSINGLE_FILE=1
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/frontends/web/web_system.js"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/frontends/web/node_start.js")
  set_target_properties(movilex_play_node PROPERTIES OUTPUT_NAME movilex-play SUFFIX .js
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontends/web/node_start.js)
  return()
endif()

# The page: the examples go into it as text, for the drive's first visit.
set(web ${CMAKE_SOURCE_DIR}/src/frontends/web)
set(examples_js ${CMAKE_BINARY_DIR}/web_examples.js)
file(GLOB example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
add_custom_command(OUTPUT ${examples_js}
  COMMAND ${CMAKE_COMMAND} -DOUT=${examples_js} -DFOLDER=${CMAKE_SOURCE_DIR}/examples
    -P ${web}/web_examples.cmake
  DEPENDS ${example_files} ${web}/web_examples.cmake)
add_custom_target(web_examples DEPENDS ${examples_js})

add_executable(movilex_page ${app}/web_main.cc ${app}/command_line.cc)
target_link_libraries(movilex_page PRIVATE movilex_program movilex_web)
add_dependencies(movilex_page web_examples)
set(page_parts ${web}/web_page.html ${web}/web_page.js ${web}/web_library.js
  ${web}/web_system.js)
# The program waits for a key, a tone's tick or a file's storing by
# suspending (Asyncify); everything goes into the one HTML file.
target_link_options(movilex_page PRIVATE -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['movilex_wait_event','movilex_sleep','fd_sync']"
  -sSINGLE_FILE=1 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']"
  "SHELL:--shell-file ${web}/web_page.html" "SHELL:--js-library ${web}/web_library.js"
  "SHELL:--js-library ${web}/web_system.js"
  "SHELL:--pre-js ${examples_js}" "SHELL:--pre-js ${web}/web_page.js")
set_target_properties(movilex_page PROPERTIES OUTPUT_NAME movilex SUFFIX .html
  LINK_DEPENDS "${page_parts};${examples_js}")
