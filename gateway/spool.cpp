// The SQLite spool.
#include "spool.h"

namespace rfidlink::gateway {
namespace {

// Stores outgoing messages in SQLite until they are removed by id, numbers them per stream, and
// drops the oldest when their bytes pass a bound. Append does all three in one transaction;
// Pending reads in id order and Remove deletes what the caller names. Each public call holds
// m_lock, and m_counts mirrors the tables in memory: Prepare loads it, and Append and Remove keep
// it in step with what is committed. AUTOINCREMENT keeps SQLite from reusing an id, so an old id
// cannot come to name a newer message.
constexpr const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  topic TEXT NOT NULL,
  payload BLOB NOT NULL,
  bytes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sequences(stream TEXT PRIMARY KEY, last INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters VALUES('dropped', 0);
)";

// Rolls back unless committed.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once, so a busy database shows up here, before any work is
    // done, and not at the first insert.
    explicit Transaction(SqliteDb &db) : m_db(db), m_open(db.Exec("BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        if (m_open)
            m_db.Exec("ROLLBACK");
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool Open() const { return m_open; }
    bool Commit()
    {
        // A failed COMMIT leaves m_open true, so the destructor still rolls back.
        m_open = !m_db.Exec("COMMIT");
        return !m_open;
    }

private:
    SqliteDb &m_db;
    bool m_open;
};

} // namespace

std::unique_ptr<Spool> Spool::Open(const SpoolSettings &settings, std::string &why)
{
    bool ok = false;
    // A constructor cannot return failure, so it reports through `ok` and `why`, and a half-opened
    // spool is discarded here.
    auto spool = std::make_unique<Spool>(Key{}, settings, why, ok);
    return ok ? std::move(spool) : nullptr;
}

Spool::Spool(Key, const SpoolSettings &settings, std::string &why, bool &ok) : m_maxBytes(settings.maxBytes)
{
    ok = m_db.Open(settings.path, why) && Prepare(why);
    // Adds the path only when the error text does not name it already.
    if (!ok && why.find(settings.path) == std::string::npos)
        why = "spool " + settings.path + ": " + why;
}

bool Spool::Prepare(std::string &why)
{
    // WAL with NORMAL sync: a commit survives the gateway's own crash (kill -9
    // included); only a power loss may take the last commits back.
    if (!m_db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", why) || !m_db.Exec(kSchema, why))
        return false;
    // SUM over an empty table is NULL, hence the COALESCE to 0. This full scan runs once at
    // opening; later calls adjust the totals instead. The dropped row is sure to exist because the
    // schema inserts it.
    SqliteStatement totals(m_db, "SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM messages");
    SqliteStatement dropped(m_db, "SELECT value FROM counters WHERE name = 'dropped'");
    if (!totals.Ok() || totals.Step() != SQLITE_ROW || !dropped.Ok() || dropped.Step() != SQLITE_ROW) {
        why = m_db.Error();
        return false;
    }
    m_counts.messages = static_cast<uint64_t>(totals.Int(0));
    m_counts.bytes = static_cast<uint64_t>(totals.Int(1));
    m_counts.dropped = static_cast<uint64_t>(dropped.Int(0));
    return true;
}

uint64_t Spool::Append(const std::string &stream, const std::string &topic,
                       const std::function<std::string(uint64_t seq)> &payload)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Declared after the lock and before the statements, so on an early return the statements are
    // finished first, then the rollback runs, and the lock is released last.
    Transaction transaction(m_db);
    if (!transaction.Open())
        return 0;
    SqliteStatement last(m_db, "SELECT last FROM sequences WHERE stream = ?1");
    if (!last.Ok())
        return 0;
    last.Bind(1, stream);
    // A new stream starts at 1, which leaves 0 free to mean failure. The number is kept apart from
    // the messages, so it goes on rising after they are removed: last 41 gives 42 even with an
    // empty spool.
    const uint64_t seq = last.Step() == SQLITE_ROW ? static_cast<uint64_t>(last.Int(0)) + 1 : 1;
    // Runs with m_lock held and the transaction open, so the callback must not call back into the
    // spool: the mutex is not recursive and would deadlock. After a later failure the same number
    // is offered again, so the callback may see one twice.
    const std::string body = payload(seq);
    const auto bytes = static_cast<int64_t>(topic.size() + body.size());
    SqliteStatement insert(m_db, "INSERT INTO messages(topic, payload, bytes) VALUES(?1, ?2, ?3)");
    SqliteStatement advance(m_db, "INSERT INTO sequences VALUES(?1, ?2) "
                                  "ON CONFLICT(stream) DO UPDATE SET last = excluded.last");
    if (!insert.Ok() || !advance.Ok())
        return 0;
    insert.Bind(1, topic).BindBlob(2, body).Bind(3, bytes);
    advance.Bind(1, stream).Bind(2, static_cast<int64_t>(seq));
    if (insert.Step() != SQLITE_DONE || advance.Step() != SQLITE_DONE)
        return 0;
    // The totals change before the commit because DropPastBound works from them; this copy
    // restores them if the commit fails.
    const SpoolCounts before = m_counts;
    m_counts.messages += 1;
    m_counts.bytes += static_cast<uint64_t>(bytes);
    DropPastBound();
    if (!transaction.Commit()) {
        m_counts = before;
        return 0;
    }
    return seq;
}

void Spool::DropPastBound()
{
    if (m_counts.bytes <= m_maxBytes)
        return;
    // Oldest first, never the message just stored.
    SqliteStatement oldest(m_db, "SELECT id, bytes FROM messages ORDER BY id LIMIT 256");
    std::vector<std::pair<int64_t, int64_t>> gone;
    uint64_t bytes = m_counts.bytes;
    uint64_t messages = m_counts.messages;
    // With a bound of 1000 and three messages of 400 bytes, the total of 1200 falls to 800 after
    // one is dropped. The test for more than one message keeps the newest even when it alone
    // exceeds the bound.
    while (oldest.Step() == SQLITE_ROW && bytes > m_maxBytes && messages > 1) {
        gone.emplace_back(oldest.Int(0), oldest.Int(1));
        bytes -= static_cast<uint64_t>(oldest.Int(1));
        --messages;
    }
    if (gone.empty())
        return;
    // The rows were gathered in id order from the oldest on, so deleting up to the last gathered
    // id removes exactly those.
    SqliteStatement remove(m_db, "DELETE FROM messages WHERE id <= ?1");
    SqliteStatement count(m_db, "UPDATE counters SET value = value + ?1 WHERE name = 'dropped'");
    remove.Bind(1, gone.back().first);
    count.Bind(1, static_cast<int64_t>(gone.size()));
    if (remove.Step() != SQLITE_DONE || count.Step() != SQLITE_DONE)
        return;
    m_counts.bytes = bytes;
    m_counts.messages = messages;
    m_counts.dropped += gone.size();
    // One round covers at most 256 rows, so a large excess takes several. The recursion ends when
    // the total fits or a single message is left, since nothing is gathered then.
    if (m_counts.bytes > m_maxBytes)
        DropPastBound();
}

// Passing the last id received as `afterId` fetches the next page; rows are not marked or removed
// by reading. A failed statement gives an empty list, the same as nothing pending.
std::vector<SpooledMessage> Spool::Pending(int64_t afterId, std::size_t limit)
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<SpooledMessage> messages;
    SqliteStatement select(m_db,
                           "SELECT id, topic, payload FROM messages WHERE id > ?1 ORDER BY id LIMIT ?2");
    if (!select.Ok())
        return messages;
    select.Bind(1, afterId).Bind(2, static_cast<int64_t>(limit));
    while (select.Step() == SQLITE_ROW)
        messages.push_back({select.Int(0), select.Text(1), select.Text(2)});
    return messages;
}

void Spool::Remove(const std::vector<int64_t> &ids)
{
    if (ids.empty())
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    Transaction transaction(m_db);
    SqliteStatement find(m_db, "SELECT bytes FROM messages WHERE id = ?1");
    SqliteStatement remove(m_db, "DELETE FROM messages WHERE id = ?1");
    if (!transaction.Open() || !find.Ok() || !remove.Ok())
        return;
    uint64_t bytes = 0, messages = 0;
    for (const int64_t id : ids) {
        find.Reset();
        // An id listed twice is counted once, as its row is already deleted when it comes up
        // again.
        find.Bind(1, id);
        // Dropped past the bound meanwhile: nothing left to take out.
        if (find.Step() != SQLITE_ROW)
            continue;
        bytes += static_cast<uint64_t>(find.Int(0));
        ++messages;
        remove.Reset();
        remove.Bind(1, id);
        // Leaves by way of the rollback: none of the ids is removed and the totals stay as they
        // were.
        if (remove.Step() != SQLITE_DONE)
            return;
    }
    if (transaction.Commit()) {
        // The totals are unsigned, so the subtraction is capped to stop at 0 and not wrap round.
        m_counts.bytes -= std::min(bytes, m_counts.bytes);
        m_counts.messages -= std::min(messages, m_counts.messages);
    }
}

uint64_t Spool::LastSeq(const std::string &stream) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    SqliteStatement last(m_db, "SELECT last FROM sequences WHERE stream = ?1");
    if (!last.Ok())
        return 0;
    last.Bind(1, stream);
    // A stream that has never stored anything gives 0, one below its first number.
    return last.Step() == SQLITE_ROW ? static_cast<uint64_t>(last.Int(0)) : 0;
}

SpoolCounts Spool::Counts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_counts;
}

} // namespace rfidlink::gateway
