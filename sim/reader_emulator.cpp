// The in-process emulator for tests: a server with a log of received messages.
#include "sim/reader_emulator.h"

#include <algorithm>
#include <cstdio>

#include "llrp/codec/text_dump.h"

namespace rfidlink::sim {

namespace {

// Runs one ReaderServer for a test and logs what its client sends. The server's receive callback
// runs the test's hook, then appends to the log and wakes waiters; counts and waits work on that
// same log under logLock_. Fault setters edit a copy of the server's Faults and hand it back. The
// server is declared after the log and tags, so it is built last and destroyed first, while what
// its callback touches still exists.
ServerOptions MakeServerOptions(const EmulatorOptions &options)
{
    ServerOptions server;
    server.address = "127.0.0.1";
    // Port 0 lets the kernel pick a free port, which the server reads back while starting.
    server.port = 0;
    if (options.connectToPort != 0) {
        server.connectHost = "127.0.0.1";
        server.connectPort = options.connectToPort;
    }
    server.capabilities = options.capabilities;
    server.session.connectionStatus = options.connectionStatus;
    server.session.timeScale = options.timeScale;
    server.session.roundInterval = options.roundInterval;
    server.verbose = options.verbose;
    server.keepState = options.keepState;
    server.loop = options.loop;
    if (options.verbose)
        server.log = [](const std::string &line) { std::fprintf(stderr, "[sim] %s\n", line.c_str()); };
    return server;
}

} // namespace

ReaderEmulator::ReaderEmulator(EmulatorOptions options)
    : server_(
          [&] {
              ServerOptions server = MakeServerOptions(options);
              // The hook is copied into the callback because the constructor's options are gone
              // once construction ends.
              server.session.onReceived = [this, hook = options.onReceived](const llrp::Message &message) {
                  // The test's hook first: once WaitForMessage sees a
                  // message in the log, the hook has seen it too.
                  if (hook)
                      hook(message);
                  Record(message);
              };
              return server;
          }(),
          tags_)
{
}

ReaderEmulator::~ReaderEmulator()
{
    Stop();
}

bool ReaderEmulator::Start(std::string *error)
{
    std::string reason;
    const bool ok = server_.Start(reason);
    // The server may leave text here even on success, from an address that failed before another
    // worked, so only failure copies it.
    if (!ok && error)
        *error = reason;
    return ok;
}

void ReaderEmulator::Stop()
{
    server_.Stop();
}

void ReaderEmulator::Record(const llrp::Message &message)
{
    {
        std::lock_guard lock(logLock_);
        log_.push_back(ReceivedMessage{message.Type(), message.Id(), llrp::ToText(message)});
    }
    logChanged_.notify_all();
}

std::vector<ReceivedMessage> ReaderEmulator::Received() const
{
    std::lock_guard lock(logLock_);
    return log_;
}

std::size_t ReaderEmulator::CountReceived(llrp::Msg type) const
{
    std::lock_guard lock(logLock_);
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.end(), [type](const ReceivedMessage &m) { return m.type == type; }));
}

bool ReaderEmulator::WaitForMessage(llrp::Msg type, std::chrono::milliseconds timeout,
                                    std::size_t count) const
{
    std::unique_lock lock(logLock_);
    // The whole log is recounted at each wake-up and before the first sleep, so earlier messages
    // count: with two in the log, a count of 2 returns at once and 3 waits for one more.
    return logChanged_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(
                   log_.begin(), log_.end(), [type](const ReceivedMessage &m) { return m.type == type; })) >=
               count;
    });
}

void ReaderEmulator::ClearReceived()
{
    std::lock_guard lock(logLock_);
    log_.clear();
}

void ReaderEmulator::ChangeFaults(const std::function<void(Faults &)> &change)
{
    Faults faults = server_.GetFaults();
    change(faults);
    server_.SetFaults(faults);
}

void ReaderEmulator::SetSilent(bool on)
{
    // ReaderServer::Send acts on this: the session's own frames are dropped, injected ones still
    // go out.
    ChangeFaults([on](Faults &f) { f.silent = on; });
}

void ReaderEmulator::SetKeepalivesEnabled(bool on)
{
    ChangeFaults([on](Faults &f) { f.keepalives = on; });
}

void ReaderEmulator::SetKeepaliveDelay(std::chrono::milliseconds delay)
{
    ChangeFaults([delay](Faults &f) { f.keepaliveDelay = delay; });
}

void ReaderEmulator::SetResponseDelay(std::chrono::milliseconds delay)
{
    // Applies from the next request handled; an answer already held keeps its time.
    ChangeFaults([delay](Faults &f) { f.responseDelay = delay; });
}

void ReaderEmulator::SetWrongMessageId(bool on)
{
    ChangeFaults([on](Faults &f) { f.messageIdOffset = on ? 1000 : 0; });
}

} // namespace rfidlink::sim
