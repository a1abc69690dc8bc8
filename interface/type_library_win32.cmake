# Windows: widl compiles the interface description into the type library the module carries
# (resource 1) and into "tavrel_idl.h"; tavrel_idl holds the GUID definitions.
include(TavrelWidl)
set(TAVREL_TYPE_LIBRARY ${TAVREL_GENERATED}/tavrel.tlb)
set(TAVREL_TYPE_LIBRARY ${TAVREL_TYPE_LIBRARY} PARENT_SCOPE)
tavrel_widl(IDL ${TAVREL_IDL} OUTPUT_DIR ${TAVREL_GENERATED} HEADER tavrel_idl.h
            TYPELIB tavrel.tlb)
add_custom_target(tavrel_type_library DEPENDS ${TAVREL_GENERATED}/tavrel_idl.h
                                              ${TAVREL_TYPE_LIBRARY})

add_library(tavrel_idl STATIC ${CMAKE_CURRENT_LIST_DIR}/guids_win32.cpp)
add_dependencies(tavrel_idl tavrel_type_library)
# SYSTEM: widl's interfaces have no virtual destructor, which -Wnon-virtual-dtor would report.
target_include_directories(tavrel_idl SYSTEM PUBLIC ${TAVREL_GENERATED})
target_include_directories(tavrel_idl PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrel_idl PUBLIC tavrel_com)
tavrel_target_options(tavrel_idl)
