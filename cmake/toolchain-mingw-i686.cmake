# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TAVREL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# Doubles in SSE2 registers, as on x86-64: the x87 unit keeps intermediate results in 80 bits,
# which rounds sample scaling differently from the other builds (and differently again wherever
# the compiler spills a register). Windows itself has required SSE2 since Windows 8.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
