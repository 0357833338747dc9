#pragma once
// How the converters hand a finished text from one chunk buffer to another:
// small texts are copied into the target's last chunk, so that thousands of
// short members do not each keep a mostly empty chunk alive; large ones hand
// over their chunk list without copying.

#include "foundation/LMemChunkBuffer.h"

// Appends the whole content of `from` to `to` and leaves `from` empty (a
// copied text's short chunk stays for the next).
void MoveChunkText(LMemChunkBuffer& to, LMemChunkBuffer& from);
