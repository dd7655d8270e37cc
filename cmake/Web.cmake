# The browser build: the same targets as the desktop build, with the libraries that scripts/web
# built for wasm (DG_WEB_DEPS) and the header-only Debian packages copied out of /usr/include
# (the host's include folder itself must not be on a wasm compile line).
if(NOT DG_WEB_DEPS OR NOT EXISTS "${DG_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "DG_WEB_DEPS must name the wasm libraries folder scripts/web builds")
endif()

set(DG_WEB_HEADERS ${PROJECT_BINARY_DIR}/web-headers)
foreach(dir glm nlohmann stb)
  if(NOT EXISTS ${DG_WEB_HEADERS}/${dir})
    file(COPY /usr/include/${dir} DESTINATION ${DG_WEB_HEADERS})
  endif()
endforeach()

function(dg_web_target name)
  cmake_parse_arguments(W "" "" "INCLUDES;FIRST_INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_FIRST_INCLUDES)
    # Ahead of the system folders: emscripten's own (SDL 1) SDL.h must not win.
    target_include_directories(${name} INTERFACE ${W_FIRST_INCLUDES})
  endif()
  if(W_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${W_INCLUDES})
  endif()
  if(W_LIBS)
    target_link_libraries(${name} INTERFACE ${W_LIBS})
  endif()
  if(W_OPTIONS)
    target_link_options(${name} INTERFACE ${W_OPTIONS})
  endif()
endfunction()

dg_web_target(PkgConfig::SDL2 FIRST_INCLUDES ${DG_WEB_DEPS}/include/SDL2 LIBS ${DG_WEB_DEPS}/lib/libSDL2.a
  OPTIONS "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/native/library-funcs.json")
dg_web_target(PkgConfig::EPOXY)
dg_web_target(PkgConfig::BULLET INCLUDES ${DG_WEB_DEPS}/include/bullet
  LIBS ${DG_WEB_DEPS}/lib/libBulletDynamics.a ${DG_WEB_DEPS}/lib/libBulletCollision.a
       ${DG_WEB_DEPS}/lib/libLinearMath.a)
dg_web_target(PkgConfig::OPENAL OPTIONS -lopenal)
dg_web_target(PkgConfig::SQLITE3 INCLUDES ${DG_WEB_DEPS}/include LIBS ${DG_WEB_DEPS}/lib/libsqlite3.a)
add_library(dg_web_stb STATIC ${PROJECT_SOURCE_DIR}/web/native/StbImplementations.c)
target_include_directories(dg_web_stb SYSTEM PRIVATE ${DG_WEB_HEADERS}/stb)
target_compile_options(dg_web_stb PRIVATE -w)
dg_web_target(PkgConfig::STB INCLUDES ${DG_WEB_HEADERS}/stb ${DG_WEB_HEADERS} LIBS dg_web_stb)
dg_web_target(nlohmann_json::nlohmann_json INCLUDES ${DG_WEB_HEADERS})
dg_web_target(glm::glm INCLUDES ${DG_WEB_HEADERS})
dg_web_target(Threads::Threads)

# Coroutines need tail calls; the track reader throws and catches.
add_compile_options(-mtail-call -fexceptions)
add_link_options(-mtail-call -fexceptions "SHELL:-s ALLOW_MEMORY_GROWTH=1")
# The page is downloaded on a phone network before anything plays: the game is built for size
# (the optimiser's last word, so it goes after the build type's -O3).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-Os)
  add_link_options(-Os)
endif()
# Two clones of one commit build the same files: no folder of this machine in the output
# (__FILE__ in the asserts, the debug names).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
