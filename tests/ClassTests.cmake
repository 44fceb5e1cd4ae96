# SPDX-License-Identifier: GPL-3.0-or-later
# Run after a test executable is linked (cmake -P): asks it for its test
# classes and writes OUTPUT, a ctest file with one entry LAYER.Class each, so
# that a class added to any tst_*.cpp gets its entry without a list to edit.
# Takes EXECUTABLE, LAYER, OUTPUT and ENVIRONMENT (a list, ';' as '|').
execute_process(COMMAND "${EXECUTABLE}" --classes
                OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --classes failed: ${status}")
endif()
string(REGEX MATCHALL "[^\n]+" classes "${listed}")
if(NOT classes)
    message(FATAL_ERROR "${EXECUTABLE} lists no test class")
endif()
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(text "")
foreach(class IN LISTS classes)
    set(test "${LAYER}.${class}")
    string(APPEND text "add_test([==[${test}]==] [==[${EXECUTABLE}]==])\n"
        "set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT "
        "[==[${environment};TALLYFOLD_TEST_CLASS=${class}]==])\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
# Unchanged text keeps its time stamp.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
