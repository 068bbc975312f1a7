#include "settings/Tips_frm.h"

namespace kv {

Tips_frm::Tips_frm(QWidget *parent)
    : Form(QStringLiteral("Tips_frm"), parent)
{
    setWindowTitle(QStringLiteral("Keyvane"));
}

} // namespace kv
