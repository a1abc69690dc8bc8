/*
 * Points the two XDG configuration variables at a new temporary folder, and on destruction
 * restores them and deletes the folder. The environment belongs to the whole process, so objects
 * that overlap must end in reverse order.
 */
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "server_module.h"

namespace tavrel::testing {

PrivateRegistry::PrivateRegistry() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrel-registry-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_folder = pattern;
    if (const char* previous = getenv("XDG_CONFIG_HOME")) {
        // Copied at once, because the setenv below may invalidate the pointer. The flag tells a
        // variable set to empty text from one not set.
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    // No system-wide registry of the machine's: one of the test's own, empty unless it writes it.
    if (const char* previous = getenv("XDG_CONFIG_DIRS")) {
        m_previousDirs = previous;
        m_hadPreviousDirs = true;
    }
    const std::string system = m_folder + "/system";
    setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
}

PrivateRegistry::~PrivateRegistry() {
    if (m_hadPrevious) {
        setenv("XDG_CONFIG_HOME", m_previous.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    if (m_hadPreviousDirs) {
        setenv("XDG_CONFIG_DIRS", m_previousDirs.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_DIRS");
    }
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

}  // namespace tavrel::testing
