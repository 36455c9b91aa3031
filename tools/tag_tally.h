// The reads of an inventory counted per reader, EPC and antenna: the read
// count, the peak RSSI and the first and last seen times of each.
#pragma once

#include "tag_line.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace rfidlink::tool {

struct TallyKey {
    std::string reader;
    std::string epc;
    uint16_t antenna = 0;

    friend bool operator<(const TallyKey &a, const TallyKey &b)
    {
        return std::tie(a.reader, a.epc, a.antenna) < std::tie(b.reader, b.epc, b.antenna);
    }
};

// What the summary says of a run.
struct TallySummary {
    std::size_t uniqueTags = 0; // distinct EPCs, over every reader
    uint64_t reads = 0;
    struct Antenna {
        std::string reader;
        uint16_t antenna = 0;
        std::size_t tags = 0;
        uint64_t reads = 0;
    };
    std::vector<Antenna> antennas; // by reader, then antenna
};

class TagTally {
public:
    // Counts one sight; true when it is the first of that EPC on that
    // antenna of that reader.
    bool Add(const std::string &reader, const TagSight &sight);

    // One line per reader, EPC and antenna, in that order.
    std::vector<TagLine> Lines(LineKind kind) const;
    TallySummary Summary() const;

    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        TagSight merged; // peak RSSI, earliest first and latest last seen
        uint64_t reads = 0;
    };
    std::map<TallyKey, Entry> m_entries;
};

} // namespace rfidlink::tool
