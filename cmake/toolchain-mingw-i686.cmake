# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TAVREL_MINGW_TRIPLET i686-w64-mingw32)
# Double arithmetic in SSE2 registers, as on every other build: x87's extended precision makes a
# result depend on where the compiler spills, so the sample fitting's roundings would differ
# from build to build (tools/build-lame-dll builds LAME likewise). Every processor that runs a
# supported Windows has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
