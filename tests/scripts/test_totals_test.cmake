# scripts/test_totals.cmake over a real CTest run of stand-in binaries: tests that fail in a report, a
# binary killed before writing its report, one that fails at exit after its tests passed (a leak), an
# entry that is not a GoogleTest binary, and one left out by the arguments given to ctest.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P test_totals_test.cmake
set(_fixture ${SOURCE_DIR}/tests/scripts/test_totals)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/reports)

function(_fake name report exit)
  set(_report "")
  if(report)
    set(_report "-DREPORT=${_fixture}/${report}")
  endif()
  file(APPEND ${WORK_DIR}/CTestTestfile.cmake
       "add_test(${name} \"${CMAKE_COMMAND}\" \"${_report}\" -DEXIT=${exit} -P \"${_fixture}/fake_binary.cmake\" -- "
       "\"--gtest_output=json:${WORK_DIR}/reports/${name}.json\")\n")
endfunction()
file(WRITE ${WORK_DIR}/CTestTestfile.cmake "")
_fake(passing passing.json 0)
_fake(failing.shard0 failing.json 1)
file(APPEND ${WORK_DIR}/CTestTestfile.cmake
     "add_test(crashed sh -c \"kill -ABRT \\$\\$\" crashed \"--gtest_output=json:${WORK_DIR}/reports/crashed.json\")\n"
     "add_test(refusal \"${CMAKE_COMMAND}\" -E true)\n")
_fake(leaky passing.json 1)
_fake(left_out passing.json 1)

get_filename_component(_bin "${CMAKE_COMMAND}" DIRECTORY)
find_program(_ctest ctest HINTS "${_bin}" REQUIRED)
execute_process(COMMAND ${_ctest} --test-dir ${WORK_DIR} -E left_out --output-junit ${WORK_DIR}/reports/ctest.xml
                OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${WORK_DIR} -DJUNIT=${WORK_DIR}/reports/ctest.xml
                        -P ${SOURCE_DIR}/scripts/test_totals.cmake
                OUTPUT_VARIABLE _totals ERROR_VARIABLE _errors)

set(_expected [=[FAILED Cart.Fails (failing.shard0)
FAILED Table/Rows.Holds/1 (failing.shard0)
FAILED crashed (crashed or timed out before its report: see its output above)
FAILED leaky (failed after its tests passed: see its output above)
Totals: 11 run, 5 passed, 4 failed, 2 skipped, 2 disabled, in 5 CTest entries.
]=])
if(NOT _totals STREQUAL _expected)
  message(FATAL_ERROR "expected:\n${_expected}\ngot:\n${_totals}${_errors}")
endif()
