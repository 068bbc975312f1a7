#include "password/AdminPass_frm.h"

#include "core/BusyWork.h"
#include "core/Globals.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "password/PassFileHeader.h"
#include "password/PasswordBoxStyle.h"
#include "password/TypedText.h"
#include "settings/SkinPictures.h"
#include "store/Cipher.h"
#include "store/FixedValues.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace kv
{

namespace
{

// Applied in cmdOK_Click, which keeps the first 40 characters of the text.
constexpr int kMaxPasswordLength = 40;
// The count is a property of the main window, so it outlives this dialog: an empty press in an
// earlier one still counts in the next.
constexpr char kEmptyPressesProperty[] = "AdminPass_frm.emptyPresses";

const QColor kBackground(192, 192, 192);
// Maroon, the warning colour of the program's palette; white over a skin, as the label is.
const QColor kCapsLockColour(128, 0, 0);

QRect twipsRect(int left, int top, int width, int height)
{
    return { twips(left), twips(top), twips(width), twips(height) };
}

} // namespace

AdminPass_frm::AdminPass_frm(Password_frm &main)
    : Form(QStringLiteral("AdminPass_frm"))
    , m_main(main)
{
    setWindowTitle(QStringLiteral("Keyvane"));
    // A fixed dialog: close box, no minimize or maximize button.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(3075), twips(1245));
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    const QFont font = classicDialogFont(8.25);
    setFont(font);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(0, 0, 495, 510));
    // Empty without a skin: the window then shows its plain background grey.
    Image1->hide();

    Label1 = new QLabel(QStringLiteral("Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Designed 855 twips wide; its box reaches on to the password box, so that a substitute font
    // wider than the original still shows the caption whole. The label is transparent and
    // left-aligned, so nothing else changes, and no text is measured before the window shows
    // (that would load the bold font ahead of the first paint).
    Label1->setGeometry(twipsRect(120, 240, 1080 - 120, 255));
    QFont labelFont = font;
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    setTextColour(Label1, Qt::black);

    txtAdminPass = new QLineEdit(this);
    txtAdminPass->setObjectName(QStringLiteral("txtAdminPass"));
    txtAdminPass->setGeometry(twipsRect(1080, 240, 1815, 255));
    PasswordBoxStyle::maskWithStars(txtAdminPass);
    QPalette box = txtAdminPass->palette();
    box.setColor(QPalette::Base, Qt::white);
    box.setColor(QPalette::Text, Qt::black);
    txtAdminPass->setPalette(box);
    txtAdminPass->installEventFilter(this);

    // In the free strip between the password box (its bottom at 495) and the buttons (720).
    lblCapsLock = new QLabel(QStringLiteral("Caps Lock is on"), this);
    lblCapsLock->setObjectName(QStringLiteral("lblCapsLock"));
    lblCapsLock->setGeometry(twipsRect(1080, 495, 1815, 225));
    lblCapsLock->setFont(classicDialogFont(7.5));
    lblCapsLock->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(lblCapsLock, kCapsLockColour);
    lblCapsLock->hide();
    if (CapsLockState *capsLock = platform().capsLock())
        connect(capsLock, &CapsLockState::changed, this, &AdminPass_frm::updateCapsLockLine);

    cmdForgot = new QPushButton(QStringLiteral("I Forgot My Password"), this);
    cmdForgot->setObjectName(QStringLiteral("cmdForgot"));
    cmdForgot->setGeometry(twipsRect(120, 720, 1815, 300));
    connect(cmdForgot, &QPushButton::clicked, this, &AdminPass_frm::cmdForgot_Click);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(2160, 720, 735, 300));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &AdminPass_frm::cmdOK_Click);

    setTabOrder(txtAdminPass, cmdForgot);
    setTabOrder(cmdForgot, cmdOK);
    txtAdminPass->setFocus();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AdminPass_frm::load(bool mayOpenWithoutPassword)
{
    Holders &holders = m_main.holders();
    // A file that cannot be read, or ends before its Defaults line, shows the plain window.
    const auto defaults = storedDefaults(holders.txtPath);
    if (!defaults)
        return;
    if (mayOpenWithoutPassword && defaultsSkipPassword(*defaults)) {
        holders.txtAdmin = std::string(fixed::kNoPasswordKey);
        close();
        return;
    }
    const char skin = defaultsSkinCode(*defaults);
    if (skin != '0') {
        setTextColour(Label1, Qt::white);
        setTextColour(lblCapsLock, Qt::white);
    }
    // The chosen skin is the background tile; only that one picture is read.
    if (const QPixmap picture = skins::picture(skin); !picture.isNull())
        Image1->setPixmap(picture);
}

void AdminPass_frm::paintEvent(QPaintEvent *)
{
    // Image1 stays hidden and only holds the tile. Without one, nothing is drawn over the
    // palette's grey.
    if (Image1->pixmap().isNull())
        return;
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), Image1->pixmap());
}

void AdminPass_frm::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus, else the default button OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The cast gives null when the focus is in the password box or nowhere, and OK is clicked;
        // with the focus on cmdForgot, Enter starts the recovery instead.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused ? focused : cmdOK)->click();
        return;
    }
    Form::keyPressEvent(event);
}

bool AdminPass_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtAdminPass
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateCapsLockLine();
    if (watched == txtAdminPass && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endProgram();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void AdminPass_frm::cmdOK_Click()
{
    if (txtAdminPass->text().isEmpty()) {
        platform().msgBox(QStringLiteral("You must supply a Password"), MsgButtons::OK,
            MsgIcon::Information, QStringLiteral("Password?"));
        txtAdminPass->setFocus();
        setEmptyPresses(emptyPresses() + 1);
        if (emptyPresses() >= 2)
            endProgram();
        return;
    }
    const auto password = typedText(txtAdminPass->text().left(kMaxPasswordLength));
    if (!password) {
        refuseOutsideCodePage(QStringLiteral("Password"));
        txtAdminPass->setFocus();
        return;
    }
    m_main.holders().txtAdmin = *password;
    emit passwordGiven();
    // A password that opened the file left the window to the list window (leaveForNext).
    if (!isClosed())
        close();
}

void AdminPass_frm::cmdForgot_Click()
{
    const auto &path = m_main.holders().txtPath;
    if (!PathExists(path))
        return;
    const auto header = readStoredHeader(path);
    if (!header)
        return;
    if (!header->hasRecovery) {
        platform().msgBox(QStringLiteral("This Password file has no recovery question: \"I "
                                         "Forgot My Password\" will not work until a new question "
                                         "is set through \"Change Password\" in the settings, "
                                         "once the file is open."),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Password Recovery"));
        txtAdminPass->setFocus();
        return;
    }
    const QString reply = platform().inputBox(
        QStringLiteral("Enter the answer to the following Question:\n\n")
        + shownText(header->question.value_or(std::string())));
    if (reply.isEmpty())
        return;
    const auto answer = typedText(reply);
    if (!answer) {
        refuseOutsideCodePage(QStringLiteral("Answer"));
        txtAdminPass->setFocus();
        return;
    }
    // Two key derivations: the window keeps painting under a wait cursor meanwhile.
    const Recovery recovery
        = whileBusy([&path, &answer] { return recoverPassword(path, *answer); });
    switch (recovery.result) {
    case Recovery::Result::Recovered:
        platform().msgBox(QStringLiteral("Your Password is:\n\n") + shownText(recovery.password),
            MsgButtons::OK, MsgIcon::Information, QStringLiteral("Password Recovery"));
        txtAdminPass->setText(shownText(recovery.password));
        break;
    case Recovery::Result::WrongAnswer:
        platform().msgBox(QStringLiteral("Incorrect Answer"), MsgButtons::OK, MsgIcon::Exclamation,
            QStringLiteral("Password?"));
        break;
    case Recovery::Result::NoRecovery:
    case Recovery::Result::HeaderChanged:
    case Recovery::Result::ParametersRefused:
    case Recovery::Result::Unreadable:
        platform().msgBox(QStringLiteral("The password cannot be recovered from this file")
                + (recovery.reason.empty()
                          ? (recovery.result == Recovery::Result::HeaderChanged
                                    ? QStringLiteral(": it was changed outside Keyvane.")
                                    : QStringLiteral("."))
                          : QStringLiteral(": ") + QString::fromStdString(recovery.reason)
                              + QStringLiteral(".")),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Password Recovery"));
        break;
    }
    txtAdminPass->setFocus();
}

void AdminPass_frm::updateCapsLockLine()
{
    CapsLockState *capsLock = platform().capsLock();
    lblCapsLock->setVisible(capsLock && txtAdminPass->hasFocus()
                            && capsLock->capsLocked().value_or(false));
}

void AdminPass_frm::endProgram()
{
    // Emitted while the window is still open, so a directly connected receiver learns of the
    // request before it sees the close.
    emit endProgramRequested();
    close();
}

int AdminPass_frm::emptyPresses() const
{
    // A property that was never set reads as 0, so the count needs no initialising.
    return m_main.property(kEmptyPressesProperty).toInt();
}

void AdminPass_frm::setEmptyPresses(int count)
{
    m_main.setProperty(kEmptyPressesProperty, count);
}

} // namespace kv
