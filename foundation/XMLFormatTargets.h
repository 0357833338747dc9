#pragma once
// Format targets that collect the XML serializer's bytes: in an open file, or
// in a chunk buffer the caller takes the bytes from afterwards.

#include <cstdio>
#include <xercesc/framework/XMLFormatter.hpp>

#include "foundation/LMemChunkBuffer.h"

// Writes to a file the caller opened and closes. Write errors do not stop the
// serializer; the caller finds them with std::ferror on its file.
class LFileXMLFormatTarget : public xercesc::XMLFormatTarget {
public:
  explicit LFileXMLFormatTarget(std::FILE* file) : file_(file) {}
  void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                  xercesc::XMLFormatter* const formatter) override;
  void flush() override {}

private:
  std::FILE* file_;  // lent
};

class LStringXMLFormatTarget : public xercesc::XMLFormatTarget {
public:
  static constexpr std::uint32_t kChunkSize = 4096;

  LStringXMLFormatTarget() { buffer_.SetChunkSize(kChunkSize); }
  // Appends the bytes; a block of more than 4 GiB - 1 in one call is ignored.
  void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                  xercesc::XMLFormatter* const formatter) override;
  void flush() override {}

  LMemChunkBuffer& GetBuffer() { return buffer_; }

private:
  LMemChunkBuffer buffer_;
};
