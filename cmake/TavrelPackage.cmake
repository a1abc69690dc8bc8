# The Debian package (tools/package-deb configures with TAVREL_PACKAGE=ON and the prefix /usr,
# then runs CPack's DEB generator): besides what `cmake --install` installs, the man pages, the
# example scripts (VBScript and Python), the package's documentation and a system-wide registry
# that names the installed module, so that an installed package needs no registration step.
include(GNUInstallDirs)

set(package_doc ${CMAKE_INSTALL_DATADIR}/doc/tavrel)
set(man_pages tavrel-script.1 tavrel-regsvr.1 tavrel-python.7)
set(compressed)
foreach(page IN LISTS man_pages)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/man/${page} > ${out}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page} VERBATIM)
    string(REGEX REPLACE ".*\\." "" section ${page})
    list(APPEND compressed_${section} ${out})
    list(APPEND compressed ${out})
endforeach()
# The changelog's entry names the project's version.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(tavrel_package_files ALL DEPENDS ${compressed} ${changelog})

install(FILES ${compressed_1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed_7} DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${package_doc})
install(FILES ${PROJECT_SOURCE_DIR}/tools/demo.vbs
              ${PROJECT_SOURCE_DIR}/tools/demo.py
              ${PROJECT_SOURCE_DIR}/tests/scripts/readme_example.vbs
              ${PROJECT_SOURCE_DIR}/tests/scripts/record_commands.vbs
        DESTINATION ${package_doc}/examples)

# The system-wide registry: the staged module registers itself into a registry of the
# package's, whose paths are then those of the installed module. World-readable, written by
# root only (it names code that every client loads).
install(CODE "
    set(stage \"\$ENV{DESTDIR}\")
    set(installed \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/tavrel/libtavrel.so\")
    set(config \"\${stage}/etc/xdg\")
    file(REMOVE_RECURSE \"\${config}/tavrel\")
    execute_process(
        COMMAND \${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=\${config} XDG_CONFIG_DIRS=/nonexistent
                $<TARGET_FILE:tavrel-regsvr> -s \"\${stage}\${installed}\"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR \"registering the staged module failed\")
    endif()
    file(REMOVE \"\${config}/tavrel/registry.lock\")
    file(READ \"\${config}/tavrel/registry\" text)
    # Every path that registration wrote (the module, its folder) as installed, without the stage.
    string(REPLACE \"\${stage}\${CMAKE_INSTALL_PREFIX}/\" \"\${CMAKE_INSTALL_PREFIX}/\" text \"\${text}\")
    string(FIND \"\${text}\" \"\${stage}\" staged)
    if(NOT staged EQUAL -1)
        message(FATAL_ERROR \"the system-wide registry names a staged path: \${text}\")
    endif()
    file(WRITE \"\${config}/tavrel/registry\" \"\${text}\")
    file(CHMOD \"\${stage}/etc\" \"\${config}\" \"\${config}/tavrel\" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(CHMOD \"\${config}/tavrel/registry\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
         WORLD_READ)
    message(STATUS \"System-wide registry: \${config}/tavrel/registry names \${installed}\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavrel developers <tavrel@tavrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records, plays and saves sound clips for automation clients")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tavrel.Record is an in-process automation object that records mono clips\n"
    "from the default sound input, keeps them under text keys, plays them on\n"
    "the default output and saves the last one as MP3. The package holds the\n"
    "module, the client library for C and C++ clients, the Python package\n"
    "tavrel (late binding with the call shape of Windows' Python COM clients),\n"
    "the script host tavrel-script, tavrel-regsvr, the headers, the pkg-config\n"
    "file and example scripts. A system-wide registry names the module, so that\n"
    "scripts create Tavrel.Record without a registration step.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python package needs Debian's python3; the module, the C client library and the script
# host do not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS python3)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The system-wide registry is a configuration file: an administrator's change survives an
# upgrade. The ldconfig trigger, for the client library, is what Debian's policy asks for; CPack
# also runs ldconfig from its own postinst and postrm, which lintian notes as redundant. prerm
# takes away the byte code Python may have written beside the Python package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles
                                       ${PROJECT_SOURCE_DIR}/packaging/triggers
                                       ${PROJECT_SOURCE_DIR}/packaging/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
