#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

class FocusGuard;

// Types keys into the window that has the keyboard focus. It only types: which window that is,
// is the focus guard's business.
class KeystrokeSender {
public:
    struct Availability {
        bool ok = false;
        std::string reason; // why not, for the unsupported-system window; may be empty
        explicit operator bool() const { return ok; }
    };
    // All: every stroke was typed. NotTaken: the keys could not be typed (a text the keyboard
    // cannot produce, the desktop's keyboard service gone); part of them may have been.
    // FocusLost: the guard said the remembered window lost the focus, and the stroke it was
    // asked for and every later one were not typed.
    enum class Sent { All, NotTaken, FocusLost };
    struct Options {
        // When given, every stroke is typed only while guard->stillThere(), looked at before
        // each stroke; the first stroke where it is not stops the send with FocusLost.
        FocusGuard *guard = nullptr;
        // False: keys the user still holds down are neither waited for nor released, so the
        // caller never stalls behind a held key.
        bool waitForHeldKeys = true;
    };

    virtual ~KeystrokeSender() = default;
    // Whether keys can be typed on this session; the program refuses to run where they cannot.
    virtual Availability available() = 0;
    // Once before the first key of a send, with every keys text the send may type; a message
    // for the user (UTF-8) when the send cannot go ahead, nothing typed then. A sender that
    // needs the desktop's consent or a session asks for it here, while window events go on.
    virtual std::string beginSend(const std::vector<std::string> &keyTexts)
    {
        (void)keyTexts;
        return {};
    }
    // Types keys in the keystroke notation ("{a}", runs of braced characters, the key names
    // such as "{ENTER}", "%{f}" for Alt+F), as code-page bytes.
    virtual Sent send(std::string_view keys, const Options &options) = 0;
    // Ends the send that beginSend began: frees what it took.
    virtual void endSend() { }
};

} // namespace kv
