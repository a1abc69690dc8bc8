# The server module (after the component, which it serves). Included from the top level.
#
# Written once for both platforms: object_map.cpp (the classes), module_exports.cpp (the four
# entry points) and the ATL-like layer (server/atl/, with CComModule's registration walk). Per
# platform:
#   Linux:   module_entry_posix.cpp (attach/detach as the shared object loads and unloads),
#            module_registration_posix.cpp + registry_script_record.cpp (the registry file).
#   Windows: DllMain (g_module.Init with the object map, the instance and LIBID_TAVRELLib;
#            DisableThreadLibraryCalls; g_module.Term), CComModule::UpdateRegistryFromResource
#            (the registrar with resource 101 and "%MODULE%"), CComModule::RegisterTypeLib and
#            UnRegisterTypeLib, the .rc resources and the .def file.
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
    target_include_directories(tavrel PRIVATE ${TAVREL_SERVER_DIR} ${TAVREL_SERVER_DIR}/posix)
    target_link_libraries(tavrel PRIVATE tavrel_component tavrel_atl tavrel_idl_typelib ${CMAKE_DL_LIBS})
    target_link_options(tavrel PRIVATE
        "LINKER:--version-script=${TAVREL_SERVER_DIR}/posix/tavrel.map" "LINKER:--no-undefined")
    set_target_properties(tavrel PROPERTIES CXX_VISIBILITY_PRESET hidden
                                            VISIBILITY_INLINES_HIDDEN ON
                                            LINK_DEPENDS ${TAVREL_SERVER_DIR}/posix/tavrel.map)
    tavrel_target_options(tavrel)
    # SaveRecord loads the encoder library from the module's own folder.
    tavrel_place_encoder_beside(tavrel)
else()
    include(${TAVREL_SERVER_DIR}/module_win32.cmake)
endif()

if(NOT WIN32)
    add_subdirectory(${TAVREL_SERVER_DIR}/client ${CMAKE_CURRENT_BINARY_DIR}/server/client)
endif()

if(NOT WIN32)
    # Installation: the module (loaded at run time, so beside the libraries, not among them),
    # the client library with its headers and pkg-config file.
    include(GNUInstallDirs)
    install(TARGETS tavrel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tavrel)
    if(TARGET tavrel_lame_enc)
        install(TARGETS tavrel_lame_enc LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tavrel)
    endif()
    install(TARGETS tavrel_client LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${TAVREL_SERVER_DIR}/client/include/tavrel/client.h
                  ${TAVREL_SERVER_DIR}/com/posix/com_platform.h
                  ${TAVREL_SERVER_DIR}/com/posix/com_base.h
                  ${TAVREL_SERVER_DIR}/com/posix/com_unknown.h
                  ${TAVREL_SERVER_DIR}/com/posix/com_typeinfo.h
                  ${TAVREL_SERVER_DIR}/com/posix/com_sync.h
                  ${TAVREL_GENERATED}/tavrel_idl.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavrel)
    file(RELATIVE_PATH TAVREL_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
         ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" TAVREL_PC_TO_PREFIX "${TAVREL_PC_TO_PREFIX}")
    configure_file(${TAVREL_SERVER_DIR}/tavrel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tavrel.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
