/*
 * Names the numbers exchanged with the Scintilla component, so that callers need not include its
 * own header. Messages go out with two arguments whose meaning depends on the message;
 * notifications come back with a code and, for some, flag bits. The numbers are fixed by
 * Scintilla's interface and must match it exactly. Several groups reuse the same small numbers, so
 * a constant has meaning only in the place it was made for.
 */
#pragma once
// The editing component's messages, constants and notification codes that the
// text view, its container window and the style functions send or receive,
// beyond the accessor's own. Every one goes through the direct-call function.

#include "editor/views/LQuorriScintillaAccessor.h"

namespace sci {
// Text and positions.
inline constexpr unsigned int kClearAll = 2004;
// The mask selects which kinds of change are reported through kNotifyModified; a kind left out
// sends nothing. Read the old mask first when it is to be restored after a bulk change.
inline constexpr unsigned int kSetModEventMask = 2359;
inline constexpr unsigned int kGetModEventMask = 2378;
inline constexpr unsigned int kGetLength = 2006;
inline constexpr unsigned int kGetCharAt = 2007;
inline constexpr unsigned int kGetCurrentPos = 2008;
inline constexpr unsigned int kGetStyleAt = 2010;
inline constexpr unsigned int kRedo = 2011;
inline constexpr unsigned int kSelectAll = 2013;
inline constexpr unsigned int kSetSavePoint = 2014;
inline constexpr unsigned int kCanRedo = 2016;
inline constexpr unsigned int kSetViewWS = 2021;
inline constexpr unsigned int kGetEndStyled = 2028;
// Sets the place where styling begins; kSetStylingEx then writes one style byte for each text byte
// from there and moves the place on.
inline constexpr unsigned int kStartStyling = 2032;
inline constexpr unsigned int kSetTabWidth = 2036;
inline constexpr unsigned int kSetCodePage = 2037;
inline constexpr unsigned int kMarkerDefine = 2040;
// Colours are passed as 0xBBGGRR, with red in the lowest byte: pure red is 0x0000FF and pure blue
// 0xFF0000.
inline constexpr unsigned int kMarkerSetFore = 2041;
inline constexpr unsigned int kMarkerSetBack = 2042;
inline constexpr unsigned int kMarkerAdd = 2043;
inline constexpr unsigned int kMarkerDeleteAll = 2045;
inline constexpr unsigned int kStyleSetFore = 2051;
inline constexpr unsigned int kStyleSetBack = 2052;
inline constexpr unsigned int kStyleSetSize = 2055;
inline constexpr unsigned int kStyleSetFont = 2056;
inline constexpr unsigned int kSetSelBack = 2068;
inline constexpr unsigned int kSetCaretFore = 2069;
inline constexpr unsigned int kSetStylingEx = 2073;
// Begin and end calls nest and must balance; all changes between the outermost pair are undone in
// one step.
inline constexpr unsigned int kBeginUndoAction = 2078;
inline constexpr unsigned int kEndUndoAction = 2079;
inline constexpr unsigned int kIndicSetStyle = 2080;
inline constexpr unsigned int kIndicSetFore = 2082;
inline constexpr unsigned int kSetCaretLineVisible = 2096;
inline constexpr unsigned int kSetCaretLineBack = 2098;
inline constexpr unsigned int kAutoCCancel = 2101;
inline constexpr unsigned int kAutoCSetFillUps = 2112;
inline constexpr unsigned int kSetUseTabs = 2124;
inline constexpr unsigned int kGetColumn = 2129;
inline constexpr unsigned int kSetIndentationGuides = 2132;
inline constexpr unsigned int kGetReadOnly = 2140;
inline constexpr unsigned int kGetSelectionStart = 2143;
inline constexpr unsigned int kGetModify = 2159;
inline constexpr unsigned int kLineScroll = 2168;
inline constexpr unsigned int kSetReadOnly = 2171;
inline constexpr unsigned int kCanPaste = 2173;
inline constexpr unsigned int kCanUndo = 2174;
inline constexpr unsigned int kEmptyUndoBuffer = 2175;
inline constexpr unsigned int kUndo = 2176;
inline constexpr unsigned int kCut = 2177;
inline constexpr unsigned int kCopy = 2178;
inline constexpr unsigned int kPaste = 2179;
// This function and the pointer below form the pair that LScintillaEditingComponent::Attach
// stores.
inline constexpr unsigned int kGetDirectFunction = 2184;
inline constexpr unsigned int kGetDirectPointer = 2185;
inline constexpr unsigned int kCallTipCancel = 2201;
inline constexpr unsigned int kAutoCSetMaxHeight = 2210;
inline constexpr unsigned int kCallTipUseStyle = 2212;
// Folded lines take no display line, and wrapped ones take several, so document and display line
// numbers differ; these two messages convert between them.
inline constexpr unsigned int kVisibleFromDocLine = 2220;
inline constexpr unsigned int kDocLineFromVisible = 2221;
inline constexpr unsigned int kSetFoldLevel = 2222;
inline constexpr unsigned int kGetFoldLevel = 2223;
inline constexpr unsigned int kFoldLine = 2237;
inline constexpr unsigned int kFoldChildren = 2238;
inline constexpr unsigned int kSetMarginWidthN = 2242;
inline constexpr unsigned int kGetMarginWidthN = 2243;
// Bit n of the mask lets the margin show marker n.
inline constexpr unsigned int kSetMarginMaskN = 2244;
inline constexpr unsigned int kSetMarginSensitiveN = 2246;
inline constexpr unsigned int kSetMarginCursorN = 2248;
inline constexpr unsigned int kSetMouseDwellTime = 2264;
inline constexpr unsigned int kSetWrapMode = 2268;
inline constexpr unsigned int kGetWrapMode = 2269;
inline constexpr unsigned int kAppendText = 2282;
inline constexpr unsigned int kSetFoldMarginColour = 2290;
inline constexpr unsigned int kSetFoldMarginHiColour = 2291;
inline constexpr unsigned int kMarkerSetBackSelected = 2292;
inline constexpr unsigned int kZoomIn = 2333;
inline constexpr unsigned int kZoomOut = 2334;
inline constexpr unsigned int kBraceHighlight = 2351;
inline constexpr unsigned int kBraceBadLight = 2352;
// Answers -1 when the brace has no partner, which is the case kBraceBadLight is for.
inline constexpr unsigned int kBraceMatch = 2353;
inline constexpr unsigned int kSetViewEOL = 2356;
inline constexpr unsigned int kUsePopUp = 2371;
inline constexpr unsigned int kSelectionIsRectangle = 2372;
inline constexpr unsigned int kSetWrapVisualFlags = 2460;
inline constexpr unsigned int kMarkerSetAlpha = 2476;
inline constexpr unsigned int kStyleGetSize = 2485;
inline constexpr unsigned int kSetIndicatorCurrent = 2500;
inline constexpr unsigned int kIndicatorFillRange = 2504;
inline constexpr unsigned int kIndicatorClearRange = 2505;
inline constexpr unsigned int kSetScrollWidthTracking = 2516;
// Makes the whole text contiguous in memory before it answers, and the pointer lasts only until
// the next change. kGetRangePointer does this for a given range, which can spare moving text.
inline constexpr unsigned int kGetCharacterPointer = 2520;
inline constexpr unsigned int kAnnotationSetText = 2540;
inline constexpr unsigned int kAnnotationSetStyle = 2542;
inline constexpr unsigned int kAnnotationClearAll = 2547;
inline constexpr unsigned int kAnnotationSetVisible = 2548;
inline constexpr unsigned int kAnnotationGetVisible = 2549;
// Searches from the given line on and answers -1 when no contracted fold is left, so a loop
// restarts at the line found plus one.
inline constexpr unsigned int kContractedFoldNext = 2618;
inline constexpr unsigned int kGetRangePointer = 2643;
inline constexpr unsigned int kSetAutomaticFold = 2663;
inline constexpr unsigned int kSetLexer = 4001;
inline constexpr unsigned int kGetLexer = 4002;
inline constexpr unsigned int kColourise = 4003;
inline constexpr unsigned int kSetProperty = 4004;
inline constexpr unsigned int kSetKeywords = 4005;
inline constexpr unsigned int kGetProperty = 4008;

// Lexers.
inline constexpr int kLexerContainer = 0;
inline constexpr int kLexerXML = 5;
inline constexpr int kLexerYAML = 48;

// Styles, markers and their symbols.
inline constexpr int kStyleDefault = 32;
// Styles from 32 to 39 are predefined by Scintilla, so styles for the text itself must keep clear
// of them.
inline constexpr int kStyleLineNumber = 33;
inline constexpr int kStyleBraceLight = 34;
inline constexpr int kStyleBraceBad = 35;
inline constexpr int kStyleCallTip = 38;
// The folding marker numbers, 25 to 31, name slots; the kMark symbols further down are the shapes
// that kMarkerDefine puts in them. The two overlap in value: 27 is both a slot here and
// kMarkLeftRect.
inline constexpr int kMarkNumFolderEnd = 25;
inline constexpr int kMarkNumFolderOpenMid = 26;
inline constexpr int kMarkNumFolderMidTail = 27;
inline constexpr int kMarkNumFolderTail = 28;
inline constexpr int kMarkNumFolderSub = 29;
inline constexpr int kMarkNumFolder = 30;
inline constexpr int kMarkNumFolderOpen = 31;
// Bits 25 to 31, one for each folding marker above: 1 << 25 is 0x02000000 and 1 << 31 is
// 0x80000000. It is unsigned because the top bit does not fit a 32-bit int.
inline constexpr unsigned int kMaskFolders = 0xFE000000u;
inline constexpr int kMarkCircle = 0;
inline constexpr int kMarkShortArrow = 4;
inline constexpr int kMarkBoxPlus = 12;
inline constexpr int kMarkBoxPlusConnected = 13;
inline constexpr int kMarkBoxMinus = 14;
inline constexpr int kMarkBoxMinusConnected = 15;
inline constexpr int kMarkLCorner = 10;
inline constexpr int kMarkTCorner = 11;
inline constexpr int kMarkVLine = 9;
inline constexpr int kMarkBackground = 22;
inline constexpr int kMarkLeftRect = 27;
inline constexpr int kIndicPlain = 0;
inline constexpr int kIndicSquiggle = 1;
inline constexpr int kIndicTextFore = 17;
inline constexpr int kCursorArrow = 2;
inline constexpr int kFoldActionContract = 0;
inline constexpr int kFoldActionExpand = 1;
// Three flags in one, 1 + 2 + 4: show hidden lines when needed, handle clicks in the fold margin,
// and show lines when the fold structure changes.
inline constexpr int kAutomaticFoldShowClickChange = 7;

// Notification codes and their flags.
inline constexpr int kNotifyStyleNeeded = 2000;
inline constexpr int kNotifyCharAdded = 2001;
inline constexpr int kNotifySavePointReached = 2002;
inline constexpr int kNotifySavePointLeft = 2003;
inline constexpr int kNotifyUpdateUI = 2007;
// Sent while the change is still being carried out, so a handler must not change the text itself.
inline constexpr int kNotifyModified = 2008;
// Flags to be tested by bit, since a notification can carry other bits too; as an event mask, 0x1
// | 0x2 = 0x3 asks for insertions and deletions.
inline constexpr int kModInsertText = 0x1;
inline constexpr int kModDeleteText = 0x2;
inline constexpr int kUpdateContent = 0x1;
inline constexpr int kUpdateSelection = 0x2;
}  // namespace sci
