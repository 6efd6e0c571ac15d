# Helpers that keep each folder's CMake file one line long: sources are the
# folder's .cpp files, so adding a unit never means editing a build file.

# A folder of the platform: an object library whose objects go into the one
# shared library velmoraplatform.
function(velmora_platform_folder name)
  cmake_parse_arguments(ARG "" "" "PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(platform_${name} OBJECT ${sources})
  target_include_directories(platform_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  foreach(pkg ${ARG_PKG})
    target_link_libraries(platform_${name} PRIVATE PkgConfig::${pkg})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_PLATFORM_OBJECTS platform_${name})
endfunction()

# A folder of tests: one GoogleTest binary from the folder's *_test.cpp files.
function(velmora_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE velmora_test_support ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name}_tests)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VELMORA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/platform/graphics/fonts.conf"
    TIMEOUT 900)
endfunction()

# A folder of the pack: an object library; the packages in packages/ link
# the folders they ship.
function(velmora_pack_folder name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(pack_${name} OBJECT ${sources})
  target_include_directories(pack_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()
