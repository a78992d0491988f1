// The prompter in use (see prompter.h).
#include "prompter.h"

#include <cstdio>

namespace {
// Prints each message as "caption: text" on standard error and answers without asking: No for a
// Yes/No question, Cancel for unsaved changes and for recovery, OK otherwise; file, text, name and
// menu questions fall to the Prompter defaults, which decline.
class StderrPrompter : public Prompter {
public:
    int Message(const QString& text, const QString& caption, int buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        if (buttons == MB_YESNO) return IDNO;
        return buttons == MB_SAVECHANGES || buttons == MB_RECOVER ? IDCANCEL : IDOK;
    }
};
StderrPrompter gStderrPrompter;
Prompter* gPrompter = &gStderrPrompter;
}  // namespace

Prompter* CurrentPrompter() { return gPrompter; }

Prompter* SetPrompter(Prompter* p) {
    Prompter* old = gPrompter;
    gPrompter = p ? p : &gStderrPrompter;
    // The built-in default is reported as null, the same value that restores it when passed back
    // to SetPrompter.
    return old == &gStderrPrompter ? nullptr : old;
}

int MessageBoxA(const QString& text, const QString& caption, int buttons) {
    return gPrompter->Message(text, caption, buttons);
}
