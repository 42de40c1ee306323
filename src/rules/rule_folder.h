#pragma once

#include "rules/rule_set.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brindle {

// The YARA rules files of a signatures folder (`*.yar`, `*.yara`), compiled
// with libyara when they changed since their last load. Each file is
// compiled alone first, so that a file with an error is told (one status
// line, with its line number) and left out while the others load; the good
// ones are then compiled together, each in a namespace named after its file.
// Not thread-safe: one walk at a time refreshes it.
class RuleFolder {
public:
    // A rules file larger than this is not loaded.
    static constexpr qint64 kRulesFileBytesLimit = qint64(16) << 20;

    struct Load {
        std::shared_ptr<const RuleSet> rules;
        QStringList statusLines;
    };

    explicit RuleFolder(QString folder) : m_folder(std::move(folder)) {}

    // The rules files in the folder, by name.
    static QStringList rulesFileNames(const QString &folder);
    // Loads the rules again when a rules file was added, removed or changed
    // since the last load: that load; nothing when they stand as loaded.
    std::optional<Load> refresh();
    // Compiles the folder's rules files as they are now.
    static Load load(const QString &folder);

private:
    QString m_folder;
    std::optional<QByteArray> m_stamp; // of the rules files as last loaded
};

} // namespace brindle
