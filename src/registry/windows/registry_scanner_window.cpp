#include "registry/windows/registry_scanner_window.h"

#include "core/windows/picture_button.h"
#include "registry/registry_scanner.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brindle {

RegistryScannerWindow::RegistryScannerWindow(const RegistryScanner &scanner, QWidget *parent)
    : SecondaryWindow(QStringLiteral("Reg"),
                      QStringLiteral("Brindle Antivirus and Antispyware  - Registry Scanner"),
                      parent),
      m_scanner(scanner)
{
    build();
    connectScanner();
}

RegistryScannerWindow::~RegistryScannerWindow()
{
    if (m_showsBusyCursor)
        QApplication::restoreOverrideCursor();
}

const QStringList &RegistryScannerWindow::registryCodes() const
{
    return m_scanner.registryCodeList();
}

void RegistryScannerWindow::build()
{
    addText(QStringLiteral("Label1"),
            QStringLiteral(" Here you can scan for problems in your registry casued by a virus or "
                           "spyware. Then if you wish, you can delete the entry by pressing the "
                           "delete registry key button."));
    m_statusBox = new QPlainTextEdit(this);
    m_statusBox->setObjectName(QStringLiteral("Text3"));
    m_statusBox->setReadOnly(true);
    m_statusBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_statusBox->setFixedHeight(110);
    m_column->addWidget(m_statusBox);
    showStatus(m_scanner.statusText());

    m_start =
        addButton(QStringLiteral("startscanregbutton"), QStringLiteral("Start Registry Scan"));
    m_delete = addButton(QStringLiteral("Image3"), QStringLiteral("Delete Registry Problem"));
    auto *clear = addButton(QStringLiteral("Image4"), QStringLiteral("Clear Status Box"));
    addText(
        QStringLiteral("Label2"),
        QStringLiteral("Search Results: (Click on a search result and click the delete registry "
                       "problem to delete it)"));
    m_resultsCaption =
        addValue(QStringLiteral("Total Number of Search Results:"), QStringLiteral("Label3"));
    // Room for the longest count from the start, so that the window keeps its size.
    m_resultsCaption->setWordWrap(false);
    m_resultsCaption->setMinimumWidth(m_resultsCaption->fontMetrics().horizontalAdvance(
        QStringLiteral("000000 Possible Problematic Registry Keys")));
    m_resultsCaption->setText(m_scanner.resultsCaption());
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("listreg"));
    m_results->setAccessibleName(QStringLiteral("Search Results"));
    m_results->setUniformItemSizes(true); // a branch can hold many thousands of keys
    m_results->setFixedHeight(150);
    m_results->addItems(m_scanner.results());
    m_column->addWidget(m_results);
    auto *exit = addButton(QStringLiteral("Image2"), QStringLiteral("Exit Registry Scanner"));

    connect(m_start, &QPushButton::clicked, this, &RegistryScannerWindow::scanRequested);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        Q_EMIT deleteRequested(m_results->currentItem() ? m_results->currentRow() : -1);
    });
    connect(clear, &QPushButton::clicked, this, &RegistryScannerWindow::clearStatusRequested);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void RegistryScannerWindow::connectScanner()
{
    connect(&m_scanner, &RegistryScanner::statusTextChanged, this,
            &RegistryScannerWindow::showStatus);
    connect(&m_scanner, &RegistryScanner::resultsReset, this, [this](const QStringList &results) {
        m_results->clear();
        m_results->addItems(results);
    });
    connect(&m_scanner, &RegistryScanner::resultsAppended, m_results, &QListWidget::addItems);
    connect(&m_scanner, &RegistryScanner::resultsCaptionChanged, m_resultsCaption,
            &QLabel::setText);
    connect(&m_scanner, &RegistryScanner::scanningChanged, this,
            &RegistryScannerWindow::showScanning);
}

void RegistryScannerWindow::showStatus(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_statusBox->setPlainText(lines);
    m_statusBox->verticalScrollBar()->setValue(m_statusBox->verticalScrollBar()->maximum());
}

void RegistryScannerWindow::showScanning(bool scanning)
{
    // The start button, the results and the delete button wait for the scan;
    // the pointer shows that the window is busy.
    m_start->setEnabled(!scanning);
    m_results->setEnabled(!scanning);
    m_delete->setEnabled(!scanning);
    if (scanning != m_showsBusyCursor) {
        m_showsBusyCursor = scanning;
        if (scanning)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
}

void RegistryScannerWindow::showEvent(QShowEvent *event)
{
    // Opened again after it was closed: the window loads afresh.
    if (!m_scanner.isLoaded())
        Q_EMIT loadRequested();
    SecondaryWindow::showEvent(event);
}

void RegistryScannerWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT unloadRequested();
    SecondaryWindow::closeEvent(event);
}

} // namespace brindle
