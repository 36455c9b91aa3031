// Starting and stopping the test broker.
#include "gateway/mosquitto_broker.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace rfidlink::gateway::testing {
namespace {

// Runs mosquitto as a child process of the test. Start picks a port once, writes a configuration
// into the broker's own folder, forks, and then tries real connections until one succeeds, the
// child exits or time runs out. Port and folder outlast Kill9 and Stop, so a later Start brings
// the broker back at the same address with what it had persisted. A running broker must be ended
// before the next Start, because m_pid holds just one child.
bool Accepts(uint16_t port);

} // namespace

uint16_t FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero in the cleared address, which asks the kernel to choose a free one;
    // getsockname then reads the choice back. If either call fails, the result is 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

namespace {

bool Accepts(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

MosquittoBroker::MosquittoBroker(BrokerOptions options) : m_options(std::move(options)) {}

MosquittoBroker::~MosquittoBroker()
{
    Stop();
}

bool MosquittoBroker::Start(std::string *why)
{
    // Chosen at the first start and kept, so clients configured with this port find the broker
    // again after a restart.
    if (m_port == 0)
        m_port = FreeLoopbackPort();
    std::ostringstream conf;
    // With autosave_on_changes the interval counts changes, not seconds, so state is saved as it
    // changes and can survive a SIGKILL, which allows no save on exit. The two zeros lift the
    // limits on messages in flight and queued.
    conf << "listener " << m_port << " 127.0.0.1\n"
         << "persistence true\npersistence_location " << m_dir.Path() << "/\n"
         << "autosave_interval 1\nautosave_on_changes true\n"
         << "log_dest file " << m_dir.File("mosquitto.log") << "\nlog_type all\n"
         << "max_inflight_messages 0\nmax_queued_messages 0\n";
    // Run as root, mosquitto would drop to its own user, which cannot write here.
    if (::getuid() == 0)
        conf << "user root\n";
    if (m_options.passwordFile.empty())
        conf << "allow_anonymous true\n";
    else
        conf << "allow_anonymous false\npassword_file " << m_options.passwordFile << "\n";
    if (!m_options.certFile.empty())
        conf << "certfile " << m_options.certFile << "\nkeyfile " << m_options.keyFile << "\n";
    const std::string confPath = m_dir.Write("mosquitto.conf", conf.str());
    m_pid = ::fork();
    if (m_pid == 0) {
        // A test that dies (a sanitizer's abort) takes its broker with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Its own log file has everything; its console warnings are noise here.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execlp("mosquitto", "mosquitto", "-c", confPath.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0 || !WaitListening()) {
        if (why)
            *why = "mosquitto did not start listening on port " + std::to_string(m_port) + ":\n" + Log();
        Stop();
        return false;
    }
    return true;
}

bool MosquittoBroker::WaitListening() const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // A child that has already exited, for instance with 127 because mosquitto is not
        // installed, ends the wait at once instead of after 20 seconds.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            return false;
        if (Accepts(m_port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void MosquittoBroker::Kill9()
{
    // After a kill the child is also waited for, so the process is gone and its port released
    // before a restart tries to bind it.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void MosquittoBroker::Stop()
{
    // Makes a second call harmless, such as the destructor's after Kill9. Otherwise SIGTERM lets
    // the broker shut down in order.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string MosquittoBroker::Log() const
{
    std::ifstream in(m_dir.File("mosquitto.log"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace rfidlink::gateway::testing
