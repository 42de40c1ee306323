#pragma once

#include "core/windows/secondary_window.h"

namespace brindle {

// `DeleteConfirm`: asks before the removal window opens. "Press OK" emits
// proceed() and closes; "Press NO" only closes.
class DeleteConfirmWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit DeleteConfirmWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    void proceed();
};

} // namespace brindle
