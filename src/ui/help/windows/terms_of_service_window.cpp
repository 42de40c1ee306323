/*
 * Builds the terms of service window in its constructor: a read-only text box above a centred OK
 * button, with the window's size fixed once both rows are in place.
 */
#include "ui/help/windows/terms_of_service_window.h"

#include "ui/help/help_texts.h"
#include "ui/help/windows/help_style.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

TermsOfServiceWindow::TermsOfServiceWindow(QWidget *parent)
    : HelpWindow(QStringLiteral("TOS"), QStringLiteral("Brindle Live Help - Terms of Service"),
                 helpstyle::Border::FixedSingle, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);
    QPlainTextEdit *terms = helpstyle::readOnlyTextBox(
        QStringLiteral("txtTerms"), HelpTexts::termsOfService(), helpstyle::arial(9.75), this);
    terms->setFixedSize(400, 130);
    column->addWidget(terms);

    auto *okRow = new QHBoxLayout;
    // Equal stretches on both sides of the button keep it centred.
    okRow->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    // close() sends the same close event as the title bar's button, so both ways out take one
    // path.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    okRow->addWidget(ok);
    okRow->addStretch();
    column->addLayout(okRow);
    helpstyle::fixSize(*this);
}

} // namespace brindle
