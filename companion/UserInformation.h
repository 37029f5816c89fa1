// The user information of the shared key: the server URL of the usage post and the user's last
// name, first name and e-mail address ("ONLINE_PASSWORD_URL", "ONLINE_PASSWORD_LAST_NAME",
// "ONLINE_PASSWORD_FIRST_NAME", "ONLINE_PASSWORD_EMAIL"; text, empty when absent).
#pragma once

#include <string>

// The suite server's base address (CServerLogin) followed by "/Quellion".
std::string DefaultServerUrl();

// An address on the suite server's old plain-HTTP host (kOldSuiteServerPrefix anywhere in it,
// letter case as given) becomes DefaultServerUrl() and is stored; any other is returned as it is
// and not stored.
std::string MigrateServerUrl(const std::string& url);

// The four values, the URL through MigrateServerUrl.
void ReadUserInformation(std::string& url, std::string& lastName, std::string& firstName, std::string& email);
// Stores the four values in the order URL, last name, first name, e-mail address.
void SaveUserInformation(const std::string& url, const std::string& lastName, const std::string& firstName,
                         const std::string& email);

// Deployment setting: the start of the suite server's old plain-HTTP address.
inline constexpr const char* kOldSuiteServerPrefix = "http://www.quellion";
