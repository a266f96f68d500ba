# Installation, the CMake package (find_package(Ordwen) -> Ordwen::ordwen), the pkg-config file and
# the Debian package. Included from the top level after every target is defined.
include(CMakePackageConfigHelpers)

# Every library defined under src/, whatever the folders hold: collected from the directory tree so
# that a new layer library is installed and exported without an edit here.
function(ordwen_collect_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(SHARED|STATIC|MODULE)_LIBRARY$")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ordwen_collect_libraries(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
ordwen_collect_libraries(${PROJECT_SOURCE_DIR}/src ORDWEN_LIBRARIES)

# Include folders given as plain source paths hold only in the build tree; the installed headers sit
# under include/ordwen with the same folder names (platform/, settings/, ...).
foreach(lib IN LISTS ORDWEN_LIBRARIES)
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    set(dirs)
  endif()
  set(fixed)
  foreach(d IN LISTS dirs)
    if(d MATCHES "^\\$<")
      list(APPEND fixed "${d}")
    else()
      list(APPEND fixed "$<BUILD_INTERFACE:${d}>")
    endif()
  endforeach()
  list(APPEND fixed "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/ordwen>")
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${fixed}")
endforeach()

set(ORDWEN_PROGRAMS)
foreach(program ordwen-script ordwen-regsvr ordwen-idl ordwen-host ordwen-store)
  if(TARGET ${program})
    list(APPEND ORDWEN_PROGRAMS ${program})
  endif()
endforeach()

# The libraries that the host environment loads on first use and that nothing links: the private
# folder <libdir>/ordwen, in the build tree too, where the module loader looks first. Every other
# library is public and carries the ABI version in its SONAME (libordwen_platform.so.1, ...).
set(ORDWEN_SOVERSION 1)
set(ORDWEN_PRIVATE_MODULES ordwen_hostenv_widgets ordwen_hostenv_pg)
set(ORDWEN_PUBLIC_LIBRARIES)
foreach(lib IN LISTS ORDWEN_LIBRARIES)
  get_target_property(type ${lib} TYPE)
  if(lib IN_LIST ORDWEN_PRIVATE_MODULES)
    set_target_properties(${lib} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${ORDWEN_MODULE_DIR})
  elseif(type STREQUAL "SHARED_LIBRARY")
    get_target_property(soversion ${lib} SOVERSION)
    if(NOT soversion)
      set_target_properties(${lib} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ORDWEN_SOVERSION})
    endif()
    list(APPEND ORDWEN_PUBLIC_LIBRARIES ${lib})
  else()
    list(APPEND ORDWEN_PUBLIC_LIBRARIES ${lib})
  endif()
endforeach()
if(TARGET ordwen_hostenv)
  target_compile_definitions(ordwen_hostenv PRIVATE ORDWEN_DATA_FROM_LIBDIR="${ORDWEN_DATA_FROM_LIBDIR}")
endif()

# Components: `runtime` (the libraries, the modules, the catalogs and help pages), `development`
# (headers, the unversioned library links, the CMake package, pkg-config, the interface description)
# and `tools` (the programs and their manual pages). Each is one Debian package.
install(TARGETS ${ORDWEN_PUBLIC_LIBRARIES} EXPORT OrdwenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ordwen)
install(TARGETS ${ORDWEN_PRIVATE_MODULES} LIBRARY DESTINATION ${ORDWEN_MODULE_DIR} COMPONENT runtime NAMELINK_SKIP)
install(TARGETS ${ORDWEN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ordwen COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE REGEX "/hostenv/(widgets|pg)$" EXCLUDE
  REGEX "/profilestore/(sqlite|pg)$" EXCLUDE)

install(EXPORT OrdwenTargets NAMESPACE Ordwen:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ordwen COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrdwenConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/OrdwenConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ordwen)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/OrdwenConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/OrdwenConfig.cmake ${CMAKE_BINARY_DIR}/cmake/OrdwenConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ordwen COMPONENT development)

# pkg-config: the component with the libraries it stands on, in link order (users before used). The
# libraries that the host environment loads on first use are not for linking.
set(ORDWEN_PC_LIBS)
set(ORDWEN_PC_LOADED_ONLY ${ORDWEN_PRIVATE_MODULES})
foreach(lib ordwen_render ordwen_dialog ordwen_store ordwen_settings ordwen_host ordwen ordwen_hostenv
            ordwen_platform_widgets ordwen_platform)
  if(TARGET ${lib} AND lib IN_LIST ORDWEN_LIBRARIES) # the layers' object libraries are inside `ordwen`
    list(APPEND ORDWEN_PC_LIBS "-l${lib}")
  endif()
endforeach()
foreach(lib IN LISTS ORDWEN_LIBRARIES)
  if(NOT "-l${lib}" IN_LIST ORDWEN_PC_LIBS AND NOT lib IN_LIST ORDWEN_PC_LOADED_ONLY)
    list(APPEND ORDWEN_PC_LIBS "-l${lib}")
  endif()
endforeach()
list(JOIN ORDWEN_PC_LIBS " " ORDWEN_PC_LIBS)
file(RELATIVE_PATH ORDWEN_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ordwen.pc.in ${CMAKE_BINARY_DIR}/cmake/ordwen.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/ordwen.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

include(${CMAKE_CURRENT_LIST_DIR}/OrdwenDebian.cmake)
