#pragma once

#include <QString>

namespace brindle {

// What the report shows for one detected file name.
struct ProblemDetail {
    QString fileName, problemName, problemType, severity, description;
    friend bool operator==(const ProblemDetail &, const ProblemDetail &) = default;
};

} // namespace brindle
