#include "scan/definition_index.h"

#include <QFile>

#include <atomic>

namespace brindle {

namespace {

std::atomic<quint64> lastSerial{0};

std::string foldedUtf8(const QString &name)
{
    return name.toCaseFolded().toStdString();
}

} // namespace

DefinitionIndex::DefinitionIndex(const QStringList &definitionList) : m_serial(++lastSerial)
{
    m_folded.reserve(std::size_t(definitionList.size()));
    for (const QString &name : definitionList)
        m_folded.insert(foldedUtf8(name));
}

bool DefinitionIndex::contains(const QString &name) const
{
    return m_folded.find(std::string_view(foldedUtf8(name))) != m_folded.end();
}

bool DefinitionIndex::containsRaw(QByteArrayView rawName) const
{
    // Plain ASCII names, by far the most common, fold byte by byte without
    // a detour through QString.
    thread_local std::string lowered;
    lowered.assign(rawName.data(), std::size_t(rawName.size()));
    for (char &c : lowered) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return contains(QFile::decodeName(rawName.toByteArray()));
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return m_folded.find(std::string_view(lowered)) != m_folded.end();
}

} // namespace brindle
