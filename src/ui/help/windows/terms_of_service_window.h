#pragma once

#include "ui/help/windows/help_window.h"

namespace brindle {

// `TOS`: the chat's terms of service, and "OK" to close them.
class TermsOfServiceWindow : public HelpWindow {
    Q_OBJECT
public:
    explicit TermsOfServiceWindow(QWidget *parent = nullptr);
};

} // namespace brindle
