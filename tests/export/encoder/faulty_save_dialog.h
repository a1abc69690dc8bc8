// A Save dialog that fails on purpose: a forwarding wrapper around any dialog. An "Ask" that
// the plan fails answers false without showing the dialog, as a dialog that cannot be shown.
#pragma once

#include <memory>

#include "fault_plan.h"
#include "save_dialog.h"

namespace tavrel::testing {

class FaultySaveDialog final : public SaveDialog {
  public:
    FaultySaveDialog(std::shared_ptr<SaveDialog> dialog, std::shared_ptr<FaultPlan> plan)
        : m_dialog(std::move(dialog)), m_plan(std::move(plan)) {}
    bool Ask(FileNameBuffer& fileName) override {
        return !m_plan->Fails("Ask") && m_dialog->Ask(fileName);
    }

  private:
    std::shared_ptr<SaveDialog> m_dialog;
    std::shared_ptr<FaultPlan> m_plan;
};

}  // namespace tavrel::testing
