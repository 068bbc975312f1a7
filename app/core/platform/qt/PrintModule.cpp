// The print module's entry point (see PrintModule.h).
#include "core/platform/qt/PrintModule.h"

#include "core/platform/qt/QtPrinters.h"

extern "C" __attribute__((visibility("default"))) kv::Printers *kvMakePrinters()
{
    return new kv::QtPrinters;
}

// The loader looks the entry up by name and calls it through this type.
static_assert(std::is_same_v<decltype(&kvMakePrinters), kv::print_module::MakePrinters>);
