// Client of the partner company's geophysical database: its addresses by server mode and the
// sign-in. It speaks no HTTP itself: the sign-in goes through the outside library
// (libKALVO_DLL.so, from the program's own folder only), whose export "HttpZAVGet" takes user
// name, password, sign-in URL and request URL as zero-terminated UTF-16 texts and returns the
// reply as one (null for none), which stays the library's.
//
// The password is kept in memory for the object's life only, never traced, and sent only to an
// https address; the user waits for the library's answer in front of a window that repaints.
#pragma once

#include "companion/ServerLogin.h"

#include <string>

class CZAVGeophys
{
public:
    // Mode 0 a local test server, 1 the suite's web server, 2 (and every other value) the
    // partner's database server.
    CZAVGeophys(std::string userName, std::string password, int serverMode);
    CZAVGeophys();

    // Addresses for the server mode; stores the base address as "ZAVDB_URL". In mode 2 an
    // address already stored as "ZAVDB_URL" (the advanced options' entry) is the base.
    void SelectServer();
    // True when the reply confirms the user by PartnerReplyConfirmsSignIn; m_result says why
    // not. A reply longer than kSignInReplyBytes units confirms nothing. The reply is never
    // traced: a server may send the form, password and all, back.
    bool CheckPassword();

    std::string m_userName;
    std::string m_password;
    int m_serverMode = 2;
    std::string m_baseUrl;
    std::string m_apiUrl;

    // The library's file name in the program's folder (tests name others).
    std::string m_library = "libKALVO_DLL.so";
    SignInResult m_result = SignInResult::Refused;
};

// Deployment settings of the three server modes.
inline constexpr const char* kZAVLocalServer = "http://localhost/Quellion/zavdb";
inline constexpr const char* kZAVSuiteServer = "https://www.quellion.example/zavdb";
inline constexpr const char* kZAVPartnerServer = "https://zavdb.partner.example";
