// The local spool every message passes through: SQLite in WAL mode, one
// transaction per message, each stream's `seq` rising by exactly 1 from 1
// for the life of the file, and a bound in bytes past which the oldest
// messages go (counted, never silently). A message leaves only when the
// sink confirmed it (Remove), so a crash may repeat a message, never skip one.
#pragma once

#include "config.h"
#include "sqlite_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rfidlink::gateway {

struct SpooledMessage {
    int64_t id = 0; // rises with every message stored
    std::string topic;
    std::string payload;
};

struct SpoolCounts {
    uint64_t messages = 0;
    uint64_t bytes = 0;
    uint64_t dropped = 0; // taken out past the bound, over the life of the file
};

class Spool {
    struct Key {}; // made by Open() only

public:
    static std::unique_ptr<Spool> Open(const SpoolSettings &settings, std::string &why);

    // Stores the message `payload(seq)` of `stream` under the stream's next
    // seq, all in one transaction; the seq, or 0 when nothing was stored.
    uint64_t Append(const std::string &stream, const std::string &topic,
                    const std::function<std::string(uint64_t seq)> &payload);
    // Up to `limit` messages stored after `afterId`, oldest first.
    std::vector<SpooledMessage> Pending(int64_t afterId, std::size_t limit);
    // The sink has these; they leave in one transaction.
    void Remove(const std::vector<int64_t> &ids);
    SpoolCounts Counts() const;
    // The last seq a stream was given (0: none yet).
    uint64_t LastSeq(const std::string &stream) const;

    Spool(Key, const SpoolSettings &settings, std::string &why, bool &ok);

private:
    bool Prepare(std::string &why);
    void DropPastBound();

    uint64_t m_maxBytes;
    mutable std::mutex m_lock; // guards the database and the counts
    SqliteDb m_db;
    SpoolCounts m_counts;
};

} // namespace rfidlink::gateway
