#pragma once
// The mode -jsm: removes the insignificant white space of a JSON document (a
// file or an http/https URL) and writes the result to the output named by
// "-oj" or over the input, through the safe file replacement.
//
// Exit codes: 0 written; 301 the input can't be loaded; 302 the output can't
// be saved; 303 the input is not well-formed; 304 wrong number of arguments.

int RunJSONMinify(int argc, const char16_t* const* argv);
