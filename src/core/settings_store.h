#pragma once

#include "core/settings_schema.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

// One small text file per setting in the program folder. Every call opens,
// reads or writes, and closes its file; nothing is cached.
//
// Value files hold one quoted value and CR LF ("ONPerm" is the 10 bytes
// "ONPerm" in quotes, CR, LF). Readers see the file as values separated by
// commas or line ends and take the last one: a value that starts with a double
// quote runs to the next double quote (commas included) on the same line; any
// other value runs to the next comma or line end and loses its surrounding
// blanks. A field of blanks only, a blank line, and what follows a comma at
// the end of a line are empty values: "X," ends with the value "". Only a file
// with no value at all (empty, or nothing after its last line end) leaves a
// setting alone.
//
// List files hold one plain entry per line, CR LF, no quotes.
//
// Every write replaces the file through a temporary file and a rename, so a
// crash never leaves half a file behind; a failed write leaves the old file
// whole and emits writeFailed().
class SettingsStore : public QObject {
    Q_OBJECT
public:
    explicit SettingsStore(QString programFolder, QObject *parent = nullptr);

    const QString &programFolder() const;

    // The file of that name in the program folder, matched without regard to case;
    // the folder joined with fileName when no such file exists yet.
    QString filePath(const QString &fileName) const;

    // The last value of a value file, or nullopt when the file holds none or is missing.
    std::optional<QString> readValue(const QString &fileName) const;
    // Sets target to the last value; leaves it alone when the file holds none.
    void readValueInto(const QString &fileName, QString &target) const;
    // Replaces the file with "value" CR LF.
    bool writeValue(const QString &fileName, const QString &value);
    // Adds one "value" CR LF line at the end, keeping what the file holds.
    bool appendValue(const QString &fileName, const QString &value);

    // One entry per line, line ends (CR LF, LF or a lone CR) removed. Empty
    // lines are entries; text after the last line end is one when not empty.
    QStringList readList(const QString &fileName) const;
    // Replaces the file with one "entry" CR LF line per entry.
    bool writeList(const QString &fileName, const QStringList &entries);
    // Replaces the file with line CR LF, unquoted.
    bool writePlainLine(const QString &fileName, const QString &line);

    // The raw bytes; empty when the file is missing or unreadable.
    QByteArray readAll(const QString &fileName) const;

    // The files of the schema, as their typed values.
    template <class Value> void read(const SettingKey<Value> &key, Value &target) const
    {
        if (const std::optional<QString> text = readValue(key.name()))
            fromSettingText(*text, target);
    }
    template <class Value> std::optional<Value> read(const SettingKey<Value> &key) const
    {
        const std::optional<QString> text = readValue(key.name());
        if (!text)
            return std::nullopt;
        Value value;
        fromSettingText(*text, value);
        return value;
    }
    template <class Value> bool write(const SettingKey<Value> &key, const Value &value)
    {
        return writeValue(key.name(), settingText(value));
    }
    template <class Value> bool append(const SettingKey<Value> &key, const Value &value)
    {
        return appendValue(key.name(), settingText(value));
    }
    QStringList read(const SettingKey<SettingList> &key) const { return readList(key.name()); }
    bool write(const SettingKey<SettingList> &key, const QStringList &entries)
    {
        return writeList(key.name(), entries);
    }
    // Paths: a byte that is not UTF-8 is kept as path_text holds it, and
    // written back as that byte.
    QStringList read(const SettingKey<PathList> &key) const;
    bool write(const SettingKey<PathList> &key, const QStringList &entries);
    void read(const SettingKey<PathValue> &key, QString &target) const;
    bool write(const SettingKey<PathValue> &key, const QString &path);
    QByteArray read(const SettingKey<PlainLine> &key) const { return readAll(key.name()); }
    bool write(const SettingKey<PlainLine> &key, const QString &line)
    {
        return writePlainLine(key.name(), line);
    }

    // The values of a value file's text, in file order (the reader rules above).
    static QStringList parseValues(const QByteArray &bytes);
    // The entries of a list file's text, in file order.
    static QStringList parseList(const QByteArray &bytes);

Q_SIGNALS:
    // Emitted for every failed write; the file on disk is left as it was.
    void writeFailed(const QString &filePath, const QString &reason);

private:
    static QStringList valuesOf(const QString &text);
    static QStringList entriesOf(const QString &text);
    bool writeListBytes(const QString &fileName, const QStringList &entries,
                        QByteArray (*encode)(const QString &));
    bool replaceFile(const QString &fileName, const QByteArray &bytes);
    bool refuse(const QString &fileName, const QString &reason);

    QString m_programFolder;
};

} // namespace brindle
