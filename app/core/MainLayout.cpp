/*
 * Creates the main window's controls as children of the form, stores each pointer in the form's
 * own member, and gives sizes in twips that are converted to pixels only when a control is placed.
 * buildControls runs the five build steps and then sets what is visible, so the pointers it
 * compares are filled by that time. The form's list model has to exist before the call. Later mode
 * switches reuse the small placing functions at the top, and the numbers used here are the ones
 * they return to when setup closes.
 */
#include "core/MainLayout.h"

#include "core/EntryListModel.h"
#include "core/Password_frm.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace kv::layout
{

// Left, top, width and height are each converted on their own. At 15 twips to the pixel a button
// 735 wide and 300 high becomes 49 by 20 pixels.
void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void moveTo(QWidget *control, int left, int top)
{
    control->move(twips(left), twips(top));
}

// Takes the present x in pixels as it stands, so a control that was also moved sideways needs its
// left edge restored separately, as HideSetup does.
void setTop(QWidget *control, int top)
{
    control->move(control->x(), twips(top));
}

// The top edge stays where it is; the control grows or shrinks at the bottom.
void setHeight(QWidget *control, int height)
{
    control->resize(control->width(), twips(height));
}

namespace
{

QFont arial(bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // The size is fractional, so it needs the floating-point setter; the integer one would lose
    // the quarter point.
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// The form is the parent and so deletes the control. The name must match the member's name: style
// sheets and lookups go by it. Creation order matters too, since a later sibling lies above an
// earlier one and Qt takes its default tab order from it.
template <typename T> T *make(Password_frm &form, const char *name)
{
    auto *control = new T(&form);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QPushButton *button(
    Password_frm &form, const char *name, const QString &caption, const QString &toolTip = {})
{
    auto *b = make<QPushButton>(form, name);
    b->setText(caption);
    b->setToolTip(toolTip);
    // Keeps a button from becoming the default merely by having the focus; buildEntryForm gives
    // that role to cmdAddToList.
    b->setAutoDefault(false);
    return b;
}

QLabel *label(Password_frm &form, const char *name, const QString &caption)
{
    auto *l = make<QLabel>(form, name);
    l->setText(caption);
    return l;
}

// The line runs from 120 to a right edge of 6980, hence a width of 6860 twips. Its height is a
// plain 1 that is not converted, so it stays one pixel.
QFrame *line(Password_frm &form, const char *name, int top)
{
    auto *l = make<QFrame>(form, name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    // A line one pixel high, drawn in the window-text colour of its palette.
    l->setGeometry(twips(120), twips(top), twips(6980 - 120), 1);
    // The same grey that applyLabelColours puts back when no skin is chosen.
    setTextColour(l, QColor(0x40, 0x40, 0x40));
    return l;
}

void buildSendControls(Password_frm &f)
{
    f.lstDesc = make<QListView>(f, "lstDesc");
    // listModel() dereferences the form's model pointer, which is why the constructor creates the
    // model before it builds the window.
    f.lstDesc->setModel(&f.listModel());
    f.lstDesc->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops a double click or a key press from opening an in-place editor on an entry.
    f.lstDesc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use that size for the rest, so rows must not differ in
    // height.
    f.lstDesc->setUniformItemSizes(true);
    f.lstDesc->setFont(arial());
    {
        // setListColour later replaces the text colour alone, so the grey base set here stays for
        // the life of the list.
        QPalette palette = f.lstDesc->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 192));
        palette.setColor(QPalette::Base, QColor(192, 192, 192));
        f.lstDesc->setPalette(palette);
    }
    place(f.lstDesc, 120, 120, 2775, 2370);

    f.cmdExit = button(f, "cmdExit", QStringLiteral("E&xit"));
    place(f.cmdExit, 120, 2760, 735, 300);
    f.cmdSetup = button(f, "cmdSetup", QStringLiteral("&Setup"));
    place(f.cmdSetup, 960, 2760, 735, 300);
    f.cmdOK = button(f, "cmdOK", QStringLiteral("Se&nd"));
    place(f.cmdOK, 1800, 2760, 735, 300);
    f.cmdHelp = button(f, "cmdHelp", QStringLiteral("?"));
    f.cmdHelp->setFont(arial(true));
    // Ends at 2640 + 255 = 2895, level with the list's right edge at 120 + 2775. ShowSetup moves
    // this button away and HideSetup brings it back to 2640.
    place(f.cmdHelp, 2640, 2760, 255, 300);

    f.lblCopyright1
        = label(f, "lblCopyright1", QStringLiteral("Copyright \u00A9 the Keyvane makers"));
    f.lblCopyright1->setAlignment(Qt::AlignCenter);
    setTextColour(f.lblCopyright1, QColor(0x80, 0x80, 0x80));
    place(f.lblCopyright1, 120, 3240, 2775, 255);
}

void buildListButtons(Password_frm &f)
{
    // Their arrows come with the setup layout (showListButtonIcons).
    f.cmdUP = button(f, "cmdUP", {}, QStringLiteral("Move Selection Up"));
    place(f.cmdUP, 3000, 480, 375, 300);
    // Starts at 765 while cmdUP ends at 480 + 300 = 780, so the two buttons overlap by 15 twips
    // and their touching borders look like one.
    f.cmdDown = button(f, "cmdDown", {}, QStringLiteral("Move Selection Down"));
    place(f.cmdDown, 3000, 765, 375, 300);
    f.cmdEdit
        = button(f, "cmdEdit", QStringLiteral("&Edit"), QStringLiteral("Edit Selected Entry"));
    place(f.cmdEdit, 3000, 1200, 1095, 300);
    f.cmdDelete = button(
        f, "cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Remove Selected Entry"));
    place(f.cmdDelete, 3000, 1560, 1095, 300);
    f.cmdAlphabetize = button(f, "cmdAlphabetize", QStringLiteral("Alphabeti&ze"),
        QStringLiteral("Alphabetize Password List"));
    place(f.cmdAlphabetize, 3000, 1920, 1095, 300);

    // A single ampersand marks the shortcut letter; the doubled one shows as an ordinary
    // ampersand.
    f.cmdDefaults = button(f, "cmdDefaults", QStringLiteral("&Settings && Defaults"),
        QStringLiteral("Change default settings, Set program password, Back up "
                       "and Import Passwords"));
    place(f.cmdDefaults, 5160, 1200, 1815, 300);
    // Made before lblShowTips, which lies inside it, so the label is on top and receives the mouse
    // clicks. The event filter shows this frame only while chkShowTips has the focus.
    f.Border1 = make<QFrame>(f, "Border1");
    f.Border1->setFrameShape(QFrame::Box);
    f.Border1->setStyleSheet(QStringLiteral("#Border1 { border: 1px dotted black; }"));
    place(f.Border1, 5400, 1560, 1395, 255);
    // The box has no text of its own. Its caption is the separate lblShowTips, whose clicks the
    // form's event filter turns into a toggle of this box.
    f.chkShowTips = make<QCheckBox>(f, "chkShowTips");
    place(f.chkShowTips, 5160, 1590, 195, 195);
    f.lblShowTips = label(f, "lblShowTips", QStringLiteral("Show Tips Screen"));
    place(f.lblShowTips, 5430, 1575, 1335, 225);
    f.cmdExit2
        = button(f, "cmdExit2", QStringLiteral("&Close"), QStringLiteral("Closes setup screen"));
    place(f.cmdExit2, 5880, 120, 735, 300);
}

void buildEntryForm(Password_frm &f)
{
    f.lblDescription = label(f, "lblDescription", QStringLiteral("Password Description"));
    place(f.lblDescription, 240, 2760, 2535, 255);
    f.lblUserID = label(f, "lblUserID", QStringLiteral("User ID"));
    place(f.lblUserID, 3120, 2760, 1095, 255);
    f.lblPass = label(f, "lblPass", QStringLiteral("Password"));
    place(f.lblPass, 4440, 2760, 1335, 255);
    QFont captionFont = classicDialogFont(8.25);
    captionFont.setBold(true);
    for (QLabel *caption : {f.lblDescription, f.lblUserID, f.lblPass}) {
        caption->setFont(captionFont);
        caption->setAlignment(Qt::AlignCenter);
    }

    f.txtDescription = make<QPlainTextEdit>(f, "txtDescription");
    f.txtDescription->setFont(arial());
    f.txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the description for the next control instead of being typed into the text.
    f.txtDescription->setTabChangesFocus(true);
    // This is the small size, ending at 3000 + 555 = 3555, just above lblDirections at 3600.
    // setLargeDescription changes both together.
    place(f.txtDescription, 120, 3000, 2775, 555);
    f.txtUserID = make<QLineEdit>(f, "txtUserID");
    f.txtUserID->setFont(arial());
    place(f.txtUserID, 3000, 3000, 1335, 285);
    f.txtPass = make<QLineEdit>(f, "txtPass");
    f.txtPass->setFont(arial());
    f.txtPass->setToolTip(
        QStringLiteral("Press F1 or Double click to bring up the random password generator"));
    place(f.txtPass, 4440, 3000, 1335, 285);

    f.lblRandom = label(f, "lblRandom", QStringLiteral("F1 for Random"));
    f.lblRandom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(f.lblRandom, Qt::white);
    place(f.lblRandom, 4440, 3285, 1335, 255);

    f.cmdAddToList = button(
        f, "cmdAddToList", QStringLiteral("&Add To List"), QStringLiteral("Adds entries to list"));
    place(f.cmdAddToList, 5880, 3000, 1095, 300);
    // The window's default button (Password_frm's key handler gives it the Enter).
    f.cmdAddToList->setDefault(true);

    f.lblDirections = label(f, "lblDirections",
        QStringLiteral("If User ID and Password are filled in, BOTH will be sent to your program "
                       "with a tab between them. If just one is filled in, ONLY it will be sent "
                       "to your program."));
    f.lblDirections->setWordWrap(true);
    setTextColour(f.lblDirections, QColor(0, 0, 255));
    place(f.lblDirections, 120, 3600, 6855, 420);
}

// The lower controls reach down to 6330, past the 4960 twips of client height that ShowSetup gives
// (5335 less 375 for the frame), so they need a taller window as well as being shown.
void buildScriptEditor(Password_frm &f)
{
    f.Line1 = line(f, "Line1", 3840);
    f.Line2 = line(f, "Line2", 3885);
    f.cmdAdvanced = button(f, "cmdAdvanced", QStringLiteral("Ad&vanced   >>>"),
        QStringLiteral("Allows editing keystrokes sent to your program"));
    place(f.cmdAdvanced, 120, 4440, 2055, 300);
    f.cmdProgram = button(f, "cmdProgram", QStringLiteral("Edit  @PROGRAM@"),
        QStringLiteral("Edit the Program or Web Page"));
    place(f.cmdProgram, 2280, 4440, 1695, 300);
    f.cmdDefault = button(f, "cmdDefault", QStringLiteral("De&fault"),
        QStringLiteral("Resets keystrokes sent to your program back to the "
                       "Default of User ID and Password"));
    place(f.cmdDefault, 4080, 4440, 1095, 300);
    // Stays empty until onSetupClicked fills it. Its visibility also tells paintEvent whether to
    // leave out the emblem.
    f.lstChoices = make<QListWidget>(f, "lstChoices");
    place(f.lstChoices, 5280, 4080, 1695, 2010);
    f.Label6 = label(f, "Label6", QStringLiteral("Double Click Entry"));
    f.Label6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(f.Label6, QColor(0, 0, 255));
    place(f.Label6, 5280, 6090, 1605, 240);
    f.txtCommands = make<QPlainTextEdit>(f, "txtCommands");
    f.txtCommands->setFont(arial());
    // Blocks typing only; code can still set the text.
    f.txtCommands->setReadOnly(true);
    place(f.txtCommands, 120, 5070, 5055, 765);
    f.Label5 = label(f, "Label5",
        QStringLiteral("Each entry must be wrapped in { }    Example:  "
                       "{Your Text}  {ENTER}"));
    f.Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(f.Label5, QColor(0, 0, 255));
    place(f.Label5, 150, 5835, 5025, 240);
}

void buildHidden(Password_frm &f)
{
    f.Timer1 = new QTimer(&f);
    f.Timer1->setObjectName(QStringLiteral("Timer1"));
    // Sets the interval in milliseconds without starting the timer.
    f.Timer1->setInterval(500);
    f.mnuSendMode = new QMenu(&f);
    f.mnuSendMode->setObjectName(QStringLiteral("mnuSendMode"));
    f.mnuEditMode = new QMenu(&f);
    f.mnuEditMode->setObjectName(QStringLiteral("mnuEditMode"));
    f.lblSaving = label(f, "lblSaving", QStringLiteral("Saving Passwords..."));
    f.lblSaving->setFont(arial(true));
    f.lblSaving->setAlignment(Qt::AlignCenter);
    // Without a filled background the skin painted by the form would show through behind the text.
    f.lblSaving->setAutoFillBackground(true);
    place(f.lblSaving, 3000, 2400, 2775, 285);
}

} // namespace

void buildControls(Password_frm &form)
{
    buildSendControls(form);
    buildListButtons(form);
    buildEntryForm(form);
    buildScriptEditor(form);
    buildHidden(form);

    // As designed the window opens in its plain send layout: only the send controls show.
    const QWidget *sendControls[] = { form.lstDesc, form.cmdExit, form.cmdSetup, form.cmdOK,
        form.cmdHelp, form.lblCopyright1 };
    // The hiding must be explicit: a child that was never hidden would appear together with the
    // form. Showing is explicit as well, because a child created after its parent became visible
    // stays hidden until told otherwise.
    for (QObject *child : form.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // The form's children also include the timer and the list model, which are no widgets, and
        // the two menus, which are windows of their own and not part of the layout.
        if (!widget || widget->isWindow())
            continue;
        const bool send = std::find(std::begin(sendControls), std::end(sendControls), widget)
            != std::end(sendControls);
        widget->setVisible(send);
    }
}

void showListButtonIcons(Password_frm &form)
{
    // Both icons are set together, so the one on cmdUP answers for the two. Both buttons must have
    // been built already.
    if (!form.cmdUP->icon().isNull())
        return;
    form.cmdUP->setIcon(form.style()->standardIcon(QStyle::SP_ArrowUp));
    form.cmdDown->setIcon(form.style()->standardIcon(QStyle::SP_ArrowDown));
}

} // namespace kv::layout
