# Run by CPack once the packages' files are staged (CPACK_PRE_BUILD_SCRIPTS): the packaged programs and
# libraries lose their RUNPATH, since the packages put the libraries into the system's multiarch folder,
# where the loader finds them, and the modules loaded on first use find theirs there too.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(f IN LISTS staged)
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    file(RPATH_REMOVE FILE "${f}")
  endif()
endforeach()
