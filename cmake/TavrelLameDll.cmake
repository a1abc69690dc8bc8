# The real encoder library of the Windows builds: lame_enc.dll for this build's target, built
# once per build tree by tools/build-lame-dll from Debian's LAME source package (fetched once per
# source tree by tools/fetch-lame-source, which tools/install-deps runs). The DLL lands in
# ${TAVREL_LAME_DLL}; LAME's licence and its source package in ${TAVREL_LAME_DIST}.
set(TAVREL_LAME_WORK "${CMAKE_BINARY_DIR}/lame-dll")
set(TAVREL_LAME_DLL "${TAVREL_LAME_WORK}/lame_enc.dll")
set(TAVREL_LAME_DIST "${TAVREL_LAME_WORK}/dist")
add_custom_command(
    OUTPUT ${TAVREL_LAME_DLL}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/build-lame-dll ${TAVREL_MINGW_TRIPLET} ${TAVREL_LAME_WORK}
            ${TAVREL_LAME_DLL}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/build-lame-dll ${PROJECT_SOURCE_DIR}/tools/fetch-lame-source
            ${PROJECT_SOURCE_DIR}/tools/lame-dll/debian-source.list
            ${PROJECT_SOURCE_DIR}/tools/lame-dll/include-shim/Windef.h
    COMMENT "Building lame_enc.dll from Debian's LAME source (once per build tree)"
    VERBATIM)
add_custom_target(tavrel_lame_dll ALL DEPENDS ${TAVREL_LAME_DLL})
