// A library loader that fails one step on purpose: a forwarding wrapper around any loader.
// "Load" fails as a library that cannot be loaded does (null, with a reason); "Find" as an
// export that is missing (null). Libraries it loads look up through the same plan.
#pragma once

#include <memory>
#include <string>

#include "fault_plan.h"
#include "library_loader.h"

namespace tavrel::testing {

inline constexpr const char* kInjectedLoadFailure = "a load failure injected by the test";

class FaultyLibraryLoader final : public LibraryLoader {
  public:
    FaultyLibraryLoader(std::shared_ptr<LibraryLoader> loader, std::shared_ptr<FaultPlan> plan)
        : m_loader(std::move(loader)), m_plan(std::move(plan)) {}
    using LibraryLoader::Load;
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName, std::string& error) override;

  private:
    std::shared_ptr<LibraryLoader> m_loader;
    std::shared_ptr<FaultPlan> m_plan;
};

}  // namespace tavrel::testing
