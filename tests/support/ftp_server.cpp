// The pyftpdlib server of the FTP tests: started through fork/exec, its port
// read from a pipe, its readiness seen by connecting and reading its greeting.
#include "support/ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace rfidlink::rm::testing {

namespace {

// Long enough for a slow interpreter start under the sanitizers; the server
// is normally up in a fraction of it.
constexpr int kStartTimeoutMs = 60000;

// Binds port 0, writes the port it got to stdout once it listens, serves.
// Failed logins are answered at once (the library's default delays them).
constexpr const char *kScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_user(sys.argv[1], sys.argv[2], sys.argv[3], perm="elradfmwMT")
class Handler(FTPHandler):
    authorizer = authorizer
    auth_failed_timeout = 0
    permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Reads from `fd` until a line ends; false on end of stream or time-out.
bool ReadLine(int fd, std::string &line)
{
    line.clear();
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStartTimeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        if (line.size() > 512)
            return false;
        line += c;
    }
}

// Connects to the server and reads its "220" greeting.
bool Greets(uint16_t port)
{
    const Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    std::string line;
    return ReadLine(socket.get(), line) && line.starts_with("220");
}

std::string ReadLog(const std::filesystem::path &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().substr(0, 2000);
}

} // namespace

FtpServer::FtpServer()
{
    if (!Start())
        Stop();
}

FtpServer::~FtpServer()
{
    Stop();
}

FtpEndpoint FtpServer::Endpoint() const
{
    FtpEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = m_port;
    endpoint.userName = kUser;
    endpoint.password = kPassword;
    return endpoint;
}

bool FtpServer::Start()
{
    if (m_folder.path().empty()) {
        m_error = "no temporary folder";
        return false;
    }
    m_root = m_folder.path() / "root";
    std::error_code created;
    std::filesystem::create_directory(m_root, created);
    const std::filesystem::path log = m_folder.path() / "server.log";

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = "no pipe";
        return false;
    }
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);
    const Fd input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const Fd logFile(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (input.get() < 0 || logFile.get() < 0) {
        m_error = "no log file";
        return false;
    }
    const std::vector<std::string> argv = {RFIDLINK_SYSTEM_PYTHON, "-c", kScript, kUser, kPassword,
                                           m_root.string()};
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on. The server goes with
        // the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
        ::dup2(input.get(), STDIN_FILENO);
        ::dup2(writeEnd.get(), STDOUT_FILENO);
        ::dup2(logFile.get(), STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) {
        m_error = "fork failed";
        return false;
    }
    m_pid = pid;
    writeEnd.reset();

    std::string line;
    uint16_t port = 0;
    if (!ReadLine(readEnd.get(), line) ||
        std::from_chars(line.data(), line.data() + line.size(), port).ec != std::errc() || port == 0) {
        m_error = "the server did not start: " + ReadLog(log);
        return false;
    }
    if (!Greets(port)) {
        m_error = "the server does not greet: " + ReadLog(log);
        return false;
    }
    m_port = port;
    return true;
}

void FtpServer::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    m_port = 0;
}

} // namespace rfidlink::rm::testing
