#include "rm/http_client.h"

#include "platform/registry_store.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace rfidlink::rm {

namespace {

constexpr const wchar_t *kReaderKey = L"Software\\VARNOK\\RFID\\Devices\\Reader00";
constexpr const wchar_t *kProxyValue = L"HTTPProxy";
constexpr const char *kAgent = "RFIDHTTPClient";
constexpr const char *kCommandObject = "/Control";
constexpr wchar_t kReplacement = 0xFFFD;
// Longest wait between two looks at a transfer; a stop wakes it at once.
constexpr int kPollIntervalMs = 1000;

// libcurl's global state is set up once per process and kept until it ends:
// a client may exist at any time, so it is never torn down.
CURLcode GlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    // Threads opening their first clients together wait here for one initialisation. A failure is
    // kept too and reported to each later caller.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

// Bytes of the UTF-8 sequence that `lead` starts; 0 when it starts none.
std::size_t SequenceLength(unsigned char lead)
{
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, those above 0xF4 would pass
    // U+10FFFF, and 0x80 to 0xBF are continuation bytes, so these ranges give 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Converts untrusted narrow text into `out` (capacity with the terminator),
// each byte that is not part of a valid UTF-8 sequence becoming U+FFFD.
// Returns the characters written, terminator not counted.
std::size_t DecodeLenient(std::string_view in, wchar_t *out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return 0;
    std::size_t written = 0;
    std::size_t at = 0;
    // One place is kept for the terminator: a capacity of 4 takes at most 3 characters. Each round
    // writes one character and uses at least one byte, so the output is never longer than the
    // input.
    while (at < in.size() && written + 1 < capacity) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(in[at]));
        // Room for one character and its terminator.
        wchar_t decoded[2] = {};
        if (length != 0 && at + length <= in.size() &&
            platform::Utf8ToWide(in.substr(at, length), decoded, 2) == platform::TextResult::Ok) {
            out[written++] = decoded[0];
            at += length;
        } else {
            out[written++] = kReplacement;
            // Only one byte is skipped, so that a good character right after a broken sequence
            // survives: the bytes E2 82 41 become two replacement characters and then "A".
            ++at;
        }
    }
    out[written] = L'\0';
    return written;
}

// The proxy setting; empty when none is set or the registry cannot be read.
std::string ReadProxySetting(platform::RegistryStore *store)
{
    // Holds a store of our own for this call only, opened when the caller's settings name none.
    std::optional<platform::RegistryStore> own;
    if (store == nullptr)
        store = &own.emplace();
    auto key = store->OpenKey(platform::RegistryRoot::LocalMachine, kReaderKey);
    if (!key.ok())
        return {};
    auto value = store->GetString(key.value, kProxyValue);
    std::string proxy;
    if (!value.ok() || !platform::WideToUtf8(value.value, proxy))
        return {};
    const auto first = proxy.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // Blanks around the value are cut: in "  proxy:80 " the first and last characters kept are at
    // 2 and 9, which gives 9 - 2 + 1 = 8 characters. A value of blanks only has already returned
    // as no proxy.
    return proxy.substr(first, proxy.find_last_not_of(" \t") - first + 1);
}

// A host name or address as given by the caller: no port, user, path or
// control characters. IPv6 addresses get their brackets.
bool HostForUrl(std::string_view host, std::string &out)
{
    if (host.empty())
        return false;
    for (char c : host) {
        // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || std::string_view("/\\?#@%").find(c) != std::string_view::npos)
            return false;
    }
    // A colon can only belong to an IPv6 address here, since a port is not accepted: "fe80::1"
    // becomes "[fe80::1]". A host that already starts with '[' is left alone.
    const bool bracketed = host.front() == '[';
    if (!bracketed && host.find(':') != std::string_view::npos)
        out = "[" + std::string(host) + "]";
    else
        out = host;
    return true;
}

// The object path as a URL path: spaces, control characters, non-ASCII bytes
// and '#' percent-encoded, everything else as the caller wrote it.
std::string EncodePath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (path.empty() || path.front() != '/')
        out += '/';
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // "/a b#c" becomes "/a%20b%23c". '%' is not encoded, so sequences the caller already
        // encoded are not encoded twice, and '?' stays for OpenRequest to split at.
        if (byte <= 0x20 || byte >= 0x7F || c == '#') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

CHttpClient::CHttpClient() : CHttpClient(HttpClientSettings{}) {}

CHttpClient::CHttpClient(HttpClientSettings settings) : m_settings(settings) {}

CHttpClient::~CHttpClient()
{
    Close();
}

void CHttpClient::Close()
{
    if (m_session)
        curl_easy_setopt(m_session.get(), CURLOPT_CURLU, nullptr);
    m_request.reset();
    m_connection.reset();
    m_session.reset();
    m_multi.reset();
    m_headers.reset();
    m_sent = false;
}

int CHttpClient::Open(int32_t mode, const wchar_t *host, bool secure)
{
    try {
        // Starting from a closed client means that a failed Open leaves no earlier session or
        // connection in use; OpenRequest then refuses.
        Close();
        if (mode != ModeGet && mode != ModePost) {
            RecordError("InternetOpen", CURLE_BAD_FUNCTION_ARGUMENT, "unknown request mode");
            return -1;
        }
        m_secure = secure;
        if (OpenSession() != 0)
            return -1;
        // A port in the settings wins over the standard one in both modes.
        m_port = m_settings.port != 0 ? m_settings.port : (secure ? 443 : 80);

        std::string narrowHost;
        std::string urlHost;
        // The order matters: null is ruled out before the conversion, and only converted text
        // reaches HostForUrl.
        if (host == nullptr || !platform::WideToUtf8(host, narrowHost) || !HostForUrl(narrowHost, urlHost)) {
            RecordError("InternetConnect", CURLE_URL_MALFORMAT, "not a host name or address");
            Close();
            return -1;
        }
        UrlHandle connection(curl_url());
        if (!connection) {
            RecordError("InternetConnect", CURLE_OUT_OF_MEMORY);
            Close();
            return -1;
        }
        const std::string port = std::to_string(m_port);
        CURLUcode result = curl_url_set(connection.get(), CURLUPART_SCHEME, secure ? "https" : "http", 0);
        // Each step runs only if the one before succeeded, so `result` holds the first error.
        if (result == CURLUE_OK)
            result = curl_url_set(connection.get(), CURLUPART_HOST, urlHost.c_str(), 0);
        if (result == CURLUE_OK)
            result = curl_url_set(connection.get(), CURLUPART_PORT, port.c_str(), 0);
        if (result != CURLUE_OK) {
            RecordError("InternetConnect", CURLE_URL_MALFORMAT, curl_url_strerror(result));
            Close();
            return -1;
        }
        // Stored only when complete, as OpenRequest takes a non-null m_connection to mean that the
        // client is open.
        m_connection = std::move(connection);
        m_mode = mode;
        return 0;
    } catch (const std::bad_alloc &) {
        Close();
        RecordError("MemoryAllocationFailed", CURLE_OUT_OF_MEMORY);
        return -1;
    }
}

int CHttpClient::OpenSession()
{
    if (const CURLcode init = GlobalInit(); init != CURLE_OK) {
        RecordError("InternetOpen", init);
        return -1;
    }
    EasyHandle session(curl_easy_init());
    MultiHandle multi(curl_multi_init());
    if (!session || !multi) {
        RecordError("InternetOpen", CURLE_FAILED_INIT);
        return -1;
    }
    // Keep the connection open (HTTP/1.0 closes it otherwise); add nothing
    // the request does not need.
    HeaderList headers;
    for (const char *line : {"Connection: Keep-Alive", "Expect:", "Content-Type:"}) {
        curl_slist *extended = curl_slist_append(headers.get(), line);
        if (extended == nullptr) {
            RecordError("InternetOpen", CURLE_OUT_OF_MEMORY);
            return -1;
        }
        static_cast<void>(headers.release());
        headers.reset(extended);
    }

    const std::string proxy = ReadProxySetting(m_settings.registry);
    const char *caFile = std::getenv("RFIDLINK_CA_FILE");
    const char *caPath = std::getenv("RFIDLINK_CA_PATH");
    if (caFile != nullptr && *caFile == '\0')
        caFile = nullptr;
    if (caPath != nullptr && *caPath == '\0')
        caPath = nullptr;

    CURL *handle = session.get();
    CURLcode result = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, option, value);
    };
    m_transportError[0] = '\0';
    set(CURLOPT_ERRORBUFFER, m_transportError);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_USERAGENT, kAgent);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_settings.connectTimeout.count()));
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_WRITEFUNCTION, &CHttpClient::OnData);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    // Verification of the server (and of an HTTPS proxy) stays on, always.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (caFile != nullptr || caPath != nullptr) {
        // Only the named certificates are trusted then, not the system store.
        set(CURLOPT_CAINFO, caFile);
        set(CURLOPT_CAPATH, caPath);
        set(CURLOPT_PROXY_CAINFO, caFile);
        set(CURLOPT_PROXY_CAPATH, caPath);
    }
    // An empty proxy turns off the proxy environment variables too; a set one
    // carries every host, whatever no_proxy says.
    set(CURLOPT_PROXY, proxy.c_str());
    if (!proxy.empty())
        set(CURLOPT_NOPROXY, "");
    if (result != CURLE_OK) {
        RecordError("InternetOpen", result);
        return -1;
    }
    m_multi = std::move(multi);
    m_session = std::move(session);
    m_headers = std::move(headers);
    return 0;
}

int CHttpClient::OpenRequest(const wchar_t *path)
{
    try {
        // The previous request's URL is detached before it is freed, as in Close. From here until
        // the new one is stored, Send refuses.
        if (m_session)
            curl_easy_setopt(m_session.get(), CURLOPT_CURLU, nullptr);
        m_request.reset();
        m_sent = false;
        if (!m_connection) {
            RecordError("HttpOpenRequest", CURLE_BAD_FUNCTION_ARGUMENT, "the client is not open");
            return -1;
        }
        std::string object = kCommandObject;
        if (m_mode == ModeGet) {
            std::string narrow;
            if (path == nullptr || !platform::WideToUtf8(path, narrow)) {
                RecordError("HttpOpenRequest", CURLE_URL_MALFORMAT, "not a page path");
                return -1;
            }
            object = EncodePath(narrow);
        }
        std::string query;
        // Split at the first '?', since path and query are set separately: "/page?x=1?y" gives
        // "/page" and "x=1?y". With nothing after the '?', no query is set.
        if (const auto mark = object.find('?'); mark != std::string::npos) {
            query = object.substr(mark + 1);
            object.resize(mark);
        }
        // A copy leaves m_connection without path or query, so nothing of one request leaks into
        // the next.
        UrlHandle request(curl_url_dup(m_connection.get()));
        if (!request) {
            RecordError("HttpOpenRequest", CURLE_OUT_OF_MEMORY);
            return -1;
        }
        CURLUcode result = curl_url_set(request.get(), CURLUPART_PATH, object.c_str(), 0);
        if (result == CURLUE_OK && !query.empty())
            result = curl_url_set(request.get(), CURLUPART_QUERY, query.c_str(), 0);
        if (result != CURLUE_OK) {
            RecordError("HttpOpenRequest", CURLE_URL_MALFORMAT, curl_url_strerror(result));
            return -1;
        }
        if (const CURLcode set = curl_easy_setopt(m_session.get(), CURLOPT_CURLU, request.get());
            set != CURLE_OK) {
            RecordError("HttpOpenRequest", set);
            return -1;
        }
        // Moving the owner does not change the pointer that the handle was just given.
        m_request = std::move(request);
        return 0;
    } catch (const std::bad_alloc &) {
        RecordError("MemoryAllocationFailed", CURLE_OUT_OF_MEMORY);
        return -1;
    }
}

int CHttpClient::Send(const wchar_t *body, std::size_t length, const std::stop_token &stop)
{
    if (!m_request) {
        RecordError("HttpSendRequest", CURLE_BAD_FUNCTION_ARGUMENT, "no request is open");
        return -1;
    }
    m_sent = false;
    std::string narrow;
    try {
        const std::size_t characters = body == nullptr ? 0 : platform::BoundedLength(body, length);
        if (!platform::WideToUtf8(std::wstring_view(body == nullptr ? L"" : body, characters), narrow)) {
            RecordError("HttpSendRequest", CURLE_BAD_FUNCTION_ARGUMENT, "the request body is not text");
            return -1;
        }
    } catch (const std::bad_alloc &) {
        RecordError("MemoryAllocationFailed", CURLE_OUT_OF_MEMORY);
        return -1;
    }
    // The transfer time-out bounds the whole call: a second attempt gets what the first left.
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds limit = m_settings.transferTimeout;
    const Clock::time_point started = Clock::now();
    Attempt attempt = Perform(narrow, limit, stop);
    if (attempt == Attempt::Unconnected && !stop.stop_requested()) {
        const auto left =
            limit - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        if (limit.count() <= 0)
            attempt = Perform(narrow, limit, stop);
        else if (left.count() > 0)
            attempt = Perform(narrow, left, stop);
    }
    if (attempt != Attempt::Done)
        return -1;
    m_sent = true;
    return 0;
}

// One attempt at the open request within `timeout` (0: none). A failure
// before the reply began is a send failure (recorded); one while the reply
// arrived is kept for ReadResponse, as the request did reach the reader.
CHttpClient::Attempt CHttpClient::Perform(std::string_view body, std::chrono::milliseconds timeout,
                                          const std::stop_token &stop)
{
    CURL *handle = m_session.get();
    CURLcode result = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
    if (result == CURLE_OK && m_mode == ModePost) {
        result = curl_easy_setopt(handle, CURLOPT_POST, 1L);
    } else if (result == CURLE_OK && body.empty()) {
        result = curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (result == CURLE_OK) {
        result = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
    }
    if (result == CURLE_OK && (m_mode == ModePost || !body.empty())) {
        result = curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    }
    if (result == CURLE_OK)
        result = curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                                  static_cast<long>(std::max<int64_t>(timeout.count(), 0)));
    if (result != CURLE_OK) {
        RecordError("HttpSendRequest", result);
        return Attempt::Failed;
    }

    m_received.clear();
    m_tooLarge = false;
    m_outOfMemory = false;
    m_readFailure.reset();
    m_transportError[0] = '\0';
    m_httpStatus = 0;
    result = Transfer(stop);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &m_httpStatus);
    if (result == CURLE_OK)
        return Attempt::Done;

    int32_t code = result;
    std::string detail;
    try {
        if (m_tooLarge) {
            code = CURLE_FILESIZE_EXCEEDED;
            detail = "reply larger than " + std::to_string(m_settings.maxResponseBytes) + " bytes";
        } else if (m_outOfMemory) {
            code = CURLE_OUT_OF_MEMORY;
            detail = "no memory for the reply";
        } else {
            detail = m_transportError;
        }
    } catch (const std::bad_alloc &) {
        detail.clear();
    }
    m_received.clear();
    if (m_httpStatus > 0) {
        m_readFailure = ReadFailure{code, std::move(detail)};
        return Attempt::Done;
    }
    RecordError("HttpSendRequest", code, detail);
    const bool unconnected = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_COULDNT_RESOLVE_PROXY;
    return unconnected ? Attempt::Unconnected : Attempt::Failed;
}

CURLcode CHttpClient::Transfer(const std::stop_token &stop)
{
    CURLM *multi = m_multi.get();
    CURL *handle = m_session.get();
    if (stop.stop_requested()) {
        std::snprintf(m_transportError, sizeof m_transportError, "the transfer was stopped");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    {
        const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        int running = 0;
        CURLMcode state = curl_multi_perform(multi, &running);
        while (state == CURLM_OK && running > 0 && !stop.stop_requested()) {
            state = curl_multi_poll(multi, nullptr, 0, kPollIntervalMs, nullptr);
            if (state == CURLM_OK)
                state = curl_multi_perform(multi, &running);
        }
        if (state != CURLM_OK) {
            result = state == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
        } else if (running > 0) {
            result = CURLE_ABORTED_BY_CALLBACK;
            std::snprintf(m_transportError, sizeof m_transportError, "the transfer was stopped");
        } else {
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                    result = message->data.result;
            }
        }
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

size_t CHttpClient::OnData(char *data, size_t size, size_t count, void *client)
{
    auto *self = static_cast<CHttpClient *>(client);
    const std::size_t bytes = size * count;
    // m_received never grows past the bound, so the subtraction holds.
    if (bytes > self->m_settings.maxResponseBytes - self->m_received.size()) {
        // With a bound of 100 and 90 bytes received, a block of 10 still fits and one of 11 ends
        // up here. Returning fewer bytes than were offered makes libcurl abort the transfer.
        self->m_tooLarge = true;
        return 0;
    }
    // An exception must not travel through libcurl's C code, so it becomes a flag that Perform
    // reads.
    try {
        self->m_received.append(data, bytes);
    } catch (const std::bad_alloc &) {
        self->m_outOfMemory = true;
        return 0;
    }
    return bytes;
}

int CHttpClient::ReadResponse()
{
    // The previous reply is gone even if this call fails.
    m_response.reset();
    if (!m_sent) {
        RecordError("InternetReadFile", CURLE_BAD_FUNCTION_ARGUMENT, "no request was sent");
        return -1;
    }
    if (m_readFailure) {
        // Moved out before recording, so one broken transfer is reported once.
        const ReadFailure failure = std::move(*m_readFailure);
        m_readFailure.reset();
        RecordError("InternetReadFile", failure.code, failure.detail);
        return -1;
    }
    // The bytes are moved, not copied. An empty reply is a success without a response. A second
    // call after the same Send finds nothing left and clears the reply.
    if (!m_received.empty())
        m_response = std::exchange(m_received, std::string());
    return 0;
}

std::size_t CHttpClient::ResponseLength() const
{
    // Decoding gives at most one wide character per byte, so the byte count plus the terminator is
    // enough. Without a reply there is just the terminator.
    return m_response ? m_response->size() + 1 : 1;
}

void CHttpClient::CopyResponse(wchar_t *buffer, std::size_t capacity) const
{
    DecodeLenient(Response(), buffer, capacity);
}

void CHttpClient::RecordError(const char *operation, int32_t code, std::string_view detail)
{
    const char *message = curl_easy_strerror(static_cast<CURLcode>(code));
    char head[kHttpErrorHeadLength + 1] = {};
    // Cut at kHttpErrorHeadLength characters, which leaves room for the detail. Everything is
    // built in fixed arrays, so this can also run after an allocation failed.
    std::snprintf(head, sizeof head, "%s error code: %d\nMessage: %s\n", operation, code, message);
    if (detail.empty())
        detail = m_transportError;
    // A detail that only repeats libcurl's message is dropped.
    if (detail == message)
        detail = {};
    std::size_t written = DecodeLenient(head, m_lastErrorText, kHttpErrorTextCapacity);
    // Continues at the first text's terminator. `written` is at most 100, so at least 160 of the
    // 260 places remain, and a longer detail is cut there.
    DecodeLenient(detail, m_lastErrorText + written, kHttpErrorTextCapacity - written);
    m_lastErrorCode = code;
}

} // namespace rfidlink::rm
