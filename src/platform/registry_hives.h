#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

namespace brindle {

// The registry, seen through the two root keys the registry scanner searches:
// the names of the keys directly under a root, and the deletion of one of them
// with everything below it.
class RegistryHives {
public:
    enum class Root { LocalMachine, Users };

    // The keys directly under a root. `opened` is false when the root cannot be
    // opened at all; `notes` says why, or what was skipped while reading, in
    // lines fit for a status box.
    struct Listing {
        bool opened = false;
        QStringList subKeys; // in the registry's order, names as the registry spells them
        QStringList notes;
        // Set when there is no registry at all (not one root could be opened):
        // where it was looked for and how to make one, to be told once.
        QString noRegistry;
    };

    enum class Deletion {
        Deleted,      // the key and every key below it are gone
        NotFound,     // no such key under the root
        Protected,    // the registry keeps this key: it cannot be deleted
        RegistryBusy, // the registry is in use and would undo or lose the change
        Failed,       // the deletion was tried and did not happen; `detail` says why
    };
    struct DeleteOutcome {
        Deletion result = Deletion::Failed;
        QString detail;
    };

    virtual ~RegistryHives() = default;

    // Safe to call from a worker thread. A set `cancel` flag ends the reading
    // early; the listing is then incomplete and marked not opened.
    virtual Listing subKeys(Root root, const std::atomic_bool *cancel = nullptr) const = 0;

    // Deletes the key `name` directly under `root`, with all its sub-keys.
    virtual DeleteOutcome deleteSubKey(Root root, const QString &name) = 0;

    // "HKEY_LOCAL_MACHINE" or "HKEY_USERS".
    static QString rootName(Root root)
    {
        return root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                          : QStringLiteral("HKEY_USERS");
    }
};

} // namespace brindle
