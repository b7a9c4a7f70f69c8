# The browser build (emscripten, WebAssembly + WebGL2): the engine and its
# sample program, linked with the libraries tools/web/deps builds into
# VORNIK_WEB_PREFIX. Included by the top-level CMakeLists.txt in place of the
# native targets; tools/web/build configures it.

if(NOT VORNIK_WEB_PREFIX)
  message(FATAL_ERROR "VORNIK_WEB_PREFIX must name the prefix tools/web/deps built")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VORNIK_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${VORNIK_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${VORNIK_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
# HarfBuzz's package names the threads library; emscripten answers it (no
# threads are started: the build has no pthreads).
find_package(Threads REQUIRED)
find_package(Freetype REQUIRED)
find_package(harfbuzz CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Header-only libraries come from the machine's Debian packages; only their
# own folders are put on the include path, never /usr/include itself.
set(WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/install")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

# Bad input is reported through exceptions, which emscripten only catches
# when asked to (its JavaScript-based form: every browser runs it).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

include(tools/cmake/Layers.cmake)
vornik_collect_layers()

# Natively the engine's device files reach SDL, libepoxy, OpenAL and
# fontconfig; here SDL2 (built from source), WebGL2 through emscripten's GLES3
# headers, emscripten's OpenAL, and fonts from the content package.
set(ENGINE_WEB_SOURCES ${VORNIK_ENGINE_SOURCES})
list(FILTER ENGINE_WEB_SOURCES EXCLUDE REGEX "/engine/platform/NoDevices\\.cpp$")

add_library(engine_headers INTERFACE)
target_include_directories(engine_headers INTERFACE ${VORNIK_LAYER_ROOT}/engine)
# HarfBuzz's package file names its header folder relative to a root the
# toolchain file rewrites; the folder is named here.
target_include_directories(engine_headers SYSTEM INTERFACE ${WEB_HEADERS} ${VORNIK_WEB_PREFIX}/include/harfbuzz)
target_link_libraries(engine_headers INTERFACE
  fmt::fmt Freetype::Freetype harfbuzz::harfbuzz SQLite::SQLite3 ZLIB::ZLIB PkgConfig::SNDFILE PkgConfig::BULLET)
# A static libsndfile needs its codecs named after it.
target_link_directories(engine_headers INTERFACE ${SNDFILE_STATIC_LIBRARY_DIRS})
target_link_libraries(engine_headers INTERFACE ${SNDFILE_STATIC_LIBRARIES})
# The experimental coroutine header is the only one this libc++ has (see
# engine/routine/CoroutineSupport.h); its compiler says so at every routine.
target_compile_options(engine_headers INTERFACE -Wno-deprecated-experimental-coroutine)

add_library(engine STATIC ${ENGINE_WEB_SOURCES})
target_link_libraries(engine PUBLIC engine_headers SDL2::SDL2-static)
target_link_options(engine PUBLIC -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -lopenal)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/platform/Application.cpp
  PROPERTIES COMPILE_DEFINITIONS VORNIK_VERSION="${PROJECT_VERSION}")

# The framework and the game, as natively. Form posts go through the
# browser's fetch.
add_library(framework STATIC ${VORNIK_FRAMEWORK_SOURCES})
target_include_directories(framework PUBLIC ${VORNIK_LAYER_ROOT}/framework)
target_link_libraries(framework PUBLIC engine_headers)
target_link_options(framework PUBLIC -sFETCH=1)
add_library(game STATIC ${VORNIK_GAME_SOURCES})
target_include_directories(game PUBLIC ${VORNIK_LAYER_ROOT}/game)
target_link_libraries(game PUBLIC framework)

add_subdirectory(app)
