# Installation: `cmake --install` puts the headers under include/velmora, the
# libraries under lib, a CMake package (find_package(Velmora) with the
# imported targets Velmora::velmoraplatform and one per package library) and
# pkg-config files beside them: velmora for the runtime package,
# velmoradataset for the dataset package. A user's program includes the headers by the
# same paths as the tree does ("platform/controls/forms.h").
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELMORA_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/velmora")
# Every library the build delivers: the platform and each package, shared
# and static.
set(VELMORA_INSTALLED_LIBRARIES velmoraplatform velmorawin280 velmorawin270 velmorawindataset280
                                velmorawindataset270 velmorawinclient280 velmorawinclient270
                                velmorawinwordxp280 velmorawinwordxp270 dvelmorawin280 dvelmorawin270
                                dvelmorawindataset280 dvelmorawindataset270)

foreach(target ${VELMORA_INSTALLED_LIBRARIES})
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>" "$<INSTALL_INTERFACE:${VELMORA_INSTALL_INCLUDEDIR}>")
endforeach()

install(TARGETS ${VELMORA_INSTALLED_LIBRARIES} EXPORT VelmoraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every public header of the platform and the pack; the internal ones stay
# with the build.
foreach(folder platform foundation edits buttons grid lookup datetime richedit navigator filter dialogs dbgrid recordview datasets
               spellcheck design)
  if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}" DESTINATION ${VELMORA_INSTALL_INCLUDEDIR}
      FILES_MATCHING PATTERN "*.h" PATTERN "*_internal.h" EXCLUDE)
  endif()
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/platform/graphics/fonts.conf"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)

set(VELMORA_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Velmora")
install(EXPORT VelmoraTargets NAMESPACE Velmora:: DESTINATION ${VELMORA_CMAKEDIR})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/install/VelmoraConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/VelmoraConfig.cmake" INSTALL_DESTINATION ${VELMORA_CMAKEDIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/VelmoraConfig.cmake" "${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake"
  DESTINATION ${VELMORA_CMAKEDIR})

foreach(pc velmora velmoradataset)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/install/${pc}.pc.in" "${PROJECT_BINARY_DIR}/${pc}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
