# The installed package and a host built against it outside the tree. Not a GoogleTest fragment: the
# host's own CMakeLists.txt lives beside this file.
add_test(NAME package_install_and_outside_host
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_e2e.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(package_install_and_outside_host PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini"
  TIMEOUT 600 RUN_SERIAL TRUE)

# Search paths: no program or library of the build tree has an empty or relative RUNPATH element, and
# libraries planted in the folder a program starts in are never loaded.
add_test(NAME package_runpath_build_tree
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-runpath.sh ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR} ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
add_test(NAME package_planted_library_not_loaded
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/planted_library.sh ${CMAKE_BINARY_DIR} ${CMAKE_CXX_COMPILER})
set_tests_properties(package_planted_library_not_loaded PROPERTIES TIMEOUT 120)
