#pragma once
// The task factory: turns a `task` element into a task object of the class
// its `type` names. The caller loads the task from the same element and owns it.

#include <cstdint>
#include <memory>
#include <xercesc/dom/DOMElement.hpp>

#include "tasks/LTaskElement.h"

// The type code of the element's `type` attribute, compared exactly (letter
// case matters): "transformxsl" 1, "xs3p_schemadoc" 2, "dsigsign" 3,
// "dsigverify" 4, "xml2json" 5, "json2xml" 6, "call-web-service" 8. Any other
// value, an absent or empty one and a null element give 0; codes 7, 9, 10
// and 11 are never read from an element.
std::int32_t GetTaskTypeCode(const xercesc::DOMElement* element);

// A new task of the element's type with its class's defaults, without
// calling Load; null when the type names no task class.
std::unique_ptr<LTaskElement> CreateTaskElement(const xercesc::DOMElement* element);
