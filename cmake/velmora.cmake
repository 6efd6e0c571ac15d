# Helpers that keep each folder's CMake file one line long: sources are the
# folder's .cpp files, so adding a unit never means editing a build file.
# What a folder may use comes from the layer map (cmake/layers.cmake).

include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

# The folder of the calling CMakeLists.txt, as the layer map names it, and
# what the map lets it see; stops the configure when the map lacks it.
function(_velmora_folder_layer out_folder out_visible out_uses)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${folder}" key)
  if(NOT DEFINED VELMORA_LAYER_${key})
    message(FATAL_ERROR "${folder} is not in the layer map: add a velmora_layer(${folder} USES ...) "
                        "line to cmake/layers.cmake, below the folders it uses")
  endif()
  set(${out_folder} "${folder}" PARENT_SCOPE)
  set(${out_visible} "${VELMORA_LAYER_${key}}" PARENT_SCOPE)
  set(${out_uses} "${VELMORA_LAYER_USES_${key}}" PARENT_SCOPE)
endfunction()

# The target that builds a folder: platform/x is platform_x, a pack folder x
# is pack_x.
function(_velmora_folder_target folder out)
  if(folder MATCHES "^platform/(.*)$")
    set(${out} "platform_${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    string(MAKE_C_IDENTIFIER "pack_${folder}" t)
    set(${out} "${t}" PARENT_SCOPE)
  endif()
endfunction()

# Compiles <target> against an include tree that holds only <folder> and the
# folders it may see, each a link to the source folder: an include of any
# other folder is not found.
function(_velmora_layer_includes target folder visible)
  set(tree "${CMAKE_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${tree}")
  foreach(f ${folder} ${visible})
    if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${f}")
      get_filename_component(parent "${tree}/${f}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${f}" "${tree}/${f}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${tree}")
endfunction()

function(_velmora_folder_sources out)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# A folder of the platform: an object library whose objects go into the one
# shared library velmoraplatform. PKG names the leaf libraries (pkg-config
# imported targets found in platform/CMakeLists.txt) this folder's sources
# use; they are linked to this folder only.
function(velmora_platform_folder name)
  cmake_parse_arguments(ARG "" "" "PKG" ${ARGN})
  _velmora_folder_layer(folder visible uses)
  _velmora_folder_sources(sources)
  add_library(platform_${name} OBJECT ${sources})
  _velmora_layer_includes(platform_${name} "${folder}" "${visible}")
  foreach(u ${uses})
    _velmora_folder_target("${u}" t)
    target_link_libraries(platform_${name} PRIVATE $<TARGET_NAME_IF_EXISTS:${t}>)
  endforeach()
  foreach(pkg ${ARG_PKG})
    target_link_libraries(platform_${name} PRIVATE PkgConfig::${pkg})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_PLATFORM_OBJECTS platform_${name})
endfunction()

# A folder of the pack: an object library; the packages in packages/ link
# the folders they ship, and the platform library with them. It links the
# pack folders it uses (the platform's include root would undo its tree).
function(velmora_pack_folder name)
  _velmora_folder_layer(folder visible uses)
  _velmora_folder_sources(sources)
  string(MAKE_C_IDENTIFIER "pack_${name}" target)
  add_library(${target} OBJECT ${sources})
  _velmora_layer_includes(${target} "${folder}" "${visible}")
  foreach(u ${uses})
    if(NOT u MATCHES "^platform/")
      _velmora_folder_target("${u}" t)
      target_link_libraries(${target} PRIVATE $<TARGET_NAME_IF_EXISTS:${t}>)
    endif()
  endforeach()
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

# A test of a real window: the tests of <target> that match <filter>, on a
# private Xvfb display through xvfb-run (scripts/setup installs it). Without
# xvfb-run the test fails rather than vanish, so a machine that cannot run
# it says so.
function(velmora_x11_test name target filter)
  find_program(VELMORA_XVFB_RUN xvfb-run)
  if(VELMORA_XVFB_RUN)
    add_test(NAME ${name}
             COMMAND ${VELMORA_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                     $<TARGET_FILE:${target}> --gtest_filter=${filter})
    # One private display at a time: xvfb-run -a picks the first free
    # display number, and two starting together can pick the same one.
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "VELMORA_X11_TESTS=1;FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/platform/graphics/fonts.conf"
      RESOURCE_LOCK velmora_xvfb)
  else()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run was not found: run scripts/setup (it installs xvfb)")
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "was not found")
  endif()
endfunction()
