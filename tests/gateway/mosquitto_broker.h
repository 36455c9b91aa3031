// A real mosquitto for the gateway's tests: started on 127.0.0.1 on a port
// of its own with its own configuration and persistence folder, killed
// (-9) and started again on the same port, and stopped with the test.
#pragma once

#include "gateway/temp_dir.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace rfidlink::gateway::testing {

struct BrokerOptions {
    std::string passwordFile;      // mosquitto password file; none: anonymous clients welcome
    std::string certFile, keyFile; // TLS listener with these; none: plain
};

// A loopback port nobody listened on a moment ago.
uint16_t FreeLoopbackPort();

class MosquittoBroker {
public:
    explicit MosquittoBroker(BrokerOptions options = {});
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    // Starts it and waits until it takes connections; false with the reason.
    bool Start(std::string *why = nullptr);
    void Kill9();
    void Stop();
    uint16_t Port() const { return m_port; }
    std::string Log() const;

private:
    bool WaitListening() const;

    BrokerOptions m_options;
    TempDir m_dir;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

} // namespace rfidlink::gateway::testing
