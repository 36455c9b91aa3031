// Making the throw-away TLS material (see test_certificates.h).
#include "support/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace rfidlink::testing {

// Writes an extension file into the temporary folder, then runs shell commands that leave keys and
// certificates beside it. Later commands read what earlier ones wrote: the CA signs the server
// request, and ca.pem is copied into capath. The first non-zero exit ends the run and puts that
// command in m_error, which turns Ok() false.
TestCertificates::TestCertificates()
{
    const std::string dir = m_folder.path().string();
    const std::string openssl = RFIDLINK_OPENSSL_PROGRAM;
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string ca = " -days 2 -addext basicConstraints=critical,CA:TRUE"
                           " -addext keyUsage=critical,keyCertSign,cRLSign";
    // The unnamed stream closes when this statement ends, so the file is complete before openssl
    // reads it through -extfile.
    std::ofstream(dir + "/server.ext")
        << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    // OpenSSL finds a CA in a folder by its subject hash, hence the copy named after that hash
    // plus .0.
    const std::vector<std::string> commands = {
        openssl + " req -x509" + key + ca + " -subj /CN=rfidlink-test-ca -keyout " + dir + "/ca.key -out " +
            dir + "/ca.pem",
        openssl + " req -x509" + key + ca + " -subj /CN=rfidlink-other-ca -keyout " + dir +
            "/other.key -out " + dir + "/other.pem",
        openssl + " req" + key + " -subj /CN=127.0.0.1 -keyout " + dir + "/server.key -out " + dir +
            "/server.csr",
        openssl + " x509 -req -days 2 -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir +
            "/ca.key -CAcreateserial -extfile " + dir + "/server.ext -out " + dir + "/server.pem",
        "mkdir " + dir + "/capath && cp " + dir + "/ca.pem " + dir + "/capath/$(" + openssl +
            " x509 -hash -noout -in " + dir + "/ca.pem).0",
    };
    for (const std::string &command : commands) {
        const std::string quiet = command + " >/dev/null 2>&1";
        if (std::system(quiet.c_str()) != 0) {
            m_error = command;
            return;
        }
    }
}

} // namespace rfidlink::testing
