// Private to the libpulse device layer: the connection that one engine's devices share. It is
// made at the first open and kept while the engine lives, so that opening a device costs its
// stream only. Once the server has gone away (the context failed), the next open connects
// again; a device that still holds the old connection keeps it until its Close, and the last
// holder disconnects it.
#pragma once

#include <memory>

#include "device_pulse_connection.h"

namespace tavrel::pulse {

class Session final {
  public:
    // Call without a lock. The connection to open a stream on, connected; or the reason none
    // can be had.
    DeviceResult Acquire(std::shared_ptr<Connection>& connection);
    // Lets go of the connection (disconnected once no device holds it either).
    void Drop() { m_connection.reset(); }

    // The first steps of a device's Open, alike for both directions: not open yet, a format
    // libpulse can take (stored in `sampleFormat`), then the connection. Call without a lock.
    friend DeviceResult OpenWithFormat(Session& session, std::shared_ptr<Connection>& connection,
                                       const WaveFormat& format, pa_sample_spec& sampleFormat) {
        if (connection) {
            return ToResult(PA_ERR_BADSTATE);
        }
        if (const DeviceResult result = ToSampleSpec(format, sampleFormat); result != kDeviceOk) {
            return result;
        }
        return session.Acquire(connection);
    }

  private:
    std::shared_ptr<Connection> m_connection;
};

}  // namespace tavrel::pulse
