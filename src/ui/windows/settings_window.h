#pragma once

#include "core/windows/secondary_window.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace brindle {

class Prompts;
class UserSettings;

// `Settings`: the settings that only files held before, in one window: the
// Active Agent's location, the update server and key, the quarantine's
// bounds and the folders never scanned. It shows what is stored; "Save"
// checks every value first (a key must parse, a server must be an http or
// https address), then asks for each changed one by its signal, so that a
// file whose value was left alone keeps its bytes.
class SettingsWindow : public SecondaryWindow {
    Q_OBJECT
public:
    SettingsWindow(const UserSettings &settings, Prompts &prompts, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Brindle Settings"); }
    static QString savedText() { return QStringLiteral("Settings saved."); }
    static QString noKeyText()
    {
        return QStringLiteral("No key: updates are installed without a signature check.");
    }

Q_SIGNALS:
    void agentLocationChosen(const QString &folder); // path_text
    void updateServerChosen(const QString &server);
    void updateKeyChosen(const QByteArray &keyText); // empty: no key
    void quarantineDaysChosen(int days);
    void quarantineMegabytesChosen(int megabytes);
    void neverScannedFoldersChosen(const QStringList &folders); // path_text

private:
    QGridLayout *addSection(const QString &heading);
    void buildAgentSection();
    void buildUpdateSection();
    void buildQuarantineSection();
    void buildNeverScannedSection();
    void buildButtons();
    void showStored();
    void showAgentLocation(const QString &folder);
    void chooseAgentLocation();
    void openKeyFile();
    void showKeyId();
    void addNeverScannedFolder();
    void removeNeverScannedFolder();
    QStringList listedFolders() const;
    QString firstProblem() const;
    void save();
    void tell(const QString &text, bool problem);

    const UserSettings &m_settings;
    Prompts &m_prompts;
    QString m_agentLocation; // path_text, as chosen
    QLineEdit *m_agentLocationView = nullptr;
    QLineEdit *m_updateServer = nullptr;
    QPlainTextEdit *m_updateKey = nullptr;
    QLabel *m_keyId = nullptr;
    QSpinBox *m_quarantineDays = nullptr;
    QSpinBox *m_quarantineMegabytes = nullptr;
    QListWidget *m_neverScanned = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
