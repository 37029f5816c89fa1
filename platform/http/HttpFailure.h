// What a failed request tells the user: one sentence for each way a request can end without a
// reply to work with, for every caller that says why (the sign-ins, the usage post, the database
// client and the upload library). Texts that come from outside (libcurl's description, which may
// quote a certificate's names) reach a message only through MessageSafeText.
#pragma once

#include "platform/http/HttpClient.h"

#include <string>
#include <string_view>

// Why the request brought no usable reply: nothing sent to a plain address, the certificate
// refused and why, no answer in time, no connection, a reply cut off or too large, or the status
// the server answered other than 200. Empty for a whole reply of status 200.
std::string HttpFailureReason(const CHttpReply& reply);

// True when nothing came back within the request's bounds: neither a status line nor a byte of
// reply. A reply that had begun and was stopped by the time-out was cut off instead.
bool NoAnswerInTime(const CHttpReply& reply);

// The characters that text from outside never brings into a message: control characters other
// than the line feed, and the bidirectional formats, which could forge lines or turn the text
// around.
bool HiddenInMessages(char32_t c);

// Text from outside made fit for a message: invalid UTF-8 becomes U+FFFD, and the characters
// that reorder or hide the text around them (bidirectional formatting) and control characters
// other than line ends are left out.
std::string MessageSafeText(std::string_view text);
