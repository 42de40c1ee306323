#pragma once

#include <QWidget>

class QListView;

namespace brindle {

class IgnoreListEditor;

// The ignore window, `AntiIgnore`: the last scan's detected names, the
// ignore list, and the one way out, which saves the list. It shows the
// editor's lists and forwards the user's actions to it.
class IgnoreListWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption(); // "Brindle  Antivirus Ignore List"

    explicit IgnoreListWindow(IgnoreListEditor &editor, QWidget *parent = nullptr);

protected:
    // Closing saves; a list that cannot be saved keeps the window open.
    void closeEvent(QCloseEvent *event) override;

private:
    IgnoreListEditor &m_editor;
    QListView *m_lastResults = nullptr;
    QListView *m_ignoreList = nullptr;
};

} // namespace brindle
