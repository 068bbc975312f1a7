# Runs the structure check over the tree of planted faults: it must fail and name exactly the
# lines planted.expected lists (so neither a comment nor an allowed place is reported, and no
# planted line is missed).
# Use: cmake -DCHECK=<script> -DROOT=<tree> -DEXPECTED=<file> -P expect_planted.cmake
execute_process(COMMAND ${CHECK} ${ROOT} OUTPUT_VARIABLE found ERROR_VARIABLE notes
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 1 OR NOT found STREQUAL expected)
  message(FATAL_ERROR "The structure check over ${ROOT} ended with ${status} (1 expected) and "
    "found:\n${found}${notes}\nexpected:\n${expected}")
endif()
