/*
 * Scans messages in order, passing over warnings and unclassified ones.
 */
#include "xml/java/LXSLEngine.h"

std::u16string FirstXSLErrorText(const LXSLMessageList& messages) {
  for (const LXSLMessage& message : messages)
    if (message.IsError()) return message.text;
  return {};
}
