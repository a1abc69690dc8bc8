# Installs the build into a fresh prefix, builds a C client with pkg-config against it, registers
# the installed module with the installed tool and runs the client and a shared script there.
# The Python package, imported by the given Python from the prefix, finds the installed client
# library without LD_LIBRARY_PATH.
# -DBUILD=... -DPREFIX=... -DLIBDIR=... -DSOURCE=... -DCC=... -DPYTHON=... -DPYTHON_DIR=...
file(REMOVE_RECURSE ${PREFIX})
set(ENV{XDG_CONFIG_HOME} ${PREFIX}/config)
# Not the machine's system-wide registry (an installed package's): only what this test registers.
set(ENV{XDG_CONFIG_DIRS} ${PREFIX}/system-config)
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
set(ENV{LD_LIBRARY_PATH} ${PREFIX}/${LIBDIR})

function(step name)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message(STATUS "${name}: ${out}${err}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${name} failed (${result})")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

step(install ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
foreach(file bin/tavrel-script bin/tavrel-regsvr ${LIBDIR}/tavrel/libtavrel.so
             ${PYTHON_DIR}/__init__.py ${PYTHON_DIR}/_location.py
             include/tavrel/client.h include/tavrel/tavrel_idl.h ${LIBDIR}/pkgconfig/tavrel.pc)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
step(flags pkg-config --cflags --libs tavrel)
separate_arguments(flags UNIX_COMMAND "${last_output}")
step(module pkg-config --variable=module tavrel)
string(STRIP "${last_output}" module)
step(compile ${CC} -std=c11 -Wall -Wextra -Werror -o ${PREFIX}/client ${SOURCE}/client.c ${flags})
step(register ${PREFIX}/bin/tavrel-regsvr ${module})
step(client ${PREFIX}/client)
step(script ${PREFIX}/bin/tavrel-script //nologo ${SOURCE}/../scripts/late_binding_errors.vbs)
if(PYTHON)
    step(python ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PYTHONDONTWRITEBYTECODE=1
         PYTHONPATH=${PREFIX}/${PYTHON_DIR}/.. ${PYTHON} ${SOURCE}/use_package.py)
    if(NOT last_output MATCHES "^${PREFIX}/")
        message(FATAL_ERROR "the Python package imported was not the installed one: ${last_output}")
    endif()
endif()
step(unregister ${PREFIX}/bin/tavrel-regsvr -u -s ${module})
