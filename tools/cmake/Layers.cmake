# The three layers of the code and the rules between them.
#
#   engine     engine/                        namespace Engine
#   framework  core/ ui/ services/ assets/    namespace Quillmoor
#              graphics/ template/
#   game       gameplay/ screens/, and every  namespace Vornik
#              file of the framework folders
#              that is the game's own
#
# A file's layer follows its namespace, not its folder: core/Main.cpp sits
# beside the framework's state machine but is the game's. Each layer compiles
# against an include tree of its own (symbolic links under the build folder)
# that holds only its own headers and those of the layers below, so a
# wrong-way include does not find its header. The check below also reports it
# with the two files named, before anything compiles.

set(VORNIK_FRAMEWORK_FOLDERS core ui services assets graphics template)
set(VORNIK_GAME_FOLDERS gameplay screens)
# tools/cmake/CheckLayers.cmake runs the same check on another tree.
if(NOT DEFINED VORNIK_LAYER_SOURCE)
  set(VORNIK_LAYER_SOURCE ${CMAKE_SOURCE_DIR})
endif()
if(NOT DEFINED VORNIK_LAYER_ROOT)
  set(VORNIK_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
endif()

# The layer of one file under the source root: engine, framework or game.
function(vornik_layer_of rel out)
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(top STREQUAL "engine")
    set(${out} engine PARENT_SCOPE)
    return()
  endif()
  # A framework file may name the game's types nowhere, so opening the game's
  # namespace at all (even after forward declarations of framework types)
  # makes a file the game's.
  file(STRINGS ${VORNIK_LAYER_SOURCE}/${rel} ns REGEX "^namespace (Vornik|Quillmoor)")
  if(ns MATCHES "Vornik")
    set(${out} game PARENT_SCOPE)
  elseif(ns MATCHES "Quillmoor")
    set(${out} framework PARENT_SCOPE)
  elseif(top IN_LIST VORNIK_GAME_FOLDERS)
    set(${out} game PARENT_SCOPE)
  else()
    set(${out} framework PARENT_SCOPE)
  endif()
endfunction()

# Classifies every source and header; fills VORNIK_<LAYER>_SOURCES and builds
# the include trees. Also checks every #include "…" of every file.
function(vornik_collect_layers)
  file(REMOVE_RECURSE ${VORNIK_LAYER_ROOT})
  set(engine_sources "")
  set(framework_sources "")
  set(game_sources "")
  set(all_files "")
  # A configure step looks again when files come or go; a script has no next step.
  if(CMAKE_SCRIPT_MODE_FILE)
    set(depends "")
  else()
    set(depends CONFIGURE_DEPENDS)
  endif()
  foreach(folder engine ${VORNIK_FRAMEWORK_FOLDERS} ${VORNIK_GAME_FOLDERS})
    file(GLOB_RECURSE found ${depends} RELATIVE ${VORNIK_LAYER_SOURCE}
         ${VORNIK_LAYER_SOURCE}/${folder}/*.cpp ${VORNIK_LAYER_SOURCE}/${folder}/*.h)
    list(APPEND all_files ${found})
  endforeach()
  foreach(rel ${all_files})
    vornik_layer_of(${rel} layer)
    set(layer_of_${rel} ${layer})
    if(rel MATCHES "\\.h$")
      get_filename_component(link_dir ${VORNIK_LAYER_ROOT}/${layer}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${link_dir})
      file(CREATE_LINK ${VORNIK_LAYER_SOURCE}/${rel} ${VORNIK_LAYER_ROOT}/${layer}/${rel} SYMBOLIC)
    else()
      list(APPEND ${layer}_sources ${VORNIK_LAYER_SOURCE}/${rel})
    endif()
  endforeach()

  # Which layers each layer may include.
  set(allowed_engine engine)
  set(allowed_framework engine framework)
  set(allowed_game engine framework game)
  set(problems "")
  foreach(rel ${all_files})
    set(layer ${layer_of_${rel}})
    file(STRINGS ${VORNIK_LAYER_SOURCE}/${rel} includes REGEX "^#include \"[^\"]+\"")
    get_filename_component(dir ${rel} DIRECTORY)
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
      # Quoted includes are found beside the including file first.
      if(EXISTS ${VORNIK_LAYER_SOURCE}/${dir}/${target} AND NOT IS_DIRECTORY ${VORNIK_LAYER_SOURCE}/${dir}/${target})
        file(RELATIVE_PATH target ${VORNIK_LAYER_SOURCE} ${VORNIK_LAYER_SOURCE}/${dir}/${target})
      endif()
      if(DEFINED layer_of_${target})
        set(to ${layer_of_${target}})
        if(NOT to IN_LIST allowed_${layer})
          string(APPEND problems "\n  ${rel} (${layer}) includes ${target} (${to})")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Includes against the layers (engine <- framework <- game):${problems}\n"
                        "A layer may include only its own headers and those of the layers below it.")
  endif()

  set(VORNIK_ENGINE_SOURCES ${engine_sources} PARENT_SCOPE)
  set(VORNIK_FRAMEWORK_SOURCES ${framework_sources} PARENT_SCOPE)
  set(VORNIK_GAME_SOURCES ${game_sources} PARENT_SCOPE)
endfunction()
