# tavrel_add_test(NAME name COMMAND target [args...]
#                 [ENVIRONMENT var=value...] [PROPERTIES prop value...])
# Registers a GoogleTest program of the project so that a skipped case shows as skipped in
# CTest's summary and a failed one as failed:
#   natively, every case is a CTest test of its own, "name.Suite.Case", listed when ctest runs;
#   in a cross build, the program runs once under the emulator (Wine) through
#   tools/gtest-outcome, as the test "name": skipped when a case skipped or when the emulator
#   for the program is missing (exit code 77), failed when any case failed.
# ENVIRONMENT and PROPERTIES (single values) are set on every test made.
function(tavrel_add_test)
    cmake_parse_arguments(arg "" "NAME" "COMMAND;ENVIRONMENT;PROPERTIES" ${ARGN})
    list(POP_FRONT arg_COMMAND target)

    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${arg_NAME}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/gtest-outcome ${CMAKE_CROSSCOMPILING_EMULATOR}
                         $<TARGET_FILE:${target}> ${arg_COMMAND})
        set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
        if(arg_ENVIRONMENT)
            set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        return()
    endif()

    gtest_discover_tests(${target}
        TEST_PREFIX ${arg_NAME}.
        EXTRA_ARGS ${arg_COMMAND}
        TEST_LIST ${arg_NAME}_TESTS
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30)
    if(arg_ENVIRONMENT OR arg_PROPERTIES)
        # The discovered tests exist only once ctest has read the discovery's include file; an
        # include file of our own, read after it, gives them their properties (a list value
        # such as ENVIRONMENT cannot pass through gtest_discover_tests).
        set(values)
        if(arg_ENVIRONMENT)
            string(APPEND values " ENVIRONMENT [==[${arg_ENVIRONMENT}]==]")
        endif()
        set(pairs ${arg_PROPERTIES})
        while(pairs)
            list(POP_FRONT pairs name value)
            string(APPEND values " ${name} [==[${value}]==]")
        endwhile()
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}_properties.cmake)
        file(WRITE ${file} "if(DEFINED ${arg_NAME}_TESTS)\n"
                           "  set_tests_properties(\${${arg_NAME}_TESTS} PROPERTIES${values})\n"
                           "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endif()
endfunction()
