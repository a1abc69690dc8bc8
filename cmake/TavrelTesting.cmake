# Labels: every test carries at least one of
#   unit      fast, in this process or with local programs only: `ctest -L unit` takes seconds
#   sound     on a private sound server (tools/sound-server; PulseAudio, or PipeWire when
#             TAVREL_SOUND_SERVER=pipewire)
#   wine      a test of a Windows build, under Wine
#   fuzz      the fuzz targets' corpus replayed
#   slow      longer than a few seconds (with its other labels, but never unit)
# and `threaded` where CI also runs it under ThreadSanitizer. A test given none of the first five
# is `unit` natively and `wine` in a cross build (tavrel_label_tests, at the end of each tests
# folder); one on a sound server is `sound`.

# The labels of a test that was given `labels`; `on_sound` is true when it uses a sound server.
function(tavrel_test_labels out labels on_sound)
    if(on_sound)
        list(APPEND labels sound)
    endif()
    if(CMAKE_CROSSCOMPILING)
        list(APPEND labels wine)
    endif()
    set(other_kinds ${labels})
    list(FILTER other_kinds INCLUDE REGEX "^(sound|wine|fuzz|slow)$")
    if(other_kinds)
        list(REMOVE_ITEM labels unit)
    else()
        list(APPEND labels unit)
    endif()
    list(REMOVE_DUPLICATES labels)
    set(${out} ${labels} PARENT_SCOPE)
endfunction()

# Gives the kind labels to the tests of the calling folder made with add_test (tavrel_add_test
# labels the GoogleTest cases it discovers): `unit` to one that has none natively, `wine` to
# each in a cross build.
function(tavrel_label_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} LABELS labels)
        if(NOT labels)
            set(labels)
        endif()
        tavrel_test_labels(labels "${labels}" FALSE)
        set_property(TEST ${test} PROPERTY LABELS ${labels})
    endforeach()
endfunction()

# tavrel_sound_server(FIXTURE name DIR dir [TONE_INPUT] [LABELS label...])
# A private sound server as the CTest fixture `name`: the tests name.start and name.stop start
# it in `dir` (with a 440 Hz tone as the default input when asked) and stop it by its PID.
function(tavrel_sound_server)
    cmake_parse_arguments(arg "TONE_INPUT" "FIXTURE;DIR" "LABELS" ${ARGN})
    set(script ${PROJECT_SOURCE_DIR}/tools/sound-server)
    set(tone)
    if(arg_TONE_INPUT)
        set(tone --tone-input)
    endif()
    add_test(NAME ${arg_FIXTURE}.start COMMAND ${script} start ${arg_DIR} ${tone})
    add_test(NAME ${arg_FIXTURE}.stop COMMAND ${script} stop ${arg_DIR})
    set_tests_properties(${arg_FIXTURE}.start PROPERTIES FIXTURES_SETUP ${arg_FIXTURE} TIMEOUT 60)
    set_tests_properties(${arg_FIXTURE}.stop PROPERTIES FIXTURES_CLEANUP ${arg_FIXTURE} TIMEOUT 60)
    tavrel_test_labels(labels "${arg_LABELS}" TRUE)
    set_property(TEST ${arg_FIXTURE}.start ${arg_FIXTURE}.stop PROPERTY LABELS ${labels})
    set_property(GLOBAL PROPERTY TAVREL_SOUND_SERVER_DIR_${arg_FIXTURE} ${arg_DIR})
endfunction()

# What a client needs to reach the server of fixture `fixture` (what `sound-server env` prints).
function(tavrel_sound_server_environment out fixture)
    get_property(dir GLOBAL PROPERTY TAVREL_SOUND_SERVER_DIR_${fixture})
    if(NOT dir)
        message(FATAL_ERROR "No sound server fixture ${fixture} (see tavrel_sound_server)")
    endif()
    set(${out}
        PULSE_SERVER=unix:${dir}/pulse.sock
        PULSE_CLIENTCONFIG=${dir}/client.conf
        PULSE_COOKIE=${dir}/cookie
        PULSE_RUNTIME_PATH=${dir}/runtime
        PULSE_STATE_PATH=${dir}/state
        PARENT_SCOPE)
endfunction()
# The server's own default devices, whatever the caller's environment names.
set(TAVREL_SOUND_SERVER_DEVICES "PULSE_SINK=unset:" "PULSE_SOURCE=unset:")

# tavrel_use_sound_server(FIXTURE name [EXCLUSIVE] TESTS test...)
# Puts tests made with add_test on the fixture's server: the fixture, its environment (added to
# what the test has), the label `sound`; with EXCLUSIVE one such test at a time (what one plays,
# another would record). tavrel_add_test does the same for its tests with SOUND_SERVER.
function(tavrel_use_sound_server)
    cmake_parse_arguments(arg "EXCLUSIVE" "FIXTURE" "TESTS" ${ARGN})
    tavrel_sound_server_environment(environment ${arg_FIXTURE})
    set_property(TEST ${arg_TESTS} PROPERTY FIXTURES_REQUIRED ${arg_FIXTURE})
    set_property(TEST ${arg_TESTS} APPEND PROPERTY ENVIRONMENT ${environment})
    set_property(TEST ${arg_TESTS} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 ${TAVREL_SOUND_SERVER_DEVICES})
    if(arg_EXCLUSIVE)
        set_property(TEST ${arg_TESTS} APPEND PROPERTY RESOURCE_LOCK ${arg_FIXTURE})
    endif()
    foreach(test IN LISTS arg_TESTS)
        get_test_property(${test} LABELS labels)
        if(NOT labels)
            set(labels)
        endif()
        tavrel_test_labels(labels "${labels}" TRUE)
        set_property(TEST ${test} PROPERTY LABELS ${labels})
    endforeach()
endfunction()

# tavrel_add_test(NAME name COMMAND target [args...] [LABELS label...]
#                 [SOUND_SERVER fixture [EXCLUSIVE]] [SLOW_CASES Suite.Case...]
#                 [ENVIRONMENT var=value...] [PROPERTIES prop value...])
# Registers a GoogleTest program of the project so that a skipped case shows as skipped in
# CTest's summary and a failed one as failed:
#   natively, every case is a CTest test of its own, "name.Suite.Case", listed when ctest runs;
#   in a cross build, the program runs once under the emulator (Wine) through
#   tools/gtest-outcome, as the test "name": skipped when a case skipped or when the emulator
#   for the program is missing (exit code 77), failed when any case failed.
# LABELS, SOUND_SERVER (as tavrel_use_sound_server), ENVIRONMENT and PROPERTIES (single values)
# apply to every test made; the SLOW_CASES are labelled `slow` instead of `unit`.
function(tavrel_add_test)
    cmake_parse_arguments(arg "EXCLUSIVE" "NAME;SOUND_SERVER"
                          "COMMAND;LABELS;SLOW_CASES;ENVIRONMENT;PROPERTIES" ${ARGN})
    list(POP_FRONT arg_COMMAND target)
    set(on_sound FALSE)
    if(arg_SOUND_SERVER)
        set(on_sound TRUE)
    endif()
    tavrel_test_labels(labels "${arg_LABELS}" ${on_sound})

    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${arg_NAME}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/gtest-outcome ${CMAKE_CROSSCOMPILING_EMULATOR}
                         $<TARGET_FILE:${target}> ${arg_COMMAND})
        set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
        if(arg_ENVIRONMENT)
            set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        set_property(TEST ${arg_NAME} PROPERTY LABELS ${labels})
        if(arg_SOUND_SERVER)
            set(exclusive)
            if(arg_EXCLUSIVE)
                set(exclusive EXCLUSIVE)
            endif()
            tavrel_use_sound_server(FIXTURE ${arg_SOUND_SERVER} ${exclusive} TESTS ${arg_NAME})
        endif()
        return()
    endif()

    gtest_discover_tests(${target}
        TEST_PREFIX ${arg_NAME}.
        EXTRA_ARGS ${arg_COMMAND}
        TEST_LIST ${arg_NAME}_TESTS
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30)
    # The discovered tests exist only once ctest has read the discovery's include file; an
    # include file of our own, read after it, gives them their properties (a list value such as
    # ENVIRONMENT cannot pass through gtest_discover_tests).
    set(environment ${arg_ENVIRONMENT})
    set(values " LABELS [==[${labels}]==]")
    if(arg_SOUND_SERVER)
        tavrel_sound_server_environment(server_environment ${arg_SOUND_SERVER})
        list(APPEND environment ${server_environment})
        string(APPEND values " FIXTURES_REQUIRED [==[${arg_SOUND_SERVER}]==]"
                             " ENVIRONMENT_MODIFICATION [==[${TAVREL_SOUND_SERVER_DEVICES}]==]")
        if(arg_EXCLUSIVE)
            string(APPEND values " RESOURCE_LOCK [==[${arg_SOUND_SERVER}]==]")
        endif()
    endif()
    if(environment)
        string(APPEND values " ENVIRONMENT [==[${environment}]==]")
    endif()
    set(pairs ${arg_PROPERTIES})
    while(pairs)
        list(POP_FRONT pairs name value)
        string(APPEND values " ${name} [==[${value}]==]")
    endwhile()
    set(slow_labels ${labels} slow)
    list(REMOVE_ITEM slow_labels unit)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}_properties.cmake)
    file(WRITE ${file} "if(DEFINED ${arg_NAME}_TESTS)\n"
                       "  set_tests_properties(\${${arg_NAME}_TESTS} PROPERTIES${values})\n")
    foreach(case IN LISTS arg_SLOW_CASES)
        file(APPEND ${file}
             "  list(FIND ${arg_NAME}_TESTS [==[${arg_NAME}.${case}]==] found)\n"
             "  if(NOT found EQUAL -1)\n"
             "    set_tests_properties([==[${arg_NAME}.${case}]==] PROPERTIES LABELS [==[${slow_labels}]==])\n"
             "  endif()\n")
    endforeach()
    file(APPEND ${file} "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
