// The rule by which the partner database's sign-in reply confirms the user. The reply must be one
// whole JSON object, nothing but JSON blanks around it (no byte-order mark, no zero byte anywhere),
// with exactly one key "result" among its own keys, in any place, whose value is the text "1" or
// the integer 1 (not 1.0, not [1]). Keys inside nested values do not count. Every other reply,
// whatever it holds, is no confirmation.
#pragma once

#include <string_view>

bool PartnerReplyConfirmsSignIn(std::string_view replyUtf8);
