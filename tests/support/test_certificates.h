// Throw-away TLS material for tests, made with openssl at run time: a CA, a
// server certificate for 127.0.0.1 that it signed, a second CA that signed
// nothing (for "not trusted"), and a hashed folder holding the first CA.
#pragma once

#include "platform/temp_folder.h"

#include <string>

namespace rfidlink::testing {

class TestCertificates {
public:
    TestCertificates();
    TestCertificates(const TestCertificates &) = delete;
    TestCertificates &operator=(const TestCertificates &) = delete;

    // False when openssl failed; Error() names the step.
    bool Ok() const { return m_error.empty(); }
    const std::string &Error() const { return m_error; }

    // "ca.pem", "other.pem", "server.pem", "server.key", or "capath" (a folder).
    std::string File(const char *name) const { return (m_folder.path() / name).string(); }

private:
    TempFolder m_folder;
    std::string m_error;
};

} // namespace rfidlink::testing
