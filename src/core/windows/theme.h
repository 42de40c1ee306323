#pragma once

#include <QColor>

// The product's colours, in one place so every window draws alike.
namespace brindle::theme {

inline const QColor accent{0x1f, 0x6f, 0xb2};
inline const QColor accentLight{0x3d, 0x8f, 0xd6};
inline const QColor accentDark{0x14, 0x4c, 0x7d};
inline const QColor ink{0x1d, 0x27, 0x35};
inline const QColor link{0x0b, 0x4f, 0xa8};
inline const QColor alert{0xb0, 0x1e, 0x1e};
inline const QColor page{0xf5, 0xf7, 0xfa};
// The main window's background while a scheduled scan's detections wait to be seen.
inline const QColor alertPage{0xf8, 0xd7, 0xd7};
inline const QColor sidebar{0x24, 0x33, 0x4a};

} // namespace brindle::theme
