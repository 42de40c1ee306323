#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QListView;
class QWidget;

namespace brindle::window_parts {

// The small pieces the ignore and removal windows are built from.

// A word-wrapped plain-text label.
QLabel *text(const QString &objectName, const QString &caption, QWidget *parent);
// A framed group with a bold title.
QGroupBox *frame(const QString &objectName, const QString &title, QWidget *parent);
// A list that shows its model, selects one row and is never edited in place.
QListView *list(const QString &objectName, const QString &accessibleName, QWidget *parent);

} // namespace brindle::window_parts
