/*
 * Sends one small file through the upload library to a local HTTPS server that refuses it, then
 * reads back the status, the end value and the cleaned reason. The upload has to come first,
 * because the second export reports on the last upload.
 */
#include "platform/Encoding.h"
#include "platform/ProgramLibrary.h"
#include "support/FakeHttpServer.h"
#include "support/KalvoTestHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The head of a refused upload's reply, which the program shows as the refusal's reason: the
// server's words in their order, without the characters that would reorder or hide them.
TEST(UploadLibraryReply, ARefusalsReasonKeepsNoReorderingCharacters)
{
    using UploadFn = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*);
    using LastFn = const char16_t* (*)(int*, int*);
    void* library = LoadProgramLibrary("libKALVO_DLL.so");
    auto upload = reinterpret_cast<UploadFn>(FindLibraryExport(library, "UploadTwoFiles"));
    auto last = reinterpret_cast<LastFn>(FindLibraryExport(library, "KalvoLastUploadReply"));
    // Both exports are called through raw pointers, so a failed lookup has to end the test here
    // rather than crash below.
    ASSERT_NE(upload, nullptr);
    ASSERT_NE(last, nullptr);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "upload-reply-test.md3";
    std::ofstream(file) << "model";

    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    // The escapes are U+202E and U+202C around "gpj.exe", and U+2066 and U+2069 around "not". The
    // reason must lose these four and keep the letters as sent, so "gpj.exe" is not turned round.
    server.AnswerNext(403,
                      "Refused: file \xE2\x80\xAEgpj.exe\xE2\x80\xAC is \xE2\x81\xA6not\xE2\x81\xA9 allowed");
    const std::u16string path = Utf8ToUtf16(file.string());
    EXPECT_EQ(upload(Utf8ToUtf16(server.BaseUrl() + "/upload.php").c_str(), path.c_str(), path.c_str()),
              nullptr);
    int status = 0, end = -1;
    const std::string reason = Utf16ToUtf8(last(&status, &end));
    EXPECT_EQ(status, 403);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(reason, "Refused: file gpj.exe is not allowed");
    std::filesystem::remove(file);
}
