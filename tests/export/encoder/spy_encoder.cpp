// A scripted encoder library with the six entry points, for tests of the binding and of the
// export. It encodes nothing: beEncodeChunk copies the samples' bytes to the output, the
// flush writes a fixed text, and the tag writers append a marker to the file. Built three
// times: whole, without beWriteInfoTag (TAVREL_SPY_WITHOUT_INFO_TAG) and without
// beWriteVBRHeader (TAVREL_SPY_WITHOUT_VBR_HEADER).
//
// Read at every call, from the environment:
//   TAVREL_SPY_LOG     file that receives one line per call (see spy_log.h), and one at load
//                      and unload of the library; none if unset
//   TAVREL_SPY_FAIL    "name" fails every call of that entry point, "name:N" its Nth call only
//   TAVREL_SPY_CHUNK   the chunk size beInitStream reports (default 1152, 0 allowed)
//   TAVREL_SPY_BUFFER  the output-buffer size it reports (default twice the chunk size, at
//                      least 16); an encode writes at most that many bytes
//   TAVREL_SPY_FLUSH   the bytes beDeinitStream writes (default "FLUSH", may be empty)
//   TAVREL_SPY_OVERSTATE  "name" or "name:N" as for TAVREL_SPY_FAIL: that call of beEncodeChunk
//                      or beDeinitStream fills the output buffer and reports one byte more than
//                      it holds, as a faulty encoder might
// A failing call returns kSpyFailure and does nothing else, but a failing beCloseStream still
// ends the stream: its result is the caller's to ignore.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "be_config.h"

namespace {

constexpr BE_ERR kSpyFailure = 0x5B1;
constexpr BE_ERR kSpyMisuse = 0x5B2;

std::string Env(const char* name, const char* otherwise = "") {
    const char* value = std::getenv(name);
    return value != nullptr ? value : otherwise;
}

std::uint32_t EnvNumber(const char* name, std::uint32_t otherwise) {
    const std::string text = Env(name);
    return text.empty() ? otherwise
                        : static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Spaces and percent signs escaped, so that a log line splits at spaces.
std::string Escape(const char* text) {
    if (text == nullptr) {
        return "(null)";
    }
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned>(*c));
            escaped += code;
        } else {
            escaped += *c;
        }
    }
    return escaped;
}

void Log(const std::string& line) {
    const std::string path = Env("TAVREL_SPY_LOG");
    if (path.empty()) {
        return;
    }
    if (std::FILE* log = std::fopen(path.c_str(), "ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

struct SpyStream {
    std::uint32_t chunk = 0;
    std::uint32_t buffer = 0;
};

// Made when the library is loaded and gone when it is unloaded; both are logged, the
// unload with the number of streams left open.
struct SpyState {
    std::map<std::string, unsigned> calls;
    std::map<HBE_STREAM, SpyStream> open;
    HBE_STREAM next = 0x51;

    SpyState() { Log("load"); }
    ~SpyState() { Log("unload open=" + std::to_string(open.size())); }
    SpyState(const SpyState&) = delete;
    SpyState& operator=(const SpyState&) = delete;
};

SpyState g_state;

SpyState& State() {
    return g_state;
}

// Whether the rule in `variable` ("name" or "name:N") names call number `call` of `name`.
bool RuleMatches(const char* variable, const std::string& name, unsigned call) {
    const std::string rule = Env(variable);
    if (rule == name) {
        return true;
    }
    const std::string prefix = name + ":";
    return rule.compare(0, prefix.size(), prefix) == 0 &&
           std::strtoul(rule.c_str() + prefix.size(), nullptr, 10) == call;
}

// Counts the call and tells whether the script fails it.
bool Fails(const std::string& name) {
    const unsigned call = ++State().calls[name];
    return RuleMatches("TAVREL_SPY_FAIL", name, call);
}

// Whether this call (already counted by Fails) reports more bytes than the buffer holds.
bool Overstates(const std::string& name) {
    return RuleMatches("TAVREL_SPY_OVERSTATE", name, State().calls[name]);
}

// Fills the whole buffer, as far as the caller's buffer really goes, and claims one byte more.
std::uint32_t OverstatedCount(std::uint8_t* output, std::uint32_t buffer) {
    std::memset(output, 'X', buffer);
    return buffer + 1;
}

std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    return hex;
}

std::string FileSize(const char* path) {
    std::error_code error;
    const auto size = path != nullptr ? std::filesystem::file_size(path, error) : 0;
    return path == nullptr || error ? "-1" : std::to_string(size);
}

BE_ERR AppendMarker(const char* path, const char* marker) {
    std::FILE* file = path != nullptr ? std::fopen(path, "ab") : nullptr;
    if (file == nullptr) {
        return kSpyMisuse;
    }
    std::fputs(marker, file);
    std::fclose(file);
    return BE_ERR_SUCCESSFUL;
}

std::string Result(BE_ERR result) {
    return " -> " + std::to_string(result);
}

}  // namespace

extern "C" {

TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beInitStream(const BE_CONFIG* config,
                                                              std::uint32_t* chunkSamples,
                                                              std::uint32_t* outputBufferSize,
                                                              HBE_STREAM* stream) {
    std::string line = "beInitStream config=" +
                       (config != nullptr ? Hex(config, sizeof(BE_CONFIG)) : std::string("(null)"));
    if (Fails("beInitStream")) {
        Log(line + Result(kSpyFailure));
        return kSpyFailure;
    }
    if (config == nullptr || chunkSamples == nullptr || outputBufferSize == nullptr ||
        stream == nullptr) {
        Log(line + Result(kSpyMisuse));
        return kSpyMisuse;
    }
    SpyStream opened;
    opened.chunk = EnvNumber("TAVREL_SPY_CHUNK", 1152);
    opened.buffer = EnvNumber("TAVREL_SPY_BUFFER", opened.chunk * 2 < 16 ? 16 : opened.chunk * 2);
    *chunkSamples = opened.chunk;
    *outputBufferSize = opened.buffer;
    *stream = State().next++;
    State().open.emplace(*stream, opened);
    Log(line + Result(BE_ERR_SUCCESSFUL) + " chunk=" + std::to_string(*chunkSamples) +
        " buffer=" + std::to_string(*outputBufferSize) + " stream=" + std::to_string(*stream));
    return BE_ERR_SUCCESSFUL;
}

TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beEncodeChunk(HBE_STREAM stream,
                                                               std::uint32_t sampleCount,
                                                               const std::int16_t* samples,
                                                               std::uint8_t* output,
                                                               std::uint32_t* written) {
    const std::string line = "beEncodeChunk stream=" + std::to_string(stream) +
                             " samples=" + std::to_string(sampleCount);
    if (Fails("beEncodeChunk")) {
        Log(line + Result(kSpyFailure));
        return kSpyFailure;
    }
    const auto found = State().open.find(stream);
    if (found == State().open.end() || sampleCount > found->second.chunk || output == nullptr ||
        written == nullptr || (sampleCount > 0 && samples == nullptr)) {
        Log(line + Result(kSpyMisuse));
        return kSpyMisuse;
    }
    const std::uint32_t buffer = found->second.buffer;
    const std::uint32_t bytes = sampleCount * 2 < buffer ? sampleCount * 2 : buffer;
    if (bytes > 0) {
        std::memcpy(output, samples, bytes);
    }
    *written = Overstates("beEncodeChunk") ? OverstatedCount(output, buffer) : bytes;
    Log(line + Result(BE_ERR_SUCCESSFUL) + " written=" + std::to_string(*written));
    return BE_ERR_SUCCESSFUL;
}

TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beDeinitStream(HBE_STREAM stream,
                                                                std::uint8_t* output,
                                                                std::uint32_t* written) {
    const std::string line = "beDeinitStream stream=" + std::to_string(stream);
    if (Fails("beDeinitStream")) {
        Log(line + Result(kSpyFailure));
        return kSpyFailure;
    }
    if (State().open.count(stream) == 0 || output == nullptr || written == nullptr) {
        Log(line + Result(kSpyMisuse));
        return kSpyMisuse;
    }
    std::string flush = Env("TAVREL_SPY_FLUSH", "FLUSH");
    flush.resize(std::min<std::size_t>(flush.size(), State().open[stream].buffer));
    std::memcpy(output, flush.data(), flush.size());
    *written = Overstates("beDeinitStream") ? OverstatedCount(output, State().open[stream].buffer)
                                            : static_cast<std::uint32_t>(flush.size());
    Log(line + Result(BE_ERR_SUCCESSFUL) + " written=" + std::to_string(*written));
    return BE_ERR_SUCCESSFUL;
}

TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beCloseStream(HBE_STREAM stream) {
    const bool wasOpen = State().open.erase(stream) == 1;
    const BE_ERR result = Fails("beCloseStream") ? kSpyFailure
                          : wasOpen              ? BE_ERR_SUCCESSFUL
                                                 : kSpyMisuse;
    Log("beCloseStream stream=" + std::to_string(stream) + Result(result));
    return result;
}

#ifndef TAVREL_SPY_WITHOUT_VBR_HEADER
TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beWriteVBRHeader(const char* mp3Path) {
    std::string line = "beWriteVBRHeader size=" + FileSize(mp3Path) + " path=" + Escape(mp3Path);
    const BE_ERR result =
        Fails("beWriteVBRHeader") ? kSpyFailure : AppendMarker(mp3Path, "VBRHEADER");
    Log(line + Result(result));
    return result;
}
#endif

#ifndef TAVREL_SPY_WITHOUT_INFO_TAG
TAVREL_ENCODER_EXPORT BE_ERR TAVREL_ENCODER_CALL beWriteInfoTag(HBE_STREAM stream,
                                                                const char* mp3Path) {
    std::string line = "beWriteInfoTag stream=" + std::to_string(stream) +
                       " size=" + FileSize(mp3Path) + " path=" + Escape(mp3Path);
    const BE_ERR result = Fails("beWriteInfoTag") ? kSpyFailure : AppendMarker(mp3Path, "INFOTAG");
    Log(line + Result(result));
    return result;
}
#endif

}  // extern "C"
