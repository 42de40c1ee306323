#pragma once

#include "platform/drives.h"

#include <QStringList>

namespace brindle::test {

// Drives whose roots the test gives, in order; none unless it gives some.
class FixedDrives final : public Drives {
public:
    FixedDrives() = default;
    explicit FixedDrives(QStringList driveRoots) : roots(std::move(driveRoots)) {}
    QStringList logicalDriveRoots() const override { return roots; }
    QStringList roots;
};

} // namespace brindle::test
