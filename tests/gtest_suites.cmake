# Run after a gtest binary is built (cmake -P): lists its test suites and writes OUT, a file ctest
# includes, with one test for each suite (TARGET.SUITE running SUITE.* in one process). PROPERTIES
# names a file holding the tests' properties as set_tests_properties takes them; LAUNCHER, when set,
# is a file holding the command put in front of the binary; each suite runs in its own folder
# under FOLDERS.
execute_process(COMMAND "${EXE}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${status}")
endif()
file(READ "${PROPERTIES}" properties)
set(launcher "")
if(LAUNCHER)
  file(READ "${LAUNCHER}" launcher)
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot (a typed suite adds a comment).
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(REPLACE "/" "_" name "${suite}")
    set(folder "${FOLDERS}/${name}")
    file(MAKE_DIRECTORY "${folder}")
    string(APPEND content "add_test([=[${TARGET}.${suite}]=] ${launcher} [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
    string(APPEND content "set_tests_properties([=[${TARGET}.${suite}]=] PROPERTIES ${properties} WORKING_DIRECTORY [=[${folder}]=])\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
