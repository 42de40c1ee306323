#pragma once

#include "core/status_box.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <QString>

namespace brindle {

// Saves the scan status box to a dated file in a folder the user picks, and
// remembers that folder as the starting point of the next save in this run.
class StatusLog {
public:
    StatusLog(Prompts &prompts, const Clock &clock, StatusBox &scanBox);

    // Asks for a folder and writes "<folder>/yyyy-mm-ddlog.txt" holding the box's
    // text and CR LF, then reports the path in the box. Returns the path written,
    // or an empty text when the user cancelled or the file could not be written
    // (the box then says why; no partial file is left).
    QString save();

    // The folder of the last save; empty at first and after a cancelled dialog.
    const QString &lastFolder() const { return m_lastFolder; }

    static QString dialogTitle();
    // The log file's path in `folder` for the given day.
    static QString filePathFor(const QString &folder, const QDate &day);

private:
    Prompts &m_prompts;
    const Clock &m_clock;
    StatusBox &m_scanBox;
    QString m_lastFolder;
};

} // namespace brindle
