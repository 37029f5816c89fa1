/*
 * Encrypts and decrypts texts under a key kept in a file. ProtectString and UnprotectString both
 * get the key through LoadKey, which checks the folder before it reads the file; only
 * ProtectString lets it make a missing key. One lays out the nonce, then the tag and ciphertext,
 * as base64, and the other takes them apart by the same sizes. The key is read afresh for each
 * call and wiped when its CKey goes out of scope.
 */
#include "platform/ProtectedString.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_MACBYTES;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;
// Ties the header's literal 24 and 16 to libsodium's sizes: 65576 bytes make 21859 groups of four,
// 87436 characters, and the macro counts one more for the terminator.
static_assert(kMaxProtectedStoredBytes + 1 ==
              sodium_base64_ENCODED_LEN(kNonceBytes + kMacBytes + kMaxProtectedTextBytes, kBase64));

// Clears the key bytes however the function is left.
struct CKey {
    unsigned char bytes[kKeyBytes] = {};
    ~CKey() { sodium_memzero(bytes, sizeof bytes); }
};

// Missing is kept apart from Bad so that LoadKey makes a key only where no file exists; replacing
// a refused file would leave earlier stored texts undecryptable.
enum class CKeyRead { Ok, Missing, Bad };

std::string FolderOf(const std::string& path)
{
    size_t sep = FindLastSeparator(path);
    // "/settings.key" gives an empty folder, which PreparePrivateFolder refuses.
    return sep == std::string::npos ? std::string(".") : path.substr(0, sep);
}

// Accepts only our own regular file of exactly one key that nobody else could have written.
// Opened without waiting, so that a FIFO in its place cannot hold the read.
CKeyRead ReadKeyFile(const std::string& path, CKey& key)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? CKeyRead::Missing : CKeyRead::Bad;
    struct stat st {
    };
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OnlyUserCanWrite(st) &&
              st.st_size == static_cast<off_t>(kKeyBytes);
    // A 0644 file passes the write rule; it becomes 0600 before its key is used.
    if (ok && (st.st_mode & 077) != 0)
        ok = fchmod(fd, 0600) == 0;
    ok = ok && ReadFully(fd, key.bytes, kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
    ::close(fd);
    return ok ? CKeyRead::Ok : CKeyRead::Bad;
}

// A complete key file appears under its name in one step (link of a finished temporary file), and
// of two processes making it at once the first one's key stays.
bool CreateKeyFile(const std::string& path)
{
    std::string folder = FolderOf(path);
    // Made in the key's own folder, since link cannot cross file systems.
    std::string temp = JoinPath(folder, ".settings.key.XXXXXX");
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    CKey fresh;
    randombytes_buf(fresh.bytes, kKeyBytes);
    // Synced before the link, so the final name does not appear ahead of the key's bytes.
    bool ok = fchmod(fd, 0600) == 0 && WriteFully(fd, fresh.bytes, kKeyBytes) && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // EEXIST is success: LoadKey then reads the file that is there, so both processes use the same
    // key.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(temp.c_str());
    return ok;
}

bool LoadKey(const std::string& keyFile, bool create, CKey& key)
{
    if (sodium_init() < 0 || keyFile.empty() || !PreparePrivateFolder(FolderOf(keyFile), create))
        return false;
    CKeyRead read = ReadKeyFile(keyFile, key);
    if (read == CKeyRead::Missing && create && CreateKeyFile(keyFile))
        read = ReadKeyFile(keyFile, key);
    return read == CKeyRead::Ok;
}

} // namespace

std::string DefaultProtectionKeyFile()
{
    return JoinPath(ConfigFolder(), "settings.key");
}

bool ProtectString(std::string_view clear, std::string& stored, const std::string& keyFile)
{
    stored.clear();
    if (clear.size() > kMaxProtectedTextBytes)
        return false;
    CKey key;
    if (!LoadKey(keyFile, true, key))
        return false;
    std::vector<unsigned char> box(kNonceBytes + kMacBytes + clear.size());
    randombytes_buf(box.data(), kNonceBytes);
    // A default string_view has a null pointer; the cipher gets a valid one even for no bytes.
    const char* text = clear.data() != nullptr ? clear.data() : "";
    crypto_secretbox_easy(box.data() + kNonceBytes, reinterpret_cast<const unsigned char*>(text),
                          clear.size(), box.data(), key.bytes);
    stored.resize(sodium_base64_encoded_len(box.size(), kBase64));
    sodium_bin2base64(stored.data(), stored.size(), box.data(), box.size(), kBase64);
    stored.resize(stored.size() - 1); // the encoder's terminator
    return true;
}

bool UnprotectString(std::string_view stored, std::string& clear, const std::string& keyFile)
{
    clear.clear();
    if (stored.empty() || stored.size() > kMaxProtectedStoredBytes)
        return false;
    std::vector<unsigned char> box(stored.size() / 4 * 3 + 3);
    size_t boxSize = 0;
    const char* end = nullptr;
    // The whole text must decode, to at least 40 bytes: nonce and tag alone are what an empty
    // clear text gives.
    if (sodium_base642bin(box.data(), box.size(), stored.data(), stored.size(), nullptr, &boxSize, &end,
                          kBase64) != 0 ||
        end != stored.data() + stored.size() || boxSize < kNonceBytes + kMacBytes)
        return false;
    CKey key;
    if (!LoadKey(keyFile, false, key))
        return false;
    size_t plainSize = boxSize - kNonceBytes - kMacBytes;
    std::vector<unsigned char> plain(plainSize + 1); // never a null buffer, even for an empty text
    bool ok = crypto_secretbox_open_easy(plain.data(), box.data() + kNonceBytes, boxSize - kNonceBytes,
                                         box.data(), key.bytes) == 0;
    if (ok)
        clear.assign(reinterpret_cast<const char*>(plain.data()), plainSize);
    // The vector's memory is wiped before it is freed, whether or not decryption succeeded.
    sodium_memzero(plain.data(), plain.size());
    return ok;
}
