#include "temp_dir.h"

#include <atomic>
#include <chrono>
#include <random>

namespace tavrel::testing {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_path = std::filesystem::temp_directory_path() /
             ("tavrel-test-" + std::to_string(stamp) + "-" +
              std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tavrel::testing
