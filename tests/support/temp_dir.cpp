#include "temp_dir.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>

namespace tavrel::testing {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    // A name no other process took: create_directory fails on one that exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto path =
            base / ("tavrel-test-" + std::to_string(stamp) + "-" +
                    std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(path)) {
            // The real path, as the current folder and the platform report it.
            m_path = std::filesystem::canonical(path);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tavrel::testing
