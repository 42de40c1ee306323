#pragma once

#include "quarantine/quarantine_store.h"

#include <QByteArray>
#include <QList>
#include <QSet>

class QIODevice;

namespace brindle {

struct Detection;
class SettingsStore;

// brindle-scan --quarantine: every file a detection stands for, taken as the
// walk found it (its device and inode then), and after the scan moved into
// the program folder's quarantine in one batch, as the removal keeps files.
// Says where each went: a row "quarantined", ID, path, or "not quarantined",
// the reason, path (JSON: objects of type "quarantined" and
// "not_quarantined"); each file that stays is also told on standard error.
class ScanQuarantine {
public:
    enum class Format { Rows, JsonLines };

    // Takes the files of one detection; each path once.
    void add(const Detection &detection);
    bool isEmpty() const { return m_requests.isEmpty(); }
    // Moves what was taken and prints where each went. Returns how many stayed.
    int moveAll(const SettingsStore &settings, Format format, QIODevice &out, QIODevice &err);

private:
    QList<QuarantineStore::KeepRequest> m_requests;
    QSet<QByteArray> m_paths;
};

} // namespace brindle
