# Install folders, the build tree's output folders and the RUNPATHs. Included from the top level
# before any target is defined.
#
# The libraries go to the multiarch folder (lib/x86_64-linux-gnu on Debian) whatever the prefix; the
# modules that are loaded on first use go to a private folder below it (<libdir>/ordwen, where the
# module loader looks, platform/moduleloader.h). The build tree has the same layout as an installed
# prefix: bin/, <libdir>/, <libdir>/ordwen/ and share/ordwen/. So one relative path leads from a
# library to its data (hostenv/hostenvironment.cpp) and one $ORIGIN-based RUNPATH per target holds
# in the build tree and in any installed prefix: no absolute build path, no empty or relative element.
# The Debian package drops the RUNPATHs altogether, since its libraries sit in the system's folder
# (cmake/OrdwenPackageRunpath.cmake).

# Build folders made before the multiarch layout hold the fixed "lib" of that time: forget it.
get_property(ordwen_libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
if(ordwen_libdir_help STREQUAL "Object code libraries (one folder below the prefix)")
  unset(CMAKE_INSTALL_LIBDIR CACHE)
endif()
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib/<multiarch>)")
endif()
include(GNUInstallDirs)
foreach(dir BINDIR LIBDIR DATADIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix: the programs, libraries and "
      "data find each other by relative paths")
  endif()
endforeach()

set(ORDWEN_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/ordwen)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

# The path from the library folder to the data folder (share/ordwen), compiled into the host
# components, which find their catalogs and help pages from their own library's place.
file(RELATIVE_PATH ORDWEN_DATA_FROM_LIBDIR /prefix/${CMAKE_INSTALL_LIBDIR} /prefix/${CMAKE_INSTALL_DATADIR}/ordwen)

# Each program and library is linked with the RUNPATH it keeps when installed ($ORIGIN and the path
# from its folder to <libdir>), so that nothing is rewritten at install time and no build path stays.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# ordwen_set_runpaths(<dir>): the RUNPATH of every program and library defined in <dir> and below that
# sets none of its own. Called once all targets are defined.
function(ordwen_set_runpaths dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(folder_property RUNTIME_OUTPUT_DIRECTORY)
    elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      set(folder_property LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    get_target_property(runpath ${t} INSTALL_RPATH)
    if(runpath)
      continue()
    endif()
    get_target_property(folder ${t} ${folder_property})
    if(NOT folder)
      get_target_property(folder ${t} BINARY_DIR)
    endif()
    file(RELATIVE_PATH to_libdir ${folder} ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
    string(REGEX REPLACE "/$" "" to_libdir "${to_libdir}")
    if(to_libdir STREQUAL "")
      set(runpath "$ORIGIN")
    else()
      set(runpath "$ORIGIN/${to_libdir}")
    endif()
    set_target_properties(${t} PROPERTIES INSTALL_RPATH "${runpath}" BUILD_WITH_INSTALL_RPATH ON)
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ordwen_set_runpaths(${sub})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ordwen_set_runpaths ${PROJECT_SOURCE_DIR})
