# Each layer's library links alone with the libraries it declares: a shared object made of its
# whole archive and linked with --no-undefined fails the build when the library needs a symbol
# that it does not define and that none of its declared libraries does (such as one that only a
# layer above it defines).
function(tavrel_add_link_checks)
    set(empty ${PROJECT_BINARY_DIR}/link-check/empty.cpp)
    file(WRITE ${empty} "// The whole archive under test is all this library holds.\n")
    foreach(library IN LISTS ARGN)
        if(NOT TARGET ${library})
            continue()
        endif()
        set(check tavrel_link_check_${library})
        add_library(${check} SHARED ${empty})
        target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
        target_link_options(${check} PRIVATE "LINKER:--no-undefined")
        set_target_properties(${check} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link-check)
    endforeach()
endfunction()
