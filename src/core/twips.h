#pragma once

#include <QtGlobal>
#include <cmath>

namespace brindle {

// Window measures are given in twips (1/1440 inch).
inline int twipsToPixels(int twips, qreal logicalDpi)
{
    return int(std::lround(twips * logicalDpi / 1440.0));
}

} // namespace brindle
