/*
 * Builds an X.509 certificate with OpenSSL and writes it and its private key as two PEM files,
 * whose paths are returned. Both public functions go through MakeCertificate; the issuer argument
 * decides the issuer name, the authority flag and the signing key. An issuer is read back from its
 * files, so it must have been made first and its files must still exist.
 */
#include "support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <utility>

namespace
{

// Self-signed when `issuerFiles` is null, else signed by the certificate and key it names.
CTestCertificate MakeCertificate(const std::string& stem, const std::string& commonName,
                                 const std::string& subjectAltName, long fromSeconds, long toSeconds,
                                 const CTestCertificate* issuerFiles)
{
    X509* issuer = nullptr;
    EVP_PKEY* issuerKey = nullptr;
    if (issuerFiles != nullptr) {
        FILE* in = std::fopen(issuerFiles->certFile.c_str(), "r");
        issuer = in != nullptr ? PEM_read_X509(in, nullptr, nullptr, nullptr) : nullptr;
        if (in != nullptr)
            std::fclose(in);
        in = std::fopen(issuerFiles->keyFile.c_str(), "r");
        issuerKey = in != nullptr ? PEM_read_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
        if (in != nullptr)
            std::fclose(in);
    }
    // Each certificate gets a new P-256 key of its own, an issued one too; the issuer's key serves
    // only for signing.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means version 3, the one that allows the extensions
    // added below.
    X509_set_version(cert, 2);
    static long serial = 1000;
    // The counter lasts for the whole process, so certificates from one test program have
    // different serial numbers, starting at 1001.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
    // Both times are offsets in seconds from now and may be negative: -7200 to -3600 makes a
    // certificate that expired an hour ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), toSeconds);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // The name is copied, so the common name must already be in the subject for the self-signed
    // case. For an issued certificate this must equal the issuer's subject, or a verifier could
    // not link the two.
    X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    const std::string constraints = issuer != nullptr ? "critical,CA:FALSE" : "critical,CA:TRUE";
    for (auto [nid, value] :
         {std::pair{NID_basic_constraints, constraints}, std::pair{NID_subject_alt_name, subjectAltName}}) {
        // An empty subjectAltName leaves that extension out altogether.
        if (value.empty())
            continue;
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Tells the extension code which certificate is the issuer and which the subject; a
        // self-signed one is both.
        X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        X509_add_ext(cert, ext, -1);
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // change after it would make the certificate fail verification.
    X509_sign(cert, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    CTestCertificate files{stem + ".pem", stem + ".key"};
    FILE* out = std::fopen(files.certFile.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(files.keyFile.c_str(), "w");
    // No cipher and no passphrase: the key is written unencrypted, so a server can load it without
    // a prompt.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    // For a self-signed certificate both issuer pointers are null, which these calls accept. The
    // subject name belongs to the certificate and is not freed separately.
    X509_free(issuer);
    EVP_PKEY_free(issuerKey);
    return files;
}

} // namespace

CTestCertificate MakeTestCertificate(const std::string& stem, const std::string& commonName,
                                     const std::string& subjectAltName, long fromSeconds, long toSeconds)
{
    return MakeCertificate(stem, commonName, subjectAltName, fromSeconds, toSeconds, nullptr);
}

CTestCertificate MakeIssuedTestCertificate(const std::string& stem, const std::string& commonName,
                                           const std::string& subjectAltName, long fromSeconds,
                                           long toSeconds, const CTestCertificate& issuer)
{
    return MakeCertificate(stem, commonName, subjectAltName, fromSeconds, toSeconds, &issuer);
}
