#include "update/update_key.h"

#include "core/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace brindle {

namespace {

// Far more than a ".pub" file: a larger file is not a key file.
constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

} // namespace

QString UpdateKey::settingFileName()
{
    return settings_schema::updateKey.name();
}

UpdateKey::UpdateKey(const SettingsStore &settings)
{
    QByteArray bytes;
    if (!readFile(settings.filePath(settingFileName()), bytes))
        return;
    const QStringList values = SettingsStore::parseValues(bytes);
    const QString value = values.isEmpty() ? QString() : values.constLast().trimmed();
    if (value.isEmpty())
        return;
    m_key = MinisignPublicKey::parse(value.toUtf8(), &m_problem);
    m_state = m_key ? State::Valid : State::Invalid;
}

bool UpdateKey::readFile(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false; // no file at all: as an empty one
    m_state = State::Unreadable;
    if (info.isSymLink() && !info.exists()) {
        m_problem =
            QObject::tr("it is a link to %1, which cannot be followed").arg(info.symLinkTarget());
        return false;
    }
    if (!info.isFile()) {
        m_problem = info.isDir() ? QObject::tr("it is a folder, not a file")
                                 : QObject::tr("it is not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = QObject::tr("it cannot be opened: %1").arg(file.errorString());
        return false;
    }
    bytes = file.read(kMaxKeyFileBytes + 1);
    if (bytes.size() > kMaxKeyFileBytes || file.error() != QFileDevice::NoError) {
        m_problem = bytes.size() > kMaxKeyFileBytes
                        ? QObject::tr("it is larger than a key file can be")
                        : QObject::tr("it cannot be read: %1").arg(file.errorString());
        return false;
    }
    m_state = State::NotSet;
    return true;
}

} // namespace brindle
