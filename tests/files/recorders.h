// Test double: a prompter that answers from a script and records every
// message.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/prompter.h"

struct Shown {
    QString text, caption;
    int buttons;
};

class ScriptedPrompter : public Prompter {
public:
    std::vector<Shown> shown;
    std::vector<int>
        answers;  // for Yes/No, save and recovery questions, in order; No (Cancel) when they run out
    ScriptedPrompter() { SetPrompter(this); }
    ~ScriptedPrompter() override { SetPrompter(nullptr); }
    int Message(const QString& text, const QString& caption, int buttons) override {
        shown.push_back({text, caption, buttons});
        if (buttons != MB_YESNO && buttons != MB_SAVECHANGES && buttons != MB_RECOVER) return IDOK;
        if (answers.empty()) return buttons == MB_YESNO ? IDNO : IDCANCEL;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};
