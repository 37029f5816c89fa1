// The database server's replies: the user list, the project list and the password check's reply
// are parsed from whatever arrives. A reply either replaces a list whole or leaves it as it was.
#include "interchange/database/GeophysicalDatabase.h"
#include "platform/http/SignInReply.h"
#include "support/ScriptedUserInteraction.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction ui;
    static CGeophysicalDatabase db;
    const std::string reply(reinterpret_cast<const char*>(data), size);

    const size_t usersBefore = db.m_users.size();
    const int users = db.ParseUsers(reply);
    if (users >= 0 ? static_cast<size_t>(users) != db.m_users.size() : db.m_users.size() != usersBefore)
        std::abort();
    if (static_cast<size_t>(db.m_userCount) != db.m_users.size())
        std::abort();

    const size_t projectsBefore = db.m_projects.size();
    const int projects = db.ParseProjects(reply);
    if (projects >= 0 ? static_cast<size_t>(projects) != db.m_projects.size()
                      : db.m_projects.size() != projectsBefore)
        std::abort();
    for (const auto& p : db.m_projects)
        if (p == nullptr)
            std::abort();

    const std::string body = "username=bob&password=pw";
    if (PasswordReplyConfirmsUser(reply, "", "pw", body) ||
        (PasswordReplyConfirmsUser(reply, "bob", "pw", body) &&
         (reply.find("bob") == std::string::npos || reply.find(body) != std::string::npos)))
        std::abort();
    ui.Clear();
    return 0;
}
