/*
 * Loads libraries through the platform's loader, from swapped paths where a redirect exists, and
 * wraps each in a recorder that writes its look-ups to a list shared with the loader.
 */
#include "library_redirect.h"

#include "encoder_library.h"

namespace tavrel::testing {

const char* const kSpyEncoder = TAVREL_SPY_ENCODER;
const char* const kSpyEncoderWithoutInfoTag = TAVREL_SPY_ENCODER_NO_INFO_TAG;
const char* const kSpyEncoderWithoutVbrHeader = TAVREL_SPY_ENCODER_NO_VBR_HEADER;

namespace {

class RecordingLibrary final : public LoadedLibrary {
  public:
    RecordingLibrary(std::unique_ptr<LoadedLibrary> library,
                     std::shared_ptr<std::vector<std::string>> lookups)
        : m_library(std::move(library)), m_lookups(std::move(lookups)) {}

    LibraryFunction Find(const char* name) override {
        // A null name is logged as "(null)", since a std::string cannot be built from a null
        // pointer; the library still gets the null.
        m_lookups->push_back(name != nullptr ? name : "(null)");
        return m_library->Find(name);
    }

  private:
    std::unique_ptr<LoadedLibrary> m_library;
    std::shared_ptr<std::vector<std::string>> m_lookups;
};

}  // namespace

RedirectingLibraryLoader::RedirectingLibraryLoader(std::map<std::string, std::string> redirects)
    : m_redirects(std::move(redirects)), m_platform(MakePlatformLibraryLoader()) {}

std::unique_ptr<LoadedLibrary> RedirectingLibraryLoader::Load(const std::string& fileName,
                                                              std::string& error) {
    // Logged before the redirect and the load, so the list holds the requested name, even for a
    // load that fails.
    loads.push_back(fileName);
    const auto redirect = m_redirects.find(fileName);
    auto library =
        m_platform->Load(redirect == m_redirects.end() ? fileName : redirect->second, error);
    // A recorder around null would crash in Find.
    if (!library) {
        return nullptr;
    }
    return std::make_unique<RecordingLibrary>(std::move(library), lookups);
}

// m_loader is declared before m_replacement, so it exists when the replacement takes it.
ScopedEncoderRedirect::ScopedEncoderRedirect(const std::string& path)
    : m_loader(std::make_shared<RedirectingLibraryLoader>(
          std::map<std::string, std::string>{{kEncoderLibraryName, path}})),
      m_replacement(LibraryLoaderSeam(), m_loader) {}

ScopedEncoderRedirect::~ScopedEncoderRedirect() = default;

}  // namespace tavrel::testing
