# widl (Debian: mingw-w64-tools) for the Windows builds: a type library and a header from an
# interface description. Debian's mingw-w64 ships no .idl files, so the imports (oaidl.idl,
# ocidl.idl) come from Wine's (libwine-dev), and importlib("stdole2.tlb") from Wine's system
# folder (libwine). The 64-bit stdole2.tlb serves a 32-bit type library too.
find_program(TAVREL_WIDL NAMES ${TAVREL_MINGW_TRIPLET}-widl widl NO_CMAKE_FIND_ROOT_PATH)
find_path(TAVREL_WIDL_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(TAVREL_WIDL_STDOLE2_DIR stdole2.tlb
          PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/i386-linux-gnu/wine/i386-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
foreach(found TAVREL_WIDL TAVREL_WIDL_IDL_DIR TAVREL_WIDL_STDOLE2_DIR)
    if(NOT ${found})
        message(FATAL_ERROR "${found} not found: install Debian's mingw-w64-tools, libwine-dev "
                            "and wine64 (.ci/packages.txt), or set ${found}.")
    endif()
endforeach()

# tavrel_widl(IDL file OUTPUT_DIR dir HEADER name TYPELIB name)
# Compiles the IDL file for the target's pointer size (SYS_WIN64 or SYS_WIN32) into
# OUTPUT_DIR/HEADER and OUTPUT_DIR/TYPELIB.
function(tavrel_widl)
    cmake_parse_arguments(arg "" "IDL;OUTPUT_DIR;HEADER;TYPELIB" "" ${ARGN})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(machine -m64)
    else()
        set(machine -m32)
    endif()
    add_custom_command(
        OUTPUT ${arg_OUTPUT_DIR}/${arg_HEADER} ${arg_OUTPUT_DIR}/${arg_TYPELIB}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OUTPUT_DIR}
        COMMAND ${TAVREL_WIDL} ${machine} -I ${TAVREL_WIDL_IDL_DIR} -L ${TAVREL_WIDL_STDOLE2_DIR}
                -h -H ${arg_OUTPUT_DIR}/${arg_HEADER} -t -T ${arg_OUTPUT_DIR}/${arg_TYPELIB}
                ${arg_IDL}
        DEPENDS ${arg_IDL}
        COMMENT "widl: ${arg_TYPELIB} and ${arg_HEADER} from ${arg_IDL}"
        VERBATIM)
endfunction()
