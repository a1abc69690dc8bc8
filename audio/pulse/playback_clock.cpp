#include "playback_clock.h"

#include <algorithm>

namespace tavrel::pulse {
namespace {

constexpr std::uint64_t kUsecPerSecond = 1000000;

}  // namespace

void PlaybackClock::Start(std::uint32_t length) {
    m_length = length;
    m_written = 0;
    m_running = false;
    m_counting = false;
    m_runSince = 0;
    m_ranFor = 0;
    m_drained = false;
    m_heardKnown = false;
    m_heardAt = 0;
    m_anchor = Anchor{};
    m_played = 0;
}

void PlaybackClock::AddWritten(std::uint32_t count) {
    m_written = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(m_written) + count, m_length));
}

// The time the stream runs uncorked bounds what it can have played: counted from before the
// uncork is asked until after the cork is done.
void PlaybackClock::Uncorking() {
    m_running = true;
    if (!m_counting) {
        m_counting = true;
        m_runSince = m_time.Now();
    }
}

void PlaybackClock::Corking() {
    m_running = false;
}

void PlaybackClock::Corked() {
    if (!m_counting) {
        return;
    }
    const std::uint64_t now = m_time.Now();
    if (now > m_runSince) {
        m_ranFor += now - m_runSince;
    }
    m_counting = false;
    m_runSince = 0;
}

void PlaybackClock::DrainAcknowledged() {
    m_drained = true;
    m_heardKnown = false;
    m_heardAt = m_time.Now();
}

void PlaybackClock::DrainUnacknowledged() {
    m_drained = true;
    m_heardKnown = true;
    const std::uint64_t rest = m_written > m_played ? m_written - m_played : 0;
    m_heardAt = m_time.Now() + BytesToUsec(rest);
}

void PlaybackClock::TakeTiming(const ServerTiming& timing) {
    if (timing.readIndexCorrupt) {
        return;
    }
    Anchor anchor;
    anchor.valid = true;
    anchor.at = m_time.Now();
    anchor.read = timing.readIndex > 0 ? static_cast<std::uint64_t>(timing.readIndex) : 0;
    // A corked stream's bytes in the sink are heard (or were rewound out of what was taken).
    const std::uint64_t latency = m_running ? UsecToBytes(timing.sinkUsec) : 0;
    anchor.played = anchor.read > latency ? anchor.read - latency : 0;
    anchor.playing = timing.playing && m_running;
    if (anchor.playing) {
        // The information is one transport delay old.
        anchor.played += UsecToBytes(timing.transportUsec);
    }
    m_anchor = anchor;
    if (m_drained && !m_heardKnown) {
        // The first information after the drain's acknowledgement (taken after it) tells how
        // much the sink still held.
        m_heardAt = std::max(m_heardAt, anchor.at + timing.sinkUsec);
        m_heardKnown = true;
    }
}

// From the anchor: heard are the bytes the server had taken less the sink's latency, plus,
// while the sink plays on, the time since; never more than the server had taken (or, while
// playing, than was written), and never more than the stream ran uncorked since Start.
std::uint32_t PlaybackClock::Position() {
    if (Ended()) {
        return m_played;  // the end, once reached, stays
    }
    const std::uint64_t now = m_time.Now();
    std::uint64_t played = m_played;
    if (m_anchor.valid) {
        std::uint64_t estimate = m_anchor.played;
        std::uint64_t bound = m_anchor.read;
        if (m_anchor.playing && m_running) {
            if (now > m_anchor.at) {
                estimate += UsecToBytes(now - m_anchor.at);
            }
            bound = m_written;
        }
        played = std::max(played, std::min(estimate, bound));
    }
    const std::uint64_t ran = RunBytes(now);
    played = std::min(played, ran);
    if (m_drained && m_heardKnown && now >= m_heardAt && ran >= m_length) {
        played = m_length;
    } else {
        played = std::min<std::uint64_t>(played, m_length - 1);
    }
    m_played = static_cast<std::uint32_t>(played);
    return m_played;
}

std::uint64_t PlaybackClock::RunBytes(std::uint64_t now) const {
    std::uint64_t ran = m_ranFor;
    if (m_counting && now > m_runSince) {
        ran += now - m_runSince;
    }
    return UsecToBytes(ran);
}

std::uint64_t PlaybackClock::UsecToBytes(std::uint64_t usec) const {
    return usec * m_format.rate / kUsecPerSecond * m_format.frameBytes;
}

std::uint64_t PlaybackClock::BytesToUsec(std::uint64_t bytes) const {
    if (m_format.frameBytes == 0 || m_format.rate == 0) {
        return 0;
    }
    return bytes / m_format.frameBytes * kUsecPerSecond / m_format.rate;
}

}  // namespace tavrel::pulse
