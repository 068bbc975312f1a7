#pragma once

#include "core/platform/RandomSource.h"
#include "editor/AddAction.h"

#include <QtTest>

#include <deque>
#include <stdexcept>
#include <vector>

namespace kv::test
{

// Records every message the rules show and answers from a queue; an unanswered message
// takes its default button. The write probe succeeds unless a test says otherwise.
class FakeHost : public editor::AddActionHost
{
public:
    std::vector<editor::Message> shown;
    std::deque<editor::Answer> answers;
    bool writable = true;

    editor::Answer show(const editor::Message &message) override
    {
        shown.push_back(message);
        if (!answers.empty()) {
            const editor::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        switch (message.buttons) {
        case editor::Message::Buttons::OK:
            return editor::Answer::OK;
        case editor::Message::Buttons::OKCancel:
            return message.secondIsDefault ? editor::Answer::Cancel : editor::Answer::OK;
        case editor::Message::Buttons::YesNo:
            break;
        }
        return message.secondIsDefault ? editor::Answer::No : editor::Answer::Yes;
    }
    bool probeWrite() override { return writable; }
};

// Hands out the uniform draws a test scripted, and fails loudly when asked for one more.
class ScriptedRandom : public RandomSource
{
public:
    std::deque<double> draws;

    // The draw that makes RandomVal(low, high) return value.
    void willReturn(int value, int low, int high)
    {
        draws.push_back((value - low + 0.5) / double(high - low + 1));
    }
    double uniform() override
    {
        if (draws.empty())
            throw std::runtime_error("more random draws than the test scripted");
        const double r = draws.front();
        draws.pop_front();
        return r;
    }
};

} // namespace kv::test
