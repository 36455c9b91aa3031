// The spool's SQLite wrapper.
#include "sqlite_handle.h"

namespace rfidlink::gateway {

// Ties a SQLite connection and its prepared statements to C++ objects, whose destructors release
// them. A statement is prepared on an opened database, bound, stepped, then read column by column;
// Reset readies it for another round.
SqliteDb::~SqliteDb()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool SqliteDb::Open(const std::string &path, std::string &why)
{
    // NOMUTEX leaves out SQLite's own locking of the connection, so callers must keep two threads
    // from using it at once.
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which Error() reads here and the destructor
        // closes.
        why = "cannot open " + path + ": " + Error();
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

bool SqliteDb::Exec(const char *sql, std::string &why)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    why = message ? message : Error();
    // The message is SQLite's allocation, so it is freed once copied into `why`; freeing null does
    // nothing.
    sqlite3_free(message);
    return false;
}

bool SqliteDb::Exec(const char *sql)
{
    std::string ignored;
    return Exec(sql, ignored);
}

SqliteStatement::SqliteStatement(const SqliteDb &db, const char *sql)
{
    if (sqlite3_prepare_v2(db.Get(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
        m_statement = nullptr;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement &SqliteStatement::Bind(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqliteStatement &SqliteStatement::Bind(int index, std::string_view text)
{
    // TRANSIENT makes SQLite copy the bytes during the call, so the view need not outlive it.
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::BindBlob(int index, std::string_view bytes)
{
    sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::Step()
{
    return sqlite3_step(m_statement);
}

void SqliteStatement::Reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the old bindings; clearing sets them to NULL, so no value leaks into the
    // next round.
    sqlite3_clear_bindings(m_statement);
}

int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string SqliteStatement::Text(int column) const
{
    // Fetching by pointer and size keeps embedded zero bytes. NULL and zero-length values both
    // give a null pointer, hence an empty string.
    const void *bytes = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string(static_cast<const char *>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

} // namespace rfidlink::gateway
