#pragma once

#include "firewall/blacklist_category.h"

#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;

namespace brindle {

class BlacklistSet;

// The panel under the Firewall page that loads and unloads the three IP
// blacklists and shows whether each is loaded. It lies below the window's
// normal lower edge; the window grows to show it and shrinks when the user
// closes it (closeRequested). It shows the lists read-only; what the user asks
// of them goes out as signals, to whoever loads and unloads them.
class BlacklistOptionsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenWindowHeightTwips = 9960;
    static constexpr int kClosedWindowHeightTwips = 8165;

    explicit BlacklistOptionsPanel(const BlacklistSet &blacklists, QWidget *parent = nullptr);

Q_SIGNALS:
    void loadRequested(BlacklistCategory category);
    void unloadRequested(BlacklistCategory category);
    void unloadAllRequested();
    // "Close List Options" was clicked.
    void closeRequested();

private:
    void addRow(QGridLayout *grid, int row, int column, BlacklistCategory category);
    void showStatuses();

    const BlacklistSet &m_blacklists;
    std::array<QLabel *, 3> m_statusLabels{}; // by category
};

} // namespace brindle
