#include "results/windows/removal_window.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/read_only_model.h"
#include "results/removal_session.h"
#include "results/results_commands.h"
#include "results/windows/window_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace brindle {

namespace {

constexpr int kRemovalWindowWidth = 560;

// The widget of a top-level window of this program, or null.
QWidget *widgetOf(QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

QString RemovalWindow::caption()
{
    return QStringLiteral("Brindle  Antivirus and Spyware Scanner -  Delete Mode");
}

RemovalWindow::RemovalWindow(const RemovalSession &session, ResultsCommands &commands,
                             QWidget *parent)
    : QWidget(parent), m_session(session), m_commands(commands)
{
    using namespace window_parts;
    QVBoxLayout *layout = menuWindow(this, QStringLiteral("AntivirusDelete"), caption(),
                                     QStringLiteral("Close Delete Window"));

    QLabel *intro = text(QStringLiteral("Label1"),
                         QStringLiteral("Below are all the instances of the virus / spyware "
                                        "infection detected on your computer.  You can delete "
                                        "individual instances by clicking on one and click delete "
                                        "individual infection. "),
                         this);
    intro->setFixedWidth(kRemovalWindowWidth);
    layout->addWidget(intro);
    m_instances = list(QStringLiteral("List1"), QStringLiteral("Instances found"), this);
    m_instances->setModel(new ReadOnlyModel(session.instanceModel(), this));
    m_instances->setFixedSize(kRemovalWindowWidth, 170);
    m_instances->viewport()->installEventFilter(this);
    layout->addWidget(m_instances);

    auto *statusRow = new QHBoxLayout;
    QLabel *statusCaption =
        text(QStringLiteral("Label9"), QStringLiteral("Deletion Program Status:"), this);
    statusCaption->setWordWrap(false);
    statusCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_status = text(QStringLiteral("Label10"), session.statusLine(), this);
    statusRow->addWidget(statusCaption);
    statusRow->addWidget(m_status, 1);
    layout->addLayout(statusRow);
    buildOptions();

    connect(m_instances, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_commands.selectInstance(index.row()); });
    connect(&session, &RemovalSession::statusLineChanged, m_status, &QLabel::setText);
    connect(&session, &RemovalSession::searchingChanged, this, &RemovalWindow::onSearchingChanged);
    connect(m_deleteAll, &QPushButton::clicked, this, [this] { m_commands.deleteAllInstances(); });
    connect(m_deleteOne, &QPushButton::clicked, this,
            [this] { m_commands.deleteSingleInstance(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &RemovalWindow::onFocusWindowChanged);
    onSearchingChanged(session.isSearching());
}

void RemovalWindow::buildOptions()
{
    using namespace window_parts;
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    QLabel *options = text(QStringLiteral("Label3"), QStringLiteral("Options:"), this);
    options->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(options);
    layout->addWidget(text(QStringLiteral("Label4"),
                           QStringLiteral("Option 1: Click on a file location and press the "
                                          "Delete Single File Button. "),
                           this));
    layout->addWidget(text(QStringLiteral("Label5"),
                           QStringLiteral("Option 2: There may be more than one copy of the same "
                                          "file on your computer. -  So with many instances it "
                                          "may be wise to press the Delete Multiple Files button."),
                           this));
    QLabel *note = text(QStringLiteral("Label6"),
                        QStringLiteral("Note: If  the antivirus detected a file, and its location "
                                       "is not  in the results table above. It means the  "
                                       "antivirus picked up a false positive.  These files are "
                                       "safe and the program will not delete them for your "
                                       "computers protection."),
                        this);
    note->setStyleSheet(QStringLiteral("color: #5a6472;"));
    layout->addWidget(note);

    auto *buttons = new QGridLayout;
    buttons->setColumnStretch(1, 1);
    m_deleteAll =
        new PictureButton(QStringLiteral("Image1"), QStringLiteral("Delete ALL Infections"),
                          PictureButton::Style::Danger, this);
    m_deleteOne =
        new PictureButton(QStringLiteral("Image2"), QStringLiteral("Delete Individual File"),
                          PictureButton::Style::Danger, this);
    buttons->addWidget(m_deleteAll, 0, 0);
    buttons->addWidget(text(QStringLiteral("Label7"),
                            QStringLiteral("This option will delete ALL instances of detected "
                                           "files from your computer."),
                            this),
                       0, 1);
    buttons->addWidget(m_deleteOne, 1, 0);
    buttons->addWidget(text(QStringLiteral("Label8"),
                            QStringLiteral("This option will delete individual instances of "
                                           "detected files  from your computer."),
                            this),
                       1, 1);
    for (PictureButton *button : {m_deleteAll, m_deleteOne})
        button->setMinimumSize(190, 30);
    layout->addLayout(buttons);
    auto *quarantine = new LinkButton(QStringLiteral("lnkQuarantine"),
                                      QStringLiteral("Open the Quarantine"), this);
    layout->addWidget(quarantine, 0, Qt::AlignLeft);
    connect(quarantine, &QPushButton::clicked, this, &RemovalWindow::quarantineRequested);
}

void RemovalWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_commands.searchInstances();
}

bool RemovalWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        m_beenActive = true;
        if (m_otherWindowWasActive) {
            m_otherWindowWasActive = false;
            m_commands.searchInstances();
        }
    }
    return QWidget::event(event);
}

void RemovalWindow::onFocusWindowChanged(QWindow *window)
{
    // Until this window has been in front once, what comes before its first
    // showing (the confirmation, the main window) is no re-activation.
    if (!m_beenActive || !window || window == windowHandle())
        return;
    // Message boxes and dialogs (this window's own questions among them) do not count.
    QWidget *widget = widgetOf(window);
    if (widget && !qobject_cast<QDialog *>(widget))
        m_otherWindowWasActive = true;
}

bool RemovalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_instances->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        copyListToClipboard();
    return QWidget::eventFilter(watched, event);
}

void RemovalWindow::copyListToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_session.clipboardText());
}

void RemovalWindow::onSearchingChanged(bool searching)
{
    if (searching)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    m_deleteAll->setEnabled(!searching);
    m_deleteOne->setEnabled(!searching);
}

} // namespace brindle
