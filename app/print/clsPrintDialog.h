#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// The printer dialog: shows the system's print dialog pre-set to the current printer and, when
// the user confirms it, makes the chosen printer current with its copies, duplex and orientation.
//
// The page properties keep Min <= FromPage <= ToPage <= Max: each setter stores its value (a
// negative one as 0) and moves the other three where needed, never the one being set.
class clsPrintDialog {
public:
    // Print dialog flags handed to the dialog and read back from it (Printers::PD_...).
    std::uint32_t Flags = 0;

    std::int16_t Min() const { return m_min; }
    std::int16_t Max() const { return m_max; }
    std::int16_t FromPage() const { return m_from; }
    std::int16_t ToPage() const { return m_to; }
    void setMin(std::int16_t value);
    void setMax(std::int16_t value);
    void setFromPage(std::int16_t value);
    void setToPage(std::int16_t value);

    // True when the user confirmed the dialog and the chosen printer is now current; false when
    // the dialog was cancelled or failed, which changes nothing.
    bool ShowPrinter();

private:
    // Stores the value (a negative one as 0) at place `set` of the chain Min, FromPage, ToPage,
    // Max, and moves the places after it up and those before it down to meet it.
    void pin(std::size_t set, std::int16_t value);

    std::int16_t m_min = 0;
    std::int16_t m_max = 0;
    std::int16_t m_from = 0;
    std::int16_t m_to = 0;
};

} // namespace kv
