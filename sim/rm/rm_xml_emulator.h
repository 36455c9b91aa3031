// An emulated reader of the XML family, serving reader management over HTTP
// or HTTPS: command documents posted to "/Control" are run against an
// RmXmlModel and answered with RM XML replies. Tests run it in process on an
// ephemeral loopback port; rfidlink-sim serves it next to the LLRP emulator.
//
// It records what it received (bodies, command counts) for tests to inspect,
// and answers chosen commands with injected replies. Its log holds command
// names and sessions, never a password or any other argument.
#pragma once

#include "sim/rm/http_service.h"
#include "sim/rm/rm_xml_model.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace rfidlink::sim::rm {

struct RmXmlEmulatorOptions : HttpServiceOptions {
    std::string userName = "admin";
    std::string password = "change"; // only ever compared, never logged
    std::filesystem::path ftpRoot;   // the folder an FTP server of the test serves as the reader's FTP root
    uint32_t progressStep = 25;      // overallProgress added per getFirmwareUpdateProgress poll
    std::function<void(const std::string &)> log; // also receives every log line, when set
};

struct RmInjectedReply { // what the next matching command answers instead
    long resultCode = 65535;
    long customErrorCode = 0; // omitted from the reply when 0
    std::string description;
    bool notXml = false;  // answer a plain-text body "not xml" instead
    bool empty = false;   // answer an empty body (only the status line and headers)
    int httpStatus = 200; // a 3xx also names another place in a Location header
};

class RmXmlEmulator {
public:
    // Bodies and log lines kept: the most recent ones.
    static constexpr std::size_t kMaxHistory = 4096;

    explicit RmXmlEmulator(RmXmlEmulatorOptions options = {});
    ~RmXmlEmulator(); // stops and joins
    RmXmlEmulator(const RmXmlEmulator &) = delete;
    RmXmlEmulator &operator=(const RmXmlEmulator &) = delete;

    bool Start(uint16_t port = 0); // 0: ephemeral; false on failure (or when running)
    uint16_t Port() const;
    void Stop();

    // The next `times` requests holding command `command` (local element name, e.g.
    // "saveConfigChanges", "doLogin", "getAdminStatus") answer `reply`; the model is left as it is.
    void InjectReply(const std::string &command, RmInjectedReply reply, int times = 1);

    // Runs f(RmXmlModel&) under the model lock (to set up or inspect state).
    template <class F> auto WithModel(F &&f)
    {
        std::lock_guard lock(m_mutex);
        return std::forward<F>(f)(m_model);
    }

    std::vector<std::string> RequestBodies() const;   // every POST body received, in order
    std::vector<std::string> LogLines() const;        // the emulator's own log (never holds a password)
    std::map<std::string, int> CommandCounts() const; // commands received, by local element name

private:
    struct Injection {
        RmInjectedReply reply;
        int remaining = 0;
    };

    void Handle(const httplib::Request &request, httplib::Response &response);
    void Log(const std::string &line); // with m_mutex not held

    const RmXmlEmulatorOptions m_options;
    mutable std::mutex m_mutex; // guards everything below but the server
    RmXmlModel m_model;
    std::map<std::string, Injection> m_injections;
    std::deque<std::string> m_bodies;
    std::deque<std::string> m_log;
    std::map<std::string, int> m_counts;
    uint64_t m_requestNumber = 0;

    HttpService m_http;
};

} // namespace rfidlink::sim::rm
