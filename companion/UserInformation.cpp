/*
 * Keeps the four user texts as separately named strings in the application's registry settings.
 * Reading can also write: an address on the old suite host is replaced in the store while it is
 * being read.
 */
#include "companion/UserInformation.h"

#include "companion/ServerLogin.h"
#include "foundation/helpers/Settings.h"

std::string DefaultServerUrl()
{
    return CServerLogin().m_baseUrl + "/Quellion";
}

std::string MigrateServerUrl(const std::string& url)
{
    if (url.find(kOldSuiteServerPrefix) == std::string::npos)
        return url;
    std::string migrated = DefaultServerUrl();
    SetAppRegistryString("ONLINE_PASSWORD_URL", migrated);
    return migrated;
}

void ReadUserInformation(std::string& url, std::string& lastName, std::string& firstName, std::string& email)
{
    GetAppRegistryString("ONLINE_PASSWORD_URL", url);
    GetAppRegistryString("ONLINE_PASSWORD_LAST_NAME", lastName);
    GetAppRegistryString("ONLINE_PASSWORD_FIRST_NAME", firstName);
    GetAppRegistryString("ONLINE_PASSWORD_EMAIL", email);
    url = MigrateServerUrl(url);
}

void SaveUserInformation(const std::string& url, const std::string& lastName, const std::string& firstName,
                         const std::string& email)
{
    SetAppRegistryString("ONLINE_PASSWORD_URL", url);
    SetAppRegistryString("ONLINE_PASSWORD_LAST_NAME", lastName);
    SetAppRegistryString("ONLINE_PASSWORD_FIRST_NAME", firstName);
    SetAppRegistryString("ONLINE_PASSWORD_EMAIL", email);
}
