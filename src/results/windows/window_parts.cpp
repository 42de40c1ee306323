#include "results/windows/window_parts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace brindle::window_parts {

QVBoxLayout *menuWindow(QWidget *window, const QString &objectName, const QString &caption,
                        const QString &closeItem)
{
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setAccessibleName(caption);
    window->setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(14, 8, 14, 14);
    auto *menu = new QMenuBar(window);
    QAction *closeAction = menu->addAction(closeItem);
    closeAction->setObjectName(QStringLiteral("mnuClose"));
    QObject::connect(closeAction, &QAction::triggered, window, &QWidget::close);
    // These windows have no button that closes them; Escape does what the
    // close item does, as in a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    layout->setMenuBar(menu);
    return layout;
}

QLabel *text(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QGroupBox *frame(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"
                                      "QGroupBox * { font-weight: normal; }"));
    return box;
}

QListView *list(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setUniformItemSizes(true);
    // Long paths keep their start and their file name in sight.
    view->setTextElideMode(Qt::ElideMiddle);
    return view;
}

} // namespace brindle::window_parts
