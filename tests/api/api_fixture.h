// Shared pieces of the API tests: an emulated reader on an ephemeral
// loopback port, trace files in a temporary folder, a short wait for the
// reader's connection attempt, and small helpers for handles and records.
#pragma once

#include "api/reader_registry.h"
#include "core/generic_reader.h"
#include "log/trace_lines.h"
#include "platform/event_object.h"
#include "platform/temp_folder.h"
#include "sim/reader_emulator.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace rfidlink::api::testing {

using namespace std::chrono_literals;

// The connection attempt wait of every reader made while it lives.
inline constexpr uint32_t kShortAttemptWaitMs = 300;

// Readers made while it lives trace into `folder` and wait briefly for the
// reader's connection attempt; the previous environment comes back after.
class ReaderEnvironmentScope {
public:
    explicit ReaderEnvironmentScope(const std::filesystem::path &folder)
    {
        core::ReaderEnvironment environment = core::CurrentReaderEnvironment();
        environment.timeouts.connectionAttemptWaitMs = kShortAttemptWaitMs;
        environment.trace.folder = folder.string();
        m_previous = core::SetReaderEnvironment(environment);
    }
    ~ReaderEnvironmentScope() { core::SetReaderEnvironment(m_previous); }
    ReaderEnvironmentScope(const ReaderEnvironmentScope &) = delete;
    ReaderEnvironmentScope &operator=(const ReaderEnvironmentScope &) = delete;

private:
    core::ReaderEnvironment m_previous;
};

// A TCP socket bound to an ephemeral loopback port, listening or not.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listen)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            (listen && ::listen(m_fd, 4) != 0))
            ADD_FAILURE() << "loopback socket";
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_traces.path().empty());
        std::string error;
        ASSERT_TRUE(m_reader.Start(&error)) << error;
    }

    void TearDown() override
    {
        for (RFID_HANDLE32 handle : m_open)
            RFID_Disconnect(handle);
    }

    // Connects to the emulator through the wide entry point; the handle is
    // disconnected after the test unless the test did it.
    RFID_HANDLE32 Connect(const CONNECTION_INFO *info = nullptr)
    {
        RFID_HANDLE32 handle = 0;
        EXPECT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", m_reader.Port(), 0, info), RFID_API_SUCCESS);
        EXPECT_NE(handle, 0u);
        Keep(handle);
        return handle;
    }
    void Keep(RFID_HANDLE32 handle)
    {
        if (handle != 0)
            m_open.push_back(handle);
    }
    void Forget(RFID_HANDLE32 handle) { std::erase(m_open, handle); }

    static ERROR_INFO LastError(RFID_HANDLE32 handle)
    {
        ERROR_INFO info{};
        EXPECT_EQ(RFID_GetLastErrorInfoW(handle, &info), RFID_API_SUCCESS);
        return info;
    }

    // The reader object behind a handle, for what no export shows yet.
    static ReaderRef Entry(RFID_HANDLE32 handle) { return Registry().LookupReader(handle, false); }

    std::filesystem::path TracePath(const std::string &baseName, int index = 0) const
    {
        return m_traces.path() / (baseName + "_" + std::to_string(index) + ".txt");
    }

    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_reader;
    std::vector<RFID_HANDLE32> m_open;
};

} // namespace rfidlink::api::testing
