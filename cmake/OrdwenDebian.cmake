# The Debian packages, built by `cpack -G DEB` in the build folder (scripts/package-check.sh builds,
# checks, installs and removes them):
#   libordwen1     the libraries, the modules loaded on first use (<libdir>/ordwen), catalogs, help
#   libordwen-dev  headers, the unversioned library links, CMake package, pkg-config, Ordwen.idl
#   ordwen-tools   the programs and their manual pages
# and the -dbgsym packages of the first and the last with the debug symbols that the others lose.
# Each has its copyright file and changelog in /usr/share/doc/<package>.
set(ORDWEN_DEB_REVISION 1)
set(ORDWEN_DEB_VERSION ${PROJECT_VERSION}-${ORDWEN_DEB_REVISION})
set(ORDWEN_DEB_PACKAGE_runtime libordwen${ORDWEN_SOVERSION})
set(ORDWEN_DEB_PACKAGE_development libordwen-dev)
set(ORDWEN_DEB_PACKAGE_tools ordwen-tools)
set(ORDWEN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The maintainer named in the packages and their changelog: an office that publishes the packages in
# its own repository gives its own address.
set(ORDWEN_PACKAGE_MAINTAINER "Ordwen developers <ordwen@ordwen.invalid>" CACHE STRING
  "Maintainer of the Debian packages (name <address>)")

# The changelog, compressed at build time.
configure_file(${ORDWEN_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(ORDWEN_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${ORDWEN_DEB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -D INPUT=${CMAKE_BINARY_DIR}/packaging/changelog -D OUTPUT=${ORDWEN_DEB_CHANGELOG}
          -P ${CMAKE_CURRENT_LIST_DIR}/OrdwenManPage.cmake
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_CURRENT_LIST_DIR}/OrdwenManPage.cmake
  VERBATIM)
set(ORDWEN_DOC_OUTPUTS ${ORDWEN_DEB_CHANGELOG})
foreach(component runtime development tools)
  install(FILES ${ORDWEN_PACKAGING_DIR}/copyright ${ORDWEN_DEB_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ORDWEN_DEB_PACKAGE_${component}} COMPONENT ${component})
endforeach()

# The programs' manual pages: help2man from their --help, with the sections of packaging/man/.
set(ORDWEN_MAN_NAMES
  "ordwen-host=preview, render or print an accounting voucher with a stored page layout"
  "ordwen-script=run JavaScript files against the voucher page layout component"
  "ordwen-regsvr=register a component library in the per-user class registry"
  "ordwen-idl=write the interface description of the voucher page layout component"
  "ordwen-store=initialise, copy and check the profile stores of voucher page layouts")
find_program(ORDWEN_HELP2MAN help2man)
if(ORDWEN_HELP2MAN)
  foreach(entry IN LISTS ORDWEN_MAN_NAMES)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
    set(program ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${program}> -D NAME=${name}
              -D INCLUDE=${ORDWEN_PACKAGING_DIR}/man/${program}.h2m -D VERSION=${PROJECT_VERSION} -D OUTPUT=${page}
              -P ${CMAKE_CURRENT_LIST_DIR}/OrdwenManPage.cmake
      DEPENDS ${program} ${ORDWEN_PACKAGING_DIR}/man/${program}.h2m ${CMAKE_CURRENT_LIST_DIR}/OrdwenManPage.cmake
      VERBATIM)
    list(APPEND ORDWEN_DOC_OUTPUTS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  endforeach()
else()
  message(STATUS "help2man is not installed: the programs' manual pages are not built")
endif()
add_custom_target(ordwen_package_docs ALL DEPENDS ${ORDWEN_DOC_OUTPUTS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ordwen)
set(CPACK_PACKAGE_VENDOR "Ordwen developers")
set(CPACK_PACKAGE_CONTACT "${ORDWEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORDWEN_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE ordwen)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are read from the binaries; the shlibs file tells other packages' builds which
# version of libordwen1 a program built against this one needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' own libraries are found in the build tree (the package that holds them comes in by the
# explicit dependency of ordwen-tools).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Stripped programs and libraries; their debug symbols go into the -dbgsym packages.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/OrdwenPackageRunpath.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/OrdwenPackageFinish.cmake)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORDWEN_DEB_PACKAGE_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The Chinese font is what the sample layout prints in.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-wqy-microhei")
# Qt's own catalogs put its font, colour and print dialogs into a Chinese session's language.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${ORDWEN_PACKAGING_DIR}/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "print-page layout component for accounting vouchers
Keeps the print layout of a general-ledger client's vouchers: captions,
column widths, row heights, margins, colours and fonts, in named schemes of
the user's profile store (an SQLite file or a PostgreSQL server).
.
This package holds the component library libordwen.so.1, the voucher
renderer, the host components and the platform layers, the modules they load
on first use (page-setup dialog support, message boxes, the server backend),
and the translation catalogs and help pages.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ORDWEN_DEB_PACKAGE_development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "${ORDWEN_DEB_PACKAGE_runtime} (= ${ORDWEN_DEB_VERSION}), qt6-base-dev, libsqlite3-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "print-page layout component for accounting vouchers (development files)
Keeps the print layout of a general-ledger client's vouchers in named schemes
of the user's profile store.
.
This package holds what a host program builds with: the headers, the CMake
package (find_package(Ordwen)), the pkg-config file ordwen.pc and the
interface description Ordwen.idl.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ORDWEN_DEB_PACKAGE_tools})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${ORDWEN_DEB_PACKAGE_runtime} (= ${ORDWEN_DEB_VERSION})")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "print-page layout component for accounting vouchers (programs)
Keeps the print layout of a general-ledger client's vouchers in named schemes
of the user's profile store.
.
This package holds the programs: ordwen-host, the sample voucher host that
previews, renders and prints a voucher; ordwen-script, the automation
console; ordwen-regsvr, which registers the component; ordwen-idl, which
writes its interface description; and ordwen-store, which sets up, copies
and checks profile stores.")
include(CPack)
