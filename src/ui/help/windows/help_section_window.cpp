#include "ui/help/windows/help_section_window.h"

#include "core/windows/link_button.h"
#include "ui/help/help_texts.h"
#include "ui/help/windows/help_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace brindle {

HelpSectionWindow::HelpSectionWindow(QWidget *parent)
    : HelpWindow(
          QStringLiteral("newhelp"),
          QStringLiteral("Brindle Thornwick - Antivirus and Spyware Scanner -  Help Section"),
          helpstyle::Border::FixedSingle, parent)
{

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *menu = new QMenuBar(this);
    QAction *close = menu->addAction(QStringLiteral("Close"));
    connect(close, &QAction::triggered, this, &QWidget::hide);
    outer->setMenuBar(menu);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 12, 14, 14);
    row->setSpacing(14);
    row->addWidget(makeQuestions());
    m_answer = helpstyle::readOnlyTextBox(QStringLiteral("answerBox"), QString(),
                                          helpstyle::arial(10), this);
    m_answer->setFixedSize(330, 260);
    row->addWidget(m_answer);
    outer->addLayout(row);
    helpstyle::fixSize(*this);
}

QWidget *HelpSectionWindow::makeQuestions()
{
    auto *questions = new QWidget(this);
    auto *column = new QVBoxLayout(questions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *prompt =
        new QLabel(QStringLiteral("Help: click on a question to get information."), questions);
    prompt->setFont(helpstyle::arial(10, true));
    prompt->setStyleSheet(QStringLiteral("color: #000080;")); // dark blue
    column->addWidget(prompt);
    const QList<HelpTopic> topics = HelpTexts::topics();
    for (qsizetype i = 0; i < topics.size(); ++i) {
        auto *question =
            new LinkButton(QStringLiteral("question%1").arg(i + 1), topics[i].question, questions);
        question->setFont(helpstyle::arial(9.75));
        question->setFixedWidth(300);
        const QString answer = topics[i].answer;
        connect(question, &QPushButton::clicked, this,
                [this, answer] { m_answer->setPlainText(answer); });
        column->addWidget(question);
    }
    column->addStretch();
    return questions;
}

void HelpSectionWindow::closeEvent(QCloseEvent *event)
{
    m_answer->clear();
    HelpWindow::closeEvent(event);
}

} // namespace brindle
