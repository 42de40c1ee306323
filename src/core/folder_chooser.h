#pragma once

#include "platform/prompts.h"

#include <QString>

namespace brindle {

// The one folder dialog of the program. Opens on initialFolder (the user's
// home when it is empty) and gives the chosen folder's absolute path: "/" for
// the root, no trailing "/" otherwise; an empty text when the user cancels.
// The callers' titles mark a keyboard accelerator with "&", as in
// "&Select a folder location ..."; the dialog shows them without the marks.
QString chooseFolder(Prompts &prompts, const QString &initialFolder, const QString &title);

// A title as it is shown: each "&" that marks an accelerator removed, "&&"
// shown as one "&".
QString titleWithoutAccelerators(const QString &title);

} // namespace brindle
