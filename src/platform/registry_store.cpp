// The registry kept in SQLite: schema, transactions with retries, and the key
// and value operations. Every statement binds its inputs; no SQL is built from
// names or values.
#include "platform/registry_store.h"

#include "platform/home_folder.h"
#include "platform/text.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

namespace rfidlink::platform {
namespace {

// Windows' own limits, kept so that ported data stays portable.
constexpr std::size_t kMaxKeyComponent = 255;
// Counted in wchar_t units of the name as passed in, before its conversion to UTF-8.
constexpr std::size_t kMaxValueName = 16383;

// `data` has no declared type, so SQLite stores integers and text as they are bound, and ReadValue
// can check the storage class. NOCASE makes paths and names compare without regard to case, for
// ASCII letters only. UNIQUE(root, path) serves FindKey and lets CreateKey insert with OR IGNORE;
// the index on parent serves subkey listing and the cascade of a delete.
constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys(
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    path TEXT NOT NULL COLLATE NOCASE,
    parent INTEGER REFERENCES registry_keys(id) ON DELETE CASCADE,
    UNIQUE(root, path));
CREATE INDEX IF NOT EXISTS registry_keys_by_parent ON registry_keys(parent);
CREATE TABLE IF NOT EXISTS registry_values(
    key INTEGER NOT NULL REFERENCES registry_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
)sql";

// Extended result codes are switched on in Open, and they keep the primary code in the low byte:
// SQLITE_BUSY_SNAPSHOT is 517 (0x205), and 0x205 & 0xFF is 5, SQLITE_BUSY.
bool IsBusy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// One prepared statement; Step gives SQLITE_ROW, SQLITE_DONE or an error.
class Statement {
public:
    // An error here or in a Bind stays in m_rc: later Binds do nothing and Step returns it, so
    // callers can chain the calls and check only once.
    Statement(sqlite3 *db, const char *sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are filled from left to right, each Bind taking the next `?`, so the order of the
    // calls must follow the SQL text.
    Statement &Bind(int64_t value)
    {
        if (m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_int64(m_statement, ++m_bound, value);
        return *this;
    }
    Statement &Bind(const std::string &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
        if (m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_text(m_statement, ++m_bound, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        return *this;
    }

    int Step() { return m_rc == SQLITE_OK ? sqlite3_step(m_statement) : m_rc; }
    // Runs a statement that returns no rows: SQLITE_OK or the error.
    int Run()
    {
        const int rc = Step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int ColumnType(int column) { return sqlite3_column_type(m_statement, column); }
    int64_t Int(int column) { return sqlite3_column_int64(m_statement, column); }
    // Text is fetched before its byte count, since sqlite3_column_bytes then gives the length of
    // the UTF-8 form. NULL becomes an empty string.
    std::string Text(int column)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_rc;
    int m_bound = 0;
};

// A key path split into components and checked; each prefix in UTF-8.
struct KeyPath {
    std::vector<std::string> prefixes; // "A", "A\B", "A\B\C"
    std::wstring normal;

    const std::string &full() const { return prefixes.back(); }
};

// Splits at backslashes and collects every prefix, which CreateKey needs to make missing parents.
// For "A\B" the first pass ends at 1 and stores "A"; the second starts at 2, ends at 3 and stores
// "A\B". A leading, doubled or trailing backslash gives an empty component and is refused. After
// success `prefixes` holds at least one entry, which full() relies on; after a refusal `out` may
// be partly filled.
bool ParseKeyPath(std::wstring_view path, KeyPath &out)
{
    out = {};
    if (path.empty())
        return false;
    std::string joined;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view component = path.substr(start, end - start);
        std::string utf8;
        if (component.empty() || component.size() > kMaxKeyComponent ||
            component.find(L'\0') != std::wstring_view::npos || !WideToUtf8(component, utf8))
            return false;
        if (!joined.empty())
            joined += '\\';
        joined += utf8;
        out.prefixes.push_back(joined);
        if (end == path.size())
            break;
        start = end + 1;
    }
    // The caller's own spelling, which may differ in case from the one stored.
    out.normal = path;
    return true;
}

// An embedded NUL is refused, as in key paths. An empty name is refused too, so a key has no
// unnamed value.
bool ParseValueName(std::wstring_view name, std::string &out)
{
    return !name.empty() && name.size() <= kMaxValueName && name.find(L'\0') == std::wstring_view::npos &&
           WideToUtf8(name, out);
}

// The number goes into the database, so changing an enumerator's value would cut existing files
// off from their keys. The same holds for RegistryType in WriteValue.
int64_t RootNumber(RegistryRoot root)
{
    return static_cast<int64_t>(root);
}

// The id of a key, 0 when it does not exist; SQLITE_OK or the error.
int FindKey(sqlite3 *db, RegistryRoot root, const std::string &path, int64_t &id)
{
    Statement find(db, "SELECT id FROM registry_keys WHERE root = ? AND path = ?");
    find.Bind(RootNumber(root)).Bind(path);
    const int rc = find.Step();
    // 0 can stand for "absent" because SQLite numbers the rows of an INTEGER PRIMARY KEY from 1
    // when no id is given, as in CreateKey.
    id = rc == SQLITE_ROW ? find.Int(0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads one value; `found` false when absent. SQLITE_OK or the error.
int ReadValue(sqlite3 *db, int64_t keyId, const std::string &name, bool &found, RegistryValue &value,
              RegistryStatus &status)
{
    Statement read(db, "SELECT name, type, data FROM registry_values WHERE key = ? AND name = ?");
    read.Bind(keyId).Bind(name);
    const int rc = read.Step();
    found = rc == SQLITE_ROW;
    status = RegistryStatus::Ok;
    if (!found)
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    // The stored name is returned, not the one asked for: a lookup of "PORT" finds a value first
    // written as "Port" and reports "Port".
    std::string storedName = read.Text(0);
    const int64_t type = read.Int(1);
    // Both the type number and the storage class must fit, and a number must lie in 0 to
    // UINT32_MAX: a stored 4294967296 gives IoError instead of being cut down to 0.
    if (type == static_cast<int64_t>(RegistryType::Dword) && read.ColumnType(2) == SQLITE_INTEGER &&
        read.Int(2) >= 0 && read.Int(2) <= UINT32_MAX) {
        value.type = RegistryType::Dword;
        value.dword = static_cast<uint32_t>(read.Int(2));
    } else if (type == static_cast<int64_t>(RegistryType::String) && read.ColumnType(2) == SQLITE_TEXT &&
               Utf8ToWide(read.Text(2), value.text)) {
        value.type = RegistryType::String;
    } else {
        status = RegistryStatus::IoError; // written by something else than this store
    }
    if (!Utf8ToWide(storedName, value.name))
        status = RegistryStatus::IoError;
    return SQLITE_OK;
}

// `text` selects what is bound as data: the string when it is not null, else `number`. On a
// conflict only type and data are replaced, so a value keeps the spelling of its name from the
// first write, even when its type changes.
int WriteValue(sqlite3 *db, int64_t keyId, const std::string &name, RegistryType type, int64_t number,
               const std::string *text)
{
    Statement write(db, "INSERT INTO registry_values(key, name, type, data) VALUES(?, ?, ?, ?) "
                        "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    write.Bind(keyId).Bind(name).Bind(static_cast<int64_t>(type));
    if (text)
        write.Bind(*text);
    else
        write.Bind(number);
    return write.Run();
}

} // namespace

const char *RegistryStatusName(RegistryStatus status)
{
    switch (status) {
    case RegistryStatus::Ok:
        return "ok";
    case RegistryStatus::NotFound:
        return "not found";
    case RegistryStatus::InvalidArgument:
        return "invalid argument";
    case RegistryStatus::WrongType:
        return "wrong type";
    case RegistryStatus::IoError:
        return "database error";
    case RegistryStatus::Busy:
        return "database busy";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

// An open connection, configured and with the schema in place.
class RegistryStore::Database {
public:
    // SQLite usually hands out a connection even when opening fails, and that one must be closed
    // too; closing a null handle does nothing.
    ~Database() { sqlite3_close_v2(m_db); }

    static int Open(const std::filesystem::path &file, uint32_t busyTimeout, std::unique_ptr<Database> &out)
    {
        auto database = std::make_unique<Database>();
        // NOMUTEX leaves out SQLite's own locking of the connection, so one thread at a time may
        // use it. Run ensures that by holding m_mutex throughout.
        int rc = sqlite3_open_v2(file.c_str(), &database->m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_extended_result_codes(database->m_db, 1);
        if (rc == SQLITE_OK)
            rc = sqlite3_busy_timeout(database->m_db, static_cast<int>(busyTimeout));
        // foreign_keys holds for this connection only and has no effect inside a transaction, so
        // it must come before BEGIN. Without it DeleteKey would leave subkeys and values behind.
        for (const char *setup :
             {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"})
            if (rc == SQLITE_OK)
                rc = database->Exec(setup);
        // Taking the write lock first lets processes that open a new file together create the
        // schema one after the other.
        if (rc == SQLITE_OK)
            rc = database->Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) {
            rc = database->Exec(kSchema);
            rc = rc == SQLITE_OK ? database->Exec("COMMIT") : rc;
            if (rc != SQLITE_OK)
                database->Exec("ROLLBACK");
        }
        // `out` is set only when every step succeeded. After a failure m_database stays null, and
        // the next EnsureOpen starts over.
        if (rc == SQLITE_OK)
            out = std::move(database);
        return rc;
    }

    int Exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3 *Handle() { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// The environment is read once, here; later changes to it do not move this store. Without a home
// folder construction still succeeds, and operations that reach EnsureOpen give IoError.
RegistryStore::RegistryStore() : m_knownFile(false)
{
    if (auto file = DefaultFile()) {
        m_file = std::move(*file);
        m_knownFile = true;
    }
}

RegistryStore::RegistryStore(std::filesystem::path file, RegistryRetry retry)
    : m_file(std::move(file)), m_knownFile(!m_file.empty()), m_retry(retry)
{
}

// Defined here because the unique_ptr to Database needs the complete type to delete it.
RegistryStore::~RegistryStore() = default;

std::optional<std::filesystem::path> RegistryStore::DefaultFile()
{
    auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    return *home / "registry.db";
}

// Opens on first use and then keeps the connection. Called from Run with m_mutex held. `write`
// matters only while nothing is open: a read of a missing file ends with NotFound, a write creates
// the folders and the file.
RegistryStatus RegistryStore::EnsureOpen(bool write)
{
    if (m_database)
        return RegistryStatus::Ok;
    if (!m_knownFile)
        return RegistryStatus::IoError;
    // A read finds nothing in a store that was never written, and leaves no
    // file behind; a path that cannot hold one at all is still an error.
    if (!write) {
        std::error_code error;
        (void)std::filesystem::status(m_file, error);
        if (error == std::errc::no_such_file_or_directory)
            return RegistryStatus::NotFound;
    }
    if (m_file.has_parent_path() && !CreatePrivateFolders(m_file.parent_path()))
        return RegistryStatus::IoError;
    const int rc = Database::Open(m_file, m_retry.busyTimeoutMilliseconds, m_database);
    if (rc == SQLITE_OK)
        return RegistryStatus::Ok;
    // Busy is kept apart from other errors because Run tries again only for Busy.
    return IsBusy(rc) ? RegistryStatus::Busy : RegistryStatus::IoError;
}

// Runs `body(db, result)` in one transaction (a write transaction taken at once
// when `write`), from the start again while the database is busy. The body
// returns SQLITE_OK and sets result.status, or returns the SQLite error.
template <class T, class Body> RegistryResult<T> RegistryStore::Run(bool write, Body body)
{
    // Held across all attempts and the pauses between them, so other threads using this store wait
    // for the whole operation.
    std::lock_guard lock(m_mutex);
    RegistryResult<T> result;
    // An attempts setting of 0 still gives one try.
    for (uint32_t attempt = 0; attempt < std::max<uint32_t>(m_retry.attempts, 1); ++attempt) {
        // The pause grows by 5 ms per attempt up to 50 ms: 5 before the second try, 10 before the
        // third, 50 from the eleventh on. It comes on top of the busy time-out inside SQLite.
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(attempt * 5, 50)));
        // Drops what an earlier attempt collected; otherwise a repeated enumeration would list its
        // first entries twice.
        result = {};
        result.status = EnsureOpen(write);
        if (result.status == RegistryStatus::Busy)
            continue;
        if (result.status != RegistryStatus::Ok)
            return result;

        Database &database = *m_database;
        // A plain BEGIN takes its snapshot at the first read, so all statements of a read body see
        // the same state. IMMEDIATE takes the write lock at once, so a body that reads and then
        // writes does not meet a competing writer halfway.
        int rc = database.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        if (rc != SQLITE_OK) {
            if (IsBusy(rc))
                continue;
            result.status = RegistryStatus::IoError;
            return result;
        }
        // Ends the transaction on every way out except a successful COMMIT, also when the body
        // throws. On a retry it runs at the end of the loop pass, before the pause and the next
        // BEGIN.
        struct Rollback {
            Database &database;
            bool armed = true;
            ~Rollback()
            {
                if (armed)
                    database.Exec("ROLLBACK");
            }
        } rollback{database};

        // The body may run several times, so it must not keep effects outside `result` and the
        // database. Its statements are finalized when it returns, before COMMIT or ROLLBACK.
        rc = body(database.Handle(), result);
        // NotFound goes on to COMMIT: it is an ordinary answer, and the bodies that give it have
        // changed nothing.
        if (rc == SQLITE_OK && result.status != RegistryStatus::Ok &&
            result.status != RegistryStatus::NotFound)
            return result; // refused: the guard undoes whatever the body did
        if (rc == SQLITE_OK)
            rc = database.Exec("COMMIT");
        if (rc == SQLITE_OK) {
            rollback.armed = false;
            return result;
        }
        // An SQLite error overrides whatever status the body set, so bodies may set NotFound
        // before looking at their return code.
        if (!IsBusy(rc)) {
            result.status = RegistryStatus::IoError;
            return result;
        }
    }
    result.status = RegistryStatus::Busy;
    return result;
}

RegistryResult<RegistryKey> RegistryStore::OpenKey(RegistryRoot root, std::wstring_view path)
{
    KeyPath parsed;
    if (!ParseKeyPath(path, parsed))
        return {RegistryStatus::InvalidArgument, {}};
    // Everything captured by reference outlives the call, since Run finishes all attempts before
    // it returns.
    return Run<RegistryKey>(false, [&](sqlite3 *db, RegistryResult<RegistryKey> &result) {
        int64_t id = 0;
        const int rc = FindKey(db, root, parsed.full(), id);
        result.status = id != 0 ? RegistryStatus::Ok : RegistryStatus::NotFound;
        if (id != 0)
            result.value = {root, parsed.normal};
        return rc;
    });
}

// Creates the key with all missing parents, or simply opens it when it exists. All levels share
// one transaction, so a failure at the third level of "A\B\C" leaves neither "A" nor "A\B" behind
// if they were new.
RegistryResult<RegistryKey> RegistryStore::CreateKey(RegistryRoot root, std::wstring_view path)
{
    KeyPath parsed;
    if (!ParseKeyPath(path, parsed))
        return {RegistryStatus::InvalidArgument, {}};
    return Run<RegistryKey>(true, [&](sqlite3 *db, RegistryResult<RegistryKey> &result) {
        int64_t parent = 0;
        for (const std::string &prefix : parsed.prefixes) {
            // OR IGNORE passes over a level that exists already and keeps its stored spelling. The
            // row id of an ignored insert would be of no use, so FindKey looks up the id in both
            // cases, and it becomes the parent of the next level.
            Statement insert(db, "INSERT OR IGNORE INTO registry_keys(root, path, parent) VALUES(?, ?, ?)");
            insert.Bind(RootNumber(root)).Bind(prefix);
            if (parent != 0)
                insert.Bind(parent);
            int rc = insert.Run(); // an unbound parameter is NULL: a top-level key
            if (rc == SQLITE_OK)
                rc = FindKey(db, root, prefix, parent);
            if (rc != SQLITE_OK)
                return rc;
        }
        result.status = RegistryStatus::Ok;
        result.value = {root, parsed.normal};
        return SQLITE_OK;
    });
}

// Deletes the key with its whole subtree: the foreign keys cascade to subkeys through `parent` and
// to values through `key`.
RegistryStatus RegistryStore::DeleteKey(const RegistryKey &key)
{
    KeyPath parsed;
    if (!ParseKeyPath(key.path, parsed))
        return RegistryStatus::InvalidArgument;
    return Run<bool>(true,
                     [&](sqlite3 *db, RegistryResult<bool> &result) {
                         Statement erase(db, "DELETE FROM registry_keys WHERE root = ? AND path = ?");
                         erase.Bind(RootNumber(key.root)).Bind(parsed.full());
                         const int rc = erase.Run();
                         // sqlite3_changes counts the rows the statement itself deleted, not those
                         // of the cascade, so it is 1 for an existing key and 0 for a missing one.
                         result.status =
                             sqlite3_changes(db) > 0 ? RegistryStatus::Ok : RegistryStatus::NotFound;
                         return rc;
                     })
        .status;
}

// Reads, computes and writes under one write lock, so concurrent updates, also from other
// processes, cannot overwrite each other's result. A missing value reaches `update` as nullopt; a
// missing key gives NotFound and is not created.
RegistryResult<uint32_t>
RegistryStore::UpdateDword(const RegistryKey &key, std::wstring_view name,
                           const std::function<uint32_t(std::optional<uint32_t>)> &update)
{
    KeyPath parsed;
    std::string valueName;
    if (!ParseKeyPath(key.path, parsed) || !ParseValueName(name, valueName) || !update)
        return {RegistryStatus::InvalidArgument, 0};
    return Run<uint32_t>(true, [&](sqlite3 *db, RegistryResult<uint32_t> &result) {
        int64_t id = 0;
        int rc = FindKey(db, key.root, parsed.full(), id);
        if (rc != SQLITE_OK || id == 0) {
            result.status = RegistryStatus::NotFound;
            return rc;
        }
        bool found = false;
        RegistryValue current;
        rc = ReadValue(db, id, valueName, found, current, result.status);
        if (rc != SQLITE_OK || result.status != RegistryStatus::Ok)
            return rc;
        if (found && current.type != RegistryType::Dword) {
            result.status = RegistryStatus::WrongType;
            return SQLITE_OK;
        }
        // Runs with m_mutex and the write lock held, and again from a fresh read if the
        // transaction is repeated. `update` should therefore be short and depend only on its
        // argument. If it throws, the transaction is rolled back.
        result.value = update(found ? std::optional<uint32_t>(current.dword) : std::nullopt);
        return WriteValue(db, id, valueName, RegistryType::Dword, result.value, nullptr);
    });
}

RegistryStatus RegistryStore::SetDword(const RegistryKey &key, std::wstring_view name, uint32_t value)
{
    const RegistryValue one{std::wstring(name), RegistryType::Dword, value, {}};
    return SetValues(key, {&one, 1});
}

RegistryStatus RegistryStore::SetString(const RegistryKey &key, std::wstring_view name,
                                        std::wstring_view value)
{
    const RegistryValue one{std::wstring(name), RegistryType::String, 0, std::wstring(value)};
    return SetValues(key, {&one, 1});
}

// Writes all values or none. Names and types are checked and texts converted before the database
// is touched, so one bad entry refuses the whole list. If a name occurs twice, the later entry
// wins; an empty list only reports whether the key exists.
RegistryStatus RegistryStore::SetValues(const RegistryKey &key, std::span<const RegistryValue> values)
{
    struct Prepared {
        std::string name;
        std::string text;
        // Points into the caller's span, which stays valid because the call is synchronous.
        const RegistryValue *value;
    };
    KeyPath parsed;
    if (!ParseKeyPath(key.path, parsed))
        return RegistryStatus::InvalidArgument;
    std::vector<Prepared> prepared;
    prepared.reserve(values.size());
    for (const RegistryValue &value : values) {
        Prepared &entry = prepared.emplace_back(Prepared{{}, {}, &value});
        const bool knownType = value.type == RegistryType::Dword || value.type == RegistryType::String;
        if (!knownType || !ParseValueName(value.name, entry.name) ||
            (value.type == RegistryType::String && !WideToUtf8(value.text, entry.text)))
            return RegistryStatus::InvalidArgument;
    }
    return Run<bool>(true,
                     [&](sqlite3 *db, RegistryResult<bool> &result) {
                         int64_t id = 0;
                         int rc = FindKey(db, key.root, parsed.full(), id);
                         result.status = id != 0 ? RegistryStatus::Ok : RegistryStatus::NotFound;
                         // The first failing write ends the loop, and its code makes Run undo the
                         // entries already written.
                         for (auto entry = prepared.begin();
                              rc == SQLITE_OK && id != 0 && entry != prepared.end(); ++entry)
                             rc =
                                 entry->value->type == RegistryType::Dword
                                     ? WriteValue(db, id, entry->name, RegistryType::Dword,
                                                  entry->value->dword, nullptr)
                                     : WriteValue(db, id, entry->name, RegistryType::String, 0, &entry->text);
                         return rc;
                     })
        .status;
}

RegistryResult<RegistryValue> RegistryStore::GetValue(const RegistryKey &key, std::wstring_view name)
{
    KeyPath parsed;
    std::string valueName;
    if (!ParseKeyPath(key.path, parsed) || !ParseValueName(name, valueName))
        return {RegistryStatus::InvalidArgument, {}};
    return Run<RegistryValue>(false, [&](sqlite3 *db, RegistryResult<RegistryValue> &result) {
        int64_t id = 0;
        int rc = FindKey(db, key.root, parsed.full(), id);
        result.status = RegistryStatus::NotFound;
        if (rc != SQLITE_OK || id == 0)
            return rc;
        bool found = false;
        // ReadValue sets the status to Ok even for an absent value, so NotFound has to be put back
        // afterwards.
        rc = ReadValue(db, id, valueName, found, result.value, result.status);
        if (rc == SQLITE_OK && !found)
            result.status = RegistryStatus::NotFound;
        return rc;
    });
}

// Nothing is converted between types: a string such as "5" gives WrongType, not 5.
RegistryResult<uint32_t> RegistryStore::GetDword(const RegistryKey &key, std::wstring_view name)
{
    const RegistryResult<RegistryValue> found = GetValue(key, name);
    if (!found.ok())
        return {found.status, 0};
    if (found.value.type != RegistryType::Dword)
        return {RegistryStatus::WrongType, 0};
    return {RegistryStatus::Ok, found.value.dword};
}

RegistryResult<std::wstring> RegistryStore::GetString(const RegistryKey &key, std::wstring_view name)
{
    // Not const, so that the text can be moved out instead of copied.
    RegistryResult<RegistryValue> found = GetValue(key, name);
    if (!found.ok())
        return {found.status, {}};
    if (found.value.type != RegistryType::String)
        return {RegistryStatus::WrongType, {}};
    return {RegistryStatus::Ok, std::move(found.value.text)};
}

RegistryStatus RegistryStore::DeleteValue(const RegistryKey &key, std::wstring_view name)
{
    KeyPath parsed;
    std::string valueName;
    if (!ParseKeyPath(key.path, parsed) || !ParseValueName(name, valueName))
        return RegistryStatus::InvalidArgument;
    return Run<bool>(true,
                     [&](sqlite3 *db, RegistryResult<bool> &result) {
                         // For a missing key the subquery gives NULL, which equals no row, so a
                         // missing key and a missing value both end as NotFound.
                         Statement erase(db, "DELETE FROM registry_values WHERE name = ? AND key = "
                                             "(SELECT id FROM registry_keys WHERE root = ? AND path = ?)");
                         erase.Bind(valueName).Bind(RootNumber(key.root)).Bind(parsed.full());
                         const int rc = erase.Run();
                         result.status =
                             sqlite3_changes(db) > 0 ? RegistryStatus::Ok : RegistryStatus::NotFound;
                         return rc;
                     })
        .status;
}

// Lists the values in name order without regard to case. A key without values gives Ok and an
// empty list, a missing key NotFound.
RegistryResult<std::vector<RegistryValue>> RegistryStore::EnumerateValues(const RegistryKey &key)
{
    KeyPath parsed;
    if (!ParseKeyPath(key.path, parsed))
        return {RegistryStatus::InvalidArgument, {}};
    return Run<std::vector<RegistryValue>>(
        false, [&](sqlite3 *db, RegistryResult<std::vector<RegistryValue>> &result) {
            int64_t id = 0;
            int rc = FindKey(db, key.root, parsed.full(), id);
            result.status = RegistryStatus::NotFound;
            if (rc != SQLITE_OK || id == 0)
                return rc;
            result.status = RegistryStatus::Ok;
            Statement names(db, "SELECT name FROM registry_values WHERE key = ? ORDER BY name");
            names.Bind(id);
            while ((rc = names.Step()) == SQLITE_ROW) {
                bool found = false;
                RegistryValue value;
                // Reading each value through ReadValue applies the same checks as GetValue. One
                // unreadable value fails the whole listing; the list may then hold the entries
                // read before it.
                const int readRc = ReadValue(db, id, names.Text(0), found, value, result.status);
                if (readRc != SQLITE_OK || result.status != RegistryStatus::Ok)
                    return readRc;
                if (found)
                    result.value.push_back(std::move(value));
            }
            // The loop also ends on an error, which must not pass for the end of the rows.
            return rc == SQLITE_DONE ? SQLITE_OK : rc;
        });
}

// Gives the direct children only, each by its last component and in its stored spelling.
RegistryResult<std::vector<std::wstring>> RegistryStore::EnumerateSubkeys(const RegistryKey &key)
{
    KeyPath parsed;
    if (!ParseKeyPath(key.path, parsed))
        return {RegistryStatus::InvalidArgument, {}};
    return Run<std::vector<std::wstring>>(
        false, [&](sqlite3 *db, RegistryResult<std::vector<std::wstring>> &result) {
            int64_t id = 0;
            int rc = FindKey(db, key.root, parsed.full(), id);
            result.status = RegistryStatus::NotFound;
            if (rc != SQLITE_OK || id == 0)
                return rc;
            result.status = RegistryStatus::Ok;
            Statement children(db, "SELECT path FROM registry_keys WHERE parent = ? ORDER BY path");
            children.Bind(id);
            while ((rc = children.Step()) == SQLITE_ROW) {
                const std::string path = children.Text(0);
                std::wstring name;
                // For "A\B" rfind gives 1, and the part from 2 on is "B". Searching bytes is
                // correct in UTF-8, where no byte of a multi-byte character equals a backslash.
                if (!Utf8ToWide(std::string_view(path).substr(path.rfind('\\') + 1), name)) {
                    result.status = RegistryStatus::IoError;
                    return SQLITE_OK;
                }
                result.value.push_back(std::move(name));
            }
            return rc == SQLITE_DONE ? SQLITE_OK : rc;
        });
}

} // namespace rfidlink::platform
