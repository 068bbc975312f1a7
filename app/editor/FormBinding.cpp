/*
 * Carries the entry form and the entry list between the window's widgets and the editing rules,
 * converting Qt text to code-page bytes and back. A FormSnapshot reads the boxes and holders when
 * it is built, the rules then edit its form, and commit() compares that with the copy kept from
 * the reading and writes back the differences. readList and writeList make the same round trip for
 * the list, with the live lines as the thing compared. WindowHost turns the rules' messages into
 * platform dialogs and the dialog results into answers.
 */
#include "editor/FormBinding.h"

#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "editor/EditorView.h"
#include "store/Cp1252.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextDocument>

namespace kv::editor
{

QString toQt(std::string_view bytes)
{
    return QString::fromStdString(cp1252::toUtf8(bytes));
}

// Tries the whole text first and goes character by character only when that conversion fails. The
// loop walks UTF-16 units, so a character stored as a surrogate pair, such as an emoji, comes out
// as two question marks.
std::string lossyBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (auto bytes = cp1252::fromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
        return *bytes;
    std::string out;
    for (const QChar c : text) {
        const QByteArray one = QString(c).toUtf8();
        const auto byte
            = cp1252::fromUtf8(std::string_view(one.constData(), std::size_t(one.size())));
        out += byte && byte->size() == 1 ? *byte : std::string("?");
    }
    return out;
}

// Tests just the newly typed text, not what the box already holds. Keys that produce no text, such
// as the arrows, are let through before any conversion.
bool refuseForeignKey(const QString &typed, FormBox box)
{
    if (typed.isEmpty())
        return false;
    const QByteArray utf8 = typed.toUtf8();
    const BoxText read
        = encodeBoxText(std::string_view(utf8.constData(), std::size_t(utf8.size())), box);
    if (!read.refusal)
        return false;
    WindowHost().show(*read.refusal);
    return true;
}

namespace
{

// Index of the boxes that hold typed text, in the form's order.
constexpr FormBox kTextBoxes[]
    = { FormBox::Description, FormBox::UserId, FormBox::Password, FormBox::Script };

// The box's text as typed: the plain-text reading turns a no-break space into a space, so the
// document's raw text is read, with only its block and line separators made line breaks.
QString exactText(const QPlainTextEdit *box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// AddButton holds no text and shares the script box's branch here, in field() and in setBoxText().
// The three mappings must agree, or a box would be compared with one field and written from
// another.
QString boxText(Password_frm &w, FormBox box)
{
    switch (box) {
    case FormBox::Description:
        return exactText(w.txtDescription);
    case FormBox::UserId:
        return w.txtUserID->text();
    case FormBox::Password:
        return w.txtPass->text();
    case FormBox::Script:
    case FormBox::AddButton:
        break;
    }
    return exactText(w.txtCommands);
}

std::string &field(EntryForm &form, FormBox box)
{
    switch (box) {
    case FormBox::Description:
        return form.description;
    case FormBox::UserId:
        return form.userId;
    case FormBox::Password:
        return form.password;
    case FormBox::Script:
    case FormBox::AddButton:
        break;
    }
    return form.script;
}

void setBoxText(Password_frm &w, FormBox box, const QString &text)
{
    switch (box) {
    case FormBox::Description:
        w.txtDescription->setPlainText(text);
        break;
    case FormBox::UserId:
        w.txtUserID->setText(text);
        break;
    case FormBox::Password:
        w.txtPass->setText(text);
        break;
    case FormBox::Script:
    case FormBox::AddButton:
        w.txtCommands->setPlainText(text);
        break;
    }
}

} // namespace

// Each box is encoded under its own rules. One that cannot be encoded is flagged in m_foreign, at
// the same index as in kTextBoxes, and its field gets the lossy reading so that the rules still
// see it as filled.
FormSnapshot::FormSnapshot(Password_frm &w)
    : m_w(w)
{
    for (std::size_t i = 0; i < std::size(kTextBoxes); ++i) {
        const FormBox box = kTextBoxes[i];
        const QByteArray utf8 = boxText(w, box).toUtf8();
        BoxText read
            = encodeBoxText(std::string_view(utf8.constData(), std::size_t(utf8.size())), box);
        if (read.bytes) {
            field(form, box) = std::move(*read.bytes);
            continue;
        }
        m_foreign[i] = true;
        field(form, box) = lossyBytes(boxText(w, box));
        // Later refusals are dropped, so the user hears about the first offending box in form
        // order.
        if (!m_refusal && read.refusal)
            m_refusal = Refusal { box, *read.refusal };
    }
    form.scriptLocked = w.txtCommands->isReadOnly();
    const Holders &h = w.holders();
    form.targetPath = h.txtProgPath;
    // Calling front() on an empty string is undefined, so an empty holder reads as 'P'. The same
    // 'P' goes into m_read, so commit() leaves the holder empty unless the rules choose another
    // kind.
    form.targetKind = h.txtProgOrWeb.empty() ? 'P' : h.txtProgOrWeb.front();
    form.state = view::isChangeState(w) ? FormState::Change : FormState::Add;
    // Copied last, once every field is filled: commit() takes any difference from this copy as a
    // change made by the rules.
    m_read = form;
}

std::optional<FormSnapshot::Refusal> FormSnapshot::refusal() const
{
    return m_refusal;
}

bool FormSnapshot::holdsForeign(FormBox box) const
{
    for (std::size_t i = 0; i < std::size(kTextBoxes); ++i)
        if (kTextBoxes[i] == box)
            return m_foreign[i];
    return false;
}

// A box holding one foreign character reads as "?" in both form and m_read, so the two compare
// equal and the typed character stays in the box. Copying form to m_read at the end means a second
// commit() writes only what changed since the first.
void FormSnapshot::commit()
{
    for (const FormBox box : kTextBoxes)
        if (field(form, box) != field(m_read, box))
            setBoxText(m_w, box, toQt(field(form, box)));
    if (form.scriptLocked != m_read.scriptLocked)
        m_w.txtCommands->setReadOnly(form.scriptLocked);
    Holders &h = m_w.holders();
    if (form.targetPath != m_read.targetPath)
        h.txtProgPath = form.targetPath;
    if (form.targetKind != m_read.targetKind)
        h.txtProgOrWeb = std::string(1, form.targetKind);
    if (form.state != m_read.state)
        view::showState(m_w, form.state);
    m_read = form;
}

EntryList readList(Password_frm &w)
{
    EntryList list;
    list.lines = w.holders().lstDesc;
    // A negative row means that nothing is selected; it must be caught before the cast to an
    // unsigned index.
    if (const int current = w.currentEntry(); current >= 0)
        list.selected = std::size_t(current);
    return list;
}

void writeList(Password_frm &w, const EntryList &list)
{
    // The lines are replaced and the view refreshed before the selection is set, because the
    // selected index counts rows of the new list. Unchanged lines skip the refresh, while the
    // selection is set in either case.
    if (w.holders().lstDesc != list.lines) {
        w.holders().lstDesc = list.lines;
        w.refreshList();
    }
    w.selectEntry(list.selected ? int(*list.selected) : -1);
}

namespace
{

MsgIcon icon(Message::Icon icon)
{
    switch (icon) {
    case Message::Icon::Information:
        return MsgIcon::Information;
    case Message::Icon::Exclamation:
        return MsgIcon::Exclamation;
    case Message::Icon::Critical:
        return MsgIcon::Critical;
    case Message::Icon::Question:
        break;
    }
    return MsgIcon::Question;
}

MsgButtons buttons(Message::Buttons buttons)
{
    switch (buttons) {
    case Message::Buttons::OK:
        return MsgButtons::OK;
    case Message::Buttons::OKCancel:
        return MsgButtons::OKCancel;
    case Message::Buttons::YesNo:
        break;
    }
    return MsgButtons::YesNo;
}

} // namespace

Answer WindowHost::show(const Message &message)
{
    QString text = toQt(message.text);
    // The rules write line breaks as CR LF, while the dialog is given plain LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const MsgResult result = platform().msgBox(text, buttons(message.buttons), icon(message.icon),
        toQt(message.title), message.secondIsDefault);
    switch (result) {
    case MsgResult::OK:
        return Answer::OK;
    case MsgResult::Cancel:
        return Answer::Cancel;
    case MsgResult::Yes:
        return Answer::Yes;
    case MsgResult::No:
        break;
    }
    // Any result other than OK, Cancel or Yes counts as No, so a question never passes as
    // confirmed by default.
    return Answer::No;
}

bool WindowHost::probeWrite()
{
    const std::filesystem::path folder = platform().folder().programFolder();
    // QTemporaryFile creates its file exclusively under a name no other file has.
    QTemporaryFile probe(QFile::decodeName((folder / "a-XXXXXX.txt").c_str()));
    if (!probe.open())
        return false;
    // All four bytes must be accepted and flushed, since a buffered write can succeed before the
    // disk refuses the data. The existence test has to come before remove(), which takes the name
    // away.
    const bool written = probe.write("AA\r\n") == 4 && probe.flush();
    probe.close();
    const bool present = QFile::exists(probe.fileName());
    probe.remove();
    return written && present;
}

} // namespace kv::editor
