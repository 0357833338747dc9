#pragma once
// Keys and certificates made by the openssl command for one test, in a
// temporary folder: nothing of it is committed. Every call runs openssl with
// an argument vector and reports a failed run as a test failure.

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/CertificateStore.h"
#include "platform/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace dsigtest {

// Extension sections of the configuration the certificates are made with.
//   plain   no extensions beyond basic constraints, no SubjectKeyIdentifier
//   ca      a CA with SubjectKeyIdentifier and Key Usage for signing certificates
//   signer  an end certificate with SubjectKeyIdentifier, Key Usage and EKU
//   customski  a SubjectKeyIdentifier of its own, 0A0B0C0D
//   encipher   an end certificate whose Key Usage allows no signing
inline constexpr const char* kOpenSSLConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[plain]
basicConstraints = CA:FALSE
subjectKeyIdentifier = none
authorityKeyIdentifier = none
[ca]
basicConstraints = critical,CA:TRUE
subjectKeyIdentifier = hash
keyUsage = critical,keyCertSign,cRLSign
[signer]
basicConstraints = CA:FALSE
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
keyUsage = critical,digitalSignature,nonRepudiation
extendedKeyUsage = emailProtection,codeSigning
[customski]
basicConstraints = CA:FALSE
subjectKeyIdentifier = 0A0B0C0D
[encipher]
basicConstraints = CA:FALSE
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
keyUsage = critical,keyEncipherment,dataEncipherment
)";

class TestPKI {
public:
  explicit TestPKI(testsupport::TempFolder& folder) : folder_(folder) {
    config_ = folder_.Write("pki/openssl.cnf", kOpenSSLConfig);
  }

  std::string Path(const std::string& name) const { return (folder_ / ("pki/" + name)).string(); }

  // Runs openssl; the output, or a test failure.
  std::string OpenSSL(std::vector<std::string> args) const {
    args.insert(args.begin(), "openssl");
    platform::ChildProcessOptions options;
    options.timeoutMs = 120000;
    platform::ChildProcessResult run = platform::RunChildProcess(args, options);
    if (run.outcome != platform::ChildProcessOutcome::Exited || run.exitCode != 0) {
      std::string line;
      for (const std::string& arg : args) line += arg + " ";
      ADD_FAILURE() << line << "\n" << run.output;
    }
    return run.output;
  }

  // A new key: "rsa:BITS", "ec:CURVE" or "dsa" (1024 and 160 bits, as DSA-SHA1 needs).
  std::string Key(const std::string& name, const std::string& kind) const {
    const std::string path = Path(name + ".key");
    if (kind.rfind("rsa:", 0) == 0) {
      OpenSSL({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:" + kind.substr(4),
               "-out", path});
    } else if (kind.rfind("ec:", 0) == 0) {
      OpenSSL({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:" + kind.substr(3),
               "-pkeyopt", "ec_param_enc:named_curve", "-out", path});
    } else {
      const std::string parameters = Path(name + ".param");
      OpenSSL({"genpkey", "-genparam", "-algorithm", "DSA", "-pkeyopt", "dsa_paramgen_bits:1024",
               "-pkeyopt", "dsa_paramgen_q_bits:160", "-out", parameters});
      OpenSSL({"genpkey", "-paramfile", parameters, "-out", path});
    }
    return path;
  }

  // A self-signed certificate of `key`.
  std::string SelfSigned(const std::string& name, const std::string& key,
                         const std::string& subject, const std::string& section = "plain",
                         const std::string& serial = "1",
                         const std::string& digest = "sha256") const {
    const std::string path = Path(name + ".crt");
    OpenSSL({"req", "-config", config_, "-utf8", "-new", "-x509", "-key", key, "-subj", subject,
             "-days", "30", "-set_serial", serial, "-extensions", section, "-" + digest, "-out",
             path});
    return path;
  }

  // A certificate of `key` issued by the CA certificate and key.
  std::string Issued(const std::string& name, const std::string& key, const std::string& subject,
                     const std::string& caCertificate, const std::string& caKey,
                     const std::string& section = "signer", const std::string& serial = "2",
                     const std::string& digest = "sha256") const {
    const std::string request = Path(name + ".csr");
    const std::string path = Path(name + ".crt");
    OpenSSL({"req", "-config", config_, "-utf8", "-new", "-key", key, "-subj", subject, "-out",
             request});
    OpenSSL({"x509", "-req", "-in", request, "-CA", caCertificate, "-CAkey", caKey, "-set_serial",
             serial, "-days", "30", "-extfile", config_, "-extensions", section, "-" + digest,
             "-out", path});
    return path;
  }

  // A PKCS#12 file of the certificate and its key under `password`.
  std::string PKCS12(const std::string& path, const std::string& certificate,
                     const std::string& key, const std::string& password) const {
    OpenSSL({"pkcs12", "-export", "-in", certificate, "-inkey", key, "-out", path, "-passout",
             "pass:" + password});
    return path;
  }

  // The key in PEM, encrypted with `password`.
  std::string ProtectedKey(const std::string& key, const std::string& password) const {
    const std::string path = key + ".enc";
    OpenSSL({"pkey", "-in", key, "-aes256", "-passout", "pass:" + password, "-out", path});
    return path;
  }

  static platform::X509Pointer ReadCertificate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    platform::X509Pointer certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return certificate;
  }

  static platform::EVPKeyPointer ReadKey(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    platform::EVPKeyPointer key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return key;
  }

private:
  testsupport::TempFolder& folder_;
  std::string config_;
};

}  // namespace dsigtest
