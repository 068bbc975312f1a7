#pragma once

#include "core/Form.h"

namespace kv {

// Placeholder for the tips window: an empty window under the name the rest of the program opens
// and closes ("Show Tips Screen", the main window's unload). It shows no tips yet; the tips
// themselves and their layout are still to be built.
class Tips_frm : public Form
{
    Q_OBJECT
public:
    explicit Tips_frm(QWidget *parent = nullptr);
};

} // namespace kv
