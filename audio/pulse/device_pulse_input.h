// Private to the libpulse device layer: the default input as a record stream on the server's
// default source.
//
// The stream runs from Open (so Start asks the server nothing); the loop's thread copies what
// arrives after Start into the one handed-over buffer and counts it in an atomic position, and
// drops the rest. Once the buffer is full the stream is corked.
// A server that goes away freezes the position where it was: GetPosition keeps answering it,
// and Reset, Unprepare and Close succeed.
#pragma once

#include <atomic>
#include <cstdint>

#include "device.h"
#include "device_pulse_connection.h"
#include "device_pulse_session.h"
#include "device_pulse_stream.h"

namespace tavrel::pulse {

class PulseInput final : public InputDevice {
  public:
    // `session`: the connection shared by one engine's devices; without one the device
    // connects at Open and disconnects at Close.
    explicit PulseInput(std::shared_ptr<Session> session = nullptr);
    ~PulseInput() override;
    PulseInput(const PulseInput&) = delete;
    PulseInput& operator=(const PulseInput&) = delete;

    DeviceResult Open(const WaveFormat& format) override;
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override;
    DeviceResult AddBuffer() override;
    DeviceResult Start() override;
    DeviceResult GetPosition(DevicePosition& position) override;
    DeviceResult Reset() override;
    DeviceResult Unprepare() override;
    DeviceResult Close() override;

  private:
    // Lock held: sets the callbacks and connects a new record stream, running, on the default
    // source.
    int ConnectRecord(pa_stream* stream);
    // Lock held: the buffer is no longer written; the stream is released.
    void StopCapture();
    bool BufferFull() const;

    static void OnRead(pa_stream* stream, std::size_t length, void* self);
    void TakeData();

    bool m_ownSession;
    std::shared_ptr<Session> m_session;
    std::shared_ptr<Connection> m_connection;  // from Open to Close
    pa_sample_spec m_spec{};
    std::uint8_t m_silence = 0;  // the format's silent byte, written for a hole in the stream
    Stream m_stream;             // lock

    // The handed-over buffer; written by the loop's thread while m_queued and m_started.
    std::uint8_t* m_data = nullptr;  // lock
    std::uint32_t m_length = 0;      // lock
    bool m_prepared = false;
    bool m_queued = false;   // lock: AddBuffer until Reset
    bool m_started = false;  // lock: Start until Reset
    bool m_corked = true;    // lock: the stream's state as last asked
    // Bytes put into the buffer since Start; stored by the loop's thread (release), read by
    // the engine's without the lock (acquire).
    std::atomic<std::uint32_t> m_position{0};
};

}  // namespace tavrel::pulse
