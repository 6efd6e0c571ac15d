# Reads every source of every folder in the layer map and names each include
# that the map does not allow: a folder of another layer that it may not
# use, another folder's internal header, a path that climbs out of the tree,
# or a leaf library's header outside a platform .cpp file. Run by the layer_map test:
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/layercheck.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

# Headers of the leaf libraries, which only platform .cpp files include.
set(leaf_headers "^(cairo|pango/|fontconfig/|pcre2|sqlite3|unicode/|hunspell|png\\.h|jpeglib|jerror|X11/)")

set(faults "")
foreach(folder ${VELMORA_LAYERS})
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(visible ${folder} ${VELMORA_LAYER_${key}})
  file(GLOB files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(inc "${CMAKE_MATCH_1}")
        if(inc MATCHES "(^|/)\\.\\.(/|$)")
          list(APPEND faults "${file}: ${inc} climbs out of the folder; name it from the top of the tree")
          continue()
        endif()
        get_filename_component(dir "${inc}" DIRECTORY)
        if(dir STREQUAL "")
          list(APPEND faults "${file}: ${inc} has no folder; name it from the top of the tree")
        elseif(NOT dir IN_LIST visible)
          list(APPEND faults "${file}: ${inc} is in ${dir}, which ${folder} may not use (cmake/layers.cmake)")
        elseif(inc MATCHES "_internal\\.h$" AND NOT dir STREQUAL folder)
          list(APPEND faults "${file}: ${inc} is internal to ${dir}")
        endif()
      elseif(line MATCHES "include[ \t]*<([^>]+)>")
        set(inc "${CMAKE_MATCH_1}")
        if(inc MATCHES "${leaf_headers}" AND NOT (folder MATCHES "^platform/" AND file MATCHES "\\.cpp$"))
          list(APPEND faults "${file}: <${inc}> is a leaf library's header; only platform .cpp files include those")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults n)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${n} include(s) cross the layer map:\n  ${text}")
endif()
message(STATUS "Every include follows the layer map")
