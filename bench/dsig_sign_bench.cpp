// Signing XML documents with an RSA certificate, for run_dsig_bench.sh:
//   dsig_sign_bench generate OUT.xml MB         a document of about MB megabytes
//   dsig_sign_bench small FOLDER COUNT          COUNT small documents in FOLDER
//   dsig_sign_bench template IN.xml OUT.xml     IN with an empty enveloped Signature
//                                               (rsa-sha256, sha256) for xmlsec1 --sign
//   dsig_sign_bench sign PEM IN.xml OUT.xml     IN signed with the certificate and key of PEM
//   dsig_sign_bench signall PEM FOLDER OUTDIR   every .xml of FOLDER signed into OUTDIR
//   dsig_sign_bench verify PEM FILE             FILE verified with the certificate of PEM
//   dsig_sign_bench verifyall PEM FOLDER        every .xml of FOLDER verified
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "bench/BenchSupport.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/StringConvert.h"

namespace {

// Writes whole order records until their bytes reach the size; the lines around them are not
// counted, so the file comes out slightly larger. Zero megabytes give an empty "orders" element.
bool Generate(const std::string& path, unsigned long long megabytes) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orders>\n";
  const unsigned long long bytes = megabytes * 1024 * 1024;
  unsigned long long written = 0;
  std::string record;
  for (unsigned long long i = 0; written < bytes; ++i) {
    // The remainders vary the values without random numbers, so the same size gives the same file:
    // record 1 has customer 1, sku 7 and qty 2, and record 9973 starts again at customer 0. The
    // escaped ampersand gives parser and canonicalisation a character reference to deal with in
    // each record.
    record = "  <order id=\"o" + std::to_string(i) + "\" date=\"2026-12-16\"><customer>Customer " +
             std::to_string(i % 9973) + "</customer><item sku=\"" + std::to_string(i * 7 % 100000) +
             "\" qty=\"" + std::to_string(i % 17 + 1) + "\">Part &amp; piece " + std::to_string(i) +
             "</item><note>Deliver to the back door, ring twice.</note></order>\n";
    out << record;
    written += record.size();
  }
  out << "</orders>\n";
  return static_cast<bool>(out);
}

// Writes doc0.xml, doc1.xml and so on, which differ only in the invoice number, and stops at the
// first file whose stream has failed.
bool Small(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    std::ofstream out(folder + "/doc" + std::to_string(i) + ".xml", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<invoice number=\"" << i
        << "\"><line qty=\"2\">Widget</line><line "
           "qty=\"1\">Gadget</line><total>42.00</total></invoice>\n";
    if (!out) return false;
  }
  return true;
}

bool Template(const std::string& in, const std::string& outPath) {
  std::ifstream input(in, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  // The last "</" is taken as the start of the root's end tag, which holds for the documents made
  // here. Inserting there makes the signature the root's last child. A text without an end tag,
  // such as a lone "<a/>", gives false.
  const std::size_t end = text.rfind("</");
  if (end == std::string::npos) return false;
  // The empty URI refers to the document that holds the signature, and the enveloped transform
  // takes the signature itself out of the digest. DigestValue and SignatureValue stay empty for
  // the signing tool to fill in.
  text.insert(
      end,
      "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
      "<ds:CanonicalizationMethod "
      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments\"/>"
      "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
      "<ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
      "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue/>"
      "</ds:Reference></ds:SignedInfo><ds:SignatureValue/></ds:Signature>");
  std::ofstream out(outPath, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Reads the first certificate in the PEM file. The result is null when the file cannot be opened
// or no certificate can be read from it; the file is closed in either case before the pointer is
// handed on.
platform::X509Pointer ReadCertificate(const std::string& pem) {
  std::FILE* file = std::fopen(pem.c_str(), "rb");
  if (!file) return nullptr;
  platform::X509Pointer certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  return certificate;
}

// Signs one file with a task of its own, so nothing carries over between documents. The task holds
// only the address of the certificate, which must therefore outlive the run. A failure is printed
// with the input's name.
bool Sign(const platform::CertificateContext& certificate, const std::string& in,
          const std::string& out) {
  LDSIGSignTask task;
  task.certificate = &certificate;
  task.inputPath = Utf8ToUtf16(in);
  task.outputPath = Utf8ToUtf16(out);
  if (task.Run()) return true;
  std::fprintf(stderr, "%s: %s\n", in.c_str(), Utf16ToUtf8(task.GetMessage()).c_str());
  return false;
}

bool Verify(const platform::CertificateContext& certificate, const std::string& file) {
  LDSIGVerifyTask task;
  task.certificate = &certificate;
  task.inputPath = Utf8ToUtf16(file);
  task.diagnosticsLevel = kDiagnosticsNormal;
  // Run returning true is not enough: the results must also be marked done and valid. A signature
  // that was checked and found invalid thus counts as a failure.
  if (task.Run() && task.GetResults().done && task.GetResults().valid) return true;
  std::fprintf(stderr, "%s: %s\n", file.c_str(), Utf16ToUtf8(task.GetMessage()).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: see the head of dsig_sign_bench.cpp\n");
    return 2;
  }
  const std::string mode = argv[1];
  // These three modes only write text, so they finish before the XML and signature libraries are
  // started.
  if (mode == "generate") return Generate(argv[2], std::stoull(argv[3])) ? 0 : 1;
  if (mode == "small") return Small(argv[2], std::stoi(argv[3])) ? 0 : 1;
  if (mode == "template") return Template(argv[2], argv[3]) ? 0 : 1;
  if (argc < 4) return 2;
  xercesc::XMLPlatformUtils::Initialize();
  // The signature library builds on Xerces, so it starts second and is terminated first.
  XSECPlatformUtils::Initialise();
  int status = 0;
  {
    // The enclosing block destroys the certificate before the libraries are terminated below.
    const platform::CertificateContext certificate(ReadCertificate(argv[2]), argv[2], true);
    // The signing modes need an output argument that the check at the top does not ask for.
    // Setting a status instead of returning lets the shutdown below run.
    if ((mode == "sign" || mode == "signall") && argc < 5) {
      status = 2;
    } else if (mode == "sign") {
      status = Sign(certificate, argv[3], argv[4]) ? 0 : 1;
    } else if (mode == "signall") {
      std::filesystem::create_directories(argv[4]);
      int count = 0;
      // Only the folder itself is read, not its subfolders, and the extension must match exactly,
      // so "a.XML" is passed over.
      for (const auto& entry : std::filesystem::directory_iterator(argv[3])) {
        if (entry.path().extension() != ".xml") continue;
        // The signed file keeps its name in the output folder. A failure sets the status to 1 and
        // the loop goes on with the next file; the count covers the files tried.
        if (!Sign(certificate, entry.path().string(),
                  (std::filesystem::path(argv[4]) / entry.path().filename()).string())) {
          status = 1;
        }
        ++count;
      }
      std::fprintf(stderr, "signed %d documents\n", count);
    } else if (mode == "verify") {
      status = Verify(certificate, argv[3]) ? 0 : 1;
    } else if (mode == "verifyall") {
      int count = 0;
      for (const auto& entry : std::filesystem::directory_iterator(argv[3])) {
        if (entry.path().extension() != ".xml") continue;
        // As with signing, one failure decides the exit status but does not end the loop.
        if (!Verify(certificate, entry.path().string())) status = 1;
        ++count;
      }
      std::fprintf(stderr, "verified %d documents\n", count);
    } else {
      status = 2;
    }
  }
  // Printed for each mode that reaches the libraries, in whole megabytes, and before they are
  // terminated.
  std::fprintf(stderr, "peak RSS %ld MB\n", PeakRssKilobytes() / 1024);
  XSECPlatformUtils::Terminate();
  xercesc::XMLPlatformUtils::Terminate();
  return status;
}
