# A test that reads the RUNPATH and RPATH of every program and shared library the build makes
# and refuses an empty or relative entry: the dynamic loader reads those against the current
# folder, so a library planted there would be loaded into the program.
function(_tavrel_collect_binaries directory out)
    set(files ${${out}})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            list(APPEND files "$<TARGET_FILE:${target}>")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _tavrel_collect_binaries(${subdirectory} files)
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tavrel_add_runpath_check)
    find_program(TAVREL_READELF NAMES readelf ${CMAKE_READELF} REQUIRED)
    set(binaries "")
    _tavrel_collect_binaries(${PROJECT_SOURCE_DIR} binaries)
    set(list_file ${PROJECT_BINARY_DIR}/runpath-check/binaries-$<CONFIG>.txt)
    file(GENERATE OUTPUT ${list_file} CONTENT "$<JOIN:${binaries},\n>\n")
    add_test(NAME tavrel_runpath_check
             COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DREADELF=${TAVREL_READELF}
                     -P ${PROJECT_SOURCE_DIR}/cmake/check_runpath.cmake)
    set_tests_properties(tavrel_runpath_check PROPERTIES LABELS unit)
endfunction()
