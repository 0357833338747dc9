#pragma once
// The folders of this checkout and build, and the programs the tests start.
// Only tests/support/TestPaths.cpp knows them (from the build's definitions),
// so no other test source depends on where the checkout lies: the compiler
// cache serves those sources to a checkout anywhere. A program that asks for
// a path its build does not define fails to link.

#include <string>

namespace testsupport {

std::string TestDataDir();    // tests/data of the checkout
std::string BuildDir();       // the build folder
std::string SchemasDir();     // the meta-schemas laid out by the build
std::string TestSuitesDir();  // the public test suites beside the checkout
std::string ValidatorTestDir();
std::string QuorriProgram();
std::string QuorriPlainProgram();  // Quorri without the sanitizers (Java runs in it)
std::string AppProgram();
std::string ResourcesDir();    // resources/ of the checkout
std::string SaxonArchive();    // the Java archive of the XSLT engine
std::string OwnJavaArchive();  // our own Java classes, built with the program

}  // namespace testsupport
