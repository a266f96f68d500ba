# cmake -D PROGRAM=<program> -D NAME=<one-line summary> -D INCLUDE=<file.h2m> -D VERSION=<version>
#       -D OUTPUT=<page.1.gz> -P OrdwenManPage.cmake
# A program's manual page: help2man from its --help, with the sections of INCLUDE, compressed as
# Debian wants it (gzip -9n: no name and no time stamp, so that the page is reproducible).
# cmake -D INPUT=<file> -D OUTPUT=<file.gz> -P OrdwenManPage.cmake only compresses INPUT.
if(DEFINED PROGRAM)
  find_program(HELP2MAN help2man REQUIRED)
  get_filename_component(page ${OUTPUT} NAME_WLE)
  set(INPUT ${OUTPUT}.tmp/${page})
  file(MAKE_DIRECTORY ${OUTPUT}.tmp)
  # The programs write "usage:" where help2man looks for "Usage:" to make the synopsis: a wrapper of
  # the program's name mends the word.
  get_filename_component(program_name ${PROGRAM} NAME)
  set(wrapper ${OUTPUT}.tmp/${program_name})
  file(WRITE ${wrapper} "#!/bin/sh\n\"${PROGRAM}\" \"$@\" 2>&1 | sed 's/^usage:/Usage:/'\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
      ${HELP2MAN} --no-info --version-string=${VERSION} --name=${NAME}
      --include=${INCLUDE} --output=${INPUT} ${wrapper}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${result}")
  endif()
endif()
execute_process(COMMAND gzip -9n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
if(DEFINED PROGRAM)
  file(REMOVE_RECURSE ${OUTPUT}.tmp)
endif()
