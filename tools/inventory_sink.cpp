// Counting and writing the reads of an inventory run (see inventory_sink.h).
#include "inventory_sink.h"

namespace rfidlink::tool {

// Callers already hold m_lock, which is not recursive, so it must not be taken here. Flushing
// after each group lets a reader of the output see the lines during the run.
bool InventorySink::WriteLines(const std::vector<TagLine> &lines)
{
    for (const TagLine &line : lines)
        if (!m_writer.Write(line))
            return false;
    return m_writer.Flush();
}

bool InventorySink::Take(const std::string &reader, const std::vector<TagSight> &sights)
{
    const std::lock_guard lock(m_lock);
    std::vector<TagLine> lines;
    for (const TagSight &sight : sights) {
        m_reads += sight.count;
        // Add stands first in the condition so that each sight is counted even when first sights
        // are not written.
        if (m_total.Add(reader, sight) && m_mode.firstSights)
            lines.push_back(TagLine{LineKind::Seen, reader, sight, sight.count});
        if (m_mode.intervals)
            m_interval.Add(reader, sight);
    }
    // Nothing to write, but an earlier failure still has to reach the reader thread so that it
    // stops.
    if (lines.empty())
        return !m_writer.Failed();
    return WriteLines(lines);
}

bool InventorySink::EndInterval()
{
    const std::lock_guard lock(m_lock);
    // Taken and cleared under one lock, so no batch is split between intervals or lost.
    const std::vector<TagLine> lines = m_interval.Lines(LineKind::Interval);
    m_interval.Clear();
    return WriteLines(lines);
}

bool InventorySink::Finish()
{
    const std::lock_guard lock(m_lock);
    std::vector<TagLine> lines;
    // A run rarely ends on an interval's boundary, so the remainder is written before the totals.
    if (m_mode.intervals && !m_interval.Empty())
        lines = m_interval.Lines(LineKind::Interval);
    m_interval.Clear();
    if (m_mode.totals)
        for (TagLine &line : m_total.Lines(LineKind::Total))
            lines.push_back(std::move(line));
    const bool written = WriteLines(lines);
    // Close comes first so that it runs even after a failed write.
    return m_writer.Close() && written;
}

bool InventorySink::Failed() const
{
    const std::lock_guard lock(m_lock);
    return m_writer.Failed();
}

std::string InventorySink::Error() const
{
    const std::lock_guard lock(m_lock);
    return m_writer.Error();
}

TallySummary InventorySink::Summary() const
{
    const std::lock_guard lock(m_lock);
    return m_total.Summary();
}

uint64_t InventorySink::Reads() const
{
    const std::lock_guard lock(m_lock);
    return m_reads;
}

} // namespace rfidlink::tool
