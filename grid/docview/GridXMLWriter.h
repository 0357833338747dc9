#pragma once
// Writes the boxes of an XML grid back as XML text: one element, comment or
// processing instruction per line, indented with a tab per level. The walk
// keeps its own stack, so deep documents are safe.

#include <string>

class LGridBox;
class LMemChunkBuffer;

void WriteGridAsXML(LGridBox* box, std::u16string& out, int depth, int parentKind);
void WriteGridAsXML(LGridBox* box, LMemChunkBuffer& buffer, int depth, int parentKind);
// What an XML grid box holds: its node's kind (kXMLTypeNotSet for a box
// without one), its name and its value as text.
int XMLBoxKind(const LGridBox* box);
std::u16string XMLBoxName(const LGridBox* box);
std::u16string XMLBoxValue(const LGridBox* box);
// The attributes that a box's attribute children hold: ` name="value"`...
void WriteXMLAttributes(LGridBox* box, std::u16string& out);

// The content of CDATA sections for a text: a "]]>" inside it is split over
// two sections, so the text comes back whole.
std::u16string SplitCDATAContent(const std::u16string& text);
// Whether a text can be a comment's (no "--") or a processing instruction's
// data (no "?>").
bool IsValidXMLCommentText(const std::u16string& text);
bool IsValidXMLInstructionData(const std::u16string& text);
