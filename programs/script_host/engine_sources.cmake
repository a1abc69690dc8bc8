# The script engine's sources, for tavrel_script_engine (CMakeLists.txt beside this file).
target_sources(tavrel_script_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/script_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_stack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_constants.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_lexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_dates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_conversions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_operators.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_errors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_builtin_arguments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_host_arguments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_string_builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_number_builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_date_builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_format_builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_message_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_user_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_interpreter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_statements.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_classes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_arrays.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_evaluation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_object_calls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_host_objects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_native_object.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_host_objects_factory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_dictionary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_text_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_wscript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_file_system.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_drives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_network.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_child_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_child_pipes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_shell.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_regexp.cpp)

# VBScript.RegExp matches with PCRE2's 16-bit library, on the text's own UTF-16.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVREL_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
target_link_libraries(tavrel_script_engine PRIVATE PkgConfig::TAVREL_PCRE2)
