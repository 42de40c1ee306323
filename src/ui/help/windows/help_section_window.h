#pragma once

#include "ui/help/windows/help_window.h"

class QPlainTextEdit;

namespace brindle {

// `newhelp`, the help section: a click on a question puts its answer into the
// text box on the right. The menu item "Close" only hides the window, so its
// answer is still there when it is shown again; closing the window itself
// starts the next opening afresh.
class HelpSectionWindow : public HelpWindow {
    Q_OBJECT
public:
    explicit HelpSectionWindow(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeQuestions();

    QPlainTextEdit *m_answer = nullptr;
};

} // namespace brindle
