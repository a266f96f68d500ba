# The profile store's row lookups against whole loads of the same sections. The test program also
# serves as the second process that looks rows up in a store (started with --lookup-main).
ordwen_add_gtest(tst_storelookup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_storelookup.cpp
  LIBS ordwen_hostenv SQLite::SQLite3)
# Error texts are looked up in the catalogs beside the libraries, as in an installation.
add_dependencies(tst_storelookup ordwen_translations)
