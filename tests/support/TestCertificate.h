// Certificates made by a test for its own TLS server (CFakeHttpServer's certificate-file form):
// self-signed, marked as an authority so that a test can trust it as its own root, for the names
// and the time span the test asks for; or signed by such a certificate, as a server's own.
#pragma once

#include <string>

struct CTestCertificate {
    std::string certFile;
    std::string keyFile;
};

// `subjectAltName` as OpenSSL writes it ("IP:127.0.0.1", "DNS:other.example"); the certificate
// is valid from `fromSeconds` to `toSeconds` from now. Writes "<stem>.pem" and "<stem>.key".
CTestCertificate MakeTestCertificate(const std::string& stem, const std::string& commonName,
                                     const std::string& subjectAltName, long fromSeconds, long toSeconds);
// As MakeTestCertificate, for a certificate that is no authority, signed by `issuer` (one that
// MakeTestCertificate made).
CTestCertificate MakeIssuedTestCertificate(const std::string& stem, const std::string& commonName,
                                           const std::string& subjectAltName, long fromSeconds,
                                           long toSeconds, const CTestCertificate& issuer);
