# The Windows programs of a cross build run under Wine: CTest starts them through
# tools/wine-run, in a Wine prefix of the build tree that is made on first use.
set(TAVREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix"
    CACHE PATH "Wine prefix in which the Windows test programs run")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${PROJECT_SOURCE_DIR}/tools/wine-run;--prefix=${TAVREL_WINEPREFIX}")
endif()
