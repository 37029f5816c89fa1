// "Username and password" (template 164): the database sign-in before an upload. The password
// edit masks its characters; the password is never written to a message, log or trace.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <string>

struct CDlgUsernameAndPasswordFields {
    std::string userName;
    std::string password;
};

class CDlgUsernameAndPassword : public CFieldRecord<CDlgUsernameAndPasswordFields>
{
public:
    enum : int { IDD = 164, IDC_USER_NAME = 1266, IDC_PASSWORD = 1090 };

    CDlgUsernameAndPassword() : CFieldRecord(IDD, "Username and password") {}
};
