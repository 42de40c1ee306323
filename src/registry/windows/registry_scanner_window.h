#pragma once

#include "core/windows/secondary_window.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace brindle {

class PictureButton;
class RegistryScanner;

// The registry scanner's window: looks for the registry codes in the names
// of the keys under a root key of the Wine prefix's registry, and deletes a
// key the user picks from the results. It reads the scanner; what the user
// asks of it goes out as signals, to whoever drives the scanner.
class RegistryScannerWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // The scanner comes loaded, its codes read afresh. Closing the window
    // asks for it to be unloaded; showing it again, loaded again.
    RegistryScannerWindow(const RegistryScanner &scanner, QWidget *parent);
    ~RegistryScannerWindow() override;

    const QStringList &registryCodes() const;

Q_SIGNALS:
    void loadRequested();
    void unloadRequested();
    void scanRequested();
    // "Delete": the selected result's row, -1 with none selected.
    void deleteRequested(int row);
    void clearStatusRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void connectScanner();
    void showStatus(const QString &text);
    void showScanning(bool scanning);

    const RegistryScanner &m_scanner;
    QPlainTextEdit *m_statusBox = nullptr; // Text3
    QListWidget *m_results = nullptr;      // listreg
    QLabel *m_resultsCaption = nullptr;    // Label3
    PictureButton *m_start = nullptr;      // startscanregbutton
    PictureButton *m_delete = nullptr;     // Image3
    bool m_showsBusyCursor = false;
};

} // namespace brindle
