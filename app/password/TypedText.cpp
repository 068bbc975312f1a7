/*
 * Converts between QString and Windows-1252 bytes, going through UTF-8 both ways, and words the
 * refusal for text that does not fit.
 */
#include "password/TypedText.h"

#include "core/platform/Platform.h"
#include "store/Cp1252.h"

namespace kv
{

std::optional<std::string> typedText(const QString &typed)
{
    // An empty optional means unconvertible text; askLimited turns it into a refusal.
    return cp1252::fromUtf8(typed.toStdString());
}

QString shownText(const std::string &bytes)
{
    return QString::fromStdString(cp1252::toUtf8(bytes));
}

void refuseOutsideCodePage(const QString &field)
{
    platform().msgBox(QStringLiteral("Your %1 holds characters that Keyvane cannot keep.\n\n"
                                     "Please use only letters, digits and signs of the Western "
                                     "European character set (Windows-1252).")
                          .arg(field),
        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Unsupported Characters"));
}

} // namespace kv
