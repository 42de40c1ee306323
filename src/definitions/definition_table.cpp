#include "definitions/definition_table.h"

namespace brindle {

QString DefinitionTable::unknownText()
{
    return QStringLiteral("Unknown");
}

void DefinitionTable::append(const ProblemDetail &detail)
{
    const QString folded = detail.fileName.toCaseFolded();
    if (!m_firstRowByFoldedName.contains(folded))
        m_firstRowByFoldedName.insert(folded, m_rows.size());
    m_rows.append(detail);
}

qsizetype DefinitionTable::size() const
{
    return m_rows.size();
}

QStringList DefinitionTable::fileNames() const
{
    QStringList names;
    names.reserve(m_rows.size());
    for (const ProblemDetail &row : m_rows)
        names.append(row.fileName);
    return names;
}

const ProblemDetail *DefinitionTable::findFirst(const QString &fileName) const
{
    const auto found = m_firstRowByFoldedName.constFind(fileName.toCaseFolded());
    return found == m_firstRowByFoldedName.cend() ? nullptr : &m_rows.at(found.value());
}

ProblemDetail DefinitionTable::detailFor(const QString &fileName) const
{
    ProblemDetail detail;
    if (const ProblemDetail *row = findFirst(fileName)) {
        detail = *row;
    } else {
        detail.problemName = detail.problemType = detail.severity = detail.description =
            unknownText();
    }
    detail.fileName = fileName;
    fillUnknownFields(detail);
    return detail;
}

void DefinitionTable::fillUnknownFields(ProblemDetail &detail)
{
    for (QString *field : {&detail.severity, &detail.fileName, &detail.problemName,
                           &detail.description, &detail.problemType}) {
        if (field->isEmpty())
            *field = unknownText();
    }
}

} // namespace brindle
