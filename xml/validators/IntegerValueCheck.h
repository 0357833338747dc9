#pragma once
// A quick check of the values of xs:decimal and the built-in integer types
// (xs:int, xs:positiveInteger, xs:unsignedByte...).
//
// The library checks every such value through its decimal arithmetic: it
// builds a decimal number of the text and compares it with decimal numbers
// of the type's bounds. This file defines the library's check of decimal
// values; the program's definition takes the place of the shared
// library's. A value of a built-in integer type that is plain (ASCII digits
// after an optional sign, at most 18 of them after leading zeros) and lies
// within the type's bounds is valid at once, as is a value of xs:decimal
// itself of ASCII digits after an optional sign, perhaps with a "." and
// more ASCII digits. Every
// other value, and every value of another type, goes to the library's
// check, which reports it as before.

// Resolves the library's check behind ours. Called where the library is set
// up, which also makes every program that validates link this file. True
// when the library's checks run through ours.
bool InstallXMLIntegerValueCheck();
