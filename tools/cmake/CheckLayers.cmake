cmake_minimum_required(VERSION 3.25)
# Runs the layer check of Layers.cmake on a source tree without configuring it:
#   cmake -DVORNIK_LAYER_SOURCE=DIR -DVORNIK_LAYER_ROOT=SCRATCH -P tools/cmake/CheckLayers.cmake
# Fails with the offending includes named, as a configure step would.
if(NOT DEFINED VORNIK_LAYER_SOURCE OR NOT DEFINED VORNIK_LAYER_ROOT)
  message(FATAL_ERROR "CheckLayers.cmake needs -DVORNIK_LAYER_SOURCE=DIR and -DVORNIK_LAYER_ROOT=DIR")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
vornik_collect_layers()
message(STATUS "Layers hold: ${VORNIK_LAYER_SOURCE}")
