#pragma once

#include "platform/registry_hives.h"

#include <functional>

namespace brindle {

// The registry of a Wine prefix, read from and written to its hive files:
// HKEY_LOCAL_MACHINE is "system.reg"; HKEY_USERS holds ".Default"
// ("userdef.reg") and the user's own key ("user.reg"). A missing prefix or
// hive is a root that cannot be opened.
class WinePrefixHives final : public RegistryHives {
public:
    // Whether a wineserver serves the prefix; the real check by default.
    using serverCheck = std::function<bool(const QString &prefixFolder)>;

    explicit WinePrefixHives(QString prefixFolder, serverCheck serverRunning = {});

    // $WINEPREFIX, else ~/.wine.
    static QString prefixFromEnvironment();

    const QString &prefixFolder() const { return m_prefixFolder; }

    Listing subKeys(Root root, const std::atomic_bool *cancel = nullptr) const override;
    DeleteOutcome deleteSubKey(Root root, const QString &name) override;

private:
    QString hivePath(const QString &fileName) const;
    Listing localMachineKeys(const std::atomic_bool *cancel) const;
    Listing userKeys(const std::atomic_bool *cancel) const;

    QString m_prefixFolder;
    serverCheck m_serverRunning;
};

} // namespace brindle
