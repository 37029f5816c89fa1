// The rule by which the partner database's sign-in reply confirms the user. The reply must be one
// whole JSON object, nothing but blanks around it, whose first key is "result", with no second
// "result", and whose value there is the text "1" or the integer 1 (not 1.0, not [1]); keys after
// the first may be anything. Every other reply, whatever it holds, is no confirmation.
#pragma once

#include <string_view>

bool PartnerReplyConfirmsSignIn(std::string_view replyUtf8);
