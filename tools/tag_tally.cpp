// Counting reads per reader, EPC and antenna (see tag_tally.h).
#include "tag_tally.h"

#include <algorithm>
#include <set>

namespace rfidlink::tool {

bool TagTally::Add(const std::string &reader, const TagSight &sight)
{
    auto [it, first] = m_entries.try_emplace(TallyKey{reader, sight.epc, sight.antenna});
    Entry &entry = it->second;
    if (first) {
        entry.merged = sight;
    } else {
        entry.merged.rssi = std::max(entry.merged.rssi, sight.rssi);
        entry.merged.first = std::min(entry.merged.first, sight.first);
        entry.merged.last = std::max(entry.merged.last, sight.last);
    }
    entry.reads += sight.count;
    return first;
}

std::vector<TagLine> TagTally::Lines(LineKind kind) const
{
    std::vector<TagLine> lines;
    lines.reserve(m_entries.size());
    for (const auto &[key, entry] : m_entries)
        lines.push_back(TagLine{kind, key.reader, entry.merged, entry.reads});
    return lines;
}

TallySummary TagTally::Summary() const
{
    TallySummary summary;
    std::set<std::string> epcs;
    for (const auto &item : m_entries) {
        // Named, not a structured binding: a lambda below captures it.
        const auto &key = item.first;
        const auto &entry = item.second;
        epcs.insert(key.epc);
        summary.reads += entry.reads;
        auto &antennas = summary.antennas;
        auto it = std::find_if(antennas.begin(), antennas.end(), [&](const TallySummary::Antenna &a) {
            return a.reader == key.reader && a.antenna == key.antenna;
        });
        if (it == antennas.end())
            it = antennas.insert(antennas.end(), TallySummary::Antenna{key.reader, key.antenna, 0, 0});
        ++it->tags;
        it->reads += entry.reads;
    }
    std::sort(summary.antennas.begin(), summary.antennas.end(), [](const auto &a, const auto &b) {
        return std::tie(a.reader, a.antenna) < std::tie(b.reader, b.antenna);
    });
    summary.uniqueTags = epcs.size();
    return summary;
}

} // namespace rfidlink::tool
