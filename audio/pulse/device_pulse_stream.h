// Private to the libpulse device layer: the life of one stream on a connection, alike for
// playback and record: made and connected, waited for until ready, replaced once the server has
// failed or terminated it, and disconnected and released. Every call runs under the loop's lock.
#pragma once

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>

#include "device_pulse_connection.h"

namespace tavrel::pulse {

class Stream final {
  public:
    // Sets the direction's callbacks on a new stream and connects it (pa_stream_connect_playback
    // or pa_stream_connect_record), giving the library's result (negative: failed).
    using ConnectFunction = std::function<int(pa_stream* stream)>;

    // `connection`: the owner's, set while it is open.
    Stream(const std::shared_ptr<Connection>& connection, const char* name,
           ConnectFunction connect);
    // The owner releases the stream (Release) before its connection disconnects.
    ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // A new stream in the format, connected and ready; on failure (the server refused it, the
    // connection failed, no answer in time) nothing is kept and the reason is returned.
    DeviceResult Connect(const pa_sample_spec& format);
    // The stream to use: the one there is while it is ready, else (none yet, or one the server
    // killed) a new one.
    DeviceResult Renew(const pa_sample_spec& format);
    // Detaches the callbacks, disconnects a stream still connected and drops the reference.
    void Release();

    pa_stream* Get() const { return m_stream; }
    bool Exists() const { return m_stream != nullptr; }
    // Whether it still plays or records: it exists, is ready, and the connection is up.
    bool Alive() const;

  private:
    static void OnState(pa_stream* stream, void* self);

    const std::shared_ptr<Connection>& m_connection;
    const char* m_name;
    ConnectFunction m_connect;
    pa_stream* m_stream = nullptr;
};

}  // namespace tavrel::pulse
