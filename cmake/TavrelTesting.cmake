# tavrel_add_test(NAME name COMMAND target [args...] [add_test options...])
# add_test for the project's test programs. In a cross build the program runs under the
# emulator (Wine); its exit code 77 means the emulator for the program is missing: skipped.
function(tavrel_add_test)
    cmake_parse_arguments(arg "" "NAME" "" ${ARGN})
    add_test(${ARGN})
    if(CMAKE_CROSSCOMPILING)
        set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endfunction()
