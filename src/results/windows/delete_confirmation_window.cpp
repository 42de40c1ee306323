#include "results/windows/delete_confirmation_window.h"

#include "core/windows/picture_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brindle {

DeleteConfirmationWindow::DeleteConfirmationWindow(QWidget *parent)
    : SecondaryWindow(QStringLiteral("DeleteConfirm"),
                      QStringLiteral("Brindle Antivirus and Antispyware  - Delete Confirmation"),
                      parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    addHeading(QStringLiteral("Attention!"));
    addText(QStringLiteral("Label1"),
            QStringLiteral("You are about  begin the the deletion process for a checked problem "
                           "from the scan. Do you want to proceed?"));
    auto *row = new QHBoxLayout;
    auto *ok = new PictureButton(QStringLiteral("Image1"), QStringLiteral("Press OK"),
                                 PictureButton::Style::Action, this);
    auto *no = new PictureButton(QStringLiteral("Image2"), QStringLiteral("Press NO"),
                                 PictureButton::Style::Action, this);
    for (PictureButton *button : {ok, no}) {
        button->setMinimumHeight(28);
        row->addWidget(button);
    }
    m_column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] {
        Q_EMIT proceed();
        close();
    });
    connect(no, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace brindle
