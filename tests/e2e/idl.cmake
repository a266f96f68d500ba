# The interface description: the copy kept in docs/ is what the member table generates, and a standard
# IDL compiler makes a header and a type library of it whose function table is the component's.
add_test(NAME interface_description_is_current
  COMMAND ${CMAKE_COMMAND} -E compare_files ${PROJECT_SOURCE_DIR}/docs/Ordwen.idl ${CMAKE_BINARY_DIR}/share/ordwen/Ordwen.idl)
find_program(ORDWEN_WIDL widl)
if(NOT ORDWEN_WIDL)
  message(WARNING "widl not found: interface_description_compiles will fail (install wine64-tools)")
endif()
add_test(NAME interface_description_compiles
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/idl_widl.sh "$<$<BOOL:${ORDWEN_WIDL}>:${ORDWEN_WIDL}>"
    ${CMAKE_BINARY_DIR}/share/ordwen/Ordwen.idl ${PROJECT_SOURCE_DIR}/src/settings/ivoucherpage.h)
# The program's own command line: usage, help, bad options.
add_test(NAME interface_description_command_line COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/idl_cli.sh $<TARGET_FILE:ordwen-idl>)
