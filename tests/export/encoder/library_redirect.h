// Test loaders over the platform's: chosen file names are loaded from chosen paths, and every
// look-up by name in a library loaded through it is recorded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library_loader.h"

namespace tavrel::testing {

// Where the spy encoder libraries were built.
extern const char* const kSpyEncoder;
extern const char* const kSpyEncoderWithoutInfoTag;
extern const char* const kSpyEncoderWithoutVbrHeader;

class RedirectingLibraryLoader final : public LibraryLoader {
  public:
    explicit RedirectingLibraryLoader(std::map<std::string, std::string> redirects = {});
    using LibraryLoader::Load;
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName, std::string& error) override;

    // The names asked for, in order.
    std::vector<std::string> loads;
    // The names looked up, in order, in any library this loader loaded.
    std::shared_ptr<std::vector<std::string>> lookups =
        std::make_shared<std::vector<std::string>>();

  private:
    std::map<std::string, std::string> m_redirects;
    std::shared_ptr<LibraryLoader> m_platform;
};

// While it lives, the current loader loads the encoder library's name from `path`.
class ScopedEncoderRedirect {
  public:
    explicit ScopedEncoderRedirect(const std::string& path);
    ~ScopedEncoderRedirect();
    ScopedEncoderRedirect(const ScopedEncoderRedirect&) = delete;
    ScopedEncoderRedirect& operator=(const ScopedEncoderRedirect&) = delete;

    RedirectingLibraryLoader& loader() { return *m_loader; }

  private:
    std::shared_ptr<RedirectingLibraryLoader> m_loader;
    ScopedReplacement<LibraryLoader> m_replacement;
};

}  // namespace tavrel::testing
