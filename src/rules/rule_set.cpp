#include "rules/rule_set.h"

#include <yara.h>

namespace brindle {

namespace {

QString descriptionOf(const YR_RULE *rule)
{
    const YR_META *meta = nullptr;
    yr_rule_metas_foreach(rule, meta)
    {
        if (meta->type == META_TYPE_STRING &&
            QByteArrayView(meta->identifier).compare("description", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(meta->string);
    }
    return {};
}

// What one scan looks for and what it found, for libyara's callback.
struct ScanWanted {
    const YR_RULE *table = nullptr;
    std::optional<std::size_t> only;
    quint32 found = 0;
};

int onScanMessage(YR_SCAN_CONTEXT *, int message, void *data, void *userData)
{
    if (message != CALLBACK_MSG_RULE_MATCHING)
        return CALLBACK_CONTINUE;
    auto *wanted = static_cast<ScanWanted *>(userData);
    const auto place = std::size_t(static_cast<const YR_RULE *>(data) - wanted->table);
    if (wanted->only && *wanted->only != place)
        return CALLBACK_CONTINUE;
    wanted->found = quint32(place) + 1;
    return CALLBACK_ABORT; // the rules are told in their order: this is the first
}

} // namespace

RuleSet::RuleSet(YR_RULES *compiled, quint64 serial) : m_compiled(compiled), m_serial(serial)
{
    const YR_RULE *rule = nullptr;
    yr_rules_foreach(m_compiled, rule)
    {
        m_rules.push_back(Rule{QString::fromUtf8(rule->identifier),
                               QString::fromUtf8(rule->ns->name), descriptionOf(rule)});
    }
}

RuleSet::~RuleSet()
{
    if (m_compiled)
        yr_rules_destroy(m_compiled);
}

std::optional<std::size_t> RuleSet::placeOf(const QString &name, const QString &rulesFile) const
{
    for (std::size_t place = 0; place < m_rules.size(); ++place) {
        if (m_rules[place].name == name && m_rules[place].rulesFile == rulesFile)
            return place;
    }
    return std::nullopt;
}

std::optional<quint32> RuleSet::match(QByteArrayView content, std::optional<std::size_t> only) const
{
    if (m_rules.empty())
        return 0;
    ScanWanted wanted{m_compiled->rules_table, only, 0};
    // libyara reads nothing from an empty buffer, but wants a pointer.
    static const uint8_t kNoBytes = 0;
    const auto *bytes =
        content.isEmpty() ? &kNoBytes : reinterpret_cast<const uint8_t *>(content.data());
    // Each call makes a scanner of its own over the shared rules, so threads
    // need no lock. The bytes are ours in memory, not a mapped file that a
    // truncation could take away under the scan: libyara's guard against
    // that (a SIGSEGV and SIGBUS handler it installs for the process while
    // any scan runs) is not wanted.
    const int result =
        yr_rules_scan_mem(m_compiled, bytes, std::size_t(content.size()), SCAN_FLAGS_NO_TRYCATCH,
                          onScanMessage, &wanted, int(kScanTimeout.count()));
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return wanted.found;
}

} // namespace brindle
