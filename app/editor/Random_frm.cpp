/*
 * Builds the fixed-size window for generating a password and runs one generation per click. Each
 * length button calls generate with its own number; generate reads the class from the option
 * buttons, gets a password from the generator and lets deliver decide on a copy of the box's text.
 * The entry form is written only after that decision, and the window then closes. Use open to get
 * the window, since it brings forward one that is still open before making another.
 */
#include "editor/Random_frm.h"

#include "core/MainLayout.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "editor/FormBinding.h"
#include "editor/PasswordGenerator.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kv
{

namespace
{

constexpr int kWidth = 4665;
constexpr int kHeight = 2250;

// Returns the control it names, so that creating, naming and storing it fit in one expression.
template <typename T> T *named(T *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

} // namespace

Random_frm::Random_frm(Password_frm &owner)
    : Form(QStringLiteral("Random_frm"), &owner)
    , m_owner(owner)
{
    // A fixed single border with a close box and neither minimize nor maximize button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Generate Random Password"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(grey);
    setAutoFillBackground(true);
    setFont(owner.font());
    // The designed size is the client area: the controls reach down to 1980 twips, more than a
    // window of 2250 twips outside would leave inside its caption and borders.
    setFixedSize(twips(kWidth), twips(kHeight));

    Frame1 = named(new QGroupBox(this), QStringLiteral("Frame1"));
    layout::place(Frame1, 120, 120, 2655, 1335);
    const QString captions[] = { QStringLiteral("&Letters only"),
        QStringLiteral("Letters and &Numbers"), QStringLiteral("Include &Special Characters") };
    // The captions stand in the order of CharClass, and generate tells the class by the index of
    // the checked button, so both must change together.
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)]
            = named(new QRadioButton(captions[i], Frame1), QStringLiteral("Option1(%1)").arg(i));
        layout::place(Option1[std::size_t(i)], 240, 240 + 360 * i, 2295, 255);
    }
    Option1[0]->setChecked(true);

    Label1 = named(
        new QLabel(QStringLiteral("Select # of Characters"), this), QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout::place(Label1, 3360, 240, 975, 375);

    for (int n = editor::generator::kMinLength; n <= editor::generator::kMaxLength; ++n) {
        auto *button = named(
            new QPushButton(QString::number(n), this), QStringLiteral("cmdLength(%1)").arg(n));
        button->setAutoDefault(false);
        // Four buttons to a row: 5 to 8 above, 9 to 12 below. For n = 10 the column is 1 and the
        // row 1, which gives left 3360 and top 1005.
        const int column = (n - editor::generator::kMinLength) % 4;
        const int row = (n - editor::generator::kMinLength) / 4;
        layout::place(button, 3000 + 360 * column, row == 0 ? 720 : 1005, 375, 300);
        // n is captured by value, as the loop variable is gone by the time a button is clicked.
        connect(button, &QPushButton::clicked, this, [this, n] { generate(n); });
        // Stored under the length itself, so entries 0 to 4 stay null.
        cmdLength[std::size_t(n)] = button;
    }

    cmdCancel
        = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    layout::place(cmdCancel, 1920, 1680, 855, 300);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // Centred on its owner.
    const QRect frame = owner.frameGeometry();
    // Relies on the fixed size set above; half of it is taken off to turn the centre into a top
    // left corner.
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

Random_frm *Random_frm::open(Password_frm &owner)
{
    // A window that was closed but still exists is passed over, so a fresh one is made instead.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *open = qobject_cast<Random_frm *>(window); open && !open->isClosed()) {
            bringToFront(open);
            return open;
        }
    auto *window = new Random_frm(owner);
    window->show();
    return window;
}

void Random_frm::generate(int length)
{
    // Letters is the fallback when neither of the other two buttons is checked.
    auto charClass = editor::generator::CharClass::Letters;
    if (Option1[1]->isChecked())
        charClass = editor::generator::CharClass::LettersAndDigits;
    else if (Option1[2]->isChecked())
        charClass = editor::generator::CharClass::WithSpecials;
    const std::string password
        = editor::generator::generate(platform().random(), charClass, length);

    // The current password is read only to be shown in the question; it is written back only
    // when the user agreed to replace it.
    const std::string current = editor::lossyBytes(m_owner.txtPass->text());
    // deliver changes this copy, never the form's box, so a refusal leaves the form untouched.
    std::string box = current;
    editor::WindowHost host;
    editor::generator::deliver(box, password, host);
    // After a refusal box still holds the old text and differs from the new password, so nothing
    // is written. A new password equal to the current one is not written again either.
    if (box == password && (current.empty() || box != current))
        m_owner.txtPass->setText(editor::toQt(box));
    close();
}

} // namespace kv
