#pragma once
// The settings that make a page shown in the program's web view inert: no
// JavaScript, no windows opened by scripts, no reading of other files from a
// file page. The web view is WebKitGTK's, already loaded by the toolkit; its
// settings are reached through the library's exported functions.

#include <string>

namespace platform {

// Applies the settings to `webKitWebView` (the toolkit's native backend, a
// WebKitWebView). False, with the reason in `errorText`, when the view is
// null or the library offers the functions not: the caller then shows
// nothing in it.
bool RestrictWebView(void* webKitWebView, std::string& errorText);

}  // namespace platform
