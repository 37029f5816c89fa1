// The one rule by which a sign-in's reply confirms the user, for every client that posts a user
// name and password as a form (the suite's sign-in and the database's password check).
#pragma once

#include <string>
#include <string_view>

// True when a status-200 reply of a password check confirms the user: it holds `userName` as a
// whole word (exact, case-sensitive) and does not echo the request, that is, it holds neither the
// form body `sentBody` (whatever the case of each hexadecimal digit of an escape, and with a blank
// written as "+" or "%20") nor a field "password=" whose value begins with the password, as typed
// or once every "%" escape and "+" of it is decoded. The password on its own may appear anywhere,
// since it may be the user name or a word of any reply. An empty name never is confirmed.
// What a sign-in with an empty user name tells the user, in both programs: no server was asked.
inline constexpr const char* kEmptyUserNameReason = "The user name is empty.";

bool PasswordReplyConfirmsUser(std::string_view reply, const std::string& userName,
                               const std::string& password, const std::string& sentBody);
