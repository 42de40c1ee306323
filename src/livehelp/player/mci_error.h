#pragma once

#include <QString>

namespace brindle {

// The error codes that the MCI command interpreter answers with. The numbers
// are the platform's own MCI codes, so that a code read in a report means
// what it means everywhere; the texts are ours.
namespace mci {

enum Error : int {
    NoError = 0,
    UnrecognizedKeyword = 259,
    UnrecognizedCommand = 261,
    Hardware = 262,
    InvalidDeviceName = 263,
    MissingStringArgument = 269,
    BadInteger = 270,
    FileNotFound = 275,
    DuplicateAlias = 289,
    MustUseShareable = 291,
    MissingDeviceName = 292,
    NoClosingQuote = 294,
    InvalidFile = 296,
};

// The text shown to the user for a code (mciGetErrorString's part).
QString errorText(int code);

} // namespace mci
} // namespace brindle
