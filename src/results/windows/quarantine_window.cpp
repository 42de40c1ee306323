/*
 * Builds a fixed-width window over the quarantine list: an introduction, the table of kept files,
 * a status line and three buttons. A button passes its request to the commands, with the table's
 * current row for restoring and deleting, and the line they return goes to the status label. The
 * table reads the list through a read-only model. Showing the window asks for a refresh and puts
 * the count back in the status line.
 */
#include "results/windows/quarantine_window.h"

#include "core/windows/picture_button.h"
#include "core/windows/read_only_model.h"
#include "results/quarantine_list.h"
#include "results/results_commands.h"
#include "results/windows/window_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace brindle {

namespace {

constexpr int kQuarantineWindowWidth = 620;

} // namespace

QString QuarantineWindow::caption()
{
    return QStringLiteral("Brindle Antivirus and Antispyware - Quarantine");
}

QuarantineWindow::QuarantineWindow(const QuarantineList &list, ResultsCommands &commands,
                                   QWidget *parent)
    : QWidget(parent), m_list(list), m_commands(commands)
{
    using namespace window_parts;
    QVBoxLayout *layout = menuWindow(this, QStringLiteral("Quarantine"), caption(),
                                     QStringLiteral("Close Quarantine"));
    // keptDays() is read once here, so the number in the text stays as it was when the window was
    // built.
    QLabel *intro =
        text(QStringLiteral("Label1"),
             QStringLiteral("Below are the files the antivirus removed. They are kept here, "
                            "harmless, for %1 days and then deleted for ever. Click on one to "
                            "restore it to its place or to delete it now.")
                 .arg(list.keptDays()),
             this);
    intro->setFixedWidth(kQuarantineWindowWidth);
    layout->addWidget(intro);

    m_items = new QTreeView(this);
    m_items->setObjectName(QStringLiteral("List1"));
    m_items->setAccessibleName(QStringLiteral("Kept files"));
    m_items->setRootIsDecorated(false);
    m_items->setUniformRowHeights(true);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not own its model, so the window is made the wrapper's parent and deletes it.
    // The model has to be set before the column settings below, since the header has no sections
    // to address without one.
    m_items->setModel(new ReadOnlyModel(list, this));
    m_items->header()->setStretchLastSection(false);
    // The path takes what the other two columns leave: 620 - 170 - 120 gives at most 330 pixels,
    // less the frame and a scroll bar.
    m_items->header()->setSectionResizeMode(QuarantineList::PathColumn, QHeaderView::Stretch);
    m_items->setColumnWidth(QuarantineList::DetectionColumn, 170);
    m_items->setColumnWidth(QuarantineList::KeptColumn, 120);
    m_items->setFixedSize(kQuarantineWindowWidth, 200);
    layout->addWidget(m_items);

    m_status = text(QStringLiteral("Label2"), {}, this);
    m_status->setFixedWidth(kQuarantineWindowWidth);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    auto *restore = new PictureButton(QStringLiteral("Image1"), QStringLiteral("Restore"),
                                      PictureButton::Style::Action, this);
    auto *remove = new PictureButton(QStringLiteral("Image2"), QStringLiteral("Delete for ever"),
                                     PictureButton::Style::Danger, this);
    auto *empty =
        new PictureButton(QStringLiteral("Image3"), QStringLiteral("Empty the quarantine"),
                          PictureButton::Style::Danger, this);
    for (PictureButton *button : {restore, remove, empty}) {
        button->setMinimumSize(170, 28);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(restore, &QPushButton::clicked, this,
            [this] { show(m_commands.restoreFromQuarantine(currentRow())); });
    connect(remove, &QPushButton::clicked, this,
            [this] { show(m_commands.deleteFromQuarantine(currentRow())); });
    connect(empty, &QPushButton::clicked, this, [this] { show(m_commands.emptyQuarantine()); });
}

void QuarantineWindow::showEvent(QShowEvent *event)
{
    m_commands.refreshQuarantine();
    // Counted after the refresh has been requested, and replaces whatever line the last command
    // left.
    m_status->setText(QStringLiteral("%1 file(s) kept.").arg(m_list.rowCount()));
    QWidget::showEvent(event);
}

// Gives -1 when no row is current. The buttons stay enabled then, so the commands have to accept
// it.
int QuarantineWindow::currentRow() const
{
    const QModelIndex current = m_items->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// An empty line keeps the former status. The name hides QWidget::show() in this class, so the
// window itself is shown through a QWidget pointer.
void QuarantineWindow::show(const QString &line)
{
    if (!line.isEmpty())
        m_status->setText(line);
}

} // namespace brindle
