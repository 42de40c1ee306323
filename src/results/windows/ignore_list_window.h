#pragma once

#include <QWidget>

class QListView;

namespace brindle {

class IgnoreListEditor;
class ResultsCommands;

// The ignore window, `AntiIgnore`: the last scan's detected names, the
// ignore list, and the one way out, which saves the list. It shows the
// editor's lists read-only and sends the user's actions to the commands.
class IgnoreListWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption(); // "Brindle  Antivirus Ignore List"

    IgnoreListWindow(const IgnoreListEditor &editor, ResultsCommands &commands,
                     QWidget *parent = nullptr);

protected:
    // Closing saves; a list that cannot be saved keeps the window open.
    void closeEvent(QCloseEvent *event) override;

private:
    ResultsCommands &m_commands;
    QListView *m_lastResults = nullptr;
    QListView *m_ignoreList = nullptr;
};

} // namespace brindle
