#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListView;
class QWindow;

namespace brindle {

class PictureButton;
class RemovalSession;
class ResultsCommands;

// The removal window, `AntivirusDelete`: every instance of the ticked names,
// the search's status, and the two ways to delete. It searches each time it
// is shown and each time it comes back to the front after another of the
// program's windows (not a message box) was in front. While a search runs it
// shows the busy pointer and its buttons wait. It reads the session; what
// the user asks goes to the commands.
class RemovalWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption();

Q_SIGNALS:
    // "Open the Quarantine": what this window removed can be given back there.
    void quarantineRequested();

public:
    RemovalWindow(const RemovalSession &session, ResultsCommands &commands,
                  QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildOptions();
    void onFocusWindowChanged(QWindow *window);
    void onSearchingChanged(bool searching);
    void copyListToClipboard();

    const RemovalSession &m_session;
    ResultsCommands &m_commands;
    QListView *m_instances = nullptr;
    QLabel *m_status = nullptr;
    PictureButton *m_deleteAll = nullptr;
    PictureButton *m_deleteOne = nullptr;
    bool m_beenActive = false;
    bool m_otherWindowWasActive = false;
};

} // namespace brindle
