// The registry: keys holding named DWORD and string values, kept in one SQLite
// database that several processes may use at once.
//
// Keys are backslash-separated paths such as Software\VARNOK\RFID\Stats under
// a root (the library uses HKEY_LOCAL_MACHINE only); paths and value names
// compare without regard to (ASCII) case, as registry paths do, and keep the
// spelling they were created with. The database is $RFIDLINK_HOME/registry.db,
// RFIDLINK_HOME defaulting to $XDG_STATE_HOME/rfidlink or
// ~/.local/state/rfidlink; missing folders are created with mode 0700.
//
// Every operation is one transaction, retried while another process holds
// the database; UpdateDword is a read-modify-write in one write transaction,
// so increments from several processes are never lost. A store may be used
// from any thread (calls are serialised); the database opens on first use and
// is tried again on the next call if that failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace rfidlink::platform {

enum class RegistryRoot : uint32_t {
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
};

enum class RegistryStatus {
    Ok,
    NotFound,        // the key or value does not exist
    InvalidArgument, // empty or malformed key path or value name, text that is not Unicode
    WrongType,       // the value exists with another type
    IoError,         // the database could not be opened, read or written
    Busy,            // other processes kept the database locked past every retry
};

const char *RegistryStatusName(RegistryStatus status);

enum class RegistryType : uint32_t {
    String = 1, // REG_SZ
    Dword = 4,  // REG_DWORD
};

// A key that existed when OpenKey or CreateKey returned it.
struct RegistryKey {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::wstring path; // normalised: components joined by single backslashes
};

struct RegistryValue {
    std::wstring name;
    RegistryType type = RegistryType::Dword;
    uint32_t dword = 0;
    std::wstring text;
};

template <class T> struct RegistryResult {
    RegistryStatus status = RegistryStatus::IoError;
    T value{};
    bool ok() const { return status == RegistryStatus::Ok; }
};

// How long one attempt waits for a lock held elsewhere, and how many attempts.
struct RegistryRetry {
    uint32_t busyTimeoutMilliseconds = 2000;
    uint32_t attempts = 10;
};

class RegistryStore {
public:
    // The database at its default place (see above).
    RegistryStore();
    // The database in `file`, for tests and tools (missing folders are created too).
    explicit RegistryStore(std::filesystem::path file, RegistryRetry retry = {});
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // $RFIDLINK_HOME/registry.db by the rules above; nullopt when no home folder is known.
    static std::optional<std::filesystem::path> DefaultFile();

    const std::filesystem::path &File() const { return m_file; }

    RegistryResult<RegistryKey> OpenKey(RegistryRoot root, std::wstring_view path);
    // Opens the key, creating it and any missing parents.
    RegistryResult<RegistryKey> CreateKey(RegistryRoot root, std::wstring_view path);
    // Deletes the key with its values and all its subkeys.
    RegistryStatus DeleteKey(const RegistryKey &key);

    RegistryStatus SetDword(const RegistryKey &key, std::wstring_view name, uint32_t value);
    RegistryResult<uint32_t> GetDword(const RegistryKey &key, std::wstring_view name);
    RegistryStatus SetString(const RegistryKey &key, std::wstring_view name, std::wstring_view value);
    RegistryResult<std::wstring> GetString(const RegistryKey &key, std::wstring_view name);
    RegistryStatus DeleteValue(const RegistryKey &key, std::wstring_view name);
    // Writes several values (each with its type) in one transaction: all or none.
    RegistryStatus SetValues(const RegistryKey &key, std::span<const RegistryValue> values);
    // A value of either type.
    RegistryResult<RegistryValue> GetValue(const RegistryKey &key, std::wstring_view name);

    // Reads the DWORD (nullopt when absent), stores what `update` returns and
    // gives it back, all in one write transaction. `update` may run more than
    // once if the database was busy, so it must only compute.
    RegistryResult<uint32_t> UpdateDword(const RegistryKey &key, std::wstring_view name,
                                         const std::function<uint32_t(std::optional<uint32_t>)> &update);

    // Values and direct subkey names of a key, in name order.
    RegistryResult<std::vector<RegistryValue>> EnumerateValues(const RegistryKey &key);
    RegistryResult<std::vector<std::wstring>> EnumerateSubkeys(const RegistryKey &key);

private:
    class Database;

    // Opens the database if needed (for a read, NotFound when there is no
    // file yet); m_mutex held.
    RegistryStatus EnsureOpen(bool write);
    template <class T, class Body> RegistryResult<T> Run(bool write, Body body);

    std::filesystem::path m_file;
    bool m_knownFile;
    RegistryRetry m_retry;
    std::mutex m_mutex; // serialises use of m_database
    std::unique_ptr<Database> m_database;
};

} // namespace rfidlink::platform
