#include "platform/SettingsStore.h"

#include "platform/Paths.h"
#include "platform/WriteTarget.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace
{

// Where a fresh store notes the damaged store it replaced until a window has told the user.
const char* const kUntoldMoveKey = "SOFTWARE\\Quellion Applications\\Settings store";
const char* const kUntoldMoveName = "Damaged store moved to";

// An attempt already waits the busy timeout; a few more cover a writer that keeps the lock
// through one timeout.
constexpr int kAttempts = 3;

// A batch holds the write lock at most this long before it commits what it has and pauses, so
// that the other program's writers, polling every millisecond, get in well within their time-out.
constexpr auto kBatchHold = std::chrono::milliseconds(500);
constexpr auto kBatchPause = std::chrono::milliseconds(10);
constexpr auto kBusyPoll = std::chrono::milliseconds(1);

// Values are kept by row number, so that a lookup walks only the (key, name) index and a value's
// stored size is known before it is read: in a table without row numbers the whole row, value
// included, sits in the tree and is read whole by every search that passes it.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS keys("
                            " path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
                            "CREATE TABLE IF NOT EXISTS vals("
                            " key TEXT NOT NULL COLLATE NOCASE,"
                            " name TEXT NOT NULL COLLATE NOCASE,"
                            " type INTEGER NOT NULL,"
                            " data,"
                            " PRIMARY KEY(key, name));";

// Moves the values of a store of the earlier form (vals without row numbers) into the form above.
const char* const kMoveToRowNumbers = "CREATE TABLE vals_by_row("
                                      " key TEXT NOT NULL COLLATE NOCASE,"
                                      " name TEXT NOT NULL COLLATE NOCASE,"
                                      " type INTEGER NOT NULL,"
                                      " data,"
                                      " PRIMARY KEY(key, name));"
                                      "INSERT INTO vals_by_row(key, name, type, data)"
                                      " SELECT key, name, type, data FROM vals;"
                                      "DROP TABLE vals;"
                                      "ALTER TABLE vals_by_row RENAME TO vals;";

bool IsBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Codes after which the connection is not worth keeping: the next call opens the file afresh.
bool IsFatal(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_SCHEMA:
        return true;
    default:
        return false;
    }
}

void Backoff(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (attempt + 1)));
}

// "a\\b\\\\c\\" -> "a\\b\\c"; nullopt for a path the registry would refuse.
std::optional<std::string> NormalizeKeyPath(std::string_view path)
{
    if (path.size() > CSettingsStore::kMaxKeyPathBytes || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        if (part.size() > CSettingsStore::kMaxKeyComponentBytes)
            return std::nullopt;
        if (!part.empty()) {
            if (!out.empty())
                out += '\\';
            out += part;
        }
        pos = end + 1;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

bool IsValidName(std::string_view name)
{
    return name.size() <= CSettingsStore::kMaxNameBytes && name.find('\0') == std::string_view::npos;
}

// Which file a name stood for, to tell later whether it still does.
struct CFileId {
    dev_t dev = 0;
    ino_t ino = 0;
};

bool Exists(const std::string& path)
{
    struct stat st {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

// Why the store's folder was refused.
std::string FolderProblem(const std::string& folder)
{
    struct stat st {
    };
    if (::stat(folder.c_str(), &st) != 0)
        return "its folder cannot be made (" + std::string(std::strerror(errno)) + ")";
    if (!S_ISDIR(st.st_mode))
        return "its folder is not a folder";
    if (st.st_uid != geteuid())
        return "its folder belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "its folder may be written by others";
    return "its folder cannot be made private";
}

// Why an open of the store file failed, from its errno.
std::string OpenProblem(int error)
{
    switch (error) {
    case EISDIR:
        return "it is a folder";
    case ELOOP:
        return "it is a symbolic link";
    case EACCES:
    case EPERM:
        return "you may neither read nor write it";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    default:
        return std::strerror(error);
    }
}

// The store's log and its index, which SQLite opens by their names without waiting: each must be
// absent or a regular file of the user's, or a FIFO there could hold the open for ever.
bool CompanionFilesAreOurs(const std::string& path, std::string& why)
{
    for (const char* suffix : {"-wal", "-shm"}) {
        struct stat st {
        };
        if (::lstat((path + suffix).c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            why = "its file " + path + suffix + " is not a regular file";
            return false;
        }
        if (st.st_uid != geteuid()) {
            why = "its file " + path + suffix + " belongs to another user";
            return false;
        }
    }
    return true;
}

// Makes the file ours and private before SQLite opens it; SQLite gives its -wal and -shm files
// the mode of the database file. In a folder that others could write, any of the three may have
// been put there by someone else, so such a folder is refused. Opened without waiting, so that a
// FIFO in its place cannot hold the open.
// A store that exists but cannot be written (a read-only mount, a file without write permission
// or one made immutable) is opened for reading: `readOnly` then says so. On failure `why` says
// what is wrong, as the user is told it.
bool PrepareFile(const std::string& path, CFileId& id, bool& readOnly, std::string& why)
{
    readOnly = false;
    size_t sep = FindLastSeparator(path);
    if (sep != std::string::npos && sep > 0 && !PreparePrivateFolder(path.substr(0, sep), true)) {
        why = FolderProblem(path.substr(0, sep));
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        readOnly = fd >= 0;
    }
    if (fd < 0) {
        why = OpenProblem(errno);
        return false;
    }
    struct stat st {
    };
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = FileKindText(st.st_mode);
    else if (st.st_uid != geteuid())
        why = "it belongs to another user";
    ok = ok && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    if (ok && !readOnly && (st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    ::close(fd);
    id = {st.st_dev, st.st_ino};
    return ok && CompanionFilesAreOurs(path, why);
}

// Moves a damaged store file, with its log, aside under a name with the date and time, so that a
// fresh store can start at its name, and says so on standard error (a failure only once). True
// when the name may be opened afresh: moved, or another process has moved it meanwhile.
bool SetDamagedFileAside(const std::string& path, const CFileId& judged, bool& failureReported,
                         std::string& why, std::string& movedTo)
{
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0 || st.st_dev != judged.dev || st.st_ino != judged.ino)
        return true;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; Exists(aside) && n < 1000; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        why = "it is damaged and cannot be moved aside (" + std::string(std::strerror(errno)) + ")";
        if (!failureReported)
            std::fputs(("The settings store " + path + " is damaged and cannot be moved aside (" +
                        std::strerror(errno) + "); settings are neither read nor kept.\n")
                           .c_str(),
                       stderr);
        failureReported = true;
        return false;
    }
    // The log belongs to the damaged file; its index is rebuilt from the log.
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    movedTo = aside;
    std::fputs(("The settings store " + path + " was damaged; it was moved to " + aside +
                " and a new store was started.\n")
                   .c_str(),
               stderr);
    return true;
}

// Resets a statement after use so it holds no read snapshot between calls.
class CStatementUse
{
public:
    explicit CStatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~CStatementUse()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    CStatementUse(const CStatementUse&) = delete;
    CStatementUse& operator=(const CStatementUse&) = delete;
    sqlite3_stmt* operator->() const { return m_stmt; }
    operator sqlite3_stmt*() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text)
{
    // A null pointer would bind SQL NULL, not an empty text.
    sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// The value columns of a query: row number, registry type, storage class of the data, and the
// data itself only when it is an integer (so that a long text or blob is never loaded).
const char* const kValueColumns =
    "rowid, type, typeof(data), CASE WHEN typeof(data) = 'integer' THEN data END";

// Runs a function when the scope ends.
template <class F> class CAtEnd
{
public:
    explicit CAtEnd(F f) : m_f(std::move(f)) {}
    ~CAtEnd() { m_f(); }
    CAtEnd(const CAtEnd&) = delete;
    CAtEnd& operator=(const CAtEnd&) = delete;

private:
    F m_f;
};

} // namespace

// One open connection with its prepared statements. Used only under the store's mutex.
class CSettingsStore::CImpl
{
public:
    ~CImpl()
    {
        for (sqlite3_stmt* stmt : m_statements)
            sqlite3_finalize(stmt);
        if (m_db == nullptr)
            return;
        // The last connection to close checkpoints by itself; this one may not be the last (the
        // other program may hold the file), so the log is copied back and emptied here.
        if (m_opened && !m_broken && !m_readOnly)
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }

    // Why an open failed: `damaged` when the file is no database or a damaged one (`file` then
    // says which file was judged).
    struct COpenFailure {
        bool damaged = false;
        CFileId file;
        std::string why; // as the user is told it
    };

    // `verify` checks every page first (after damage was met in use).
    static std::unique_ptr<CImpl> Open(const std::string& path, int busyTimeoutMs, bool verify,
                                       COpenFailure& failure)
    {
        failure = {};
        bool readOnly = false;
        if (path.empty()) {
            failure.why = "it has no name";
            return nullptr;
        }
        if (!PrepareFile(path, failure.file, readOnly, failure.why))
            return nullptr;
        if (!readOnly)
            return OpenAs(path, SQLITE_OPEN_READWRITE, false, busyTimeoutMs, verify, failure);
        // Read-only, the log's index is shared where it can be; where even that cannot be made (a
        // read-only mount) the file is read as it stands, which nobody can change meanwhile.
        std::unique_ptr<CImpl> impl =
            OpenAs(path, SQLITE_OPEN_READONLY, true, busyTimeoutMs, verify, failure);
        if (!impl && !failure.damaged)
            impl = OpenAs(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, true, busyTimeoutMs,
                          verify, failure);
        return impl;
    }

    bool ReadOnly() const { return m_readOnly; }

    bool Broken() const { return m_broken; }
    // True once SQLite found the file damaged or no database.
    bool Damaged() const { return m_damaged; }

    // One step of a statement, retried while another connection holds the lock.
    int Step(sqlite3_stmt* stmt)
    {
        int rc = SQLITE_BUSY;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            rc = sqlite3_step(stmt);
            if (!IsBusy(rc))
                break;
            sqlite3_reset(stmt);
            Backoff(attempt);
        }
        Note(rc);
        return rc;
    }

    bool Exec(const char* sql)
    {
        int rc = SQLITE_BUSY;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
            if (!IsBusy(rc))
                break;
            Backoff(attempt);
        }
        Note(rc);
        return rc == SQLITE_OK;
    }

    bool InTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

    // Runs `body` inside a write transaction: its own one, or the batch's when `batched` (which
    // begins with the batch's first write).
    template <class F> bool Write(F&& body, bool batched)
    {
        if (m_readOnly)
            return false;
        if (batched && InTransaction() && Clock::now() - m_batchBegun > kBatchHold) {
            if (!Commit())
                return false;
            std::this_thread::sleep_for(kBatchPause);
        }
        if (batched && !InTransaction()) {
            if (!Exec("BEGIN IMMEDIATE"))
                return false;
            m_batchBegun = Clock::now();
        }
        if (InTransaction())
            return body();
        if (!Exec("BEGIN IMMEDIATE"))
            return false;
        if (!body()) {
            Exec("ROLLBACK");
            return false;
        }
        return Commit();
    }

    // Commits the open transaction; on failure it is rolled back and nothing of it is stored.
    bool Commit()
    {
        if (Exec("COMMIT"))
            return true;
        if (InTransaction())
            Exec("ROLLBACK");
        return false;
    }

    bool KeyExists(const std::string& path)
    {
        CStatementUse s(m_statements[kKeyExists]);
        BindText(s, 1, path);
        return Step(s) == SQLITE_ROW;
    }

    // Inside a write transaction: the key and each missing parent.
    bool InsertKeyAndParents(const std::string& path)
    {
        for (size_t pos = path.find('\\');; pos = path.find('\\', pos + 1)) {
            CStatementUse s(m_statements[kInsertKey]);
            BindText(s, 1, std::string_view(path).substr(0, pos));
            if (Step(s) != SQLITE_DONE)
                return false;
            if (pos == std::string::npos)
                return true;
        }
    }

    bool DeleteKey(const std::string& path)
    {
        // Subkeys are the paths between "path\" and "path]" (']' follows '\\'); NOCASE folds only
        // letters, so the range holds exactly the paths below the key.
        std::string low = path + '\\';
        std::string high = path + ']';
        for (int which : {kDeleteKeyValues, kDeleteKeys}) {
            CStatementUse s(m_statements[which]);
            BindText(s, 1, path);
            BindText(s, 2, low);
            BindText(s, 3, high);
            if (Step(s) != SQLITE_DONE)
                return false;
        }
        return true;
    }

    bool HasSubkeys(const std::string& path)
    {
        CStatementUse s(m_statements[kHasSubkeys]);
        BindText(s, 1, path + '\\');
        BindText(s, 2, path + ']');
        return Step(s) == SQLITE_ROW;
    }

    std::optional<CSettingValue> GetValue(const std::string& key, std::string_view name, size_t maxBytes)
    {
        CStatementUse s(m_statements[kGetValue]);
        BindText(s, 1, key);
        BindText(s, 2, name);
        if (Step(s) != SQLITE_ROW)
            return std::nullopt;
        return ReadValue(s, 0, maxBytes);
    }

    bool SetValue(const std::string& key, std::string_view name, const CSettingValue& value)
    {
        CStatementUse s(m_statements[kSetValue]);
        BindText(s, 1, key);
        BindText(s, 2, name);
        sqlite3_bind_int(s, 3, static_cast<int>(value.type));
        switch (value.type) {
        case CSettingType::Text:
            BindText(s, 4, value.data);
            break;
        case CSettingType::Binary:
            sqlite3_bind_blob(s, 4, value.data.data(), static_cast<int>(value.data.size()), SQLITE_TRANSIENT);
            break;
        case CSettingType::Dword:
            sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(value.dword));
            break;
        }
        return Step(s) == SQLITE_DONE;
    }

    bool DeleteValue(const std::string& key, std::string_view name)
    {
        CStatementUse s(m_statements[kDeleteValue]);
        BindText(s, 1, key);
        BindText(s, 2, name);
        return Step(s) == SQLITE_DONE;
    }

    std::vector<std::pair<std::string, CSettingValue>> EnumValues(const std::string& key)
    {
        std::vector<std::pair<std::string, CSettingValue>> out;
        CStatementUse s(m_statements[kEnumValues]);
        BindText(s, 1, key);
        while (Step(s) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(s, 0);
            int size = sqlite3_column_bytes(s, 0);
            if (name == nullptr || size < 0 || static_cast<size_t>(size) > kMaxNameBytes)
                continue;
            if (std::optional<CSettingValue> value = ReadValue(s, 1, kMaxValueBytes))
                out.emplace_back(std::string(reinterpret_cast<const char*>(name), static_cast<size_t>(size)),
                                 std::move(*value));
        }
        return out;
    }

private:
    using Clock = std::chrono::steady_clock;

    static std::unique_ptr<CImpl> OpenAs(const std::string& name, int flags, bool readOnly, int busyTimeoutMs,
                                         bool verify, COpenFailure& failure)
    {
        auto impl = std::make_unique<CImpl>();
        impl->m_readOnly = readOnly;
        const int rc = sqlite3_open_v2(name.c_str(), &impl->m_db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) {
            failure.why = impl->Problem(rc);
            return nullptr;
        }
        sqlite3_extended_result_codes(impl->m_db, 1);
        impl->m_busyTimeout = std::chrono::milliseconds(busyTimeoutMs);
        sqlite3_busy_handler(impl->m_db, WaitWhileBusy, impl.get());
        if (!impl->Configure() || (verify && !impl->Healthy()) || !impl->Prepare()) {
            // A store that cannot be written is never moved aside: that would need writing too.
            failure.damaged = impl->m_damaged && !readOnly;
            failure.why = impl->Problem(impl->m_lastError);
            return nullptr;
        }
        impl->m_opened = true;
        return impl;
    }

    // "file:<path>?immutable=1", the path's reserved characters escaped.
    static std::string ImmutableUri(const std::string& path)
    {
        std::string uri = "file:";
        for (unsigned char c : path) {
            if (std::isalnum(c) || std::strchr("/-_.~", c) != nullptr) {
                uri += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                uri += hex;
            }
        }
        return uri + "?immutable=1";
    }

    // SQLite's busy handler: waits for another connection's lock in even, short steps up to the
    // time-out, so that a writer gets in during the pauses a long batch leaves (SQLite's own wait
    // sleeps ever longer and misses them).
    static int WaitWhileBusy(void* self, int count)
    {
        CImpl& impl = *static_cast<CImpl*>(self);
        if (count == 0)
            impl.m_waitBegun = Clock::now();
        if (Clock::now() - impl.m_waitBegun >= impl.m_busyTimeout)
            return 0;
        std::this_thread::sleep_for(kBusyPoll);
        return 1;
    }

    enum {
        kKeyExists,
        kInsertKey,
        kDeleteKeyValues,
        kDeleteKeys,
        kGetValue,
        kSetValue,
        kDeleteValue,
        kEnumValues,
        kHasSubkeys,
        kCount
    };

    // What the user is told of a failure with SQLite's code `rc`.
    std::string Problem(int rc) const
    {
        const int error = m_db != nullptr ? sqlite3_system_errno(m_db) : 0;
        if ((rc & 0xff) == SQLITE_FULL || error == ENOSPC || error == EDQUOT)
            return "the disk is full";
        if (IsBusy(rc))
            return "another program keeps it locked";
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
            return "it is damaged";
        if ((rc & 0xff) == SQLITE_ERROR)
            return "it is not a settings store";
        return sqlite3_errstr(rc);
    }

    void Note(int rc)
    {
        const int primary = rc & 0xff;
        if (primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE)
            m_lastError = rc;
        if (IsFatal(rc))
            m_broken = true;
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
            m_damaged = true;
    }

    // Reads every page (quick_check): false, and damaged unless it could not run, when one is bad.
    bool Healthy()
    {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        Note(rc);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return false;
        }
        rc = Step(stmt);
        const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
        bool ok = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
        sqlite3_finalize(stmt);
        if (rc == SQLITE_ROW && !ok)
            m_broken = m_damaged = true;
        return ok;
    }

    // Reads the value of a row whose kValueColumns start at column `first`, while the
    // statement still stands on the row (so the row read is the row found); nullopt when it is
    // not a well-formed value of a known type or holds more than `maxBytes`.
    std::optional<CSettingValue> ReadValue(sqlite3_stmt* stmt, int first, size_t maxBytes)
    {
        sqlite3_int64 row = sqlite3_column_int64(stmt, first);
        int type = sqlite3_column_int(stmt, first + 1);
        const unsigned char* storage = sqlite3_column_text(stmt, first + 2);
        std::string_view storageName = storage != nullptr ? reinterpret_cast<const char*>(storage) : "";
        CSettingValue value;
        switch (type) {
        case static_cast<int>(CSettingType::Text):
        case static_cast<int>(CSettingType::Binary): {
            bool text = type == static_cast<int>(CSettingType::Text);
            if (storageName != (text ? "text" : "blob"))
                return std::nullopt;
            value.type = text ? CSettingType::Text : CSettingType::Binary;
            if (!ReadData(row, std::min(maxBytes, kMaxValueBytes), value.data))
                return std::nullopt;
            return value;
        }
        case static_cast<int>(CSettingType::Dword): {
            if (storageName != "integer")
                return std::nullopt;
            sqlite3_int64 v = sqlite3_column_int64(stmt, first + 3);
            if (v < 0 || v > 0xffffffffLL)
                return std::nullopt;
            value.type = CSettingType::Dword;
            value.dword = static_cast<uint32_t>(v);
            return value;
        }
        default:
            return std::nullopt;
        }
    }

    // The text or blob of a row's data: its stored size is checked before a byte is read.
    bool ReadData(sqlite3_int64 row, size_t maxBytes, std::string& out)
    {
        sqlite3_blob* blob = nullptr;
        int rc = sqlite3_blob_open(m_db, "main", "vals", "data", row, 0, &blob);
        Note(rc);
        bool ok = rc == SQLITE_OK;
        int size = ok ? sqlite3_blob_bytes(blob) : -1;
        ok = ok && size >= 0 && static_cast<size_t>(size) <= maxBytes;
        if (ok && size > 0) {
            out.resize(static_cast<size_t>(size));
            rc = sqlite3_blob_read(blob, out.data(), size, 0);
            Note(rc);
            ok = rc == SQLITE_OK;
        }
        sqlite3_blob_close(blob);
        if (!ok)
            out.clear();
        return ok;
    }

    // True when vals is of the earlier form, without row numbers.
    bool ValuesLackRowNumbers()
    {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "SELECT rowid FROM vals", -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        return rc != SQLITE_OK;
    }

    bool Configure()
    {
        // Reading the schema first also tells a damaged or foreign file (SQLITE_NOTADB) at once.
        if (!m_readOnly && (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")))
            return false;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master WHERE name IN ('keys','vals')",
                                    -1, &stmt, nullptr);
        Note(rc);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return false;
        }
        rc = Step(stmt);
        bool present = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 2;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW)
            return false;
        // A store that cannot be written is read only in the present form.
        if (m_readOnly)
            return present && !ValuesLackRowNumbers();
        if (!present)
            return Write([this] { return Exec(kSchema); }, false);
        if (!ValuesLackRowNumbers())
            return true;
        // Checked again under the write lock: the other program may have moved them meanwhile.
        return Write([this] { return !ValuesLackRowNumbers() || Exec(kMoveToRowNumbers); }, false);
    }

    bool Prepare()
    {
        const std::string values = kValueColumns;
        const std::string sql[kCount] = {
            "SELECT 1 FROM keys WHERE path = ?1",
            "INSERT OR IGNORE INTO keys(path) VALUES(?1)",
            "DELETE FROM vals WHERE key = ?1 OR (key > ?2 AND key < ?3)",
            "DELETE FROM keys WHERE path = ?1 OR (path > ?2 AND path < ?3)",
            "SELECT " + values + " FROM vals WHERE key = ?1 AND name = ?2",
            ("INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4)"
             " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data"),
            "DELETE FROM vals WHERE key = ?1 AND name = ?2",
            "SELECT name, " + values + " FROM vals WHERE key = ?1 ORDER BY name",
            "SELECT 1 FROM keys WHERE path > ?1 AND path < ?2 LIMIT 1",
        };
        for (int i = 0; i < kCount; ++i) {
            int rc = sqlite3_prepare_v3(m_db, sql[i].c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i],
                                        nullptr);
            Note(rc);
            if (rc != SQLITE_OK)
                return false;
        }
        return true;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[kCount] = {};
    bool m_opened = false;
    bool m_readOnly = false;
    bool m_broken = false;
    bool m_damaged = false;
    int m_lastError = SQLITE_OK;
    Clock::duration m_busyTimeout{};
    Clock::time_point m_waitBegun;
    Clock::time_point m_batchBegun;
};

CSettingsStore::CSettingsStore(std::string path, int busyTimeoutMs)
    : m_path(std::move(path)), m_busyTimeoutMs(busyTimeoutMs)
{
}

CSettingsStore::~CSettingsStore() = default;

std::string CSettingsStore::DefaultPath()
{
    return JoinPath(ConfigFolder(), "settings.db");
}

CSettingsStore& CSettingsStore::Instance()
{
    static CSettingsStore* instance = [] {
        auto* store = new CSettingsStore(DefaultPath());
        std::atexit(CloseAtExit);
        return store;
    }();
    return *instance;
}

void CSettingsStore::CloseAtExit()
{
    CSettingsStore& store = Instance();
    // A thread still inside a call at exit keeps the store: waiting for it could hang the exit.
    if (!store.m_mutex.try_lock())
        return;
    store.m_closeAfterUse = true;
    store.AfterUse();
    store.m_mutex.unlock();
}

void CSettingsStore::Reopen(std::string path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_impl.reset();
    m_path = std::move(path);
}

CSettingsStore::CImpl* CSettingsStore::Connection()
{
    // A connection that failed badly is dropped: the next call opens the file afresh, checking
    // every page when the failure was damage met in use.
    if (m_impl && m_impl->Broken()) {
        m_verifyOnOpen = m_verifyOnOpen || m_impl->Damaged();
        m_impl.reset();
    }
    if (!m_impl) {
        CImpl::COpenFailure failure;
        m_impl = CImpl::Open(m_path, m_busyTimeoutMs, m_verifyOnOpen, failure);
        // A damaged file would read as empty for ever: it goes aside and a fresh store starts.
        if (!m_impl && failure.damaged &&
            SetDamagedFileAside(m_path, failure.file, m_damageReported, failure.why, m_movedAsideTo)) {
            m_impl = CImpl::Open(m_path, m_busyTimeoutMs, false, failure);
            // Kept until told: a move found where no window can say it is told at the next start.
            if (m_impl && !m_movedAsideTo.empty()) {
                CImpl* db = m_impl.get();
                db->Write(
                    [&] {
                        return db->InsertKeyAndParents(kUntoldMoveKey) &&
                               db->SetValue(kUntoldMoveKey, kUntoldMoveName,
                                            CSettingValue::Text(m_movedAsideTo));
                    },
                    false);
            }
        }
        m_problem = m_impl ? std::string() : failure.why;
        if (m_impl)
            m_verifyOnOpen = false;
        if (m_impl && m_impl->ReadOnly() && !m_readOnlyReported) {
            std::fputs((ReadOnlyMessage() + "\n").c_str(), stderr);
            m_readOnlyReported = true;
        }
    }
    return m_impl.get();
}

void CSettingsStore::AfterUse()
{
    if (m_closeAfterUse && m_batchDepth == 0)
        m_impl.reset();
}

bool CSettingsStore::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_impl != nullptr && !m_impl->Broken();
}

std::string CSettingsStore::ReadOnlyMessage() const
{
    return "The settings store " + m_path +
           " cannot be written; settings are read from it, but changes will not be kept.";
}

// The lines every call shares: the store's lock for the whole call, the connection (null when
// the store is unusable) and, after the call, the closing rule of AfterUse.
template <typename Work> auto CSettingsStore::Use(Work work)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CAtEnd after([this] { AfterUse(); });
    return work(Connection());
}

void CSettingsStore::ForgetUntoldMove(CImpl* db)
{
    if (db != nullptr && !db->ReadOnly())
        db->Write([&] { return db->DeleteValue(kUntoldMoveKey, kUntoldMoveName); }, m_batchDepth > 0);
}

namespace
{

std::string MovedAsideMessage(const std::string& path, const std::string& aside)
{
    return "The settings store " + path + " was damaged; it was moved to " + aside +
           " and a new store was started.";
}

} // namespace

std::string CSettingsStore::TakeDamageMessage()
{
    // Asked by the window's thread when idle: a call or batch of another thread that holds the
    // store is not waited for; the next idle time asks again.
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || m_movedAsideTo.empty())
        return {};
    const std::string message = MovedAsideMessage(m_path, m_movedAsideTo);
    m_movedAsideTo.clear();
    // Only a connection that is open is used: telling must not open the store.
    if (m_impl && !m_impl->Broken()) {
        ForgetUntoldMove(m_impl.get());
        AfterUse();
    }
    return message;
}

std::string CSettingsStore::StartupMessage()
{
    return Use([this](CImpl* db) {
        std::string message;
        if (m_movedAsideTo.empty() && db != nullptr) {
            // A move of an earlier run that no window told.
            std::optional<CSettingValue> untold = db->GetValue(kUntoldMoveKey, kUntoldMoveName, 4096);
            if (untold && untold->type == CSettingType::Text && !untold->data.empty())
                m_movedAsideTo = untold->data;
        }
        if (!m_movedAsideTo.empty()) {
            message = MovedAsideMessage(m_path, m_movedAsideTo);
            m_movedAsideTo.clear();
            ForgetUntoldMove(db);
        }
        std::string state;
        if (db == nullptr) {
            state = "Settings cannot be kept: the settings store " + m_path + " cannot be used (" +
                    m_problem + ").";
        } else if (db->ReadOnly()) {
            state = ReadOnlyMessage();
        } else {
            // An existing store opens and reads on a full disk; only its next change would fail.
            struct statvfs fs {
            };
            const size_t sep = FindLastSeparator(m_path);
            const std::string folder =
                sep == std::string::npos ? "." : m_path.substr(0, std::max<size_t>(sep, 1));
            if (::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0)
                state = "Settings cannot be kept: the disk that holds the settings store " + m_path +
                        " is full; settings are read from it, but changes will not be kept.";
        }
        if (!message.empty() && !state.empty())
            message += "\n\n";
        return message + state;
    });
}

bool CSettingsStore::IsReadOnly()
{
    return Use([](CImpl* db) { return db != nullptr && db->ReadOnly(); });
}

bool CSettingsStore::IsAvailable()
{
    return Use([](CImpl* db) { return db != nullptr; });
}

bool CSettingsStore::KeyExists(std::string_view keyPath)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key)
        return false;
    return Use([&](CImpl* db) { return db != nullptr && db->KeyExists(*key); });
}

bool CSettingsStore::CreateKey(std::string_view keyPath)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key)
        return false;
    return Use([&](CImpl* db) {
        if (db == nullptr)
            return false;
        // Readers create the key too; checking first keeps them from taking the write lock.
        if (db->KeyExists(*key))
            return true;
        return db->Write([&] { return db->InsertKeyAndParents(*key); }, m_batchDepth > 0);
    });
}

bool CSettingsStore::DeleteKey(std::string_view keyPath)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key)
        return false;
    return Use([&](CImpl* db) {
        return db != nullptr && db->Write([&] { return db->DeleteKey(*key); }, m_batchDepth > 0);
    });
}

bool CSettingsStore::DeleteKeyWithoutSubkeys(std::string_view keyPath)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key)
        return false;
    return Use([&](CImpl* db) {
        return db != nullptr &&
               db->Write([&] { return db->KeyExists(*key) && !db->HasSubkeys(*key) && db->DeleteKey(*key); },
                         m_batchDepth > 0);
    });
}

std::optional<CSettingValue> CSettingsStore::GetValue(std::string_view keyPath, std::string_view name,
                                                      size_t maxBytes)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key || !IsValidName(name))
        return std::nullopt;
    return Use([&](CImpl* db) {
        return db != nullptr ? db->GetValue(*key, name, maxBytes) : std::optional<CSettingValue>();
    });
}

bool CSettingsStore::SetValue(std::string_view keyPath, std::string_view name, const CSettingValue& value)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key || !IsValidName(name) || value.data.size() > kMaxValueBytes)
        return false;
    return Use([&](CImpl* db) {
        return db != nullptr &&
               db->Write([&] { return db->InsertKeyAndParents(*key) && db->SetValue(*key, name, value); },
                         m_batchDepth > 0);
    });
}

bool CSettingsStore::DeleteValue(std::string_view keyPath, std::string_view name)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key || !IsValidName(name))
        return false;
    return Use([&](CImpl* db) {
        return db != nullptr && db->Write([&] { return db->DeleteValue(*key, name); }, m_batchDepth > 0);
    });
}

std::vector<std::pair<std::string, CSettingValue>> CSettingsStore::EnumValues(std::string_view keyPath)
{
    std::optional<std::string> key = NormalizeKeyPath(keyPath);
    if (!key)
        return {};
    return Use([&](CImpl* db) {
        return db != nullptr ? db->EnumValues(*key) : std::vector<std::pair<std::string, CSettingValue>>();
    });
}

void CSettingsStore::BeginBatch()
{
    // Held until EndBatch: the batch's transaction belongs to this thread alone.
    m_mutex.lock();
    ++m_batchDepth;
}

void CSettingsStore::EndBatch()
{
    if (--m_batchDepth == 0 && m_impl && !m_impl->Broken() && m_impl->InTransaction())
        m_impl->Commit();
    AfterUse();
    m_mutex.unlock();
}

CSettingsBatch::CSettingsBatch(CSettingsStore& store) : m_store(store)
{
    m_store.BeginBatch();
}

CSettingsBatch::~CSettingsBatch()
{
    m_store.EndBatch();
}
