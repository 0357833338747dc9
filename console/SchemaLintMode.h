#pragma once
// The mode -jsl: a JSON Schema checked for authoring problems (the schema
// analysis plus definitions that nothing uses), listed on standard output or
// written as an XML ("-ox") or JSON ("-oj") log.
//
// Exit codes: 0 the schema was analysed, whatever it holds; 101 it can't be
// loaded, is not well-formed JSON or gives no schema.

struct LConsoleOptions;

int RunSchemaLint(int argc, const char16_t* const* argv, const LConsoleOptions& options);
