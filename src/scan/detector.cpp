#include "scan/detector.h"

#include "scan/hash_list_detector.h"
#include "scan/name_detector.h"

#include <fcntl.h>

#include <cstdio>

namespace brindle {

std::optional<quint32> Detector::inspectOpenFile(int fd, const SeenFile &seen,
                                                 const FileRead &read) const
{
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return inspect(AT_FDCWD, procPath, seen, read);
}

InstanceRule instanceRuleOf(const Detection &detection)
{
    if (detection.detector)
        return detection.detector->instanceRule(detection);
    // Made by hand, as a list of names to search for is: the kind of its
    // evidence says how to look.
    return std::visit(
        Overloaded{
            [&detection](const NameMatch &) { return NameDetector().instanceRule(detection); },
            [](const ContentMatch &match) -> InstanceRule {
                return HashListDetector::instancesOf(match.signature);
            },
            [](const RuleMatch &) -> InstanceRule {
                // Without the rules that made it, nothing
                // tells its instances: none is taken.
                return ContentInstances{0, [](int, const char *, const SeenFile &,
                                              const std::atomic<bool> &) { return false; }};
            },
            [](const ArchiveMemberMatch &match) -> InstanceRule {
                // Only the archive detector can look inside again;
                // without it no file is taken for one.
                return ContentInstances{
                    match.archiveSize,
                    [](int, const char *, const SeenFile &,
                       const std::atomic<bool> &) -> std::optional<bool> { return false; }};
            }},
        detection.evidence);
}

} // namespace brindle
