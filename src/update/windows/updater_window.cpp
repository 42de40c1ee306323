#include "update/windows/updater_window.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "update/definition_file_summary.h"
#include "update/definition_updater.h"
#include "update/update_narrator.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brindle {

UpdaterWindow::UpdaterWindow(const DefinitionUpdater &updater, const UpdateNarrator &narrator,
                             const DefinitionDatabase &database, QWidget *parent)
    : SecondaryWindow(QStringLiteral("Updater"),
                      QStringLiteral("Brindle Antivirus and Antispyware - Updater"), parent),
      m_updater(updater), m_narrator(narrator), m_database(database)
{
    buildMenu();
    addHeading(QStringLiteral("Check For Updates..."));
    buildCaptions();
    buildDownloadArea();
    buildFooter();
    connectUpdater();
    refreshCaptions();
}

void UpdaterWindow::buildMenu()
{
    auto *menuBar = new QMenuBar(this);
    QAction *closeUpdater = menuBar->addAction(QStringLiteral("Close Updater"));
    closeUpdater->setObjectName(QStringLiteral("mnuClose"));
    connect(closeUpdater, &QAction::triggered, this, &QWidget::close);
    m_column->setMenuBar(menuBar);
}

void UpdaterWindow::buildCaptions()
{
    addHeading(QStringLiteral("Antivirus / Antispyware Defininition Updates:"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    const struct {
        const char16_t *caption, *objectName;
        QLabel **value;
    } rows[] = {
        {u"Date  of  current Antivirus / Antispyware  definition database:", u"Label9", &m_date},
        {u"Size of  current Antivirus / Antispyware  definition database:", u"Label10", &m_size},
        {u"Number of definitons in the current Antivirus / Antispyware database:", u"Label7",
         &m_count}};
    for (int row = 0; row < 3; ++row) {
        auto *caption = new QLabel(QString::fromUtf16(rows[row].caption), this);
        caption->setWordWrap(true);
        caption->setMaximumWidth(300);
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromUtf16(rows[row].objectName));
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        *rows[row].value = value;
    }
    m_column->addLayout(grid);
}

void UpdaterWindow::buildDownloadArea()
{
    auto *start = addButton(QStringLiteral("Command1"),
                            QStringLiteral("Click here to begin the update process"));
    connect(start, &QPushButton::clicked, this, &UpdaterWindow::updateRequested);

    addText(QStringLiteral("Label4"), QStringLiteral("Status of Download:"));
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Text2"));
    m_log->setAccessibleName(QStringLiteral("Status of Download:"));
    m_log->setReadOnly(true);
    m_log->setFixedHeight(130);
    m_log->setMinimumWidth(540); // the longest log line fits without wrapping
    m_column->addWidget(m_log);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    putProgressAtRest();
    m_column->addWidget(m_progress);

    m_headerBox = new QLineEdit(this);
    m_headerBox->setObjectName(QStringLiteral("Text1"));
    m_headerBox->setAccessibleName(QStringLiteral("Response headers"));
    m_headerBox->setReadOnly(true);
    m_column->addWidget(m_headerBox);
}

void UpdaterWindow::buildFooter()
{
    auto *note = addText(QStringLiteral("Label5"),
                         QStringLiteral("Once the updates are downloaded and installed, please "
                                        "restart Brindle Antivirus and Antispyware so changes will "
                                        "take affect. Thank you."));
    note->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *exit = addButton(QStringLiteral("Command2"), QStringLiteral("Exit Updater"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto *configure = new LinkButton(QStringLiteral("Label15"),
                                     QStringLiteral("Configure Automatic Updates"), this);
    connect(configure, &QPushButton::clicked, this,
            &UpdaterWindow::configureAutomaticUpdatesRequested);
    m_column->addWidget(configure);
    auto *version = addText(QStringLiteral("Label16"), QStringLiteral("Updater Version 2.1"));
    version->setMaximumWidth(QWIDGETSIZE_MAX);
    version->setAlignment(Qt::AlignRight);
}

void UpdaterWindow::connectUpdater()
{
    connect(&m_narrator, &UpdateNarrator::logChanged, this, [this](const QString &log) {
        // The log keeps CR LF line ends; the text box wants plain line feeds.
        m_log->setPlainText(QString(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
    });
    connect(&m_updater, &DefinitionUpdater::headerBlockChanged, this,
            [this](const QString &headers) {
                m_headerBox->setText(headers);
                m_headerBox->setCursorPosition(0); // the first header, not the last, in view
            });
    connect(&m_updater, &DefinitionUpdater::progressChanged, this, &UpdaterWindow::showProgress);
    // Done or failed, the bar stops: a busy bar after "DONE!" would say that
    // something still runs.
    connect(&m_updater, &DefinitionUpdater::updateEnded, this, &UpdaterWindow::putProgressAtRest);
}

void UpdaterWindow::showProgress(int value, int maximum)
{
    // A maximum of 0 makes the bar show that it is busy without a measure.
    m_progress->setRange(0, maximum);
    if (maximum > 0)
        m_progress->setValue(value);
}

void UpdaterWindow::putProgressAtRest()
{
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
}

void UpdaterWindow::refreshCaptions()
{
    // The window's locale is the system's unless someone chose another.
    const DefinitionFileSummary summary = DefinitionFileSummary::read(m_database, locale());
    m_date->setText(summary.date);
    m_size->setText(summary.size);
    m_count->setText(summary.count);
}

void UpdaterWindow::showAndStartUpdate()
{
    show();
    raise();
    activateWindow();
    Q_EMIT updateRequested();
}

void UpdaterWindow::showEvent(QShowEvent *event)
{
    // Every opening shows the database as it stands now, after an update too.
    refreshCaptions();
    SecondaryWindow::showEvent(event);
    // Centred over a main window that is less tall, the top with the menu
    // would leave the screen: it is moved down until it fits.
    if (const QScreen *shownOn = screen()) {
        const int above = shownOn->availableGeometry().top() - frameGeometry().top();
        if (above > 0)
            move(x(), y() + above);
    }
}

void UpdaterWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    m_headerBox->clear();
    putProgressAtRest();
    SecondaryWindow::closeEvent(event);
}

} // namespace brindle
