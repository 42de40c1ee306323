#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace brindle {

// Replaces a whole file in one step: the bytes go to a temporary file in the
// same folder, which is flushed to the disk and then renamed over the target.
// A crash, a kill or a full disk leaves either the old file or the new one,
// never half of either. A symbolic link standing at the target is replaced,
// never written through.
//
// The temporary file is named "." + the target's name + ".brindle-save-" and
// six letters or digits, so that one left behind by a killed program is
// recognised, and only such a file, when the program next starts or the
// same file is next saved.
class SafeFileWriter {
public:
    explicit SafeFileWriter(QString filePath);
    ~SafeFileWriter(); // an uncommitted temporary file is removed
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Creates the temporary file. False (and errorString()) when it cannot be.
    bool open();
    // False when not every byte could be written; the save is then lost.
    bool write(QByteArrayView bytes);
    // Flushes the temporary file to the disk and renames it over the target.
    // True when the target now holds exactly what was written.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    const QString &filePath() const { return m_filePath; }
    // The temporary file while open, so that the new content can be checked
    // before commit() puts it in place.
    const QString &temporaryPath() const { return m_temporaryPath; }
    const QString &errorString() const { return m_error; }

    // The whole save in one call. On failure the old file is untouched, no
    // temporary file remains, and *error (when given) says why.
    static bool replace(const QString &filePath, const QByteArray &bytes, QString *error = nullptr);

    // Whether a bare file name is that of a temporary file of this writer.
    static bool isTemporaryName(QStringView fileName);
    // Removes the temporary files that killed saves left in a folder (not in
    // its subfolders); only regular files whose name isTemporaryName(), and
    // never through a symbolic link. Returns how many went.
    static int removeLeftovers(const QString &folder);

private:
    bool fail(const QString &reason);
    static int removeTemporaries(const QByteArray &folder, QByteArrayView prefix);

    QString m_filePath;
    QString m_temporaryPath;
    QString m_error;
    int m_fd = -1;
};

} // namespace brindle
