// FTP put and get on libcurl.
#include "rm/ftp_transfer.h"

#include "rm/record_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rfidlink::rm {

namespace {

constexpr const char *kAgent = "FTP Client";
// Characters of a failure text kept for the caller's trace.
constexpr std::size_t kFailureTextLimit = 255;

struct EasyDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
// The result of fclose is dropped here, which suits files that were read or are being given up.
// Commit closes its file by hand because there a failed close matters.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
// Text that libcurl allocates, such as the result of curl_easy_escape, has to go back through
// curl_free.
struct CurlFree {
    void operator()(char *text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using File = std::unique_ptr<std::FILE, FileCloser>;
using CurlText = std::unique_ptr<char, CurlFree>;

// libcurl's global state is set up once and kept for the life of the process.
CURLcode GlobalInit()
{
    static std::once_flag once;
    // A failed setup is remembered too: later calls return the same code without trying again.
    static CURLcode result = CURLE_FAILED_INIT;
    // Threads that arrive during the first call wait for it to finish, so they read the final
    // result.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

// Accepts a null `failure` from callers that want no details.
void Fail(FtpFailure *failure, int code, std::string_view text)
{
    if (failure == nullptr)
        return;
    // Storing the text may need memory, and this function is also called from the bad_alloc
    // handlers below. An exception here would escape them, so the code is kept and the text left
    // empty.
    try {
        failure->curlCode = code;
        failure->text.assign(text.substr(0, kFailureTextLimit));
    } catch (const std::bad_alloc &) {
        failure->text.clear();
    }
}

// "/" and the URL-encoded segments of `remoteFile`, a path inside the login
// folder; false for a name that is empty or has an empty, "." or ".."
// segment or a text that cannot go into a command.
bool RemotePath(CURL *handle, std::string_view remoteFile, std::string &path)
{
    const auto first = remoteFile.find_first_not_of("/\\");
    if (first == std::string_view::npos)
        return false;
    remoteFile.remove_prefix(first);
    path.clear();
    for (;;) {
        const auto end = remoteFile.find_first_of("/\\");
        const std::string_view segment = remoteFile.substr(0, end);
        if (segment.empty() || segment == "." || segment == ".." || !IsFtpCommandText(segment))
            return false;
        const CurlText escaped(curl_easy_escape(handle, segment.data(), static_cast<int>(segment.size())));
        if (!escaped)
            return false;
        path += '/';
        path += escaped.get();
        if (end == std::string_view::npos)
            return true;
        remoteFile.remove_prefix(end + 1);
    }
}

// A host name or address: no port, user, path or control characters. IPv6
// addresses get their brackets.
bool HostForUrl(std::string_view host, std::string &out)
{
    if (host.empty())
        return false;
    for (char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        // Refusing these characters keeps the host from spilling into another part of the URL. The
        // "%" also excludes IPv6 zone suffixes such as "fe80::1%eth0".
        if (byte <= 0x20 || byte == 0x7F || std::string_view("/\\?#@%").find(c) != std::string_view::npos)
            return false;
    }
    // Any colon is taken as a sign of IPv6: "::1" becomes "[::1]", and text that already starts
    // with "[" is kept. A "host:port" text is bracketed as well, never split; the port comes from
    // the endpoint.
    if (host.front() != '[' && host.find(':') != std::string_view::npos)
        out = "[" + std::string(host) + "]";
    else
        out = host;
    return true;
}

// Attempts at a free temporary name before a get gives up.
constexpr int kMaxNameAttempts = 64;

// Eight characters of [A-Za-z0-9] for a temporary file's name, from the
// kernel's random source, or from a counter and the clock when it has none to
// give (the name's use stays safe either way: the file is made exclusively).
std::string RandomSuffix()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        std::uint64_t mixed =
            (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL) ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<std::uint64_t>(::getpid()) << 40);
        for (unsigned char &byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed >>= 8;
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += kChars[byte % (sizeof kChars - 1)];
    return suffix;
}

// The received bytes of a get, written to the temporary file up to the bound.
struct Sink {
    // Borrowed from the TemporaryFile, which closes it.
    std::FILE *file = nullptr;
    std::uint64_t limit = 0;
    // Never exceeds `limit`, which OnData's subtraction relies on.
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// libcurl calls this for each block received. Any return value other than the block's size makes
// it end the transfer with a write error; the flags in the sink keep the cause.
size_t OnData(char *data, size_t size, size_t count, void *context)
{
    auto *sink = static_cast<Sink *>(context);
    const std::size_t bytes = size * count;
    // Compares with the room left instead of adding, so the sum cannot overflow. With a limit of
    // 100 and 90 received, a block of 10 is written and one of 11 is refused whole.
    if (bytes > sink->limit - sink->received) {
        sink->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->received += bytes;
    return bytes;
}

// Returning 0 tells libcurl that the file has ended. A read error must therefore abort, or a
// cut-off upload would look complete. After a partial read the bytes go out first, and the error
// shows on the next call.
size_t OnRead(char *buffer, size_t size, size_t count, void *context)
{
    auto *file = static_cast<std::FILE *>(context);
    const std::size_t read = std::fread(buffer, 1, size * count, file);
    if (read == 0 && std::ferror(file) != 0)
        return CURL_READFUNC_ABORT;
    return read;
}

// One transfer: the session set up for `endpoint` and `remoteFile`, then
// `configure` adds the direction's options, then it runs.
class Transfer {
public:
    explicit Transfer(FtpFailure *failure) : m_failure(failure) {}

    // The session for `remoteFile` on `endpoint`; false (failure set) when it cannot be set up.
    bool Open(const FtpEndpoint &endpoint, std::string_view remoteFile)
    {
        if (const CURLcode init = GlobalInit(); init != CURLE_OK)
            return Refuse(init, curl_easy_strerror(init));
        m_session.reset(curl_easy_init());
        if (!m_session)
            return Refuse(CURLE_FAILED_INIT, "no transfer handle");
        if (!IsFtpCommandText(endpoint.userName))
            return Refuse(0, "the user name holds a control character (CR, LF, NUL, ...)");
        if (!IsFtpCommandText(endpoint.password))
            return Refuse(0, "the password holds a control character (CR, LF, NUL, ...)");
        std::string path;
        if (!RemotePath(m_session.get(), remoteFile, path))
            return Refuse(0, "not a file name inside the login folder");
        std::string host;
        if (!HostForUrl(endpoint.host, host))
            return Refuse(0, "not a host name or address");
        m_url.reset(curl_url());
        if (!m_url)
            return Refuse(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        const std::string port = std::to_string(endpoint.port);
        CURLUcode urlResult = curl_url_set(m_url.get(), CURLUPART_SCHEME, "ftp", 0);
        if (urlResult == CURLUE_OK)
            urlResult = curl_url_set(m_url.get(), CURLUPART_HOST, host.c_str(), 0);
        if (urlResult == CURLUE_OK)
            urlResult = curl_url_set(m_url.get(), CURLUPART_PORT, port.c_str(), 0);
        if (urlResult == CURLUE_OK)
            urlResult = curl_url_set(m_url.get(), CURLUPART_PATH, path.c_str(), 0);
        if (urlResult != CURLUE_OK)
            return Refuse(CURLE_URL_MALFORMAT, curl_url_strerror(urlResult));

        m_error[0] = '\0';
        Set(CURLOPT_ERRORBUFFER, m_error);
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_CURLU, m_url.get());
        Set(CURLOPT_PROTOCOLS_STR, "ftp");
        Set(CURLOPT_USERAGENT, kAgent);
        Set(CURLOPT_USERNAME, endpoint.userName.c_str());
        Set(CURLOPT_PASSWORD, endpoint.password.c_str());
        // An empty proxy turns off the proxy environment variables too.
        Set(CURLOPT_PROXY, "");
        Set(CURLOPT_FTP_USE_EPSV, 1L);
        Set(CURLOPT_FTP_SKIP_PASV_IP, 1L);
        Set(CURLOPT_TRANSFERTEXT, 0L);
        Set(CURLOPT_FRESH_CONNECT, 1L);
        Set(CURLOPT_FORBID_REUSE, 1L);
        Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(endpoint.connectTimeout.count()));
        Set(CURLOPT_TIMEOUT_MS, static_cast<long>(endpoint.transferTimeout.count()));
        return m_result == CURLE_OK || Refuse(m_result, curl_easy_strerror(m_result));
    }

    // curl_easy_setopt takes variable arguments and cannot convert them, so `value` must already
    // have the type the option expects: long (hence 1L), a pointer or curl_off_t. After a first
    // failure further options are skipped.
    template <typename Value> void Set(CURLoption option, Value value)
    {
        if (m_result == CURLE_OK)
            m_result = curl_easy_setopt(m_session.get(), option, value);
    }

    // Runs the transfer; false (failure set) when it or an option failed.
    bool Perform()
    {
        // Options added after Open are not checked by the callers; a failure among them stops the
        // transfer here.
        if (m_result == CURLE_OK)
            m_result = curl_easy_perform(m_session.get());
        if (m_result == CURLE_OK)
            return true;
        std::string text = curl_easy_strerror(m_result);
        // Adds libcurl's detail to the general text unless both say the same.
        if (m_error[0] != '\0' && text != m_error)
            text = text + ": " + m_error;
        return Refuse(m_result, text);
    }

    // The result is false in every case, so callers can record a failure and return it in one
    // statement.
    bool Refuse(int code, std::string_view text) const
    {
        Fail(m_failure, code, text);
        return false;
    }

private:
    FtpFailure *m_failure;
    EasyHandle m_session;
    UrlHandle m_url;
    CURLcode m_result = CURLE_OK;
    char m_error[CURL_ERROR_SIZE] = {};
};

// A temporary file next to `target`, removed unless Commit renamed it over `target`.
//
// The file that replaces `target` keeps the permissions of the one it
// replaces, or gets those a file made afresh gets (0666 less the umask): the
// caller's file must not turn private, or public, because the reader sent a
// new copy. The setuid, setgid and sticky bits are not carried over to
// content from a server. `target` being a symbolic link or anything but a
// regular file counts as no file: the rename replaces the link itself.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path &target) : m_target(target)
    {
        std::filesystem::path folder = target.parent_path();
        if (folder.empty())
            folder = ".";
        struct stat existing {};
        const bool keep = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
        const mode_t mode = keep ? (existing.st_mode & 0777) : 0666;
        const std::string prefix = (folder / ("." + target.filename().string() + ".part-")).string();
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            std::string name = prefix + RandomSuffix();
            // Made here or not at all: O_EXCL neither opens nor follows what is there.
            // The umask applies to `mode`, so the file is never more open than it ends.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            m_path = std::move(name);
            // The existing file's bits exactly, those the umask took off included.
            if (keep && ::fchmod(fd, mode) != 0) {
                ::close(fd);
                return;
            }
            m_file.reset(::fdopen(fd, "wb"));
            if (!m_file)
                ::close(fd);
            return;
        }
    }
    ~TemporaryFile()
    {
        m_file.reset();
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // Null when the file could not be created or opened; callers check this before writing or
    // calling Commit.
    std::FILE *get() const { return m_file.get(); }

    // Call once, with get() not null. Data is flushed, synced and closed before the rename, so a
    // failed write is noticed while the old target is still in place.
    bool Commit()
    {
        // Ownership is taken back because the result of fclose is needed; from here on each path
        // closes the file itself.
        std::FILE *file = m_file.release();
        if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
            std::fclose(file);
            return false;
        }
        if (std::fclose(file) != 0)
            return false;
        std::error_code error;
        std::filesystem::rename(m_path, m_target, error);
        if (error)
            return false;
        // An empty path tells the destructor that there is no temporary file left to remove.
        m_path.clear();
        return true;
    }

private:
    std::filesystem::path m_target;
    std::string m_path;
    File m_file;
};

} // namespace

bool IsFtpCommandText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool IsFtpAccountText(const FTP_LOGIN_INFO &account)
{
    for (const WCHAR *field : {account.hostName, account.userName, account.password}) {
        std::string text = FieldUtf8(field);
        const bool whole = IsFtpCommandText(text);
        std::fill(text.begin(), text.end(), '\0');
        if (!whole)
            return false;
    }
    return true;
}

RFID_STATUS FtpFailureStatus(const FtpFailure &failure)
{
    return failure.curlCode == 0 ? RFID_API_PARAM_ERROR : RFID_API_RM_COMMAND_FAILED;
}

// Returns 0 on success and -1 on failure, with details in `failure` if given. The local file is
// opened only after the endpoint and remote name have been accepted.
int FtpPut(const FtpEndpoint &endpoint, const std::filesystem::path &localFile, std::string_view remoteFile,
           FtpFailure *failure)
{
    try {
        Transfer transfer(failure);
        if (!transfer.Open(endpoint, remoteFile))
            return -1;
        const File file(std::fopen(localFile.c_str(), "rb"));
        struct stat info {};
        // Only a regular file has a size that can be announced for the upload, so folders and
        // pipes are refused. Asking the open file, not the path, ties the answer to the file being
        // sent.
        if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
            transfer.Refuse(CURLE_READ_ERROR, "the local file cannot be read");
            return -1;
        }
        transfer.Set(CURLOPT_UPLOAD, 1L);
        transfer.Set(CURLOPT_READFUNCTION, &OnRead);
        transfer.Set(CURLOPT_READDATA, static_cast<void *>(file.get()));
        transfer.Set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
        return transfer.Perform() ? 0 : -1;
    } catch (const std::bad_alloc &) {
        Fail(failure, CURLE_OUT_OF_MEMORY, {});
        return -1;
    }
}

// Receives into a temporary file and replaces `localFile` only after the whole transfer succeeded;
// on an earlier failure the old file keeps its content.
int FtpGet(const FtpEndpoint &endpoint, std::string_view remoteFile, const std::filesystem::path &localFile,
           FtpFailure *failure, std::uint64_t maxBytes)
{
    try {
        Transfer transfer(failure);
        if (!transfer.Open(endpoint, remoteFile))
            return -1;
        TemporaryFile temporary(localFile);
        if (temporary.get() == nullptr) {
            transfer.Refuse(CURLE_WRITE_ERROR, "no temporary file next to the local file");
            return -1;
        }
        // A `maxBytes` of 0 accepts only an empty remote file, as the first byte already exceeds
        // the bound.
        Sink sink{temporary.get(), maxBytes};
        transfer.Set(CURLOPT_WRITEFUNCTION, &OnData);
        transfer.Set(CURLOPT_WRITEDATA, static_cast<void *>(&sink));
        // 0 would mean no limit to libcurl; the sink enforces the bound in any case.
        if (maxBytes > 0 && maxBytes <= static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))
            transfer.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
        // When the sink stopped the transfer, Perform has recorded only a general write error, so
        // the real reason replaces it. If libcurl refused the announced size itself, `tooLarge` is
        // false and its own text stays.
        if (!transfer.Perform()) {
            if (sink.tooLarge)
                Fail(failure, CURLE_FILESIZE_EXCEEDED,
                     "the remote file is larger than " + std::to_string(maxBytes) + " bytes");
            return -1;
        }
        if (!temporary.Commit()) {
            transfer.Refuse(CURLE_WRITE_ERROR, "the local file cannot be replaced");
            return -1;
        }
        return 0;
    } catch (const std::bad_alloc &) {
        Fail(failure, CURLE_OUT_OF_MEMORY, {});
        return -1;
    }
}

} // namespace rfidlink::rm
