#pragma once
// Whether an output would replace a file its own run reads. Every writer that
// takes inputs of its run (logs, reports, conversions) asks before it writes:
// such an output would destroy the input.

#include <string>
#include <vector>

// The first of `files` that `output` names by file identity (the same
// existing file, also through links, "." and "..", relative and absolute
// forms), or null.
const std::u16string* FindSameFile(const std::u16string& output,
                                   const std::vector<std::u16string>& files);
