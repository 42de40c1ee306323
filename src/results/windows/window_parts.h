#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QListView;
class QVBoxLayout;
class QWidget;

namespace brindle::window_parts {

// The small pieces the ignore and removal windows are built from.

// The frame of the ignore and removal windows: a fixed-size window named as
// documented, titled and announced by its caption, destroyed when closed, with
// a menu whose one item closes it. Gives the column the window's parts go in.
QVBoxLayout *menuWindow(QWidget *window, const QString &objectName, const QString &caption,
                        const QString &closeItem);

// A word-wrapped plain-text label.
QLabel *text(const QString &objectName, const QString &caption, QWidget *parent);
// A framed group with a bold title.
QGroupBox *frame(const QString &objectName, const QString &title, QWidget *parent);
// A list that shows its model, selects one row and is never edited in place.
QListView *list(const QString &objectName, const QString &accessibleName, QWidget *parent);

} // namespace brindle::window_parts
