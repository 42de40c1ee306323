#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <vector>

struct YR_RULES;

namespace brindle {

// One compiled set of YARA rules, read-only once made, so that any number of
// threads match with it at once (each yr_rules_scan_mem call makes a scanner
// of its own). A rule is known by its place in the set.
class RuleSet {
public:
    // A scan that takes longer than this is given up (a rule that makes
    // libyara work without end on some content): the file is read again the
    // next time.
    static constexpr std::chrono::seconds kScanTimeout{30};

    struct Rule {
        QString name;
        QString rulesFile; // the file's name in the signatures folder
        QString description;
    };

    RuleSet() = default; // no rules: matches nothing
    // Takes over compiled rules whose namespaces are their rules files' names.
    RuleSet(YR_RULES *compiled, quint64 serial);
    ~RuleSet();
    RuleSet(const RuleSet &) = delete;
    RuleSet &operator=(const RuleSet &) = delete;

    bool isEmpty() const { return m_rules.empty(); }
    std::size_t size() const { return m_rules.size(); }
    const Rule &rule(std::size_t place) const { return m_rules.at(place); }
    // The place of the rule of this name in this rules file, if it is here.
    std::optional<std::size_t> placeOf(const QString &name, const QString &rulesFile) const;
    // Changes with the rules' text: 0 for no rules.
    quint64 serial() const { return m_serial; }

    // The first rule (by place) that matches `content`, or with `only`, that
    // rule alone: its place + 1, 0 when none matches; none when the scan
    // failed (out of time or memory) and could not tell.
    std::optional<quint32> match(QByteArrayView content,
                                 std::optional<std::size_t> only = std::nullopt) const;

private:
    YR_RULES *m_compiled = nullptr;
    std::vector<Rule> m_rules;
    quint64 m_serial = 0;
};

} // namespace brindle
