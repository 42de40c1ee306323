#include "results/windows/ignore_list_window.h"

#include "core/windows/picture_button.h"
#include "core/windows/read_only_model.h"
#include "results/ignore_list_editor.h"
#include "results/results_commands.h"
#include "results/windows/window_parts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QVBoxLayout>

namespace brindle {

namespace {

const char16_t kDisclaimer[] =
    u"By adding search results to your ignore list, they will not be detected  unless they are "
    u"removed from this ignore list. To add a  program to the ignore list,  click on a search "
    u"result. NOTE: To protect your ignore list, Autoscan has been diabled when you opened your "
    u"ignore list. You  will need to reactivivate it when you close the Ignore list. For changes "
    u"to take affect you will need to perform another scan.";

const char16_t kLastResultsText[] =
    u"Below are the search results from your last scan, if you would like to add a item to your "
    u"ignore list , double click on one of the search results and it will go to the ignore list.";

constexpr int kIgnoreWindowWidth = 460;

} // namespace

QString IgnoreListWindow::caption()
{
    return QStringLiteral("Brindle  Antivirus Ignore List");
}

IgnoreListWindow::IgnoreListWindow(const IgnoreListEditor &editor, ResultsCommands &commands,
                                   QWidget *parent)
    : QWidget(parent), m_commands(commands)
{
    using namespace window_parts;
    QVBoxLayout *layout = menuWindow(this, QStringLiteral("AntiIgnore"), caption(),
                                     QStringLiteral("Close Ignore List"));

    QGroupBox *disclaimer = frame(QStringLiteral("Frame1"), QStringLiteral("Disclaimer"), this);
    auto *disclaimerLayout = new QVBoxLayout(disclaimer);
    QLabel *disclaimerText =
        text(QStringLiteral("Label1"), QString::fromUtf16(kDisclaimer), disclaimer);
    disclaimerText->setFixedWidth(kIgnoreWindowWidth);
    disclaimerLayout->addWidget(disclaimerText);
    layout->addWidget(disclaimer);

    QGroupBox *results =
        frame(QStringLiteral("Frame2"),
              QStringLiteral("Your last antivirus / antispyware scan results:"), this);
    auto *resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(
        text(QStringLiteral("Label2"), QString::fromUtf16(kLastResultsText), results));
    m_lastResults = list(QStringLiteral("List1"), QStringLiteral("Last scan results"), results);
    m_lastResults->setModel(new ReadOnlyModel(editor.lastResults(), this));
    m_lastResults->setFixedHeight(120);
    resultsLayout->addWidget(m_lastResults);
    layout->addWidget(results);

    QGroupBox *ignore = frame(QStringLiteral("Frame3"), QStringLiteral("Ignore List"), this);
    auto *ignoreLayout = new QVBoxLayout(ignore);
    m_ignoreList = list(QStringLiteral("List2"), QStringLiteral("Ignore List"), ignore);
    m_ignoreList->setModel(new ReadOnlyModel(editor.ignoreList(), this));
    m_ignoreList->setFixedHeight(120);
    ignoreLayout->addWidget(m_ignoreList);
    layout->addWidget(ignore);

    layout->addWidget(text(QStringLiteral("Label3"),
                           QStringLiteral("You may need to restart the program before changes "
                                          "will take affect in your ignore list."),
                           this));
    auto *empty = new PictureButton(QStringLiteral("Image1"), QStringLiteral("Empty Ignore List"),
                                    PictureButton::Style::Action, this);
    empty->setMinimumHeight(28);
    layout->addWidget(empty, 0, Qt::AlignLeft);

    connect(m_lastResults, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        m_commands.moveLastResultToIgnoreList(index.row());
    });
    connect(empty, &QPushButton::clicked, this, [this] { m_commands.emptyIgnoreList(); });
}

void IgnoreListWindow::closeEvent(QCloseEvent *event)
{
    if (m_commands.saveIgnoreList())
        event->accept();
    else
        event->ignore();
}

} // namespace brindle
