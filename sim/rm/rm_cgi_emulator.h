// An emulated reader of the CGI family, serving its management pages over
// HTTP or HTTPS on cpp-httplib from a CgiModel. Tests run it in process on
// an ephemeral loopback port.
//
// It records every page requested (path and query, in order) for tests, and
// answers chosen pages with an injected reply code ("err=<n>") or a whole
// injected page. Pages are named by their "oper" value when they have one
// ("login", "saveConfigFile"), otherwise by the last part of their path
// ("commPage", "readPointPage"). Its log holds the requests with the value
// of every password parameter replaced by "***".
#pragma once

#include "sim/rm/http_service.h"
#include "sim/rm/rm_cgi_model.h"

#include <deque>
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

struct RmCgiEmulatorOptions : HttpServiceOptions {
    std::function<void(const std::string &)> log; // also receives every log line, when set
};

class RmCgiEmulator {
public:
    // Requests and log lines kept: the most recent ones.
    static constexpr std::size_t kMaxHistory = 4096;

    explicit RmCgiEmulator(RmCgiEmulatorOptions options = {});
    ~RmCgiEmulator(); // stops and joins
    RmCgiEmulator(const RmCgiEmulator &) = delete;
    RmCgiEmulator &operator=(const RmCgiEmulator &) = delete;

    bool Start(uint16_t port = 0); // 0: ephemeral; false on failure (or when running)
    uint16_t Port() const;
    void Stop();

    // The next `times` requests of page `name` answer a page with "err=<code>"; the model is left as it is.
    void InjectCode(const std::string &name, long code, int times = 1);
    // The next `times` requests of page `name` answer `page`.
    void InjectPage(const std::string &name, std::string page, int times = 1);

    template <class F> auto WithModel(F &&f)
    {
        std::lock_guard lock(m_mutex);
        return std::forward<F>(f)(m_model);
    }

    std::vector<std::string> Requests() const;  // path and query of every request (parameters by name)
    std::vector<std::string> PageNames() const; // the name of every page requested, in order
    std::vector<std::string> LogLines() const;  // passwords redacted

private:
    void Handle(const httplib::Request &request, httplib::Response &response);
    void Log(const std::string &line); // with m_mutex not held

    const RmCgiEmulatorOptions m_options;
    mutable std::mutex m_mutex; // guards everything below but the server
    CgiModel m_model;
    std::map<std::string, std::pair<std::string, int>> m_injections; // name -> page, times left
    std::deque<std::string> m_requests;
    std::deque<std::string> m_names;
    std::deque<std::string> m_log;

    HttpService m_http;
};

} // namespace rfidlink::sim::rm
