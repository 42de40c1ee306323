#include "registry/registry_search.h"

namespace brindle {

namespace {

bool comparedMatch(const QString &name, const QString &code, int mode)
{
    switch (mode) {
    case RegistrySearch::Portion:
        return name.contains(code);
    case RegistrySearch::Whole:
        return name == code;
    default:
        return false;
    }
}

} // namespace

bool RegistrySearch::matches(const QString &keyName, const QString &code, int mode, bool matchCase)
{
    if (matchCase)
        return comparedMatch(keyName, code, mode);
    return comparedMatch(keyName.toLower(), code.toLower(), mode);
}

QList<QStringList> RegistrySearch::searchAll(const QStringList &keyNames, const QStringList &codes,
                                             int mode, bool matchCase,
                                             const std::atomic_bool *cancel)
{
    // Names are lowered once for all codes, not once per code.
    QStringList compared = keyNames;
    if (!matchCase) {
        for (QString &name : compared)
            name = name.toLower();
    }
    QList<QStringList> found;
    found.reserve(codes.size());
    for (const QString &code : codes) {
        if (cancel && cancel->load())
            break;
        const QString comparedCode = matchCase ? code : code.toLower();
        QStringList matches;
        for (qsizetype i = 0; i < compared.size(); ++i) {
            if (comparedMatch(compared[i], comparedCode, mode))
                matches.append(keyNames[i]);
        }
        found.append(matches);
    }
    return found;
}

} // namespace brindle
