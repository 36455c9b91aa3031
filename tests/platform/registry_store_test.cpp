// The registry store: keys and values, case-insensitive names, refusal of bad
// input, the database's place, and use from several processes at once.
#include "platform/registry_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rfidlink::platform;

namespace {

constexpr RegistryRoot kRoot = RegistryRoot::LocalMachine;
constexpr const wchar_t *kStats = L"Software\\VARNOK\\RFID\\Stats";

// Sets or clears environment variables for one test and puts them back.
class Environment {
public:
    // Restores in reverse order, so a name set more than once ends at its first saved value. If
    // RFIDLINK_HOME was unset, then set and then cleared, the list holds "unset" and the path;
    // undoing the path first leaves it unset.
    ~Environment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string &name, const std::optional<std::string> &value)
    {
        // Copied into a string before setenv runs, because the pointer from getenv may not survive
        // the change.
        const char *old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    // One entry per Set call, in call order; no value means that the variable did not exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Runs `body` in a child process; gives its exit status (0 = success).
int RunInChild(const std::function<int()> &body)
{
    // Returns at once with the child's process id, or -1 if the fork failed; the exit status comes
    // from WaitForChild. The child leaves through _exit, so it neither goes on with the test nor
    // flushes output buffered by the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// Gives the child's exit status, or -1 if the fork or the wait failed or a signal ended the child.
// A crash can therefore not pass for success.
int WaitForChild(int pid)
{
    int status = 0;
    // The sign is tested first, because waitpid with -1 would wait for any child.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The test framework builds a new fixture for each test, so every test has its own folder and
// starts without a database.
class RegistryStoreTest : public testing::Test {
protected:
    std::filesystem::path File() const { return m_folder.path() / "registry.db"; }
    TempFolder m_folder;
};

TEST_F(RegistryStoreTest, CreatesKeysWithParentsAndKeepsValues)
{
    RegistryStore store(File());
    // Opening never creates: the key is missing until CreateKey is called.
    EXPECT_EQ(store.OpenKey(kRoot, kStats).status, RegistryStatus::NotFound);
    const auto stats = store.CreateKey(kRoot, kStats);
    ASSERT_TRUE(stats.ok()) << RegistryStatusName(stats.status);
    EXPECT_TRUE(store.OpenKey(kRoot, L"Software\\VARNOK").ok()) << "parents are created";
    EXPECT_EQ(store.OpenKey(RegistryRoot::CurrentUser, kStats).status, RegistryStatus::NotFound)
        << "roots are separate";

    // The largest 32-bit value shows that the number comes back unsigned and uncut.
    EXPECT_EQ(store.SetDword(stats.value, L"ReadCount", 0xFFFFFFFFu), RegistryStatus::Ok);
    // The last character lies above U+FFFF, so the text also checks characters that do not fit
    // into 16 bits.
    const std::wstring text = L"Z\u00FCrich \u20AC \U0001D11E";
    EXPECT_EQ(store.SetString(stats.value, L"Site", text), RegistryStatus::Ok);
    EXPECT_EQ(store.SetString(stats.value, L"Empty", L""), RegistryStatus::Ok);

    EXPECT_EQ(store.GetDword(stats.value, L"ReadCount").value, 0xFFFFFFFFu);
    EXPECT_EQ(store.GetString(stats.value, L"Site").value, text);
    // An empty text is a stored value, not a missing one, so the status is checked and not only
    // the text.
    EXPECT_TRUE(store.GetString(stats.value, L"Empty").ok());
    // A value of the other type is reported apart from a missing one, and nothing is converted.
    EXPECT_EQ(store.GetDword(stats.value, L"Site").status, RegistryStatus::WrongType);
    EXPECT_EQ(store.GetString(stats.value, L"ReadCount").status, RegistryStatus::WrongType);
    EXPECT_EQ(store.GetDword(stats.value, L"Missing").status, RegistryStatus::NotFound);

    // Setting a value of the other type replaces it.
    EXPECT_EQ(store.SetDword(stats.value, L"Site", 7), RegistryStatus::Ok);
    EXPECT_EQ(store.GetDword(stats.value, L"Site").value, 7u);

    EXPECT_EQ(store.DeleteValue(stats.value, L"Site"), RegistryStatus::Ok);
    EXPECT_EQ(store.GetDword(stats.value, L"Site").status, RegistryStatus::NotFound);
    // The second delete reports that there was nothing left to remove.
    EXPECT_EQ(store.DeleteValue(stats.value, L"Site"), RegistryStatus::NotFound);
}

TEST_F(RegistryStoreTest, SetValuesWritesAllOrNothing)
{
    RegistryStore store(File());
    const auto caps = store.CreateKey(kRoot, L"Software\\VARNOK\\RFID\\Caps");
    ASSERT_TRUE(caps.ok());
    // The fields are name, type, number and text; the type says which of the last two counts.
    const RegistryValue values[] = {
        {L"DeviceCount", RegistryType::Dword, 1, {}},
        {L"Firmware Ver", RegistryType::String, 0, L"1.2.3"},
        {L"TagListSeqNum", RegistryType::Dword, 77, {}},
    };
    ASSERT_EQ(store.SetValues(caps.value, values), RegistryStatus::Ok);
    const auto stored = store.EnumerateValues(caps.value);
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored.value.size(), 3u);
    // The names are in write order and in alphabetical order alike, so these indexes do not show
    // which of the two the store follows.
    EXPECT_EQ(stored.value[0].name, L"DeviceCount");
    EXPECT_EQ(stored.value[1].text, L"1.2.3");
    EXPECT_EQ(stored.value[2].dword, 77u);

    // The good entry comes first on purpose. If entries were written one by one, DeviceCount would
    // already be 5 when the empty name is refused; it has to stay 1.
    const RegistryValue oneBad[] = {
        {L"DeviceCount", RegistryType::Dword, 5, {}},
        {L"", RegistryType::String, 0, L"x"},
    };
    EXPECT_EQ(store.SetValues(caps.value, oneBad), RegistryStatus::InvalidArgument);
    EXPECT_EQ(store.GetDword(caps.value, L"DeviceCount").value, 1u)
        << "nothing of a refused batch is written";
    // A key can be built by hand from root and path. Writing to one that does not exist fails and
    // does not create it.
    EXPECT_EQ(store.SetValues({kRoot, L"Software\\Missing"}, values), RegistryStatus::NotFound);
}

TEST_F(RegistryStoreTest, NamesCompareWithoutCase)
{
    RegistryStore store(File());
    const auto key = store.CreateKey(kRoot, L"Software\\VARNOK\\RFID");
    ASSERT_TRUE(key.ok());
    ASSERT_EQ(store.SetDword(key.value, L"DeviceCount", 3), RegistryStatus::Ok);

    const auto upper = store.OpenKey(kRoot, L"SOFTWARE\\varnok\\Rfid");
    ASSERT_TRUE(upper.ok());
    EXPECT_EQ(store.GetDword(upper.value, L"devicecount").value, 3u);
    // Written through another spelling of both the path and the name, this must change the
    // existing value and not add a second one.
    ASSERT_EQ(store.SetDword(upper.value, L"DEVICECOUNT", 4), RegistryStatus::Ok);
    EXPECT_TRUE(store.CreateKey(kRoot, L"software\\VARNOK\\rfid").ok())
        << "creating an existing key opens it";

    const auto values = store.EnumerateValues(key.value);
    ASSERT_TRUE(values.ok());
    ASSERT_EQ(values.value.size(), 1u) << "one value, whatever the spelling";
    EXPECT_EQ(values.value[0].name, L"DeviceCount") << "the first spelling is kept";
    EXPECT_EQ(values.value[0].dword, 4u);
}

TEST_F(RegistryStoreTest, DeletingAKeyRemovesItsSubkeysAndValues)
{
    RegistryStore store(File());
    const auto rfid = store.CreateKey(kRoot, L"Software\\VARNOK\\RFID");
    ASSERT_TRUE(rfid.ok());
    // Device1 is never created by itself; it comes into being as the parent of Caps.
    for (const wchar_t *path : {L"Software\\VARNOK\\RFID\\Device1\\Caps", L"Software\\VARNOK\\RFID\\Device0",
                                L"Software\\VARNOK\\RFID\\Stats"}) {
        const auto key = store.CreateKey(kRoot, path);
        ASSERT_TRUE(key.ok());
        ASSERT_EQ(store.SetDword(key.value, L"Value", 1), RegistryStatus::Ok);
    }
    const auto subkeys = store.EnumerateSubkeys(rfid.value);
    ASSERT_TRUE(subkeys.ok());
    // Only direct subkeys are listed, so Caps is absent. The order is by name: Device1 was created
    // before Device0 but follows it.
    EXPECT_EQ(subkeys.value, (std::vector<std::wstring>{L"Device0", L"Device1", L"Stats"}));

    const auto device1 = store.OpenKey(kRoot, L"Software\\VARNOK\\RFID\\Device1");
    ASSERT_TRUE(device1.ok());
    // `device1` stays usable as a name after this, which is why the calls below can show that the
    // store looks the key up anew each time.
    EXPECT_EQ(store.DeleteKey(device1.value), RegistryStatus::Ok);
    EXPECT_EQ(store.OpenKey(kRoot, L"Software\\VARNOK\\RFID\\Device1\\Caps").status,
              RegistryStatus::NotFound);
    EXPECT_EQ(store.DeleteKey(device1.value), RegistryStatus::NotFound);
    EXPECT_EQ(store.SetDword(device1.value, L"Value", 1), RegistryStatus::NotFound)
        << "a deleted key is not brought back by writing to it";
    // The sibling key is untouched by the delete.
    EXPECT_TRUE(store.OpenKey(kRoot, L"Software\\VARNOK\\RFID\\Device0").ok());

    // Removes everything below RFID but leaves its parent VARNOK in place.
    EXPECT_EQ(store.DeleteKey(rfid.value), RegistryStatus::Ok);
    EXPECT_EQ(store.OpenKey(kRoot, L"Software\\VARNOK\\RFID\\Stats").status, RegistryStatus::NotFound);
    EXPECT_TRUE(store.OpenKey(kRoot, L"Software\\VARNOK").ok());
    EXPECT_EQ(store.EnumerateValues(rfid.value).status, RegistryStatus::NotFound);
}

TEST_F(RegistryStoreTest, UpdateDwordSeesTheCurrentValue)
{
    RegistryStore store(File());
    const auto key = store.CreateKey(kRoot, kStats);
    ASSERT_TRUE(key.ok());
    // Starts with a value, so finding it empty below proves that the function ran and was told
    // that no value exists yet.
    std::optional<uint32_t> seen = 99;
    const auto first = store.UpdateDword(key.value, L"Reads", [&](std::optional<uint32_t> current) {
        seen = current;
        // Without a value it counts from 0, giving 5; the second update sees that 5 and stores 10.
        return current.value_or(0) + 5;
    });
    EXPECT_FALSE(seen.has_value());
    EXPECT_EQ(first.value, 5u);
    const auto second =
        store.UpdateDword(key.value, L"Reads", [](std::optional<uint32_t> current) { return *current * 2; });
    EXPECT_EQ(second.value, 10u);
    EXPECT_EQ(store.GetDword(key.value, L"Reads").value, 10u);

    ASSERT_EQ(store.SetString(key.value, L"Text", L"x"), RegistryStatus::Ok);
    // The stored text is not a number, so the update is refused whatever the function would
    // return.
    EXPECT_EQ(store.UpdateDword(key.value, L"Text", [](auto) { return 1u; }).status,
              RegistryStatus::WrongType);
    EXPECT_EQ(store.GetString(key.value, L"Text").value, L"x") << "a refused update changes nothing";
}

TEST_F(RegistryStoreTest, RefusesMalformedNamesAndText)
{
    RegistryStore store(File());
    const auto key = store.CreateKey(kRoot, kStats);
    ASSERT_TRUE(key.ok());
    // In order: empty, a separator at the start, at the end, doubled, a zero character inside, a
    // part of 256 characters, and half of a surrogate pair. The length 9 is needed because the
    // string would otherwise stop at the zero character.
    const std::wstring badPaths[] = {
        L"",
        L"\\Software",
        L"Software\\",
        L"Software\\\\VARNOK",
        std::wstring(L"Soft\0ware", 9),
        std::wstring(256, L'k'),
        std::wstring(L"Bad") + static_cast<wchar_t>(0xD800),
    };
    for (const std::wstring &path : badPaths) {
        // The message prints the length, since some of these paths cannot be shown as text.
        EXPECT_EQ(store.CreateKey(kRoot, path).status, RegistryStatus::InvalidArgument) << path.size();
        EXPECT_EQ(store.OpenKey(kRoot, path).status, RegistryStatus::InvalidArgument);
        // These two calls take a key built by hand, so the path has to be checked on every use and
        // not just when a key is created or opened.
        EXPECT_EQ(store.DeleteKey({kRoot, path}), RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.SetDword({kRoot, path}, L"Value", 1), RegistryStatus::InvalidArgument);
    }
    // 0x110000 is one above the last Unicode code point, 0x10FFFF.
    const std::wstring badNames[] = {L"", std::wstring(L"a\0b", 3),
                                     std::wstring(1, static_cast<wchar_t>(0x110000))};
    for (const std::wstring &name : badNames) {
        EXPECT_EQ(store.SetDword(key.value, name, 1), RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.SetString(key.value, name, L"x"), RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.GetDword(key.value, name).status, RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.GetString(key.value, name).status, RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.DeleteValue(key.value, name), RegistryStatus::InvalidArgument);
        EXPECT_EQ(store.UpdateDword(key.value, name, [](auto) { return 1u; }).status,
                  RegistryStatus::InvalidArgument);
    }
    // The text of a value is checked too, not only its name: a lone surrogate is no valid
    // character.
    EXPECT_EQ(store.SetString(key.value, L"Text", std::wstring(1, static_cast<wchar_t>(0xDC00))),
              RegistryStatus::InvalidArgument);
    // A missing function is refused as bad input and not called.
    EXPECT_EQ(store.UpdateDword(key.value, L"Reads", nullptr).status, RegistryStatus::InvalidArgument);
    EXPECT_TRUE(store.EnumerateValues(key.value).value.empty()) << "nothing was written";
}

TEST_F(RegistryStoreTest, ReadingAStoreNeverWrittenFindsNothingAndMakesNoFile)
{
    // Neither the folder nor the file exists yet. Reads must report a missing key and leave the
    // disk alone; only CreateKey makes both.
    RegistryStore store(m_folder.path() / "not-yet" / "registry.db");
    EXPECT_EQ(store.OpenKey(kRoot, kStats).status, RegistryStatus::NotFound);
    EXPECT_EQ(store.GetDword({kRoot, kStats}, L"Reads").status, RegistryStatus::NotFound);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "not-yet"));
    EXPECT_EQ(store.CreateKey(kRoot, kStats).status, RegistryStatus::Ok);
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "not-yet" / "registry.db"));
}

TEST_F(RegistryStoreTest, UnusableDatabaseIsAnIoErrorNotAMissingKey)
{
    // A folder cannot be made under a regular file, whoever runs the test.
    const std::filesystem::path plainFile = m_folder.path() / "plain";
    ASSERT_EQ(std::system(("touch " + plainFile.string()).c_str()), 0);
    Environment environment;
    // Has to be set before the store below is built, since that store takes its file from the
    // environment.
    environment.Set("RFIDLINK_HOME", (plainFile / "home").string());
    RegistryStore store;
    EXPECT_EQ(store.File(), plainFile / "home" / "registry.db");
    EXPECT_EQ(store.CreateKey(kRoot, kStats).status, RegistryStatus::IoError);
    // Unlike a store that was never written, this path can never work, so even a read reports an
    // error and not a missing key.
    EXPECT_EQ(store.OpenKey(kRoot, kStats).status, RegistryStatus::IoError);
    EXPECT_EQ(store.GetDword({kRoot, kStats}, L"Reads").status, RegistryStatus::IoError);

    RegistryStore notADatabase(plainFile);
    // Fills the file before the store is first used. SQLite takes an empty file for a new
    // database, so it needs content that is none.
    ASSERT_EQ(std::system(("echo garbage-garbage-garbage-garbage-garbage > " + plainFile.string()).c_str()),
              0);
    EXPECT_EQ(notADatabase.CreateKey(kRoot, kStats).status, RegistryStatus::IoError);
}

TEST_F(RegistryStoreTest, ReportsBusyWhileAnotherConnectionHoldsTheWriteLock)
{
    RegistryStore store(File(), RegistryRetry{10, 2});
    const auto key = store.CreateKey(kRoot, kStats);
    ASSERT_TRUE(key.ok());

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without having to change anything first.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.SetDword(key.value, L"Reads", 1), RegistryStatus::Busy);
    // NotFound and not Busy: the read got through, and it shows that the refused write left
    // nothing behind.
    EXPECT_EQ(store.GetDword(key.value, L"Reads").status, RegistryStatus::NotFound) << "reads still work";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The same store works again once the lock is gone; a busy result does no lasting harm.
    EXPECT_EQ(store.SetDword(key.value, L"Reads", 1), RegistryStatus::Ok);
}

TEST_F(RegistryStoreTest, DefaultFileFollowsTheEnvironment)
{
    Environment environment;
    const std::string base = m_folder.path().string();
    // All three variables are set at once to show which wins. RFIDLINK_HOME comes first and holds
    // the file directly, while the other two places add a folder named rfidlink.
    environment.Set("RFIDLINK_HOME", base + "/explicit");
    environment.Set("XDG_STATE_HOME", base + "/state");
    environment.Set("HOME", base + "/user");
    EXPECT_EQ(RegistryStore::DefaultFile(), m_folder.path() / "explicit" / "registry.db");

    environment.Set("RFIDLINK_HOME", std::nullopt);
    EXPECT_EQ(RegistryStore::DefaultFile(), m_folder.path() / "state" / "rfidlink" / "registry.db");

    // A relative path would depend on the current folder, so the store falls back to .local/state
    // below HOME.
    environment.Set("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    const std::filesystem::path fallback = m_folder.path() / "user" / ".local" / "state" / "rfidlink";
    EXPECT_EQ(RegistryStore::DefaultFile(), fallback / "registry.db");

    // The folders are made on first use, private to the user.
    RegistryStore store;
    ASSERT_TRUE(store.CreateKey(kRoot, kStats).ok());
    // None of these folders existed before, HOME included, so their modes are the ones the store
    // gave them.
    for (const auto &folder : {fallback, fallback.parent_path(), m_folder.path() / "user"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // The mask drops the file type bits and leaves the permissions: 0700 is full access for
        // the owner and none for others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(RegistryStoreTest, ConcurrentProcessesLoseNoIncrement)
{
    constexpr int kProcesses = 2;
    constexpr uint32_t kIncrements = 1000;
    {
        // The block ends this store before the forks, because an SQLite connection must not be
        // carried into a child process. Each child opens its own.
        RegistryStore setup(File());
        ASSERT_TRUE(setup.CreateKey(kRoot, kStats).ok());
    }
    std::vector<int> children;
    // All children are started before the first is waited for, so that their updates overlap.
    for (int i = 0; i < kProcesses; ++i)
        children.push_back(RunInChild([&] {
            RegistryStore store(File());
            const auto key = store.OpenKey(kRoot, kStats);
            // The exit codes tell the failures apart: 2 means the key did not open, 3 that an
            // update failed.
            if (!key.ok())
                return 2;
            for (uint32_t n = 0; n < kIncrements; ++n) {
                // Reading and writing happen in one update. With separate calls, both processes
                // could read 5 and both write 6, losing one increment.
                const auto updated = store.UpdateDword(
                    key.value, L"ReadCount", [](std::optional<uint32_t> v) { return v.value_or(0) + 1; });
                if (!updated.ok())
                    return 3;
            }
            return 0;
        }));
    for (int child : children)
        EXPECT_EQ(WaitForChild(child), 0);

    RegistryStore store(File());
    const auto key = store.OpenKey(kRoot, kStats);
    ASSERT_TRUE(key.ok());
    // 2 processes with 1000 increments each must give exactly 2000; a lower number means lost
    // updates.
    EXPECT_EQ(store.GetDword(key.value, L"ReadCount").value, kProcesses * kIncrements);
}

TEST_F(RegistryStoreTest, ValuesWrittenByOneProcessAreReadByTheNext)
{
    // Writer and reader are separate processes and the writer is waited for before the reader
    // starts, so the values can only have come through the file.
    const int writer = RunInChild([&] {
        RegistryStore store(File());
        const auto key = store.CreateKey(kRoot, L"Software\\VARNOK\\RFID\\Device0");
        return key.ok() && store.SetString(key.value, L"Name", L"Portal \u00C5") == RegistryStatus::Ok &&
                       store.SetDword(key.value, L"Port", 5084) == RegistryStatus::Ok
                   ? 0
                   : 1;
    });
    ASSERT_EQ(WaitForChild(writer), 0);
    const int reader = RunInChild([&] {
        RegistryStore store(File());
        // Opened in lower case, which shows that names still compare without case after the store
        // was reopened.
        const auto key = store.OpenKey(kRoot, L"software\\varnok\\rfid\\device0");
        return key.ok() && store.GetString(key.value, L"Name").value == L"Portal \u00C5" &&
                       store.GetDword(key.value, L"Port").value == 5084
                   ? 0
                   : 1;
    });
    EXPECT_EQ(WaitForChild(reader), 0);
}

} // namespace
