#include "device_pulse_session.h"

namespace tavrel::pulse {

DeviceResult Session::Acquire(std::shared_ptr<Connection>& connection) {
    if (m_connection) {
        bool alive = false;
        {
            LoopLock lock(*m_connection);
            alive = m_connection->Alive();
        }
        if (alive) {
            connection = m_connection;
            return kDeviceOk;
        }
        m_connection.reset();
    }
    auto fresh = std::make_shared<Connection>();
    if (const DeviceResult result = fresh->Connect("Tavrel"); result != kDeviceOk) {
        return result;
    }
    m_connection = fresh;
    connection = std::move(fresh);
    return kDeviceOk;
}

}  // namespace tavrel::pulse
