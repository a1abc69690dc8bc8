/*
 * Load asks the plan before it forwards, and wraps the library it gets so that later Find calls
 * ask the same plan; Find calls are therefore counted across all libraries together.
 */
#include "faulty_library_loader.h"

#include <utility>

namespace tavrel::testing {
namespace {

class FaultyLibrary final : public LoadedLibrary {
  public:
    FaultyLibrary(std::unique_ptr<LoadedLibrary> library, std::shared_ptr<FaultPlan> plan)
        : m_library(std::move(library)), m_plan(std::move(plan)) {}
    LibraryFunction Find(const char* name) override {
        return m_plan->Fails("Find") ? nullptr : m_library->Find(name);
    }

  private:
    std::unique_ptr<LoadedLibrary> m_library;
    std::shared_ptr<FaultPlan> m_plan;
};

}  // namespace

std::unique_ptr<LoadedLibrary> FaultyLibraryLoader::Load(const std::string& fileName,
                                                         std::string& error) {
    if (m_plan->Fails("Load")) {
        error = kInjectedLoadFailure;
        return nullptr;
    }
    auto library = m_loader->Load(fileName, error);
    // A real failure keeps the error as the inner loader left it. Wrapping null would make a later
    // Find call through it.
    if (!library) {
        return nullptr;
    }
    return std::make_unique<FaultyLibrary>(std::move(library), m_plan);
}

}  // namespace tavrel::testing
