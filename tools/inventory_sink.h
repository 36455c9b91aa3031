// Where the reads of every reader of one inventory run meet: they are
// counted, written as the output mode says (each first sight, or rolling
// intervals, and the totals at the end), and summed up for the summary.
// Reader threads hand in their batches; the main thread asks for the
// intervals and the end; one lock keeps the counts and the output in order.
#pragma once

#include "record_writer.h"
#include "tag_tally.h"

#include <mutex>
#include <string>
#include <vector>

namespace rfidlink::tool {

struct SinkMode {
    bool firstSights = true; // a line at each first sight of a tag on an antenna
    bool intervals = false;  // the counts of each --every interval
    bool totals = true;      // the counts of the whole run, at the end
};

class InventorySink {
public:
    InventorySink(RecordWriter &writer, SinkMode mode) : m_writer(writer), m_mode(mode) {}

    // Counts and writes one batch of a reader's sights; false once the output failed.
    bool Take(const std::string &reader, const std::vector<TagSight> &sights);
    // Writes the counts since the last interval and starts a new one.
    bool EndInterval();
    // Writes what is left of the last interval and the totals, and closes the output.
    bool Finish();

    bool Failed() const;
    std::string Error() const;
    TallySummary Summary() const;
    uint64_t Reads() const;

private:
    bool WriteLines(const std::vector<TagLine> &lines);

    RecordWriter &m_writer;
    const SinkMode m_mode;
    mutable std::mutex m_lock;
    TagTally m_total;
    TagTally m_interval;
    uint64_t m_reads = 0;
};

} // namespace rfidlink::tool
