// Throughput mode: RO_ACCESS_REPORTs made from the pre-encoded stream while
// a ROSpec runs, as fast as they are taken or at a pace.
#include <algorithm>
#include <chrono>

#include "sim/session_ops.h"

namespace rfidlink::sim {

using Now = SimClock::time_point;

namespace {

uint64_t SteadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(SimClock::now().time_since_epoch()).count());
}

} // namespace

bool SessionOps::ThroughputDue(ReaderSession &s, Now now)
{
    const SessionOptions &options = Options(s);
    if (options.throughputTagsPerSecond == 0)
        return true;
    ReaderSession::State &st = StateOf(s);
    if (st.nextThroughput > now)
        return false;
    const auto gap = std::chrono::duration_cast<SimClock::duration>(std::chrono::duration<double>(
        static_cast<double>(options.throughputTagsPerReport) / options.throughputTagsPerSecond));
    // A client that fell behind by more than a second does not get the
    // missed reports in one burst: the pace starts again from now.
    if (st.nextThroughput == Now::min() || now - st.nextThroughput > std::chrono::seconds(1))
        st.nextThroughput = now;
    st.nextThroughput += gap;
    return true;
}

void SessionOps::ThroughputReport(ReaderSession &s, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const SessionOptions &options = Options(s);
    const bool utc = Caps(s).utcClock;
    ThroughputStream &stream = st.throughputStream;
    stream.Prepare({options.throughputTagsPerReport, options.throughputStamps, utc}, Tags(s));
    // A paced stream makes one report per due time; an unpaced one as many
    // as the taker has room for.
    const std::size_t room = options.throughputTagsPerSecond == 0 ? out.streamBytes : 0;
    std::vector<uint8_t> &batch = out.frames.emplace_back();
    batch.reserve(std::max(room, stream.ReportBytes(st.throughputCursor)));
    do {
        // Stamped tags carry the time their report was made.
        const uint64_t madeNs = stream.Stamped() ? SteadyNanoseconds() : 0;
        stream.Append(batch, NextId(s), st.throughputCursor, ReaderClockMicros(utc), madeNs);
        st.throughputCursor += stream.TagsPerReport();
    } while (batch.size() + stream.ReportBytes(st.throughputCursor) <= room);
}

} // namespace rfidlink::sim
