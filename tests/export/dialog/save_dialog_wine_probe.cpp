// Shows the real Save dialog once, for a test that answers it from outside:
//   save_dialog_wine_probe DEFAULT_NAME
// prints "chosen:PATH" and exits 0 when a path was chosen, prints "cancelled" and exits 1 when
// the dialog was cancelled; exits 2 on a wrong command line.
#include <cstdio>

#include "save_dialog.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: save_dialog_wine_probe DEFAULT_NAME\n", stderr);
        return 2;
    }
    tavrel::FileNameBuffer fileName{};
    tavrel::SetDefaultName(fileName, argv[1]);
    const bool chosen = tavrel::AskSavePath(fileName);
    if (chosen) {
        std::printf("chosen:%s\n", fileName.data());
    } else {
        std::puts("cancelled");
    }
    std::fflush(stdout);
    return chosen ? 0 : 1;
}
