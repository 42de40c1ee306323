#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace brindle {

// The main window's measures, in twips (1/1440 inch), shared by the frame and
// the pages that fill its content area.
namespace page_measures {
constexpr int kWindowWidth = 11400;
constexpr int kWindowHeight = 8165;
constexpr int kLeftMenuWidth = 2100;
constexpr int kContentLeft = 2280;
constexpr int kContentWidth = kWindowWidth - kContentLeft - 120;
constexpr int kTabHeight = 300;
constexpr int kFullTabTop = 2040;
constexpr int kCompactTabTop = 600;
constexpr int kFullContentTop = 2355 + kTabHeight + 120;
constexpr int kCompactContentTop = 910 + kTabHeight + 120;
// Pages of the full arrangement (banner shown) and of the compact one.
constexpr int kFullPageHeight = kWindowHeight - kFullContentTop - 120;
constexpr int kCompactPageHeight = kWindowHeight - kCompactContentTop - 120;
} // namespace page_measures

// Places widgets by twips at the logical DPI of the screen a window opens on.
class TwipsLayout {
public:
    explicit TwipsLayout(qreal logicalDpi) : m_dpi(logicalDpi) {}
    // The DPI of the screen the widget is on (96 when it has none yet).
    static TwipsLayout forWidget(const QWidget *widget);

    qreal dpi() const { return m_dpi; }
    int px(int twips) const;
    void place(QWidget *widget, int left, int top, int width, int height) const;

private:
    qreal m_dpi;
};

// A word-wrapped label, aligned to its top left, named as the window documents it.
QLabel *makeLabel(const QString &objectName, const QString &text, QWidget *parent);

} // namespace brindle
