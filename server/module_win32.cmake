# Tavrel.DLL: the module logic written once, with DllMain, the platform's registrar and OLE
# Automation for registration, the resources, the four entry points at ordinals 1 to 4 and
# DllInstall (per-user registration) by name.
add_library(tavrel SHARED
    ${TAVREL_SERVER_DIR}/object_map.cpp
    ${TAVREL_SERVER_DIR}/module_exports.cpp
    ${TAVREL_SERVER_DIR}/module_entry_win32.cpp
    ${TAVREL_SERVER_DIR}/module_registration_win32.cpp
    ${TAVREL_SERVER_DIR}/module_install_win32.cpp
    ${TAVREL_SERVER_DIR}/resources/tavrel.rc
    ${TAVREL_SERVER_DIR}/tavrel.def)
target_include_directories(tavrel PRIVATE ${TAVREL_SERVER_DIR} ${TAVREL_SERVER_DIR}/win32
                                          ${TAVREL_GENERATED})
target_link_libraries(tavrel PRIVATE tavrel_component tavrel_atl tavrel_idl
                                     ole32 oleaut32 uuid winmm comdlg32)
# __stdcall names (DllGetClassObject@12 on x86) match the undecorated names of the .def file.
target_link_options(tavrel PRIVATE "LINKER:--enable-stdcall-fixup")
set_target_properties(tavrel PROPERTIES OUTPUT_NAME Tavrel PREFIX "" SUFFIX .DLL)
# windres reads the type library and the registry script as raw data.
set_source_files_properties(${TAVREL_SERVER_DIR}/resources/tavrel.rc PROPERTIES OBJECT_DEPENDS
    "${TAVREL_TYPE_LIBRARY};${TAVREL_SERVER_DIR}/resources/tavrel.rgs;${PROJECT_SOURCE_DIR}/interface/resource.h;${TAVREL_GENERATED}/tavrel_version.h")
add_dependencies(tavrel tavrel_type_library)
tavrel_target_options(tavrel)
