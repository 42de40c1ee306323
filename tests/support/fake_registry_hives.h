#pragma once

#include "platform/registry_hives.h"

#include <QMap>
#include <QMutex>

namespace brindle::test {

// An in-memory registry: the keys under each root, and scripted answers to
// deletions. Reading may happen on the scanner's worker thread.
class FakeRegistryHives final : public RegistryHives {
public:
    Listing subKeys(Root root, const std::atomic_bool * = nullptr) const override
    {
        QMutexLocker lock(&m_mutex);
        ++readCount;
        Listing listing;
        listing.opened = opened.value(root, true);
        if (listing.opened)
            listing.subKeys = keys.value(root);
        listing.notes = notes.value(root);
        listing.noRegistry = noRegistry;
        return listing;
    }

    DeleteOutcome deleteSubKey(Root root, const QString &name) override
    {
        QMutexLocker lock(&m_mutex);
        deleted.append(rootName(root) + u'\\' + name);
        if (refusal.result != Deletion::Deleted)
            return refusal;
        if (!keys[root].removeAll(name))
            return {Deletion::NotFound, QStringLiteral("gone")};
        return {Deletion::Deleted, QString()};
    }

    QMap<Root, QStringList> keys;
    QMap<Root, bool> opened;
    QMap<Root, QStringList> notes;
    QString noRegistry;                                  // set: there is no registry at all
    DeleteOutcome refusal{Deletion::Deleted, QString()}; // what deletions answer, unless Deleted
    QStringList deleted;
    mutable int readCount = 0;

private:
    mutable QMutex m_mutex;
};

} // namespace brindle::test
