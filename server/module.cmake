# The server module (after the component, which it serves). Included from the top level.
set(TAVREL_SERVER_DIR ${CMAKE_CURRENT_LIST_DIR})

if(NOT WIN32)
    # libtavrel.so: the module logic written once (object map, entry points) with this system's
    # attach/detach and registration. Exactly the four entry points are exported.
    add_library(tavrel SHARED
        ${TAVREL_SERVER_DIR}/object_map.cpp
        ${TAVREL_SERVER_DIR}/module_exports.cpp
        ${TAVREL_SERVER_DIR}/module_entry_posix.cpp
        ${TAVREL_SERVER_DIR}/module_registration_posix.cpp
        ${TAVREL_SERVER_DIR}/registry_script_record.cpp)
    target_include_directories(tavrel PRIVATE ${TAVREL_SERVER_DIR})
    target_link_libraries(tavrel PRIVATE tavrel_component tavrel_atl tavrel_idl_typelib ${CMAKE_DL_LIBS})
    target_link_options(tavrel PRIVATE
        "LINKER:--version-script=${TAVREL_SERVER_DIR}/posix/tavrel.map" "LINKER:--no-undefined")
    set_target_properties(tavrel PROPERTIES CXX_VISIBILITY_PRESET hidden
                                            VISIBILITY_INLINES_HIDDEN ON
                                            LINK_DEPENDS ${TAVREL_SERVER_DIR}/posix/tavrel.map)
    tavrel_target_options(tavrel)
endif()

if(NOT WIN32)
    add_subdirectory(${TAVREL_SERVER_DIR}/client ${CMAKE_CURRENT_BINARY_DIR}/server/client)
endif()
