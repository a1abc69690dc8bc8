# The README shows the example script exactly as the tests run it.
#
#   cmake -DREADME=README.md -DEXAMPLE=tests/scripts/readme_example.vbs -P check_readme_example.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "```vbscript\n${example}```" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show ${EXAMPLE} as it is (in a vbscript block)")
endif()
