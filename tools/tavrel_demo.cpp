// The component at work: records a few seconds from the default input under a key, plays the
// clip back on the default output, saves it as MP3 through the Save dialog, and reports what it
// did. Usage: tavrel-demo [seconds] [--save-to PATH] (PATH answers the dialog instead of the
// user).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "com_platform.h"
#include "record.h"
#include "save_dialog.h"

namespace {

// Owns one BSTR for its whole lifetime. Copying is deleted because two owners would free the same
// string twice.
class OwnedBstr {
public:
    // The length is passed explicitly, so the text does not depend on a terminator. The cast
    // relies on OLECHAR being 16 bits wide, like char16_t.
    explicit OwnedBstr(const std::u16string& text)
        : m_text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {}
    ~OwnedBstr() { SysFreeString(m_text); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    // Lends the string without giving it up: a callee must not free it, and the pointer is dead
    // once this object is destroyed.
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

// Estimates pitch from sign changes, two per cycle of a plain tone: 1760 crossings in 2 s give
// 1760 / 2 / 2 = 440 Hz. Noise or rich sound makes the figure only rough.
void Report(const tavrel::Clip& clip) {
    double sum = 0.0;
    int crossings = 0;
    for (std::int32_t i = 0; i < clip.count; ++i) {
        const double s = clip.samples[static_cast<std::size_t>(i)];
        sum += s * s;
        if (i > 0) {
            // Zero counts as positive, so -1, 0, 1 is one crossing, not two.
            crossings += (clip.samples[static_cast<std::size_t>(i - 1)] < 0) != (s < 0) ? 1 : 0;
        }
    }
    // Takes 32000 samples as one second, so 64000 samples print as 2.00 s. An empty clip gives 0
    // here, which the checks below keep out of the divisions.
    const double seconds = clip.count / 32000.0;
    const double rms = clip.count > 0 ? std::sqrt(sum / clip.count) : 0.0;
    std::printf("stored clip \"%s\": %d samples (%.2f s), level %.0f RMS, about %.0f Hz\n",
                clip.key.c_str(), clip.count, seconds, rms,
                seconds > 0 ? crossings / 2.0 / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3.0;
    std::string saveTo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save-to") == 0 && i + 1 < argc) {
            saveTo = argv[++i];
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    // Watch the dialog's answer, to report the file that was written.
    std::string chosen;
    // Captures saveTo and chosen by reference, so both must outlive every call of the handler.
    tavrel::SetSaveDialog([&](tavrel::FileNameBuffer& name) {
        bool confirmed = true;
        if (saveTo.empty()) {
            confirmed = tavrel::ShowPlatformSaveDialog(name);
        } else {
            tavrel::SetDefaultName(name, saveTo);
        }
        // An empty string stands for a cancelled dialog, the same state as a handler that was
        // never called; the end of main tests for it.
        chosen = confirmed ? name.data() : "";
        return confirmed;
    });
    // The component as a client in this process gets it: through its creator, one reference.
    IRecord* object = nullptr;
    if (FAILED((tavrel::atl::CComCreator<tavrel::atl::CComObject<tavrel::CRecord>>::CreateInstance(
            nullptr, IID_IRecord, reinterpret_cast<void**>(&object))))) {
        std::fprintf(stderr, "could not create the component\n");
        return 1;
    }
    // Takes over the reference from creation, so each return below releases it exactly once.
    const std::unique_ptr<IRecord, void (*)(IRecord*)> owner(object,
                                                             [](IRecord* p) { p->Release(); });
    // The downcast holds because the creator above was instantiated for CRecord. The reference
    // adds no count and is valid only while owner lives.
    tavrel::CRecord& record = *static_cast<tavrel::CRecord*>(object);
    const OwnedBstr key(u"demo");

    std::printf("recording %.1f s from the default input under the key \"demo\"...\n", seconds);
    record.StartRecord(key);
    // Success is judged by the engine's state, not by what StartRecord returns.
    if (!record.Engine().IsRecording()) {
        std::fprintf(stderr, "could not record: %s\n", record.Engine().GetErrorText().c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    record.StopRecord();
    const tavrel::Clip* clip = record.FindClip("demo");
    if (clip == nullptr || clip->count == 0) {
        std::fprintf(stderr, "nothing was recorded: %s\n", record.Engine().GetErrorText().c_str());
        return 1;
    }
    Report(*clip);

    std::printf("playing it back on the default output...\n");
    const auto start = std::chrono::steady_clock::now();
    record.PlayRecord(key);
    while (record.Engine().IsPlaying()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double played =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // IsPlaying turning false ends the wait on failure too, so the error text tells the two apart.
    const std::string playError = record.Engine().GetErrorText();
    if (!playError.empty()) {
        std::fprintf(stderr, "playback failed: %s\n", playError.c_str());
        return 1;
    }
    std::printf("played back in %.2f s\n", played);

    std::printf("saving it as MP3 (default name demo.mp3)...\n");
    record.SaveRecord(OwnedBstr(u"demo.mp3"));
    std::error_code ignored;
    // Cancelling still exits with 0; only a chosen file that is missing or empty exits with 1.
    if (chosen.empty()) {
        std::printf("not saved: the Save dialog was cancelled or could not be shown\n");
    } else if (std::filesystem::is_regular_file(chosen, ignored) &&
               std::filesystem::file_size(chosen, ignored) > 0) {
        std::printf("wrote %s (%ju bytes)\n", chosen.c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(chosen, ignored)));
    } else {
        std::fprintf(stderr, "nothing was written to %s (no encoder library?)\n", chosen.c_str());
        return 1;
    }
    return 0;
}
