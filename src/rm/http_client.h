// The HTTP client of the reader-management handlers: one per handler, talking
// to one reader's web server, one request at a time.
//
// Open picks the mode (GET of pages, or POST of commands to the reader's
// "Control" resource), the reader's host and plain or secure HTTP; then each
// request is OpenRequest, Send and ReadResponse, after which the reply is in
// Response (narrow text) and CopyResponse converts it to wide text. Every
// call returns 0, or -1 with LastErrorCode and LastErrorText describing the
// failure ("<operation> error code: <n>\nMessage: <text>\n" followed by the
// transport's detail, at most 259 characters); the codes are libcurl's
// CURLcode values.
//
// Transport: one libcurl easy handle per client, driven through a multi
// handle of its own, so the connection to the reader stays open between
// requests and is reused, and a transfer can be stopped from another thread
// at once (Send's stop token). Requests are HTTP/1.0 with "Connection:
// Keep-Alive", agent "RFIDHTTPClient", no cache and no redirects followed.
//
// Secure mode: TLS 1.2 or later, with the server's certificate chain and host
// name always verified. The trusted certificates are those of the system store,
// or, when set, of
//   RFIDLINK_CA_FILE  a PEM file of CA certificates, and/or
//   RFIDLINK_CA_PATH  a folder of hashed CA certificates (c_rehash layout),
// read at each Open.
//
// Proxy: the string value "HTTPProxy" of the registry key
// Software\VARNOK\RFID\Devices\Reader00 under the local machine, read at each
// Open. A non-empty value ("host:port", or a proxy URL) carries every request,
// whatever the proxy environment variables say; a missing or empty value
// means direct connections, again whatever those variables say.
//
// Bounds: connecting has its time-out, and each Send as a whole (connecting,
// the request and the reply, and a second attempt if any) the transfer
// time-out. A reply is refused when it is larger than maxResponseBytes (the
// reply is then dropped and ReadResponse fails). Neither URLs nor error
// texts ever hold credentials.
//
// A request is sent again only when nothing of it can have reached the
// reader: when no connection could be made. One that may have been received
// is never repeated, as a reader might act on it twice (a restart, a
// setting, an update).
//
// Not locked: the owning handler serialises calls on one client. Different
// clients may be used from different threads at the same time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace rfidlink::platform {
class RegistryStore;
}

namespace rfidlink::rm {

// The largest reply accepted by default; larger ones are refused.
inline constexpr std::size_t kMaxHttpResponseBytes = std::size_t{16} * 1024 * 1024;
// Characters of the last-error text, terminator included.
inline constexpr std::size_t kHttpErrorTextCapacity = 260;
// Characters of the first part of an error text (operation, code, message).
inline constexpr std::size_t kHttpErrorHeadLength = 100;

struct HttpClientSettings {
    std::chrono::milliseconds connectTimeout{10000};
    // The whole request and reply, connecting and a second attempt included.
    std::chrono::milliseconds transferTimeout{60000};
    std::size_t maxResponseBytes = kMaxHttpResponseBytes;
    // 0: the standard port (80, or 443 in secure mode).
    uint16_t port = 0;
    // Where the proxy setting is read; nullptr: the library's registry database.
    platform::RegistryStore *registry = nullptr;
};

class CHttpClient {
public:
    enum Mode : int32_t {
        ModeGet = 0,  // GET of the page named by OpenRequest
        ModePost = 1, // POST of the request body to "Control"
    };

    CHttpClient();
    explicit CHttpClient(HttpClientSettings settings);
    ~CHttpClient();
    CHttpClient(const CHttpClient &) = delete;
    CHttpClient &operator=(const CHttpClient &) = delete;

    // Sets up the session for `host` (a name or an IPv4/IPv6 address, no port
    // and no user). Nothing is sent yet.
    int Open(int32_t mode, const wchar_t *host, bool secure);
    // Closes the previous request and opens the next: GET `path` (mode 0;
    // "/" is added in front when missing, a query may follow '?'), or POST to
    // "Control" (mode 1, `path` ignored).
    int OpenRequest(const wchar_t *path);
    // Sends the request with the first `length` characters of `body` (up to
    // a terminator, as UTF-8) as its body and receives the reply. A failure
    // to connect is retried once within the transfer time-out. A stop
    // requested through `stop` (from any thread) ends the transfer at once
    // with CURLE_ABORTED_BY_CALLBACK.
    int Send(const wchar_t *body, std::size_t length, const std::stop_token &stop = {});
    // Takes the reply of the last Send into Response (none when it was empty).
    int ReadResponse();

    // Length of the reply plus 1: enough wide characters for CopyResponse.
    std::size_t ResponseLength() const;
    // The reply as wide text (bytes that are not UTF-8 become U+FFFD), cut to
    // `capacity` characters with the terminator; nothing without a buffer.
    void CopyResponse(wchar_t *buffer, std::size_t capacity) const;
    bool HasResponse() const { return m_response.has_value(); }
    std::string_view Response() const
    {
        return m_response ? std::string_view(*m_response) : std::string_view();
    }

    uint16_t Port() const { return m_port; }
    // The HTTP status of the last reply (0 when none arrived).
    long HttpStatus() const { return m_httpStatus; }
    int32_t LastErrorCode() const { return m_lastErrorCode; }
    const wchar_t *LastErrorText() const { return m_lastErrorText; }

private:
    struct EasyDeleter {
        void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiDeleter {
        void operator()(CURLM *handle) const { curl_multi_cleanup(handle); }
    };
    struct UrlDeleter {
        void operator()(CURLU *url) const { curl_url_cleanup(url); }
    };
    struct HeaderListDeleter {
        void operator()(curl_slist *list) const { curl_slist_free_all(list); }
    };
    using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
    using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
    using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
    using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

    // A reply that began to arrive but could not be read whole.
    struct ReadFailure {
        int32_t code = 0;
        std::string detail;
    };

    // How one attempt of a Send ended.
    enum class Attempt {
        Done,        // a reply arrived (possibly cut, kept for ReadResponse)
        Failed,      // recorded; the request may have reached the reader
        Unconnected, // recorded; no connection could be made, nothing was sent
    };

    static size_t OnData(char *data, size_t size, size_t count, void *client);

    int OpenSession();
    Attempt Perform(std::string_view body, std::chrono::milliseconds timeout, const std::stop_token &stop);
    // Runs the transfer set up on the easy handle until it ends or `stop` is requested.
    CURLcode Transfer(const std::stop_token &stop);
    void Close();
    // Records an error; `detail` empty: the transport's detail text, if any.
    void RecordError(const char *operation, int32_t code, std::string_view detail = {});

    HttpClientSettings m_settings;
    MultiHandle m_multi; // drives m_session; holds the connection between requests
    EasyHandle m_session;
    UrlHandle m_connection; // scheme, host and port of the reader
    UrlHandle m_request;    // the open request's URL
    HeaderList m_headers;
    uint16_t m_port = 0;
    std::optional<std::string> m_response;
    int32_t m_mode = ModeGet;
    bool m_secure = false;

    // The transfer in progress or just ended.
    bool m_sent = false;
    long m_httpStatus = 0;
    std::string m_received;
    bool m_tooLarge = false;
    bool m_outOfMemory = false;
    std::optional<ReadFailure> m_readFailure;
    char m_transportError[CURL_ERROR_SIZE] = {};

    int32_t m_lastErrorCode = 0;
    wchar_t m_lastErrorText[kHttpErrorTextCapacity] = {};
};

} // namespace rfidlink::rm
