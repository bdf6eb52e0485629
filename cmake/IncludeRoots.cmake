# Include roots that enforce the layers. Every source file includes by path from the repository root
# ("engine/core/Component.h"), but no target gets the repository root itself: each gets generated folders
# of links that hold only what it may see.
#
#   <build>/include/<layer>-private/<layer> -> the whole layer: for the layer's own sources
#   <build>/include/<layer>-public/<layer>/... -> one link per public header: for the layers above
#
# So an engine source that includes "game/..." or a game source that includes a private engine header
# does not compile. The probes under tests/layers/ check exactly that.

set(STRIDE_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# The whole of each folder (relative to the source root) as "<root>/<folder>".
function(stride_whole_root root)
  set(path "${STRIDE_INCLUDE_ROOTS}/${root}")
  file(REMOVE_RECURSE "${path}")
  file(MAKE_DIRECTORY "${path}")
  foreach(dir ${ARGN})
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${dir}" "${path}/${dir}" SYMBOLIC)
  endforeach()
endfunction()

# The headers of `dir`, except those listed in PRIVATE (paths relative to `dir`), as "<root>/<dir>/...".
function(stride_public_root root dir)
  cmake_parse_arguments(ARG "" "" "PRIVATE" ${ARGN})
  set(path "${STRIDE_INCLUDE_ROOTS}/${root}")
  file(REMOVE_RECURSE "${path}")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${dir}" "${CMAKE_SOURCE_DIR}/${dir}/*.h")
  foreach(h ${headers})
    if(h IN_LIST ARG_PRIVATE)
      continue()
    endif()
    get_filename_component(sub "${path}/${dir}/${h}" DIRECTORY)
    file(MAKE_DIRECTORY "${sub}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${dir}/${h}" "${path}/${dir}/${h}" SYMBOLIC)
  endforeach()
  foreach(p ${ARG_PRIVATE})
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${dir}/${p}")
      message(FATAL_ERROR "private header ${dir}/${p} does not exist")
    endif()
  endforeach()
endfunction()
