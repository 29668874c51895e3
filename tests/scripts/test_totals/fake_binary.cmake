# Stands in for a test binary: writes the report REPORT to where `--gtest_output=json:` says (when
# REPORT is given), then ends with EXIT.
foreach(_i RANGE ${CMAKE_ARGC})
  if("${CMAKE_ARGV${_i}}" MATCHES "^--gtest_output=json:(.+)$")
    set(_out "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(REPORT)
  file(COPY_FILE "${REPORT}" "${_out}")
endif()
if(NOT EXIT EQUAL 0)
  message(FATAL_ERROR "exit ${EXIT}")
endif()
