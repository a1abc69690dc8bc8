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

# The fuzz build: every library is instrumented for the fuzzer's coverage; only the targets
# link the fuzzer's driver (tavrel_add_fuzz_target, tests/fuzz).
if(TAVREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVREL_FUZZ needs clang (cmake --preset fuzz)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
