#pragma once

class QPushButton;
class QWidget;

namespace kv {

class Password_frm;
struct Holders;

// The backup copy: the program's current contents (as they are in memory now, not as last
// saved) written as a password file at a place the user chooses, under the same admin password.
class BackupCopy {
public:
    // Makes the settings window's "&Backup Password File" run the backup, its help branch
    // included. The button's window owns the file chooser.
    static void attach(QPushButton *cmdSave, Password_frm &main);

    // Asks where, asks before replacing a file, writes the copy as a whole (a file already there
    // stays as it was until the new one is complete, and stays so when the write fails) and tells
    // the user the outcome. A link is written through: the copy replaces the file it leads to,
    // in that file's folder. A place that leads to the program's own password file is written
    // as a save of it, with a save's checks, and recorded as the file this run wrote.
    static void run(Holders &holders, QWidget *owner);
};

} // namespace kv
