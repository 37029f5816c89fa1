// Single values kept in the user's settings: Voxtra's own profile (key "Quellion Applications",
// application "Strovik3D") and the suite's shared key "SOFTWARE\Quellion Applications", which
// Brannock reads and writes too. Shared values are stored as text: integers "%d", floats "%f".
// A store that cannot be used reads as absent and writes nothing; every writer returns whether
// the value was stored (false also when the store stayed locked by the other program). No call
// throws.
//
// Keys of the settings store (platform/SettingsStore.h): the shared key as named above, and each
// profile section as "Software\Quellion Applications\Strovik3D\<section>" (a subkey of the shared
// key, names ignoring case, as on the registry).
// Many writes in a row (the profile at exit, the metadata block) belong in one CSettingsBatch.
#pragma once

#include "platform/SettingsStore.h"

#include <string>

// Profile, section "General" unless given.
bool WriteProfileFloat(const std::string& key, float value);
// Leaves `value` rounded to "%f" when absent, unchanged when the stored text does not parse.
void GetProfileFloat(const std::string& key, float& value);
int GetProfileInt(const std::string& section, const std::string& key, int defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& key, int value);
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue);
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
// Profile passwords, encrypted for the current user as the shared ones are: a value that is
// absent or does not decrypt reads as empty; without a key nothing is written.
std::string GetProfileProtectedString(const std::string& section, const std::string& key);
bool WriteProfileProtectedString(const std::string& section, const std::string& key, const std::string& text);

// Shared key. Readers return 1 when the value was read, 0 when absent (value set to 0, 0.0, "").
// A text that does not fit the reader's buffer (129 UTF-16 units for numbers, 1023 for texts)
// reads as absent, and one that cannot fit is not read at all.
int GetAppRegistryInt(const std::string& name, int& value);
// Brannock's Setting dialog keeps its preset when the value is absent: `keepIfAbsent`.
int GetAppRegistryFloat(const std::string& name, float& value, bool keepIfAbsent = false);
int GetAppRegistryString(const std::string& name, std::string& text);
bool SetAppRegistryInt(const std::string& name, int value);
bool SetAppRegistryFloat(const std::string& name, float value);
bool SetAppRegistryString(const std::string& name, const std::string& text);
// Doubles as "%lf" text; an absent value leaves `value` as it was.
int GetAppRegistryDouble(const std::string& name, double& value);
bool SetAppRegistryDouble(const std::string& name, double value);

// Passwords under the shared key, encrypted for the current user. A value that is absent or does
// not decrypt gives an empty text and false.
bool GetAppRegistryProtectedString(const std::string& name, std::string& text);
bool SetAppRegistryProtectedString(const std::string& name, const std::string& text);
