#pragma once
// The texts of the large-file window and the editing component's messages it
// sends beyond those of the text view.

#include <string_view>

#include "editor/views/ScintillaMessages.h"

inline constexpr std::u16string_view kMsgOpenFailed = u"An error occured on opening the file!\n%s";
inline constexpr std::u16string_view kMsgCannotScrollWhileEditing =
    u"Can't scroll outside of current edit buffer.\nPlease save changes to browse the whole "
    u"document.";
inline constexpr std::u16string_view kMsgLineNotInEditRange = u"Line is not in current edit range.";
inline constexpr std::u16string_view kMsgBackupNotice =
    u"A backup file is created on editing large documents.\nThis can take a while depending on "
    u"the size of the file.";
inline constexpr std::u16string_view kMsgEditModeFailed =
    u"Error on preparing edit mode.\nPlease check if there is enough disk space available.";
inline constexpr std::u16string_view kMsgSaveFailed = u"Error on saving changes.";
// The working copy could not be moved over the file: the edits are kept.
inline constexpr std::u16string_view kMsgCommitFailed =
    u"Error on saving changes.\nThe edited content is kept in\n%s\n\n%s";
inline constexpr std::u16string_view kMsgRevertQuestion =
    u"Revert changes and reload file content?";
// Cancelling found the file neither readable nor replaceable by the backup.
inline constexpr std::u16string_view kMsgCancelFailed =
    u"Error on reverting changes.\nThe file's content is kept in\n%s\n\n%s";
// Cancelled, but the backup could not be deleted.
inline constexpr std::u16string_view kMsgBackupKept = u"The backup file could not be deleted:\n%s";
inline constexpr std::u16string_view kMsgNoMatchInEditBuffer =
    u"No match found in current edit buffer. Please save to search in the whole document.";
inline constexpr std::u16string_view kMsgEndOfFile = u"Reached end of file.";
inline constexpr std::u16string_view kMsgPointerWhileEditing =
    u"Resolving the current position as JSONPointer is not supported while editing.\n\nPlease "
    u"complete or cancel the current edit operation beforehand.";
inline constexpr std::u16string_view kMsgPointerCopied =
    u"Resolved and copied the following JSONPointer to the clipboard:\n%s";
inline constexpr std::u16string_view kLabelLineEndingNone = u"Line ending: None";
// After the lines counted so far while the index is built.
inline constexpr std::u16string_view kLabelCountingSuffix = u" (counting...)";
inline constexpr std::u16string_view kStatusWritingBackup = u"Writing backup for edit mode...";
inline constexpr std::u16string_view kStatusSavingChanges = u"Saving changes...";

namespace sci {
inline constexpr unsigned int kPositionFromPoint = 2022;
inline constexpr unsigned int kGoToPos = 2025;
inline constexpr unsigned int kSetAnchor = 2026;
inline constexpr unsigned int kConvertEOLs = 2029;
inline constexpr unsigned int kSetEOLMode = 2031;
inline constexpr unsigned int kSetCurrentPos = 2141;
inline constexpr unsigned int kPointYFromPosition = 2165;
inline constexpr unsigned int kSetText = 2181;
inline constexpr unsigned int kTextHeight = 2279;
inline constexpr unsigned int kSetVScrollBar = 2280;
inline constexpr unsigned int kDocumentEnd = 2318;

inline constexpr int kEolCRLF = 0;
inline constexpr int kEolCR = 1;
inline constexpr int kEolLF = 2;
}  // namespace sci
