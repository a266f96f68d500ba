# The in-memory table model: fields, cursor, pending row, filters, persistence marks, automation members.
ordwen_add_gtest(tst_recordset
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_recordset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_recordset_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_recordset_main.cpp
  LIBS ordwen_platform)
