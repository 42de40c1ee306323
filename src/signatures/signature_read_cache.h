#pragma once

#include "signatures/signature_folder.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace brindle {

// The hash lists as the scans use them: loaded at the first scan, and again
// only when the signatures folder's stamp changed (a list added, edited,
// replaced or removed), so that the Active Agent's passes every second
// neither parse the lists again nor repeat what their load had to say. Not
// thread-safe: one scan at a time asks, from whichever thread runs it.
class SignatureReadCache {
public:
    explicit SignatureReadCache(QString folder = {}) : m_folder(std::move(folder)) {}

    // The signatures folder; empty: no lists, detection by name alone.
    void setFolder(const QString &folder);

    // Loads the lists again when they changed since the last load: that
    // load, for what it has to tell; nothing when they stand as loaded.
    std::optional<SignatureLoad> refresh();
    // The index of the last load; empty, never null, before the first.
    const std::shared_ptr<const SignatureIndex> &index() const { return m_index; }

private:
    QString m_folder;
    std::optional<QByteArray> m_stamp; // of the folder as last loaded
    std::shared_ptr<const SignatureIndex> m_index = std::make_shared<const SignatureIndex>();
};

} // namespace brindle
