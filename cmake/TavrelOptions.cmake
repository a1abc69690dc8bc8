# Warnings and sanitizers for the project's own targets.
function(tavrel_target_options target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
        if(TAVREL_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                 -Wsign-conversion -Wnon-virtual-dtor)
        if(TAVREL_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

if(TAVREL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(TAVREL_TSAN)
    if(TAVREL_SANITIZE)
        message(FATAL_ERROR "TAVREL_TSAN and TAVREL_SANITIZE cannot share a build")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# 32-bit Windows: double arithmetic in SSE2 registers, as on every other target. The x87 unit's
# wider intermediate results round the sample scaling differently from the plain computation
# (and from the other platforms); tools/build-lame-dll builds LAME likewise. Every processor a
# current Windows runs on has SSE2.
if(MINGW AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
    add_compile_options(-msse2 -mfpmath=sse)
endif()
