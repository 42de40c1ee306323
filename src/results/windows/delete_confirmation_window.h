#pragma once

#include "core/windows/secondary_window.h"

namespace brindle {

// `DeleteConfirm`: asks before the removal window opens. "Press OK" emits
// proceed() and closes; "Press NO" only closes.
class DeleteConfirmationWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit DeleteConfirmationWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    void proceed();
};

} // namespace brindle
