# The module needs only DLLs that every Windows system has: the compiler's runtime (libgcc,
# libstdc++, winpthread) is linked in. A missing runtime DLL fails silently at load time.
#
#   cmake -DOBJDUMP=... -DMODULE=Tavrel.DLL -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
set(system_dlls kernel32.dll user32.dll advapi32.dll msvcrt.dll ole32.dll oleaut32.dll
                winmm.dll comdlg32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed: ${status}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "${MODULE}: no imports found in the output of objdump")
endif()
foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    message(STATUS "imports ${dll}")
    if(NOT dll IN_LIST system_dlls)
        message(SEND_ERROR "${MODULE} imports ${dll}, which is not a system DLL")
    endif()
endforeach()
