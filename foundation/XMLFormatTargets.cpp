/*
 * Passes the serializer's blocks on as they come, to a stdio file or to a chunk buffer.
 */
#include "foundation/XMLFormatTargets.h"

#include <algorithm>
#include <climits>

void LFileXMLFormatTarget::writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                                      xercesc::XMLFormatter* const) {
  // Without a file the bytes are dropped silently.
  if (file_ && toWrite && count != 0) std::fwrite(toWrite, 1, count, file_);
}

void LStringXMLFormatTarget::writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                                        xercesc::XMLFormatter* const) {
  if (!toWrite || count == 0 || count > 0xFFFFFFFFull) return;
  // The buffer takes blocks of up to INT_MAX bytes; larger ones go in parts.
  XMLSize_t done = 0;
  while (done < count) {
    // A block of 3,000,000,000 bytes goes in as 2,147,483,647 and then 852,516,353, so the cast to
    // int cannot overflow.
    const XMLSize_t part = std::min<XMLSize_t>(count - done, INT_MAX);
    buffer_.Append(toWrite + done, static_cast<int>(part));
    done += part;
  }
}
