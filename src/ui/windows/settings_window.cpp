#include "ui/windows/settings_window.h"

#include "core/folder_chooser.h"
#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "platform/path_text.h"
#include "program/user_settings.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace brindle {

namespace {

constexpr int kFieldWidth = 360;

QLabel *captionFor(QWidget *field, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    field->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
    return label;
}

} // namespace

SettingsWindow::SettingsWindow(const UserSettings &settings, Prompts &prompts, QWidget *parent)
    : SecondaryWindow(QStringLiteral("Settings"), title(), parent), m_settings(settings),
      m_prompts(prompts)
{
    // Closed, it goes: opened again, it shows the files as they are then,
    // and what was left unsaved is dropped.
    setAttribute(Qt::WA_DeleteOnClose);
    buildAgentSection();
    buildUpdateSection();
    buildQuarantineSection();
    buildNeverScannedSection();
    buildButtons();
    showStored();
}

QGridLayout *SettingsWindow::addSection(const QString &heading)
{
    if (m_column->count() > 0)
        m_column->addSpacing(6);
    addHeading(heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(1, kFieldWidth);
    m_column->addLayout(grid);
    return grid;
}

void SettingsWindow::buildAgentSection()
{
    QGridLayout *grid = addSection(QStringLiteral("Active Agent"));
    m_agentLocationView = new QLineEdit(this);
    m_agentLocationView->setObjectName(QStringLiteral("agentLocation"));
    m_agentLocationView->setReadOnly(true);
    auto *choose =
        new PictureButton(QStringLiteral("agentLocationChoose"), QStringLiteral("Choose Folder..."),
                          PictureButton::Style::Action, this);
    connect(choose, &QPushButton::clicked, this, &SettingsWindow::chooseAgentLocation);
    grid->addWidget(captionFor(m_agentLocationView, QStringLiteral("Watched folder:"), this), 0, 0);
    grid->addWidget(m_agentLocationView, 0, 1);
    grid->addWidget(choose, 0, 2);
}

void SettingsWindow::buildUpdateSection()
{
    QGridLayout *grid = addSection(QStringLiteral("Definition Updates"));
    m_updateServer = new QLineEdit(this);
    m_updateServer->setObjectName(QStringLiteral("updateServer"));
    m_updateServer->setPlaceholderText(QStringLiteral("https://updates.example.org/brindle"));
    grid->addWidget(captionFor(m_updateServer, QStringLiteral("Update server:"), this), 0, 0);
    grid->addWidget(m_updateServer, 0, 1, 1, 2);

    m_updateKey = new QPlainTextEdit(this);
    m_updateKey->setObjectName(QStringLiteral("updateKey"));
    m_updateKey->setPlaceholderText(
        QStringLiteral("The publisher's minisign public key (the key line of its .pub file)"));
    m_updateKey->setTabChangesFocus(true);
    m_updateKey->setFixedHeight(m_updateKey->fontMetrics().lineSpacing() * 3 + 12);
    connect(m_updateKey, &QPlainTextEdit::textChanged, this, &SettingsWindow::showKeyId);
    auto *open = new PictureButton(QStringLiteral("updateKeyOpen"), QStringLiteral("Open .pub..."),
                                   PictureButton::Style::Action, this);
    connect(open, &QPushButton::clicked, this, &SettingsWindow::openKeyFile);
    grid->addWidget(captionFor(m_updateKey, QStringLiteral("Signing key:"), this), 1, 0,
                    Qt::AlignTop);
    grid->addWidget(m_updateKey, 1, 1);
    grid->addWidget(open, 1, 2, Qt::AlignTop);
    m_keyId = new QLabel(this);
    m_keyId->setObjectName(QStringLiteral("updateKeyId"));
    m_keyId->setWordWrap(true);
    grid->addWidget(m_keyId, 2, 1, 1, 2);
}

void SettingsWindow::buildQuarantineSection()
{
    QGridLayout *grid = addSection(QStringLiteral("Quarantine"));
    m_quarantineDays = new QSpinBox(this);
    m_quarantineDays->setObjectName(QStringLiteral("quarantineDays"));
    m_quarantineDays->setRange(1, 3650);
    m_quarantineDays->setSuffix(QStringLiteral(" days"));
    m_quarantineMegabytes = new QSpinBox(this);
    m_quarantineMegabytes->setObjectName(QStringLiteral("quarantineMegabytes"));
    m_quarantineMegabytes->setRange(1, 1024 * 1024);
    m_quarantineMegabytes->setSuffix(QStringLiteral(" MB"));
    grid->addWidget(captionFor(m_quarantineDays, QStringLiteral("Keep removed files for:"), this),
                    0, 0);
    grid->addWidget(m_quarantineDays, 0, 1, Qt::AlignLeft);
    grid->addWidget(captionFor(m_quarantineMegabytes, QStringLiteral("Hold at most:"), this), 1, 0);
    grid->addWidget(m_quarantineMegabytes, 1, 1, Qt::AlignLeft);
    auto *note = new QLabel(QStringLiteral("Never more than a tenth of its disk. Changes take "
                                           "effect the next time the program starts."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ink.lighter(160).name()));
    grid->addWidget(note, 2, 1, 1, 2);
}

void SettingsWindow::buildNeverScannedSection()
{
    QGridLayout *grid = addSection(QStringLiteral("Folders Never Scanned"));
    auto *explain = new QLabel(QStringLiteral("No scan, Active Agent pass or removal search "
                                              "enters these folders, however they are reached."),
                               this);
    explain->setWordWrap(true);
    grid->addWidget(explain, 0, 0, 1, 3);
    m_neverScanned = new QListWidget(this);
    m_neverScanned->setObjectName(QStringLiteral("neverScannedFolders"));
    m_neverScanned->setAccessibleName(QStringLiteral("Folders never scanned"));
    m_neverScanned->setFixedHeight(m_neverScanned->fontMetrics().lineSpacing() * 5 + 10);
    grid->addWidget(m_neverScanned, 1, 0, 2, 2);
    auto *add =
        new PictureButton(QStringLiteral("neverScannedAdd"), QStringLiteral("Add Folder..."),
                          PictureButton::Style::Action, this);
    auto *remove = new PictureButton(QStringLiteral("neverScannedRemove"), QStringLiteral("Remove"),
                                     PictureButton::Style::Action, this);
    connect(add, &QPushButton::clicked, this, &SettingsWindow::addNeverScannedFolder);
    connect(remove, &QPushButton::clicked, this, &SettingsWindow::removeNeverScannedFolder);
    grid->addWidget(add, 1, 2, Qt::AlignTop);
    grid->addWidget(remove, 2, 2, Qt::AlignTop);
}

void SettingsWindow::buildButtons()
{
    m_column->addSpacing(8);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("settingsStatus"));
    m_status->setWordWrap(true);
    m_column->addWidget(m_status);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *save = new PictureButton(QStringLiteral("settingsSave"), QStringLiteral("Save"),
                                   PictureButton::Style::Action, this);
    auto *close = new PictureButton(QStringLiteral("settingsClose"), QStringLiteral("Close"),
                                    PictureButton::Style::Action, this);
    for (PictureButton *button : {save, close}) {
        button->setMinimumSize(96, 28);
        row->addWidget(button);
    }
    connect(save, &QPushButton::clicked, this, &SettingsWindow::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_column->addLayout(row);
}

void SettingsWindow::showStored()
{
    showAgentLocation(m_settings.agentLocation());
    m_updateServer->setText(m_settings.updateServer());
    m_updateKey->setPlainText(m_settings.updateKeyText());
    m_quarantineDays->setValue(m_settings.quarantineDays());
    m_quarantineMegabytes->setValue(m_settings.quarantineMegabytes());
    m_neverScanned->clear();
    for (const QString &folder : m_settings.neverScannedFolders()) {
        auto *item = new QListWidgetItem(path_text::forDisplay(folder), m_neverScanned);
        item->setData(Qt::UserRole, folder);
    }
    showKeyId();
}

void SettingsWindow::showAgentLocation(const QString &folder)
{
    m_agentLocation = folder;
    m_agentLocationView->setText(path_text::forDisplay(folder));
}

void SettingsWindow::chooseAgentLocation()
{
    const QString folder = chooseFolder(m_prompts, m_agentLocation,
                                        QStringLiteral("&Select the folder the Active Agent "
                                                       "watches"));
    if (!folder.isEmpty())
        showAgentLocation(folder);
}

void SettingsWindow::openKeyFile()
{
    const QString path =
        m_prompts.chooseOpenFile(QStringLiteral("Open the publisher's public key"),
                                 QDir::homePath(), QStringLiteral("minisign public keys (*.pub)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()), true);
        return;
    }
    const QByteArray text = file.read(MinisignPublicKey::kMaxTextBytes + 1);
    QString error;
    if (!UserSettings::parseKey(text, &error)) {
        tell(QStringLiteral("%1 holds no public key: %2").arg(path, error), true);
        return;
    }
    m_updateKey->setPlainText(QString::fromLatin1(UserSettings::keyLine(text)));
    tell({}, false);
}

void SettingsWindow::showKeyId()
{
    const QByteArray text = m_updateKey->toPlainText().toUtf8();
    QString error;
    QString shown = noKeyText();
    bool problem = false;
    if (!text.trimmed().isEmpty()) {
        const std::optional<MinisignPublicKey> key = UserSettings::parseKey(text, &error);
        problem = !key;
        shown = key ? QStringLiteral("Key ID: ") + key->keyIdText()
                    : QStringLiteral("Not a public key: ") + error;
    }
    m_keyId->setText(shown);
    m_keyId->setStyleSheet(
        QStringLiteral("color: %1;").arg((problem ? theme::alert : theme::accentDark).name()));
}

void SettingsWindow::addNeverScannedFolder()
{
    const QString folder =
        chooseFolder(m_prompts, QString(), QStringLiteral("&Select a folder never to scan"));
    if (folder.isEmpty() || listedFolders().contains(folder))
        return;
    auto *item = new QListWidgetItem(path_text::forDisplay(folder), m_neverScanned);
    item->setData(Qt::UserRole, folder);
    m_neverScanned->setCurrentItem(item);
}

void SettingsWindow::removeNeverScannedFolder()
{
    delete m_neverScanned->currentItem();
}

QStringList SettingsWindow::listedFolders() const
{
    QStringList folders;
    for (int row = 0; row < m_neverScanned->count(); ++row)
        folders.append(m_neverScanned->item(row)->data(Qt::UserRole).toString());
    return folders;
}

QString SettingsWindow::firstProblem() const
{
    const QString serverProblem = UserSettings::serverProblem(m_updateServer->text());
    if (!serverProblem.isEmpty())
        return serverProblem;
    const QByteArray key = m_updateKey->toPlainText().toUtf8();
    QString error;
    if (!key.trimmed().isEmpty() && !UserSettings::parseKey(key, &error))
        return QStringLiteral("The signing key is not a minisign public key: ") + error;
    return {};
}

void SettingsWindow::save()
{
    if (const QString problem = firstProblem(); !problem.isEmpty()) {
        tell(problem + QStringLiteral(" Nothing was saved."), true);
        return;
    }
    if (m_agentLocation != m_settings.agentLocation())
        Q_EMIT agentLocationChosen(m_agentLocation);
    if (m_updateServer->text().trimmed() != m_settings.updateServer())
        Q_EMIT updateServerChosen(m_updateServer->text().trimmed());
    const QByteArray key = m_updateKey->toPlainText().toUtf8();
    if (UserSettings::keyLine(key) != m_settings.updateKeyText().toLatin1())
        Q_EMIT updateKeyChosen(key);
    if (m_quarantineDays->value() != m_settings.quarantineDays())
        Q_EMIT quarantineDaysChosen(m_quarantineDays->value());
    if (m_quarantineMegabytes->value() != m_settings.quarantineMegabytes())
        Q_EMIT quarantineMegabytesChosen(m_quarantineMegabytes->value());
    if (listedFolders() != m_settings.neverScannedFolders())
        Q_EMIT neverScannedFoldersChosen(listedFolders());
    showStored();
    tell(savedText(), false);
}

void SettingsWindow::tell(const QString &text, bool problem)
{
    m_status->setText(text);
    m_status->setStyleSheet(
        QStringLiteral("color: %1;").arg((problem ? theme::alert : theme::accentDark).name()));
}

} // namespace brindle
