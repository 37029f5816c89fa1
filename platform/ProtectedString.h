// Passwords kept for the current user only: libsodium secretbox under a random per-user key held
// in a 0600 key file (ConfigFolder()/"settings.key", made on first use). The key is read only
// from a plain file of the user's that nobody else may write, in a folder of the user's that
// nobody else may write (PreparePrivateFolder, which also makes it 0700). The stored form is text
// (base64 of nonce + box), so it sits in the settings store like any other shared value.
// Text that does not decrypt under this user's key (another key, damaged bytes, not base64) is
// refused. Nothing here logs, traces or reports the clear text.
#pragma once

#include <string>
#include <string_view>

std::string DefaultProtectionKeyFile();

// Largest clear text accepted, and the length of its stored form (base64 of the 24-byte nonce,
// the 16-byte tag and the text), the most a reader of a stored password needs to take.
constexpr size_t kMaxProtectedTextBytes = 65536;
constexpr size_t kMaxProtectedStoredBytes = (24 + 16 + kMaxProtectedTextBytes + 2) / 3 * 4;

// Encrypts `clear` into `stored`; false (and `stored` empty) when the key cannot be read or made.
bool ProtectString(std::string_view clear, std::string& stored,
                   const std::string& keyFile = DefaultProtectionKeyFile());
// Decrypts `stored` into `clear`; false (and `clear` empty) when it does not decrypt. Never makes
// a key.
bool UnprotectString(std::string_view stored, std::string& clear,
                     const std::string& keyFile = DefaultProtectionKeyFile());
