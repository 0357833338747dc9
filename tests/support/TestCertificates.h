#pragma once
// A throw-away certificate authority ("ca.pem") and a server certificate for
// 127.0.0.1 signed by it ("server.pem" with "server.key"), made in a folder
// with the openssl command, for tests that talk to a loopback https server.
// A second, self-signed certificate for 127.0.0.1 ("untrusted.pem" with
// "untrusted.key") is trusted by nobody. Header-only.

#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

// False when openssl could not make them.
inline bool MakeLoopbackCertificates(const std::string& folder) {
  const std::string d = folder;
  auto run = [](const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  };
  return run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA -keyout " + d +
             "/ca.key -out " + d + "/ca.pem") &&
         run("openssl req -newkey rsa:2048 -nodes -subj /CN=server -keyout " + d +
             "/server.key -out " + d + "/server.csr") &&
         WriteWholeFile(d + "/server.ext", "subjectAltName=IP:127.0.0.1\n") &&
         run("openssl x509 -req -days 2 -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
             "/ca.key -CAcreateserial -extfile " + d + "/server.ext -out " + d + "/server.pem") &&
         run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=untrusted "
             "-addext subjectAltName=IP:127.0.0.1 -keyout " +
             d + "/untrusted.key -out " + d + "/untrusted.pem");
}

}  // namespace testsupport
