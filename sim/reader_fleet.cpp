// Many in-process emulated readers on shared serving loops.
#include "sim/reader_fleet.h"

#include <algorithm>
#include <thread>

namespace rfidlink::sim {

namespace {

std::size_t LoopsFor(std::size_t readers, std::size_t threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min(threads, readers));
}

} // namespace

ReaderFleet::ReaderFleet(std::size_t readers, const EmulatorOptions &options, std::size_t threads)
    : loops_(LoopsFor(readers, threads))
{
    for (std::size_t i = 0; i < readers; ++i) {
        EmulatorOptions own = options;
        own.loop = &loops_.Next();
        readers_.push_back(std::make_unique<ReaderEmulator>(std::move(own)));
    }
}

ReaderFleet::~ReaderFleet()
{
    Stop();
}

bool ReaderFleet::Start(std::string *error)
{
    std::string reason;
    // A listening socket and a connection for each reader, and the client's
    // end of it with its wake-up descriptor when the client runs in this
    // process too.
    if (!EnsureDescriptorLimit(4 * readers_.size() + 64)) {
        reason =
            "the limit of open descriptors is too low for " + std::to_string(readers_.size()) + " readers";
    } else if (loops_.Start(reason)) {
        std::size_t started = 0;
        while (started < readers_.size() && readers_[started]->Start(&reason))
            ++started;
        if (started < readers_.size())
            reason = "reader " + std::to_string(started) + ": " + reason;
    }
    if (reason.empty())
        return true;
    Stop();
    if (error)
        *error = reason;
    return false;
}

void ReaderFleet::Stop()
{
    for (auto &reader : readers_)
        reader->Stop();
    loops_.Stop();
}

std::vector<uint16_t> ReaderFleet::Ports() const
{
    std::vector<uint16_t> ports;
    for (const auto &reader : readers_)
        ports.push_back(reader->Port());
    return ports;
}

} // namespace rfidlink::sim
