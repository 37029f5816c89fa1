// The per-user settings store that stands in for the registry: a tree of keys, each holding named,
// typed values (text, dword, binary), kept in one SQLite file (ConfigFolder()/"settings.db", mode
// 0600) that Voxtra and Brannock share. Its folder must be the user's alone (PreparePrivateFolder):
// a store in a folder that others could write is not used.
//
// Key paths are registry-style, components separated by '\\' ("SOFTWARE\Quellion Applications");
// empty components are dropped. Key paths and value names compare without regard to ASCII case, as
// registry names do, so "Software\Quellion Applications\Strovik3D\General" (Voxtra's profile) is a
// subkey of the shared key "SOFTWARE\Quellion Applications".
//
// Names are opaque data: they are bound as SQL parameters and never become a path or SQL text.
// Every call is safe from several threads, and two processes may write at once (WAL, busy
// timeout and retries). A store file that is no database or a damaged one is moved aside as
// "settings.db.damaged-<YYYYMMDD-HHMMSS>" and a fresh store started, which standard error tells
// once, and the programs in a window (StartupMessage, TakeDamageMessage). A store that can only be read is
// read, and refuses changes (IsReadOnly). A store that cannot be opened or stays locked behaves as an empty
// store that ignores writes: no call throws, nothing crashes, and the next call tries again.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The registry's type numbers, so the stored form reads like the values it replaces.
enum class CSettingType : int { Text = 1, Binary = 3, Dword = 4 };

struct CSettingValue {
    CSettingType type = CSettingType::Text;
    std::string data;   // Text: UTF-8 without terminator; Binary: the bytes; unused for Dword
    uint32_t dword = 0; // Dword only

    static CSettingValue Text(std::string text) { return {CSettingType::Text, std::move(text), 0}; }
    static CSettingValue Binary(std::string bytes) { return {CSettingType::Binary, std::move(bytes), 0}; }
    static CSettingValue Dword(uint32_t value) { return {CSettingType::Dword, {}, value}; }
};

class CSettingsStore
{
public:
    // Limits of what is written and accepted on reading (the registry's own limits).
    static constexpr size_t kMaxNameBytes = 16383;
    static constexpr size_t kMaxKeyComponentBytes = 255;
    static constexpr size_t kMaxKeyPathBytes = 4096;
    static constexpr size_t kMaxValueBytes = size_t(1) << 20;

    // Opens lazily, at the first call that needs the file. `busyTimeoutMs` bounds how long one
    // attempt waits for another writer.
    explicit CSettingsStore(std::string path, int busyTimeoutMs = 2000);
    // Closing copies the store's log back into the file (a checkpoint), so the log does not grow
    // from one run to the next.
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // The process's store at ConfigFolder()/"settings.db", made at first use and never destroyed,
    // so it outlives every static object that writes settings at exit. At exit its connection is
    // closed (and checkpointed); a call after that opens the file, does its work and closes it.
    static CSettingsStore& Instance();
    static std::string DefaultPath();

    // Closes the file and continues at another one (tests point the process's store elsewhere).
    void Reopen(std::string path);
    const std::string& Path() const { return m_path; }
    // True when the file is open and usable now (tries to open it).
    bool IsAvailable();
    // True when the file can only be read (a read-only mount, no right to write it): settings read
    // as stored, every change is refused, and standard error says so once. Tries to open it.
    bool IsReadOnly();
    // What the programs tell the user, once at start, of a store that can only be read.
    std::string ReadOnlyMessage() const;
    // What the programs tell the user once at start, in a window: that settings cannot be kept
    // and why (the store cannot be used, can only be read, or lies on a full disk), and that a
    // damaged store was moved aside since the last call; empty when the store works. Tries to
    // open it.
    std::string StartupMessage();
    // What the programs tell the user in a window, as soon as they can, of a store found damaged
    // during the run (a later call reached a damaged page) and moved aside; empty when there is
    // nothing new to tell. Never opens the store, nor waits while another thread uses it. A move that no
    // window told in its run (found in the last writes at exit, say) is kept in the fresh store and told by
    // the next StartupMessage, of either program.
    std::string TakeDamageMessage();
    // True when a connection is open now; never opens one. Nothing opens the file before the
    // first call that reads or writes it.
    bool IsOpen() const;

    bool KeyExists(std::string_view keyPath);
    // Creates the key and its missing parents; true when it exists afterwards.
    bool CreateKey(std::string_view keyPath);
    // The key, its values and all its subkeys.
    bool DeleteKey(std::string_view keyPath);
    // The key and its values, only when it has no subkeys (as the registry deletes one key);
    // false, with nothing deleted, when it has some or does not exist.
    bool DeleteKeyWithoutSubkeys(std::string_view keyPath);

    // Absent when the key or value does not exist, the store is unusable, or a text or binary
    // value holds more than `maxBytes` (at most kMaxValueBytes) bytes; such a value is refused
    // from its stored size, without reading it.
    std::optional<CSettingValue> GetValue(std::string_view keyPath, std::string_view name,
                                          size_t maxBytes = kMaxValueBytes);
    // Creates the key when missing and replaces any earlier value; false when nothing was stored.
    bool SetValue(std::string_view keyPath, std::string_view name, const CSettingValue& value);
    bool DeleteValue(std::string_view keyPath, std::string_view name);
    // The key's values ordered by name, without those beyond kMaxValueBytes; empty when the key
    // does not exist.
    std::vector<std::pair<std::string, CSettingValue>> EnumValues(std::string_view keyPath);

private:
    friend class CSettingsBatch;
    class CImpl;

    void BeginBatch();
    void EndBatch();
    // The open connection, opened when there is none; null when the store is unusable.
    CImpl* Connection();
    // Runs `work(Connection())` under the store's lock, then AfterUse.
    template <typename Work> auto Use(Work work);
    // After each call: once the process exits, nothing stays open between calls.
    void AfterUse();
    static void CloseAtExit();

    mutable std::recursive_mutex m_mutex;
    std::string m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<CImpl> m_impl;
    int m_batchDepth = 0;
    bool m_closeAfterUse = false;
    bool m_verifyOnOpen = false;
    bool m_damageReported = false;
    bool m_readOnlyReported = false;
    std::string m_problem;      // why the last open failed, as the user is told it
    std::string m_movedAsideTo; // where a damaged store went, until a message tells it
    // Drops the note, in the store, of a move aside that has now been told.
    void ForgetUntoldMove(CImpl* db);
};

// Groups many writes into one transaction: the writes of a batch cost one commit, not one each.
// The transaction begins at the batch's first write and commits in its destructor; batches nest.
// A batch that has held the write lock for half a second commits what it has and lets the other
// program's writers in before it goes on, so no write of theirs times out behind it (the batch is
// then seen in parts). While a batch is open, other threads' calls on the same store wait, so keep
// batches short and never wait for another thread inside one.
class CSettingsBatch
{
public:
    explicit CSettingsBatch(CSettingsStore& store = CSettingsStore::Instance());
    ~CSettingsBatch();
    CSettingsBatch(const CSettingsBatch&) = delete;
    CSettingsBatch& operator=(const CSettingsBatch&) = delete;

private:
    CSettingsStore& m_store;
};
