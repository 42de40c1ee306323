#pragma once

#include "scan/detection.h"

namespace brindle {

// A file whose content matched a signature of the hash lists, as a report row
// shows it: its name in "Problem Filename", the signature's name as the
// problem's, a type and severity of its own, and a description that names the
// list and the hash.
Detection contentDetection(const FoundName &found, const ContentSignature &signature);

namespace content_texts {
QString problemType();
QString severity();
QString description(const ContentSignature &signature);
} // namespace content_texts

} // namespace brindle
