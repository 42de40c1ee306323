#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QPlainTextEdit;
class QWidget;

namespace brindle {
class LinkButton;
}

// What the help and information windows share: their borders, their fonts
// and their read-only text boxes.
namespace brindle::helpstyle {

// A window with a title bar and a close box only. A tool window stays out of
// the taskbar; a fixed window keeps the size of its content.
enum class Border { FixedSingle, FixedTool, SizableTool };
Qt::WindowFlags windowFlags(Border border);
void fixSize(QWidget &window);

// "Arial" (fontconfig picks Liberation Sans where Arial is not installed).
QFont arial(qreal points, bool bold = false);

// A link in the given font that asks for the width of its caption, so that a
// layout gives it one line.
LinkButton *oneLineLink(const QString &objectName, const QString &caption, const QFont &font,
                        QWidget *parent);

// A read-only, multi-line text box with a vertical scroll bar.
QPlainTextEdit *readOnlyTextBox(const QString &objectName, const QString &text, const QFont &font,
                                QWidget *parent);

} // namespace brindle::helpstyle
