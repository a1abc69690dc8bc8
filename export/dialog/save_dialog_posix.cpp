// The Save dialog on Linux: graphical when a display is present, else on the terminal.
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "local_dialog_texts.h"
#include "save_dialog.h"
#include "terminal_prompt.h"
#include "zenity_dialog.h"

namespace tavrel {

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

class PosixSaveDialog final : public SaveDialog {
  public:
    bool Ask(FileNameBuffer& fileName) override {
        const LocalDialogTexts texts = UserDialogTexts();
        std::string whyNotGraphical;
        if (HasDisplay()) {
            GraphicalAnswer answer = AskSavePathGraphically(fileName, texts);
            switch (answer.outcome) {
                case GraphicalOutcome::kChosen:
                    return true;
                case GraphicalOutcome::kCancelled:
                    return false;
                case GraphicalOutcome::kUnavailable:
                    // Not installed, or no display behind DISPLAY: the terminal is the next best
                    // dialog, and tells the user why it came instead.
                    whyNotGraphical = std::move(answer.whyUnavailable);
                    break;
            }
        }
        return AskSavePathOnTerminal(fileName, texts, whyNotGraphical);
    }
};

}  // namespace

std::shared_ptr<SaveDialog> MakePlatformSaveDialog() {
    return std::make_shared<PosixSaveDialog>();
}

}  // namespace tavrel
