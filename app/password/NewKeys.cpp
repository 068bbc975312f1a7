#include "password/NewKeys.h"

#include "core/BusyWork.h"
#include "core/platform/Platform.h"
#include "store/FileKeys.h"
#include "store/Holders.h"

namespace kv {

bool makeNewKeys(Holders &holders)
{
    const std::string error = whileBusy([&holders] { return MakeKeys(holders); });
    if (error.empty())
        return true;
    platform().msgBox(QStringLiteral("Keyvane could not make the keys that protect your Password "
                                     "file:\n")
                          + QString::fromStdString(error)
                          + QStringLiteral("\n\nKeyvane makes them again when it saves the file."),
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Password File"));
    return false;
}

} // namespace kv
