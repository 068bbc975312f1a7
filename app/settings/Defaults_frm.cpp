#include "settings/Defaults_frm.h"

#include "core/Disclaimer_frm.h"
#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/ToolkitColour.h"
#include "core/platform/Platform.h"
#include "password/ChangePassword.h"
#include "password/NewKeys.h"
#include "password/TypedText.h"
#include "print/PrintButton.h"
#include "settings/DefaultsString.h"
#include "settings/SkinPictures.h"
#include "store/BackupCopy.h"
#include "store/FileKeys.h"
#include "store/FixedValues.h"
#include "store/PasswordImport_frm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

namespace kv {

namespace {

// Sizes and positions are in twips, 1440 to the inch. At 96 dots per inch 15 twips make a pixel,
// so the window measures 297 by 370 pixels.
constexpr int kWidth = 4455;
constexpr int kHeight = 5550;

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// Fits widget classes whose constructor takes a caption and then the parent; QToolButton has none,
// so the skin buttons are created by hand. The parent owns the control, and the object name is
// what the option help is looked up by.
template <typename T>
T *make(QWidget *parent, const char *name, const QString &caption = {})
{
    auto *control = new T(caption, parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QString &toolTip, int left, int top)
{
    auto *b = make<QPushButton>(parent, name, caption);
    b->setToolTip(toolTip);
    // An auto-default button would take the Enter key in a dialog while it has the focus; Enter is
    // meant for cmdClose, the default button.
    b->setAutoDefault(false);
    place(b, left, top, 2040, 345);
    return b;
}

// The product name in grey, 96 by 15 pixels.
QPixmap productName(const QFont &font)
{
    QPixmap picture(96, 15);
    picture.fill(QColor(192, 192, 192));
    QPainter painter(&picture);
    QFont bold = font;
    bold.setBold(true);
    // A pixel size keeps the text within the 15 pixel high picture whatever point size the window
    // font has.
    bold.setPixelSize(13);
    painter.setFont(bold);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Keyvane"));
    return picture;
}

} // namespace

Defaults_frm::Defaults_frm(Password_frm &main)
    : Form(QStringLiteral("Defaults_frm"))
    , m_main(main)
{
    setFixedDialogLook(QStringLiteral("Settings and Defaults"), kWidth, kHeight);
    // The order matters: connectHandlers needs the controls to exist, and load sizes the skin
    // icons from the geometry set here.
    buildControls();
    connectHandlers();
    load();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

Defaults_frm *Defaults_frm::showWindow(Password_frm &main)
{
    // An open window is found by its form name and brought forward instead of creating a second
    // one, so choices already made in it are kept.
    auto *window = qobject_cast<Defaults_frm *>(FindForm(QStringLiteral("Defaults_frm")));
    if (!window)
        window = new Defaults_frm(main);
    bringToFront(window);
    return window;
}

void Defaults_frm::buildControls()
{
    Picture1 = make<QLabel>(this, "Picture1");
    Picture1->setPixmap(productName(font()));
    place(Picture1, 120, 150, 1440, 225);
    cmdHelp = make<QPushButton>(this, "cmdHelp", QStringLiteral("?"));
    QFont bold = font();
    bold.setBold(true);
    cmdHelp->setFont(bold);
    cmdHelp->setAutoDefault(false);
    place(cmdHelp, 4080, 120, 255, 300);

    chkPromtToSend = make<QCheckBox>(
        this, "chkPromtToSend", QStringLiteral("Prompt to Send Password when double clicking"));
    place(chkPromtToSend, 120, 480, 4215, 255);
    chkLargePassList = make<QCheckBox>(this, "chkLargePassList",
                                       QStringLiteral("Enable long password screen at startup"));
    place(chkLargePassList, 120, 750, 4215, 255);
    chkNoPassword = make<QCheckBox>(this, "chkNoPassword",
                                    QStringLiteral("Don't require a password to open Keyvane"));
    place(chkNoPassword, 120, 1020, 4215, 255);
    chkLargeDescription = make<QCheckBox>(this, "chkLargeDescription",
                                          QStringLiteral("Large description area when editing"));
    place(chkLargeDescription, 120, 1290, 4215, 255);

    Frame1 = make<QGroupBox>(this, "Frame1", QStringLiteral("Background Skins"));
    place(Frame1, 120, 1620, 2160, 1830);
    for (int n = 0; n < DefaultsString::kSkinCount; ++n) {
        auto *option = new QToolButton(Frame1);
        option->setObjectName(QStringLiteral("Option1"));
        option->setCheckable(true);
        option->setAutoExclusive(true);
        place(option, 120 + (n / 4) * 660, 270 + (n % 4) * 375, 580, 325);
        if (n == 0)
            option->setText(QStringLiteral("None"));
        Option1[std::size_t(n)] = option;
    }
    Option1[0]->setChecked(true);
    // Graphical option buttons: raised, and pressed in while chosen.
    Frame1->setStyleSheet(QStringLiteral(
        "QToolButton { background: #c0c0c0; border: 2px outset #e0e0e0; }"
        "QToolButton:checked { background: #808080; border: 2px inset #404040; }"));

    Frame2 = make<QGroupBox>(this, "Frame2", QStringLiteral("Text Color"));
    place(Frame2, 2400, 1620, 1935, 1830);
    static const char *const kColourNames[]
        = {"Dark Blue", "Bright Blue", "White", "Black", "Maroon"};
    for (int n = 0; n < DefaultsString::kColourCount; ++n) {
        auto *option = make<QRadioButton>(Frame2, "Option2", QString::fromLatin1(kColourNames[n]));
        QPalette palette = option->palette();
        palette.setColor(QPalette::WindowText, toolkitColour(listColour(n)));
        option->setPalette(palette);
        place(option, 180, 300 + n * 300, 1635, 255);
        Option2[std::size_t(n)] = option;
    }
    Option2[0]->setChecked(true);

    // The backup, the import and the printout attach their handlers to cmdSave, cmdImport and
    // cmdPrint themselves (their help branches included).
    cmdSave = button(this, "cmdSave", QStringLiteral("&Backup Password File"),
                     QStringLiteral("Select location to backup Password file"), 120, 3630);
    cmdImport = button(this, "cmdImport", QStringLiteral("&Import Passwords"),
                       QStringLiteral("Import Passwords from another file"), 2295, 3630);
    cmdPrint = button(this, "cmdPrint", QStringLiteral("Print Password &File"),
                      QStringLiteral("Select printer to print password File"), 120, 4050);
    cmdChangePass = button(this, "cmdChangePass", QStringLiteral("Change &Password"),
                           QStringLiteral("Change Keyvane's startup password"), 2295, 4050);
    cmdLicenseAgree = button(this, "cmdLicenseAgree", QStringLiteral("&License Agreement"),
                             QStringLiteral("View the License Agreement"), 120, 4470);
    cmdClose = make<QPushButton>(this, "cmdClose", QStringLiteral("&OK"));
    cmdClose->setDefault(true);
    place(cmdClose, 2295, 4890, 2040, 375);

    // Without a startup password the file is sealed under a key built into the program, so the
    // box's choice is also a choice to let any copy of the file be read: said beside OK, in the
    // window's one free place, for as long as the box is ticked.
    lblNoPasswordWarning = make<QLabel>(
        this, "lblNoPasswordWarning",
        QStringLiteral("Anyone who has your Password file can read it."));
    lblNoPasswordWarning->setWordWrap(true);
    lblNoPasswordWarning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(lblNoPasswordWarning, QColor(128, 0, 0));
    place(lblNoPasswordWarning, 120, 4860, 2100, 435);
    lblNoPasswordWarning->hide();
}

void Defaults_frm::connectHandlers()
{
    for (QCheckBox *box : {chkPromtToSend, chkLargePassList, chkNoPassword, chkLargeDescription})
        connect(box, &QCheckBox::clicked, this, [this, box] { onCheckClicked(box); });
    connect(chkNoPassword, &QCheckBox::toggled, lblNoPasswordWarning, &QWidget::setVisible);
    for (int n = 0; n < DefaultsString::kSkinCount; ++n)
        connect(Option1[std::size_t(n)], &QToolButton::clicked, this,
                [this, n] { onSkinClicked(n); });
    for (int n = 0; n < DefaultsString::kColourCount; ++n)
        connect(Option2[std::size_t(n)], &QRadioButton::clicked, this,
                [this, n] { onColourClicked(n); });
    connect(cmdHelp, &QPushButton::clicked, this, &Defaults_frm::onHelpClicked);
    connect(cmdLicenseAgree, &QPushButton::clicked, this, &Defaults_frm::onLicenseClicked);
    connect(cmdChangePass, &QPushButton::clicked, this, &Defaults_frm::onChangePassClicked);
    connect(cmdClose, &QPushButton::clicked, this, &Defaults_frm::onOkClicked);
    connect(cmdPrint, &QPushButton::clicked, this,
            [this] { PrintButton::click(m_main, cmdPrint, cmdClose); });
    BackupCopy::attach(cmdSave, m_main);
    PasswordImport_frm::attach(cmdImport, m_main);
}

void Defaults_frm::load()
{
    const std::string &text = m_main.holders().txtDefaults;
    // The check boxes take the values read() settled on, but the last three positions are tested
    // on the raw text below. With "0113" the prompt is off, long list and no password are on and
    // skin 3 is applied, while colour and large description are left alone.
    const DefaultsString defaults = DefaultsString::read(text);
    chkPromtToSend->setChecked(defaults.promptToSend);
    chkLargePassList->setChecked(defaults.longList);
    chkNoPassword->setChecked(defaults.noPassword);
    // Only a valid value that the string holds selects its option and runs its handler, which
    // applies what the main window already shows. Any other value (a missing one too) leaves the
    // design-time choice selected and the main window as it is: opening changes nothing.
    if (const auto skin = skinIndex(defaultsAt(text, 4)))
        setSkinOption(*skin);
    if (const char colour = defaultsAt(text, 5);
        colour >= '0' && colour < '0' + DefaultsString::kColourCount)
        setColourOption(colour - '0');
    if (const char large = defaultsAt(text, 6); large == '0' || large == '1') {
        chkLargeDescription->setChecked(large == '1');
        onCheckClicked(chkLargeDescription);
    }
    // Keeps the startup password as it was at opening; writeBack uses it to tell whether the
    // window was opened in no-password mode.
    m_txtPass = m_main.holders().txtAdmin;
    // Option 0 carries the text "None" and gets no picture.
    for (int n = 1; n < DefaultsString::kSkinCount; ++n) {
        QToolButton *option = Option1[std::size_t(n)];
        const QPixmap picture = skins::picture(skinCode(n));
        option->setIcon(picture);
        // Six pixels less each way leave room for the 2 pixel border on both sides.
        option->setIconSize(option->size() - QSize(6, 6));
    }
}

// Selects a skin from code: checking the button emits no click, so the handler is called directly.
// optionHelp also uses this to put back the earlier choice.
void Defaults_frm::setSkinOption(int index)
{
    Option1[std::size_t(index)]->setChecked(true);
    onSkinClicked(index);
}

void Defaults_frm::setColourOption(int index)
{
    Option2[std::size_t(index)]->setChecked(true);
    onColourClicked(index);
}

// Only the large description acts at once; the other three boxes are simply read by writeBack.
void Defaults_frm::onCheckClicked(QCheckBox *box)
{
    if (helpTest(box))
        return;
    if (box == chkLargeDescription)
        m_main.setLargeDescription(box->isChecked());
}

// Returns true when the click was a request for help and must not change the setting. Suppose skin
// 2 is in use and 5 is clicked for help: the text is shown, then reselect checks 2 again and runs
// its handler, which comes back here with m_chkHelp off. That inner call shows nothing, ends help
// mode and returns true, so its handler also stops before touching the main window.
bool Defaults_frm::optionHelp(QWidget *option, int remembered, void (Defaults_frm::*reselect)(int))
{
    if (!isHelpPointer(this))
        return false;
    if (m_chkHelp) {
        // The help texts must hold an entry for the option's object name, as the result is
        // dereferenced directly.
        showHelp(*helpFor(objectName(), option->objectName()));
        m_chkHelp = false;
        (this->*reselect)(remembered);
        // Switched on again so that the next request for help shows its text.
        m_chkHelp = true;
    }
    setHelpPointer(this, false);
    return true;
}

void Defaults_frm::onSkinClicked(int index)
{
    // The remembered code is turned into an index before optionHelp looks at the pointer, so
    // m_rememberedSkin must hold a valid skin code even on the first call.
    if (optionHelp(Option1[std::size_t(index)], *skinIndex(m_rememberedSkin),
                   &Defaults_frm::setSkinOption))
        return;
    m_rememberedSkin = skinCode(index);
    m_chkHelp = true;
    m_main.setSkin(m_rememberedSkin);
}

// Works like onSkinClicked, but the remembered value is the index itself and needs no conversion.
void Defaults_frm::onColourClicked(int index)
{
    if (optionHelp(Option2[std::size_t(index)], m_rememberedColour, &Defaults_frm::setColourOption))
        return;
    m_rememberedColour = index;
    m_chkHelp = true;
    m_main.setListColour(index);
}

void Defaults_frm::onHelpClicked()
{
    // A second click on the button leaves help mode again.
    setHelpPointer(this, !isHelpPointer(this));
}

void Defaults_frm::onLicenseClicked()
{
    if (helpTest(cmdLicenseAgree))
        return;
    Disclaimer_frm::showWindow(m_main.holders());
}

void Defaults_frm::onChangePassClicked()
{
    if (helpTest(cmdChangePass))
        return;
    if (ChangePassword(m_main.holders()))
        cmdClose->setFocus();
}

void Defaults_frm::onOkClicked()
{
    if (helpTest(cmdClose))
        return;
    writeBack();
}

void Defaults_frm::closeEvent(QCloseEvent *event)
{
    // The callback lets a close request from the window manager store the choices as the OK button
    // does. When the helper returns false, the event takes the form's normal path.
    if (!runWayOutOnWindowManagerClose(event, [this] { writeBack(); }))
        Form::closeEvent(event);
}

void Defaults_frm::writeBack()
{
    Holders &holders = m_main.holders();
    if (chkNoPassword->isChecked()) {
        holders.txtAdmin = std::string(fixed::kNoPasswordKey);
        // Keys already made for the no-password key are kept: no derivation at every OK.
        if (!keysFit(holders))
            makeNewKeys(holders);
    } else if (m_txtPass == fixed::kNoPasswordKey) {
        if (askNewPassword()) {
            makeNewKeys(holders);
        } else {
            chkNoPassword->setChecked(true);
            platform().events().pumpEvents();
        }
    }

    DefaultsString defaults;
    defaults.promptToSend = chkPromtToSend->isChecked();
    defaults.longList = chkLargePassList->isChecked();
    defaults.noPassword = chkNoPassword->isChecked();
    for (int n = 0; n < DefaultsString::kSkinCount; ++n)
        if (Option1[std::size_t(n)]->isChecked()) {
            defaults.skin = skinCode(n);
            break;
        }
    for (int n = 0; n < DefaultsString::kColourCount; ++n)
        if (Option2[std::size_t(n)]->isChecked()) {
            defaults.colour = n;
            break;
        }
    defaults.largeDescription = chkLargeDescription->isChecked();
    holders.txtDefaults = defaults.text();
    close();
}

// Collects password, question and answer in local variables and stores them only once all three
// are accepted. Only the password step can be given up: an empty reply there returns false with
// the holders untouched.
bool Defaults_frm::askNewPassword()
{
    std::string password;
    std::string question;
    std::string answer;
    ReplyCheck reply;
    // A refused password asks again; an empty or accepted one ends the loop.
    while ((reply = askLimited(newPasswordBox(), password)) == ReplyCheck::Refused) { }
    if (reply == ReplyCheck::Empty)
        return false;
    platform().msgBox(QStringLiteral(
        "We will now set up a question and answer that only you know the answer to.\n"
        "This will be your way of recovering your password in the last step\n"
        "if you ever forget what it was."));
    const QString currentQuestion = shownText(m_main.holders().txtQuestion);
    // Once a password is given, the way out of no-password mode is a question and an answer:
    // an empty reply asks again, as a refused one does (the box opens with the current question,
    // so OK alone is a reply).
    while (askLimited(newQuestionBox(), question, currentQuestion) != ReplyCheck::Accepted) { }
    static const LimitedQuestion answerBox {
        QStringLiteral("Enter the Answer to Your Question in the previous step\n\n"
                       "The Answer WILL be Case Sensitive!"),
        QStringLiteral("Answer to Question"),
        QStringLiteral("Answer"),
        1,
        80,
    };
    while (askLimited(answerBox, answer) != ReplyCheck::Accepted) { }
    Holders &holders = m_main.holders();
    // Stored together at the end, so a new password is not set without the question and answer
    // that recover it.
    holders.txtAdmin = std::move(password);
    holders.txtQuestion = std::move(question);
    holders.txtAnswer = std::move(answer);
    return true;
}

} // namespace kv
