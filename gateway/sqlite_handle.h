// Thin RAII over SQLite for the spool: the database and its prepared
// statements, with the few calls the spool makes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rfidlink::gateway {

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    bool Open(const std::string &path, std::string &why);
    // Runs statements without results; false with the reason in `why`.
    bool Exec(const char *sql, std::string &why);
    bool Exec(const char *sql);
    sqlite3 *Get() const { return m_db; }
    std::string Error() const { return m_db ? sqlite3_errmsg(m_db) : "no database"; }

private:
    sqlite3 *m_db = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(const SqliteDb &db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool Ok() const { return m_statement != nullptr; }
    SqliteStatement &Bind(int index, int64_t value);
    SqliteStatement &Bind(int index, std::string_view text);
    SqliteStatement &BindBlob(int index, std::string_view bytes);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();
    int64_t Int(int column) const;
    std::string Text(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace rfidlink::gateway
