# The layer map: every source folder and the folders it may include from.
# It is a build fact, not advice: each folder's target compiles against an
# include tree that holds only the folder itself and what it may use (so an
# include up the map does not compile), links only the targets below it, and
# the layer_map test reads this same table to name any include that crosses
# it. Read by the build and, in script mode, by cmake/layercheck.cmake.
#
# velmora_layer(<folder> [USES <folder>...]): <folder> may include from the
# folders after USES and from everything they may use. A new folder adds its
# line here (below what it uses) and calls velmora_platform_folder or
# velmora_pack_folder in its CMakeLists.txt; a folder missing from the map
# does not configure.

macro(velmora_layer folder)
  cmake_parse_arguments(_VL "" "" "USES" ${ARGN})
  set(_vl_closure "")
  foreach(_vl_use ${_VL_USES})
    string(MAKE_C_IDENTIFIER "${_vl_use}" _vl_key)
    if(NOT DEFINED VELMORA_LAYER_${_vl_key})
      message(FATAL_ERROR "Layer map: ${folder} uses ${_vl_use}, which is not declared above it")
    endif()
    list(APPEND _vl_closure ${_vl_use} ${VELMORA_LAYER_${_vl_key}})
  endforeach()
  list(REMOVE_DUPLICATES _vl_closure)
  string(MAKE_C_IDENTIFIER "${folder}" _vl_key)
  # Everything the folder may see besides itself, and its direct uses.
  set(VELMORA_LAYER_${_vl_key} "${_vl_closure}")
  set(VELMORA_LAYER_USES_${_vl_key} "${_VL_USES}")
  list(APPEND VELMORA_LAYERS ${folder})
endmacro()

# The platform, bottom up.
velmora_layer(platform/rtl)
velmora_layer(platform/classes       USES platform/rtl)
velmora_layer(platform/graphics      USES platform/classes)
velmora_layer(platform/windows       USES platform/graphics)
velmora_layer(platform/windowclasses USES platform/windows)
velmora_layer(platform/controls      USES platform/windowclasses)
velmora_layer(platform/data          USES platform/controls)
velmora_layer(platform/dbengine      USES platform/data)
velmora_layer(platform/richtext      USES platform/controls)
velmora_layer(platform/printing      USES platform/controls)
velmora_layer(platform/automation    USES platform/controls platform/richtext platform/printing)
velmora_layer(platform/design        USES platform/data)
# The presenters show window records; they know nothing of controls.
velmora_layer(platform/host          USES platform/windows)

# The pack, bottom up. It sees the platform, never the presenters.
velmora_layer(foundation  USES platform/data platform/richtext)
velmora_layer(edits       USES foundation)
velmora_layer(buttons     USES foundation)
velmora_layer(grid        USES edits buttons)
velmora_layer(lookup      USES grid)
velmora_layer(datetime    USES edits buttons)
velmora_layer(richedit    USES edits buttons platform/richtext platform/printing platform/automation)
velmora_layer(navigator   USES buttons)
velmora_layer(filter      USES foundation richedit)
velmora_layer(recordview  USES lookup datetime richedit navigator)
velmora_layer(dialogs     USES recordview filter navigator)
velmora_layer(dbgrid      USES dialogs lookup datetime richedit)
velmora_layer(datasets    USES foundation platform/dbengine)
velmora_layer(spellcheck  USES richedit platform/automation platform/design)
velmora_layer(design      USES dbgrid recordview dialogs datasets spellcheck platform/design)

# Fuzz drivers reach whatever they feed.
velmora_layer(fuzz        USES design platform/host)
