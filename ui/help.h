#pragma once

#include "windows.h"

namespace tonbrix {

// The help window: a sidebar of topics beside a page area showing the cover or one page.
class Form7 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form7;

    Form7();
};

// The store of help pages; never shown.
class Form8 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form8;

    Form8();
};

} // namespace tonbrix
