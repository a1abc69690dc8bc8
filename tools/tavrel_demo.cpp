// The component at work: records a few seconds from the default input under a key, plays the
// clip back on the default output, and reports what it did.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "com_platform.h"
#include "record.h"

namespace {

class OwnedBstr {
  public:
    explicit OwnedBstr(const std::u16string& text)
        : m_text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {}
    ~OwnedBstr() { SysFreeString(m_text); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    operator BSTR() const { return m_text; }

  private:
    BSTR m_text;
};

void Report(const tavrel::Clip& clip) {
    double sum = 0.0;
    int crossings = 0;
    for (std::int32_t i = 0; i < clip.count; ++i) {
        const double s = clip.samples[static_cast<std::size_t>(i)];
        sum += s * s;
        if (i > 0) {
            crossings += (clip.samples[static_cast<std::size_t>(i - 1)] < 0) != (s < 0) ? 1 : 0;
        }
    }
    const double seconds = clip.count / 32000.0;
    const double rms = clip.count > 0 ? std::sqrt(sum / clip.count) : 0.0;
    std::printf("stored clip \"%s\": %d samples (%.2f s), level %.0f RMS, about %.0f Hz\n",
                clip.key.c_str(), clip.count, seconds, rms,
                seconds > 0 ? crossings / 2.0 / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    // The component with its standalone wrapper, which supplies IUnknown; it lives on the stack.
    tavrel::atl::CComObject<tavrel::CRecord> record;
    const OwnedBstr key(u"demo");

    std::printf("recording %.1f s from the default input under the key \"demo\"...\n", seconds);
    record.StartRecord(key);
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
    const std::string error = record.Engine().GetErrorText();
    if (!error.empty()) {
        std::fprintf(stderr, "playback failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("played back in %.2f s\n", played);
    return 0;
}
