#include "foundation/helpers/Settings.h"

#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/ProtectedString.h"
#include "platform/SettingsStore.h"

namespace
{

const char* const kSharedKey = "SOFTWARE\\Quellion Applications";
const char* const kProfileKey = "Software\\Quellion Applications\\Strovik3D";
const char* const kGeneral = "General";

// The readers' buffers in UTF-16 units, terminator excluded: 260 bytes for numbers, 2048 for texts.
constexpr size_t kNumberUnits = 260 / 2 - 1;
constexpr size_t kTextUnits = 2048 / 2 - 1;

std::string ProfileKey(const std::string& section)
{
    return std::string(kProfileKey) + "\\" + section;
}

// What a registry read of a stored text gives: the text up to its first zero.
std::string UpToZero(std::string text)
{
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

// Reads a shared value as the registry readers do: the key is created when missing, and only a
// non-empty text that fits the reader's buffer of `maxUnits` UTF-16 units counts as read (a value
// of another type reads as absent).
bool ReadShared(const std::string& name, size_t maxUnits, std::string& text)
{
    CSettingsStore& store = CSettingsStore::Instance();
    // UTF-8 takes at most three bytes per UTF-16 unit: a longer value cannot fit and is not read.
    std::optional<CSettingValue> value = store.GetValue(kSharedKey, name, 3 * maxUnits);
    if (!value) {
        store.CreateKey(kSharedKey);
        return false;
    }
    if (value->type != CSettingType::Text ||
        CutToUtf16Units(value->data, maxUnits).size() != value->data.size())
        return false;
    text = UpToZero(std::move(value->data));
    return !text.empty();
}

bool WriteShared(const std::string& name, std::string text)
{
    return CSettingsStore::Instance().SetValue(kSharedKey, name, CSettingValue::Text(std::move(text)));
}

} // namespace

bool WriteProfileFloat(const std::string& key, float value)
{
    return WriteProfileString(kGeneral, key, Sprintf("%f", static_cast<double>(value)));
}

void GetProfileFloat(const std::string& key, float& value)
{
    std::string text = GetProfileString(kGeneral, key, Sprintf("%f", static_cast<double>(value)));
    float parsed = 0.0f;
    if (Sscanf(text, "%f", &parsed) == 1)
        value = parsed;
}

int GetProfileInt(const std::string& section, const std::string& key, int defaultValue)
{
    // A dword has no bytes to bound; a bound of none refuses any text or binary unread.
    std::optional<CSettingValue> value = CSettingsStore::Instance().GetValue(ProfileKey(section), key, 0);
    if (!value || value->type != CSettingType::Dword)
        return defaultValue;
    return static_cast<int>(value->dword);
}

bool WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    return CSettingsStore::Instance().SetValue(ProfileKey(section), key,
                                               CSettingValue::Dword(static_cast<uint32_t>(value)));
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue)
{
    std::optional<CSettingValue> value = CSettingsStore::Instance().GetValue(ProfileKey(section), key);
    if (!value || value->type != CSettingType::Text)
        return defaultValue;
    return UpToZero(std::move(value->data));
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    return CSettingsStore::Instance().SetValue(ProfileKey(section), key, CSettingValue::Text(value));
}

std::string GetProfileProtectedString(const std::string& section, const std::string& key)
{
    std::string clear;
    std::optional<CSettingValue> value =
        CSettingsStore::Instance().GetValue(ProfileKey(section), key, kMaxProtectedStoredBytes);
    if (!value || value->type != CSettingType::Text || !UnprotectString(value->data, clear))
        clear.clear();
    return clear;
}

bool WriteProfileProtectedString(const std::string& section, const std::string& key, const std::string& text)
{
    std::string stored;
    return ProtectString(text, stored) && WriteProfileString(section, key, stored);
}

int GetAppRegistryInt(const std::string& name, int& value)
{
    std::string text;
    if (!ReadShared(name, kNumberUnits, text)) {
        value = 0;
        return 0;
    }
    // A text that does not scan still counts as read and keeps the caller's value.
    int parsed = 0;
    if (Sscanf(text, "%d", &parsed) == 1)
        value = parsed;
    return 1;
}

int GetAppRegistryFloat(const std::string& name, float& value, bool keepIfAbsent)
{
    std::string text;
    if (!ReadShared(name, kNumberUnits, text)) {
        if (!keepIfAbsent)
            value = 0.0f;
        return 0;
    }
    float parsed = 0.0f;
    if (Sscanf(text, "%f", &parsed) == 1)
        value = parsed;
    return 1;
}

int GetAppRegistryString(const std::string& name, std::string& text)
{
    if (!ReadShared(name, kTextUnits, text)) {
        text.clear();
        return 0;
    }
    return 1;
}

bool SetAppRegistryInt(const std::string& name, int value)
{
    return WriteShared(name, Sprintf("%d", value));
}

bool SetAppRegistryFloat(const std::string& name, float value)
{
    return WriteShared(name, Sprintf("%f", static_cast<double>(value)));
}

bool SetAppRegistryString(const std::string& name, const std::string& text)
{
    return WriteShared(name, text);
}

int GetAppRegistryDouble(const std::string& name, double& value)
{
    std::string text;
    if (!ReadShared(name, kNumberUnits, text))
        return 0;
    double parsed = 0.0;
    if (Sscanf(text, "%lf", &parsed) == 1)
        value = parsed;
    return 1;
}

bool SetAppRegistryDouble(const std::string& name, double value)
{
    return WriteShared(name, Sprintf("%lf", value));
}

bool GetAppRegistryProtectedString(const std::string& name, std::string& text)
{
    text.clear();
    CSettingsStore& store = CSettingsStore::Instance();
    std::optional<CSettingValue> value = store.GetValue(kSharedKey, name, kMaxProtectedStoredBytes);
    if (!value) {
        store.CreateKey(kSharedKey);
        return false;
    }
    return value->type == CSettingType::Text && UnprotectString(value->data, text);
}

bool SetAppRegistryProtectedString(const std::string& name, const std::string& text)
{
    // Without a key nothing is stored: a password never falls back to clear text.
    std::string stored;
    return ProtectString(text, stored) && WriteShared(name, std::move(stored));
}
