/*
 * Keeps named values in the "General" section of one small ini file in the configuration folder.
 * Nothing is cached: a read loads and parses the file again, and the getters leave the caller's
 * variable as it was when the name isn't there. A write checks its arguments, takes the mutex and
 * then the lock file, reads the current contents, changes or adds one entry and replaces the whole
 * file. Both directions share one parser, so a line it drops is gone from the file after the next
 * successful write.
 */
#include "companion/CompanionProfile.h"

#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const char* const kGeneral = "General";
// A profile holds a handful of short values; a larger file is not ours and is not read.
constexpr size_t kMaxProfileBytes = size_t(1) << 20;

// Held by Find and by WriteProfileStringValue for their whole work. It isn't recursive, so neither
// may be called while it is held.
std::mutex g_profileMutex;

// Writers of the profile take turns, across processes too: each reads the file, changes one value
// and replaces the whole file, so a write between another's reading and replacing would be lost.
// The lock is a file of its own beside the profile, since the profile's file is replaced by each
// write. A lock another writer keeps beyond the wait gives a refused write, never a hang.
class CProfileWriteLock
{
public:
    explicit CProfileWriteLock(const std::string& path)
    {
        // O_NOFOLLOW refuses a symbolic link, O_NONBLOCK keeps the open from waiting on a pipe of
        // that name, and O_CLOEXEC keeps a started program from inheriting the descriptor and with
        // it the lock.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st {
        };
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            // With -1 the loop below is skipped and Held() stays false, so anything but a regular
            // file ends in a refused write.
            m_fd = -1;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_fd >= 0) {
            m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
            // errno has a meaning only after a failed flock, which is why m_held is tested first.
            // A busy or interrupted lock is tried again every 2 ms for about five seconds; any
            // other error ends the wait at once.
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (m_held || !busy || std::chrono::steady_clock::now() > giveUp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~CProfileWriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // and with it the lock
    }
    CProfileWriteLock(const CProfileWriteLock&) = delete;
    CProfileWriteLock& operator=(const CProfileWriteLock&) = delete;
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

struct Entry {
    std::string name; // empty for a comment line, kept as it was
    // The value after the equals sign, or the whole line when the entry is a comment.
    std::string text;
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
};

// Only the letters A to Z are folded, whatever the locale, so "Volume" matches "VOLUME" while
// other bytes must be identical.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Lines outside any section, and damaged lines, are left out.
std::vector<Section> Parse(std::string_view bytes)
{
    std::vector<Section> sections;
    // A UTF-8 byte order mark would keep the first line from starting with a bracket, and that
    // section heading would be lost.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // The last line may lack a line end; then the rest of the bytes is taken and the loop
        // stops.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos)
            continue;
        line = Trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // "[ General ]" gives "General", while "[]" is too short to count. A heading that
            // fails here starts no section, so the lines after it join the section before.
            if (line.back() == ']' && line.size() > 2)
                sections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        if (sections.empty())
            continue;
        if (line.front() == ';') {
            sections.back().entries.push_back({{}, std::string(line)});
            continue;
        }
        // The first equals sign splits the line, so "Path=a=b" is the name "Path" with the text
        // "a=b". An empty text is kept, an empty name is not.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = Trim(line.substr(0, equals));
        if (name.empty())
            continue;
        sections.back().entries.push_back({std::string(name), std::string(Trim(line.substr(equals + 1)))});
    }
    return sections;
}

std::vector<Section> Load()
{
    std::string bytes;
    if (!ReadWholeFile(CompanionProfilePath(), bytes, kMaxProfileBytes))
        return {};
    return Parse(bytes);
}

// The first match in file order wins, across all sections of that name. An entry with empty text
// is still found, unlike a missing one.
std::optional<std::string> Find(const std::string& name)
{
    std::lock_guard lock(g_profileMutex);
    const std::vector<Section> sections = Load();
    for (const Section& section : sections) {
        if (!SameName(section.name, kGeneral))
            continue;
        for (const Entry& entry : section.entries)
            if (!entry.name.empty() && SameName(entry.name, name))
                return entry.text;
    }
    return std::nullopt;
}

bool FitsOneLine(std::string_view text)
{
    // The length 3 is given explicitly, because a plain literal would end at the null character
    // and leave it out of the search.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace

std::string CompanionProfilePath()
{
    return JoinPath(ConfigFolder(), "Brannock.ini");
}

void GetProfileIntValue(const std::string& name, int& value)
{
    if (std::optional<std::string> text = Find(name)) {
        int parsed = 0;
        // Text that doesn't start with a number sets the value to 0, which differs from a missing
        // name: "12abc" gives 12, "abc" gives 0.
        value = Sscanf(*text, "%d", &parsed) == 1 ? parsed : 0;
    }
}

void GetProfileStringValue(const std::string& name, std::string& text)
{
    if (std::optional<std::string> stored = Find(name))
        text = std::move(*stored);
}

bool WriteProfileStringValue(const std::string& name, const std::string& text)
{
    const std::string_view key = Trim(name);
    // A name with these characters would be read back as a heading, a comment or a shorter name,
    // and a line break in name or text would split the entry in two.
    if (key.empty() || key.front() == '[' || key.front() == ';' || key.find('=') != std::string_view::npos ||
        !FitsOneLine(key) || !FitsOneLine(text))
        return false;
    std::lock_guard lock(g_profileMutex);
    // The folder comes first, since the lock file is created inside it.
    if (!PreparePrivateFolder(ConfigFolder(), true))
        return false;
    CProfileWriteLock fileLock(JoinPath(ConfigFolder(), ".Brannock.ini.lock"));
    if (!fileLock.Held())
        return false;
    // A profile that is there but cannot be read whole would be replaced by this one value.
    std::string stored;
    const FileReadResult read = ReadWholeFileChecked(CompanionProfilePath(), stored, kMaxProfileBytes);
    if (read != FileReadResult::Ok && read != FileReadResult::Missing)
        return false;
    std::vector<Section> sections = Parse(stored);
    Section* general = nullptr;
    for (Section& section : sections)
        if (SameName(section.name, kGeneral) && general == nullptr)
            general = &section;
    if (general == nullptr) {
        sections.push_back({kGeneral, {}});
        // The pointer is taken after push_back, which may move the sections in memory. From here
        // on the list must not grow while general is in use.
        general = &sections.back();
    }
    bool replaced = false;
    // Only the first entry of that name changes, which is also the one Find returns; later
    // duplicates are written back as they were.
    for (Entry& entry : general->entries)
        if (!entry.name.empty() && SameName(entry.name, key) && !replaced) {
            entry.text = text;
            replaced = true;
        }
    if (!replaced)
        general->entries.push_back({std::string(key), text});

    // The file is rebuilt from the parsed sections, so blank lines don't return and line ends
    // become CR LF. A single entry "Count" with "3" gives "[General]" and "Count=3" on two lines.
    std::string bytes;
    for (const Section& section : sections) {
        bytes += "[" + section.name + "]\r\n";
        for (const Entry& entry : section.entries)
            bytes += entry.name.empty() ? entry.text + "\r\n" : entry.name + "=" + entry.text + "\r\n";
    }
    return WriteFileAtomically(CompanionProfilePath(), bytes);
}

bool WriteProfileIntValue(const std::string& name, int value)
{
    return WriteProfileStringValue(name, Sprintf("%d", value));
}
