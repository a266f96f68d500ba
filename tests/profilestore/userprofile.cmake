# The user-profile store and its table dictionary. The test program also serves as the second process
# of the concurrency tests (started with --profile-writer).
ordwen_add_gtest(tst_userprofile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userprofile.cpp
  LIBS ordwen_hostenv SQLite::SQLite3 PkgConfig::LIBPQ)
# Error texts are looked up in the catalogs beside the libraries, as in an installation.
add_dependencies(tst_userprofile ordwen_translations)
