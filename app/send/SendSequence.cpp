#include "send/SendSequence.h"

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "send/HyperlinkLabel.h"
#include "send/SendQueue.h"
#include "store/Cp1252.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv
{

namespace
{

QString text(std::string_view bytes)
{
    return QString::fromStdString(cp1252::toUtf8(bytes));
}

void pump()
{
    platform().events().pumpEvents();
}

// Only the X server looks at the focus and takes the key in one step; a Wayland compositor can
// move the focus between the look and the key, so one key may have gone to the new window.
const char *focusLostText()
{
    return platform().session().focusGuard == FocusGuardKind::X11Focus
        ? SendSequence::kFocusLostText
        : SendSequence::kFocusLostInFlightText;
}

} // namespace

const char *const SendSequence::kFocusLostText
    = "Keyvane stopped typing because another window took the keyboard focus.\n"
      "Nothing more was typed.";

const char *const SendSequence::kFocusLostInFlightText
    = "Keyvane stopped typing because another window took the keyboard focus.\n"
      "The one key Keyvane was typing as the focus moved may have reached that window; nothing "
      "more was typed.";

const char *const SendSequence::kFocusLostBeforeTypingText
    = "Keyvane did not type because another window took the keyboard focus while Keyvane was "
      "open.\nNothing was typed.";

const char *const SendSequence::kNotTypedText
    = "Keyvane stopped typing because the desktop did not take its keys: the entry was not "
      "typed completely.\nNothing more was typed.";

const char *const SendSequence::kOwnWindowText
    = "Keyvane does not type into its own windows: a Keyvane window had the keyboard focus when "
      "Keyvane was started.\nNothing was typed.\n\n"
      "Click into the program or web page first, then start Keyvane with its shortcut key.";

const char *const SendSequence::kNoFocusText
    = "Keyvane cannot tell where to type: no window had the keyboard focus when it was "
      "started.\nNothing was typed.\n\n"
      "Click into the program or web page first, then start Keyvane with its shortcut key.";

SendSequence::SendSequence(Password_frm &form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("SendSequence"));
    lblWebSite = new QLabel(&form);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblWebSite->hide();
    connect(form.cmdOK, &QPushButton::clicked, this, &SendSequence::Send);
}

SendSequence *SendSequence::attach(Password_frm &form)
{
    if (SendSequence *attached = of(form))
        return attached;
    return new SendSequence(form);
}

SendSequence *SendSequence::of(Password_frm &form)
{
    return form.findChild<SendSequence *>(
        QStringLiteral("SendSequence"), Qt::FindDirectChildrenOnly);
}

void SendSequence::Send()
{
    if (m_running)
        return;
    // Help mode comes first, even before an empty selection.
    if (helpTest(m_form.cmdOK))
        return;
    if (m_form.currentEntry() < 0) {
        platform().msgBox(QStringLiteral("No entry was selected"), MsgButtons::OK,
            MsgIcon::Exclamation, QStringLiteral("Nothing Selected"));
        return;
    }
    if (!m_form.holders().chkSend) {
        // In setup mode the command edits the entry instead (cmdEdit's own handler).
        m_form.cmdEdit->click();
        return;
    }
    m_running = true;
    m_focusGuarded = true;
    m_typed = false;
    // The sequence lives in the window: a window closed while the sequence waits (the user's
    // "E&xit", the end of the sequence itself) must not be deleted under it, so deleting on
    // close waits until the sequence has returned.
    const bool deletesOnClose = m_form.testAttribute(Qt::WA_DeleteOnClose);
    m_form.setAttribute(Qt::WA_DeleteOnClose, false);
    run();
    m_running = false;
    m_form.setAttribute(Qt::WA_DeleteOnClose, deletesOnClose);
    if (deletesOnClose && m_form.isClosed())
        m_form.deleteLater();
}

bool SendSequence::alive() const
{
    return !m_form.programEnded() && !m_form.isClosed();
}

void SendSequence::loadSelected()
{
    Holders &h = m_form.holders();
    h.lstCommands.clear();
    const send::LoadedEntry entry
        = send::loadForSend(h.lstDesc[std::size_t(m_form.currentEntry())]);
    m_form.txtDescription->setPlainText(text(entry.description));
    m_form.txtUserID->setText(text(entry.userId));
    m_form.txtPass->setText(text(entry.password));
    if (entry.hasTarget) {
        h.txtProgOrWeb = entry.targetKind;
        h.txtProgPath = entry.targetPath;
    }
    m_form.txtCommands->setPlainText(text(entry.commands));
    m_queue = entry.items;
    for (const script::Item &item : entry.items)
        h.lstCommands.push_back(item.text);
}

void SendSequence::run()
{
    loadSelected();
    pump();
    if (!alive())
        return;
    // The queue is taken once; nothing the handlers do while it runs changes what is sent.
    const std::vector<script::Item> queue = std::move(m_queue);
    m_queue.clear();
    m_keyTexts.clear();
    for (const script::Item &item : queue)
        if (item.kind == script::ItemKind::Alt || item.kind == script::ItemKind::Key
            || item.kind == script::ItemKind::Text)
            m_keyTexts.push_back(script::keystrokes(item));
    m_sendBegun = false;
    // Whatever way the send ends, what the sender took for it is given back.
    const struct EndSend {
        SendSequence &sequence;
        ~EndSend()
        {
            if (sequence.m_sendBegun)
                platform().keys().endSend();
        }
    } endSend { *this };
    for (const script::Item &item : queue) {
        const Step step = handle(item);
        if (step == Step::Gone)
            return;
        if (step == Step::Finish)
            break;
        pump();
        WaitMs(350);
        if (!alive())
            return;
    }
    finish();
}

SendSequence::Step SendSequence::handle(const script::Item &item)
{
    switch (item.kind) {
    case script::ItemKind::Alt:
    case script::ItemKind::Key:
    case script::ItemKind::Text:
        return typeItem(script::keystrokes(item));
    case script::ItemKind::Pause:
        WaitMs(1000);
        return alive() ? Step::Next : Step::Gone;
    case script::ItemKind::Program:
        return startTarget();
    case script::ItemKind::MsgBox:
        m_focusGuarded = false;
        return askWaiting();
    }
    return Step::Next;
}

void SendSequence::hideWindow()
{
    if (m_form.isHidden()) {
        pump();
        return;
    }
    m_form.hide();
    pump();
    // The window manager hands the focus back to the window below; where it dropped it on
    // nothing, the remembered window gets it back.
    if (m_focusGuarded)
        platform().focus().restore();
}

SendSequence::Step SendSequence::typeItem(const std::string &keys)
{
    hideWindow();
    if (!alive())
        return Step::Gone;
    WaitMs(350);
    if (!alive())
        return Step::Gone;
    // The sender checks every text of the send and gets the desktop's leave before the first
    // key; a refusal types nothing at all.
    if (!m_sendBegun && !keys.empty()) {
        m_sendBegun = true;
        const std::string refused = platform().keys().beginSend(m_keyTexts);
        if (!refused.empty()) {
            platform().msgBox(QString::fromStdString(refused), MsgButtons::OK,
                MsgIcon::Exclamation, QStringLiteral("Keyvane"));
            return alive() ? Step::Finish : Step::Gone;
        }
        if (!alive())
            return Step::Gone;
    }
    // A password must never land in a window the user did not start Keyvane from.
    FocusGuard &focus = platform().focus();
    if (m_focusGuarded && !keys.empty()) {
        const char *stop = focus.rememberedNoWindow() ? kNoFocusText
            : focus.rememberedOwnWindow()             ? kOwnWindowText
            : focus.stillThere()                      ? nullptr
            : m_typed                                 ? focusLostText()
                                                      : kFocusLostBeforeTypingText;
        if (stop) {
            platform().msgBox(QString::fromLatin1(stop), MsgButtons::OK, MsgIcon::Exclamation,
                QStringLiteral("Keyvane"));
            return alive() ? Step::Finish : Step::Gone;
        }
    }
    // The sender itself stops at the first stroke the remembered window would not get.
    KeystrokeSender::Options options;
    options.guard = m_focusGuarded ? &focus : nullptr;
    const KeystrokeSender::Sent sent = platform().keys().send(keys, options);
    m_typed = m_typed || !keys.empty();
    if (sent != KeystrokeSender::Sent::All) {
        // Part of the item may be typed: nothing more is, and the user is not left to think
        // the entry arrived whole.
        const char *stop
            = sent == KeystrokeSender::Sent::FocusLost ? focusLostText() : kNotTypedText;
        platform().msgBox(QString::fromLatin1(stop), MsgButtons::OK, MsgIcon::Exclamation,
            QStringLiteral("Keyvane"));
        return alive() ? Step::Finish : Step::Gone;
    }
    pump();
    return alive() ? Step::Next : Step::Gone;
}

SendSequence::Step SendSequence::startTarget()
{
    const Holders &h = m_form.holders();
    if (h.txtProgOrWeb == "P") {
        const std::string path = h.txtProgPath;
        const std::filesystem::path program(cp1252::toUtf8(path));
        if (!path.empty() && PathExists(program)) {
            // A launch that fails is passed over; its wait still runs, and the window that had
            // the focus stays the only right target.
            if (platform().launcher().startProgram(program))
                m_focusGuarded = false;
            WaitMs(1500);
            return alive() ? Step::Next : Step::Gone;
        }
        platform().msgBox(QString::fromStdString(cp1252::toUtf8(send::programMissingMessage(path))),
            MsgButtons::OK, MsgIcon::Exclamation, QString::fromLatin1(send::kProgramMissingTitle));
        return alive() ? Step::Finish : Step::Gone;
    }
    if (h.txtProgOrWeb == "W") {
        if (h.txtProgPath.empty())
            return Step::Next;
        lblWebSite->setText(text(h.txtProgPath));
        const OpenResult opened = HyperlinkLabel(lblWebSite, HyperlinkOpen, &m_form);
        pump();
        if (!alive())
            return Step::Gone;
        if (UrlFailed())
            return Step::Finish;
        if (opened == OpenResult::Opened)
            m_focusGuarded = false;
        WaitMs(3000);
        return alive() ? Step::Next : Step::Gone;
    }
    return Step::Next;
}

SendSequence::Step SendSequence::askWaiting()
{
    m_form.show();
    const MsgResult answer
        = platform().msgBox(text(send::waitingMessage(m_form.holders().txtProgOrWeb)),
            MsgButtons::OKCancel, MsgIcon::Information, QString::fromLatin1(send::kWaitingTitle));
    if (!alive())
        return Step::Gone;
    if (answer != MsgResult::OK)
        return Step::Finish;
    m_form.hide();
    pump();
    return alive() ? Step::Next : Step::Gone;
}

void SendSequence::finish()
{
    pump();
    if (!alive())
        return;
    Holders &h = m_form.holders();
    if (!h.chkSaveChanges) {
        m_form.endProgram();
        return;
    }
    if (m_form.exitProgram() || !alive())
        return;
    // The save failed and the user was told; the program stays so nothing is lost. Put the
    // window back without the sent entry's fields and target, so the user can try the exit again.
    h.lstCommands.clear();
    m_form.txtDescription->clear();
    m_form.txtUserID->clear();
    m_form.txtPass->clear();
    m_form.txtCommands->clear();
    h.txtProgPath.clear();
    h.txtProgOrWeb = std::string(1, 'P');
    m_form.show();
}

} // namespace kv
